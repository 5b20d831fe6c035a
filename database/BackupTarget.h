#pragma once

// Where a backup may not be written.

#include "shared/Export.h"

#include <string>

// True when a backup written to `target` would destroy a database: the
// target is the file `database` itself, or any database file that a process
// of this computer has open, by the files' identity (hard links, symbolic
// links and "./" names of the same file included).
CLY_EXPORT bool BackupTargetRefusal(const std::string& target, const std::string& database);
