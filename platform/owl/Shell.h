#pragma once

// ShellExecute: hands a web address or a folder to the desktop (Qt's
// QDesktopServices, which asks the user's browser or file manager).
//
// Only what the program asks of the shell is done here, and nothing that
// could start a program or open an arbitrary file:
//   "open"    an http or https address with a host;
//   "explore" an existing folder.
// Anything else is refused with SE_ERR_ACCESSDENIED. Tests catch the
// addresses with QDesktopServices::setUrlHandler for "http", "https" and
// "file" instead of opening a browser.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <cstdint>

// Results of ShellExecute below 33 are errors.
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;

// Returns a value above 32 (as a handle) when the desktop took the request,
// else one of the SE_ERR_* codes. `file` is cp1252 text.
CLY_EXPORT HINSTANCE ShellExecute(HWND owner, const char* verb, const char* file,
                                  const char* parameters, const char* directory, int showCommand);

namespace win {
// The number form of ShellExecute's result.
inline int ShellResult(HINSTANCE result) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(result));
}
} // namespace win
