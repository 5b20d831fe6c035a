#pragma once

// The service as a systemd unit: the unit's text for this program, and
// installing and removing it.

#include <string>

namespace calyrabackup {

inline constexpr const char* kUnitName = "calyrabackup.service";
inline constexpr const char* kUnitFolder = "/etc/systemd/system";

// The shipped unit with its ExecStart naming `executable`.
std::string UnitText(const std::string& executable);

// Writes the unit into `folder`, reloads systemd and enables the unit;
// false (logged) when any step fails.
bool InstallUnit(const std::string& folder);
// Stops and disables the unit, removes its file from `folder` and reloads
// systemd; false (logged) when the file cannot be removed.
bool UninstallUnit(const std::string& folder);

} // namespace calyrabackup
