// Registry scripts of the settings: the export of chosen groups compared
// byte for byte with a golden file and imported back, the writer's line
// rules, the reader's refusals, the update file and the key copy.

#include "app/settings/RegistryScript.h"
#include "app/settings/ExportSettings.h"
#include "app/shell/CALYRAApp.h"
#include "platform/win/MessageBox.h"
#include "shared/RegistryPaths.h"
#include "tests/app/settings/SettingsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;
using settingstest::SettingsWorld;

namespace {

// Takes settings from the registry store to script text and back, and checks that a script which
// can't be taken whole changes nothing. SettingsExportText and ExportRegistryKey write the text,
// ParseRegistryScript turns it into a list of keys, and ImportRegistryScript stores that list
// below the program's root key. ImportUpdateFile runs the same import from a file in the runtime
// folder, which the application object does while it is being constructed. The tests share the
// store through this key path, so several wipe the program's key before they rely on what an
// import or a case has put there.
const std::string kSettings = "Software\\Halvorstead\\Calyra\\CALYRA.INI";

// Reads the bytes unchanged, line ends included, as the comparisons are byte for byte. A file that
// can't be opened gives an empty string, so a missing golden file shows up as a difference.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Stores raw bytes under a freely chosen type, which allows lengths that don't fit it, such as a
// REG_DWORD of three bytes. A failed ASSERT returns from this helper alone; the calling test runs
// on.
void SetBinary(const std::string& key, const char* name, DWORD type, std::vector<BYTE> data) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                             &handle, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(handle, name, 0, type, data.data(), static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

class RegistryScriptTest : public SettingsWorld {
protected:
    // A known store: two colour schemes, comments, fonts, two presets of
    // each list and the special presets.
    void FillKnownStore() {
        const std::string schemes = RegistryRootKey + ColorSchemesSubKey;
        // The quotes in this name occur both in a value and in a key path further down, so the
        // export has to deal with them in both places.
        SetString(HKEY_CURRENT_USER, schemes, "Current", "Dark \"night\"");
        SetDword(HKEY_CURRENT_USER, schemes + "\\Classic", "Count", 2);
        SetDword(HKEY_CURRENT_USER, schemes + "\\Classic", "Color1", 0x0000FF);
        SetDword(HKEY_CURRENT_USER, schemes + "\\Classic", "Color2", 0x00FF00);
        SetDword(HKEY_CURRENT_USER, schemes + "\\Dark \"night\"", "Count", 1);
        SetDword(HKEY_CURRENT_USER, schemes + "\\Dark \"night\"", "Color1", 0x101010);
        SetString(HKEY_CURRENT_USER, kSettings + "\\Trace Comments", "C1", "pain left");
        SetString(HKEY_CURRENT_USER, kSettings + "\\Trace Comments", "C2",
                  "path C:\\data \"quoted\"");
        SetString(HKEY_CURRENT_USER, kSettings + "\\FONT", "Name", "Arial");
        // The store holds unsigned 32-bit numbers, so the font size -14 is kept as 0xFFFFFFF2.
        SetDword(HKEY_CURRENT_USER, kSettings + "\\FONT", "Size", static_cast<DWORD>(-14));
        // These counts decide which numbered sections belong to the export. With NumPresets at 2,
        // the Preset3 written at the end of this function must stay out.
        SetDword(HKEY_CURRENT_USER, kSettings + "\\CALYRA", "NumPresets", 2);
        SetDword(HKEY_CURRENT_USER, kSettings + "\\CALYRA", "NumPresetsM", 1);
        SetString(HKEY_CURRENT_USER, kSettings + "\\CALYRA", "Report Password", "never exported");
        for (const char* section :
             {"Preset1", "Preset2", "PresetM1", "EMGActivityPreset", "T-Scan", "Mat-Scan"}) {
            SetString(HKEY_CURRENT_USER, kSettings + "\\" + section, "Name",
                      std::string("Name of ") + section);
        }
        SetDword(HKEY_CURRENT_USER, kSettings + "\\Preset1", "Rate", 1000);
        double gain = 2.5;
        std::vector<BYTE> bytes(8);
        std::memcpy(bytes.data(), &gain, 8);
        SetBinary(kSettings + "\\Preset1", "Gain", REG_BINARY, bytes);
        // Forty bytes are more than one line of the script takes, so this value makes the writer
        // continue a line. The products wrap at 256: index 37 gives 259, stored as 3.
        std::vector<BYTE> labels(40);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            labels[i] = static_cast<BYTE>(i * 7);
        }
        SetBinary(kSettings + "\\Preset2", "Labels", REG_BINARY, labels);
        // A null name addresses the unnamed default value of the key, which has its own form in a
        // script.
        SetString(HKEY_CURRENT_USER, kSettings + "\\Preset2", nullptr, "default value");
        SetString(HKEY_CURRENT_USER, kSettings + "\\Preset3", "Name", "beyond NumPresets");
    }

    static void WipeProgramKey() { RegDeleteTree(HKEY_CURRENT_USER, RegistryRootKey.c_str()); }

    // Permissions are set with replace after the file has been written, so the process's umask has
    // no say in the result. The folder is narrowed to its owner as well, which leaves the file's
    // own mode as the thing a case varies.
    static void WriteUpdate(const fs::path& path, const std::string& text,
                            fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
        fs::create_directories(path.parent_path());
        fs::permissions(path.parent_path(), fs::perms::owner_all, fs::perm_options::replace);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        fs::permissions(path, perms, fs::perm_options::replace);
    }

    fs::path UpdateFile() const { return RuntimeDir / "calyra" / "clyregupdate.reg"; }
};

TEST_F(RegistryScriptTest, ExportOfAKnownStoreMatchesTheGoldenFileAndImportsBack) {
    FillKnownStore();
    const std::string text = calyra::SettingsExportText("CALYRA.INI", true, true, true, true);
    // The text is kept in the output folder before the comparison, so it can be set beside the
    // golden file when they differ. Both environment variables must be set, because a path can't
    // be built from a null pointer.
    const char* output = std::getenv("CALYRA_TEST_OUTPUT");
    fs::create_directories(fs::path(output) / "settings");
    std::ofstream(fs::path(output) / "settings" / "settings-export.reg", std::ios::binary) << text;
    const fs::path golden = fs::path(std::getenv("CALYRA_SOURCE_DIR")) /
                            "tests/app/settings/golden/settings-export.reg";
    EXPECT_EQ(text, ReadFile(golden));

    // With the program's key gone, whatever the second export finds must have come from the
    // script. Equal texts then show that writer and reader agree on each value in it.
    WipeProgramKey();
    std::vector<calyra::TRegistryScriptKey> keys;
    calyra::TRegistryScriptError error;
    ASSERT_TRUE(calyra::ParseRegistryScript(text, keys, error))
        << error.Line << ": " << error.Problem;
    ASSERT_TRUE(calyra::ImportRegistryScript(keys, RegistryRootKey, error))
        << error.Line << ": " << error.Problem;
    EXPECT_EQ(calyra::SettingsExportText("CALYRA.INI", true, true, true, true), text);
    // The password and the Mat-Scan section were in the store but are not part of an export, so
    // after the wipe they don't come back.
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kSettings + "\\CALYRA", "Report Password"), "<missing>");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kSettings + "\\Mat-Scan", "Name"), "<missing>");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kSettings + "\\Preset2", nullptr), "default value");
}

