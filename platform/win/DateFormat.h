#pragma once

// Dates and times as text in the user's formats, with the Windows calls'
// shape: GetDateFormat (the short date of the user's LC_TIME locale, or a
// date picture such as "MM/dd/yyyy") and GetTimeFormat (a time picture
// such as "hh':'mm tt"). Also the conversion of a FILETIME to local time.

#include "platform/win/FileTime.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

constexpr DWORD LOCALE_USER_DEFAULT = 0x0400;
constexpr DWORD DATE_SHORTDATE = 0x00000001;
constexpr DWORD DATE_LONGDATE = 0x00000002;
constexpr DWORD TIME_NOSECONDS = 0x00000002; // the pictures decide what is shown

// Writes the date (or the current date when `date` is null) into `out`
// with its terminating zero and returns the characters written including
// the zero; 0 when it does not fit or the date is invalid. A null `format`
// takes the user's short date (the locale's date order with a four-digit
// year); with DATE_LONGDATE the long date "dddd, MMMM d, yyyy". Pictures:
// d, dd, ddd, dddd (weekday name), M, MM, MMM, MMMM (month name), yy, yyyy,
// and text in single quotes; names are English.
CLY_EXPORT int GetDateFormat(DWORD locale, DWORD flags, const SYSTEMTIME* date, const char* format,
                             char* out, int size);
// As GetDateFormat for times. Pictures: h, hh (12-hour), H, HH, m, mm,
// s, ss, t ("A"/"P"), tt ("AM"/"PM"), and text in single quotes. A null
// `format` gives "hh:mm:ss tt".
CLY_EXPORT int GetTimeFormat(DWORD locale, DWORD flags, const SYSTEMTIME* time, const char* format,
                             char* out, int size);

// The local time (the time zone of the process) of a UTC FILETIME.
CLY_EXPORT BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
