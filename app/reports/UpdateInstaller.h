#pragma once

// Hands a verified program update to the elevated installer: the helper
// calyra-install-update beside the program, run through pkexec with the
// signed manifest, its signature and the package (an argument vector, no
// shell). The helper verifies all three again as root before it lets the
// package tool install its own copy of the package, so nothing the user's
// files or settings hold can choose what is installed.

#include "app/reports/UpdateRun.h"

#include <string>
#include <vector>

namespace calyra::updates {

// The command the three files' paths are appended to:
// "/usr/bin/pkexec <program folder>/calyra-install-update".
std::vector<std::string> InstallerCommand();
// Replaces it (tests hand in a fake installer); empty: the standard one.
void SetInstallerCommand(std::vector<std::string> command);

// Starts the installer on `update` when its package's SHA-256 is still the
// verified one. False with `error` (for the user) when the file changed or
// the installer could not be started.
bool StartInstaller(const TVerifiedUpdate& update, std::string& error);

} // namespace calyra::updates
