/*
 * Turns typed text into values the patient forms can keep: single keystrokes pass through small
 * filters, and typed dates are taken apart and checked against the calendar. A date holding a
 * month name is split into words and numbers, tried as day-year and as year-day, and formatted
 * again as numbers. An all-number date is read in the order of the user's short date, which is
 * found by formatting a probe date. The functions keep no state between calls, and failure comes
 * back as 0, false or a status, without a message.
 */
#include "app/patients/PatientFieldRules.h"

#include "platform/win/DateFormat.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace calyra {
namespace {

// Tests ASCII ranges only, so the locale plays no part and accented code page 1252 letters do not
// count as letters.
bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsControl(char c) {
    // Where char is signed, bytes from 0x80 up are negative and would compare below 0x20; the cast
    // keeps accented letters from counting as control characters.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, since it indexes the table unchecked; callers establish that before the
// call.
int DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[static_cast<size_t>(month - 1)];
}

// Where day, month and year stand in the user's short date: found by
// formatting a date whose three parts differ.
struct DateOrder {
    // The defaults mean month, day, year, and stay in force when the probe cannot be formatted or
    // read.
    int day = 1;
    int month = 0;
    int year = 2;
};

// `picture` null: the user's short date.
DateOrder DateOrderOf(const char* picture) {
    SYSTEMTIME probe{};
    // 22, 11 and 03 cannot be mistaken for one another, whether the year is printed as 2003 or as
    // 03.
    probe.wYear = 2003;
    probe.wMonth = 11;
    probe.wDay = 22;
    char text[64] = {};
    DateOrder order;
    // The returned length includes the terminating null, so 1 is an empty text and 0 a failure.
    if (GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &probe, picture, text, sizeof text) <=
        1) {
        return order;
    }
    const char* day = std::strstr(text, "22");
    const char* month = std::strstr(text, "11");
    const char* year = std::strstr(text, "03");
    // A picture that spells the month or leaves a part out lacks one of the three numbers, and the
    // default order is returned.
    if (!day || !month || !year) {
        return order;
    }
    // A part's rank is the number of parts that start before it: in "22/11/2003" the day gets 0,
    // the month 1 and the year 2.
    auto rank = [&](const char* p) {
        return static_cast<int>(p > day) + static_cast<int>(p > month) + static_cast<int>(p > year);
    };
    order.day = rank(day);
    order.month = rank(month);
    order.year = rank(year);
    return order;
}

DateOrder UserDateOrder() {
    return DateOrderOf(nullptr);
}

// The number of the month whose English name starts with `word` (at least
// three letters, either case): "JAN", "Sept", "february"; 0 for no month.
int MonthOfName(const std::string& word) {
    static constexpr std::array<const char*, 12> names{
        "JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
        "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    // Two letters could fit several months, such as "JU" or "MA"; three are enough to tell all
    // twelve apart.
    if (word.size() < 3) {
        return 0;
    }
    for (size_t k = 0; k < names.size(); ++k) {
        const std::string name = names[k];
        // A word longer than the name cannot be its prefix, so "MAYO" is not May.
        if (word.size() > name.size()) {
            continue;
        }
        bool prefix = true;
        for (size_t i = 0; i < word.size() && prefix; ++i) {
            prefix = Upper(word[i]) == name[i];
        }
        if (prefix) {
            return static_cast<int>(k + 1);
        }
    }
    return 0;
}

// One number of a typed date: its value and how many digits it had.
struct DateNumber {
    int value = 0;
    // Leading zeros count too, so "0060" has four digits and is the year 60, while "60" becomes
    // 1960.
    size_t digits = 0;
};

// The year a typed number stands for: two digits or fewer mean the nearest
// century, as the date boxes read them.
int YearOf(const DateNumber& number) {
    // 49 gives 2049 and 50 gives 1950. ParseShortDateText repeats this limit, so a change here
    // belongs there as well.
    if (number.digits <= 2) {
        return number.value + (number.value < 50 ? 2000 : 1900);
    }
    return number.value;
}

// The date with `month`, the day `day` and the year `year`, when it exists.
bool MakeDate(const DateNumber& day, int month, const DateNumber& year, SYSTEMTIME& date) {
    const int fullYear = YearOf(year);
    // A number of three or four digits can only be a year. The tests run before `date` is written,
    // so a refused date leaves it unchanged.
    if (day.digits > 2 || day.value < 1 || fullYear < 1 || fullYear > 9999 ||
        day.value > DaysInMonth(fullYear, month)) {
        return false;
    }
    date = SYSTEMTIME{};
    date.wYear = static_cast<WORD>(fullYear);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day.value);
    return true;
}

