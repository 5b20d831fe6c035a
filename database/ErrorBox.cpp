/*
 * Formats and shows the gateway's failure messages, and joins row number parsing to them so that a
 * bad number is reported where it is read.
 */
#include "database/ErrorBox.h"

#include "database/DecimalText.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"

#include <cstdarg>
#include <cstdio>

namespace clyrdb {

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so it gets a copy and the writing pass keeps
    // the original.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        // One extra character leaves room for the terminator vsnprintf writes; the second resize
        // drops it again.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(args);
    return text;
}

void ShowDatabaseError(const std::string& text) {
    MessageBox(GetFocus(), text.c_str(), DatabaseErrorCaption, MB_OK | MB_ICONEXCLAMATION);
}

void ShowErrorBox(const std::string& text, const char* caption) {
    MessageBox(GetFocus(), text.c_str(), caption, MB_OK | MB_ICONERROR);
}

int MessageRowNumber(const char* text) {
    // A string_view cannot be made from a null pointer, hence the empty text, which reads as 0.
    return ReadLeadingDecimal(text != nullptr ? text : "");
}

bool ParseRowNumberOrShow(const char* text, const std::string& failedText, int& number) {
    if (ParseRowNumber(text, number))
        return true;
    ShowDatabaseError(failedText);
    return false;
}

} // namespace clyrdb
