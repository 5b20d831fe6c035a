#pragma once

// The backup schedule in a machine hive of the test's own, and a backup
// function that writes a small file instead of asking a database server.

#include "app/patients/RegistryKey.h"
#include "backup/service/TBackupThread.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/RegistryScope.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace backuptest {

// 2024-03-04, a Monday, at the given time.
calyrabackup::LocalTime Monday(int hour, int minute, int second = 0);
// Whole days after 2024-03-04 at the same time of day.
calyrabackup::LocalTime DaysLater(const calyrabackup::LocalTime& time, int days);

// The AutoBackup key of the test's machine hive, created.
calyra::RegistryKey ScheduleKey();
// Writes Day, Hour, Minute, MaxAutobackups (none when `maxBackups` < 0),
// Database and DatabasePath.
void WriteScheduleValues(int day, int hour, int minute, int maxBackups, const std::string& database,
                         const std::string& folder);
// The same and Active.
void WriteSchedule(int day, int hour, int minute, int maxBackups, const std::string& database,
                   const std::string& folder);
// Adds the list entry `entry` with those values (`date` < 0: no "Date").
void WriteEntry(const std::string& entry, const std::string& name, int date);

class BackupServiceTest : public ::testing::Test {
protected:
    BackupServiceTest();

    // A new worker on the schedule as it stands, with the fake backup.
    std::unique_ptr<calyrabackup::TBackupThread> MakeWorker();
    // Makes `name` in the backup folder and returns its path.
    std::string MakeBackupFile(const std::string& name) const;

    calytest::ScratchFolder folder;
    calytest::RegistryScope hives;
    std::filesystem::path backups;     // the backup folder
    calyrabackup::FixedClock clock;
    bool backupSucceeds = true;
    std::vector<std::string> written;  // files the fake backup was asked for
};

// A database of the test's own, an empty backup folder beside it and a
// machine hive of the test's own for the schedule.
class ScheduledDatabaseTest : public dbtest::DatabaseTest {
protected:
    // Makes the hive and the folder, and schedules backups of the database
    // into the folder on `day` at 6:00 (`maxBackups` as WriteScheduleValues).
    void ScheduleBackups(int day, int maxBackups);

    std::unique_ptr<calytest::RegistryScope> hives;
    std::filesystem::path backups;
};

} // namespace backuptest
