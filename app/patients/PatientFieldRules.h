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

// Replaces three-letter month abbreviations (JAN ... DEC, either case) by
// their two-digit numbers; letter groups that name no month vanish. Works
// on the first 51 characters; a letter with fewer than two characters
// after it vanishes.
std::string ConvertMonthNames(const std::string& text);

// Reads a date box's text: three numbers separated by anything that is not
// a digit, in the day, month and year order of the user's short date
// format. False for any other text and for dates that do not exist.
bool ParseShortDateText(const std::string& text, SYSTEMTIME& date);

} // namespace calyra
