// AutoNoise over a 60-second recording at 8000 frames per second with four
// channels (jaw opening 1, anterior-posterior 0, right joint 8, left joint
// 11, 12-bit samples): the jaw rests for 2 s and opens and closes for 3 s
// in turn, so the scan finds a still stretch every 5 s; each is measured
// as a noise window of 2048 frames (the sweep view's zoom width at 8 kHz)
// on both joints, then the quietest is measured again. Beside it a bare
// pass that gathers the same windows' samples of both joints and runs the
// same 2048-point transforms and moduli. AutoNoise's extra work is the scan
// of channel 1 and the summary's measurements of each spectrum.
//
// Run: bench_jva --benchmark_filter='AutoNoise|BareNoiseTransforms'

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/Spectrum.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVASweepAnalysis.h"

namespace {

constexpr unsigned kRate = 8000;
constexpr unsigned kFrames = 60 * kRate;
constexpr unsigned kChannels = 4;
constexpr unsigned kZoomWidth = 2048;
constexpr int kSlots[] = {1, 0, 8, 11};

std::unique_ptr<RawDataFile> MakeRecording() {
    auto recording = std::make_unique<RawDataFile12>(kFrames * kChannels * 2);
    std::vector<ChannelRecord> records{
        ChannelRecord(1, 0, 1, "Vert"), ChannelRecord(0, 0, 1, "A/P"),
        ChannelRecord(8, 0, 1, "Right"), ChannelRecord(11, 0, 1, "Left")};
    recording->InitializeSampling(kChannels, records.data(), false);
    recording->SampleRate(static_cast<unsigned short>(kRate));
    recording->EnableVibrationData();
    std::vector<unsigned short> frame(kChannels);
    for (unsigned f = 0; f < kFrames; ++f) {
        const double t = static_cast<double>(f) / kRate;
        const double cycle = std::fmod(t, 5.0);
        const bool still = cycle < 2.0;
        const double opening =
            still ? 0.0 : 1500.0 * std::sin(std::numbers::pi * (cycle - 2.0) / 3.0);
        // Each rest has its own noise level on the joints.
        const double noise = (still ? 10.0 + 4.0 * (static_cast<int>(t / 5.0) % 7) : 300.0) *
                             std::sin(0.37 * f) * std::sin(0.011 * f + 1.0);
        frame[0] = static_cast<unsigned short>(400.0 + opening + 3.0 * std::sin(0.5 * f));
        frame[1] = static_cast<unsigned short>(2048.0 + 0.2 * opening);
        frame[2] = static_cast<unsigned short>(2048.0 + noise);
        frame[3] = static_cast<unsigned short>(2048.0 + 0.8 * noise);
        recording->write_sample(frame.data(), kChannels);
    }
    recording->CalculateStatistics(recording->SampleCount(), true);
    return recording;
}

struct Fixture {
    Fixture() {
        data.AttachData(MakeRecording().release());
        summary = new TJVASummaryDocument(&data); // owned by the trace document
        windows = clyjvavw::StillStretchWindows(*data.GetData(), kZoomWidth);
    }
    TDataDocument data;
    TJVASummaryDocument* summary;
    std::vector<unsigned> windows;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_AutoNoise(benchmark::State& state) {
    Fixture& f = Shared();
    RawDataFile& recording = *f.data.GetData();
    for (auto _ : state) {
        const unsigned chosen = clyjvavw::QuietestStillWindow(*f.summary, recording, kZoomWidth);
        f.summary->MeasureNoise(chosen, kZoomWidth);
        benchmark::DoNotOptimize(f.summary->GetNoiseRecord());
    }
    state.counters["windows"] = static_cast<double>(f.windows.size());
}
BENCHMARK(BM_AutoNoise)->Unit(benchmark::kMillisecond);

void BM_BareNoiseTransforms(benchmark::State& state) {
    Fixture& f = Shared();
    RawDataFile& recording = *f.data.GetData();
    std::vector<unsigned> windows = f.windows;
    windows.push_back(windows.empty() ? 0 : windows.front()); // the final measurement
    std::vector<complex> work(kZoomWidth);
    std::vector<double> moduli(kZoomWidth / 2);
    for (auto _ : state) {
        double sum = 0.0;
        for (unsigned start : windows) {
            for (int slot : {2, 3}) {
                const int average = recording.GetAverage(kSlots[slot]);
                for (unsigned i = 0; i < kZoomWidth; ++i) {
                    const int sample =
                        recording[(start + i) * kChannels + static_cast<unsigned>(slot)];
                    work[i] = complex{static_cast<double>(sample - average), 0.0};
                }
                FFT::Transform(1, static_cast<int>(kZoomWidth), work.data());
                for (unsigned k = 0; k < kZoomWidth / 2; ++k) {
                    moduli[k] = std::hypot(work[k].re, work[k].im);
                }
                sum += moduli[kZoomWidth / 8];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["windows"] = static_cast<double>(f.windows.size());
}
BENCHMARK(BM_BareNoiseTransforms)->Unit(benchmark::kMillisecond);

} // namespace
