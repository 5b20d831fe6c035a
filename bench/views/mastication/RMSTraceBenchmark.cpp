// The RMS trace of a generated chewing recording at 4 kHz (the three jaw
// channels and eight EMG channels, 11 in all) of 5 and 10 minutes, beside a
// bare running-sum RMS pass over the same samples in the same run. The
// targets: the trace (pass and statistics) within 1.5x of the bare pass and
// linear in the length;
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
//   BM_BareRMSPass/<minutes>       the same moving RMS as a plain loop at
//                                  its fastest, the floor of the first
//                                  without its statistics: the channel
//                                  count fixed, a frame read in two loads
//                                  and written in one store and three
//                                  words, two channels at a time in SSE2
//                                  registers, sums and baselines in
//                                  locals, one loop per phase of the window
//                                  (filling, full, the tail) so the steady
//                                  run tests nothing a frame; its trace is
//                                  checked against the program's, to the
//                                  last sample, before it is timed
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

#include <emmintrin.h>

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

// The moving RMS of kChannels interleaved channels in place: output frame j
// is the root of the mean square of the deviations in the window right after
// input frame j + lag entered it, the last lag outputs over a window that
// loses its oldest frame per output (as the program's, to the last bit).
//
// The plain loop at its fastest: the channel count fixed, the channels as
// kPairs pairs of doubles in SSE2 registers (the last lane idle), the sums
// and baselines in locals, and one loop per phase so that the steady run
// has no test a frame: while the window fills (no square leaves, the weight
// is 1 / frames held), while it is full (the weight fixed), and the tail.
// `ring` holds `window` frames of kPairs squares; it needs no clearing.
using Pair = double __attribute__((vector_size(16)));
constexpr unsigned kPairs = (kChannels + 1) / 2;

struct BareFrame {
    Pair value[kPairs];
};

// The frame's deviations from the baselines: its first eight samples in one
// load, its last three in a second load of the four ending the frame (which
// stays inside the frame), widened to 32 bits and converted two at a time.
inline BareFrame Deviations(const unsigned short* in, const Pair* baseline) {
    static_assert(kChannels == 11, "the loads are laid out for 11 channels");
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i last = _mm_srli_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 7)), 2);
    const __m128i low = _mm_unpacklo_epi16(first, zero);
    const __m128i high = _mm_unpackhi_epi16(first, zero);
    const __m128i tail = _mm_unpacklo_epi16(last, zero);
    BareFrame frame;
    frame.value[0] = Pair(_mm_cvtepi32_pd(low)) - baseline[0];
    frame.value[1] = Pair(_mm_cvtepi32_pd(_mm_srli_si128(low, 8))) - baseline[1];
    frame.value[2] = Pair(_mm_cvtepi32_pd(high)) - baseline[2];
    frame.value[3] = Pair(_mm_cvtepi32_pd(_mm_srli_si128(high, 8))) - baseline[3];
    frame.value[4] = Pair(_mm_cvtepi32_pd(tail)) - baseline[4];
    // The idle lane reads 0 (the load's fourth word is shifted out).
    frame.value[5] = Pair(_mm_cvtepi32_pd(_mm_srli_si128(tail, 8))) - baseline[5];
    return frame;
}

// The nearest whole root of each channel's mean square (a running sum's
// tiny negative mean counts as 0), written as the frame's 11 samples: the
// roots are at most 65535, so they pack to 16 bits with a bias of 32768.
inline void WriteRoots(unsigned short* out, const Pair* sum, double weight) {
    __m128i roots[kPairs];
    const Pair zero{};
#pragma GCC unroll 8
    for (unsigned p = 0; p < kPairs; ++p) {
        const Pair mean = sum[p] * weight;
        roots[p] = _mm_cvttpd_epi32(_mm_sqrt_pd(mean > zero ? mean : zero) + 0.5);
    }
    const __m128i bias = _mm_set1_epi32(32768);
    const __m128i sign = _mm_set1_epi16(static_cast<short>(0x8000));
    auto pack = [&](__m128i a, __m128i b, __m128i c, __m128i d) {
        const __m128i ab = _mm_sub_epi32(_mm_unpacklo_epi64(a, b), bias);
        const __m128i cd = _mm_sub_epi32(_mm_unpacklo_epi64(c, d), bias);
        return _mm_xor_si128(_mm_packs_epi32(ab, cd), sign);
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pack(roots[0], roots[1], roots[2], roots[3]));
    const __m128i rest = pack(roots[4], roots[5], roots[5], roots[5]);
    out[8] = static_cast<unsigned short>(_mm_extract_epi16(rest, 0));
    out[9] = static_cast<unsigned short>(_mm_extract_epi16(rest, 1));
    out[10] = static_cast<unsigned short>(_mm_extract_epi16(rest, 2));
}

