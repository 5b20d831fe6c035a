#pragma once

// A plain chewing motion for the X-Y graph and view tests.

#include "data/RawDataFile.h"

#include <memory>

namespace chewtest {

// A jaw recording of `frames` at `rate`, every channel at 30000 counts,
// still for the first `restFrames` and then chewing one cycle per second:
// the jaw opening by up to 16000 counts, moving forward by up to 8000 and
// sideways by +-8000.
std::unique_ptr<RawDataFile> SineChewing(unsigned frames, unsigned short rate,
                                         unsigned restFrames = 0);

} // namespace chewtest
