// The service's worker backs a real database up through the embedded
// engine, and the backup restores to the same patients and traces.

#include "app/patients/RegistryKey.h"
#include "backup/service/TBackupThread.h"
#include "tests/database/DatabaseContents.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/RegistryScope.h"

#include <memory>

namespace fs = std::filesystem;

namespace backuptest {
namespace {

class RealBackupTest : public dbtest::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        hives = std::make_unique<calytest::RegistryScope>(folder->Path() / "hives");
        backups = folder->Path() / "Backup";
        fs::create_directories(backups);
        const calyra::RegistryKey key =
            calyra::RegistryKey::Create(HKEY_LOCAL_MACHINE, calyrabackup::AutoBackupKeyPath());
        key.WriteInteger("Day", 8);
        key.WriteInteger("Hour", 6);
        key.WriteInteger("Minute", 0);
        key.WriteInteger("MaxAutobackups", 2);
        key.WriteString("Database", path.string());
        key.WriteString("Databasepath", backups.string());
    }

    std::unique_ptr<calytest::RegistryScope> hives;
    fs::path backups;
};

TEST_F(RealBackupTest, TheWorkersBackupRestoresToTheSamePatientsAndTraces) {
    dbtest::AddPatientsWithTraces(*database, 3, 2);
    const std::string before = dbtest::ContentsOf(*database);

    calyrabackup::FixedClock clock({2024, 3, 5, 6, 0, 12});
    calyrabackup::TBackupThread worker(clock, calyrabackup::BackupDatabase);
    ASSERT_TRUE(worker.TestSchedule());
    const fs::path file = backups / ("2024-03-05-AUTO-" + path.stem().string() + ".FBK");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(worker.Backups().size(), 1u);
    EXPECT_TRUE(boxes->Boxes().empty());

    dbtest::AddPatientsWithTraces(*database, 1, 1);
    ASSERT_NE(dbtest::ContentsOf(*database), before);
    ASSERT_TRUE(database->Restore(file.string(), nullptr));
    database->Connect();
    EXPECT_EQ(dbtest::ContentsOf(*database), before);
}

TEST_F(RealBackupTest, AFailedBackupLeavesNoFileAndNoEntry) {
    calyra::RegistryKey::Open(HKEY_LOCAL_MACHINE, calyrabackup::AutoBackupKeyPath(), true)
        .WriteString("Database", (folder->Path() / "missing.fdb").string());
    calyrabackup::FixedClock clock({2024, 3, 5, 6, 0, 12});
    calyrabackup::TBackupThread worker(clock, calyrabackup::BackupDatabase);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(worker.TestSchedule());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("failed"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(backups));
    EXPECT_TRUE(worker.Backups().empty());
}

} // namespace
} // namespace backuptest
