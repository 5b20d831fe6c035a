#pragma once

// The birth date texts of patient records: month/day/year, where a
// two-digit year below 20 means 20xx and any other two-digit year 19xx.

#include <string_view>

namespace clyrdb {

struct BirthDateParts {
    bool yearFound = false;
    bool monthAndDayFound = false;
    int year = 0;
    int month = 0;
    int day = 0;
};

// Reads year, month and day from a text of the form month/day/year. The year
// is the number after the last '/'; month and day are found only when a
// second '/' precedes it. At most the first 99 characters are examined.
BirthDateParts ReadBirthDateText(std::string_view text);

} // namespace clyrdb
