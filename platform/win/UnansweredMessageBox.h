#pragma once

// The answer of a message box that nobody answered.

#include "platform/win/MessageBox.h"

namespace win {

// The answer of a box that is closed without a button, or asked for while
// the program ends: the one that changes nothing, whatever the default
// button is. Cancel, else No, else Abort; OK for a box with only OK.
CLY_EXPORT int UnansweredMessageBoxAnswer(UINT type);

} // namespace win
