#pragma once

// The application object connected to a patient database of the test's
// own (a file opened by the embedded engine, with patients and recorded
// traces), with empty registry hives, a data folder and a message box
// recorder, for the tests of the database wizard and its maintenance
// actions; a driver that answers the wizard.

#include "app/patients/DatabaseWizard.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ShellForm.h"
#include "platform/win/MessageBox.h"
#include "tests/app/patients/PatientsTestSupport.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// Answers every database wizard shown while it lives with `answer` and
// records the start tasks the wizards were opened with; every other form
// goes to the driver installed before.
class WizardAnswer {
public:
    explicit WizardAnswer(std::function<void(calyra::TDB_Wizard&)> answer) : answer_(std::move(answer)) {
        previous_ = SetShellFormDriver([this](TShellForm& form) {
            if (auto* wizard = dynamic_cast<calyra::TDB_Wizard*>(&form)) {
                started.push_back(wizard->Task);
                answer_(*wizard);
            } else if (previous_) {
                previous_(form);
            }
        });
    }
    ~WizardAnswer() { SetShellFormDriver(previous_); }

    std::vector<int> started;

private:
    std::function<void(calyra::TDB_Wizard&)> answer_;
    TShellFormDriver previous_;
};

} // namespace patientstest
