#pragma once

// EMG recordings for the EMG view library's tests: 16-bit, EMG channels
// only, with the labels and samples a test chooses.

#include "data/RawDataFile.h"

#include <QImage>

#include <filesystem>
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

// A muscle's raw sample of a clenching recording: a quiet baseline at
// 32768 with a little broadband activity, and strong broadband bursts
// (pseudo-random, the same every run) during each clench; `humCounts`
// adds a mains hum of that amplitude at `humHertz`.
struct ClenchSignal {
    unsigned short Rate = 1000;
    std::vector<std::pair<unsigned, unsigned>> Clenches; // [first, end) frames
    double HumCounts = 0.0;
    double HumHertz = 60.0;
    unsigned short Sample(int muscle, unsigned frame) const;
};
std::unique_ptr<RawDataFile> MakeClenchRecording(unsigned frames, const ClenchSignal& signal,
                                                 const std::vector<Muscle>& muscles = StandardMuscles());

// test-output/emg/ (created), and a PNG saved there.
std::filesystem::path OutputFolder();
std::filesystem::path SavePng(const QImage& image, const std::string& name);

} // namespace emgtest
