#pragma once

// Runs another program and waits for it: the backup service calls
// systemctl, the manager calls systemctl and the service program.

#include <string>
#include <vector>

namespace calyrabackup {

// Runs `args[0]` (looked up on PATH when it has no slash) with the rest as
// its arguments, inheriting no descriptors but the standard ones, and waits
// until it ends. Its exit code; -1 when it could not be started or did not
// exit normally.
int RunProgram(std::vector<std::string> args);

// The running program's own path.
std::string OwnExecutable();

} // namespace calyrabackup
