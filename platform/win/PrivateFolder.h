#pragma once

// Folders private to the user: the temporary and runtime folders of the
// program hold lock files, sockets and temporary files that no other user
// may read, replace or plant.

#include "shared/Export.h"

#include <string>

namespace win {

// True when `path` is a real directory (not a symbolic link) owned by this
// user with no access for group or others.
CLY_EXPORT bool IsPrivateFolder(const std::string& path);

// Makes the folder `path` with mode 0700 unless it exists, and tells
// whether it is private (IsPrivateFolder) afterwards.
CLY_EXPORT bool EnsurePrivateFolder(const std::string& path);

} // namespace win
