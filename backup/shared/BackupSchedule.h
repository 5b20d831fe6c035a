#pragma once

// What the database wizard, the backup manager, the backup service and the
// programs agree on about the schedule: how many automatic backups may be
// kept (0 keeps every backup: the service then deletes none), and when a
// scheduled backup still waits to be made.

namespace calyrabackup {

constexpr int kFewestAutobackupsKept = 0;
constexpr int kMostAutobackupsKept = 99;

constexpr bool IsAutobackupsKept(int count) {
    return count >= kFewestAutobackupsKept && count <= kMostAutobackupsKept;
}

// The day whose scheduled backup the service still waits to make, from its
// record in the schedule: "MissedAutoBackupDay" (`missedDay`, the day of a
// scheduled backup that was not made) after the day of the last attempt
// (`lastAttemptDay`, "LastAutoBackup") is a backup that was not attempted
// because a program had the database open; the service makes it as soon as
// the database is closed on that day, also after a restart. A missed day
// that was attempted (the backup failed) waits for nothing. 0: none.
constexpr int WaitingBackupDay(int missedDay, int lastAttemptDay) {
    return missedDay > lastAttemptDay ? missedDay : 0;
}

} // namespace calyrabackup
