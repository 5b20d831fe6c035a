// The registry lists of known databases and backups, and the single
// database values beside them.

#include "app/patients/DatabaseLists.h"
#include "app/patients/RegistryKey.h"
#include "app/settings/SettingsPaths.h"
#include "platform/win/MessageBox.h"
#include "tests/app/patients/PatientsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace calyra;
using namespace patientstest;

namespace {

// One subkey of a list, with the subkey's own name (such as "DB1") beside the two values the tests
// compare.
struct Entry {
    std::string key;
    std::string name;
    std::string path;
};

// The subkey name counts too, so an entry with the right values under the wrong number is a
// difference.
bool operator==(const Entry& a, const Entry& b) {
    return a.key == b.key && a.name == b.name && a.path == b.path;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Entry.
// Without it a failed comparison would print raw bytes instead of DB1{clinic, /data/clinic.fdb}.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << e.key << "{" << e.name << ", " << e.path << "}";
}

// Reads a whole list in the order in which SubKeyNames returns the keys; the tests compare against
// vectors in that order. A value that is missing or unreadable shows as "?", so it can't pass for
// an empty one.
std::vector<Entry> Entries(HKEY root, const std::string& key) {
    std::vector<Entry> entries;
    const RegistryKey list = RegistryKey::Open(root, key, false);
    for (const std::string& sub : list.SubKeyNames()) {
        const RegistryKey entry = RegistryKey::Open(list.Handle(), sub, false);
        entries.push_back({sub, entry.ReadString("Name").value_or("?"),
                           entry.ReadString("Path").value_or("?")});
    }
    return entries;
}

// Writes the values directly instead of calling AddDatabaseToList, so the starting state does not
// depend on the code under test. The fixed day 40000 can be told from today's.
void AddEntry(const std::string& sub, const std::string& name, const std::string& path,
              int date = 40000) {
    const std::string key = std::string(LocalDatabaseListKey) + "\\" + sub;
    SetString(HKEY_CURRENT_USER, key, "Name", name);
    SetString(HKEY_CURRENT_USER, key, "Path", path);
    SetInteger(HKEY_CURRENT_USER, key, "Date", date);
}

class DatabaseListsTest : public ::testing::Test {
protected:
    RegistryScope registry;
    win::MessageBoxRecorder boxes;
};

TEST_F(DatabaseListsTest, AddUpdatesByNameThenByPathElseMakesNextFreeEntry) {
    AddEntry("DB1", "clinic", "/data/clinic.fdb");
    AddEntry("DB3", "old", "/data/old.fdb");

    // Same name, other path: that entry's path changes.
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, "clinic", "/data/moved.fdb", false, false);
    // Same path, new name: that entry is renamed.
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, "archive", "/data/old.fdb", false, false);
    // Both new: the first free number, DB2.
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, "new", "/data/new.fdb", false, false);

    EXPECT_EQ(Entries(HKEY_CURRENT_USER, LocalDatabaseListKey),
              (std::vector<Entry>{{"DB1", "clinic", "/data/moved.fdb"},
                                  {"DB2", "new", "/data/new.fdb"},
                                  {"DB3", "archive", "/data/old.fdb"}}));
    const auto date = GetInteger(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB1", "Date");
    // DB1 was made with day 40000, so today's number shows that changing the path also renews the
    // date.
    EXPECT_EQ(date, TodayDayNumber());
    EXPECT_EQ(boxes.Count(), 0u);
    // Not made current: the configured database stays unset.
    EXPECT_FALSE(GetString(HKEY_CURRENT_USER, DatabaseKey, "Path"));
}

