#pragma once

// Formatted texts of any length for the mastication views: the whole
// printf-style text, however long it comes out (no fixed buffers).

#include "shared/Export.h"

#include <cstdarg>
#include <string>

CLY_EXPORT std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with the values in a va_list (left as it is: the function takes
// its own copies).
CLY_EXPORT std::string FormatTextV(const char* format, va_list args)
    __attribute__((format(printf, 1, 0)));
// A measured value as the views show it: "--" for a value that is not a
// number (no pattern point, an empty series).
CLY_EXPORT std::string FormatValue(const char* format, double value);
