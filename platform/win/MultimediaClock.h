#pragma once

// The multimedia clock: milliseconds since an arbitrary start, as a 32-bit
// count that wraps after about 49.7 days (compare times by subtracting).
//
// Tests can replace the clock with one of their own for a while
// (win::SetMillisecondClock), so code paced by it runs the same every time.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

CLY_EXPORT DWORD timeGetTime();

namespace win {

// A clock function; null means the system's steady clock.
using MillisecondClock = DWORD (*)();
// Installs a clock for timeGetTime and returns the previous one.
CLY_EXPORT MillisecondClock SetMillisecondClock(MillisecondClock clock);

} // namespace win
