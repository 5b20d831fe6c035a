#pragma once

// Jaw-tracking recordings for the benchmarks: 16-bit samples of the given
// channel numbers, each frame's values made by a function of the frame
// and the slot.

#include "data/RawDataFile.h"

#include <functional>
#include <memory>
#include <vector>

namespace benchrec {

// The sample of `slot` at `frame`.
using SampleFunction = std::function<unsigned short(unsigned frame, unsigned slot)>;

// A recording of `frames` frames at `rate` of the channel numbers in
// `numbers` (slot order), flagged as jaw translation data (and rotation
// data when `rotation`), filled from `sample`; statistics calculated.
std::unique_ptr<RawDataFile16> MakeJawRecording(unsigned rate, unsigned frames, const std::vector<int>& numbers,
                                                const SampleFunction& sample, bool rotation = false);

// How far the jaw is open at `seconds`, from 0 (closed) to 1: an opening
// every two seconds, rising and falling over its first 1.2 seconds.
double OpeningAt(double seconds);

// The sample of an opening jaw at `seconds` on a translation axis: the
// vertical (0) and anterior/posterior (1) follow the opening, any other
// (lateral) swings slowly from side to side.
unsigned short OpeningJawSample(double seconds, unsigned axis);

} // namespace benchrec
