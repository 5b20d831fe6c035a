#pragma once

// A user's setting kept as the text of a registry key of its own.

#include "shared/Export.h"

#include <string>

// Writes `text` as the default value of the key `path` under
// HKEY_CURRENT_USER, making the key when needed; nothing when it cannot be
// made.
CLY_EXPORT void WriteUserDefaultString(const std::string& path, const std::string& text);
