// The application object's settings store: first start from the factory
// INI file, reading back from the registry, the reading rules of the values
// the start-up uses, ZQV mode's own key, restore defaults and a damaged
// settings file.

#include "app/settings/AppSettings.h"
#include "app/shell/CALYRAApp.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Window.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win/MessageBox.h"
#include "shared/RegistryPaths.h"
#include "tests/app/settings/SettingsTestSupport.h"
#include "tests/support/RegistryScope.h"

#include <gtest/gtest.h>

#include <QPrinterInfo>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

namespace fs = std::filesystem;
using settingstest::SettingsWorld;

namespace {

// Each mode's INI file name becomes a registry key of its own, and the file's [CALYRA] section
// becomes a subkey below it.
const std::string kNormalKey = "Software\\Halvorstead\\Calyra\\CALYRA.INI";
const std::string kZQVKey = "Software\\Halvorstead\\Calyra\\CALYRAZQV.INI";
const std::string kNormalSection = kNormalKey + "\\CALYRA";
const std::string kZQVSection = kZQVKey + "\\CALYRA";

constexpr const char* kDamagedText =
    "The saved settings could not be read. The damaged settings file was set aside, "
    "and the program starts with the default settings.";

class SettingsStoreTest : public SettingsWorld {
protected:
    // An INI file outside the installation, read directly.
    std::unique_ptr<VCL::TIniFile> IniWith(const std::string& text) const {
        // Each call overwrites the same direct.ini, and the stream is closed before TIniFile opens
        // the path, so the reader sees the complete text.
        const fs::path path = Root / "direct.ini";
        std::ofstream(path, std::ios::binary) << text;
        return std::make_unique<VCL::TIniFile>(path.string());
    }
};

TEST_F(SettingsStoreTest, FirstStartCopiesTheFactoryFileAndItsDefaultsIntoTheRegistry) {
    WriteProgramFile("CALYRA.INI",
                     "[CALYRA]\n"
                     "X=10\nY=20\nW=640\n"
                     "WebPage=https://example.org/events\n"
                     "ShowName=0\nTopmost=1\nWebsite=0\n");
    auto app = MakeApp();
    EXPECT_FALSE(app->ZQVMode);
    EXPECT_EQ(app->IniFileName, "CALYRA.INI");
    EXPECT_EQ(app->ProgramFolder, ProgramDir.string());
    EXPECT_EQ(app->SettingsKey, kNormalKey);
    // The last two numbers are the width and height as stored, not the right and bottom edges:
    // W=640 stays 640 although X is 10. The file has no H, so the default 300 is used.
    EXPECT_EQ(app->MainWindowRect, OWL::TRect(10, 20, 640, 300));
    EXPECT_EQ(app->WebPage, "https://example.org/events");
    EXPECT_FALSE(app->ShowPatientName);
    EXPECT_TRUE(app->StayOnTop);
    EXPECT_FALSE(app->ShowWebPage);

    // The file's values and the defaults of the keys it lacks are stored.
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "X"), "10");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "W"), "640");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "H"), "300");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "WebPage"), "https://example.org/events");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "ShowName"), "0");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "Topmost"), "1");
    // The factory file spells this key Website; registry value names ignore case, so both
    // spellings reach the same value.
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "WebSite"), "0");
    app.reset();

    // From now on the registry answers; the factory file is not read again.
    WriteProgramFile("CALYRA.INI", "[CALYRA]\nWebPage=https://example.org/changed\nW=700\n");
    SetDword(HKEY_CURRENT_USER, kNormalSection, "ShowName", 1);
    auto again = MakeApp();
    EXPECT_EQ(again->WebPage, "https://example.org/events");
    // The factory file now says 700, so 640 can only have come from the values stored at the first
    // start.
    EXPECT_EQ(again->MainWindowRect.right, 640);
    EXPECT_TRUE(again->ShowPatientName);
}

TEST_F(SettingsStoreTest, FirstStartWithoutFactoryFileStoresTheDefaults) {
    auto app = MakeApp();
    EXPECT_EQ(app->MainWindowRect, OWL::TRect(0, 0, 800, 300));
    EXPECT_TRUE(app->ShowPatientName);
    EXPECT_FALSE(app->StayOnTop);
    EXPECT_TRUE(app->ShowWebPage);
    EXPECT_EQ(app->WebPage, "https://www.halvorstead.com/events/");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "W"), "800");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "WebSite"), "1");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "WebPage"), "https://www.halvorstead.com/events/");
}

