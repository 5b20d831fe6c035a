#pragma once

// The registry lists of known databases and of backups, and the single
// database settings kept beside them.
//
// A list is a key whose sub-keys "DB1", "DB2", ... each hold one entry:
// `Name`, `Path` (strings) and `Date` (a DWORD day number counted from
// 30 December 1899). The per-user lists are `\Database\Local` and
// `\Database\Backup` below the program key; the automatic backup service
// keeps its own list `\Database\AutoBackup` in the machine hive in the same
// form. Names and paths compare exactly.

#include "platform/win/Registry.h"

#include <string>

namespace calyra {

// The program's registry key and the database keys below it.
inline constexpr const char* ProgramKey = "Software\\Halvorstead\\Calyra";
inline constexpr const char* DatabaseKey = "Software\\Halvorstead\\Calyra\\Database";
inline constexpr const char* LocalDatabaseListKey = "Software\\Halvorstead\\Calyra\\Database\\Local";
inline constexpr const char* BackupListKey = "Software\\Halvorstead\\Calyra\\Database\\Backup";
inline constexpr const char* AutoBackupKey = "Software\\Halvorstead\\Calyra\\Database\\AutoBackup";

inline constexpr const char* RegistryUpdateFailedCaption = "Registry Update Failed";

// Adds or updates an entry of the list `key` below `root`: with `addNew`
// false, an entry of the same name gets the new path, else an entry of
// the same path gets the new name, else a new entry is made; with `addNew`
// true a new entry is always made. `makeCurrent` also writes `Path` into
// `\Database` below the same root. Failures are shown under
// "Registry Update Failed".
void AddDatabaseToList(HKEY root, const std::string& key, const std::string& name,
                       const std::string& path, bool makeCurrent, bool addNew);
// Removes the first entry of that name and renumbers the entries after it.
void RemoveDatabaseFromList(HKEY root, const std::string& key, const std::string& name);
// The newest `Date` of the per-user backup list as a date-time (whole
// days); 0 when there is none.
double GetLatestBackupDate();

// Single values under the per-user `\Database` key. Reads give 0 for a
// missing value or one of another type; write errors are swallowed.
int ReadDatabaseInteger(const std::string& name);
void WriteDatabaseInteger(const std::string& name, int value);
void WriteDatabaseString(const std::string& name, const std::string& value);

} // namespace calyra
