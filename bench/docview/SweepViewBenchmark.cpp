// A full redraw of TSweepView for recordings of 1, 10 and 60 minutes (16
// channels, 16 bits, 1000 Hz) in a 1600 x 900 view, each beside a plain
// pass over the same samples that computes the minimum and maximum of every
// slot in every pixel column of the graph: the least any drawing of the
// whole trace has to do. The redraw repaints the whole view into its back
// buffer: frame, axes, labels, time axis and the samples of all 16 bands.
//
// The plain pass is written the way the compiler vectorises it (16-bit
// samples moved into the signed range, where SSE2 has minimum and maximum
// instructions), so it is the honest yardstick for the redraw's own scan.
//
// Run headless: QT_QPA_PLATFORM=offscreen bench_sweepview
// Each redraw sits right after the plain pass of the same length and
// reports, as "passes", its time in plain passes of that run (wall time of
// the timed loops).

#include "bench/support/BenchMain.h"
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/SweepGraph.h"
#include "docview/SweepView.h"

namespace {

constexpr unsigned int Rate = 1000; // frames per second
constexpr unsigned int Channels = 16;
constexpr int ViewWidth = 1600;
constexpr int ViewHeight = 900;
constexpr int GraphLeft = 70; // the sweep view's x origin
constexpr unsigned int Columns = ViewWidth - GraphLeft;

unsigned int FramesOf(int minutes) { return static_cast<unsigned int>(minutes) * 60 * Rate; }

unsigned short SampleOf(unsigned int frame, unsigned int slot) {
    const double t = static_cast<double>(frame) / Rate;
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

std::unique_ptr<RawDataFile16> MakeRecording(unsigned int frames) {
    auto recording = std::make_unique<RawDataFile16>(frames * Channels * 2);
    const int numbers[Channels] = {1, 0, 3, 2, 12, 13, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15};
    std::vector<ChannelRecord> channels;
    for (int number : numbers) {
        channels.emplace_back(number, 0, 1, "Ch");
    }
    recording->InitializeSampling(Channels, channels.data(), false);
    recording->SampleRate(Rate);
    unsigned short frame[Channels];
    for (unsigned int f = 0; f < frames; ++f) {
        for (unsigned int s = 0; s < Channels; ++s) {
            frame[s] = SampleOf(f, s);
        }
        recording->write_sample(frame, Channels);
    }
    recording->CalculateStatistics(recording->SampleCount(), false);
    return recording;
}

// One recording, document and view per length, shared by the plain pass
// and the redraw of that length.
struct Scene {
    explicit Scene(unsigned int frames) : Frames(frames) {
        document.AttachData(MakeRecording(frames).release());
        view = std::make_unique<TSweepView>(document);
        view->Attr.W = ViewWidth;
        view->Attr.H = ViewHeight;
        view->Create();
        view->Invalidate(true);
        view->UpdateWindow();
    }
    unsigned int Frames;
    TDataDocument document;
    std::unique_ptr<TSweepView> view;
};

// Milliseconds per plain pass, by length, as last measured in this run.
std::map<int, double>& PassMs() {
    static std::map<int, double> ms;
    return ms;
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

Scene& SceneOf(int minutes) {
    static std::map<int, std::unique_ptr<Scene>> scenes;
    auto& scene = scenes[minutes];
    if (!scene) {
        scene = std::make_unique<Scene>(FramesOf(minutes));
    }
    return *scene;
}

void BM_SweepViewRedraw(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    Scene& scene = SceneOf(minutes);
    const OWL::TRect client = scene.view->GetClientRect();
    if (client.right != ViewWidth || client.bottom != ViewHeight) {
        state.SkipWithError("the view did not get its 1600 x 900 client area");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.view->Invalidate(true);
        scene.view->UpdateWindow();
    }
    const double ms = MsSince(start) / static_cast<double>(state.iterations());
    state.counters["frames"] = scene.Frames;
    state.counters["columns"] = Columns;
    if (PassMs().count(minutes) != 0) {
        state.counters["passes"] = ms / PassMs()[minutes];
    }
}

// The plain pass: for every pixel column of the graph, the minimum and
// maximum of each slot over the frames that fall into it.
void BM_ColumnMinMax(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    Scene& scene = SceneOf(minutes);
    const unsigned int frames = scene.Frames;
    RawDataFile* recording = scene.document.GetData();
    const auto* samples = static_cast<const unsigned short*>(recording->LockDataBuffer());
    std::vector<unsigned short> minima(Columns * Channels);
    std::vector<unsigned short> maxima(Columns * Channels);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (unsigned int c = 0; c < Columns; ++c) {
            const auto first = static_cast<unsigned int>(static_cast<unsigned long long>(c) * frames / Columns);
            const auto end = static_cast<unsigned int>(static_cast<unsigned long long>(c + 1) * frames / Columns);
            short lo[Channels];
            short hi[Channels];
            for (unsigned int s = 0; s < Channels; ++s) {
                lo[s] = 0x7FFF;
                hi[s] = -0x8000;
            }
            for (unsigned int f = first; f < end; ++f) {
                const unsigned short* frame = samples + static_cast<std::size_t>(f) * Channels;
                for (unsigned int s = 0; s < Channels; ++s) {
                    const auto v = static_cast<short>(frame[s] ^ 0x8000);
                    lo[s] = v < lo[s] ? v : lo[s];
                    hi[s] = v > hi[s] ? v : hi[s];
                }
            }
            for (unsigned int s = 0; s < Channels; ++s) {
                minima[c * Channels + s] = static_cast<unsigned short>(lo[s] ^ 0x8000);
                maxima[c * Channels + s] = static_cast<unsigned short>(hi[s] ^ 0x8000);
            }
        }
        benchmark::DoNotOptimize(minima.data());
        benchmark::DoNotOptimize(maxima.data());
        benchmark::ClobberMemory();
    }
    PassMs()[minutes] = MsSince(start) / static_cast<double>(state.iterations());
    recording->UnlockDataBuffer();
    state.counters["frames"] = frames;
    state.counters["columns"] = Columns;
}

// Each length's plain pass right before its redraw.
void RegisterPairs() {
    for (int minutes : {1, 10, 60}) {
        benchmark::RegisterBenchmark("BM_ColumnMinMax", BM_ColumnMinMax)
            ->Arg(minutes)
            ->ArgName("minutes")
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SweepViewRedraw", BM_SweepViewRedraw)
            ->Arg(minutes)
            ->ArgName("minutes")
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    RegisterPairs();
    return calybench::RunBenchmarks(argc, argv);
}
