#pragma once

// Who owns the machine settings (the folder of the machine-wide registry
// hive, /var/lib/calyra). The backup service runs as a user of its own and
// writes there (its list of backups, the day of the last one), while the
// manager writes the schedule as root: the folder and its files belong to
// the service's user, so that only it and root can change them, and every
// user can read them.

#include <string>
#include <sys/types.h>

namespace calyrabackup {

// The folder that holds the machine settings.
std::string MachineSettingsFolder();

// Makes the folder when it is missing and gives it (mode 0755) and the
// files in it to `uid` and `gid`; links are left alone. Only root can;
// false with the reason in `error` when a step fails.
bool HandMachineSettingsTo(uid_t uid, gid_t gid, std::string& error);

// After root wrote the settings: gives files it made in the folder to the
// folder's owner, so that the service can still change them. Does nothing
// for a folder root owns, or when not run as root.
void KeepMachineSettingsWithTheirOwner();

} // namespace calyrabackup
