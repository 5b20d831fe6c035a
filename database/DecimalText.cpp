/*
 * Two readers of decimal text: one always yields a number, clamping and ignoring what follows the
 * digits, the other accepts the whole text or fails.
 */
#include "database/DecimalText.h"

#include <charconv>
#include <climits>
#include <cstring>

namespace clyrdb {

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

int ReadLeadingDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at each digit keeps the multiplication within long long for a run of any
        // length. The bound is INT_MAX + 1 so that "-2147483648" still reads exactly.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool ParseRowNumber(const char* text, int& number) {
    if (text == nullptr)
        return false;
    const char* begin = text;
    const char* end = text + std::strlen(text);
    while (begin < end && IsBlank(*begin))
        ++begin;
    while (end > begin && IsBlank(end[-1]))
        --end;
    // std::from_chars takes a minus sign but no plus, so the plus is skipped here; without the
    // inner test "+-5" would read as -5.
    if (begin < end && *begin == '+') {
        ++begin;
        if (begin < end && *begin == '-')
            return false;
    }
    if (begin == end)
        return false;
    int value = 0;
    const auto [last, error] = std::from_chars(begin, end, value);
    // Stopping before the end means stray characters, as in "12a"; on failure `number` keeps its
    // old value.
    if (error != std::errc() || last != end)
        return false;
    number = value;
    return true;
}

} // namespace clyrdb
