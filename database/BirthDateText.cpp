/*
 * Splits a date text from its right end, so the year is found even when month and day are missing.
 */
#include "database/BirthDateText.h"

#include "database/DecimalText.h"

namespace clyrdb {

BirthDateParts ReadBirthDateText(std::string_view text) {
    BirthDateParts parts;
    text = text.substr(0, 99);
    const std::size_t lastSlash = text.rfind('/');
    if (lastSlash == std::string_view::npos)
        return parts;

    const std::string_view yearText = text.substr(lastSlash + 1);
    parts.year = ReadLeadingDecimal(yearText);
    // Decided by text length, not value: "19" gives 2019, "20" gives 1920, "5" stays 5.
    if (yearText.size() == 2)
        parts.year += parts.year < 20 ? 2000 : 1900;
    parts.yearFound = true;

    const std::string_view monthAndDay = text.substr(0, lastSlash);
    const std::size_t daySlash = monthAndDay.rfind('/');
    if (daySlash == std::string_view::npos)
        return parts;
    parts.day = ReadLeadingDecimal(monthAndDay.substr(daySlash + 1));
    // Reading stops at the first slash, so "3/14" yields month 3.
    parts.month = ReadLeadingDecimal(monthAndDay);
    parts.monthAndDayFound = true;
    return parts;
}

} // namespace clyrdb
