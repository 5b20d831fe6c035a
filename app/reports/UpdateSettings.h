#pragma once

// The update settings: per-user values of the program key's "Updates"
// sub-key, the day arithmetic of the update schedule and the due checks of
// the program and documentation updates.
//
// A value that is missing or of another type reads as its default. Day
// numbers count whole days from 30 December 1899 (day 0), as the settings
// store dates everywhere.

#include <string>

namespace calyra::updates {

// "Software\Halvorstead\Calyra\Updates" under HKEY_CURRENT_USER.
std::string UpdatesKeyPath();

struct TUpdateSettings {
    std::string LastUpdate;      // "LastUpdate", "%04d%02d%02d"
    int Frequency = 1;           // "Frequency": 0 daily, 1 weekly, 2 monthly, 3 never
    int Connection = 0;          // "Connection": 0 silently, 1 ask first
    bool PassiveFTP = true;      // "PassiveFTP" (kept; the transfers are HTTPS)
    bool Logging = false;        // "Logging": the update log file
    bool WebDocs = true;         // "WebDocs": look for documentation too
    std::string ID;              // "ID" (kept; the update site needs no login)
    std::string ServerURL;       // "Update Server URL": https base of the update site
    std::string InstalledDocs;   // "DocUpdate": SHA-256 of the last documentation installed
    bool SendUsageReport = false; // "Send Usage Report": the user agreed to the usage report
};

// Reads every value (defaults for those missing). The key is created when
// missing; when it can be neither opened nor created the defaults stand.
TUpdateSettings ReadUpdateSettings();
// Writes the values the set-up dialog edits: "Frequency", "Connection",
// "PassiveFTP", "Logging", "WebDocs" and "Send Usage Report", each on its
// own; a failed write is ignored.
void WriteSetupValues(const TUpdateSettings& settings);
// "LastUpdate" as `day` in "%04d%02d%02d".
void WriteLastUpdate(int day);
// "DocUpdate": which documentation is installed now.
void WriteInstalledDocs(const std::string& sha256Hex);

// "Restart": the kind of application a downloaded update waits for
// (0 none, 1 now, 2 on exit), read as the next start's what's-new signal.
void WriteRestartMode(int mode);
// True when "Restart" is not 0; it is reset to 0 then. False when it is 0
// or cannot be read.
bool ReadUpdateRestartFlag();

// Day number of a calendar date; -1 when it is no valid date.
int DayNumber(int year, int month, int day);
// "%04d%02d%02d" of a day number.
std::string FormatDay(int dayNumber);

// The last update day from the "LastUpdate" text. Empty text is day 0, so
// a check is always due. Otherwise the year is the number at the start of
// characters 1-4, the month of 5-6 and the day of 7-8 (a part without
// leading digits, or beyond the end, is 0). A year of 0 or no valid date
// gives `today` - 40 for the program check (`forDocuments` false) and
// `today` for the documentation check.
int ParseLastUpdate(const std::string& text, int today, bool forDocuments);

// The day the next check falls due: the last day plus 1, 7 or 30 days for
// Frequency 0, 1 or 2; plus nothing for any other Frequency.
int NextCheckDay(int lastDay, int frequency);

// The program check (not forced): never with Frequency 3, else due when
// today is on or after NextCheckDay. Forced: always.
bool IsProgramCheckDue(const TUpdateSettings& settings, int today, bool forced);
// The documentation check: never without "WebDocs", nor with Frequency 3
// unless forced; due when forced or today is on or after NextCheckDay.
bool IsDocumentCheckDue(const TUpdateSettings& settings, int today, bool forced);

} // namespace calyra::updates
