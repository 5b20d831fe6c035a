#pragma once

// The per-user settings of the EMG side of a chewing examination: the RMS
// time constant (ms) and the RMS threshold (microvolts), each the default
// value, as decimal text, of its own key below the program key's
// "\EMG Mastication": "\RMS Time Constant" and "\RMS Threshold". The keys
// are created when missing. The mastication main view reads the time
// constant when it builds the RMS trace; the RMS sweep view reads both and
// writes them after its "RMS Parameters" dialog.

#include "shared/Export.h"

namespace clychwvw {

constexpr int kDefaultRMSTimeConstant = 100; // ms

// The time constant: a missing, non-numeric, zero or negative value gives
// 100.
CLY_EXPORT int ReadRMSTimeConstant();
// The threshold: a missing value gives 0, a negative one 0.
CLY_EXPORT int ReadRMSThreshold();
// Stores both ("%d").
CLY_EXPORT void WriteRMSSettings(int timeConstant, int threshold);

} // namespace clychwvw
