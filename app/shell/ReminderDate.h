#pragma once

// The dates of the dated reminders. They are stored as eight digits "%04d%02d%02d". A stored date
// is read piece by piece (four, two and two characters, each as atol reads it), so a damaged value
// gives numbers that need not make a calendar date; such a date (month outside 1..12, a day the
// month does not have, a year outside 1..9999) counts as the empty date, which is earlier than
// every real date, as the zero date is.

#include <string>

namespace calyra {

// A date as the reminders store it: three numbers that need not be a real
// calendar date.
struct TReminderDate {
    long Year = 0;
    long Month = 0;
    long Day = 0;

    // True when the three numbers name a day of the calendar.
    bool IsReal() const;
    // A day count that orders real dates; every other date gives the
    // smallest count.
    long long DayNumber() const;
    // "%04d%02d%02d" of the three numbers.
    std::string Text() const;
    // The real date `days` days later (the empty date stays empty).
    TReminderDate AddDays(long days) const;
    // The same month and day in `year`; a day past the end of that month
    // (29 February in a common year) becomes its last day.
    TReminderDate InYear(long year) const;
};

bool operator<(const TReminderDate& a, const TReminderDate& b);
inline bool operator>=(const TReminderDate& a, const TReminderDate& b) {
    return !(a < b);
}

// The date stored as `text`: characters 1-4, 5-6 and 7-8, each read with
// atol; missing characters give 0.
TReminderDate ParseReminderDate(const std::string& text);

} // namespace calyra
