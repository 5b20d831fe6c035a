/*
 * Checks the date against the Gregorian calendar before the system formats it, and writes the
 * caller's text only on success.
 */
#include "database/ShortDate.h"

#include "platform/win/DateFormat.h"

namespace {

bool IsLeapYear(int year) {
    // 1900 is not a leap year, 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1 to 12, which IsValidDate checks first.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(const SYSTEMTIME& date) {
    if (date.wYear < 1601 || date.wYear > 9999 || date.wMonth < 1 || date.wMonth > 12)
        return false;
    return date.wDay >= 1 && date.wDay <= DaysInMonth(date.wYear, date.wMonth);
}

} // namespace

bool FormatShortDate(const SYSTEMTIME& date, std::string& text) {
    if (!IsValidDate(date))
        return false;
    char buffer[64];
    const int written =
        GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr, buffer, sizeof buffer);
    // The count includes the terminating null, so 11 means ten characters and 1 an empty text.
    if (written <= 1)
        return false;
    text.assign(buffer, static_cast<std::size_t>(written - 1));
    return true;
}
