// Dates and times as text (GetDateFormat, GetTimeFormat) and local times.

#include "platform/win/DateFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// The default arguments let a test that is only about a date leave out the time, which is then
// midnight.
SYSTEMTIME At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    SYSTEMTIME t;
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    return t;
}

std::string Time(const SYSTEMTIME& t, const char* picture) {
    char text[64] = {};
    return GetTimeFormat(LOCALE_USER_DEFAULT, 0, &t, picture, text, sizeof text) > 0 ? text : "<none>";
}

std::string Date(const SYSTEMTIME& t, const char* picture) {
    char text[64] = {};
    return GetDateFormat(LOCALE_USER_DEFAULT, 0, &t, picture, text, sizeof text) > 0 ? text : "<none>";
}

} // namespace

// Text in single quotes is copied as it stands, and a doubled quote inside it is one apostrophe,
// so 'o''clock' gives o'clock. On the twelve-hour clock hour 0 shows as 12 AM and hour 12 as 12
// PM. A single h, m or t drops the leading zero or the second letter.
TEST(DateFormatTest, TimePicturesOfTwelveAndTwentyFourHours) {
    struct Case {
        SYSTEMTIME time;
        const char* picture;
        const char* expected;
    } cases[] = {
        {At(2024, 5, 14, 9, 30), "hh':'mm tt", "09:30 AM"},
        {At(2024, 5, 14, 0, 5), "hh':'mm tt", "12:05 AM"},
        {At(2024, 5, 14, 12, 0), "hh':'mm tt", "12:00 PM"},
        {At(2024, 5, 14, 23, 59, 7), "H:mm:ss t", "23:59:07 P"},
        {At(2024, 5, 14, 7, 8, 9), "h 'o''clock' m", "7 o'clock 8"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Time(c.time, c.picture), c.expected) << c.picture;
    }
}

TEST(DateFormatTest, DatePicturesAndTheShortDate) {
    const SYSTEMTIME day = At(2024, 5, 4);
    EXPECT_EQ(Date(day, "MM/dd/yyyy"), "05/04/2024");
    EXPECT_EQ(Date(day, "M/d/yy"), "5/4/24");
    // The user's short date holds the day, the month and the four-digit year.
    const std::string shortDate = Date(day, nullptr);
    // Order and separators depend on the user's locale, so only the parts are looked for.
    EXPECT_NE(shortDate.find("2024"), std::string::npos) << shortDate;
    EXPECT_NE(shortDate.find('4'), std::string::npos) << shortDate;
    EXPECT_NE(shortDate.find('5'), std::string::npos) << shortDate;
}

TEST(DateFormatTest, RefusesInvalidTimesAndShortBuffers) {
    char text[4] = {};
    const SYSTEMTIME noon = At(2024, 5, 14, 12, 0);
    // "12:00 PM" takes 8 characters and a terminating zero, 9 in all, and the buffer has 4.
    EXPECT_EQ(GetTimeFormat(LOCALE_USER_DEFAULT, 0, &noon, "hh':'mm tt", text, sizeof text), 0);
    // Size 0 asks for the size needed, terminating zero included.
    EXPECT_EQ(GetTimeFormat(LOCALE_USER_DEFAULT, 0, &noon, "hh':'mm tt", nullptr, 0), 9);
    // Hours end at 23 and months at 12; one past either is refused, even though the picture is
    // valid.
    EXPECT_EQ(Time(At(2024, 5, 14, 24, 0), "hh"), "<none>");
    EXPECT_EQ(Date(At(2024, 13, 1), "MM"), "<none>");
}

TEST(DateFormatTest, LocalTimeFollowsTheTimeZone) {
    const char* saved = std::getenv("TZ");
    // Copied before TZ is changed, as setenv may invalidate the text getenv pointed to. From here
    // on the old pointer only tells whether TZ was set.
    const std::string previous = saved ? saved : "";
    ::setenv("TZ", "CET-1", 1);
    ::tzset();
    // In a POSIX TZ rule the offset counts westwards, so CET-1 is one hour ahead of UTC: 12:00 UTC
    // shows as 13:00.
    SYSTEMTIME noon = At(2024, 1, 10, 12, 0);
    FILETIME utc;
    FILETIME local;
    ASSERT_TRUE(SystemTimeToFileTime(&noon, &utc));
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    SYSTEMTIME shown;
    ASSERT_TRUE(FileTimeToSystemTime(&local, &shown));
    EXPECT_EQ(shown.wHour, 13);
    EXPECT_EQ(shown.wMinute, 0);
    if (saved) {
        ::setenv("TZ", previous.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    EXPECT_FALSE(FileTimeToLocalFileTime(nullptr, &local));
}
