// The EMG level view over a 10-minute recording of the 8 EMG channels
// (16 bits, 1000 Hz: 600 000 frames) in an 800 x 600 view, beside plain
// RMS passes over the same samples (loops the compiler vectorises).
//
//   BM_LevelViewRedraw       a full repaint of the view: background, bars,
//                            labels, the levels of the 400 ms window at the
//                            recording's middle, the caption
//   BM_RMSWindow             a plain RMS pass over that window's samples
//   BM_LevelViewSweep        the view moved through the whole recording one
//                            window (400 frames) at a time with
//                            UpdateDisplay, as the live and high-low views
//                            move it: levels computed and bars redrawn
//   BM_LevelsWholeRecording  the level arithmetic of those steps alone
//   BM_RMSWholeRecording     a plain RMS pass over every sample of the
//                            recording, window by window
//
// Run headless: QT_QPA_PLATFORM=offscreen bench_emglevels

#include "bench/support/BenchMain.h"
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/EMGLevelView.h"

namespace {

constexpr unsigned int Frames = 600000; // 10 minutes at 1000 Hz
constexpr unsigned int Channels = 8;
constexpr unsigned int Window = 400; // the view's 400 ms at 1000 Hz
constexpr int ViewWidth = 800;
constexpr int ViewHeight = 600;

std::unique_ptr<RawDataFile16> MakeRecording() {
    auto recording = std::make_unique<RawDataFile16>(Frames * Channels * 2);
    std::vector<ChannelRecord> channels;
    for (unsigned int c = 0; c < Channels; ++c) {
        channels.emplace_back(static_cast<int>(4 + c), 0, 1, "EMG");
    }
    recording->InitializeSampling(Channels, channels.data(), false);
    recording->SampleRate(1000);
    recording->EnableMusclesA();
    unsigned short frame[Channels];
    for (unsigned int f = 0; f < Frames; ++f) {
        const double clench = std::fmod(f / 1000.0, 4.0) < 1.5 ? 1.0 : 0.1;
        for (unsigned int c = 0; c < Channels; ++c) {
            const unsigned int noise = (f * 2654435761u + c * 40503u) >> 20;
            frame[c] = static_cast<unsigned short>(
                32768 + clench * (static_cast<int>(noise % 4000) - 2000));
        }
        recording->write_sample(frame, Channels);
    }
    recording->CalculateStatistics(recording->SampleCount(), false);
    return recording;
}

// The view with its level arithmetic open to the benchmark.
class LevelProbe : public TEMGLevelView {
public:
    explicit LevelProbe(TDataDocument& doc) : TEMGLevelView(doc) {}
    using TEMGLevelView::SumDeviations;
};

struct Scene {
    Scene() {
        document.AttachData(MakeRecording().release());
        view = std::make_unique<LevelProbe>(document);
        view->Attr.W = ViewWidth;
        view->Attr.H = ViewHeight;
        view->Create();
        view->UpdateDisplay(Frames / 2, nullptr);
        view->Invalidate(true);
        view->UpdateWindow();
        RawDataFile* recording = document.GetData();
        samples = static_cast<const unsigned short*>(recording->LockDataBuffer());
        for (unsigned int c = 0; c < Channels; ++c) {
            averages[c] = recording->GetAverage(static_cast<int>(4 + c));
        }
    }
    TDataDocument document;
    std::unique_ptr<LevelProbe> view;
    const unsigned short* samples = nullptr;
    int averages[Channels] = {};
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// RMS of each channel's deviation from its average over frames [first, end).
void RMSPass(const unsigned short* samples, const int* averages, unsigned int first,
             unsigned int end, double* rms) {
    std::int64_t squares[Channels] = {};
    for (unsigned int f = first; f < end; ++f) {
        const unsigned short* frame = samples + static_cast<std::size_t>(f) * Channels;
        for (unsigned int c = 0; c < Channels; ++c) {
            const std::int64_t d = static_cast<int>(frame[c]) - averages[c];
            squares[c] += d * d;
        }
    }
    for (unsigned int c = 0; c < Channels; ++c) {
        rms[c] = std::sqrt(static_cast<double>(squares[c]) / (end - first));
    }
}

void BM_LevelViewRedraw(benchmark::State& state) {
    Scene& scene = TheScene();
    if (scene.view->NumberOfIndicators() != static_cast<int>(Channels)) {
        state.SkipWithError("the view did not build its 8 bars");
        return;
    }
    for (auto _ : state) {
        scene.view->Invalidate(true);
        scene.view->UpdateWindow();
    }
}

void BM_RMSWindow(benchmark::State& state) {
    Scene& scene = TheScene();
    double rms[Channels];
    for (auto _ : state) {
        RMSPass(scene.samples, scene.averages, Frames / 2 - Window / 2, Frames / 2 + Window / 2,
                rms);
        benchmark::DoNotOptimize(rms);
    }
}

void BM_LevelViewSweep(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        for (unsigned int sample = Window / 2; sample < Frames; sample += Window) {
            scene.view->UpdateDisplay(sample, nullptr);
        }
    }
    state.counters["steps"] = Frames / Window;
}

void BM_LevelsWholeRecording(benchmark::State& state) {
    Scene& scene = TheScene();
    RawDataFile& recording = *scene.document.GetData();
    double sums[TEMGLevelView::MaxIndicators];
    for (auto _ : state) {
        for (unsigned int first = 0; first < Frames; first += Window) {
            std::fill(std::begin(sums), std::end(sums), 0.0);
            scene.view->SumDeviations(recording, first, first + Window, sums);
            benchmark::DoNotOptimize(sums);
        }
    }
}

void BM_RMSWholeRecording(benchmark::State& state) {
    Scene& scene = TheScene();
    double rms[Channels];
    for (auto _ : state) {
        for (unsigned int first = 0; first < Frames; first += Window) {
            RMSPass(scene.samples, scene.averages, first, first + Window, rms);
            benchmark::DoNotOptimize(rms);
        }
    }
}

BENCHMARK(BM_RMSWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelViewRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RMSWholeRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelsWholeRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelViewSweep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calybench::RunQtBenchmarks(argc, argv);
}
