#pragma once

// The names of automatic backup files, and which files the service may
// delete.

#include "backup/service/LocalTime.h"

#include <string>
#include <vector>

namespace calyrabackup {

// `folder`/yyyy-mm-dd-AUTO-<file name of `database` with the extension
// ".FBK">: /data/Backup/2024-03-05-AUTO-PRACTICE.FBK for the database
// /data/PRACTICE.FDB backed up on 5 March 2024.
std::string BackupFileName(const std::string& folder, const std::string& database,
                           const LocalTime& day);

// True when `file` is named as the service names the backups of
// `database`, yyyy-mm-dd-AUTO-<database's name>.FBK, directly inside
// `folder` (both compared after resolving links and dot segments). Another
// database's backups, files the user named and everything elsewhere are
// not the service's own and stay on disk.
bool IsAutomaticBackupFile(const std::string& file, const std::string& folder,
                           const std::string& database);

// The unfinished backup files of `database` in `folder` that an earlier run
// left when it was killed (yyyy-mm-dd-AUTO-<name>.FBK.partial): regular
// files only. The engine writes a backup under such a name and renames it
// once complete, so while no backup runs every one of them is left over.
std::vector<std::string> LeftoverPartialBackups(const std::string& folder,
                                                const std::string& database);

} // namespace calyrabackup
