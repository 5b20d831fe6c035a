// The factory settings files shipped beside the program: read through the
// store they give exactly the catalogue's built-in defaults; a first start
// and "restore defaults" take them; a damaged one is reported once and the
// program goes on with the built-in defaults.

#include "app/settings/RegistryScript.h"
#include "app/shell/CALYRAApp.h"
#include "platform/win/MessageBox.h"
#include "shared/RegistryPaths.h"
#include "tests/app/settings/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;
using settingstest::SettingsWorld;

namespace {

class FactorySettingsTest : public SettingsWorld {
protected:
    std::unique_ptr<CALYRAApp> MakeApp() const {
        calyra::TProgramArguments args;
        args.Argv = {(ProgramDir / "Calyra").string()};
        return std::make_unique<CALYRAApp>(args);
    }
    static fs::path Shipped(const char* name) {
        return fs::path(std::getenv("CALYRA_SOURCE_DIR")) / "app/settings/factory" / name;
    }
    // Everything the program keeps below its key, as script text.
    static std::string StoredSettings() {
        std::string text;
        ExportRegistryKey(HKEY_CURRENT_USER, RegistryRootKey, text);
        return text;
    }
    // Whether a key line ("[...\\name]") names a preset key: a numbered
    // preset of either list or one of the special presets.
    static bool IsPresetKeyLine(std::string line) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.size() < 3 || line.front() != '[' || line.back() != ']') {
            return false;
        }
        const std::size_t slash = line.rfind('\\');
        if (slash == std::string::npos) {
            return false;
        }
        const std::string name = line.substr(slash + 1, line.size() - slash - 2);
        for (const char* special :
             {"EMGActivityPreset", "Mat-Scan", "T-Scan", "AnimationPreset", "Bite Registration"}) {
            if (name == special) {
                return true;
            }
        }
        for (const char* prefix : {"PresetM", "Preset"}) {
            const std::size_t length = std::strlen(prefix);
            if (name.size() > length && name.compare(0, length, prefix) == 0 &&
                name.find_first_not_of("0123456789", length) == std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // Whether a value line sets one of the preset counters.
    static bool IsPresetCounterLine(const std::string& line) {
        for (const char* counter : {"\"MaxPresets\"=", "\"NumPresets\"=", "\"NumPresetsM\"="}) {
            if (line.rfind(counter, 0) == 0) {
                return true;
            }
        }
        return false;
    }
    // The script text without the preset lists: their keys (the numbered
    // presets of both lists and the special presets) and their counters.
    static std::string WithoutPresets(const std::string& text) {
        std::istringstream in(text);
        std::string out;
        std::string line;
        bool skipping = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] == '[') {
                skipping = IsPresetKeyLine(line);
            }
            if (!skipping && !IsPresetCounterLine(line)) {
                out += line + "\n";
            }
        }
        if (!text.empty() && text.back() != '\n') {
            out.pop_back();
        }
        return out;
    }
    // A first start in this world: no settings stored yet.
    std::string FirstStart() {
        fs::remove(Root / "user" / "user.reg");
        MakeApp();
        return StoredSettings();
    }
};

TEST_F(FactorySettingsTest, ShippedFilesGiveExactlyTheBuiltInDefaults) {
    for (const char* name : {"CALYRA.INI", "CALYRAZQV.INI"}) {
        SCOPED_TRACE(name);
        SetDword(HKEY_LOCAL_MACHINE, RegistryRootKey, "ZQVMode",
                 std::string(name) == "CALYRAZQV.INI");
        fs::remove(ProgramDir / name);
        const std::string builtIn = FirstStart();
        fs::copy_file(Shipped(name), ProgramDir / name);
        const std::string shipped = FirstStart();
        // The shipped file also brings the factory presets, which have no
        // built-in stand-ins; every other value is exactly the default.
        EXPECT_EQ(WithoutPresets(shipped), builtIn);
        EXPECT_NE(shipped.find(std::string("\\") + name + "\\Preset1]"), std::string::npos);
        EXPECT_NE(shipped.find("\"NumPresets\"=dword:"), std::string::npos);
        EXPECT_NE(shipped.find(std::string("\\") + name + "\\HARDWARE]"), std::string::npos);
        EXPECT_NE(shipped.find("\\ColorSchemes\\Classic]"), std::string::npos);
    }
}

TEST_F(FactorySettingsTest, TheProgramFindsItsShippedFilesBesideIt) {
    // The build puts them beside the program, where an installation has them.
    const fs::path built = fs::path(std::getenv("CALYRA_TEST_OUTPUT")).parent_path() / "bin";
    for (const char* name : {"CALYRA.INI", "CALYRAZQV.INI"}) {
        std::string message;
        EXPECT_TRUE(fs::exists(built / name)) << built / name;
        EXPECT_EQ(fs::file_size(built / name), fs::file_size(Shipped(name)));
    }
}

TEST_F(FactorySettingsTest, RestoreDefaultsFromTheShippedFileUndoesTheUsersChanges) {
    fs::copy_file(Shipped("CALYRA.INI"), ProgramDir / "CALYRA.INI");
    const std::string factory = FirstStart();
    auto app = MakeApp();
    app->MetronomeSpeed = 700;
    app->MainWindowRect = OWL::TRect(3, 4, 500, 400);
    app->ColorScheme.SetName("Mine");
    app->SaveSettings();
    ASSERT_NE(StoredSettings(), factory);

    win::MessageBoxRecorder boxes;
    boxes.QueueAnswer(IDYES);
    app->CmRestoreDefaults();
    EXPECT_EQ(app->MetronomeSpeed, 1500);
    EXPECT_EQ(app->MainWindowRect, OWL::TRect(0, 0, 800, 300));
    EXPECT_EQ(app->ColorScheme.GetName(), "Classic");
    // The user's scheme stays among the schemes; everything else is as shipped.
    std::string stored = StoredSettings();
    const std::size_t mine =
        stored.find("[HKEY_CURRENT_USER\\Software\\Halvorstead\\Calyra\\ColorSchemes\\Mine]");
    ASSERT_NE(mine, std::string::npos);
    stored.erase(mine, stored.find("\r\n\r\n", mine) + 4 - mine);
    EXPECT_EQ(stored, factory);
}

TEST_F(FactorySettingsTest, DamagedFactoryFileIsReportedOnceAndTheBuiltInDefaultsServe) {
    WriteProgramFile("CALYRA.INI", "[CALYRA]\r\nW=640\r\n\x01\x02 not a settings line\r\n");
    win::MessageBoxRecorder boxes;
    auto app = MakeApp();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "The factory settings file " + (ProgramDir / "CALYRA.INI").string() +
                  " is damaged (line 3). The program goes on with the built-in "
                  "default settings.");
    EXPECT_EQ(app->MainWindowRect.right, 800);
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, app->SettingsKey + "\\CALYRA", "W"), "800");
    // Later starts read the registry and do not look at the file again.
    auto again = MakeApp();
    EXPECT_EQ(boxes.Count(), 1u);
}

} // namespace
