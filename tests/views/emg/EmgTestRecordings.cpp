/*
 * Builds synthetic EMG recordings in memory. MakeEmgRecording does the core work: it sets up the
 * channels, asks a callback for each raw value frame by frame, and computes the statistics last.
 * MakeClenchRecording feeds it from ClenchSignal::Sample, whose result depends only on muscle,
 * frame and the signal's settings, so repeated runs give equal data.
 */
#include "tests/views/emg/EmgTestRecordings.h"

#include "data/ChannelRecord.h"
#include "tests/docview/core/TestRecordings.h"

#include <cmath>
#include <numbers>

namespace emgtest {

std::vector<Muscle> StandardMuscles() {
    return {{4, "TA-R"}, {5, "TA-L"}, {6, "MM-R"},   {7, "MM-L"},
            {8, "DA-R"}, {9, "DA-L"}, {10, "SCM-R"}, {11, "SCM-L"}};
}

std::unique_ptr<RawDataFile>
MakeEmgRecording(const std::vector<Muscle>& muscles, unsigned frames, unsigned short rate,
                 const std::function<unsigned short(int, unsigned)>& sample) {
    const auto channels = static_cast<unsigned>(muscles.size());
    // Two bytes per 16-bit sample; the minimum of one sample keeps the size above zero without
    // muscles or frames.
    auto recording = std::make_unique<RawDataFile16>(std::max(1u, channels * frames) * 2);
    std::vector<ChannelRecord> records;
    for (const Muscle& m : muscles)
        records.emplace_back(m.Number, 0, 10, m.Label.c_str());
    recording->InitializeSampling(channels, records.data(), false);
    recording->SampleRate(rate);
    recording->EnableMusclesA();
    recording->EnableMusclesB();
    std::vector<unsigned short> frame(channels);
    for (unsigned f = 0; f < frames; ++f) {
        for (unsigned s = 0; s < channels; ++s)
            frame[s] = sample(static_cast<int>(s), f);
        recording->write_sample(frame.data(), static_cast<int>(channels));
    }
    // Runs after the loop so that the averages cover the written frames.
    recording->CalculateStatistics(recording->SampleCount(), true);
    return recording;
}

double MicrovoltsPerCount(RawDataFile& recording) {
    return recording.gain_as_float(0) * 1600.0;
}

namespace {
// A small integer hash, so every muscle and frame has its own repeatable
// pseudo-random value in [-1, 1].
double Noise(int muscle, unsigned frame) {
    // Adding 1 keeps muscle 0 at frame 0 from starting at 0, which would stay 0 through the steps
    // below and give exactly -1.
    std::uint32_t x = frame * 2654435761u ^ static_cast<std::uint32_t>(muscle + 1) * 40503u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    // The remainder runs from 0 to 20000: 0 gives -1.0, 10000 gives 0.0 and 20000 gives 1.0.
    return (x % 20001u) / 10000.0 - 1.0;
}
} // namespace

unsigned short ClenchSignal::Sample(int muscle, unsigned frame) const {
    bool clenching = false;
    for (const auto& [first, end] : Clenches)
        clenching = clenching || (frame >= first && frame < end);
    // A clench spans 29768 to 35768, so a HumCounts of up to 29767 keeps the sum within the 16-bit
    // range of the cast.
    double value = 32768.0 + Noise(muscle, frame) * (clenching ? 3000.0 : 60.0);
    value += HumCounts * std::sin(2.0 * std::numbers::pi * HumHertz * frame / Rate);
    return static_cast<unsigned short>(std::lround(value));
}

std::unique_ptr<RawDataFile> MakeClenchRecording(unsigned frames, const ClenchSignal& signal,
                                                 const std::vector<Muscle>& muscles) {
    return MakeEmgRecording(muscles, frames, signal.Rate,
                            [&signal](int m, unsigned f) { return signal.Sample(m, f); });
}

std::filesystem::path OutputFolder() { return docviewtest::OutputFolder("emg"); }

std::filesystem::path SavePng(const QImage& image, const std::string& name) {
    return docviewtest::SavePngIn("emg", image, name);
}

} // namespace emgtest
