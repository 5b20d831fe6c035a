/*
 * Converts reminder dates between stored text and three plain numbers, and does their calendar
 * arithmetic through std::chrono. Parsing accepts whatever it finds. IsReal then decides whether
 * the numbers name a day, and comparison and day arithmetic both depend on that answer. No error
 * is reported: a damaged date simply sorts first.
 */
#include "app/shell/ReminderDate.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace calyra {

namespace {

std::chrono::year_month_day CalendarDate(const TReminderDate& date) {
    return std::chrono::year_month_day{std::chrono::year{static_cast<int>(date.Year)},
                                       std::chrono::month{static_cast<unsigned>(date.Month)},
                                       std::chrono::day{static_cast<unsigned>(date.Day)}};
}

TReminderDate FromCalendar(const std::chrono::year_month_day& date) {
    return {static_cast<int>(date.year()), static_cast<long>(static_cast<unsigned>(date.month())),
            static_cast<long>(static_cast<unsigned>(date.day()))};
}

// atol of `length` characters from `start`; 0 when the text ends before.
long ReadPiece(const std::string& text, std::size_t start, std::size_t length) {
    // substr throws when start lies past the end, so short text is caught here: "202403" gives day
    // 0.
    if (start >= text.size()) {
        return 0;
    }
    return std::atol(text.substr(start, length).c_str());
}

} // namespace

bool TReminderDate::IsReal() const {
    // Tested on the longs, because std::chrono keeps month and day in narrower types where an
    // oversized number could wrap into a valid one.
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > 31) {
        return false;
    }
    return CalendarDate(*this).ok();
}

long long TReminderDate::DayNumber() const {
    if (!IsReal()) {
        // Days before 1970 count below zero, so 0 could not mark an unreal date; the smallest
        // value sorts before them all.
        return std::numeric_limits<long long>::min();
    }
    return std::chrono::sys_days(CalendarDate(*this)).time_since_epoch().count();
}

std::string TReminderDate::Text() const {
    char text[64];
    // Three longs need at most 60 characters, so even damaged numbers fit the buffer.
    std::snprintf(text, sizeof text, "%04ld%02ld%02ld", Year, Month, Day);
    return text;
}

TReminderDate TReminderDate::AddDays(long days) const {
    if (!IsReal()) {
        return *this;
    }
    return FromCalendar(std::chrono::year_month_day{std::chrono::sys_days(CalendarDate(*this)) +
                                                    std::chrono::days{days}});
}

TReminderDate TReminderDate::InYear(long year) const {
    TReminderDate moved{year, Month, Day};
    // Every month has 28 days, so only later days can need cutting: 20240229 moved to 2025 becomes
    // 20250228.
    if (year >= 1 && year <= 9999 && Month >= 1 && Month <= 12 && Day > 28 && !moved.IsReal()) {
        const std::chrono::year_month_day_last last{
            std::chrono::year{static_cast<int>(year)},
            std::chrono::month_day_last{std::chrono::month{static_cast<unsigned>(Month)}}};
        if (Day > static_cast<long>(static_cast<unsigned>(last.day()))) {
            moved.Day = static_cast<unsigned>(last.day());
        }
    }
    return moved;
}

bool operator<(const TReminderDate& a, const TReminderDate& b) {
    return a.DayNumber() < b.DayNumber();
}

TReminderDate ParseReminderDate(const std::string& text) {
    return {ReadPiece(text, 0, 4), ReadPiece(text, 4, 2), ReadPiece(text, 6, 2)};
}

} // namespace calyra
