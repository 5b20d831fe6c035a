#include "backup/service/TBackupThread.h"

#include "app/patients/RegistryKey.h"
#include "backup/shared/BackupSchedule.h"
#include "backup/service/BackupFiles.h"
#include "backup/service/BackupLog.h"
#include "backup/service/ServiceAccount.h"
#include "database/FirebirdDatabase.h"
#include "platform/ibpp/Environment.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <grp.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;
using calyra::RegistryKey;

namespace calyrabackup {

namespace {

// The record of a scheduled backup that was not made, for the programs and
// for the service itself after a restart.
constexpr const char* kMissedBackupDay = "MissedAutoBackupDay";
constexpr const char* kMissedBackupReason = "MissedAutoBackup";

// The embedded engine takes the administrator's name and needs no
// password: none is kept in the program.
constexpr const char* kUser = "SYSDBA";

// A date-time as days since 30 December 1899 with the time as fraction.
double DateTimeOf(const LocalTime& time) {
    return DayNumber(time) + (time.hour * 3600 + time.minute * 60 + time.second) / 86400.0;
}

// The practice's users restore the automatic backups: they are members of
// the database engine's group, which the service has besides its own (the
// unit's SupplementaryGroups=). A backup gets that group, readable by it
// and by no one else; without it a user outside the service's group could
// not read it.
void ShareWithPractice(const std::string& file) {
    const std::string practice = ShippedUnitAccount().supplementaryGroup;
    const group* entry = practice.empty() ? nullptr : getgrnam(practice.c_str());
    if (entry == nullptr) {
        Log("The group %s is missing: the backup %s is readable by the group of the service only.", practice.c_str(),
            file.c_str());
        return;
    }
    if (chown(file.c_str(), static_cast<uid_t>(-1), entry->gr_gid) != 0 || chmod(file.c_str(), 0640) != 0)
        Log("The backup %s could not be given to the group %s (%s): only the group of the service can read it.",
            file.c_str(), practice.c_str(), std::strerror(errno));
}

} // namespace

std::string AutoBackupKeyPath() {
    // Without the leading backslash of the sub-key suffix.
    return RegistryRootKey + AutoBackupDatabaseSubKey;
}

bool BackupDatabase(const std::string& database, const std::string& file) {
    try {
        // The database is claimed as the programs claim it when they open
        // it: while a program of another user has it open, the service
        // keeps out (and says so), and no program of another user opens it
        // during the backup.
        IBPP::PrepareEnvironment();
        const int claim = IBPP::ClaimDatabaseFile(database);
        const std::unique_ptr<const int, void (*)(const int*)> release(
            &claim, [](const int* held) { IBPP::ReleaseDatabaseFile(*held); });
        // Server name empty: the embedded engine, which writes the file
        // under a name of its own and renames it once complete.
        FirebirdDatabase gateway("", database, kUser, "", "");
        if (!gateway.Backup(file, nullptr))
            return false;
        ShareWithPractice(file);
        return true;
    } catch (const std::exception& error) {
        Log("The backup of %s failed: %s", database.c_str(), error.what());
    } catch (...) {
        Log("The backup of %s failed.", database.c_str());
    }
    return false;
}

bool AddDatabaseListEntry(const std::string& keyPath, const std::string& name,
                          const std::string& path, int day) {
    win::RegistryBatch batch(HKEY_LOCAL_MACHINE);
    const RegistryKey list = RegistryKey::Create(HKEY_LOCAL_MACHINE, keyPath);
    if (!list.IsOpen()) {
        Log("Registry Update Failed: This user account doesn't have the necessary privileges.");
        return false;
    }
    int number = 1;
    while (list.HasSubKey("DB" + std::to_string(number)))
        ++number;
    const RegistryKey entry = RegistryKey::Create(list.Handle(), "DB" + std::to_string(number));
    LONG result = entry.IsOpen() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    if (result == ERROR_SUCCESS)
        result = entry.WriteString("Name", name);
    if (result == ERROR_SUCCESS)
        result = entry.WriteString("Path", path);
    if (result == ERROR_SUCCESS)
        result = entry.WriteInteger("Date", day);
    if (result != ERROR_SUCCESS || !batch.Commit()) {
        Log("Registry Update Failed: %s", calyra::RegistryErrorText(result).c_str());
        return false;
    }
    return true;
}

TBackupThread::TBackupThread(const BackupClock& clock, BackupFunction backup,
                             std::chrono::milliseconds waitInterval)
    : clock_(clock), backup_(std::move(backup)), waitInterval_(waitInterval) {
    ReadSchedule();
    if (waitingDay_ != 0 && waitingDay_ == DayNumber(clock_.Now()))
        Log("Today's scheduled backup of %s still waits: it is made as soon as no program has the database open.",
            database_.c_str());
}

TBackupThread::~TBackupThread() {
    Terminate();
}

void TBackupThread::Start() {
    if (!thread_.joinable())
        thread_ = std::thread([this] { Execute(); });
}

void TBackupThread::Terminate() {
    {
        const std::lock_guard lock(mutex_);
        terminated_ = true;
    }
    Wake();
    if (thread_.joinable())
        thread_.join();
}

void TBackupThread::Wake() {
    {
        const std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wakeEvent_.notify_all();
}

void TBackupThread::Execute() {
    std::unique_lock lock(mutex_);
    while (!terminated_) {
        wakeEvent_.wait_for(lock, waitInterval_, [this] { return woken_ || terminated_; });
        woken_ = false; // the event resets itself
        if (terminated_)
            break;
        lock.unlock();
        TestSchedule();
        lock.lock();
    }
}

void TBackupThread::ReadSchedule() {
    backups_.clear();
    const RegistryKey key = RegistryKey::Open(HKEY_LOCAL_MACHINE, AutoBackupKeyPath(), false);
    if (!key.IsOpen())
        return;
    day_ = key.ReadInteger("Day").value_or(2);
    hour_ = key.ReadInteger("Hour").value_or(6);
    minute_ = key.ReadInteger("Minute").value_or(0);
    maxAutobackups_ = key.ReadInteger("MaxAutobackups").value_or(10);
    // The last attempt never moves back: the day kept in memory stands when
    // the registry's value could not be written, and a backup listed for a
    // later day was an attempt as well.
    int last = std::max(lastAutoBackupDay_, key.ReadInteger("LastAutoBackup").value_or(0));
    backups_ = key.SubKeyNames();
    for (const std::string& name : backups_) {
        const RegistryKey entry = RegistryKey::Open(key.Handle(), name, false);
        if (entry.IsOpen())
            last = std::max(last, entry.ReadInteger("Date").value_or(0));
    }
    lastAutoBackupDay_ = last;
    // A backup that waited for the database when the service stopped (a
    // restart, an upgrade, a reboot) goes on waiting on its day.
    if (const int waiting = WaitingBackupDay(key.ReadInteger(kMissedBackupDay).value_or(0), last))
        waitingDay_ = waiting;
    databasePath_ = key.ReadString("DatabasePath").value_or("");
    database_ = key.ReadString("Database").value_or("");
}

bool TBackupThread::IsBackupDue(const LocalTime& now) const {
    return (day_ == 8 || day_ == DayOfWeek(now)) && now.hour == hour_ && now.minute == minute_ &&
           DayNumber(now) != lastAutoBackupDay_;
}

bool TBackupThread::DeleteOldestBackup(const LocalTime& now) {
    const RegistryKey key = RegistryKey::Open(HKEY_LOCAL_MACHINE, AutoBackupKeyPath(), true);
    if (!key.IsOpen())
        return false;
    double oldest = DateTimeOf(now);
    auto chosen = backups_.end();
    for (auto entry = backups_.begin(); entry != backups_.end(); ++entry) {
        const RegistryKey sub = RegistryKey::Open(key.Handle(), *entry, false);
        if (!sub.IsOpen())
            continue;
        // An entry without a date counts as made now and is never chosen.
        const std::optional<int> day = sub.ReadInteger("Date");
        const double date = day ? static_cast<double>(*day) : DateTimeOf(now);
        if (date < oldest) {
            oldest = date;
            chosen = entry;
        }
    }
    if (chosen == backups_.end())
        return false;

    std::string file;
    {
        const RegistryKey sub = RegistryKey::Open(key.Handle(), *chosen, false);
        file = sub.ReadString("Name").value_or("");
    }
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    const bool present = !file.empty() && fs::exists(status);
    if (present && (!fs::is_regular_file(status) || !IsAutomaticBackupFile(file, databasePath_, database_))) {
        // Only the service's own files of this database in its own folder
        // are deleted; an entry naming anything else (a file the user
        // named, another database's backup, a folder or a link) is dropped
        // and what it names left alone.
        Log("Left %s in place: it is not an automatic backup in %s.", file.c_str(),
            databasePath_.c_str());
    } else if (present && !fs::remove(file, error)) {
        // The entry stays while its file does, so the file is not lost
        // from the list; the next pruning tries again.
        Log("Could not delete the old backup %s: %s", file.c_str(), error.message().c_str());
        return false;
    } else if (present) {
        Log("Deleted the old backup %s.", file.c_str());
    }
    RegDeleteTree(key.Handle(), chosen->c_str());
    backups_.erase(chosen);
    return true;
}

TBackupThread::Outcome TBackupThread::BackUp(const LocalTime& now) {
    Outcome outcome;
    if (database_.empty()) {
        Log("No database is set for the automatic backup.");
        outcome.failure = "no database is set for it";
        return outcome;
    }
    if (databasePath_.empty() || !fs::path(databasePath_).is_absolute()) {
        Log("The backup folder \"%s\" is not a full path; no backup was made.",
            databasePath_.c_str());
        outcome.failure = "its folder \"" + databasePath_ + "\" is not a full path";
        return outcome;
    }
    std::error_code error;
    if (!fs::is_directory(databasePath_, error)) {
        Log("The backup folder %s does not exist; no backup was made.", databasePath_.c_str());
        outcome.failure = "its folder " + databasePath_ + " does not exist";
        return outcome;
    }
    if (IBPP::DatabaseFileOpenByAnotherUser(database_)) {
        outcome.inUse = true;
        return outcome;
    }
    RemoveLeftoverPartialBackups();
    const std::string file = BackupFileName(databasePath_, database_, now);
    Log("Backing up %s to %s.", database_.c_str(), file.c_str());
    if (!backup_(database_, file)) {
        // A program that opened the database meanwhile keeps it waiting.
        outcome.inUse = IBPP::DatabaseFileOpenByAnotherUser(database_);
        Log("The backup of %s to %s failed.", database_.c_str(), file.c_str());
        outcome.failure = "the backup failed (the system journal says why: journalctl -u calyrabackup)";
        return outcome;
    }
    Log("Backup written: %s", file.c_str());
    if (maxAutobackups_ <= 0)
        Log("MaxAutobackups is %d: no old backup is deleted.", maxAutobackups_);
    // Each pass removes one entry or ends the pruning.
    while (maxAutobackups_ > 0 && static_cast<int>(backups_.size()) >= maxAutobackups_ &&
           DeleteOldestBackup(now)) {
    }
    // The new backup is listed even when pruning stopped early, so that it
    // can be pruned later.
    AddDatabaseListEntry(AutoBackupKeyPath(), file, database_, DayNumber(now));
    ReadSchedule();
    outcome.written = true;
    return outcome;
}

void TBackupThread::RemoveLeftoverPartialBackups() const {
    for (const std::string& leftover : LeftoverPartialBackups(databasePath_, database_)) {
        std::error_code error;
        if (fs::remove(leftover, error))
            Log("Removed %s, left by a backup that did not finish.", leftover.c_str());
        else
            Log("Could not remove %s, left by a backup that did not finish: %s", leftover.c_str(),
                error.message().c_str());
    }
}

bool TBackupThread::TestSchedule() {
    const LocalTime now = clock_.Now();
    const int today = DayNumber(now);
    const bool waiting = waitingDay_ == today;
    if (!waiting && !IsBackupDue(now))
        return false;
    const Outcome outcome = BackUp(now);
    if (outcome.inUse) {
        if (!waiting) {
            // Recorded before it is logged: whoever reads the log finds the record.
            WriteMissedBackup(today, "the database was open in a program at the scheduled time");
            Log("%s is open in a program: it is backed up as soon as it is closed today.", database_.c_str());
        }
        waitingDay_ = today;
        return true;
    }
    waitingDay_ = 0;
    lastAutoBackupDay_ = today;
    WriteLastAutoBackup(lastAutoBackupDay_);
    WriteMissedBackup(outcome.written ? 0 : today, outcome.failure);
    return true;
}

void TBackupThread::WriteMissedBackup(int day, const std::string& reason) const {
    const RegistryKey key = RegistryKey::Open(HKEY_LOCAL_MACHINE, AutoBackupKeyPath(), true);
    if (!key.IsOpen() || key.WriteInteger(kMissedBackupDay, day) != ERROR_SUCCESS ||
        key.WriteString(kMissedBackupReason, reason) != ERROR_SUCCESS)
        Log("Could not record for the programs whether the scheduled backup was made.");
}

void TBackupThread::WriteLastAutoBackup(int day) const {
    const RegistryKey key = RegistryKey::Open(HKEY_LOCAL_MACHINE, AutoBackupKeyPath(), true);
    if (!key.IsOpen() || key.WriteInteger("LastAutoBackup", day) != ERROR_SUCCESS)
        Log("Could not record the day of the last backup; it is kept until the service stops.");
}

} // namespace calyrabackup
