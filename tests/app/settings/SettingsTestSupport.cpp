/*
 * Gives a test its own registry hives, program, data and runtime folders below one temporary root,
 * by pointing environment variables at them and undoing that at the end. SetUpTestSuite brings up
 * Qt before the first test; SetUp then builds the root and registers the program folder in the
 * redirected machine hive. A derived fixture has to run SetUp before it makes an application or
 * touches the registry, because both rely on those variables and paths. The static registry
 * helpers keep no state between calls: they open a key, use it and close it again.
 */
#include "tests/app/settings/SettingsTestSupport.h"

#include "app/shell/CALYRAApp.h"
#include "platform/owl/Application.h"
#include "shared/RegistryPaths.h"
#include "tests/support/QtApp.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace settingstest {

namespace fs = std::filesystem;

void SettingsWorld::SetUpTestSuite() {
    calytest::EnsureQApplication("settings_tests");
    OWL::InstallQtServices();
}

void SettingsWorld::SetUp() {
    savedWorkingFolder_ = fs::current_path();
    // An unset variable leaves savedRuntime_ empty, which TearDown tells apart from a variable set
    // to an empty string.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        savedRuntime_ = runtime;
    }
    // Process id and test name keep parallel runs apart, as in
    // "clysettings-4711-DuePageOpensOnceAWeek". A folder left over under the same name is cleared
    // before use.
    Root = fs::temp_directory_path() /
           ("clysettings-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Root);
    ProgramDir = Root / "program";
    // DataHome is only named here, not created, so a test starts without the folder.
    DataHome = Root / "data";
    fs::create_directories(Root / "user");
    fs::create_directories(Root / "machine");
    fs::create_directories(ProgramDir);
    RuntimeDir = Root / "runtime";
    fs::create_directories(RuntimeDir);
    fs::permissions(RuntimeDir, fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", RuntimeDir.c_str(), 1);
    setenv("CALYRA_USER_REGISTRY_DIR", (Root / "user").c_str(), 1);
    setenv("CALYRA_MACHINE_REGISTRY_DIR", (Root / "machine").c_str(), 1);
    setenv("XDG_DATA_HOME", DataHome.c_str(), 1);
    // This write has to follow the setenv calls, or it would not go to the temporary machine hive.
    SetString(HKEY_LOCAL_MACHINE, AppPathsKey, "Path", ProgramDir.string() + "/");
}

void SettingsWorld::TearDown() {
    // Leaves the temporary folder before it is deleted, in case the test had made it the working
    // folder.
    fs::current_path(savedWorkingFolder_);
    unsetenv("CALYRA_USER_REGISTRY_DIR");
    unsetenv("CALYRA_MACHINE_REGISTRY_DIR");
    unsetenv("XDG_DATA_HOME");
    if (savedRuntime_) {
        setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
    fs::remove_all(Root);
}

calyra::TProgramArguments SettingsWorld::ProgramArguments() const {
    calyra::TProgramArguments args;
    args.Argv = {(ProgramDir / "Calyra").string()};
    return args;
}

std::unique_ptr<CALYRAApp> SettingsWorld::MakeApp() const {
    return std::make_unique<CALYRAApp>(ProgramArguments());
}

std::string SettingsWorld::OutputFolder() {
    const char* root = std::getenv("CALYRA_TEST_OUTPUT");
    const std::string folder = std::string(root ? root : ".") + "/settings";
    std::filesystem::create_directories(folder);
    return folder;
}

void SettingsWorld::WriteProgramFile(const std::string& name, const std::string& text) const {
    std::ofstream out(ProgramDir / name, std::ios::binary);
    out << text;
}

void SettingsWorld::SetString(HKEY root, const std::string& key, const char* name,
                              const std::string& text) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    // The size includes the terminating zero, so "abc" is stored as 4 bytes. A failed ASSERT
    // leaves this helper but not the calling test.
    ASSERT_EQ(RegSetValueEx(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

void SettingsWorld::SetDword(HKEY root, const std::string& key, const char* name, DWORD value) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyEx(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

std::string SettingsWorld::GetValue(HKEY root, const std::string& key, const char* name) {
    HKEY handle = nullptr;
    if (RegOpenKeyEx(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return "<missing>";
    }
    BYTE buffer[1024] = {};
    // One byte is held back so that the zeroed buffer still ends in a zero when the value fills
    // the rest.
    DWORD size = sizeof buffer - 1;
    DWORD type = REG_NONE;
    const LONG result = RegQueryValueEx(handle, name, nullptr, &type, buffer, &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS) {
        return "<missing>";
    }
    if (type == REG_DWORD) {
        DWORD value = 0;
        std::memcpy(&value, buffer, sizeof value);
        // The cast to int makes large values read as negative: 0xFFFFFFFF comes back as "-1".
        return std::to_string(static_cast<int>(value));
    }
    return std::string(reinterpret_cast<const char*>(buffer));
}

bool SettingsWorld::KeyExists(HKEY root, const std::string& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyEx(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(handle);
    return true;
}

} // namespace settingstest
