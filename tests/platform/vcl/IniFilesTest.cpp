/*
 * Runs the two forms of the INI store, one kept in registry keys and one in a text file, and
 * checks each against what really lies underneath. Raw helpers read and plant registry values or
 * file bytes without going through the store, so a writing mistake cannot be hidden by a matching
 * reading mistake. A test typically writes through a store, looks at the raw result, then reads
 * back through a second store object. The fixture gives the tests a scratch folder that holds both
 * the registry's data and the INI file. The last test drives both forms through their common base
 * class.
 */
#include "platform/vcl/IniFiles.h"

#include "tests/support/RegistryScope.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using VCL::EIniFileException;
using VCL::TCustomIniFile;
using VCL::TIniFile;
using VCL::TRegistryIniFile;

namespace {

// Path below HKEY_CURRENT_USER. The raw helpers add a backslash and the section name to it, so a
// section is a subkey and its entries are that subkey's values.
constexpr const char* kKey = "Software\\Halvorstead\\Calyra\\CALYRA.INI";

// Every test gets its own hive folders and a folder for INI files.
class IniFilesTest : public ::testing::Test {
protected:
    // The folder has to exist before a file store writes, because a write into a missing folder
    // throws instead of creating it.
    void SetUp() override { fs::create_directories(root_ / "files"); }

    // Gives the path without making the file, so a test that skips WriteFile starts with no INI
    // file at all.
    std::string IniPath() const { return (root_ / "files" / "CALYRA.INI").string(); }

