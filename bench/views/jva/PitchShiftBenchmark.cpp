// The pitch shift as the playback runs it: 10 seconds of 44.1 kHz sound per
// channel, frames of 4096 with oversampling 6, factor 4. One channel alone,
// and the two channels of a stereo sound on two threads at once as the
// playback prepares them. "x_realtime" is seconds of sound per second of
// work (for the pair: stereo seconds).

#include "views/jva/PitchShift.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 10;
constexpr int kCount = kRate * kSeconds;

std::vector<float> Vibration(double frequency) {
    std::vector<float> s(kCount);
    for (int i = 0; i < kCount; ++i) {
        const double t = static_cast<double>(i) / kRate;
        s[static_cast<std::size_t>(i)] =
            static_cast<float>(0.4 * std::sin(2.0 * std::numbers::pi * frequency * t) *
                               (0.6 + 0.4 * std::sin(2.0 * std::numbers::pi * 1.5 * t)));
    }
    return s;
}

void Shift(const std::vector<float>& input, std::vector<float>& output) {
    PitchShift(4.0f, kCount, 4096, 6, static_cast<float>(kRate), input.data(), output.data(), {}, nullptr);
}

void BM_PitchShiftOneChannel(benchmark::State& state) {
    const std::vector<float> input = Vibration(120.0);
    std::vector<float> output(kCount);
    for (auto _ : state) {
        Shift(input, output);
        benchmark::DoNotOptimize(output.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(kSeconds) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PitchShiftOneChannel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PitchShiftStereoOnTwoThreads(benchmark::State& state) {
    const std::vector<float> left = Vibration(120.0);
    const std::vector<float> right = Vibration(85.0);
    std::vector<float> leftOut(kCount);
    std::vector<float> rightOut(kCount);
    for (auto _ : state) {
        std::thread other([&] { Shift(left, leftOut); });
        Shift(right, rightOut);
        other.join();
        benchmark::DoNotOptimize(leftOut.data());
        benchmark::DoNotOptimize(rightOut.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(kSeconds) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PitchShiftStereoOnTwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
