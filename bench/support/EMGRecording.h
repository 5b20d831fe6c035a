#pragma once

// Recordings for the benchmarks: eight EMG muscles (channels 4 to 11,
// labelled TA-R, TA-L, MM-R, MM-L, DA-R, DA-L, SCM-R, SCM-L) in 16-bit
// samples.

#include "data/RawDataFile.h"

#include <memory>

namespace benchrec {

constexpr unsigned kMuscles = 8;

// An empty recording of the eight muscles at `rate`, with room for
// `frames` frames, ready for write_sample.
std::unique_ptr<RawDataFile> NewMuscleRecording(unsigned rate, unsigned frames);

// The eight muscles clenching: bursts of 2 s every 10 s over a low
// background, each muscle at its own frequency; statistics calculated.
std::unique_ptr<RawDataFile> MakeClenchRecording(unsigned rate, unsigned frames);

} // namespace benchrec
