#pragma once

// Hands a verified program package to the system's package tool, run with
// administrator rights through pkexec: "pkexec /usr/bin/dpkg -i <package>",
// started as an argument vector (no shell). The package's SHA-256 is
// checked again right before, so the tool installs only the file that was
// verified; nothing the user's settings hold chooses what it installs.

#include <string>
#include <vector>

namespace calyra::updates {

// The command the package's path is appended to.
std::vector<std::string> InstallerCommand();
// Replaces it (tests hand in a fake installer); empty: the standard one.
void SetInstallerCommand(std::vector<std::string> command);

// Starts the installer on `package` when its SHA-256 is still `sha256`.
// False with `error` (for the user) when the file changed or the installer
// could not be started.
bool StartInstaller(const std::string& package, const std::string& sha256, std::string& error);

} // namespace calyra::updates
