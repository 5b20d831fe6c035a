#pragma once

// The message boxes of the database gateway: owned by the window with the
// keyboard focus, with an OK button.

#include <string>

namespace clyrdb {

inline constexpr const char* DatabaseErrorCaption = "Database Error";

// A printf-formatted text of any length.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "Database Error" with the exclamation icon: the gateway's usual failure box.
void ShowDatabaseError(const std::string& text);
// A box with the error icon and a caption of its own.
void ShowErrorBox(const std::string& text, const char* caption);

} // namespace clyrdb