    // Binary mode puts line endings, NULs and stray bytes on disk exactly as the test spells them;
    // ReadFile uses it too, so CRLF and LF stay distinguishable.
    void WriteFile(const std::string& path, const std::string& text) const {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The raw registry value below the settings key.
    struct Raw {
        // These defaults are what a caller gets when the section key cannot be opened, so a
        // missing section and a missing value both show as ERROR_FILE_NOT_FOUND.
        LONG result = ERROR_FILE_NOT_FOUND;
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
    };
    static Raw RawValue(const std::string& section, const char* name) {
        Raw raw;
        HKEY key = nullptr;
        const std::string path = std::string(kKey) + "\\" + section;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return raw;
        }
        raw.data.resize(256);
        // The size goes into the query as the buffer's capacity and comes back as the number of
        // bytes stored.
        DWORD size = static_cast<DWORD>(raw.data.size());
        raw.result = RegQueryValueEx(key, name, nullptr, &raw.type, raw.data.data(), &size);
        // Cutting the buffer to the stored size lets tests check the exact length, such as 4 bytes
        // for an integer; a failed query leaves no data.
        raw.data.resize(raw.result == ERROR_SUCCESS ? size : 0);
        RegCloseKey(key);
        return raw;
    }
    // Plants a value of any type and length, including ones the store itself would not write.
    // ASSERT_EQ returns from this helper alone, so after a failure here the calling test goes on.
    static void SetRawValue(const std::string& section, const char* name, DWORD type,
                            const void* data, DWORD size) {
        HKEY key = nullptr;
        const std::string path = std::string(kKey) + "\\" + section;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static void SetRawString(const std::string& section, const char* name, const std::string& text) {
        // The extra byte is the terminating NUL, which belongs to REG_SZ data: "-42" is stored as
        // 4 bytes.
        SetRawValue(section, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }

    // Declaration order matters for these three: the folder must exist before its path is taken,
    // and the registry scope is built from that path. Destruction runs the other way, so the
    // registry scope ends while the folder is still there.
    calytest::ScratchFolder folder_;
    const fs::path root_ = folder_.Path();
    calytest::RegistryScope registry_{root_};
};

// ---------------------------------------------------------------------------
// Registry form

TEST_F(IniFilesTest, RegistryFormStoresEachTypeAsItsRegistryType) {
    {
        // The inner block destroys the writing store first, so the checks below see what reached
        // the registry and not something held in this object.
        TRegistryIniFile store(kKey);
        ASSERT_TRUE(store.IsOpen());
        store.WriteInteger("CALYRA", "W", -1234);
        store.WriteString("CALYRA", "WebPage", "https://example.org/a b");
        store.WriteFloat("MARGINS", "Left", 0.3);
    }
    const Raw integer = RawValue("CALYRA", "W");
    ASSERT_EQ(integer.result, ERROR_SUCCESS);
    EXPECT_EQ(integer.type, REG_DWORD);
    ASSERT_EQ(integer.data.size(), 4u);
    // The negative number is stored as its two's complement bits, 0xFFFFFB2E for -1234, and the
    // cast back to int recovers the sign.
    DWORD dword = 0;
    std::memcpy(&dword, integer.data.data(), 4);
    EXPECT_EQ(static_cast<int>(dword), -1234);

    const Raw text = RawValue("CALYRA", "WebPage");
    EXPECT_EQ(text.type, REG_SZ);
    // Building the string from a bare pointer stops at the first NUL, so this also depends on the
    // terminator having been stored with the text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data.data())), "https://example.org/a b");

    const Raw real = RawValue("MARGINS", "Left");
    EXPECT_EQ(real.type, REG_BINARY);
    ASSERT_EQ(real.data.size(), 8u);
    double value = 0;
    std::memcpy(&value, real.data.data(), 8);
    // Exact equality is right here: the eight bytes are the double itself, with no conversion to
    // text that could round it.
    EXPECT_EQ(value, 0.3);

    TRegistryIniFile store(kKey, KEY_READ);
    EXPECT_EQ(store.ReadInteger("CALYRA", "W", 0), -1234);
    EXPECT_EQ(store.ReadString("CALYRA", "WebPage", ""), "https://example.org/a b");
    EXPECT_EQ(store.ReadFloat("MARGINS", "Left", 9.0), 0.3);
}

// Reads values whose registry type or text does not fit the question asked. A value that cannot be
// converted must give the caller's default, not zero or a partly parsed number.
TEST_F(IniFilesTest, RegistryFormReadsMismatchedTypes) {
    const DWORD dword = 77;
    const double real = 2.5;
    const float single = 1.5F;
    SetRawValue("S", "Dword", REG_DWORD, &dword, sizeof dword);
    SetRawValue("S", "Double", REG_BINARY, &real, sizeof real);
    SetRawValue("S", "Float4", REG_BINARY, &single, sizeof single);
    SetRawString("S", "Number", "-42");
    SetRawString("S", "Padded", " 12 ");
    SetRawString("S", "Word", "twelve");
    SetRawString("S", "Trailing", "12abc");
    SetRawString("S", "Huge", "99999999999");
    SetRawString("S", "Empty", "");
    SetRawString("S", "Real", "0.25");
    SetRawString("S", "NaN", "nan");

    TRegistryIniFile store(kKey, KEY_READ);
    struct Case {
        const char* name;
        int integer;       // ReadInteger with default -1
        double real;       // ReadFloat with default -1
        const char* text;  // ReadString with default "<d>"
    };
    // Some rows worth tracing: "Float4" holds 4 bytes, not the 8 of a double, so ReadFloat gives
    // -1. "Huge" exceeds the int range but fits a double, so only ReadInteger falls back. "Padded"
    // loses its blanks as a number and keeps them as text. "Trailing" is refused whole instead of
    // yielding 12, and "NaN" does not count as a number.
    const Case cases[] = {
        {"Dword", 77, -1, "77"},          {"Double", -1, 2.5, "<d>"},   {"Float4", -1, -1, "<d>"},
        {"Number", -42, -42, "-42"},      {"Padded", 12, 12, " 12 "},  {"Word", -1, -1, "twelve"},
        {"Trailing", -1, -1, "12abc"},    {"Huge", -1, 99999999999.0, "99999999999"},
        {"Empty", -1, -1, ""},            {"Real", -1, 0.25, "0.25"},   {"NaN", -1, -1, "nan"},
        {"Missing", -1, -1, "<d>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store.ReadInteger("S", c.name, -1), c.integer);
        EXPECT_EQ(store.ReadFloat("S", c.name, -1), c.real);
        EXPECT_EQ(store.ReadString("S", c.name, "<d>"), c.text);
    }
}

TEST_F(IniFilesTest, RegistryFormIgnoresCaseOfSectionsAndKeys) {
    {
        TRegistryIniFile store(kKey);
        store.WriteInteger("Calyra", "ShowName", 1);
        store.WriteInteger("CALYRA", "WEBSITE", 0);
        store.WriteInteger("calyra", "WebSite", 1); // the same key as "WEBSITE"
    }
    // The store's own path is spelled in another case as well, so key, section and value names are
    // all matched without regard to case.
    TRegistryIniFile store("SOFTWARE\\halvorstead\\CALYRA\\calyra.ini", KEY_READ);
    EXPECT_EQ(store.ReadInteger("cAlYrA", "SHOWNAME", 0), 1);
    // The default 5 tells the outcomes apart: 0 would mean the later write made a second value, 5
    // that nothing was found, and 1 that it replaced the first.
    EXPECT_EQ(store.ReadInteger("CALYRA", "Website", 5), 1);
}

TEST_F(IniFilesTest, RegistryFormEraseSectionRemovesOnlyThatSection) {
    TRegistryIniFile store(kKey);
    store.WriteString("Trace Comments", "C1", "first");
    store.WriteString("Trace Comments", "C2", "second");
    store.WriteString("CALYRA", "WebPage", "kept");
    store.EraseSection("trace comments");
    EXPECT_EQ(store.ReadString("Trace Comments", "C1", "<gone>"), "<gone>");
    // Looks past the store to confirm that the second value is gone from the registry itself.
    EXPECT_EQ(RawValue("Trace Comments", "C2").result, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(store.ReadString("CALYRA", "WebPage", ""), "kept");
    // Erasing a section that does not exist is no error as long as the store is open; the next
    // test shows that a store that is not open throws.
    EXPECT_NO_THROW(store.EraseSection("Never There"));
}

TEST_F(IniFilesTest, RegistryFormOnMissingKeyReadsDefaultsAndRefusesWrites) {
    TRegistryIniFile store("Software\\Halvorstead\\Calyra\\NOPE.INI", KEY_READ);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.ReadInteger("CALYRA", "W", 800), 800);
    EXPECT_EQ(store.ReadString("CALYRA", "WebPage", "d"), "d");
    EXPECT_THROW(store.WriteInteger("CALYRA", "W", 1), EIniFileException);
    EXPECT_THROW(store.EraseSection("CALYRA"), EIniFileException);
    // A read-only open does not make the key.
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Halvorstead\\Calyra\\NOPE.INI", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(IniFilesTest, RegistryFormRefusesNamesHoldingANul) {
    TRegistryIniFile store(kKey);
    store.WriteInteger("CALYRA", "W", 640);
    // The names are joined from pieces because a std::string made from one literal would end at
    // the NUL and lose the part under test.
    const std::string nulKey = std::string("W") + '\0' + "idth";
    const std::string nulSection = std::string("CALYRA") + '\0' + "X";
    // Cut at the NUL these would be "W" and "CALYRA": nothing may reach them.
    EXPECT_THROW(store.WriteInteger("CALYRA", nulKey, 1), EIniFileException);
    EXPECT_THROW(store.WriteInteger(nulSection, "W", 1), EIniFileException);
    EXPECT_THROW(store.EraseSection(nulSection), EIniFileException);
    // Reads do not throw for such names but give the default. Getting 640 here would mean the name
    // had been cut to "W".
    EXPECT_EQ(store.ReadInteger("CALYRA", nulKey, 7), 7);
    EXPECT_EQ(store.ReadInteger(nulSection, "W", 7), 7);
    EXPECT_EQ(store.ReadInteger("CALYRA", "W", 0), 640);
}

TEST_F(IniFilesTest, FileFormListsItsSectionsAndKeysOnce) {
    // "X=2" repeats x in another case, "=orphan" has no key and "; note=1" is a comment, so none
    // of them is listed, while "y=" counts although its value is empty. The nameless section is
    // left out, and the second [a] repeats [A], so its w does not show up either.
    WriteFile(IniPath(), "[A]\nx=1\nX=2\n=orphan\n; note=1\ny=\n[]\nz=3\n[b]\nk=v\n[a]\nw=4\n");
    TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A", "b"}));
    EXPECT_EQ(ini.ReadSection("a"), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(ini.ReadSection("missing"), std::vector<std::string>{});
}

TEST_F(IniFilesTest, StoreErrorsNeverCarryTheValue) {
    // The key does not exist and is opened for reading, which makes the write below fail and
    // produce the message to inspect. The message should name the entry, so the fault can be
    // found, but not its content.
    TRegistryIniFile store("Software\\Halvorstead\\Calyra\\NOPE.INI", KEY_READ);
    try {
        store.WriteString("CALYRA", "Report Password", "s3cret-value");
        FAIL() << "expected an exception";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()).find("s3cret-value"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Report Password"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------
// File form

TEST_F(IniFilesTest, FileFormReadsSectionsAndKeysWithoutRegardToCase) {
    // Covers blanks around the equals sign, and a value that contains one itself: the line is
    // split at the first "=", so "x=y" stays part of the address.
    WriteFile(IniPath(),
              "; factory settings\r\n"
              "[CALYRA]\r\n"
              "W = 1024\r\n"
              "WebPage=https://example.org/x=y\r\n"
              "Occlusion=0.3\r\n"
              "\r\n"
              "[Trace Comments]\r\n"
              "C1=Opening and closing\r\n");
    TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadInteger("calyra", "w", 0), 1024);
    EXPECT_EQ(ini.ReadString("Calyra", "WEBPAGE", ""), "https://example.org/x=y");
    EXPECT_EQ(ini.ReadFloat("CALYRA", "occlusion", 0), 0.3);
    EXPECT_EQ(ini.ReadString("TRACE COMMENTS", "c1", ""), "Opening and closing");
    // C1 exists, but in the other section; a lookup must not run on past the next header.
    EXPECT_EQ(ini.ReadString("CALYRA", "C1", "<none>"), "<none>");
    EXPECT_EQ(ini.ReadInteger("CALYRA", "WebPage", -1), -1);
}

TEST_F(IniFilesTest, FileFormWritesNumbersAsDecimalTextAndKeepsOtherLines) {
    WriteFile(IniPath(),
              "; factory settings\n"
              "[CALYRA]\n"
              "W=1024\n"
              "\n"
              "[FONT]\n"
              "Name=Arial\n");
    {
        TIniFile ini(IniPath());
        ini.WriteInteger("calyra", "w", -5);
        ini.WriteFloat("CALYRA", "Occlusion", 0.1);
        ini.WriteString("MARGINS", "Left", "2");
    }
    // The changed line takes the caller's spelling, "w" for "W", and stays in its place. A new key
    // goes after the section's last entry, before the blank line, and a new section goes to the
    // end after a blank line of its own. The whole file comes out with CRLF endings, including
    // lines that had LF.
    EXPECT_EQ(ReadFile(IniPath()),
              "; factory settings\r\n"
              "[CALYRA]\r\n"
              "w=-5\r\n"
              "Occlusion=0.1\r\n"
              "\r\n"
              "[FONT]\r\n"
              "Name=Arial\r\n"
              "\r\n"
              "[MARGINS]\r\n"
              "Left=2\r\n");
    TIniFile reread(IniPath());
    EXPECT_EQ(reread.ReadInteger("CALYRA", "W", 0), -5);
    EXPECT_EQ(reread.ReadFloat("CALYRA", "Occlusion", 0), 0.1);
}

TEST_F(IniFilesTest, FileFormEraseSectionRemovesEveryHeaderOfThatName) {
    WriteFile(IniPath(), "[A]\nx=1\n[Trace Comments]\nC1=a\n[B]\ny=2\n[trace comments]\nC2=b\n");
    TIniFile ini(IniPath());
    ini.EraseSection("TRACE COMMENTS");
    // Both headers go together with their entries, though they are apart and spelled differently.
    // Removing just the first would let the second one answer later reads.
    EXPECT_EQ(ReadFile(IniPath()), "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    EXPECT_EQ(ini.ReadString("Trace Comments", "C1", "<gone>"), "<gone>");
    EXPECT_EQ(ini.ReadInteger("B", "y", 0), 2);
}

TEST_F(IniFilesTest, FileFormReplacesTheFileAtomically) {
    WriteFile(IniPath(), "[CALYRA]\nWebPage=old\n");
    // A reader that opened the file before the write keeps reading the old
    // file whole: the new file is renamed over it, never rewritten in place.
    std::ifstream before(IniPath(), std::ios::binary);
    TIniFile ini(IniPath());
    ini.WriteString("CALYRA", "WebPage", "new");
    std::ostringstream old;
    old << before.rdbuf();
    EXPECT_EQ(old.str(), "[CALYRA]\nWebPage=old\n");
    EXPECT_EQ(ReadFile(IniPath()), "[CALYRA]\r\nWebPage=new\r\n");
    // No temporary file is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / "files")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"CALYRA.INI"});
}

TEST_F(IniFilesTest, FileFormKeepsPermissionsAndMakesNewFilesPrivate) {
    TIniFile fresh(IniPath());
    fresh.WriteString("CALYRA", "Report Account", "clinic");
    struct stat info {};
    ASSERT_EQ(stat(IniPath().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    chmod(IniPath().c_str(), 0644);
    // Since a write renames a new file over the old one, the old permissions survive only if they
    // are carried over; otherwise this file would end up as 0600 again.
    TIniFile existing(IniPath());
    existing.WriteString("CALYRA", "Report Account", "other");
    ASSERT_EQ(stat(IniPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(IniFilesTest, FileFormRefusesTextThatWouldChangeTheFileStructure) {
    WriteFile(IniPath(), "[CALYRA]\nWebPage=old\n");
    TIniFile ini(IniPath());
    // Written as it stands, this value would add a [HARDWARE] section. Likewise "Web=Page" would
    // be read back as the key "Web", and "CAL]YRA" would end its header early.
    EXPECT_THROW(ini.WriteString("CALYRA", "WebPage", "x\n[HARDWARE]\nMagnet=1"), EIniFileException);
    EXPECT_THROW(ini.WriteString("CALYRA", "Web=Page", "x"), EIniFileException);
    EXPECT_THROW(ini.WriteString("CAL]YRA", "WebPage", "x"), EIniFileException);
    EXPECT_THROW(ini.WriteString("CALYRA", "", "x"), EIniFileException);
    // The LF endings are part of the check: a write turns them into CRLF, so finding them
    // unchanged shows that the file was not rewritten.
    EXPECT_EQ(ReadFile(IniPath()), "[CALYRA]\nWebPage=old\n");
}

TEST_F(IniFilesTest, FileFormWriteIntoMissingFolderThrowsAndStoresNothing) {
    TIniFile ini((root_ / "no-such-folder" / "CALYRA.INI").string());
    EXPECT_THROW(ini.WriteInteger("CALYRA", "W", 1), EIniFileException);
    // The value must not linger in memory after the failed write, or the program would see a
    // setting that is not on disk.
    EXPECT_EQ(ini.ReadInteger("CALYRA", "W", 7), 7);
}

TEST_F(IniFilesTest, DamagedFileReadsAsFarAsItCan) {
    // The text starts with a UTF-8 byte order mark, which must be skipped for the first header to
    // be recognised.
    std::string text = "\xEF\xBB\xBF[CALYRA]\r\nW=640\r\nno equals sign here\r\n=orphan value\r\n";
    // The NUL is added as a single character, since a literal containing it would be cut there.
    text += std::string("garbage") + '\0' + '\x01' + '\xFF' + " bytes=\r\n";
    // A header without its closing bracket still opens a section, both in the middle of the file
    // and on the last header before a final line that has no line ending.
    text += "[Unclosed header\nH=480\n[]\nX=3\r\r\n[CALYRA]\nW=999\n[HARDWARE\nMagnet=4";
    WriteFile(IniPath(), text);
    TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadInteger("CALYRA", "W", 0), 640); // the first section of a name answers
    EXPECT_EQ(ini.ReadInteger("Unclosed header", "H", 0), 480);
    EXPECT_EQ(ini.ReadInteger("HARDWARE", "Magnet", 0), 4);
    EXPECT_EQ(ini.ReadString("CALYRA", "no equals sign here", "<none>"), "<none>");
    // The damaged file can still be written, its unreadable lines kept.
    ini.WriteInteger("CALYRA", "W", 800);
    TIniFile reread(IniPath());
    // The write has to change the same section that reads use, the first [CALYRA]. Had it gone to
    // the second, this would still give 640.
    EXPECT_EQ(reread.ReadInteger("CALYRA", "W", 0), 800);
    EXPECT_EQ(reread.ReadInteger("HARDWARE", "Magnet", 0), 4);
}

TEST_F(IniFilesTest, MissingFileReadsDefaults) {
    TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadInteger("CALYRA", "W", 800), 800);
    EXPECT_EQ(ini.ReadFloat("CALYRA", "StdDev", 2.0), 2.0);
    EXPECT_EQ(ini.ReadString("CALYRA", "WebPage", "d"), "d");
    // With nothing to erase, the call must neither fail nor leave an empty file behind.
    EXPECT_NO_THROW(ini.EraseSection("CALYRA"));
    EXPECT_FALSE(fs::exists(IniPath()));
}

// Both forms behave alike through the interface.
TEST_F(IniFilesTest, BothFormsRoundTripThroughTheInterface) {
    TRegistryIniFile registry(kKey);
    TIniFile file(IniPath());
    // The casts give the list one element type, the base class pointer, so both stores run through
    // the same virtual calls.
    for (TCustomIniFile* store : {static_cast<TCustomIniFile*>(&registry), static_cast<TCustomIniFile*>(&file)}) {
        SCOPED_TRACE(store->GetFileName());
        store->WriteInteger("CALYRA", "X", 2147483647);
        // Spelled as a subtraction because 2147483648 does not fit an int, so negating it would
        // not give an int constant.
        store->WriteInteger("CALYRA", "Y", -2147483647 - 1);
        store->WriteFloat("CALYRA", "StdDev", 1.0 / 3.0);
        // The smallest positive double, together with one third above, shows that the file form
        // writes enough digits to get the same bits back.
        store->WriteFloat("CALYRA", "Tiny", 5e-324);
        // The name holds a single byte above 127, which is not valid UTF-8 on its own; both forms
        // must hand it back unchanged.
        store->WriteString("CALYRA", "EMail Name", "Dr. M\xFCller");
        EXPECT_EQ(store->ReadInteger("calyra", "x", 0), 2147483647);
        EXPECT_EQ(store->ReadInteger("calyra", "y", 0), -2147483647 - 1);
        EXPECT_EQ(store->ReadFloat("calyra", "stddev", 0), 1.0 / 3.0);
        EXPECT_EQ(store->ReadFloat("calyra", "tiny", 0), 5e-324);
        EXPECT_EQ(store->ReadString("calyra", "email name", ""), "Dr. M\xFCller");
    }
}

} // namespace
