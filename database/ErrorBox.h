#pragma once

// The message boxes of the database gateway: owned by the window with the
// keyboard focus, with an OK button.

#include "shared/Export.h"

#include <string>

namespace clyrdb {

inline constexpr const char* DatabaseErrorCaption = "Database Error";

// A printf-formatted text of any length.
CLY_EXPORT std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "Database Error" with the exclamation icon: the gateway's usual failure box.
void ShowDatabaseError(const std::string& text);
// A box with the error icon and a caption of its own.
void ShowErrorBox(const std::string& text, const char* caption);

// The number a failure message gives for a row named by decimal text: the
// leniently read leading number, 0 for no text.
int MessageRowNumber(const char* text);
// Reads a row number as ParseRowNumber does; for a text that is not one,
// shows `failedText` and returns false.
bool ParseRowNumberOrShow(const char* text, const std::string& failedText, int& number);

} // namespace clyrdb
