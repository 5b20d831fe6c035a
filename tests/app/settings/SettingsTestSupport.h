#pragma once

// A private world for the settings tests: user and machine registry hives,
// an installation folder registered under the program's App Paths key, the
// user's data folder and the working folder, all in a temporary folder and
// all put back afterwards.

#include "app/shell/ProgramArguments.h"
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class CALYRAApp;

namespace settingstest {

class SettingsWorld : public ::testing::Test {
protected:
    // One GUI application for the whole program, made before any
    // application object so the message box recorder stays in charge.
    static void SetUpTestSuite();

    void SetUp() override;
    void TearDown() override;

    // The arguments of the program started from the installation folder, and
    // an application object made with them.
    calyra::TProgramArguments ProgramArguments() const;
    std::unique_ptr<CALYRAApp> MakeApp() const;

    // $CALYRA_TEST_OUTPUT/settings (created), for the pictures the tests save.
    static std::string OutputFolder();

    // Writes `text` as the file `name` of the installation folder.
    void WriteProgramFile(const std::string& name, const std::string& text) const;

    // Values below HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE.
    static void SetString(HKEY root, const std::string& key, const char* name, const std::string& text);
    static void SetDword(HKEY root, const std::string& key, const char* name, DWORD value);
    // "<missing>" when the value does not exist; a REG_DWORD as decimal text.
    static std::string GetValue(HKEY root, const std::string& key, const char* name);
    static bool KeyExists(HKEY root, const std::string& key);

    std::filesystem::path Root;
    std::filesystem::path ProgramDir;
    std::filesystem::path DataHome;
    // The user's private runtime folder (XDG_RUNTIME_DIR); the program's
    // own folder in it is RuntimeDir / "calyra".
    std::filesystem::path RuntimeDir;

private:
    std::filesystem::path savedWorkingFolder_;
    std::optional<std::string> savedRuntime_;
};

} // namespace settingstest
