#pragma once

// The service as a systemd unit: the unit's text for this program, and
// installing and removing it.

#include <string>

namespace calyrabackup {

inline constexpr const char* kUnitName = "calyrabackup.service";
inline constexpr const char* kUnitFolder = "/etc/systemd/system";
// Where the machine's lock folder is declared, so that the system makes it
// at every boot, owned by root.
inline constexpr const char* kTmpfilesFile = "/etc/tmpfiles.d/calyra.conf";

// The shipped unit with its ExecStart naming `executable`.
std::string UnitText(const std::string& executable);

// Writes the unit into `folder`, reloads systemd and enables the unit;
// false (logged) when any step fails.
bool InstallUnit(const std::string& folder);
// Writes the boot-time folders into `file` and makes them now (the lock
// folder, owned by root); false (logged) when the file cannot be written.
// Without systemd-tmpfiles the folder is made directly.
bool InstallTmpfiles(const std::string& file);
// Stops and disables the unit, removes its file from `folder` and reloads
// systemd; false (logged) when the file cannot be removed.
bool UninstallUnit(const std::string& folder);

} // namespace calyrabackup
