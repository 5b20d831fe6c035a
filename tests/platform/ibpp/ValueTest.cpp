// Date, time and timestamp values, the handle type and the exceptions.

#include "platform/ibpp/ibpp.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// These tests check the value types, the handles and the exceptions without opening a database.
// Dates and times are converted from parts to a single number and back, and values outside the
// calendar or the day must throw LogicException. Handles are tested for refusing use while empty
// and for sharing one object between copies, and exceptions for keeping their details when caught
// through a base class.
TEST(IbppDateTest, DayNumbersFollowTheCalendar) {
    struct Case {
        int year, month, day, number;
    };
    // Day 1 is 1 January 1900, and earlier dates count down from there through 0. For 1 March 1900
    // that gives 31 + 28 + 1 = 60.
    const Case cases[] = {
        {1900, 1, 1, 1},          {1899, 12, 31, 0},
        {1900, 3, 1, 60}, // 1900 has no 29 February
        {2000, 2, 29, 36584},     {2011, 3, 7, 40608},
        {1, 1, 1, IBPP::MinDate}, {9999, 12, 31, IBPP::MaxDate},
    };
    for (const Case& c : cases) {
        IBPP::Date date(c.year, c.month, c.day);
        EXPECT_EQ(c.number, date.GetDate()) << c.year << "-" << c.month << "-" << c.day;
        int y = 0, m = 0, d = 0;
        IBPP::Date(c.number).GetDate(y, m, d);
        EXPECT_EQ(c.year, y);
        EXPECT_EQ(c.month, m);
        EXPECT_EQ(c.day, d);
    }
}

TEST(IbppDateTest, InvalidDatesAreRefused) {
    struct Case {
        int year, month, day;
    };
    // 1900 is no leap year because a century must be divisible by 400, and 2012 is one but still
    // has no 30 February. The others break the lower or upper limit of a part.
    const Case cases[] = {{0, 0, 0},     {2011, 2, 29}, {1900, 2, 29}, {2012, 2, 30},
                          {2011, 13, 1}, {2011, 4, 31}, {10000, 1, 1}, {2011, 1, 0}};
    for (const Case& c : cases) {
        EXPECT_THROW(IBPP::Date(c.year, c.month, c.day), IBPP::LogicException)
            << c.year << "-" << c.month << "-" << c.day;
    }
    EXPECT_THROW(IBPP::Date(IBPP::MaxDate + 1), IBPP::LogicException);
    // A real 29 February has to pass, which shows that the refusals above depend on the year.
    EXPECT_NO_THROW(IBPP::Date(2012, 2, 29));
}

TEST(IbppDateTest, ClearedDateHasNoCalendarDate) {
    IBPP::Date date;
    EXPECT_FALSE(date.IsValid());
    int y = 0, m = 0, d = 0;
    EXPECT_THROW(date.GetDate(y, m, d), IBPP::LogicException);
}

TEST(IbppDateTest, TodayIsTheLocalDate) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r counts years from 1900 and months from 0, hence the additions when the expected
    // date is built.
    localtime_r(&now, &local);
    IBPP::Date today;
    today.Today();
    int y = 0, m = 0, d = 0;
    today.GetDate(y, m, d);
    // Around midnight the two readings may straddle a day.
    const IBPP::Date expected(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    EXPECT_LE(std::abs(today.GetDate() - expected.GetDate()), 1);
}

TEST(IbppTimeTest, PartsRoundTrip) {
    IBPP::Time time(23, 59, 58, 9999);
    // Time is held in ten-thousandths of a second since midnight: 86398 seconds and 9999 parts
    // make 863989999.
    EXPECT_EQ(((23 * 60 + 59) * 60 + 58) * 10000 + 9999, time.GetTime());
    int h = 0, m = 0, s = 0, t = 0;
    time.GetTime(h, m, s, t);
    EXPECT_EQ(23, h);
    EXPECT_EQ(59, m);
    EXPECT_EQ(58, s);
    EXPECT_EQ(9999, t);
    EXPECT_THROW(IBPP::Time(24, 0, 0), IBPP::LogicException);
    EXPECT_THROW(IBPP::Time(0, 60, 0), IBPP::LogicException);
    // A full day is 864000000 units, the first number past the last valid time of 863999999.
    EXPECT_THROW(IBPP::Time(24 * 3600 * 10000), IBPP::LogicException);
}

TEST(IbppTimestampTest, OrdersByDateThenTime) {
    // The earlier date has the later hour, so a comparison that looked at the time first would get
    // this pair wrong.
    const IBPP::Timestamp early(2011, 3, 7, 23, 0, 0);
    const IBPP::Timestamp late(2011, 3, 8, 1, 0, 0);
    EXPECT_LT(early, late);
    EXPECT_GT(late, early);
    EXPECT_LT(IBPP::Timestamp(2011, 3, 7, 1, 0, 0), early);
    EXPECT_EQ(early, IBPP::Timestamp(2011, 3, 7, 23, 0, 0));
    EXPECT_NE(early, IBPP::Timestamp(2011, 3, 7, 23, 0, 1));
}

TEST(IbppVersionTest, AcceptsOnlyItsOwnVersion) {
    EXPECT_TRUE(IBPP::CheckVersion(0x02050301));
    // A difference of one in the lowest digit is enough for refusal, even for an older number.
    EXPECT_FALSE(IBPP::CheckVersion(0x02050300));
}

TEST(IbppHandleTest, EmptyHandleIsRefusedNotDereferenced) {
    IBPP::Database db;
    EXPECT_TRUE(db == nullptr);
    // An empty handle throws both when used through the arrow and when passed to a factory.
    EXPECT_THROW(db->Connect(), IBPP::LogicException);
    EXPECT_THROW(IBPP::TransactionFactory(db), IBPP::LogicException);
}

TEST(IbppHandleTest, CopiesShareOneObject) {
    // Making the object does not open the file, so a path that need not exist will do.
    IBPP::Database a = IBPP::DatabaseFactory("", "/nowhere.fdb", "SYSDBA");
    IBPP::Database b = a;
    EXPECT_TRUE(a == b);
    EXPECT_STREQ("/nowhere.fdb", b->DatabaseName());
    // Clearing one handle empties that handle only; b still holds the object and can read its user
    // name.
    a.clear();
    EXPECT_TRUE(a == nullptr);
    EXPECT_STREQ("SYSDBA", b->Username());
}

TEST(IbppExceptionTest, ReportsCarryOriginMessageAndCodes) {
    const IBPP::SQLException e("Statement::Prepare", "Table unknown\nT", -204, 335544569);
    EXPECT_STREQ("Statement::Prepare", e.Origin());
    EXPECT_STREQ("Table unknown\nT", e.ErrorMessage());
    EXPECT_EQ(-204, e.SqlCode());
    EXPECT_EQ(335544569, e.EngineCode());
    const std::string report = e.what();
    EXPECT_NE(std::string::npos, report.find("Statement::Prepare"));
    // Only the first line of the message is searched for, which leaves what() free to lay out the
    // line break as it likes.
    EXPECT_NE(std::string::npos, report.find("Table unknown"));
    EXPECT_NE(std::string::npos, report.find("-204"));
    EXPECT_NE(std::string::npos, report.find("335544569"));

    // WrongType must be catchable as LogicException, and catching by reference keeps its message
    // whole.
    try {
        throw IBPP::WrongType("Statement::Set", "Incompatible types");
    } catch (const IBPP::LogicException& caught) {
        EXPECT_STREQ("Incompatible types", caught.ErrorMessage());
    }
}

} // namespace
