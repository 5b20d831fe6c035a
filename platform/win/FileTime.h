#pragma once

// FILETIME helpers: the unsigned 64-bit count of 100 ns intervals since
// 1601-01-01 (UTC), split into two 32-bit halves.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <cstdint>
#include <ctime>

namespace win {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;

constexpr std::uint64_t FileTimeToUInt64(const FILETIME& ft) {
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

constexpr FILETIME UInt64ToFileTime(std::uint64_t value) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return ft;
}

// From a POSIX time (seconds and nanoseconds since 1970). Times before 1601
// clamp to 0.
CLY_EXPORT FILETIME FileTimeFromTimespec(const struct timespec& ts);
// To a POSIX time.
CLY_EXPORT struct timespec TimespecFromFileTime(const FILETIME& ft);

} // namespace win

// Calendar fields of a FILETIME, as Windows gives them.
struct SYSTEMTIME {
    WORD wYear = 0;
    WORD wMonth = 0;     // 1..12
    WORD wDayOfWeek = 0; // 0 = Sunday
    WORD wDay = 0;       // 1..31
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};

// The current time (UTC).
CLY_EXPORT void GetSystemTimeAsFileTime(FILETIME* ft);
// -1, 0 or 1 as a is earlier than, equal to or later than b.
CLY_EXPORT LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
// FALSE for a time past year 30827 or an invalid date.
CLY_EXPORT BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);
CLY_EXPORT BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
