/*
 * Writes dates and times as text by a Windows picture, and shifts a UTC FILETIME to local time.
 * Both formatters check the fields, let Expand walk the picture while a lambda writes the letters
 * it knows, and pass the text to CopyOut. The one lasting state is the short date picture, built
 * from the locale on first use and kept, so a later change of the environment has no effect on it.
 */
#include "platform/win/DateFormat.h"

#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <string>

namespace {

// The user's short date as a Windows date picture, built once from the
// date order of the LC_TIME locale; the year always has four digits.
const std::string& ShortDatePicture() {
    static std::string picture;
    static std::once_flag once;
    std::call_once(once, [] {
        // Set first, so that an early return or an unusable locale format still leaves a picture
        // to use.
        picture = "MM/dd/yyyy";
        locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
        if (user == static_cast<locale_t>(nullptr)) {
            return;
        }
        const char* format = nl_langinfo_l(D_FMT, user);
        if (format && *format) {
            std::string built;
            bool usable = true;
            for (const char* p = format; *p; ++p) {
                if (*p != '%') {
                    // A quote would open quoted text when the picture is expanded, so it is left
                    // out.
                    if (*p != '\'') {
                        built += *p;
                    }
                    continue;
                }
                // The step moves to the letter after the percent sign: "%d.%m.%y" becomes
                // "dd.MM.yyyy". A letter or modifier not listed here rejects the whole format, and
                // the default picture stays.
                switch (*++p) {
                case 'd': built += "dd"; break;
                case 'e': built += "d"; break;
                case 'm': built += "MM"; break;
                case 'y':
                case 'Y': built += "yyyy"; break;
                case 'D': built += "MM/dd/yyyy"; break;
                case 'F': built += "yyyy-MM-dd"; break;
                case '%': built += '%'; break;
                default: usable = false; break;
                }
                // After a lone percent sign at the end, p already stands on the terminating zero;
                // the loop's own step would carry it past the string.
                if (!*p) {
                    break;
                }
            }
            if (usable && !built.empty()) {
                picture = built;
            }
        }
        freelocale(user);
    });
    return picture;
}

std::string TwoDigits(int value) {
    char buffer[8];
    // The remainder makes this serve years too: 2005 gives "05".
    std::snprintf(buffer, sizeof buffer, "%02d", value % 100);
    return buffer;
}

// Expands a picture: `field` gives the text of a run of one letter.
template <typename Field>
bool Expand(const char* picture, std::string& text, Field field) {
    // The loop has no step of its own: quoted text and letter runs both move p forward themselves.
    for (const char* p = picture; *p;) {
        if (*p == '\'') {
            // Quoted text is copied as it is; two quotes make one.
            ++p;
            // Quoted text that is never closed runs to the end of the picture.
            while (*p) {
                if (*p == '\'') {
                    if (p[1] == '\'') {
                        text += '\'';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                text += *p++;
            }
            continue;
        }
        const char letter = *p;
        int run = 0;
        while (*p == letter) {
            ++run;
            ++p;
        }
        // Separators come through here as well as unknown letters. The field function must leave
        // the text alone when it returns false, since the run is then copied unchanged.
        if (!field(letter, run, text)) {
            text.append(static_cast<std::size_t>(run), letter);
        }
    }
    return true;
}

// A size of 0 asks for the room needed, zero included: "05/03/2024" gives 11. A text that does not
// fit is not cut short; nothing is written.
int CopyOut(const std::string& text, char* out, int size) {
    const int needed = static_cast<int>(text.size()) + 1;
    if (size == 0) {
        return needed;
    }
    if (!out || size < needed) {
        return 0;
    }
    std::memcpy(out, text.c_str(), static_cast<std::size_t>(needed));
    return needed;
}

SYSTEMTIME Now() {
    FILETIME utc;
    FILETIME local;
    SYSTEMTIME now;
    GetSystemTimeAsFileTime(&utc);
    FileTimeToLocalFileTime(&utc, &local);
    FileTimeToSystemTime(&local, &now);
    return now;
}

} // namespace

int GetDateFormat(DWORD, DWORD flags, const SYSTEMTIME* date, const char* format, char* out, int size) {
    static const char* const kDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
    const SYSTEMTIME d = date ? *date : Now();
    // These ranges keep the name tables from being read out of bounds. The day is not checked
    // against its month, and the weekday is taken as given rather than worked out, so the caller
    // must fill it in for "ddd" and "dddd".
    if (d.wMonth < 1 || d.wMonth > 12 || d.wDay < 1 || d.wDay > 31 || d.wDayOfWeek > 6) {
        return 0;
    }
    // A given picture wins over the flags. The short date's pointer stays valid because its string
    // is static.
    const char* picture = format ? format : (flags & DATE_LONGDATE) ? "dddd, MMMM d, yyyy" : ShortDatePicture().c_str();
    std::string text;
    Expand(picture, text, [&d](char letter, int run, std::string& t) {
        switch (letter) {
        case 'd':
            if (run >= 3) {
                const std::string name = kDays[d.wDayOfWeek];
                t += run == 3 ? name.substr(0, 3) : name;
                return true;
            }
            t += run == 1 ? std::to_string(d.wDay) : TwoDigits(d.wDay);
            return true;
        case 'M':
            if (run >= 3) {
                const std::string name = kMonths[d.wMonth - 1];
                t += run == 3 ? name.substr(0, 3) : name;
                return true;
            }
            t += run == 1 ? std::to_string(d.wMonth) : TwoDigits(d.wMonth);
            return true;
        case 'y':
            // One or two letters give two digits, three or more the whole year.
            t += run <= 2 ? TwoDigits(d.wYear) : std::to_string(d.wYear);
            return true;
        default: return false;
        }
    });
    return CopyOut(text, out, size);
}

int GetTimeFormat(DWORD, DWORD, const SYSTEMTIME* time, const char* format, char* out, int size) {
    const SYSTEMTIME t0 = time ? *time : Now();
    if (t0.wHour > 23 || t0.wMinute > 59 || t0.wSecond > 59) {
        return 0;
    }
    std::string text;
    Expand(format ? format : "hh:mm:ss tt", text, [&t0](char letter, int run, std::string& t) {
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const int hour12 = t0.wHour % 12 == 0 ? 12 : t0.wHour % 12;
        const bool pm = t0.wHour >= 12;
        switch (letter) {
        case 'h': t += run == 1 ? std::to_string(hour12) : TwoDigits(hour12); return true;
        case 'H': t += run == 1 ? std::to_string(t0.wHour) : TwoDigits(t0.wHour); return true;
        case 'm': t += run == 1 ? std::to_string(t0.wMinute) : TwoDigits(t0.wMinute); return true;
        case 's': t += run == 1 ? std::to_string(t0.wSecond) : TwoDigits(t0.wSecond); return true;
        case 't': t += run == 1 ? (pm ? "P" : "A") : (pm ? "PM" : "AM"); return true;
        default: return false;
        }
    });
    return CopyOut(text, out, size);
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
    if (!utc || !local) {
        return FALSE;
    }
    const struct timespec ts = win::TimespecFromFileTime(*utc);
    std::tm parts{};
    if (!localtime_r(&ts.tv_sec, &parts)) {
        return FALSE;
    }
    struct timespec shifted = ts;
    // The offset is the one in force at that moment, summer time included, not today's. In a zone
    // one hour ahead of UTC it adds 3600 seconds; the fraction of a second is kept.
    shifted.tv_sec += parts.tm_gmtoff;
    *local = win::FileTimeFromTimespec(shifted);
    return TRUE;
}
