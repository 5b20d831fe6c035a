/*
 * Checks how the program finds its folders, its installation mode and the current day number, and
 * which registry keys it names. The tests share the SettingsWorld fixture, whose folders and
 * registry helpers they use to set up a state, then call a function and compare its answer. Tests
 * that loop over cases clear the previous case's registry value first. Some of the functions have
 * effects as well as answers, such as a date written back or a report used up.
 */
#include "app/settings/AppSettings.h"
#include "app/settings/SettingsPaths.h"
#include "shared/RegistryPaths.h"
#include "tests/app/settings/SettingsTestSupport.h"
#include "tests/support/RegistryScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using settingstest::SettingsWorld;

namespace {

using SettingsPathsTest = SettingsWorld;

TEST_F(SettingsPathsTest, ProgramFolderComesFromAppPathsElseTheExecutable) {
    // Resolving /proc/self/exe gives the real path of the running test binary, whose folder is the
    // expected fallback.
    const std::string exeFolder = fs::canonical("/proc/self/exe").parent_path().string();
    struct Case {
        const char* stored; // nullptr: no value
        std::string expected;
    };
    const Case cases[] = {
        {"/opt/calyra/", "/opt/calyra"},
        {"/opt/calyra", "/opt/calyra"},
        {"/opt/calyra//", "/opt/calyra/"}, // one trailing separator goes
        {"", exeFolder},
        {nullptr, exeFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "<no value>");
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, AppPathsKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The key outlives each pass, so the previous value has to go first; otherwise the nullptr
        // case would still find the empty string stored before it.
        RegDeleteValue(key, "Path");
        RegCloseKey(key);
        if (c.stored) {
            SetString(HKEY_LOCAL_MACHINE, AppPathsKey, "Path", c.stored);
        }
        EXPECT_EQ(calyra::FindProgramFolder(), c.expected);
    }
}

TEST_F(SettingsPathsTest, ZQVInstallationIsAMachineWideSwitch) {
    EXPECT_FALSE(calyra::ZQVInstallation());
    SetDword(HKEY_LOCAL_MACHINE, RegistryRootKey, "ZQVMode", 1);
    EXPECT_TRUE(calyra::ZQVInstallation());
    SetDword(HKEY_LOCAL_MACHINE, RegistryRootKey, "ZQVMode", 0);
    EXPECT_FALSE(calyra::ZQVInstallation());
    // The user's own hive cannot switch the installation's protocol.
    SetDword(HKEY_CURRENT_USER, RegistryRootKey, "ZQVMode", 1);
    EXPECT_FALSE(calyra::ZQVInstallation());
}

TEST_F(SettingsPathsTest, UserDataFolderFollowsXdgDataHome) {
    EXPECT_EQ(calyra::UserDataFolder(), DataHome.string() + "/calyra");
    // The XDG rules accept only absolute paths, so a relative value is ignored and the answer
    // falls back to .local/share under HOME, or under /tmp when HOME is unset.
    setenv("XDG_DATA_HOME", "relative/data", 1);
    const char* home = std::getenv("HOME");
    EXPECT_EQ(calyra::UserDataFolder(), std::string(home ? home : "/tmp") + "/.local/share/calyra");
}

TEST_F(SettingsPathsTest, CreatePrivateFolderMakesEveryMissingLevelPrivate) {
    const fs::path folder = Root / "a" / "b" / "c";
    ASSERT_TRUE(calyra::CreatePrivateFolder(folder.string()));
    // Parents are checked as well as the leaf, because a folder made on the way with a common mode
    // such as 0755 would be open to other accounts.
    for (const fs::path& level : {Root / "a", Root / "a" / "b", folder}) {
        struct stat info {};
        ASSERT_EQ(stat(level.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << level;
    }
    EXPECT_TRUE(calyra::CreatePrivateFolder(folder.string())); // already there
    std::ofstream(Root / "file") << "x";
    EXPECT_FALSE(calyra::CreatePrivateFolder((Root / "file").string()));
}

TEST_F(SettingsPathsTest, RegistryPathListNamesTheProgramKeys) {
    EXPECT_EQ(RegistryRoot, HKEY_CURRENT_USER);
    EXPECT_EQ(RegistryRootKey, "Software\\Halvorstead\\Calyra");
    EXPECT_EQ(AppPathsKey, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\calyra.exe");
    const std::string suffixes[] = {
        LayoutsSubKey,       JVALayoutsSubKey,      EMGLayoutsSubKey,     EGNMasticationLayoutsSubKey,
        EMGMasticationLayoutsSubKey, ComboLayoutsSubKey, ColorSchemesSubKey, RemindersSubKey,
        DatabaseSubKey,      LocalDatabaseSubKey,   BackupDatabaseSubKey, AutoBackupDatabaseSubKey,
        ViewsSubKey,         SummariesSubKey,       ZQVSummariesSubKey,   InfoSubKey,
    };
    const char* expected[] = {
        "\\Layouts\\",  "\\Layouts\\JVA\\",  "\\Layouts\\EMG\\",      "\\Layouts\\EGNMastication\\",
        "\\Layouts\\EMGMastication\\", "\\Layouts\\Combo\\", "\\ColorSchemes", "\\Reminders",
        "\\Database",   "\\Database\\Local", "\\Database\\Backup",    "\\Database\\AutoBackup",
        "\\Views\\",    "\\Summaries",       "\\Summaries\\ZQV",      "\\Info",
    };
    // The three checks above count as entries 0 to 2, so a mismatch at i = 0 is reported as entry
    // 3. Both arrays must keep the same order and length.
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(suffixes[i], expected[i]) << "entry " << i + 3;
    }
}

TEST_F(SettingsPathsTest, WeeklyPageIsDueSevenDaysAfterItsLastShowing) {
    const std::string info = RegistryRootKey + InfoSubKey;
    constexpr int kToday = 46000;
    struct Case {
        const char* what;
        int stored;  // -1: no value
        bool due;
        std::string dateAfter;
    };
    const Case cases[] = {
        {"never shown", -1, true, "46000"},
        {"six days ago", kToday - 6, false, "45994"},
        {"seven days ago", kToday - 7, true, "46000"},
        {"today", kToday, false, "46000"},
        {"long ago", 1, true, "46000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HKEY key = nullptr;
        RegCreateKeyEx(HKEY_CURRENT_USER, info.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        RegDeleteValue(key, "Date");
        RegCloseKey(key);
        if (c.stored >= 0) {
            SetDword(HKEY_CURRENT_USER, info, "Date", static_cast<DWORD>(c.stored));
        }
        // The call also writes: a due page stores today as its new date, otherwise the old date
        // stays. With today 46000, a stored 45994 is 6 days old and is kept, while 45993 is 7 days
        // old and becomes 46000.
        EXPECT_EQ(IsWeeklyPageDue(kToday), c.due);
        EXPECT_EQ(GetValue(HKEY_CURRENT_USER, info, "Date"), c.dateAfter);
    }
}

TEST_F(SettingsPathsTest, WeeklyPageTreatsAnUnreadableDateAsNeverShown) {
    const std::string info = RegistryRootKey + InfoSubKey;
    SetString(HKEY_CURRENT_USER, info, "Date", "last week");
    EXPECT_TRUE(IsWeeklyPageDue(46000));
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, info, "Date"), "46000");
}

TEST_F(SettingsPathsTest, TodayIsCountedFromTheLastDayOf1899) {
    // 1 January 2026 is day 46023; the test runs on some later day.
    EXPECT_GE(calyra::TodayDayNumber(), 46023);
    const char* zone = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    const std::string savedZone = zone ? zone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t now = std::time(nullptr);
    // 25569 is the day number of 1 January 1970, to which the whole UTC days since then are added:
    // 20454 + 25569 = 46023 for 1 January 2026. TZ is UTC here so that the local date changes at
    // the same moment as this division.
    EXPECT_EQ(calyra::TodayDayNumber(), static_cast<int>(now / 86400) + 25569);
    if (zone) {
        setenv("TZ", savedZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(SettingsPathsTest, DamagedHiveIsReportedOnce) {
    EXPECT_FALSE(win::TakeDamagedHiveReport(HKEY_CURRENT_USER));
    std::ofstream(Root / "user" / "user.reg") << "\x01\x02 this is no settings file [[[";
    // The temporary stream closes at the end of its statement, so the broken text is on disk
    // before this call. Asking uses the report up, hence the false that follows.
    EXPECT_TRUE(win::TakeDamagedHiveReport(HKEY_CURRENT_USER));
    EXPECT_FALSE(win::TakeDamagedHiveReport(HKEY_CURRENT_USER));
    EXPECT_EQ(calytest::SetAsideHiveFiles(Root / "user" / "user.reg").size(), 1u);
    EXPECT_FALSE(win::TakeDamagedHiveReport(HKEY_LOCAL_MACHINE));
}

} // namespace
