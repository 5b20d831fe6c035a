// The update settings, the schedule's day arithmetic and the due checks.

#include "app/reports/UpdateSettings.h"

#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace calyra::updates {

namespace {

// The Updates key, opened for reading and writing and created when
// missing; null when that fails.
class TUpdatesKey {
public:
    // A failure is not reported: the handle goes back to null, and the methods below test it, so
    // reads fail or give their fallback and writes do nothing.
    TUpdatesKey() {
        if (RegCreateKeyEx(RegistryRoot, UpdatesKeyPath().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, &Key, nullptr) != ERROR_SUCCESS) {
            Key = nullptr;
        }
    }
    ~TUpdatesKey() {
        if (Key) {
            RegCloseKey(Key);
        }
    }
    // A copy would hold the same handle and close it a second time.
    TUpdatesKey(const TUpdatesKey&) = delete;
    TUpdatesKey& operator=(const TUpdatesKey&) = delete;

    // `value` is set only on success, so a caller's preset survives a missing value or one of
    // another type. A stored DWORD above the int range comes out negative: 0xFFFFFFFF reads as -1.
    bool ReadInteger(const char* name, int& value) const {
        DWORD data = 0;
        DWORD size = sizeof data;
        DWORD type = REG_NONE;
        if (!Key ||
            RegQueryValueEx(Key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
            type != REG_DWORD) {
            return false;
        }
        value = static_cast<int>(data);
        return true;
    }
    int Integer(const char* name, int fallback) const {
        int value = fallback;
        return ReadInteger(name, value) ? value : fallback;
    }
    // Asks for type and size first, then reads into a buffer of that size. If the value grows
    // between the two calls, the second one fails and the result is empty.
    std::string Text(const char* name) const {
        DWORD size = 0;
        DWORD type = REG_NONE;
        if (!Key || RegQueryValueEx(Key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            type != REG_SZ) {
            return {};
        }
        // The extra zero byte ends the text even when the stored data has no terminator of its
        // own.
        std::vector<char> buffer(size + 1, '\0');
        if (RegQueryValueEx(Key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
            ERROR_SUCCESS) {
            return {};
        }
        return std::string(buffer.data());
    }
    void SetInteger(const char* name, int value) const {
        if (Key) {
            const DWORD data = static_cast<DWORD>(value);
            RegSetValueEx(Key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
        }
    }
    void SetText(const char* name, const std::string& value) const {
        if (Key) {
            // The size counts the terminating zero, which REG_SZ data is expected to include.
            RegSetValueEx(Key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
        }
    }

private:
    HKEY Key = nullptr;
};

// The decimal number at the start of text[from, from + count); 0 when it
// starts with no digit or lies beyond the end.
int LeadingNumber(const std::string& text, std::size_t from, std::size_t count) {
    // `count` also bounds the result: the callers ask for 4 or 2 digits, so the int cannot
    // overflow. "1x" gives 1.
    int value = 0;
    for (std::size_t i = from; i < from + count && i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::string UpdatesKeyPath() { return RegistryRootKey + "\\Updates"; }

TUpdateSettings ReadUpdateSettings() {
    const TUpdatesKey key;
    TUpdateSettings settings;
    settings.LastUpdate = key.Text("LastUpdate");
    settings.Frequency = key.Integer("Frequency", 1);
    settings.Connection = key.Integer("Connection", 0);
    settings.PassiveFTP = key.Integer("PassiveFTP", 1) != 0;
    settings.Logging = key.Integer("Logging", 0) != 0;
    settings.WebDocs = key.Integer("WebDocs", 1) != 0;
    settings.ID = key.Text("ID");
    settings.ServerURL = key.Text("Update Server URL");
    settings.InstalledDocs = key.Text("DocUpdate");
    settings.SendUsageReport = key.Integer("Send Usage Report", 0) != 0;
    return settings;
}

void WriteSetupValues(const TUpdateSettings& settings) {
    const TUpdatesKey key;
    key.SetInteger("Frequency", settings.Frequency);
    key.SetInteger("Connection", settings.Connection);
    key.SetInteger("PassiveFTP", settings.PassiveFTP ? 1 : 0);
    key.SetInteger("Logging", settings.Logging ? 1 : 0);
    key.SetInteger("WebDocs", settings.WebDocs ? 1 : 0);
    key.SetInteger("Send Usage Report", settings.SendUsageReport ? 1 : 0);
}

// The temporary key lives to the end of the statement, so it is closed as soon as the value is
// written.
void WriteLastUpdate(int day) { TUpdatesKey().SetText("LastUpdate", FormatDay(day)); }

void WriteInstalledDocs(const std::string& sha256Hex) { TUpdatesKey().SetText("DocUpdate", sha256Hex); }

void WriteRestartMode(int mode) { TUpdatesKey().SetInteger("Restart", mode); }

bool ReadUpdateRestartFlag() {
    const TUpdatesKey key;
    int restart = 0;
    if (!key.ReadInteger("Restart", restart) || restart == 0) {
        return false;
    }
    // Clearing the value makes the signal one-shot: the next call finds 0 and returns false.
    key.SetInteger("Restart", 0);
    return true;
}

// Day 0 is 30 December 1899, so 1 January 1900 is day 2. A valid date before day 0 also gives a
// negative number, which ParseLastUpdate treats like an invalid one.
int DayNumber(int year, int month, int day) {
    using namespace std::chrono;
    if (year < 1 || month < 1 || month > 12 || day < 1) {
        return -1;
    }
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok()) {
        return -1;
    }
    const sys_days origin{std::chrono::year{1899} / December / 30};
    return static_cast<int>((sys_days{date} - origin).count());
}

// The inverse of DayNumber: 2 gives "19000101", which ParseLastUpdate reads back as 2.
std::string FormatDay(int dayNumber) {
    using namespace std::chrono;
    const sys_days origin{std::chrono::year{1899} / December / 30};
    const year_month_day date{origin + days{dayNumber}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

int ParseLastUpdate(const std::string& text, int today, bool forDocuments) {
    if (text.empty()) {
        return 0;
    }
    // Only the first eight characters are used below, so anything after the date, such as a time,
    // is ignored.
    const std::string head = text.substr(0, 18);
    const int year = LeadingNumber(head, 0, 4);
    const int month = LeadingNumber(head, 4, 2);
    const int day = LeadingNumber(head, 6, 2);
    const int number = year == 0 ? -1 : DayNumber(year, month, day);
    if (number < 0) {
        // For the program, 40 days back exceeds the longest interval of 30, so the check is due at
        // once. For documentation, the last day counts as today, so with Frequency 0, 1 or 2 the
        // next check lies 1, 7 or 30 days ahead.
        return forDocuments ? today : today - 40;
    }
    return number;
}

// A month is a fixed 30 days, not a calendar month: from 31 January 2024 (45322) the next check
// falls on 45352, 1 March.
int NextCheckDay(int lastDay, int frequency) {
    switch (frequency) {
    case 0: return lastDay + 1;
    case 1: return lastDay + 7;
    case 2: return lastDay + 30;
    default: return lastDay;
    }
}

bool IsProgramCheckDue(const TUpdateSettings& settings, int today, bool forced) {
    if (forced) {
        return true;
    }
    // This has to come before the day arithmetic: NextCheckDay adds nothing for 3, which would
    // make the check due.
    if (settings.Frequency == 3) {
        return false;
    }
    const int last = ParseLastUpdate(settings.LastUpdate, today, false);
    return today >= NextCheckDay(last, settings.Frequency);
}

bool IsDocumentCheckDue(const TUpdateSettings& settings, int today, bool forced) {
    // Switching "WebDocs" off wins even over a forced check, while forcing does override Frequency
    // 3.
    if (!settings.WebDocs || (!forced && settings.Frequency == 3)) {
        return false;
    }
    if (forced) {
        return true;
    }
    const int last = ParseLastUpdate(settings.LastUpdate, today, true);
    return today >= NextCheckDay(last, settings.Frequency);
}

} // namespace calyra::updates