TEST_F(SettingsStoreTest, KeysMissingFromAnExistingStoreTakeDefaultsAndAreWrittenAtSave) {
    // Storing one value creates the section, and that alone makes this an existing store, so the
    // factory file is skipped even though most keys are absent.
    SetDword(HKEY_CURRENT_USER, kNormalSection, "X", 5);
    WriteProgramFile("CALYRA.INI", "[CALYRA]\nW=640\nShowName=0\n"); // not read: the key exists
    auto app = MakeApp();
    EXPECT_EQ(app->MainWindowRect, OWL::TRect(5, 0, 800, 300));
    EXPECT_TRUE(app->ShowPatientName);
    // GetValue answers "<missing>" for an absent value. Loading an existing store fills in
    // defaults in memory only; they reach the registry with SaveSettings below.
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "W"), "<missing>");
    app->SaveSettings();
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "W"), "800");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "ShowName"), "1");
}

TEST_F(SettingsStoreTest, WindowRectangleIsKeptOnTheDesktop) {
    auto app = MakeApp();
    const int right = GetSystemMetrics(SM_CXSCREEN);
    const int bottom = GetSystemMetrics(SM_CYSCREEN);
    // The cases use 2 as the smallest accepted size and right - 1 as the last accepted position,
    // so the screen has to be larger than that.
    ASSERT_GT(right, 2);
    ASSERT_GT(bottom, 2);
    struct Case {
        std::string stored;
        OWL::TRect expected;
    };
    // A position outside 0 to screen size - 1 becomes 0, and a size below 2 or not numeric becomes
    // the default 800 or 300. Too large a size is treated differently per axis: on a 1920 x 1080
    // screen, W=6920 becomes the full 1920, but H=1081 becomes half the height, 540. A size equal
    // to the screen is kept.
    const Case cases[] = {
        {"X=-1\nY=-7\nW=0\nH=1\n", {0, 0, 800, 300}},
        {"X=" + std::to_string(right) + "\nY=" + std::to_string(bottom) + "\n", {0, 0, 800, 300}},
        {"X=" + std::to_string(right - 1) + "\nY=" + std::to_string(bottom - 1) + "\nW=2\nH=2\n",
         {right - 1, bottom - 1, 2, 2}},
        {"W=" + std::to_string(right + 5000) + "\nH=" + std::to_string(bottom + 1) + "\n",
         {0, 0, right, bottom / 2}},
        {"W=" + std::to_string(right) + "\nH=" + std::to_string(bottom) + "\n", {0, 0, right, bottom}},
        {"W=2\nH=2\n", {0, 0, 2, 2}},
        {"W=wide\nH=\n", {0, 0, 800, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        auto ini = IniWith("[CALYRA]\n" + c.stored);
        // Keys a case leaves out go back to their defaults instead of keeping the last case's
        // result, so the shared application object does not link the cases.
        app->ReadSettings(*ini);
        EXPECT_EQ(app->MainWindowRect, c.expected);
    }
}

TEST_F(SettingsStoreTest, SwitchesFollowTheirReadingRules) {
    auto app = MakeApp();
    struct Case {
        const char* stored;
        bool stayOnTop;
        bool showName;
        bool showWebPage;
    };
    // In order, on one application object: "Topmost" only ever switches on.
    const Case cases[] = {
        {"Topmost=0\nShowName=1\nWebsite=1\n", false, true, true},
        {"Topmost=1\nShowName=2\nWebsite=2\n", true, true, true},
        {"Topmost=0\nShowName=0\nWebsite=0\n", true, false, false},
        {"Topmost=-1\nShowName=-1\nWebsite=-1\n", true, false, true},
    };
    // The three switches read numbers differently. ShowName is on for 1 and 2 but off for 0 and
    // -1, while Website is off only for 0 among these values. Topmost=0 leaves StayOnTop as it
    // was, so the third case expects true because the second switched it on; reordering the cases
    // would change the expected results.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        auto ini = IniWith(std::string("[CALYRA]\n") + c.stored);
        app->ReadSettings(*ini);
        EXPECT_EQ(app->StayOnTop, c.stayOnTop);
        EXPECT_EQ(app->ShowPatientName, c.showName);
        EXPECT_EQ(app->ShowWebPage, c.showWebPage);
    }
    // Switches are written back as 1 and 0.
    app->SaveSettings();
    // The last text read held -1 for both switches. SaveSettings writes the boolean state to the
    // application's registry key, not to direct.ini, so 1 is found here.
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "Topmost"), "1");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "Website"), "1");
}

