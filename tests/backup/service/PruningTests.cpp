// Pruning the list of automatic backups to "MaxAutobackups" and listing
// the new backup, with a fake backup function.

#include "tests/backup/service/BackupServiceFixture.h"

#include <fstream>

namespace fs = std::filesystem;

namespace backuptest {
namespace {

// The day number the service records for 2024-03-04; the day before is one less.
const int kMondayDay = 45355;

// The "Name" of each listed entry, in list order.
std::vector<std::string> ListedNames() {
    // An entry without a Name still yields an element, so the size of the result is the number of
    // entries.
    std::vector<std::string> names;
    const calyra::RegistryKey key = ScheduleKey();
    for (const std::string& entry : key.SubKeyNames())
        names.push_back(calyra::RegistryKey::Open(key.Handle(), entry, false)
                            .ReadString("Name")
                            .value_or("<none>"));
    return names;
}

// Starts each test with a full list: three dated backups, DB1 to DB3, under a maximum of 3, so
// that one more backup forces one out.
class PruningTest : public BackupServiceTest {
protected:
    void SetUp() override {
        WriteSchedule(8, 6, 0, 3, "/data/PRACTICE.FDB", backups.string());
        for (int i = 1; i <= 3; ++i) {
            files.push_back(MakeBackupFile("2024-03-0" + std::to_string(i) + "-AUTO-PRACTICE.FBK"));
            // The dates agree with the file names: i = 1 gives 45352 for 2024-03-01, i = 3 gives
            // 45354 for 2024-03-03.
            WriteEntry("DB" + std::to_string(i), files.back(), kMondayDay - 4 + i);
        }
        newFile = (backups / "2024-03-04-AUTO-PRACTICE.FBK").string();
    }

    std::vector<std::string> files; // the listed backups, oldest first
    std::string newFile;
};

// Three entries at a maximum of 3 are pruned to two, which leaves room for the new one. DB1 is the
// oldest, so its file goes and its number becomes free.
TEST_F(PruningTest, TheOldestBackupGoesAndTheNewOneIsListed) {
    const auto worker = MakeWorker();
    ASSERT_TRUE(worker->TestSchedule());
    EXPECT_EQ(written, std::vector<std::string>{newFile});
    EXPECT_FALSE(fs::exists(files[0]));
    EXPECT_TRUE(fs::exists(files[1]) && fs::exists(files[2]) && fs::exists(newFile));
    // The new entry takes the first free number, DB1.
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{newFile, files[1], files[2]}));
    const calyra::RegistryKey entry = calyra::RegistryKey::Open(
        HKEY_LOCAL_MACHINE, calyrabackup::AutoBackupKeyPath() + "\\DB1", false);
    EXPECT_EQ(entry.ReadString("Path"), "/data/PRACTICE.FDB");
    EXPECT_EQ(entry.ReadInteger("Date"), kMondayDay);
    EXPECT_EQ(worker->Backups().size(), 3u);
}

// TestSchedule() returns true here too: it tells that a backup was due and tried, not that it
// succeeded. Old backups may only go once a new one exists, or repeated failures would use them
// up.
TEST_F(PruningTest, AFailedBackupDeletesAndListsNothing) {
    backupSucceeds = false;
    ASSERT_TRUE(MakeWorker()->TestSchedule());
    EXPECT_EQ(ListedNames(), files);
    for (const std::string& file : files)
        EXPECT_TRUE(fs::exists(file));
}

// With a maximum of 1 the list must be emptied first: three entries go down to none, then the new
// one is added.
TEST_F(PruningTest, PrunesDownToOneLessThanTheMaximumBeforeListing) {
    ScheduleKey().WriteInteger("MaxAutobackups", 1);
    ASSERT_TRUE(MakeWorker()->TestSchedule());
    EXPECT_EQ(ListedNames(), std::vector<std::string>{newFile});
    for (const std::string& file : files)
        EXPECT_FALSE(fs::exists(file));
}

// DB1 and DB2 both get 45352 while DB3 keeps 45354, so list order has to decide between the first
// two.
TEST_F(PruningTest, OfTwoEntriesOfTheSameDateTheFirstListedGoes) {
    WriteEntry("DB2", files[1], kMondayDay - 3); // as old as DB1
    WriteEntry("DB1", files[0], kMondayDay - 3);
    ScheduleKey().WriteInteger("MaxAutobackups", 3);
    ASSERT_TRUE(MakeWorker()->TestSchedule());
    EXPECT_FALSE(fs::exists(files[0]));
    EXPECT_TRUE(fs::exists(files[1]));
}

