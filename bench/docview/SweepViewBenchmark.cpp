// A full redraw of TSweepView for a 10-minute recording (16 channels,
// 16 bits, 1000 Hz: 600 000 frames) in a 1600 x 900 view, beside a plain
// pass over the same samples that computes the minimum and maximum of every
// slot in every pixel column of the graph (the least any drawing of the
// whole trace has to do). The redraw repaints the whole view into its back
// buffer: frame, axes, labels, time axis and the samples of all 16 bands.
//
// Run headless: QT_QPA_PLATFORM=offscreen bench_sweepview

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/SweepGraph.h"
#include "docview/SweepView.h"

namespace {

constexpr unsigned int Frames = 600000; // 10 minutes at 1000 Hz
constexpr unsigned int Channels = 16;
constexpr int ViewWidth = 1600;
constexpr int ViewHeight = 900;
constexpr int GraphLeft = 70; // the sweep view's x origin

unsigned short SampleOf(unsigned int frame, unsigned int slot) {
    const double t = frame / 1000.0;
    const double cycle = std::fmod(t, 2.0);
    const double opening = cycle < 1.2 ? std::sin(std::numbers::pi * cycle / 1.2) : 0.0;
    switch (slot) {
    case 0: return static_cast<unsigned short>(12000 + 30000 * opening);         // vertical
    case 1: return static_cast<unsigned short>(30000 - 6000 * opening);          // anterior/posterior
    case 2: return static_cast<unsigned short>(29491 + 2000 * std::sin(t));      // lateral
    default: {
        // Rotations and EMG: bursts over a baseline, deterministic noise.
        const unsigned int noise = (frame * 2654435761u + slot * 40503u) >> 20;
        return static_cast<unsigned short>(32768 + (noise % 4000) * (opening > 0.5 ? 3 : 1) - 4000);
    }
    }
}

std::unique_ptr<RawDataFile16> MakeRecording() {
    auto recording = std::make_unique<RawDataFile16>(Frames * Channels * 2);
    const int numbers[Channels] = {1, 0, 3, 2, 12, 13, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15};
    std::vector<ChannelRecord> channels;
    for (int number : numbers) {
        channels.emplace_back(number, 0, 1, "Ch");
    }
    recording->InitializeSampling(Channels, channels.data(), false);
    recording->SampleRate(1000);
    unsigned short frame[Channels];
    for (unsigned int f = 0; f < Frames; ++f) {
        for (unsigned int s = 0; s < Channels; ++s) {
            frame[s] = SampleOf(f, s);
        }
        recording->write_sample(frame, Channels);
    }
    recording->CalculateStatistics(recording->SampleCount(), false);
    return recording;
}

// One recording, document and view for every benchmark of the run.
struct Scene {
    Scene() {
        document.AttachData(MakeRecording().release());
        view = std::make_unique<TSweepView>(document);
        view->Attr.W = ViewWidth;
        view->Attr.H = ViewHeight;
        view->Create();
        view->Invalidate(true);
        view->UpdateWindow();
    }
    TDataDocument document;
    std::unique_ptr<TSweepView> view;
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_SweepViewRedraw(benchmark::State& state) {
    Scene& scene = TheScene();
    const OWL::TRect client = scene.view->GetClientRect();
    if (client.right != ViewWidth || client.bottom != ViewHeight) {
        state.SkipWithError("the view did not get its 1600 x 900 client area");
        return;
    }
    for (auto _ : state) {
        scene.view->Invalidate(true);
        scene.view->UpdateWindow();
    }
    state.counters["frames"] = Frames;
    state.counters["columns"] = ViewWidth - GraphLeft;
}

// The plain pass: for every pixel column of the graph, the minimum and
// maximum of each slot over the frames that fall into it.
void BM_ColumnMinMax(benchmark::State& state) {
    Scene& scene = TheScene();
    RawDataFile* recording = scene.document.GetData();
    const auto* samples = static_cast<const unsigned short*>(recording->LockDataBuffer());
    const unsigned int columns = ViewWidth - GraphLeft;
    std::vector<unsigned short> minima(columns * Channels);
    std::vector<unsigned short> maxima(columns * Channels);
    for (auto _ : state) {
        for (unsigned int c = 0; c < columns; ++c) {
            const unsigned int first = static_cast<unsigned int>(static_cast<unsigned long long>(c) * Frames / columns);
            const unsigned int end = static_cast<unsigned int>(static_cast<unsigned long long>(c + 1) * Frames / columns);
            unsigned short lo[Channels];
            unsigned short hi[Channels];
            std::fill_n(lo, Channels, 0xFFFF);
            std::fill_n(hi, Channels, 0);
            for (unsigned int f = first; f < end; ++f) {
                const unsigned short* frame = samples + static_cast<std::size_t>(f) * Channels;
                for (unsigned int s = 0; s < Channels; ++s) {
                    lo[s] = std::min(lo[s], frame[s]);
                    hi[s] = std::max(hi[s], frame[s]);
                }
            }
            std::copy_n(lo, Channels, minima.data() + c * Channels);
            std::copy_n(hi, Channels, maxima.data() + c * Channels);
        }
        benchmark::DoNotOptimize(minima.data());
        benchmark::DoNotOptimize(maxima.data());
        benchmark::ClobberMemory();
    }
    recording->UnlockDataBuffer();
    state.counters["frames"] = Frames;
    state.counters["columns"] = columns;
}

BENCHMARK(BM_ColumnMinMax)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepViewRedraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