// Splits a typed date into words and numbers; false when it holds anything
// but letters, digits and the usual separators, or a number that is too long.
bool SplitDateText(const std::string& text, std::vector<std::string>& words,
                   std::vector<DateNumber>& numbers, std::vector<bool>& isWord) {
    // Separators are optional between a letter and a digit: "12JAN1960" and "12-JAN-1960" both
    // give the word JAN, the numbers 12 and 1960, and `isWord` false, true, false.
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (IsAsciiLetter(c)) {
            std::string word;
            while (i < text.size() && IsAsciiLetter(text[i])) {
                word += text[i++];
            }
            words.push_back(word);
            isWord.push_back(true);
        } else if (c >= '0' && c <= '9') {
            DateNumber number;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                // The value stops growing after six digits so that a long run cannot overflow; the
                // count goes on, and the run is refused below.
                if (number.digits < 6) {
                    number.value = number.value * 10 + (text[i] - '0');
                }
                ++number.digits;
                ++i;
            }
            if (number.digits > 4) {
                return false;
            }
            numbers.push_back(number);
            isWord.push_back(false);
        } else if (c == '/' || c == '-' || c == '.' || c == ' ' || c == ',') {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

char FilterNameKey(char key) {
    // Backspace is a control character and no letter, so each filter lets it through before its
    // other tests.
    if (key == kBackspace || key == '\'' || key == '-') {
        return key;
    }
    return IsAsciiLetter(key) ? Upper(key) : 0;
}

char FilterStrictNameKey(char key) {
    if (key == kBackspace) {
        return key;
    }
    return IsAsciiLetter(key) ? Upper(key) : 0;
}

char FilterGenderKey(char key) {
    if (key == kBackspace) {
        return key;
    }
    const char upper = Upper(key);
    return upper == 'M' || upper == 'F' ? upper : 0;
}

char FilterIdKey(char key) {
    if (key == kBackspace) {
        return key;
    }
    if (key == ' ' || key == '\t' || key == '\n' || key == '\r' || key == '\v' || key == '\f') {
        return 0;
    }
    if (IsControl(key)) {
        return 0;
    }
    // Digits, punctuation and accented letters pass unchanged; only ASCII letters are upper-cased.
    return IsAsciiLetter(key) ? Upper(key) : key;
}

bool HasControlCharacter(const std::string& text) {
    for (char c : text) {
        if (IsControl(c)) {
            return true;
        }
    }
    return false;
}

std::string WithoutControlCharacters(std::string text) {
    // Each character is replaced one for one, so the length and the positions of the rest stay the
    // same.
    for (char& c : text) {
        if (IsControl(c)) {
            c = ' ';
        }
    }
    return text;
}

MonthNameDate ConvertMonthNames(const std::string& text, const char* datePicture) {
    MonthNameDate result;
    result.text = text;
    const std::string input = text.substr(0, 51);
    std::vector<std::string> words;
    std::vector<DateNumber> numbers;
    std::vector<bool> isWord;
    if (!SplitDateText(input, words, numbers, isWord)) {
        // Unreadable text without letters, such as "12:30", counts as having no month name; with
        // letters it is Invalid.
        const bool letter = std::any_of(input.begin(), input.end(), IsAsciiLetter);
        result.status = letter ? MonthNameStatus::Invalid : MonthNameStatus::NoMonthName;
        return result;
    }
    if (words.empty()) {
        result.status = MonthNameStatus::NoMonthName;
        return result;
    }
    // Invalid stands until a date has been formatted, so each early return below reports it with
    // the text as typed.
    result.status = MonthNameStatus::Invalid;
    const int month = words.size() == 1 ? MonthOfName(words[0]) : 0;
    if (month == 0 || numbers.size() != 2) {
        return result;
    }
    // The two numbers are day and year, or year and day.
    SYSTEMTIME dayFirst{};
    SYSTEMTIME yearFirst{};
    // "12 JAN 60" has one reading, because January has no day 60; "12 JAN 10" has two, 12 January
    // 2010 and 10 January 2012.
    const bool dayFirstExists = MakeDate(numbers[0], month, numbers[1], dayFirst);
    const bool yearFirstExists = MakeDate(numbers[1], month, numbers[0], yearFirst);
    SYSTEMTIME date{};
    // Two equal readings, as in "11 JAN 11", leave nothing to decide and take the next branch.
    if (dayFirstExists && yearFirstExists && (dayFirst.wYear != yearFirst.wYear ||
                                              dayFirst.wDay != yearFirst.wDay)) {
        // Both readings exist: the user's date order decides only when the
        // month name stands where that order puts the month.
        const DateOrder order = DateOrderOf(datePicture);
        size_t namePosition = 0;
        // Exactly one word was found, so the loop ends at it.
        while (!isWord[namePosition]) {
            ++namePosition;
        }
        // For "12 JAN 10" the name is at position 1: a day-month-year order accepts it and reads
        // 12 January 2010, a month-day-year order calls it ambiguous.
        if (static_cast<int>(namePosition) != order.month) {
            result.status = MonthNameStatus::Ambiguous;
            return result;
        }
        date = order.day < order.year ? dayFirst : yearFirst;
    } else if (dayFirstExists) {
        date = dayFirst;
    } else if (yearFirstExists) {
        date = yearFirst;
    } else {
        return result;
    }
    char formatted[64] = {};
    if (GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &date, datePicture, formatted,
                      sizeof formatted) <= 1) {
        return result;
    }
    result.status = MonthNameStatus::Converted;
    result.text = formatted;
    return result;
}

