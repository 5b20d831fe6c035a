#pragma once

// The version text of the Firebird engine's service manager, as the server
// sends it ("LI-V3.0.7.33374 Firebird 3.0").

#include "shared/Export.h"

#include <string>

// The major and minor numbers of a service manager's version text: after
// its four characters of platform and kind ("LI-V"), the digits up to the
// first "." and those after it up to the next; 0 for a part without
// leading digits or with more of them than a version number has, both 0
// when the text has no "." after its prefix.
CLY_EXPORT void ParseEngineVersion(const std::string& text, int& major, int& minor);
