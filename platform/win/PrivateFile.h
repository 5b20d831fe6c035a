#pragma once

// Files only this user may read, such as the passwords kept beside the
// user's settings: read only when nobody else could have read or changed
// them, written whole (see AtomicFile.h) with the permission bits 0600.

#include "shared/Export.h"

#include <cstddef>
#include <string>

namespace win {

// The whole content of `path` into `bytes` when it is a regular file (not a
// link) of this user's that no one else may read or change, of at most
// `maxBytes` bytes; false otherwise.
CLY_EXPORT bool ReadPrivateFile(const std::string& path, std::size_t maxBytes, std::string& bytes);

// Replaces the content of `path` with `bytes` as a file only this user
// may read and write; 0, or the errno of the step that failed.
CLY_EXPORT int WritePrivateFile(const std::string& path, const std::string& bytes);

} // namespace win
