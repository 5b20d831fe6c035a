#pragma once

// Local calendar time for the backup schedule, and the clock it comes from.
//
// Dates are counted as whole days since 30 December 1899 (day 0, a
// Saturday), the day numbers the schedule and the backup list store.

#include <optional>
#include <string>

namespace calyrabackup {

struct LocalTime {
    int year = 1899;
    int month = 12; // 1..12
    int day = 30;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Whole days since 30 December 1899.
int DayNumber(const LocalTime& time);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(const LocalTime& time);
// "yyyy-mm-dd".
std::string DateText(const LocalTime& time);
// "yyyy-mm-dd hh:mm:ss" (a blank or "T" between date and time); nothing
// when the text is not such a date and time.
std::optional<LocalTime> ParseLocalTime(const std::string& text);

// Where the worker takes the current local time from.
class BackupClock {
public:
    virtual ~BackupClock() = default;
    virtual LocalTime Now() const = 0;
};

// The computer's local time.
class SystemClock final : public BackupClock {
public:
    LocalTime Now() const override;
};

// Always the same time (tests).
class FixedClock final : public BackupClock {
public:
    explicit FixedClock(const LocalTime& time) : time_(time) {}
    LocalTime Now() const override { return time_; }
    void Set(const LocalTime& time) { time_ = time; }

private:
    LocalTime time_;
};

} // namespace calyrabackup
