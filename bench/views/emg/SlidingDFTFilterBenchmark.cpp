// The sliding-DFT mains filter as the live views run it: 8 EMG channels at
// 4000 samples per second, one 50 ms block (200 frames) per iteration, with
// full windows (the mains bins are cut on every sample). Only the bins the
// mains cuts touch are slid (four at a time with AVX); the rest of the
// output is the delayed sample itself. The eight filters share one bin
// layout and twiddle table.
//
// Two window lengths show what the cost follows: the number of cut bins
// (counter tracked_bins). Every cut searches its bins for the peak on every
// sample, so each of them must be slid on every sample; the harmonic loop
// makes their number grow with N (harmonics below N/2 Hz, 5 Hz of bins
// either side of each), so the cost per sample does too.
//
// Run: bench_emgfilter

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "views/emg/SlidingDFTFilter.h"

namespace {

constexpr int kRate = 4000;
constexpr int kChannels = 8;
constexpr int kBlockFrames = kRate / 20; // 50 ms

double Sample(long i, int channel) {
    return 2048.0 + 300.0 * std::sin(2.0 * std::numbers::pi * 60.0 * i / kRate) +
           100.0 * std::sin(0.01 * i * (channel + 1));
}

void BM_SlidingDFTBlock(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<complex> twiddles, inverse;
    FFTFilter::MakeTwiddles(n, twiddles, inverse);
    // One filter per channel, copies of the first sharing its bin layout,
    // as the live handler makes them.
    std::vector<std::unique_ptr<FFTFilter>> filters;
    filters.push_back(std::make_unique<FFTFilter>(n, kRate, 60, twiddles.data(), inverse.data()));
    for (int c = 1; c < kChannels; ++c)
        filters.push_back(std::make_unique<FFTFilter>(*filters.front()));
    long i = 0;
    for (; i < n; ++i) // fill the windows first
        for (int c = 0; c < kChannels; ++c)
            filters[c]->UpdateFilter(complex{Sample(i, c), 0.0});
    for (auto _ : state) {
        double sum = 0.0;
        for (int f = 0; f < kBlockFrames; ++f, ++i)
            for (int c = 0; c < kChannels; ++c)
                sum += filters[c]->UpdateFilter(complex{Sample(i, c), 0.0}).re;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBlockFrames * kChannels);
    state.counters["tracked_bins"] = filters[0]->TrackedBins();
    state.counters["ns_per_sample_per_bin"] = benchmark::Counter(
        static_cast<double>(kBlockFrames) * kChannels * n,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SlidingDFTBlock)->Arg(400)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
