// The simulated board filling recordings on its manual clock.
//
// FillTenMinutes: a 10-minute, 16-channel, 4 kHz, 16-bit recording (2.4
// million frames, 76.8 MB) written in 50 ms steps, as the fill thread would,
// with the check pattern; every sample is then checked, so a lost or doubled
// sample fails the run. The counter "recorded_s_per_s" (seconds of recording
// filled per second) tells how much faster than real time the board fills.
//
// SignalsOneSecond: one second of the believable signals (jaw, rotation,
// muscles, joint sounds) of 16 channels at 4 kHz into a continuous file: the
// time per iteration is the board's own CPU time per second of recording.
//
// DirectReadsOfATick: what one 10 ms tick of the EMG activity mode asks of
// an idle board configured at 2000 Hz: a direct read of each of eight
// muscle channels (each band-limits 50 ms of counter-drawn noise). The time
// per iteration must stay a small part of the tick.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "platform/hw/SimulatedBoard.h"

namespace {

constexpr int kRate = 4000;
constexpr unsigned int kChannels = 16;
constexpr std::uint64_t kTenMinutesMs = 10 * 60 * 1000;
constexpr std::uint64_t kStepMs = 50;
constexpr int kChannelNumbers[kChannels] = {1, 0, 3, 2, 12, 13, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15};

std::array<float, 360> MetronomeTable() {
    std::array<float, 360> table{};
    for (int i = 0; i < 360; ++i) {
        table[static_cast<std::size_t>(i)] =
            static_cast<float>((std::cos((i + 180) * std::numbers::pi / 180) + 1) * 0.5);
    }
    return table;
}

std::vector<ChannelRecord> Channels() {
    std::vector<ChannelRecord> channels;
    for (int number : kChannelNumbers) {
        channels.emplace_back(number, 0, 1, "CH");
    }
    return channels;
}

void FillTenMinutes(benchmark::State& state) {
    const auto table = MetronomeTable();
    const auto channels = Channels();
    const unsigned int frames = static_cast<unsigned int>(kTenMinutesMs * kRate / 1000);
    std::uint64_t lost = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SimulatedBoard::Setup setup;
        setup.ManualClock = true;
        setup.CheckPattern = true;
        SimulatedBoard board(&table, setup);
        auto file = std::make_unique<RawDataFile16>(frames * kChannels * 2);
        board.Configure(kRate, kChannels, channels.data(), file.get(), false, false, false, 30);
        board.Start();
        state.ResumeTiming();
        for (std::uint64_t ms = 0; ms < kTenMinutesMs; ms += kStepMs) {
            board.AdvanceMilliseconds(kStepMs);
        }
        state.PauseTiming();
        board.Stop();
        lost = static_cast<std::uint64_t>(frames) - file->SampleCount();
        for (unsigned int i = 0; i < frames * kChannels; ++i) {
            if ((*file)[i] != (i & 0xFFFF)) {
                ++lost;
            }
        }
        state.ResumeTiming();
        if (lost != 0) {
            state.SkipWithError("samples lost or doubled");
            break;
        }
    }
    state.counters["frames"] = frames;
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["recorded_s_per_s"] = benchmark::Counter(
        600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(FillTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

void SignalsOneSecond(benchmark::State& state) {
    const auto table = MetronomeTable();
    const auto channels = Channels();
    SimulatedBoard::Setup setup;
    setup.ManualClock = true;
    SimulatedBoard board(&table, setup);
    RawDataFile16 file(10 * kRate * kChannels * 2);
    file.EnableVibrationData();
    file.Metronome(1500);
    board.Configure(kRate, kChannels, channels.data(), &file, true, false, true, 30);
    board.Start();
    for (auto _ : state) {
        board.AdvanceMilliseconds(1000);
    }
    board.Stop();
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(kRate) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(SignalsOneSecond)->Unit(benchmark::kMillisecond);

void DirectReadsOfATick(benchmark::State& state) {
    const auto table = MetronomeTable();
    std::vector<ChannelRecord> muscles;
    for (int number = 4; number <= 11; ++number) {
        muscles.emplace_back(number, 0, 1, "EMG");
    }
    SimulatedBoard::Setup setup;
    setup.ManualClock = true;
    SimulatedBoard board(&table, setup);
    RawDataFile16 file(2000 * 8);
    board.Configure(2000, 8, muscles.data(), &file, false, false, false, 30);
    long long sum = 0;
    for (auto _ : state) {
        board.AdvanceMilliseconds(10);
        for (const ChannelRecord& channel : muscles) {
            sum += board.ReadChannel(channel.ChannelNumber(), 0);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["reads_per_second"] = benchmark::Counter(
        8.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DirectReadsOfATick)->Unit(benchmark::kMicrosecond);

} // namespace
