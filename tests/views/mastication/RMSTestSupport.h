#pragma once

// Small recordings with samples given by a function, for the tests of the
// RMS trace and the EMG mastication analysis: any data width, sample rate
// and channel list, statistics computed as after a read.

#include "data/RawDataFile.h"

#include <functional>
#include <memory>
#include <vector>

class TEMG_RMSDocument;

namespace rmstest {

// The raw value of channel `number` at `frame`.
using SampleFunction = std::function<unsigned short(int number, unsigned frame)>;

// A recording of `width` bits (8, 12 or 16) with the channels `numbers` in
// slot order, `frames` frames at `rate` Hz, every slot with gain code
// `gainCode`.
std::unique_ptr<RawDataFile> MakeSignalRecording(int width, unsigned short rate,
                                                 const std::vector<int>& numbers, unsigned frames,
                                                 const SampleFunction& sample,
                                                 unsigned char gainCode = 0);

// Overwrites the RMS value of channel `number` over frames [from, to).
void FillTrace(RawDataFile& trace, int number, unsigned from, unsigned to, unsigned short value);

} // namespace rmstest