TEST_F(RegistryScriptTest, ExportWithNoGroupHoldsOnlyTheHeader) {
    FillKnownStore();
    // The store is full here, so the bare header shows that the four switches, and not a lack of
    // settings, keep the groups out.
    EXPECT_EQ(calyra::SettingsExportText("CALYRA.INI", false, false, false, false),
              "Windows Registry Editor Version 5.00\r\n\r\n");
    // Without "Summary Titles" the comments group is the trace comments alone.
    const std::string comments =
        calyra::SettingsExportText("CALYRA.INI", false, true, false, false);
    EXPECT_NE(comments.find("\\Trace Comments]"), std::string::npos);
    EXPECT_EQ(comments.find("Summary Titles"), std::string::npos);
}

TEST_F(RegistryScriptTest, ExportTakesNoMorePresetsThanAListHolds) {
    // A damaged count (0xFFFFFFFF) or one beyond "MaxPresets" exports the
    // sections the list reader would read, and says so in its count.
    struct Case {
        DWORD count;
        std::optional<DWORD> maxPresets;
        DWORD exported;
    };
    // The list holds 16 presets unless MaxPresets is higher: 20 raises the limit to 20, while 5
    // does not lower it. The export takes the smaller of count and limit, so 40 with a MaxPresets
    // of 5 gives 16, and 17 with 99 stays 17.
    const Case cases[] = {
        {0xFFFFFFFFu, std::nullopt, 16},
        {0xFFFFFFFFu, 20, 20},
        {17, 99, 17},
        {40, 5, 16},
        {3, std::nullopt, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " of " << c.maxPresets.value_or(0));
        // A MaxPresets left by an earlier case would still count for one that sets none, such as
        // the last, so each case starts from an empty key.
        WipeProgramKey();
        SetDword(HKEY_CURRENT_USER, kSettings + "\\CALYRA", "NumPresets", c.count);
        SetDword(HKEY_CURRENT_USER, kSettings + "\\CALYRA", "NumPresetsM", c.count);
        if (c.maxPresets) {
            SetDword(HKEY_CURRENT_USER, kSettings + "\\CALYRA", "MaxPresets", *c.maxPresets);
        }
        // The highest expected count is 20, so 31 sections make sure that the one just past the
        // count exists in each case. Its absence from the text then means it was left out.
        for (DWORD n = 1; n <= 31; ++n) {
            SetString(HKEY_CURRENT_USER, kSettings + "\\Preset" + std::to_string(n), "Name", "p");
        }
        const std::string text =
            calyra::SettingsExportText("CALYRA.INI", false, false, false, true);
        char counts[80];
        std::snprintf(counts, sizeof counts,
                      "\"NumPresets\"=dword:%08x\r\n\"NumPresetsM\"=dword:%08x", c.exported,
                      c.exported);
        EXPECT_NE(text.find(counts), std::string::npos);
        // The closing bracket is part of the search text; without it "\Preset1" would also be
        // found in "\Preset10]".
        const std::string last = "\\Preset" + std::to_string(c.exported) + "]";
        const std::string beyond = "\\Preset" + std::to_string(c.exported + 1) + "]";
        EXPECT_NE(text.find(last), std::string::npos);
        EXPECT_EQ(text.find(beyond), std::string::npos);
    }
}

