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
#include "tests/support/ChildProcess.h"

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
    // Runs `sql` on a copy of the made database named `name` and backs the
    // copy up to `file`; false when the backup failed.
    bool BackupOfChangedDatabase(const char* name, const char* sql, const std::string& file);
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

// Which program keeps a database file open in the engine's own
// command-line tool (not a program of ours: it claims nothing in the
// program's lock folder).
enum class Holder {
    // Another user of this computer, in the tool's own setting: its engine
    // keeps the file to itself (no other engine can attach it meanwhile).
    kAnotherUser,
    // This user, sharing the file through this program's lock folder, as
    // a second program beside this one.
    kThisUser,
};
const char* HolderName(Holder holder);
// Every kind of holder that this computer can start (another user's needs
// root, setpriv and the tool; this user's the tool).
std::vector<Holder> AvailableHolders();

// Keeps the database file `path` open in the engine's command-line tool as
// `holder` says. The tool adds a row to table HELD (made when missing) when
// it starts, writes "attached", and adds a second row once its input
// closes (calytest::ChildProcess::CloseInput).
calytest::ChildProcess HoldOpen(const std::string& path, Holder holder);

// The rows of table HELD in the database file `path`; -1 when there is no
// such table or database there.
int HeldRows(const std::string& path);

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
