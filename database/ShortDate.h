#pragma once

// Dates in the user's short date format, as patient records and the lists
// show them.

#include "platform/win/FileTime.h"
#include "shared/Export.h"

#include <string>

// Formats the year, month and day of `date` in the user's short date format
// (GetDateFormat's short date: the date order of the user's LC_TIME locale,
// always with a four-digit year). Returns false, leaving `text` unchanged, when the date is not a
// valid calendar date between the years 1601 and 9999.
CLY_EXPORT bool FormatShortDate(const SYSTEMTIME& date, std::string& text);
