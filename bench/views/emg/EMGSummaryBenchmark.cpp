// The EMG summary of a 10-minute, 8-channel recording at 1000 frames per
// second, marked as 30 windows of 20 000 frames (the summary's window
// limit), each measured for level, onset and median frequency of every
// muscle; beside a bare pass over the same windows that gathers each
// muscle's samples, runs the same 32768-point transform and takes the same
// median. The summary's extra work is the level and onset pass and its
// bookkeeping.
//
// The per-user settings the summary reads go to a temporary folder.
//
// Run: bench_emgsummary

#include "bench/support/BenchMain.h"
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/support/EMGRecording.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/Spectrum.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/SpectralFunctions.h"

namespace {

constexpr unsigned kRate = 1000;
constexpr unsigned kFrames = 600 * kRate;
constexpr unsigned kChannels = benchrec::kMuscles;
constexpr unsigned kWindows = 30;
constexpr unsigned kWidth = kFrames / kWindows;

struct Fixture {
    Fixture() {
        data.AttachData(benchrec::MakeClenchRecording(kRate, kFrames).release());
        summary = new TEMGSummaryDocument(&data); // owned by the trace document
    }
    TDataDocument data;
    TEMGSummaryDocument* summary;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_EMGSummary(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        for (unsigned w = 0; w < kWindows; ++w)
            f.summary->MarkWindow(w * kWidth, kWidth);
        benchmark::DoNotOptimize(f.summary->Mean(0));
        state.PauseTiming();
        f.summary->UnMarkAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EMGSummary)->Unit(benchmark::kMillisecond);

void BM_BareTransforms(benchmark::State& state) {
    Fixture& f = Shared();
    RawDataFile& recording = *f.data.GetData();
    int n = 1;
    while (n < static_cast<int>(kWidth))
        n *= 2;
    std::vector<complex> bins(n);
    for (auto _ : state) {
        int sum = 0;
        for (unsigned w = 0; w < kWindows; ++w) {
            for (unsigned c = 0; c < kChannels; ++c) {
                for (int i = 0; i < n; ++i)
                    bins[i] = complex{
                        static_cast<double>(recording[(w * kWidth + i) * kChannels + c]), 0.0};
                FFT::Transform(0, n, bins.data());
                const double binWidth = static_cast<double>(kRate) / n;
                for (int k = 0; k <= static_cast<int>(std::floor(5.0 * binWidth + 0.5)); ++k)
                    bins[k] = complex{0.0, 0.0};
                sum += FindMedianFrequency(static_cast<int>(501 / binWidth), bins.data());
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BareTransforms)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const auto settings = std::filesystem::temp_directory_path() / "bench_emgsummary_settings";
    std::filesystem::create_directories(settings);
    setenv("CALYRA_USER_REGISTRY_DIR", settings.c_str(), 1);
    const int result = calybench::RunBenchmarks(argc, argv);
    std::filesystem::remove_all(settings);
    return result;
}
