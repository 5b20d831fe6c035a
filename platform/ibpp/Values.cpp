/*
 * Implements date, time and timestamp values as plain integers: a day number and a count of
 * ten-thousandths of a second since midnight. Setters validate before storing, so a rejected value
 * leaves the old one in place. Calendar conversion goes through days relative to 1 January 1970,
 * shifted by kEpochShift to the stored numbering. Timestamp combines both halves by inheritance.
 */
#include "platform/ibpp/ibpp.h"

#include <ctime>

namespace IBPP {
namespace {

// Day 1 is 1 January 1900; civil-calendar arithmetic on the proleptic
// Gregorian calendar.
constexpr int kEpochShift = 25568; // days from 31 Dec 1899 to 1 Jan 1970
// 864,000,000, which fits a 32-bit int; valid times stop one below it.
constexpr int kTicksPerDay = 24 * 3600 * 10000;

int DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, which puts the leap day at the very end of a year. January and
    // February therefore belong to the previous year.
    y -= m <= 2 ? 1 : 0;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Day within the March-based year, from 0. The 153 is the length of five months from March:
    // April 1 gives (153 * 1 + 2) / 5 = 31.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the days in 400 years, and 719468 moves day 0 to 1 January 1970. For 1 March 2000,
    // era is 5 and doe is 0, giving 730485 - 719468 = 11017.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int z, int& y, int& m, int& d) {
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    // Takes out leap days before dividing by 365. For doe 1460, a 29 February, 1459 / 365 gives
    // year 3, where a plain division would give 4.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool ValidCivil(int y, int m, int d) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table below.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) {
        return false;
    }
    return d <= lengths[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
}

std::tm LocalNow(long& nanoseconds) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Comes from the same clock reading as the calendar fields, so fraction and second belong
    // together.
    nanoseconds = now.tv_nsec;
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return local;
}

} // namespace

// ---------------------------------------------------------------- Date

Date::Date() : date_(MinDate - 1) {}

Date::Date(int dt) : Date() {
    SetDate(dt);
}

Date::Date(int year, int month, int day) : Date() {
    SetDate(year, month, day);
}

void Date::Today() {
    long ns = 0;
    const std::tm local = LocalNow(ns);
    SetDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

void Date::SetDate(int dt) {
    if (dt < MinDate || dt > MaxDate) {
        throw LogicException("Date::SetDate", "Invalid date.");
    }
    date_ = dt;
}

void Date::SetDate(int year, int month, int day) {
    if (!ValidCivil(year, month, day)) {
        throw LogicException("Date::SetDate", "Invalid date.");
    }
    date_ = DaysFromCivil(year, month, day) + kEpochShift;
}

void Date::GetDate(int& year, int& month, int& day) const {
    if (!IsValid()) {
        throw LogicException("Date::GetDate", "Invalid date.");
    }
    CivilFromDays(date_ - kEpochShift, year, month, day);
}

void Date::Clear() {
    date_ = MinDate - 1;
}

bool Date::IsValid() const {
    return date_ >= MinDate && date_ <= MaxDate;
}

// ---------------------------------------------------------------- Time

Time::Time() : time_(0) {}

Time::Time(int tm) : Time() {
    SetTime(tm);
}

Time::Time(int hour, int minute, int second, int tenthousandths) : Time() {
    SetTime(hour, minute, second, tenthousandths);
}

void Time::Now() {
    long ns = 0;
    const std::tm local = LocalNow(ns);
    // The clock may report second 60 for a leap second, which SetTime would reject, so it is held
    // at 59. Dividing nanoseconds by 100000 gives 0 to 9999.
    SetTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
            static_cast<int>(ns / 100000));
}

void Time::SetTime(int tm) {
    if (tm < 0 || tm >= kTicksPerDay) {
        throw LogicException("Time::SetTime", "Invalid time.");
    }
    time_ = tm;
}

void Time::SetTime(int hour, int minute, int second, int tenthousandths) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        tenthousandths < 0 || tenthousandths > 9999) {
        throw LogicException("Time::SetTime", "Invalid time.");
    }
    // 13:45:30 with 1234 ten-thousandths is 49530 seconds, stored as 495301234.
    time_ = ((hour * 60 + minute) * 60 + second) * 10000 + tenthousandths;
}

void Time::GetTime(int& hour, int& minute, int& second) const {
    int tenthousandths = 0;
    GetTime(hour, minute, second, tenthousandths);
}

void Time::GetTime(int& hour, int& minute, int& second, int& tenthousandths) const {
    // Undoes SetTime by peeling off the smallest unit first.
    int t = time_;
    tenthousandths = t % 10000;
    t /= 10000;
    second = t % 60;
    t /= 60;
    minute = t % 60;
    hour = t / 60;
}

void Time::Clear() {
    // Zero is also midnight, so a cleared time cannot be told from a real one.
    time_ = 0;
}

// ---------------------------------------------------------------- Timestamp

Timestamp::Timestamp() = default;

Timestamp::Timestamp(int year, int month, int day) : Date(year, month, day) {}

Timestamp::Timestamp(int year, int month, int day, int hour, int minute, int second,
                     int tenthousandths)
    : Date(year, month, day), Time(hour, minute, second, tenthousandths) {}

void Timestamp::Now() {
    long ns = 0;
    // Both halves come from one reading, so midnight cannot fall between date and time.
    const std::tm local = LocalNow(ns);
    SetDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    SetTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
            static_cast<int>(ns / 100000));
}

void Timestamp::Clear() {
    Date::Clear();
    Time::Clear();
}

// ---------------------------------------------------------------- User

void User::clear() {
    *this = User();
}

} // namespace IBPP
