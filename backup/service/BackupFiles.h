#pragma once

// The names of automatic backup files, and which files the service may
// delete.

#include "backup/service/LocalTime.h"

#include <string>

namespace calyrabackup {

// `folder`/yyyy-mm-dd-AUTO-<file name of `database` with the extension
// ".FBK">: /data/Backup/2024-03-05-AUTO-PRACTICE.FBK for the database
// /data/PRACTICE.FDB backed up on 5 March 2024.
std::string BackupFileName(const std::string& folder, const std::string& database,
                           const LocalTime& day);

// True when `file` is one the service made: a name with "-AUTO-" ending in
// ".FBK", directly inside `folder` (both compared after resolving links
// and dot segments). Everything else in the backup list is left on disk.
bool IsAutomaticBackupFile(const std::string& file, const std::string& folder);

} // namespace calyrabackup
