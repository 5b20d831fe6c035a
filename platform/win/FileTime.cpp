/*
 * Converts FILETIME values to and from POSIX times and calendar fields, with the 64-bit count of
 * 100 ns ticks as the common form. The calendar conversions split that count into days and
 * milliseconds of the day, and work out the date in 400-year cycles of 146097 days whose years
 * begin in March. That puts the leap day at the end of a year, so month lengths follow one
 * formula.
 */
#include "platform/win/FileTime.h"

#include <chrono>

namespace win {

FILETIME FileTimeFromTimespec(const struct timespec& ts) {
    // Anything finer than 100 ns is dropped.
    const std::int64_t ticks = static_cast<std::int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
    const std::int64_t value = ticks + static_cast<std::int64_t>(kFileTimeUnixEpoch);
    return UInt64ToFileTime(value < 0 ? 0 : static_cast<std::uint64_t>(value));
}

struct timespec TimespecFromFileTime(const FILETIME& ft) {
    // For a time before 1970 the unsigned difference wraps, and the cast turns it into the
    // negative count that is meant.
    const std::int64_t ticks =
        static_cast<std::int64_t>(FileTimeToUInt64(ft) - kFileTimeUnixEpoch);
    struct timespec ts {};
    std::int64_t seconds = ticks / 10000000;
    std::int64_t rest = ticks % 10000000;
    // Division rounds toward zero, but the nanoseconds must not be negative. One tick before 1970
    // gives rest -1, which becomes second -1 with 999999900 ns.
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>(rest * 100);
    return ts;
}

} // namespace win

namespace {

// Days from 1601-01-01 to the civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days since 1 March: 1 January gives (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t daysFrom1970 = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    return daysFrom1970 + 134774; // 1601-01-01 .. 1970-01-01
}

bool IsLeap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

} // namespace

void GetSystemTimeAsFileTime(FILETIME* ft) {
    if (!ft) {
        return;
    }
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    *ft = win::FileTimeFromTimespec(ts);
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
    const std::uint64_t x = win::FileTimeToUInt64(*a);
    // The values are compared, not subtracted, because a 64-bit difference may not fit a LONG.
    // Both pointers must be valid.
    const std::uint64_t y = win::FileTimeToUInt64(*b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st) {
    if (!ft || !st) {
        return FALSE;
    }
    const std::uint64_t value = win::FileTimeToUInt64(*ft);
    if (value >= 0x8000000000000000ULL) {
        return FALSE;
    }
    // Ticks below a millisecond are lost here, so converting back may give a slightly earlier
    // time.
    const std::uint64_t ms = value / 10000;
    std::int64_t days = static_cast<std::int64_t>(ms / 86400000ULL);
    const std::uint64_t msOfDay = ms % 86400000ULL;
    // Civil date from days since 1970 (shifted from 1601).
    const std::int64_t z = days - 134774 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days before dividing by 365. For 1970-01-01 doe is 135080,
    // which gives year 369 of the cycle, day 306 and mp 10: January, with the year raised by one
    // below.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    st->wYear = static_cast<WORD>(y + (m <= 2));
    st->wMonth = static_cast<WORD>(m);
    st->wDay = static_cast<WORD>(d);
    st->wDayOfWeek = static_cast<WORD>((days + 1) % 7); // 1601-01-01 was a Monday
    st->wHour = static_cast<WORD>(msOfDay / 3600000);
    st->wMinute = static_cast<WORD>((msOfDay / 60000) % 60);
    st->wSecond = static_cast<WORD>((msOfDay / 1000) % 60);
    st->wMilliseconds = static_cast<WORD>(msOfDay % 1000);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
    if (!st || !ft) {
        return FALSE;
    }
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The weekday is not looked at. The lower year limit keeps the day count from going negative.
    if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 ||
        st->wDay < 1 || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 ||
        st->wMilliseconds > 999) {
        return FALSE;
    }
    // February gains a day in leap years: 29 in 2000, 28 in 1900.
    const unsigned monthDays = kDays[st->wMonth - 1] + (st->wMonth == 2 && IsLeap(st->wYear));
    if (st->wDay > monthDays) {
        return FALSE;
    }
    const std::int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay);
    const std::uint64_t ms = static_cast<std::uint64_t>(days) * 86400000ULL +
                             st->wHour * 3600000ULL + st->wMinute * 60000ULL +
                             st->wSecond * 1000ULL + st->wMilliseconds;
    *ft = win::UInt64ToFileTime(ms * 10000);
    return TRUE;
}
