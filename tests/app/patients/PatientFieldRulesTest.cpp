// The keystroke filters, the control-character check, month names in the
// date box and reading the date box in the user's date order.

#include "app/patients/PatientFieldRules.h"
#include "tests/support/EnvironmentScope.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace calyra;

TEST(PatientFieldRulesTest, NameGenderAndIdFilters) {
    struct Case {
        char key;
        char name, strictName, gender, id;
    };
    const Case cases[] = {
        {'a', 'A', 'A', 0, 'A'},   {'Z', 'Z', 'Z', 0, 'Z'},   {'m', 'M', 'M', 'M', 'M'},
        {'f', 'F', 'F', 'F', 'F'}, {'\'', '\'', 0, 0, '\''},  {'-', '-', 0, 0, '-'},
        {' ', 0, 0, 0, 0},         {'7', 0, 0, 0, '7'},       {'\t', 0, 0, 0, 0},
        {'\n', 0, 0, 0, 0},        {'\xE9', 0, 0, 0, '\xE9'}, {'\b', '\b', '\b', '\b', '\b'},
        {';', 0, 0, 0, ';'},       {'\x01', 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.key)));
        EXPECT_EQ(FilterNameKey(c.key), c.name);
        EXPECT_EQ(FilterStrictNameKey(c.key), c.strictName);
        EXPECT_EQ(FilterGenderKey(c.key), c.gender);
        EXPECT_EQ(FilterIdKey(c.key), c.id);
    }
}

TEST(PatientFieldRulesTest, ControlCharactersAreFoundAndBlanked) {
    EXPECT_FALSE(HasControlCharacter("MARY-ANN O'NEIL \xC9"));
    EXPECT_TRUE(HasControlCharacter("ANN\r\n42\tPatID: X"));
    EXPECT_TRUE(HasControlCharacter(std::string("A\0B", 3)));
    EXPECT_TRUE(HasControlCharacter("A\x7F"));
    EXPECT_EQ(WithoutControlCharacters("ANN\r\nX\tY"), "ANN  X Y");
}

TEST(PatientFieldRulesTest, MonthNamesBecomeNumbers) {
    struct Case {
        const char* typed;
        const char* converted;
    };
    const Case cases[] = {
        {"3 feb 1971", "3 02 1971"},
        {"3 february 1971", "3 021971"},
        {"14 XYZ 1980", "14  1980"},
        {"12-JAN-1960", "12-01-1960"},
        {"dec", "12"},
        {"1-1-a", "1-1-"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertMonthNames(c.typed), c.converted) << c.typed;
    }
    // Only the first 51 characters are looked at.
    EXPECT_EQ(ConvertMonthNames(std::string(60, '1')).size(), 51u);
}

TEST(PatientFieldRulesTest, DatesAreReadInTheUsersOrderAndImpossibleOnesRefused) {
    // The C locale's short date is month/day/year.
    calytest::EnvironmentScope locale("LC_ALL", "C");
    struct Case {
        const char* text;
        bool valid;
        int year, month, day;
    };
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
        if (c.valid) {
            EXPECT_EQ(date.wYear, c.year) << c.text;
            EXPECT_EQ(date.wMonth, c.month) << c.text;
            EXPECT_EQ(date.wDay, c.day) << c.text;
        }
    }
}

} // namespace
