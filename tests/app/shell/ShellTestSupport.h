#pragma once

// What the shell's tests need to make a CALYRAApp: a private world of
// their own (registry hives, data folder and runtime folder in a fresh
// scratch folder, so the settings, the database and the single-instance
// objects are the test's alone) and the program's arguments.

#include "app/shell/ProgramArguments.h"
#include "platform/owl/Module.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/RegistryScope.h"

#include <filesystem>
#include <string>
#include <vector>

class CALYRAApp;

namespace shelltest {

// A fresh scratch folder holding the per-user and machine registry hives,
// the user's data folder and the runtime folder, for the object's lifetime.
class ProgramEnvironment {
public:
    explicit ProgramEnvironment(const std::string& name);

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path DataFolder() const { return folder_ / "data"; }

private:
    std::filesystem::path folder_;
    calytest::RegistryScope registry_;
    calytest::EnvironmentScope data_;
    calytest::EnvironmentScope runtime_;
};

// The program's arguments: "Calyra" and then `args`.
calyra::TProgramArguments Arguments(const std::vector<std::string>& args = {}, int cmdShow = 1);

// $CALYRA_TEST_OUTPUT/shell/ (created).
std::filesystem::path OutputFolder();

// Closes the splash as its timer does (the database connects then).
void CloseSplash(CALYRAApp& app);

// What the application's enablers say of command `id`: -1 when nobody
// handles it (the command shows greyed), else 0 (disabled) or 1.
int CommandState(CALYRAApp& app, UINT id);

// Runs the event loop until the comparable views that `app` is opening
// are all open and their tile command has run (at most 60 s).
void FinishComparableViews(CALYRAApp& app);

// A module holding the program's strings and resources (dialog templates,
// menus), for dialogs and widgets tested without the application object.
OWL::TModule& ProgramModule();

} // namespace shelltest
