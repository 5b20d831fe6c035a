// The RMS trace of a generated chewing recording at 4 kHz (the three jaw
// channels and eight EMG channels, 11 in all) of 5 and 10 minutes, beside a
// bare running-sum RMS pass over the same samples in the same run. The
// targets: the trace within 1.5x of the bare pass and linear in the length;
// the trace rebuilt after a time-constant change under 100 ms at 10 minutes.
//
//   BM_RMSTrace/<minutes>          the moving RMS (100 ms window) computed
//                                  in place over every channel, with the
//                                  statistics recomputed
//                                  (TEMG_RMSDocument::CalculateRMSInPlace)
//   BM_RMSTraceStatistics/<minutes>  the share of the statistics in the
//                                  first: the trace's channel statistics
//                                  recomputed (CalculateStatistics, forced)
//                                  and the EMG averages zeroed
//   BM_BareRMSPass/<minutes>       one ring of squared deviations and a
//                                  running sum per channel, the root written
//                                  back in place, nothing else: the plain
//                                  loop at its fastest (the channel count
//                                  fixed, sums and baselines in local
//                                  arrays of an even count of lanes, the
//                                  mean taken with one reciprocal a frame,
//                                  not a division a sample, roots without
//                                  errno (-fno-math-errno), so that the
//                                  compiler does two channels at a time;
//                                  no tail of shrinking windows)
//   BM_RMSTraceCopy                the share of the copy in the next: the
//                                  16-bit copy of the 10-minute recording
//                                  (fresh buffer, statistics)
//   BM_RMSTimeConstantChange       TEMG_RMSDocument::ChangeTimeConstant at 10
//                                  minutes, alternating 100 and 120 ms: the
//                                  16-bit copy, the pass and the statistics
//
// Before each pass of the first two the samples are restored, outside the
// timing.
//
// Run headless: QT_QPA_PLATFORM=offscreen bench_mastication --benchmark_filter=RMS

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "views/mastication/analysis/RMSDocument.h"

