#pragma once

// The user's private folder for run-time objects of the program (the locks
// of named mutexes, the sockets that find a running instance's window) and
// the safe file names of named objects in it.

#include "shared/Export.h"

#include <string>

namespace win {

// "$XDG_RUNTIME_DIR/calyra/" when the runtime folder is set, absolute and
// private to this user; otherwise the private temporary folder
// (UserTempFolder). The folder is made with mode 0700 and refused when it
// is not a real directory owned by this user with no access for others.
// Empty when neither can be used.
CLY_EXPORT std::string UserRuntimeFolder();

// The path of the named object `name` of kind `kind` ("mutex", "window")
// in the runtime folder. Every byte of the name other than a letter, a
// digit, '_' or '-' is written as %XX, so a name can neither leave the
// folder nor share a file with another name. Empty when there is no folder
// or the name is empty or too long for a file name.
CLY_EXPORT std::string RuntimeObjectPath(const std::string& kind, const std::string& name);

} // namespace win
