#pragma once

// The smallest and largest sample of each slot over a run of frames, and
// the run's last frame: the scan behind every drawing that shows a trace
// as minimum-to-maximum columns, and behind the min/max pyramid. Written
// so the compiler keeps the bounds in vector registers (16-bit samples
// are moved into the signed range, where SSE2 has minimum and maximum
// instructions).

#include "shared/Export.h"

// `frames` frames of `slots` samples (1 to 16) from `samples`. With `merge`
// the bounds already in `minimum` and `maximum` take part; otherwise the
// run's own bounds replace them. `last` receives the run's last frame.
// `frames` must be at least 1.
CLY_EXPORT void FrameMinMax(const unsigned short* samples, unsigned int frames, int slots,
                            unsigned short* minimum, unsigned short* maximum, unsigned short* last,
                            bool merge);
CLY_EXPORT void FrameMinMax(const unsigned char* samples, unsigned int frames, int slots,
                            unsigned short* minimum, unsigned short* maximum, unsigned short* last,
                            bool merge);