namespace {

constexpr unsigned short kRate = 4000;
constexpr int kTimeConstant = 100;
// The three jaw channels and eight EMG channels.
constexpr unsigned kChannels = 11;

// A 4 kHz chewing recording with EMG of `minutes`, made once per length:
// the recording document and a pristine copy of its samples.
struct RMSInput {
    std::unique_ptr<TDataDocument> document;
    std::vector<unsigned short> samples;
};

RMSInput& InputOf(int minutes) {
    static std::map<int, RMSInput> inputs;
    RMSInput& input = inputs[minutes];
    if (!input.document) {
        chewrec::ChewingOptions options;
        options.rate = kRate;
        options.emg = true;
        options.cycles = chewrec::CyclesForMinutes(options, minutes);
        chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(options);
        input.document = std::make_unique<TDataDocument>();
        input.document->AttachData(
            new TRMSTraceFile(dynamic_cast<RawDataFile16*>(chewing.recording.get())));
        RawDataFile& data = *input.document->GetData();
        const std::size_t count =
            static_cast<std::size_t>(data.SampleCount()) * data.NumberOfChannels();
        const auto* words = static_cast<const unsigned short*>(data.LockDataBuffer());
        input.samples.assign(words, words + count);
        data.UnlockDataBuffer();
    }
    return input;
}

// Puts the pristine samples back into the recording, with their statistics.
void Restore(RawDataFile& data, const std::vector<unsigned short>& samples) {
    auto* words = static_cast<unsigned short*>(data.LockDataBuffer());
    std::memcpy(words, samples.data(), samples.size() * sizeof(unsigned short));
    data.UnlockDataBuffer();
    data.CalculateStatistics(data.SampleCount(), true);
}

void BM_RMSTrace(benchmark::State& state) {
    RMSInput& input = InputOf(static_cast<int>(state.range(0)));
    auto& data = dynamic_cast<TRMSTraceFile&>(*input.document->GetData());
    const unsigned frames = data.SampleCount();
    const int window = TEMG_RMSDocument::WindowLength(data.SampleRate(), kTimeConstant, frames);
    for (auto _ : state) {
        state.PauseTiming();
        Restore(data, input.samples);
        state.ResumeTiming();
        TEMG_RMSDocument::CalculateRMSInPlace(data, window);
        benchmark::ClobberMemory();
    }
    Restore(data, input.samples);
    state.counters["frames"] = frames;
    state.counters["channels"] = data.NumberOfChannels();
}
BENCHMARK(BM_RMSTrace)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_RMSTraceStatistics(benchmark::State& state) {
    RMSInput& input = InputOf(static_cast<int>(state.range(0)));
    RawDataFile& data = *input.document->GetData();
    const unsigned frames = data.SampleCount();
    for (auto _ : state) {
        data.CalculateStatistics(frames, true);
        data.ZeroEMGAverages();
        benchmark::ClobberMemory();
    }
    Restore(data, input.samples);
    state.counters["frames"] = frames;
}
BENCHMARK(BM_RMSTraceStatistics)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

// The moving RMS of kChannels interleaved channels in place, each output
// frame written once the frame `lag` after it has entered the window.
// `ring` holds `window` frames of kLanes squares, zero at the start. The
// channels are laid out as kLanes plain lanes (the last one idle), an even
// count, so that the compiler does every step two channels at a time.
constexpr unsigned kLanes = kChannels + 1;

void BareRMSPass(unsigned short* words, unsigned frames, unsigned window, const double* baselineOf,
                 double* __restrict ring) {
    alignas(16) double baseline[kLanes] = {};
    alignas(16) double sum[kLanes] = {};
    for (unsigned i = 0; i < kChannels; ++i)
        baseline[i] = baselineOf[i];
    const unsigned lag = window / 2 + 1;
    unsigned slot = 0;
    double weight = 1.0;
    for (unsigned s = 0; s < frames; ++s) {
        if (s < window)
            weight = 1.0 / (s + 1);
        double* __restrict squares = ring + static_cast<std::size_t>(slot) * kLanes;
        const unsigned short* in = words + static_cast<std::size_t>(s) * kChannels;
        alignas(16) double value[kLanes] = {};
        for (unsigned i = 0; i < kChannels; ++i)
            value[i] = in[i];
        for (unsigned i = 0; i < kLanes; ++i) {
            const double d = value[i] - baseline[i];
            const double entering = d * d;
            sum[i] += entering - squares[i];
            squares[i] = entering;
        }
        if (s >= lag) {
            alignas(16) double root[kLanes];
            for (unsigned i = 0; i < kLanes; ++i)
                root[i] = std::sqrt(std::max(sum[i], 0.0) * weight) + 0.5;
            unsigned short* out = words + static_cast<std::size_t>(s - lag) * kChannels;
            for (unsigned i = 0; i < kChannels; ++i)
                out[i] = static_cast<unsigned short>(root[i]);
        }
        slot = slot + 1 == window ? 0 : slot + 1;
    }
}

void BM_BareRMSPass(benchmark::State& state) {
    RMSInput& input = InputOf(static_cast<int>(state.range(0)));
    RawDataFile& data = *input.document->GetData();
    const unsigned frames = data.SampleCount();
    if (data.NumberOfChannels() != kChannels) {
        state.SkipWithError("the recording is not of 11 channels");
        return;
    }
    const unsigned window = static_cast<unsigned>(
        TEMG_RMSDocument::WindowLength(data.SampleRate(), kTimeConstant, frames));
    std::vector<double> ring(static_cast<std::size_t>(window) * kLanes);
    double baseline[kChannels];
    for (auto _ : state) {
        state.PauseTiming();
        Restore(data, input.samples);
        for (unsigned i = 0; i < kChannels; ++i) {
            baseline[i] = data.GetAverage(data.GetChannelNumber(static_cast<int>(i)));
        }
        std::fill(ring.begin(), ring.end(), 0.0);
        auto* words = static_cast<unsigned short*>(data.LockDataBuffer());
        state.ResumeTiming();
        BareRMSPass(words, frames, window, baseline, ring.data());
        benchmark::ClobberMemory();
        state.PauseTiming();
        data.UnlockDataBuffer();
        state.ResumeTiming();
    }
    Restore(data, input.samples);
    state.counters["frames"] = frames;
    state.counters["channels"] = kChannels;
}
BENCHMARK(BM_BareRMSPass)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_RMSTraceCopy(benchmark::State& state) {
    RMSInput& input = InputOf(10);
    auto* raw = dynamic_cast<RawDataFile16*>(input.document->GetData());
    for (auto _ : state) {
        TRMSTraceFile copy(raw);
        benchmark::DoNotOptimize(copy.LockDataBuffer());
        copy.UnlockDataBuffer();
    }
}
BENCHMARK(BM_RMSTraceCopy)->Unit(benchmark::kMillisecond);

void BM_RMSTimeConstantChange(benchmark::State& state) {
    RMSInput& input = InputOf(10);
    TEMG_RMSDocument rms(input.document.get(), kTimeConstant);
    bool longer = true;
    for (auto _ : state) {
        rms.ChangeTimeConstant(longer ? 120 : kTimeConstant);
        longer = !longer;
        benchmark::DoNotOptimize(rms.RMSData());
    }
    state.counters["frames"] = rms.RMSData()->SampleCount();
}
BENCHMARK(BM_RMSTimeConstantChange)->Unit(benchmark::kMillisecond);

} // namespace
