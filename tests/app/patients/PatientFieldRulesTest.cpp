// The keystroke filters, the control-character check, month names in the
// date box and reading the date box in the user's date order.

#include "app/patients/PatientFieldRules.h"
#include "tests/support/EnvironmentScope.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace calyra;

// A filter gives back the character to put in the box, or 0 when the key is to be dropped.
TEST(PatientFieldRulesTest, NameGenderAndIdFilters) {
    struct Case {
        char key;
        char name, strictName, gender, id;
    };
    // Backspace passes all four filters, or the boxes could not be corrected. The strict name
    // filter differs from the plain one in refusing the apostrophe and the hyphen. The ID filter
    // also lets through digits, the semicolon and the byte E9, but no blank.
    const Case cases[] = {
        {'a', 'A', 'A', 0, 'A'},   {'Z', 'Z', 'Z', 0, 'Z'},   {'m', 'M', 'M', 'M', 'M'},
        {'f', 'F', 'F', 'F', 'F'}, {'\'', '\'', 0, 0, '\''},  {'-', '-', 0, 0, '-'},
        {' ', 0, 0, 0, 0},         {'7', 0, 0, 0, '7'},       {'\t', 0, 0, 0, 0},
        {'\n', 0, 0, 0, 0},        {'\xE9', 0, 0, 0, '\xE9'}, {'\b', '\b', '\b', '\b', '\b'},
        {';', 0, 0, 0, ';'},       {'\x01', 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Going through unsigned char shows the byte E9 as 233; where char is signed it would show
        // as -23.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.key)));
        EXPECT_EQ(FilterNameKey(c.key), c.name);
        EXPECT_EQ(FilterStrictNameKey(c.key), c.strictName);
        EXPECT_EQ(FilterGenderKey(c.key), c.gender);
        EXPECT_EQ(FilterIdKey(c.key), c.id);
    }
}

TEST(PatientFieldRulesTest, ControlCharactersAreFoundAndBlanked) {
    // C9 is an accented letter in code page 1252. Where char is signed it is a negative number,
    // and it still must not be taken for a control character.
    EXPECT_FALSE(HasControlCharacter("MARY-ANN O'NEIL \xC9"));
    EXPECT_TRUE(HasControlCharacter("ANN\r\n42\tPatID: X"));
    // The length is given because the text holds a zero byte; without it the string would end
    // after the A and the test would prove nothing.
    EXPECT_TRUE(HasControlCharacter(std::string("A\0B", 3)));
    EXPECT_TRUE(HasControlCharacter("A\x7F"));
    // One blank for each control character: CR and LF give two, the tab gives one, and the text
    // keeps its length.
    EXPECT_EQ(WithoutControlCharacters("ANN\r\nX\tY"), "ANN  X Y");
}

TEST(PatientFieldRulesTest, MonthNameDatesAreWrittenInTheDatePictureOrRefused) {
    using S = MonthNameStatus;
    struct Case {
        const char* typed;
        const char* picture;
        S status;
        const char* converted; // the text as typed unless converted
    };
    // A number above 31 cannot be a day, so in 12-JAN-60 the 60 is the year, 1960, while a year of
    // 10 becomes 2010. In "10 jan 10" both readings give the same date, so it is not ambiguous. In
    // "40 feb 70" neither number can be the day. 2000 is a leap year and 1900 is not.
    const Case cases[] = {
        // A four-digit year leaves one reading, whatever the order.
        {"12-JAN-1960", "MM/dd/yyyy", S::Converted, "01/12/1960"},
        {"12-JAN-1960", "dd.MM.yyyy", S::Converted, "12.01.1960"},
        {"12-JAN-1960", "yyyy-MM-dd", S::Converted, "1960-01-12"},
        {"3 february 1971", "MM/dd/yyyy", S::Converted, "02/03/1971"},
        {"3 February 1971", "dd/MM/yyyy", S::Converted, "03/02/1971"},
        {"Sept 9, 1999", "MM/dd/yyyy", S::Converted, "09/09/1999"},
        {"1960 jan 12", "dd.MM.yyyy", S::Converted, "12.01.1960"},
        {"12-JAN-60", "MM/dd/yyyy", S::Converted, "01/12/1960"},
        {"29 feb 2000", "dd.MM.yyyy", S::Converted, "29.02.2000"},
        {"10 jan 10", "MM/dd/yyyy", S::Converted, "01/10/2010"},
        // Both numbers could be the day: the order decides where the month
        // name stands in it, else the date is refused.
        {"12-JAN-10", "dd.MM.yyyy", S::Converted, "12.01.2010"},
        {"10-JAN-12", "yyyy-MM-dd", S::Converted, "2010-01-12"},
        {"JAN 12 10", "MM/dd/yyyy", S::Converted, "01/12/2010"},
        {"12-JAN-10", "MM/dd/yyyy", S::Ambiguous, "12-JAN-10"},
        {"JAN 12 10", "dd.MM.yyyy", S::Ambiguous, "JAN 12 10"},
        // Words that name no month, a missing or extra number, no such day.
        {"14 XYZ 1980", "MM/dd/yyyy", S::Invalid, "14 XYZ 1980"},
        {"14 JA 1980", "MM/dd/yyyy", S::Invalid, "14 JA 1980"},
        {"14 JANX 1980", "MM/dd/yyyy", S::Invalid, "14 JANX 1980"},
        {"JAN 1980", "MM/dd/yyyy", S::Invalid, "JAN 1980"},
        {"1 JAN 2 1980", "MM/dd/yyyy", S::Invalid, "1 JAN 2 1980"},
        {"1 JAN FEB 1980", "MM/dd/yyyy", S::Invalid, "1 JAN FEB 1980"},
        {"30 feb 1980", "MM/dd/yyyy", S::Invalid, "30 feb 1980"},
        {"29 feb 1900", "MM/dd/yyyy", S::Invalid, "29 feb 1900"},
        {"40 feb 70", "MM/dd/yyyy", S::Invalid, "40 feb 70"},
        {"12_JAN_1960", "MM/dd/yyyy", S::Invalid, "12_JAN_1960"},
        {"12-01-1960", "MM/dd/yyyy", S::NoMonthName, "12-01-1960"},
        {"", "MM/dd/yyyy", S::NoMonthName, ""},
    };
    for (const Case& c : cases) {
        // The picture is passed in, so these cases do not depend on the locale.
        const MonthNameDate date = ConvertMonthNames(c.typed, c.picture);
        EXPECT_EQ(date.status, c.status) << c.typed << " in " << c.picture;
        EXPECT_EQ(date.text, c.converted) << c.typed << " in " << c.picture;
    }
}

TEST(PatientFieldRulesTest, AMonthNameDateIsReadBackAsTheSameDate) {
    // The C locale's short date is month/day/year; the day comes first in
    // the typed text and must not be taken for the month.
    calytest::EnvironmentScope locale("LC_ALL", "C");
    // Without a picture the order comes from the user's locale, the same one ParseShortDateText
    // reads by.
    const MonthNameDate converted = ConvertMonthNames("12-JAN-1960");
    ASSERT_EQ(converted.status, MonthNameStatus::Converted);
    SYSTEMTIME date{};
    // 12 and 1 are both possible months, so a swapped order would not be refused: it would quietly
    // give 1 December. Only comparing the parts below shows it.
    ASSERT_TRUE(ParseShortDateText(converted.text, date)) << converted.text;
    EXPECT_EQ(date.wYear, 1960);
    EXPECT_EQ(date.wMonth, 1);
    EXPECT_EQ(date.wDay, 12);
}

TEST(PatientFieldRulesTest, DatesAreReadInTheUsersOrderAndImpossibleOnesRefused) {
    // The C locale's short date is month/day/year.
    calytest::EnvironmentScope locale("LC_ALL", "C");
    struct Case {
        const char* text;
        bool valid;
        int year, month, day;
    };
    // Slash, hyphen and blank all part the numbers. There have to be three of them, with a year of
    // no more than four digits; 60 is read as 1960. Month 0 and month 13 are refused, as are days
    // the month does not have.
    const Case cases[] = {
        {"02/03/1971", true, 1971, 2, 3},
        {"2-3-1971", true, 1971, 2, 3},
        {"12 31 1999", true, 1999, 12, 31},
        {"02/29/2000", true, 2000, 2, 29},
        {"02/29/1900", false, 0, 0, 0},
        {"02/30/1980", false, 0, 0, 0},
        {"13/01/1980", false, 0, 0, 0},
        {"00/10/1980", false, 0, 0, 0},
        {"1/1", false, 0, 0, 0},
        {"1/1/1/1", false, 0, 0, 0},
        {"1/1/19800", false, 0, 0, 0},
        {"JAN/1/1980", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"1/2/60", true, 1960, 1, 2},
    };
    for (const Case& c : cases) {
        SYSTEMTIME date{};
        EXPECT_EQ(ParseShortDateText(c.text, date), c.valid) << c.text;
        // For a refused text only the result is checked; what the date then holds is left open.
        if (c.valid) {
            EXPECT_EQ(date.wYear, c.year) << c.text;
            EXPECT_EQ(date.wMonth, c.month) << c.text;
            EXPECT_EQ(date.wDay, c.day) << c.text;
        }
    }
}

} // namespace
