#pragma once

// Reading numbers out of texts: the lenient reading of date parts, and the
// strict reading of row numbers that callers hand over as decimal text.

#include <string_view>

namespace clyrdb {

// Reads a decimal number from the start of `text`: leading blanks and one
// sign are allowed, reading stops at the first character that is not a
// digit, and a text without digits reads as 0. Values beyond the int range
// are clamped.
int ReadLeadingDecimal(std::string_view text);

// Reads a row number given as decimal text: optional blanks around one
// optionally signed run of digits that fits an int, nothing else. Returns
// false for any other text.
bool ParseRowNumber(const char* text, int& number);

} // namespace clyrdb