TEST_F(RegistryScriptTest, AnImportFailingPartWayLeavesTheSettingsAsTheyWere) {
    FillKnownStore();
    // Two pictures of the state are taken: the settings as exported and the bytes of the store's
    // own file. The import must leave both alone when it fails.
    const std::string before = calyra::SettingsExportText("CALYRA.INI", true, true, true, true);
    const std::string fileBefore = ReadFile(win::UserRegistryFile());

    // The first key would be stored; the second one's value name is longer
    // than the store takes, so the import fails there.
    calyra::TRegistryScriptKey changed{
        "HKEY_CURRENT_USER", kSettings + "\\FONT", 3, {{"Name", REG_SZ, {'C', 'o', 'u', 'r', 0}}}};
    calyra::TRegistryScriptKey added{
        "HKEY_CURRENT_USER", kSettings + "\\New", 5, {{"A", REG_DWORD, {1, 0, 0, 0}}}};
    calyra::TRegistryScriptKey refused{
        "HKEY_CURRENT_USER",
        kSettings + "\\Trace Comments",
        9,
        {{std::string(kMaxRegistryValueName + 1, 'x'), REG_SZ, {'y', 0}}}};
    calyra::TRegistryScriptError error;
    // The refused key stands last on purpose. An import storing key by key would by then have
    // changed the font and created "New".
    EXPECT_FALSE(calyra::ImportRegistryScript({changed, added, refused}, RegistryRootKey, error));
    EXPECT_EQ(error.Line, 9);

    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kSettings + "\\FONT", "Name"), "Arial");
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kSettings + "\\New", "A"), "<missing>");
    EXPECT_EQ(calyra::SettingsExportText("CALYRA.INI", true, true, true, true), before);
    EXPECT_EQ(ReadFile(win::UserRegistryFile()), fileBefore);

    // The same keys without the refused one are stored together.
    ASSERT_TRUE(calyra::ImportRegistryScript({changed, added}, RegistryRootKey, error));
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kSettings + "\\FONT", "Name"), "Cour");
    // The file differs now, which shows that a successful import reaches it and that the unchanged
    // bytes above were not simply a file that is never written.
    EXPECT_NE(ReadFile(win::UserRegistryFile()), fileBefore);
}

