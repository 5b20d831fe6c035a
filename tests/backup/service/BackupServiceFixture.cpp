/*
 * Writes backup schedules and list entries into a registry hive of the test's own, and builds
 * workers whose backup function only writes a small file. The free functions go through
 * HKEY_LOCAL_MACHINE, so a RegistryScope has to be in place before they are called.
 * BackupServiceTest sets one up in its constructor, ScheduledDatabaseTest only in
 * ScheduleBackups().
 */
#include "tests/backup/service/BackupServiceFixture.h"

#include <fstream>

namespace fs = std::filesystem;
using calyrabackup::LocalTime;

namespace backuptest {

LocalTime Monday(int hour, int minute, int second) {
    return {2024, 3, 4, hour, minute, second};
}

// There is no carry into the next month: from Monday() the limit is 27 days, which gives day 31.
LocalTime DaysLater(const LocalTime& time, int days) {
    LocalTime later = time;
    later.day += days; // the tests stay within March
    return later;
}

calyra::RegistryKey ScheduleKey() {
    return calyra::RegistryKey::Create(HKEY_LOCAL_MACHINE, calyrabackup::AutoBackupKeyPath());
}

void WriteScheduleValues(int day, int hour, int minute, int maxBackups, const std::string& database,
                         const std::string& folder) {
    const calyra::RegistryKey key = ScheduleKey();
    key.WriteInteger("Day", day);
    key.WriteInteger("Hour", hour);
    key.WriteInteger("Minute", minute);
    if (maxBackups >= 0)
        key.WriteInteger("MaxAutobackups", maxBackups);
    key.WriteString("Database", database);
    // The manager's spelling: value names compare without case.
    key.WriteString("Databasepath", folder);
}

void WriteSchedule(int day, int hour, int minute, int maxBackups, const std::string& database,
                   const std::string& folder) {
    ScheduleKey().WriteInteger("Active", 1);
    WriteScheduleValues(day, hour, minute, maxBackups, database, folder);
}

void WriteEntry(const std::string& entry, const std::string& name, int date) {
    const calyra::RegistryKey key = calyra::RegistryKey::Create(
        HKEY_LOCAL_MACHINE, calyrabackup::AutoBackupKeyPath() + "\\" + entry);
    key.WriteString("Name", name);
    key.WriteString("Path", "/data/PRACTICE.FDB");
    // Tests rewrite entries under the same key, so a negative date must also remove the Date of an
    // earlier call.
    if (date >= 0)
        key.WriteInteger("Date", date);
    else
        RegDeleteValue(key.Handle(), "Date");
}

// The clock stands at 06:00:05, inside the 6:00 minute that PruningTest schedules.
BackupServiceTest::BackupServiceTest()
    : hives(folder.Path() / "hives"), backups(folder.Path() / "Backup"), clock(Monday(6, 0, 5)) {
    fs::create_directories(backups);
}

std::unique_ptr<calyrabackup::TBackupThread> BackupServiceTest::MakeWorker() {
    // backupSucceeds is read when a backup runs, so a test may change it after making the worker.
    // The captured `this` means the worker must not run after the fixture is gone.
    return std::make_unique<calyrabackup::TBackupThread>(
        clock, [this](const std::string&, const std::string& file) {
            written.push_back(file);
            if (backupSucceeds)
                std::ofstream(file) << "backup";
            return backupSucceeds;
        });
}

std::string BackupServiceTest::MakeBackupFile(const std::string& name) const {
    const fs::path file = backups / name;
    std::ofstream(file) << "old backup";
    return file.string();
}

// Uses folder and path, so it comes after DatabaseTest::SetUp(). Unlike WriteSchedule() it writes
// no Active value.
void ScheduledDatabaseTest::ScheduleBackups(int day, int maxBackups) {
    hives = std::make_unique<calytest::RegistryScope>(folder->Path() / "hives");
    backups = folder->Path() / "Backup";
    fs::create_directories(backups);
    WriteScheduleValues(day, 6, 0, maxBackups, path.string(), backups.string());
}

} // namespace backuptest
