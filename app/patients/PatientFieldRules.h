#pragma once

// The rules the patient forms apply to what is typed: the keystroke
// filters of the name, gender and identifier boxes, the check that keeps
// control characters out of names and identifiers, month names typed into
// a date box, and reading a date box's text in the user's short date
// order. All texts are code page 1252.

#include "platform/win/FileTime.h"

#include <string>

namespace calyra {

// What a keystroke filter makes of one typed character: refused (0), or
// the character to put into the box (upper-cased where the box wants it).
// A backspace always passes.
constexpr char kBackspace = '\b';

// Edit form: letters upper-cased, "'" and "-" pass, everything else refused.
char FilterNameKey(char key);
// Import confirmation: letters upper-cased only.
char FilterStrictNameKey(char key);
// M or F in either case, upper-cased.
char FilterGenderKey(char key);
// Letters upper-cased, white space refused, every other character passes.
char FilterIdKey(char key);

// True when `text` holds a control character (below 0x20, or 0x7F): such
// a character would break the lines and columns of the patient lists.
bool HasControlCharacter(const std::string& text);
// `text` with every control character replaced by a blank.
std::string WithoutControlCharacters(std::string text);

// A date typed with a month name ("12-JAN-1960", "3 february 1971",
// "Jan 12, 1960"), written again in a date picture, by default the user's
// short date, so that the date box reads it back in the user's order.
enum class MonthNameStatus {
    NoMonthName, // the text holds no letters: nothing to convert
    Converted,   // `text` is the date in the picture
    Ambiguous,   // day and year could be read either way
    Invalid      // no month name, another word, or no such date
};
struct MonthNameDate {
    MonthNameStatus status = MonthNameStatus::NoMonthName;
    std::string text; // the converted date; otherwise the text as typed
};
// The month is a word of at least three letters that starts its English
// name; the two numbers around it are the day and the year. When either
// could be the day, the order of the picture decides, but only when the
// month name stands where that order puts the month; otherwise the date is
// ambiguous. Only the first 51 characters are looked at.
MonthNameDate ConvertMonthNames(const std::string& text, const char* datePicture = nullptr);

// Reads a date box's text: three numbers separated by anything that is not
// a digit, in the day, month and year order of the user's short date
// format. False for any other text and for dates that do not exist.
bool ParseShortDateText(const std::string& text, SYSTEMTIME& date);

} // namespace calyra