TEST_F(DatabaseListsTest, AddNewAlwaysMakesAnEntryAndMakeCurrentWritesPath) {
    // Set beforehand, so the last check sees a configured path being replaced and not merely
    // written for the first time.
    SetString(HKEY_CURRENT_USER, DatabaseKey, "Path", "/data/before.fdb");
    AddDatabaseToList(HKEY_CURRENT_USER, BackupListKey, "/b/1.fbk", "/data/a.fdb", false, true);
    // Name and path are those of DB1, which an ordinary add would have updated; here a second
    // entry DB2 must appear.
    AddDatabaseToList(HKEY_CURRENT_USER, BackupListKey, "/b/1.fbk", "/data/a.fdb", true, true);

    EXPECT_EQ(Entries(HKEY_CURRENT_USER, BackupListKey),
              (std::vector<Entry>{{"DB1", "/b/1.fbk", "/data/a.fdb"},
                                  {"DB2", "/b/1.fbk", "/data/a.fdb"}}));
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "Path"), "/data/a.fdb");
}

TEST_F(DatabaseListsTest, NamesCompareWithLetterCase) {
    AddEntry("DB1", "Clinic", "/data/a.fdb");
    // The path differs as well. With the same path, the entry would be found by it and renamed,
    // and the list would stay at one.
    AddDatabaseToList(HKEY_CURRENT_USER, LocalDatabaseListKey, "clinic", "/data/b.fdb", false, false);
    EXPECT_EQ(Entries(HKEY_CURRENT_USER, LocalDatabaseListKey).size(), 2u);
}

// DB2 and DB3 share the name. Only DB2 goes; DB3 moves down to DB2 and DB4 to DB3, so the numbers
// stay without a gap.
TEST_F(DatabaseListsTest, RemoveDeletesFirstMatchAndRenumbersTheRest) {
    AddEntry("DB1", "a", "/a.fdb");
    AddEntry("DB2", "twice", "/b.fdb");
    AddEntry("DB3", "twice", "/c.fdb");
    AddEntry("DB4", "d", "/d.fdb");

    RemoveDatabaseFromList(HKEY_CURRENT_USER, LocalDatabaseListKey, "twice");

    EXPECT_EQ(Entries(HKEY_CURRENT_USER, LocalDatabaseListKey),
              (std::vector<Entry>{{"DB1", "a", "/a.fdb"},
                                  {"DB2", "twice", "/c.fdb"},
                                  {"DB3", "d", "/d.fdb"}}));
    const auto date = GetInteger(HKEY_CURRENT_USER, std::string(LocalDatabaseListKey) + "\\DB3", "Date");
    EXPECT_EQ(date, 40000) << "a renumbered entry keeps its values";

    // A name that is not in the list removes nothing and leaves the numbering alone.
    RemoveDatabaseFromList(HKEY_CURRENT_USER, LocalDatabaseListKey, "unknown");
    EXPECT_EQ(Entries(HKEY_CURRENT_USER, LocalDatabaseListKey).size(), 3u);
}

TEST_F(DatabaseListsTest, LatestBackupDateIsTheNewestDayOrZero) {
    EXPECT_EQ(GetLatestBackupDate(), 0.0);
    SetInteger(HKEY_CURRENT_USER, std::string(BackupListKey) + "\\DB1", "Date", 40610);
    SetInteger(HKEY_CURRENT_USER, std::string(BackupListKey) + "\\DB2", "Date", 40700);
    // Stored as text and larger than both real dates: it would win if strings were read as
    // numbers. Only integers count, so the result is 40700.
    SetString(HKEY_CURRENT_USER, std::string(BackupListKey) + "\\DB3", "Date", "99999");
    EXPECT_EQ(GetLatestBackupDate(), 40700.0);
}

TEST_F(DatabaseListsTest, SingleValuesRoundTripAndOtherTypesReadAsZero) {
    WriteDatabaseInteger("offline", 1);
    WriteDatabaseString("CharSet", "WIN1252");
    EXPECT_EQ(ReadDatabaseInteger("offline"), 1);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, DatabaseKey, "CharSet"), "WIN1252");
    // A string read as an integer gives 0, the same as a missing value, so a caller can't tell
    // either from a stored 0.
    EXPECT_EQ(ReadDatabaseInteger("CharSet"), 0);
    EXPECT_EQ(ReadDatabaseInteger("missing"), 0);
}

} // namespace