bool ParseShortDateText(const std::string& text, SYSTEMTIME& date) {
    std::vector<int> numbers;
    std::vector<size_t> digits;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            long value = 0;
            size_t count = 0;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                if (count < 6) {
                    value = value * 10 + (text[i] - '0');
                }
                ++count;
                ++i;
            }
            // Checked for each number, not just the year, which also keeps the capped value from
            // being used.
            if (count > 4) {
                return false;
            }
            numbers.push_back(static_cast<int>(value));
            digits.push_back(count);
        } else if (c == '/' || c == '-' || c == '.' || c == ' ') {
            ++i;
        } else {
            return false;
        }
    }
    // Separators may repeat or stand at either end; only the count of numbers matters.
    if (numbers.size() != 3) {
        return false;
    }
    // "03/04/60" is 4 March 1960 in month-day-year order and 3 April 1960 in day-month-year order.
    const DateOrder order = UserDateOrder();
    int year = numbers[static_cast<size_t>(order.year)];
    const int month = numbers[static_cast<size_t>(order.month)];
    const int day = numbers[static_cast<size_t>(order.day)];
    if (digits[static_cast<size_t>(order.year)] <= 2) {
        // A two-digit year means the nearest century, as the date boxes read it.
        year += year < 50 ? 2000 : 1900;
    }
    // The month range is tested before DaysInMonth, which would otherwise index outside its table.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month)) {
        return false;
    }
    date = SYSTEMTIME{};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    return true;
}

} // namespace calyra
