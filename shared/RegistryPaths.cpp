/*
 * Supplies the registry path texts in two kinds: complete key paths, and suffixes that are joined
 * to the program key by plain string concatenation. Each suffix starts with a backslash because
 * RegistryRootKey ends without one.
 */
#include "shared/RegistryPaths.h"

// Defined in list order: static objects of one unit are built in this
// order and destroyed last one first.
const std::string RegistryRootKey = "Software\\Halvorstead\\Calyra";
const std::string AppPathsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\calyra.exe";
// The closing backslash lets a name follow directly: with "A" appended this gives "\Layouts\A".
// Suffixes that end without one, such as ColorSchemesSubKey, need a separator first.
const std::string LayoutsSubKey = "\\Layouts\\";
const std::string JVALayoutsSubKey = "\\Layouts\\JVA\\";
const std::string EMGLayoutsSubKey = "\\Layouts\\EMG\\";
const std::string EGNMasticationLayoutsSubKey = "\\Layouts\\EGNMastication\\";
const std::string EMGMasticationLayoutsSubKey = "\\Layouts\\EMGMastication\\";
const std::string ComboLayoutsSubKey = "\\Layouts\\Combo\\";
const std::string ColorSchemesSubKey = "\\ColorSchemes";
const std::string RemindersSubKey = "\\Reminders";
const std::string DatabaseSubKey = "\\Database";
const std::string LocalDatabaseSubKey = "\\Database\\Local";
const std::string BackupDatabaseSubKey = "\\Database\\Backup";
const std::string AutoBackupDatabaseSubKey = "\\Database\\AutoBackup";
const std::string ViewsSubKey = "\\Views\\";
const std::string SummariesSubKey = "\\Summaries";
const std::string ZQVSummariesSubKey = "\\Summaries\\ZQV";
const std::string InfoSubKey = "\\Info";
