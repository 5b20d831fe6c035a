#pragma once

// The user's folders the design asks the shell for (SHGetFolderPath).

#include "shared/Export.h"

#include <string>

namespace win {

// The user's documents folder (CSIDL_PERSONAL): the XDG documents folder
// when it exists, else the home folder; empty when neither is known.
CLY_EXPORT std::string PersonalFolder();

} // namespace win
