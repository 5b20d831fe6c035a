#pragma once

// A view's grid flag in the user's settings: the value "Grid" (decimal text,
// "0" or "1") under the program key's "\Views\" sub-key of the view's name.
// Sweep, X-Y and chewing X-Y views keep their graticule choice there.

#include "shared/Export.h"

namespace clydocvw {

// The stored flag of `viewName`, or `whenMissing` when the key or the value
// cannot be read. The key is made when it does not exist yet.
CLY_EXPORT bool ReadViewGridSetting(const char* viewName, bool whenMissing);
// Stores the flag of `viewName`; a key that cannot be made is left alone.
CLY_EXPORT void SaveViewGridSetting(const char* viewName, bool gridOn);

} // namespace clydocvw
