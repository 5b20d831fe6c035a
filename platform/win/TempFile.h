#pragma once

// Temporary files in the user's private temporary folder.
//
// The folder is "<TMPDIR or /tmp>/calyra-<uid>", created with mode 0700 and
// refused when it is not a real directory owned by this user with no access
// for others. When that name is refused (another local user may have taken
// it first), the process uses a folder of its own instead, made by mkdtemp
// as "<TMPDIR or /tmp>/calyra-<uid>-XXXXXX" and checked the same way; that
// folder is the process's alone and is removed when the process exits
// (RemoveOwnTempFolder). File
// names are "<prefix><4 hex digits>.tmp"; each is created
// exclusively (O_EXCL, mode 0600), so two callers never share a file and no
// other user can plant one.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <string>

namespace win {

// The private temporary folder with a trailing '/', or empty when neither
// folder can be made safe.
CLY_EXPORT std::string UserTempFolder();

// Makes a new empty file in `folder` named from `prefix` (first three
// characters) and a unique number. Returns its path, or empty on failure.
CLY_EXPORT std::string CreateTempFile(const std::string& folder, const std::string& prefix);

// Removes the folder of the process's own (made when the usual one was
// refused) with everything in it but the files kept by KeepAtExit, which
// stay with the folders that hold them. Nothing when the process made none,
// or in a child forked from the process that made it. Registered to run at
// the process's normal exit; a program that leaves with _Exit calls it
// first.
CLY_EXPORT void RemoveOwnTempFolder();

// Keeps `path` when the own folder is removed: a file handed to another
// program that may still need it after this process has ended.
CLY_EXPORT void KeepAtExit(const std::string& path);

} // namespace win

// Copies the private temporary folder (with trailing '/') into `buffer` and
// returns its length; 0 when it is unavailable or does not fit.
CLY_EXPORT DWORD GetTempPath(DWORD bufferLength, char* buffer);

// With `unique` 0: creates a new empty file as win::CreateTempFile does,
// writes its path into `tempFileName` (MAX_PATH bytes) and returns the
// unique number used; 0 on failure. With a non-zero `unique` only the name
// is made, as on Windows.
CLY_EXPORT UINT GetTempFileName(const char* pathName, const char* prefix, UINT unique,
                                char* tempFileName);

CLY_EXPORT BOOL DeleteFile(const char* fileName);
