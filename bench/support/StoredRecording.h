#pragma once

// The recording the database benchmarks store: eight EMG channels
// (numbers 4 to 11) of 12-bit samples at 1000 Hz, a noisy baseline with
// bursts of activity that come and go, different on each channel.

#include "data/RawDataFile.h"

#include <memory>

namespace benchrec {

constexpr unsigned kStoredChannels = 8;
constexpr unsigned kStoredRate = 1000;

// `frames` frames whose noise starts from `seed`.
std::unique_ptr<RawDataFile12> MakeStoredRecording(unsigned frames, unsigned seed);

} // namespace benchrec
