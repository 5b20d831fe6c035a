/*
 * Converts calendar dates to day numbers, weekdays and text, parses them from text and reads the
 * system's clock. DayNumber moves the origin of DaysFromCivil to 30 December 1899, and DayOfWeek
 * works from that number.
 */
#include "backup/service/LocalTime.h"

#include <cstdio>
#include <ctime>

namespace calyrabackup {

namespace {

// Days from 1 January 1970 of a proleptic Gregorian date.
long DaysFromCivil(long year, int month, int day) {
    // Years are counted from March, so a leap day comes last in its year; January and February
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yearOfEra = year - era * 400;
    const long dayOfYear = (153L * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days. For 1 January 1970 the year is 1969, the era 4 and
    // dayOfEra 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// 1 January 1970 counted from 30 December 1899.
constexpr long kUnixEpochDay = 25569;

} // namespace

int DayNumber(const LocalTime& time) {
    return static_cast<int>(DaysFromCivil(time.year, time.month, time.day) + kUnixEpochDay);
}

int DayOfWeek(const LocalTime& time) {
    // Day 0 was a Saturday.
    const int day = DayNumber(time);
    // Day 0 gives 13 % 7 + 1 = 7, Saturday, and day 1 gives 14 % 7 + 1 = 1, Sunday. The added 7
    // keeps the remainder of a negative day from going below zero.
    return ((day % 7) + 7 + 6) % 7 + 1;
}

std::string DateText(const LocalTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.year, time.month, time.day);
    return text;
}

std::optional<LocalTime> ParseLocalTime(const std::string& text) {
    LocalTime time;
    char separator = 0;
    char rest = 0;
    // Exactly seven conversions must succeed: fewer means a part is missing, and an eighth means
    // that text follows the seconds.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%c", &time.year, &time.month, &time.day,
                    &separator, &time.hour, &time.minute, &time.second, &rest) != 7)
        return std::nullopt;
    if ((separator != ' ' && separator != 'T') || time.month < 1 || time.month > 12 ||
        time.day < 1 || time.day > 31 || time.hour < 0 || time.hour > 23 || time.minute < 0 ||
        time.minute > 59 || time.second < 0 || time.second > 59)
        return std::nullopt;
    return time;
}

LocalTime SystemClock::Now() const {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

} // namespace calyrabackup