void BareRMSPass(unsigned short* words, unsigned frames, unsigned window, const double* baselineOf,
                 Pair* __restrict ring) {
    Pair baseline[kPairs];
    Pair sum[kPairs] = {};
    for (unsigned p = 0; p < kPairs; ++p)
        baseline[p] = Pair{baselineOf[2 * p], 2 * p + 1 < kChannels ? baselineOf[2 * p + 1] : 0.0};
    const unsigned lag = std::min(frames, window / 2 + 1);
    const unsigned filled = std::min(frames, window);
    unsigned short* out = words;
    double weight = 1.0;
    // The window fills.
    for (unsigned s = 0; s < filled; ++s) {
        const BareFrame d = Deviations(words + static_cast<std::size_t>(s) * kChannels, baseline);
        Pair* __restrict squares = ring + static_cast<std::size_t>(s) * kPairs;
#pragma GCC unroll 8
        for (unsigned p = 0; p < kPairs; ++p) {
            const Pair entering = d.value[p] * d.value[p];
            sum[p] = (sum[p] - Pair{}) + entering;
            squares[p] = entering;
        }
        weight = 1.0 / (s + 1);
        if (s >= lag) {
            WriteRoots(out, sum, weight);
            out += kChannels;
        }
    }
    // The window is full: one frame leaves as one enters.
    unsigned slot = 0;
    for (unsigned s = filled; s < frames; ++s) {
        const BareFrame d = Deviations(words + static_cast<std::size_t>(s) * kChannels, baseline);
        Pair* __restrict squares = ring + static_cast<std::size_t>(slot) * kPairs;
#pragma GCC unroll 8
        for (unsigned p = 0; p < kPairs; ++p) {
            const Pair entering = d.value[p] * d.value[p];
            sum[p] = (sum[p] - squares[p]) + entering;
            squares[p] = entering;
        }
        WriteRoots(out, sum, weight);
        out += kChannels;
        slot = slot + 1 == window ? 0 : slot + 1;
    }
    // The tail: the oldest frame leaves before each of the last lag outputs.
    unsigned held = filled;
    unsigned oldest = filled == window ? slot : 0;
    for (unsigned j = 0; j < lag; ++j, out += kChannels) {
        if (held < 2) {
            held = 0;
            std::fill(sum, sum + kPairs, Pair{});
        } else {
            const Pair* leaving = ring + static_cast<std::size_t>(oldest) * kPairs;
            for (unsigned p = 0; p < kPairs; ++p)
                sum[p] -= leaving[p];
            oldest = oldest + 1 == window ? 0 : oldest + 1;
            --held;
            weight = 1.0 / held;
        }
        WriteRoots(out, sum, weight);
    }
}

// The trace of the recording by the program's pass, for the check that
// the bare pass writes the same numbers.
std::vector<unsigned short> ProgramTrace(RMSInput& input, int window) {
    auto& data = dynamic_cast<TRMSTraceFile&>(*input.document->GetData());
    Restore(data, input.samples);
    TEMG_RMSDocument::CalculateRMSInPlace(data, window);
    const auto* words = static_cast<const unsigned short*>(data.LockDataBuffer());
    std::vector<unsigned short> trace(words, words + input.samples.size());
    data.UnlockDataBuffer();
    return trace;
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
    const std::vector<unsigned short> expected = ProgramTrace(input, static_cast<int>(window));
    std::vector<Pair> ring(static_cast<std::size_t>(window) * kPairs);
    double baseline[kChannels];
    bool checked = false;
    for (auto _ : state) {
        state.PauseTiming();
        Restore(data, input.samples);
        for (unsigned i = 0; i < kChannels; ++i) {
            baseline[i] = data.GetAverage(data.GetChannelNumber(static_cast<int>(i)));
        }
        auto* words = static_cast<unsigned short*>(data.LockDataBuffer());
        state.ResumeTiming();
        BareRMSPass(words, frames, window, baseline, ring.data());
        benchmark::ClobberMemory();
        state.PauseTiming();
        if (!checked) {
            checked = true;
            if (!std::equal(expected.begin(), expected.end(), words)) {
                data.UnlockDataBuffer();
                state.SkipWithError("the bare pass's trace differs from the program's");
                break;
            }
        }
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
