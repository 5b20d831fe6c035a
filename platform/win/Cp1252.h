#pragma once

// Text in files, settings and the database is narrow code page 1252 (for
// example "µV" is the bytes 0xB5 0x56). These convert it to and from UTF-8
// at the boundary of libraries that work in Unicode.

#include "shared/Export.h"

#include <string>
#include <string_view>

namespace win {

// Every byte has a meaning; the five bytes that code page 1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the
// same number, so the conversion is lossless both ways.
CLY_EXPORT std::string Cp1252ToUtf8(std::string_view text);

// Characters outside code page 1252 become '?'. Invalid UTF-8 sequences
// become '?' too.
CLY_EXPORT std::string Utf8ToCp1252(std::string_view text);

// Whether every character of UTF-8 `text` has a byte in code page 1252, so
// that the program's text can hold it as it stands (others would be '?').
CLY_EXPORT bool FitsCp1252(std::string_view text);

// What the user is told when typed text holds characters that code page
// 1252 has no byte for, and so cannot be stored; the caption of its box.
CLY_EXPORT extern const char* const OutsideCp1252Message;
CLY_EXPORT extern const char* const OutsideCp1252Caption;
// (win::SayTextIsOutsideCp1252 in MessageBox.h shows it in its box.)

// Text in the character set of the user's locale (LC_ALL, LC_CTYPE or
// LANG of the environment, as a command line's arguments are) to code page
// 1252; characters outside it and bytes that are not valid in the locale's
// set become '?'. The plain C locale counts as UTF-8, the usual terminal's.
CLY_EXPORT std::string LocaleTextToCp1252(std::string_view text);

// The Unicode code point of one code page 1252 byte, and back (-1 when the
// code point has no byte).
CLY_EXPORT char32_t Cp1252ToCodePoint(unsigned char byte);
CLY_EXPORT int CodePointToCp1252(char32_t codePoint);

// Upper case of a code page 1252 byte (letters of the code page only), used
// where names compare case-insensitively.
CLY_EXPORT unsigned char Cp1252ToUpper(unsigned char byte);
CLY_EXPORT bool Cp1252EqualNoCase(std::string_view a, std::string_view b);
// Negative, zero or positive as a sorts before, equal to or after b, ignoring case.
CLY_EXPORT int Cp1252CompareNoCase(std::string_view a, std::string_view b);

} // namespace win
