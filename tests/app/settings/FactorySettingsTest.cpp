// The factory settings files shipped beside the program: read through the
// store they give exactly the catalogue's built-in defaults; a first start
// and "restore defaults" take them; a damaged one is reported once and the
// program goes on with the built-in defaults.

#include "app/settings/Preset.h"
#include "app/settings/PresetChannels.h"
#include "app/settings/RegistryScript.h"
#include "app/shell/CALYRAApp.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win/MessageBox.h"
#include "shared/RegistryPaths.h"
#include "tests/app/settings/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using settingstest::SettingsWorld;

namespace {

class FactorySettingsTest : public SettingsWorld {
protected:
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
    // The reference-image libraries' list, which the shipped files bring
    // and which has no built-in stand-in either.
    static bool IsLibraryListLine(const std::string& line) {
        return line.rfind("\\IMAGE_LIBRARIES]") != std::string::npos;
    }
    // The script text without the lists the shipped files bring: the
    // preset lists (the numbered presets of both lists, the special
    // presets and their counters) and the reference-image libraries.
    static std::string WithoutShippedLists(const std::string& text) {
        std::istringstream in(text);
        std::string out;
        std::string line;
        bool skipping = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] == '[') {
                skipping = IsPresetKeyLine(line) || IsLibraryListLine(line);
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
        // The shipped file also brings the factory presets and the
        // reference-image libraries, which have no built-in stand-ins;
        // every other value is exactly the default.
        EXPECT_EQ(WithoutShippedLists(shipped), builtIn);
        EXPECT_NE(shipped.find("\"Library1\"=\"Equipment,EQUIP/,170\""), std::string::npos);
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

// ---- The shipped special presets and default channel table, against the
// values the program's description gives (typed in here, not taken from
// the program's code).

struct Row {
    int number;
    int gain; // gain code
    const char* label;
};

struct SpecialPreset {
    const char* section;
    const char* name;
    const char* prompt;
    int length; // ms
    std::vector<Row> channels;
};

const SpecialPreset kSpecialPresets[] = {
    {"EMGActivityPreset",
     "EMG Activity",
     "",
     1000,
     {{4, 48, "TA-R"}, {7, 48, "TA-L"}, {5, 48, "MM-R"}, {6, 48, "MM-L"}}},
    {"T-Scan",
     "T-Scan",
     "Bite on T-Scan sensor",
     40000,
     {{4, 0, "TA-R"}, {7, 0, "TA-L"}, {5, 0, "MM-R"}, {6, 0, "MM-L"}}},
    {"Mat-Scan",
     "MatScan",
     "Stand on MatScan sensor",
     30000,
     {{4, 0, "M1-R"},
      {7, 0, "M1-L"},
      {5, 0, "M2-R"},
      {6, 0, "M2-L"},
      {8, 0, "M3-R"},
      {11, 0, "M3-L"},
      {9, 0, "M4-R"},
      {10, 0, "M4-L"}}},
};

struct ChannelSet {
    const char* name;
    std::vector<Row> rows;
};

const ChannelSet kDefaultChannels[] = {
    {"Muscles",
     {{4, 0, "TA-R"},
      {7, 0, "TA-L"},
      {5, 0, "MM-R"},
      {6, 0, "MM-L"},
      {8, 0, "SCM-R"},
      {11, 0, "SCM-L"},
      {9, 0, "DA-R"},
      {10, 0, "DA-L"}}},
    {"Vibrations", {{8, 32, "TMJ-R"}, {1, 0, "Vert"}, {11, 32, "TMJ-L"}}},
    {"Translations", {{1, 0, "Vert"}, {0, 0, "A/P"}, {3, 0, "Lat"}}},
    {"Rotations", {{2, 32, "Hor"}, {12, 32, "Fron"}, {13, 32, "Sag"}}},
};

void ExpectChannel(const ChannelRecord& channel, const Row& row) {
    EXPECT_EQ(channel.ChannelNumber(), row.number);
    EXPECT_EQ(channel.ChannelGain(), row.gain);
    EXPECT_STREQ(channel.ChannelLabel(), row.label);
}

void ExpectSpecialPreset(const TPreset& preset, const SpecialPreset& expected) {
    EXPECT_EQ(preset.GetName(), expected.name);
    EXPECT_EQ(preset.GetPrompt(), expected.prompt);
    EXPECT_EQ(preset.GetSampleLength(), expected.length);
    EXPECT_EQ(preset.GetSampleRate(), 1000);
    EXPECT_EQ(preset.GetDisplayType(), 'B');
    EXPECT_FALSE(preset.GetWrap());
    EXPECT_TRUE(preset.GetMusclesA());
    EXPECT_TRUE(preset.GetMusclesB());
    ASSERT_EQ(preset.GetNumChannels(), static_cast<int>(expected.channels.size()));
    for (std::size_t slot = 0; slot < expected.channels.size(); ++slot) {
        SCOPED_TRACE(slot);
        ExpectChannel(preset.GetChannel(static_cast<int>(slot)), expected.channels[slot]);
    }
}

TEST_F(FactorySettingsTest, ShippedSpecialPresetsAreTheDescribedOnesAndAFirstStartStoresThem) {
    for (const char* name : {"CALYRA.INI", "CALYRAZQV.INI"}) {
        SCOPED_TRACE(name);
        VCL::TIniFile shipped(Shipped(name).string());
        for (const SpecialPreset& expected : kSpecialPresets) {
            SCOPED_TRACE(expected.section);
            EXPECT_EQ(shipped.ReadString(expected.section, "Name", ""), expected.name);
            TPreset preset(1, expected.name);
            ASSERT_TRUE(preset.Read(shipped, expected.section));
            ExpectSpecialPreset(preset, expected);
        }
    }

    // A first start takes them into the user's settings; a later start
    // reads them back from there.
    fs::copy_file(Shipped("CALYRA.INI"), ProgramDir / "CALYRA.INI");
    FirstStart();
    auto app = MakeApp();
    app->LoadPresets();
    const std::pair<const SpecialPreset&, const TPreset*> held[] = {
        {kSpecialPresets[0], app->EMGActivityPreset.get()},
        {kSpecialPresets[1], app->TScanPreset.get()},
        {kSpecialPresets[2], app->MatScanPreset.get()}};
    for (const auto& [expected, preset] : held) {
        SCOPED_TRACE(expected.section);
        EXPECT_EQ(GetValue(HKEY_CURRENT_USER, app->SettingsKey + "\\" + expected.section, "Name"),
                  expected.name);
        ASSERT_NE(preset, nullptr);
        ExpectSpecialPreset(*preset, expected);
    }
}

TEST_F(FactorySettingsTest, ShippedDefaultChannelTableIsTheDescribedOne) {
    // Each row "channel number,gain factor,label", the gain factor of the
    // gain code (1, 2, 5, 10 for 0, 16, 32, 48), in the table's order.
    const auto factorOf = [](int gain) {
        return gain == 48 ? 10 : gain == 32 ? 5 : gain == 16 ? 2 : 1;
    };
    for (const char* name : {"CALYRA.INI", "CALYRAZQV.INI"}) {
        SCOPED_TRACE(name);
        VCL::TIniFile shipped(Shipped(name).string());
        for (const ChannelSet& set : kDefaultChannels) {
            for (std::size_t i = 0; i < set.rows.size(); ++i) {
                const Row& row = set.rows[i];
                const std::string key = std::string(set.name) + std::to_string(i + 1);
                EXPECT_EQ(shipped.ReadString("Default Channels", key, ""),
                          std::to_string(row.number) + "," + std::to_string(factorOf(row.gain)) +
                              "," + row.label)
                    << key;
            }
            EXPECT_EQ(shipped.ReadString(
                          "Default Channels",
                          std::string(set.name) + std::to_string(set.rows.size() + 1), "<none>"),
                      "<none>");
        }
    }

    // The program's own table holds the same rows, each of magnification 1.
    const calyra::TDefaultChannelTable& table = calyra::DefaultChannelTable();
    const std::pair<const ChannelSet&, std::vector<ChannelRecord>> program[] = {
        {kDefaultChannels[0], {table.Muscles.begin(), table.Muscles.end()}},
        {kDefaultChannels[1], {table.Vibrations.begin(), table.Vibrations.end()}},
        {kDefaultChannels[2], {table.Translations.begin(), table.Translations.end()}},
        {kDefaultChannels[3], {table.Rotations.begin(), table.Rotations.end()}}};
    for (const auto& [set, records] : program) {
        SCOPED_TRACE(set.name);
        ASSERT_EQ(records.size(), set.rows.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            ExpectChannel(records[i], set.rows[i]);
            EXPECT_EQ(records[i].ChannelMagnification(), 1);
        }
    }
}

} // namespace