TEST_F(SettingsStoreTest, ReadingSetsFoldersHelpPagesAndTheLinkLog) {
    // A null value name addresses the key's default value. It is set before MakeApp because the
    // log path is picked up during start-up.
    SetString(HKEY_CURRENT_USER, RegistryRootKey + "\\TScan\\LogFile", nullptr, (Root / "link.log").string());
    auto app = MakeApp();
    const fs::path database = DataHome / "calyra" / "Database";
    EXPECT_EQ(app->DatabaseLocation, database.string());
    EXPECT_EQ(app->BackupLocation, (database / "Backup").string());
    for (const fs::path& folder : {database, database / "Backup"}) {
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_EQ(app->HelpFile, (ProgramDir / "help" / "calyra.htm").string());
    EXPECT_EQ(app->MasticationHelpFile, (ProgramDir / "mhelp" / "clychew.htm").string());
    EXPECT_EQ(std::string(WinHelpPath()), app->HelpFile);
    EXPECT_EQ(std::string(ChewHelpPath()), app->MasticationHelpFile);
    // Reading the settings also moves the working directory of the whole process to the program
    // folder, which affects any relative path used afterwards.
    EXPECT_EQ(fs::current_path(), ProgramDir);
    EXPECT_TRUE(app->TScanLogging);
    EXPECT_EQ(app->TScanLogPath, (Root / "link.log").string());
}

TEST_F(SettingsStoreTest, WithoutAnySchemeTheProgramDrawsWithClassicAndSavesIt) {
    auto app = MakeApp();
    EXPECT_EQ(app->ColorScheme.GetName(), "Classic");
    for (int i = 0; i < kGraphColorCount; ++i) {
        EXPECT_EQ(app->Colors[static_cast<std::size_t>(i)], ClyDefaultColors()[static_cast<std::size_t>(i)]) << i;
    }
    std::array<OWL::TColor, kGraphColorCount> libraryColors{};
    // GetColors fills the caller's buffer, so the array needs room for kGraphColorCount entries.
    // The comparison shows that the drawing library and the application hold the same colors.
    GetColors(libraryColors.data());
    EXPECT_EQ(app->Colors, libraryColors);
    EXPECT_EQ(app->Colors[kColorBackground], OWL::TColor(0, 0, 0));
    EXPECT_EQ(ClyColorScheme::ReadCurrentName(), "Classic");
    EXPECT_EQ(ClyColorScheme("Classic").GetCount(), 27);
}

TEST_F(SettingsStoreTest, ZQVModeUsesItsOwnFileAndKeyAndLeavesTheOtherModeAlone) {
    // The mode is chosen while the application object starts, so the switch must be set before
    // MakeApp. The normal section already exists, yet the ZQV key does not, so this still counts
    // as a first start for ZQV and copies its own factory file.
    SetDword(HKEY_LOCAL_MACHINE, RegistryRootKey, "ZQVMode", 1);
    SetString(HKEY_CURRENT_USER, kNormalSection, "WebPage", "https://example.org/normal");
    WriteProgramFile("CALYRA.INI", "[CALYRA]\nWebPage=https://example.org/normal-factory\nW=640\n");
    WriteProgramFile("CALYRAZQV.INI", "[CALYRA]\nWebPage=https://example.org/zqv\nW=700\n");
    auto app = MakeApp();
    EXPECT_TRUE(app->ZQVMode);
    EXPECT_EQ(app->IniFileName, "CALYRAZQV.INI");
    EXPECT_EQ(app->SettingsKey, kZQVKey);
    EXPECT_EQ(app->WebPage, "https://example.org/zqv");
    EXPECT_EQ(app->MainWindowRect.right, 700);
    app->SaveSettings();
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kZQVSection, "WebPage"), "https://example.org/zqv");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "WebPage"), "https://example.org/normal");
    // Only WebPage was seeded in the normal section, so a W here would mean that one mode had
    // written into the other's key.
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "W"), "<missing>");
}

TEST_F(SettingsStoreTest, RestoreDefaultsAsksAndOnNoChangesNothing) {
    WriteProgramFile("CALYRA.INI", "[CALYRA]\nWebPage=https://example.org/factory\n");
    auto app = MakeApp();
    SetString(HKEY_CURRENT_USER, kNormalSection, "WebPage", "https://example.org/mine");
    // Store and memory both differ from the factory value, so a reset of either one would show up
    // after the answer No.
    app->WebPage = "https://example.org/mine";

    win::MessageBoxRecorder boxes;
    // The answer has to be queued before the command runs, since the command asks its question and
    // acts on the reply within the same call.
    boxes.QueueAnswer(IDNO);
    app->CmRestoreDefaults();
    ASSERT_EQ(boxes.Count(), 1u);
    const win::RecordedMessageBox box = boxes.Boxes()[0];
    EXPECT_EQ(box.text, "This will restore all program settings to the defaults.\n Would you like to continue?");
    EXPECT_EQ(box.caption, "Restore Default Settings");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(app->WebPage, "https://example.org/mine");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "WebPage"), "https://example.org/mine");
}

