#pragma once

// Replacing a file's whole content so that a crash or a full disk never
// leaves it half-written: the bytes go to a new file beside it, which is
// flushed to disk and renamed over the old one; the folder is flushed too,
// so the rename itself survives a power loss.

#include "shared/Export.h"

#include <string>
#include <string_view>
#include <sys/types.h>

namespace win {

// Writes `bytes` as the new content of `path` with the permission bits
// `mode` less those the user's umask takes away, as for any file the user
// makes (0666 follows the umask; 0600 stays private to the user). Returns 0
// when the file was replaced, otherwise the errno of the step that failed;
// the old file is then untouched and no temporary file is left behind.
CLY_EXPORT int WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode);

// As WriteFileAtomically, with the permission bits `mode` exactly, past the
// umask: for a file rewritten with the permissions it had before, or one
// that other users must read whatever this user's umask is.
CLY_EXPORT int WriteFileWithExactMode(const std::string& path, std::string_view bytes, mode_t mode);

// Writes all of `bytes` to the open file `fd`, going on after interrupted
// or partial writes; false (errno set) when a write fails.
CLY_EXPORT bool WriteAll(int fd, std::string_view bytes);

} // namespace win
