// The service's worker backs a real database up through the embedded
// engine, and the backup restores to the same patients and traces.

#include "app/patients/RegistryKey.h"
#include "backup/service/TBackupThread.h"
#include "tests/backup/service/BackupServiceFixture.h"
#include "tests/database/DatabaseContents.h"

namespace fs = std::filesystem;

namespace backuptest {
namespace {

// Schedules with day 8, which covers the Tuesday used below, and a maximum of 2. The base SetUp()
// comes first because ScheduleBackups() uses its folder and database path.
class RealBackupTest : public ScheduledDatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        ScheduleBackups(8, 2);
    }
};

TEST_F(RealBackupTest, TheWorkersBackupRestoresToTheSamePatientsAndTraces) {
    dbtest::AddPatientsWithTraces(*database, 3, 2);
    const std::string before = dbtest::ContentsOf(*database);

    // Twelve seconds into the scheduled minute, 6:00 on 2024-03-05. The date also becomes the
    // start of the backup's file name.
    calyrabackup::FixedClock clock({2024, 3, 5, 6, 0, 12});
    calyrabackup::TBackupThread worker(clock, calyrabackup::BackupDatabase);
    ASSERT_TRUE(worker.TestSchedule());
    const fs::path file = backups / ("2024-03-05-AUTO-" + path.stem().string() + ".FBK");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(worker.Backups().size(), 1u);
    EXPECT_TRUE(boxes->Boxes().empty());

    // Changes the database after the backup. Without a proven difference, the last comparison
    // would also pass if the restore did nothing.
    dbtest::AddPatientsWithTraces(*database, 1, 1);
    ASSERT_NE(dbtest::ContentsOf(*database), before);
    ASSERT_TRUE(database->Restore(file.string(), nullptr));
    database->Connect();
    EXPECT_EQ(dbtest::ContentsOf(*database), before);
}

TEST_F(RealBackupTest, AFailedBackupLeavesNoFileAndNoEntry) {
    // Replaces only the database path, so the backup still comes due and then fails in the real
    // backup function.
    calyra::RegistryKey::Open(HKEY_LOCAL_MACHINE, calyrabackup::AutoBackupKeyPath(), true)
        .WriteString("Database", (folder->Path() / "missing.fdb").string());
    calyrabackup::FixedClock clock({2024, 3, 5, 6, 0, 12});
    calyrabackup::TBackupThread worker(clock, calyrabackup::BackupDatabase);
    testing::internal::CaptureStderr();
    // True although the backup fails, because it was due; the failure shows in the log.
    ASSERT_TRUE(worker.TestSchedule());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("failed"), std::string::npos);
    // An empty folder also rules out a partial file left behind.
    EXPECT_TRUE(fs::is_empty(backups));
    EXPECT_TRUE(worker.Backups().empty());
}

} // namespace
} // namespace backuptest
