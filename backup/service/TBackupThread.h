#pragma once

// The worker of the backup service: every wait interval (10 s) it tests
// the schedule and, when a backup is due, writes one, prunes the list of
// automatic backups to "MaxAutobackups" and lists the new one.
//
// The schedule lives in the machine hive under
// Software\Halvorstead\Calyra\Database\AutoBackup: "Day" (1 = Sunday ...
// 7 = Saturday, 8 = every day, anything else never), "Hour", "Minute",
// "MaxAutobackups", "Database", "DatabasePath" (the backup folder) and
// "LastAutoBackup" (the day of the last attempt); its sub-keys DB1, DB2 ...
// list the backups made ("Name", "Path", "Date").
//
// One attempt per day: the day of each attempt, successful or not, is kept
// in memory and written to "LastAutoBackup"; reading the schedule never
// moves it back, and a listed backup of a later day counts as an attempt
// too, so a lost write of "LastAutoBackup" cannot bring a second backup on
// the same day.
//
// A database that a program has open at the scheduled minute is not an
// attempt: the embedded engine of the service cannot share it with another
// user's program, so the backup waits, and is made at the first test after
// the database was closed on that day. A scheduled backup that was not made
// (still waiting, or failed) is recorded for the programs, which tell the
// user when they close: "MissedAutoBackupDay" (its day; 0 once a scheduled
// backup was made) and "MissedAutoBackup" (why, as a sentence's end). The
// record is also what keeps the wait across a restart of the service: a
// missed day after the last attempt is still waiting (WaitingBackupDay in
// backup/shared/BackupSchedule.h).

#include "backup/service/LocalTime.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace calyrabackup {

// The AutoBackup key below HKEY_LOCAL_MACHINE.
std::string AutoBackupKeyPath();

// Writes a backup of `database` into `file`; true when it was written.
using BackupFunction = std::function<bool(const std::string& database, const std::string& file)>;

// A backup through the embedded Firebird engine's service manager with the
// administrator's login; failures are logged.
bool BackupDatabase(const std::string& database, const std::string& file);

// Adds a new entry DB<n> (the first free number from 1) to the list key
// `keyPath` of HKEY_LOCAL_MACHINE, creating the key: "Name" = `name`,
// "Path" = `path`, "Date" = `day`. Failures are logged; false then.
bool AddDatabaseListEntry(const std::string& keyPath, const std::string& name,
                          const std::string& path, int day);

class TBackupThread {
public:
    static constexpr std::chrono::milliseconds DefaultWaitInterval{10000};

    // Reads the schedule; the thread starts with Start.
    TBackupThread(const BackupClock& clock, BackupFunction backup,
                  std::chrono::milliseconds waitInterval = DefaultWaitInterval);
    // Ends the thread (Terminate).
    ~TBackupThread();
    TBackupThread(const TBackupThread&) = delete;
    TBackupThread& operator=(const TBackupThread&) = delete;

    void Start();
    // Marks the thread terminated, wakes it and waits until it has ended;
    // a backup in progress is completed first.
    void Terminate();
    // Ends the current wait at once.
    void Wake();

    // Reads the schedule and the names of the listed backups, and takes up
    // the wait of a recorded scheduled backup that was not attempted. A
    // missing key leaves the values as they are (Day 0 in a new worker:
    // never due).
    void ReadSchedule();
    bool IsBackupDue(const LocalTime& now) const;
    // Deletes the file and entry of the oldest listed backup; false when no
    // entry was removed (nothing to choose, or its file could not be
    // deleted, which keeps the entry).
    bool DeleteOldestBackup(const LocalTime& now);
    // One schedule test at the clock's time: backs up, prunes, lists and
    // records the day when due. True when a backup was attempted.
    bool TestSchedule();

    int Day() const { return day_; }
    int Hour() const { return hour_; }
    int Minute() const { return minute_; }
    int MaxAutobackups() const { return maxAutobackups_; }
    int LastAutoBackupDay() const { return lastAutoBackupDay_; }
    const std::string& Database() const { return database_; }
    const std::string& DatabasePath() const { return databasePath_; }
    const std::vector<std::string>& Backups() const { return backups_; }

    // The day whose scheduled backup waits for the database to be closed
    // (0: none).
    int WaitingDay() const { return waitingDay_; }

private:
    // What came of one backup.
    struct Outcome {
        bool written = false;
        bool inUse = false; // a program has the database open: nothing tried
        std::string failure; // why nothing was written, for the programs
    };

    void Execute();
    // Backs up and, on success, prunes and lists.
    Outcome BackUp(const LocalTime& now);
    // Records the scheduled backup of `day` that was not made, and why;
    // day 0 clears the record.
    void WriteMissedBackup(int day, const std::string& reason) const;
    // Removes the unfinished files that a killed backup left in the folder.
    void RemoveLeftoverPartialBackups() const;
    void WriteLastAutoBackup(int day) const;

    const BackupClock& clock_;
    BackupFunction backup_;
    std::chrono::milliseconds waitInterval_;

    int day_ = 0;
    int hour_ = 0;
    int minute_ = 0;
    int maxAutobackups_ = 0;
    int lastAutoBackupDay_ = 0;
    int waitingDay_ = 0;
    std::string databasePath_;
    std::string database_;
    std::vector<std::string> backups_;

    std::mutex mutex_;
    std::condition_variable wakeEvent_;
    bool woken_ = false;
    bool terminated_ = false;
    std::thread thread_;
};

} // namespace calyrabackup