TEST_F(SettingsStoreTest, RestoreDefaultsOnYesReloadsTheFactorySettings) {
    WriteProgramFile("CALYRA.INI", "[CALYRA]\nWebPage=https://example.org/factory\nW=640\n");
    auto app = MakeApp();
    // The user's own values since the first start.
    SetString(HKEY_CURRENT_USER, kNormalSection, "WebPage", "https://example.org/mine");
    SetDword(HKEY_CURRENT_USER, kNormalSection, "W", 500);
    SetDword(HKEY_CURRENT_USER, kNormalSection, "ShowName", 0);
    SetDword(HKEY_CURRENT_USER, kNormalSection, "Topmost", 1);
    // Reloading brings the values just stored into the running object, so the restore below has
    // something to undo; the two ASSERT lines confirm that starting state.
    app->LoadSettings(false);
    ASSERT_EQ(app->WebPage, "https://example.org/mine");
    ASSERT_TRUE(app->StayOnTop);

    win::MessageBoxRecorder boxes;
    boxes.QueueAnswer(IDYES);
    app->CmRestoreDefaults();
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(app->WebPage, "https://example.org/factory");
    // The user's 500 gives way to the factory file's 640. ShowName is absent from that file, so
    // its built-in default is used and stored as 1.
    EXPECT_EQ(app->MainWindowRect.right, 640);
    EXPECT_TRUE(app->ShowPatientName); // the built-in default
    EXPECT_TRUE(app->StayOnTop);       // only a stored "on" changes it
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "WebPage"), "https://example.org/factory");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "W"), "640");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "ShowName"), "1");
}

TEST_F(SettingsStoreTest, DamagedSettingsFileIsReportedOnceAndTheProgramStartsOnDefaults) {
    WriteProgramFile("CALYRA.INI", "[CALYRA]\nWebPage=https://example.org/factory\n");
    std::ofstream(Root / "user" / "user.reg") << "\x01\x02 this is no settings file [[[";
    // The recorder must exist before MakeApp, because the message appears during start-up.
    win::MessageBoxRecorder boxes;
    auto app = MakeApp();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, kDamagedText);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Settings");
    EXPECT_EQ(boxes.Boxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    // Once the damaged file is set aside there is no stored section left, so the start behaves
    // like a first one and copies the factory file. Its missing window keys take the defaults.
    EXPECT_EQ(app->WebPage, "https://example.org/factory");
    EXPECT_EQ(app->MainWindowRect, OWL::TRect(0, 0, 800, 300));
    EXPECT_EQ(calytest::SetAsideHiveFiles(Root / "user" / "user.reg").size(), 1u);
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kNormalSection, "WebPage"), "https://example.org/factory");

    app->LoadSettings(false);
    // Loading again adds no second box, because the first load already used up the damage report.
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST_F(SettingsStoreTest, SaveSettingsLetsStoreErrorsPass) {
    auto app = MakeApp();
    // A value where the settings key's section should be: the section
    // cannot be made.
    app->SettingsKey = RegistryRootKey + "\\" + std::string(300, 'k');
    // One registry key name may hold at most 255 characters, so nothing can be created under this
    // 300-character name. SaveSettings does not catch the resulting EIniFileException, so callers
    // have to expect it. The key is replaced only after MakeApp, which lets the start itself
    // succeed.
    EXPECT_THROW(app->SaveSettings(), VCL::EIniFileException);
}

TEST_F(SettingsStoreTest, ThePrinterIsTheDefaultPrinterOrAPdfFile) {
    const std::unique_ptr<OWL::TPrinter> printer = CreatePrinter();
    ASSERT_NE(printer, nullptr);
    const QPrinterInfo system = QPrinterInfo::defaultPrinter();
    // Without a default printer Qt returns a null QPrinterInfo, and the printer object must then
    // exist with an empty device name. Taking the expected name from the system lets the test run
    // on machines with and without a printer.
    EXPECT_EQ(printer->GetDeviceName(), system.isNull() ? std::string() : system.printerName().toStdString());
}

} // namespace
