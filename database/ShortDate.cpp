#include "database/ShortDate.h"

#include <clocale>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <mutex>

namespace {

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(const SYSTEMTIME& date) {
    if (date.wYear < 1601 || date.wYear > 9999 || date.wMonth < 1 || date.wMonth > 12)
        return false;
    return date.wDay >= 1 && date.wDay <= DaysInMonth(date.wYear, date.wMonth);
}

// The strftime pattern of the user's short date: the locale's date
// representation with the two-digit year widened to four digits, so a
// birth date text never loses its century. Read once per process.
const std::string& ShortDatePattern() {
    static std::string pattern;
    static std::once_flag once;
    std::call_once(once, [] {
        pattern = "%m/%d/%Y";
        locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
        if (user == static_cast<locale_t>(nullptr))
            return;
        const char* format = nl_langinfo_l(D_FMT, user);
        if (format != nullptr && *format != '\0') {
            std::string widened;
            for (const char* p = format; *p != '\0'; ++p) {
                if (p[0] == '%' && p[1] == 'y') {
                    widened += "%Y";
                    ++p;
                } else if (p[0] == '%' && p[1] == '%') {
                    widened += "%%";
                    ++p;
                } else {
                    widened += *p;
                }
            }
            pattern = widened;
        }
        freelocale(user);
    });
    return pattern;
}

} // namespace

bool FormatShortDate(const SYSTEMTIME& date, std::string& text) {
    if (!IsValidDate(date))
        return false;
    std::tm parts{};
    parts.tm_year = date.wYear - 1900;
    parts.tm_mon = date.wMonth - 1;
    parts.tm_mday = date.wDay;
    char buffer[64];
    const std::size_t length =
        std::strftime(buffer, sizeof buffer, ShortDatePattern().c_str(), &parts);
    if (length == 0)
        return false;
    text.assign(buffer, length);
    return true;
}
