// Mains noise removal on one zoom window of an 8-channel EMG recording
// (60 Hz hum with its third harmonic over broadband activity), at the
// window lengths the sweep view zooms to (1024 frames at 1 kHz up to 16384
// frames at 4 kHz); beside a bare pass that gathers the same samples and
// runs one forward and one inverse transform per channel, the least any
// removal must do. The removal's extra work is the peak search, the
// busting of the harmonics and the faded write-back.
//
// Every iteration cleans a fresh copy of the window's samples, so each one
// finds the hum. The per-user settings go to a temporary folder.
//
// Run: bench_emgnoise

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/support/EMGRecording.h"
#include "data/RawDataFile.h"
#include "docview/Spectrum.h"
#include "views/emg/EMGNoiseRemoval.h"

namespace {

constexpr unsigned kChannels = benchrec::kMuscles;

std::unique_ptr<RawDataFile> MakeRecording(unsigned rate, unsigned frames) {
    auto recording = benchrec::NewMuscleRecording(rate, frames);
    std::vector<unsigned short> frame(kChannels);
    for (unsigned f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / rate;
        for (unsigned c = 0; c < kChannels; ++c)
            frame[c] = static_cast<unsigned short>(
                32768.0 + 2000.0 * std::sin(0.37 * f + c) * std::sin(7.0 * t + c) +
                600.0 * std::sin(2.0 * std::numbers::pi * 60.0 * t) +
                200.0 * std::sin(2.0 * std::numbers::pi * 180.0 * t));
        recording->write_sample(frame.data(), kChannels);
    }
    recording->CalculateStatistics(recording->SampleCount(), true);
    return recording;
}

struct Window {
    std::unique_ptr<RawDataFile> Recording;
    std::vector<unsigned short> Original;
    unsigned Start = 0;
    int Count = 0;

    Window(unsigned rate, int count)
        : Recording(MakeRecording(rate, 2u * static_cast<unsigned>(count))), Count(count) {
        Start = static_cast<unsigned>(count) / 2;
        for (unsigned i = 0; i < Recording->SampleCount() * kChannels; ++i)
            Original.push_back((*Recording)[i]);
    }
    void Restore() {
        for (unsigned i = Start * kChannels; i < (Start + static_cast<unsigned>(Count)) * kChannels;
             ++i)
            Recording->write(i, Original[i]);
    }
};

void UseTemporarySettings() {
    static const bool done = [] {
        const auto settings = std::filesystem::temp_directory_path() / "bench_emgnoise_settings";
        std::filesystem::create_directories(settings);
        setenv("CALYRA_USER_REGISTRY_DIR", settings.c_str(), 1);
        return true;
    }();
    static_cast<void>(done);
}

void BM_RemoveMainsNoise(benchmark::State& state) {
    UseTemporarySettings();
    Window window(static_cast<unsigned>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        window.Restore();
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            clyemgvw::RemoveEMGNoise(*window.Recording, 60.0, window.Start, window.Count, false));
    }
    state.SetItemsProcessed(state.iterations() * window.Count * kChannels);
}

void BM_BareTransformsOfTheWindow(benchmark::State& state) {
    Window window(static_cast<unsigned>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<complex> bins(static_cast<std::size_t>(window.Count));
    for (auto _ : state) {
        for (unsigned c = 0; c < kChannels; ++c) {
            for (int j = 0; j < window.Count; ++j)
                bins[static_cast<std::size_t>(j)] = {
                    static_cast<double>(
                        (*window.Recording)[(window.Start + static_cast<unsigned>(j)) * kChannels +
                                            c]),
                    0.0};
            FFT::Transform(1, window.Count, bins.data());
            FFT::Transform(0, window.Count, bins.data());
            benchmark::DoNotOptimize(bins.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * window.Count * kChannels);
}

BENCHMARK(BM_RemoveMainsNoise)
    ->Args({1000, 1024})
    ->Args({4000, 16384})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareTransformsOfTheWindow)
    ->Args({1000, 1024})
    ->Args({4000, 16384})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