// Neither 0 nor -1 limits the list, so three old entries and the new one make four.
TEST_F(PruningTest, NoMaximumOrOnlyUndatedEntriesEndThePruningAndKeepEverything) {
    for (const int maximum : {0, -1}) {
        SCOPED_TRACE(maximum);
        ScheduleKey().WriteInteger("MaxAutobackups", maximum);
        // The day counts as done after the first pass; without this reset the second pass would
        // have no backup due.
        ScheduleKey().WriteInteger("LastAutoBackup", 0);
        fs::remove(newFile);
        // Drops the entry the previous pass added, so that each pass starts from three; in the
        // first pass there is none yet.
        RegDeleteTree(HKEY_LOCAL_MACHINE, (calyrabackup::AutoBackupKeyPath() + "\\DB4").c_str());
        ASSERT_TRUE(MakeWorker()->TestSchedule());
        EXPECT_EQ(ListedNames().size(), 4u);
        for (const std::string& file : files)
            EXPECT_TRUE(fs::exists(file));
    }
    // Entries without a date are never chosen.
    for (int i = 1; i <= 3; ++i)
        WriteEntry("DB" + std::to_string(i), files[i - 1], -1);
    // The entry from the last pass carries a date and could be chosen for pruning. Without it only
    // undated entries are left, and pruning has to stop although three are more than the maximum
    // allows.
    RegDeleteTree(HKEY_LOCAL_MACHINE, (calyrabackup::AutoBackupKeyPath() + "\\DB4").c_str());
    ScheduleKey().WriteInteger("MaxAutobackups", 2);
    ScheduleKey().WriteInteger("LastAutoBackup", 0);
    ASSERT_TRUE(MakeWorker()->TestSchedule());
    EXPECT_EQ(ListedNames().size(), 4u);
}

// Pruning removes an entry and its file separately: an entry whose file does not qualify leaves
// the list, but the file stays. At a maximum of 2 the list shrinks to one before the new backup is
// added, so DB1 and DB2 go and DB3 stays.
TEST_F(PruningTest, FilesOutsideTheBackupFolderOrNotAutomaticStayOnDisk) {
    const fs::path elsewhere = folder.Path() / "PRACTICE.FDB";
    std::ofstream(elsewhere) << "the database itself";
    const std::string manual = MakeBackupFile("PRACTICE-before-update.FBK");
    WriteEntry("DB1", elsewhere.string(), kMondayDay - 10);
    WriteEntry("DB2", manual, kMondayDay - 9);
    ScheduleKey().WriteInteger("MaxAutobackups", 2);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(MakeWorker()->TestSchedule());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::exists(elsewhere));
    EXPECT_TRUE(fs::exists(manual));
    EXPECT_NE(log.find("is not an automatic backup"), std::string::npos);
    // Their entries went; DB3 was the oldest real one left.
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{newFile, files[2]}));
}

TEST_F(PruningTest, OnlyThisDatabasesDatedBackupsAreDeletedNeverOtherFilesOrFolders) {
    // Listed by hand or by an older version: files of the user, another
    // database's backup and a folder under a backup's name.
    const std::string notes = MakeBackupFile("MyNotes-AUTO-keep.FBK");
    // Has the dated form of an automatic backup, so only the database name tells it apart.
    const std::string other = MakeBackupFile("2026-01-05-AUTO-OTHERDB.FBK");
    const fs::path folderNamed = backups / "2024-02-01-AUTO-PRACTICE.FBK";
    fs::create_directories(folderNamed);
    const fs::path link = backups / "2024-02-02-AUTO-PRACTICE.FBK";
    fs::create_symlink(files[2], link);
    // These four dates are older than those of DB1 to DB3, so pruning meets the entries it must
    // not delete from disk first and has to get past them.
    WriteEntry("DB4", notes, kMondayDay - 20);
    WriteEntry("DB5", other, kMondayDay - 19);
    WriteEntry("DB6", folderNamed.string(), kMondayDay - 18);
    WriteEntry("DB7", link.string(), kMondayDay - 17);
    // A maximum of 1 makes all seven old entries leave the list, so each kind of file is put to
    // the test.
    ScheduleKey().WriteInteger("MaxAutobackups", 1);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(MakeWorker()->TestSchedule());
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::exists(notes));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_TRUE(fs::is_directory(folderNamed));
    // The link's target, files[2], is deleted through its own entry DB3. exists() would follow the
    // link and report false, so the link itself is checked.
    EXPECT_TRUE(fs::is_symlink(link));
    // This database's own backups went, the new one is the only entry.
    for (const std::string& file : files)
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_EQ(ListedNames(), std::vector<std::string>{newFile});
}

// Cleaning up goes by name and kind, not by the list: none of these files has an entry. Only a
// regular file with a date and this database's name before .FBK.partial is removed.
TEST_F(PruningTest, APartialFileLeftByAKilledBackupIsRemovedAtTheNextRun) {
    const std::string leftover = MakeBackupFile("2024-02-26-AUTO-PRACTICE.FBK.partial");
    // Not this database's, or not a file: left alone.
    const std::string otherDatabase = MakeBackupFile("2024-02-26-AUTO-OTHER.FBK.partial");
    const std::string userFile = MakeBackupFile("notes.FBK.partial");
    const fs::path folderNamed = backups / "2024-02-27-AUTO-PRACTICE.FBK.partial";
    fs::create_directories(folderNamed);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(MakeWorker()->TestSchedule());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("did not finish"), std::string::npos);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(otherDatabase));
    EXPECT_TRUE(fs::exists(userFile));
    EXPECT_TRUE(fs::is_directory(folderNamed));
}

// The missing file does not stop the pruning: dropping DB1 alone brings three entries down to two,
// so files[1] and files[2] are kept.
TEST_F(PruningTest, AnEntryWhoseFileIsGoneAlreadyIsDropped) {
    fs::remove(files[0]);
    ASSERT_TRUE(MakeWorker()->TestSchedule());
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{newFile, files[1], files[2]}));
}

} // namespace
} // namespace backuptest