TEST_F(RegistryScriptTest, ValueLinesFollowTheWritersRules) {
    const std::string key = RegistryRootKey + "\\Lines";
    double number = 1.0;
    std::vector<BYTE> eight(8);
    std::memcpy(eight.data(), &number, 8);
    SetBinary(key, "Float", REG_BINARY, eight);
    // Thirty bytes don't fit one line. The name and "hex:" take 11 characters and 22 bytes with
    // their commas take 66, so the backslash is character 78; the other 8 bytes follow on a line
    // indented by two blanks.
    SetBinary(key, "Long", REG_BINARY, std::vector<BYTE>(30, 0xAB));
    // A value whose bytes don't fit its type can't use the short form. Three bytes are no dword,
    // and a string with a NUL in the middle would lose its tail in quotes, so both are written as
    // hex with the type number in brackets.
    SetBinary(key, "Odd", REG_DWORD, {1, 2, 3});
    SetBinary(key, "Cut", REG_SZ, {'a', 0, 'b', 0});
    SetBinary(key, "Multi", 7, {'x', 0, 0});
    SetString(HKEY_CURRENT_USER, key, "Say \"hi\"", "1");
    std::string text;
    ASSERT_EQ(ExportRegistryKey(HKEY_CURRENT_USER, key, text), ERROR_SUCCESS);
    // The values are expected in the order in which they were stored, not sorted by name. The
    // double 1.0 shows its bytes from the lowest up, ending in f0,3f.
    EXPECT_EQ(
        text,
        "[HKEY_CURRENT_USER\\Software\\Halvorstead\\Calyra\\Lines]\r\n"
        "\"Float\"=hex:00,00,00,00,00,00,f0,3f\r\n"
        "\"Long\"=hex:ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,\\\r\n"
        "  ab,ab,ab,ab,ab,ab,ab,ab\r\n"
        "\"Odd\"=hex(4):01,02,03\r\n"
        "\"Cut\"=hex(1):61,00,62,00\r\n"
        "\"Multi\"=hex(7):78,00,00\r\n"
        "\"Say \\\"hi\\\"\"=\"1\"\r\n"
        "\r\n");
    EXPECT_EQ(ExportRegistryKey(HKEY_CURRENT_USER, RegistryRootKey + "\\Missing", text),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryScriptTest, ReaderRefusesAnythingTheWriterDoesNotWrite) {
    const std::string head =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n";
    struct Case {
        std::string text;
        int line;
    };
    const Case cases[] = {
        {"REGEDIT4\r\n", 1},
        {head + "\"x\"=dword:1\r\n", 4},
        {head + "\"x\"=dword:0000000g\r\n", 4},
        {head + "\"x\"=\"open\r\n", 4},
        {head + "\"x\"=\"a\\tb\"\r\n", 4},
        {head + "\"x\"=\"a\" trailing\r\n", 4},
        {head + "\"x\"=-\r\n", 4},
        {head + "\"\"=\"empty name\"\r\n", 4},
        {head + "\"x\"=hex:0,1\r\n", 4},
        {head + "\"x\"=hex:01,\r\n", 4},
        {head + "\"x\"=hex:01,\\\r\n\"y\"=dword:00000001\r\n", 5},
        {head + "\"x\"=hex(zz):01\r\n", 4},
        {head + "\"x\"=hex(2)01\r\n", 4},
        {head + "; comment\r\n", 4},
        {head + "[-HKEY_CURRENT_USER\\Software\\A]\r\n", 4},
        {head + "[HKEY_CURRENT_USER\\Software\\\\A]\r\n", 4},
        {head + "[HKEY_CURRENT_USER\\Software\\A\r\n", 4},
        {head + std::string("\"x\"=\"a") + '\0' + "\"\r\n", 4},
        {"Windows Registry Editor Version 5.00\r\n\"x\"=dword:00000001\r\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<calyra::TRegistryScriptKey> keys;
        calyra::TRegistryScriptError error;
        EXPECT_FALSE(calyra::ParseRegistryScript(c.text, keys, error));
        EXPECT_EQ(error.Line, c.line) << error.Problem;
        EXPECT_FALSE(error.Problem.empty());
        // The header and key line of most cases are good and come before the bad line. The list
        // must still be empty, so a caller can't import the first half of a refused script.
        EXPECT_TRUE(keys.empty());
    }
}

TEST_F(RegistryScriptTest, UpdateFileIsImportedBeforeTheSettingsAreReadAndThenDeleted) {
    SetString(HKEY_CURRENT_USER, kSettings + "\\CALYRA", "WebPage", "https://example.org/old");
    WriteUpdate(UpdateFile(),
                "Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_CURRENT_USER\\Software\\Halvorstead\\Calyra\\CALYRA.INI\\CALYRA]\r\n"
                "\"WebPage\"=\"https://example.org/new\"\r\n\r\n");
    // The recorder has to exist before the application object, because the import and any message
    // about it happen in the constructor.
    win::MessageBoxRecorder boxes;
    CALYRAApp app(ProgramArguments());
    // The store held the old page, so the new one shows that the import ran before the settings
    // were read. A file that has been imported is deleted and so can't be applied again at the
    // next start.
    EXPECT_EQ(app.WebPage, "https://example.org/new");
    EXPECT_FALSE(fs::exists(UpdateFile()));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(RegistryScriptTest, RefusedUpdateFilesImportNothingStayAndAreNamedInAMessage) {
    SetString(HKEY_CURRENT_USER, kSettings + "\\CALYRA", "WebPage", "https://example.org/old");
    const std::string good =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Halvorstead\\Calyra\\CALYRA.INI\\CALYRA]\r\n"
        "\"WebPage\"=\"https://example.org/new\"\r\n\r\n";
    struct Case {
        std::string text;
        fs::perms perms;
        std::string expected; // part of the message
    };
    const fs::perms privateFile = fs::perms::owner_read | fs::perms::owner_write;
    const Case cases[] = {
        {good + "\"Broken\"=dword:xyz\r\n", privateFile, "line 6: a dword"},
        {good + "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"x\"=\"y\"\r\n", privateFile,
         "line 6: a key outside the program's settings"},
        {good + "[HKEY_LOCAL_MACHINE\\Software\\Halvorstead\\Calyra]\r\n", privateFile, "line 6:"},
        {good, privateFile | fs::perms::others_write, "not a private file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        WriteUpdate(UpdateFile(), c.text, c.perms);
        std::string message;
        EXPECT_FALSE(calyra::ImportUpdateFile(RegistryRootKey, message));
        EXPECT_NE(message.find(UpdateFile().string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
        // A refused file stays where it is, unlike an imported one.
        EXPECT_TRUE(fs::exists(UpdateFile()));
        EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kSettings + "\\CALYRA", "WebPage"),
                  "https://example.org/old");
    }
    // A link planted in the runtime folder is not followed.
    fs::remove(UpdateFile());
    WriteUpdate(Root / "elsewhere.reg", good);
    fs::create_symlink(Root / "elsewhere.reg", UpdateFile());
    std::string message;
    EXPECT_FALSE(calyra::ImportUpdateFile(RegistryRootKey, message));
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, kSettings + "\\CALYRA", "WebPage"),
              "https://example.org/old");

    // At start-up the refusal is shown once, and the start goes on.
    fs::remove(UpdateFile());
    WriteUpdate(UpdateFile(), good + "junk\r\n");
    win::MessageBoxRecorder boxes;
    CALYRAApp app(ProgramArguments());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("line 6"), std::string::npos);
    EXPECT_EQ(app.WebPage, "https://example.org/old");
}

