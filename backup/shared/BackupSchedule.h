#pragma once

// What the database wizard, the backup manager and the backup service agree
// on about the schedule: how many automatic backups may be kept. 0 keeps
// every backup (the service then deletes none).

namespace calyrabackup {

constexpr int kFewestAutobackupsKept = 0;
constexpr int kMostAutobackupsKept = 99;

constexpr bool IsAutobackupsKept(int count) {
    return count >= kFewestAutobackupsKept && count <= kMostAutobackupsKept;
}

} // namespace calyrabackup
