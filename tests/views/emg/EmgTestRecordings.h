#pragma once

// EMG recordings for the EMG view library's tests: 16-bit, EMG channels
// only, with the labels and samples a test chooses.

#include "data/RawDataFile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace emgtest {

struct Muscle {
    int Number;        // channel number, 4 to 11
    std::string Label; // such as "TA-R"
};

// The eight muscles 4..11 labelled TA-R, TA-L, MM-R, MM-L, DA-R, DA-L, SCM-R, SCM-L.
std::vector<Muscle> StandardMuscles();

// `frames` frames at `rate` per second; sample(muscle index, frame) gives
// each raw value. Statistics (the stored channel averages) are computed.
std::unique_ptr<RawDataFile>
MakeEmgRecording(const std::vector<Muscle>& muscles, unsigned frames, unsigned short rate,
                 const std::function<unsigned short(int, unsigned)>& sample);

// Microvolts per raw count of slot 0 (all slots share the gain).
double MicrovoltsPerCount(RawDataFile& recording);

} // namespace emgtest