TEST_F(RegistryScriptTest, KeyCopyReproducesNestedKeysAndTheirValues) {
    const std::string source = RegistryRootKey + "\\NewPresets\\Preset1";
    SetString(HKEY_CURRENT_USER, source, "Name", "Delivered");
    SetString(HKEY_CURRENT_USER, source + "\\A", "a", "1");
    SetDword(HKEY_CURRENT_USER, source + "\\A\\B", "b", 2);
    // Places a value of 5000 bytes three levels down, so the copy has to follow subkeys and can't
    // rely on a small fixed buffer.
    SetBinary(source + "\\A\\B\\C", "big", REG_BINARY, std::vector<BYTE>(5000, 7));
    ASSERT_TRUE(
        CopyRegistryKey(HKEY_CURRENT_USER, source, HKEY_CURRENT_USER, kSettings + "\\Preset9"));
    std::string copied;
    std::string original;
    ExportRegistryKey(HKEY_CURRENT_USER, kSettings + "\\Preset9", copied);
    ExportRegistryKey(HKEY_CURRENT_USER, source, original);
    // The exports differ in their key paths, so each path is replaced by the same mark before they
    // are compared. The loop ends because the mark doesn't contain the path it replaces.
    auto withoutPaths = [](std::string text, const std::string& path) {
        for (std::size_t at; (at = text.find(path)) != std::string::npos;) {
            text.replace(at, path.size(), "<key>");
        }
        return text;
    };
    EXPECT_EQ(withoutPaths(copied, kSettings + "\\Preset9"), withoutPaths(original, source));
    // Two exports that both lacked the nested keys would also be equal, so the deepest key is
    // looked for by name.
    EXPECT_NE(copied.find("\\A\\B\\C]"), std::string::npos);
    EXPECT_FALSE(CopyRegistryKey(HKEY_CURRENT_USER, RegistryRootKey + "\\Missing",
                                 HKEY_CURRENT_USER, kSettings));
}

