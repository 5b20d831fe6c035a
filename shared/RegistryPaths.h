#pragma once

// The registry paths of the program's per-user configuration, named once.
//
// Everything the program keeps per user lives below the program key
// `RegistryRootKey` of the root `RegistryRoot`; the sub-key suffixes are
// appended to it (`RegistryRootKey + DatabaseSubKey`). `AppPathsKey`, under
// HKEY_LOCAL_MACHINE, is where the installation registers its folder, and
// `RegistryRootKey + AutoBackupDatabaseSubKey` under HKEY_LOCAL_MACHINE holds
// the automatic backup schedule.
//
// The texts are built when the program's static objects are (all in one
// unit, in the order below) and destroyed in reverse order at exit; do not
// use them from the static initialisers of other units.

#include "platform/win/Registry.h"

#include <string>

// The root every per-user path hangs from.
inline HKEY const RegistryRoot = HKEY_CURRENT_USER;

// "Software\Halvorstead\Calyra"
extern const std::string RegistryRootKey;
// "Software\Microsoft\Windows\CurrentVersion\App Paths\calyra.exe"
extern const std::string AppPathsKey;

// Suffixes of the program key.
extern const std::string LayoutsSubKey;               // "\Layouts\"
extern const std::string JVALayoutsSubKey;            // "\Layouts\JVA\"
extern const std::string EMGLayoutsSubKey;            // "\Layouts\EMG\"
extern const std::string EGNMasticationLayoutsSubKey; // "\Layouts\EGNMastication\"
extern const std::string EMGMasticationLayoutsSubKey; // "\Layouts\EMGMastication\"
extern const std::string ComboLayoutsSubKey;          // "\Layouts\Combo\"
extern const std::string ColorSchemesSubKey;          // "\ColorSchemes"
extern const std::string RemindersSubKey;             // "\Reminders"
extern const std::string DatabaseSubKey;              // "\Database"
extern const std::string LocalDatabaseSubKey;         // "\Database\Local"
extern const std::string BackupDatabaseSubKey;        // "\Database\Backup"
extern const std::string AutoBackupDatabaseSubKey;    // "\Database\AutoBackup"
extern const std::string ViewsSubKey;                 // "\Views\"
extern const std::string SummariesSubKey;             // "\Summaries"
extern const std::string ZQVSummariesSubKey;          // "\Summaries\ZQV"
extern const std::string InfoSubKey;                  // "\Info"
