#pragma once

// A database file replaced by a new one (a restore, an upgrade) keeps who
// may use it: the new file gets the old one's group and permissions, so
// that the users and the backup service who reach the database through its
// group still do.

#include "shared/Export.h"

#include <optional>
#include <string>

namespace clyrdb {

// Gives the file `replacement` the group and the permissions of the file
// `original`, which it is about to replace. Nothing when done (or when
// there is nothing to keep: no original, or a replacement of another owner,
// such as a server's file, which keeps the server's permissions); otherwise
// a sentence that says what cannot be kept and why, for the user.
CLY_EXPORT std::optional<std::string> KeepFileAccess(const std::string& original, const std::string& replacement);

} // namespace clyrdb