TEST_F(RegistryScriptTest, ExportFormTakesItsFileNameAndGroups) {
    struct Case {
        std::string typed;
        std::string fileName;
    };
    // ".reg" is added unless the typed path already holds it in lower case, and a folder name
    // counts too: "/tmp/settings.reg.d/mine" stays as typed. "/tmp/MINE.REG" doesn't match and
    // gets a second ending.
    const Case cases[] = {
        {"/tmp/mine", "/tmp/mine.reg"},
        {"/tmp/settings.reg.d/mine", "/tmp/settings.reg.d/mine"},
        {"/tmp/MINE.REG", "/tmp/MINE.REG.reg"},
    };
    for (const Case& c : cases) {
        calyra::TExportSettingsForm form;
        form.PathEdit = c.typed;
        form.FontsCheckBox = false;
        ASSERT_TRUE(form.OKButtonClick());
        EXPECT_EQ(form.ExportFileName, c.fileName);
        // Nothing was set for the colours, so this shows that their box starts ticked; the fonts
        // box was cleared above.
        EXPECT_TRUE(form.ExportColors);
        EXPECT_FALSE(form.ExportFonts);
    }
    calyra::TExportSettingsForm empty;
    EXPECT_FALSE(empty.OKButtonClick());
    EXPECT_EQ(empty.ExportFileName, "");
}

TEST_F(RegistryScriptTest, ExportCommandWritesThePrivateFileOrSaysWhyNot) {
    CALYRAApp app(ProgramArguments());
    const fs::path target = Root / "out" / "moved";
    fs::create_directories(target.parent_path());
    // The driver stands in for the dialog: it fills in the path, presses OK and hands back the
    // result. It captures locals by reference, so the previous driver must be restored before the
    // test ends. The cast to a reference throws if some other form is opened.
    auto previous = calyra::SetSettingsFormDriver([&](calyra::TSettingsForm& form) {
        auto& exportForm = dynamic_cast<calyra::TExportSettingsForm&>(form);
        exportForm.PathEdit = target.string();
        return exportForm.OKButtonClick() ? IDOK : IDCANCEL;
    });
    app.CmExportSettings();
    const std::string text = ReadFile(target.string() + ".reg");
    // Searching backwards from position 0 can match at the very start alone, so this is a "starts
    // with" test.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\r\n\r\n", 0), 0u);
    EXPECT_NE(text.find("\\FONT]\r\n\"Name\"=\"Arial\"\r\n"), std::string::npos);
    EXPECT_EQ(fs::status(target.string() + ".reg").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    win::MessageBoxRecorder boxes;
    // The driver returned by this call is dropped, because it is the first lambda; "previous" must
    // keep the one from before the test.
    calyra::SetSettingsFormDriver([&](calyra::TSettingsForm& form) {
        auto& exportForm = dynamic_cast<calyra::TExportSettingsForm&>(form);
        exportForm.PathEdit = (Root / "no such folder" / "x.reg").string();
        return exportForm.OKButtonClick() ? IDOK : IDCANCEL;
    });
    // The folder doesn't exist, so the file can't be created. The command must say so in one
    // message that names the path.
    app.CmExportSettings();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("no such folder"), std::string::npos);
    calyra::SetSettingsFormDriver(previous);
}

} // namespace
