#pragma once

// The application object connected to a patient database of the test's
// own (a file opened by the embedded engine, with patients and recorded
// traces), with empty registry hives, a data folder and a message box
// recorder, for the tests of the database wizard and its maintenance
// actions.

#include "app/shell/CALYRAApp.h"
#include "platform/win/MessageBox.h"
#include "tests/app/patients/PatientsTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace patientstest {

class MaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A copy of the made database in the data folder.
    std::string CopyOfMadeDatabase(const char* name);
    // A path in the backup folder.
    std::string BackupFile(const char* name) const;
    // Connects the application to `path` (replacing its database object).
    void ConnectTo(const std::string& path);
    // Leaves the application without a database object.
    void Disconnect();

    RegistryScope registry;
    ScratchFolder data;
    EnvironmentScope xdgData{"XDG_DATA_HOME", data.Path().string()};
    std::unique_ptr<CALYRAApp> app;
    std::unique_ptr<win::MessageBoxRecorder> recorder;
    std::string databasePath;
    std::string backupFolder;
    // What the database held after SetUp (dbtest::ContentsOf).
    std::string before;
};

} // namespace patientstest
