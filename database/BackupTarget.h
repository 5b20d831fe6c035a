#pragma once

// Where a backup may not be written.

#include "platform/ibpp/ibpp.h"
#include "shared/Export.h"

#include <optional>
#include <string>

// Why a backup written to `target` would destroy a database, as the end of
// a sentence ("that file is ..."), or nothing when it would not: the target
// is the file `database` itself (by the files' identity: hard links,
// symbolic links and "./" names of the same file included), a database
// file (its header page says so, whoever has it open, a program of another
// maker included), or a file this user cannot read to tell.
CLY_EXPORT std::optional<std::string> BackupTargetRefusal(const std::string& target, const std::string& database);

// False, after a "Database Backup Error" box that says why, when a backup
// of the attached database `db` written to `file` would destroy a database
// (BackupTargetRefusal, for `file` and for the name the backup is written
// under until it is complete). FirebirdDatabase::Backup checks it first; a
// caller checks it before asking whether an existing file may be replaced.
// Always true for a server of another computer, whose files this program
// cannot see.
CLY_EXPORT bool CheckBackupTarget(const IBPP::Database& db, const std::string& file);
