/*
 * Formats printf-style text in two passes, one to measure it and one to write it into a buffer of
 * that size; the other functions all lead to FormatTextV.
 */
#include "views/mastication/ValueText.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatTextV(format, args);
    va_end(args);
    return text;
}

std::string FormatTextV(const char* format, va_list args) {
    // A pass uses up its va_list, so each gets a copy.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    // A formatting error (negative length) yields an empty string.
    if (length > 0) {
        va_list again;
        va_copy(again, args);
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        va_end(again);
        text.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    return text;
}

std::string FormatValue(const char* format, double value) {
    if (!std::isfinite(value))
        return "--";
    return FormatText(format, value);
}
