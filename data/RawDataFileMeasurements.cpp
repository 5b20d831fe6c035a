// Measurements over the samples of a finished, linear recording: per-slot
// statistics, the centric-occlusion frame that serves as the jaw-tracker
// zero, the jaw-tracking evaluation, and the searches, filters and scaling
// over one channel. Frames are absolute (sample index = frame x channels +
// slot). Reads go through a bounds-checked view of the buffer; only the
// jaw-distance pass, which runs on every full read, indexes the samples
// directly, over frames already known to lie inside the buffer.

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "data/Filter.h"
#include "data/RawDataFile.h"

using H = RecordingHeader;

namespace {

// The lowest and highest value of a slot over frames (none: 0xFFFF and 0).
struct SlotBounds {
    // Each starts at the opposite extreme so that the first sample replaces both without a special
    // case. While nothing has been read, low is above high.
    int low = 0xFFFF;
    int high = 0;
};

} // namespace

// Read-only view of the sample buffer; a read outside the buffer gives 0.
struct RawDataFile::SampleView {
    // View sets at most one of the two pointers, according to the sample width. When both are
    // null, maxIndex is 0 too, so At returns 0 before it would dereference either.
    const unsigned char* bytes = nullptr;
    const unsigned short* words = nullptr;
    // Counts samples, not frames, and is exclusive: the last readable index is maxIndex - 1.
    std::uint64_t maxIndex = 0;
    unsigned int channels = 0;

    // A slot of -1, the mark of an absent channel, is a valid argument and reads as 0, so callers
    // can pass a slot on without testing it. The slot must otherwise be below `channels`, or the
    // read lands in a later frame.
    unsigned short At(std::uint64_t frame, int slot) const {
        if (slot < 0) {
            return 0;
        }
        // The product is formed in 64 bits, so a large frame number cannot wrap round to an index
        // inside the buffer. With 4 channels, frame 10 and slot 2 give index 42.
        const std::uint64_t index = frame * channels + static_cast<unsigned int>(slot);
        if (index >= maxIndex) {
            return 0;
        }
        return words != nullptr ? words[index] : bytes[index];
    }

    // The lowest and highest value of each of `slots` over frames 0 to
    // `frames` - 1, read in one pass; those frames must lie inside the
    // buffer. A slot of -1 reads as 0, as through At.
    template <std::size_t K>
    std::array<SlotBounds, K> BoundsOf(const std::array<int, K>& slots, std::uint64_t frames) const {
        std::array<SlotBounds, K> bounds;
        std::array<unsigned int, K> at{};
        for (std::size_t k = 0; k < K; ++k) {
            // An absent slot borrows slot 0 here, which keeps the inner loop free of a branch.
            // What it collects is thrown away by the last loop of this method.
            at[k] = slots[k] < 0 ? 0 : static_cast<unsigned int>(slots[k]);
        }
        // A generic lambda, so the same scan is instantiated once for 8-bit and once for 16-bit
        // samples and the width is tested only once per call.
        auto scan = [&](const auto* samples) {
            for (std::uint64_t f = 0; f < frames; ++f) {
                const auto* frame = samples + f * channels;
#pragma GCC unroll 4
                for (std::size_t k = 0; k < K; ++k) {
                    const int v = frame[at[k]];
                    bounds[k].low = std::min(bounds[k].low, v);
                    bounds[k].high = std::max(bounds[k].high, v);
                }
            }
        };
        if (words != nullptr) {
            scan(words);
        } else if (bytes != nullptr) {
            scan(bytes);
        }
        // Without samples every read is 0.
        const bool none = words == nullptr && bytes == nullptr;
        for (std::size_t k = 0; k < K; ++k) {
            // With no frames the bounds stay at 0xFFFF and 0 even for an absent slot, so callers
            // must check the frame count before they subtract one from the other.
            if ((slots[k] < 0 || none) && frames > 0) {
                bounds[k] = SlotBounds{0, 0};
            }
        }
        return bounds;
    }
};

// The three jaw-tracker channels with their zeros and millimetre factors.
struct RawDataFile::JawChannels {
    // A slot of -1 means the channel is not in the recording. Its zero and factor then stay 0, so
    // it adds nothing to a distance.
    int s1 = -1; // vertical
    int s0 = -1; // anterior/posterior
    int s3 = -1; // lateral
    // Zeros are raw sample values and factors are millimetres per raw count, so a position is
    // (sample - zero) x factor. With zero 2000 and factor 0.02, a sample of 2150 lies at 3 mm.
    double z1 = 0, z0 = 0, z3 = 0;
    double g1 = 0, g0 = 0, g3 = 0;
};

// Positions are in millimetres from the jaw zero, in the order vertical, anterior/posterior,
// lateral. They are filled in only when `pulse` is true and are 0 otherwise.
struct RawDataFile::TensResult {
    bool pulse = false;
    std::array<double, 3> pulsePosition{};
    std::array<double, 3> restPosition{};
};

namespace {

// Multiplied by gain_as_float of the slot, this gives the millimetres of one raw count: a gain of
// 0.001 makes a count 0.08 mm.
constexpr double MillimetresPerUnit = 80.0; // jaw-tracker channels 0, 1, 3
constexpr double DegreesPerUnit = 160.0;    // rotation channels

// The 10 ms step of the searches, in frames, and its duration in seconds.
struct TimeStep {
    unsigned int frames;
    double seconds;
};

// A rate of 1000 gives 10 frames and 0.01 s. A rate of 50 gives half a frame, which truncates to
// 0, so one frame of 0.02 s is used instead. The step is at least 1 because the scans advance by
// it and would not end with 0; a rate of 0 gives one frame and 1 s to avoid dividing by zero.
TimeStep StepOf(unsigned short rate) {
    const auto frames = static_cast<unsigned int>(rate * 0.01);
    if (frames < 1) {
        return {1, rate != 0 ? 1.0 / rate : 1.0};
    }
    return {frames, 0.01};
}

// Per-slot statistics accumulated over frames.
struct SlotStatistics {
    // The minimum starts at 0 here, which no sample could undercut. The caller has to fill it with
    // 0xFFFF before accumulating, as CalculateStatistics does.
    std::array<std::uint16_t, H::Slots> minimum{};
    std::array<std::uint16_t, H::Slots> maximum{};
    std::array<std::uint64_t, H::Slots> sum{};
};

// Accumulates minimum, maximum and sum of N interleaved slots. Eight
// frames at a time are one run of 8 x N samples whose place e belongs to
// slot e % N: the loop over a run has a fixed trip count, a multiple of
// the vector width, so the compiler vectorises it whatever N is; the
// places are folded into their slots at the end, and the frames after the
// last whole run are taken one by one. 32-bit partial sums are folded into
// the 64-bit totals before they could overflow.
template <typename T, unsigned int N>
void AccumulateSlots(const T* samples, std::size_t frames, SlotStatistics& stats) {
    // With N = 3 a run has 24 places; place 7 is slot 7 % 3 = 1 of the run's third frame.
    constexpr unsigned int RunFrames = 8;
    constexpr unsigned int Places = RunFrames * N;
    std::uint16_t low[Places];
    std::uint16_t high[Places];
    // Seeding from the totals so far lets several calls add to the same statistics.
    for (unsigned int e = 0; e < Places; ++e) {
        low[e] = stats.minimum[e % N];
        high[e] = stats.maximum[e % N];
    }
    // This is 8192 runs. A place receives one sample per run, so its partial sum is at most 8192 x
    // 65535 = 536862720, well inside 32 bits.
    constexpr std::size_t ChunkRuns = 65536 / RunFrames;
    const std::size_t runs = frames / RunFrames;
    for (std::size_t first = 0; first < runs; first += ChunkRuns) {
        const std::size_t last = std::min(runs, first + ChunkRuns);
        std::uint32_t partial[Places] = {};
        for (std::size_t r = first; r < last; ++r) {
            const T* run = samples + r * Places;
            for (unsigned int e = 0; e < Places; ++e) {
                const std::uint16_t v = run[e];
                low[e] = v < low[e] ? v : low[e];
                high[e] = v > high[e] ? v : high[e];
                partial[e] += v;
            }
        }
        for (unsigned int e = 0; e < Places; ++e) {
            stats.sum[e % N] += partial[e];
        }
    }
    // With 21 frames there are 2 whole runs, and frames 16 to 20 are taken here. Places 0 to N - 1
    // belong to slots 0 to N - 1, so low[s] and high[s] can be reused and are folded in with the
    // rest below.
    for (std::size_t f = runs * RunFrames; f < frames; ++f) {
        const T* frame = samples + f * N;
        for (unsigned int s = 0; s < N; ++s) {
            const std::uint16_t v = frame[s];
            low[s] = v < low[s] ? v : low[s];
            high[s] = v > high[s] ? v : high[s];
            stats.sum[s] += v;
        }
    }
    // The 8 places of each slot hold separate extremes up to this point. The sums need no such
    // step, having been folded after each chunk.
    for (unsigned int e = 0; e < Places; ++e) {
        stats.minimum[e % N] = std::min(stats.minimum[e % N], low[e]);
        stats.maximum[e % N] = std::max(stats.maximum[e % N], high[e]);
    }
}

template <typename T>
using SlotKernel = void (*)(const T*, std::size_t, SlotStatistics&);

template <typename T, std::size_t... I>
constexpr std::array<SlotKernel<T>, sizeof...(I)> MakeSlotKernels(std::index_sequence<I...>) {
    return {&AccumulateSlots<T, static_cast<unsigned int>(I + 1)>...};
}

template <typename T>
void Accumulate(const T* samples, unsigned int channels, std::size_t frames, SlotStatistics& stats) {
    static constexpr auto kernels = MakeSlotKernels<T>(std::make_index_sequence<H::Slots>{});
    // The channel count indexes the kernel table, so a count of 0 or above H::Slots must be turned
    // away here. The statistics then keep the values the caller filled in.
    if (channels >= 1 && channels <= H::Slots && samples != nullptr) {
        kernels[channels - 1](samples, frames, stats);
    }
}

double Length(double a, double b, double c = 0.0) {
    return std::sqrt(a * a + b * b + c * c);
}

// The low 16 bits of a truncated value (0 for values that are not finite).
unsigned short LowSixteenBits(double value) {
    // Converting a double outside the target range to an integer is undefined in C++, so the
    // wrap-around is done in floating point first: 70000.9 becomes 70000 and then 4464, and -1
    // becomes 65535.
    const double truncated = std::trunc(value);
    if (!std::isfinite(truncated)) {
        return 0;
    }
    double low = std::fmod(truncated, 65536.0);
    if (low < 0) {
        low += 65536.0;
    }
    return static_cast<unsigned short>(low);
}

} // namespace

// The view is a snapshot of the buffer pointer, the sample limit and the channel count. Take a new
// one after anything that changes them, such as TrimSamplesFromStart.
RawDataFile::SampleView RawDataFile::View() const {
    SampleView view;
    const int width = BytesPerSample();
    if (width == 1) {
        view.bytes = static_cast<const unsigned char*>(SampleData());
    } else if (width == 2) {
        view.words = static_cast<const unsigned short*>(SampleData());
    }
    // Any sample width other than 1 or 2 leaves both pointers null; the limit of 0 then makes
    // every read through At return 0.
    view.maxIndex = (view.bytes != nullptr || view.words != nullptr) ? maxIndex_ : 0;
    view.channels = NumberOfChannels();
    return view;
}

// The vertical zero is read from the Minimum table and the other two from the Average table,
// because StoreJawZerosAt puts the values of the occlusion frame there. Call this only after the
// zeros have been stored; the copy does not follow later changes.
RawDataFile::JawChannels RawDataFile::Jaw() const {
    JawChannels jaw;
    jaw.s1 = SlotOf(1);
    jaw.s0 = SlotOf(0);
    jaw.s3 = SlotOf(3);
    if (jaw.s1 >= 0) {
        jaw.z1 = header_.U16(H::Minimum + 2 * static_cast<std::size_t>(jaw.s1));
        jaw.g1 = gain_as_float(jaw.s1) * MillimetresPerUnit;
    }
    if (jaw.s0 >= 0) {
        jaw.z0 = header_.I32(H::Average + 4 * static_cast<std::size_t>(jaw.s0));
        jaw.g0 = gain_as_float(jaw.s0) * MillimetresPerUnit;
    }
    if (jaw.s3 >= 0) {
        jaw.z3 = header_.I32(H::Average + 4 * static_cast<std::size_t>(jaw.s3));
        jaw.g3 = gain_as_float(jaw.s3) * MillimetresPerUnit;
    }
    return jaw;
}

// ---- Statistics ----------------------------------------------------------------

void RawDataFile::CalculateStatistics(unsigned int frames, bool force) {
    // Finished statistics are kept unless `force` is set, so code that has changed samples must
    // force the recalculation, as ScaleChannel does.
    if (header_.U16(H::StatisticsComputed) != 0 && !force) {
        return;
    }
    // The request is remembered before it is clamped. Only a request equal to the recorded count,
    // or a forced one, marks the statistics as final below; a partial pass leaves them open for a
    // later call.
    const unsigned int requested = frames;
    const unsigned int count = header_.U32(H::SampleCount);
    const unsigned int channels = NumberOfChannels();
    if (count == 0) {
        frames = 0;
    }
    frames = std::min(frames, LinearFrames());

    SlotStatistics stats;
    // An empty recording stores a minimum of 0 instead of the search's starting value 0xFFFF.
    stats.minimum.fill(count == 0 ? 0 : 0xFFFF);
    const SampleView view = View();
    if (view.words != nullptr) {
        Accumulate(view.words, channels, frames, stats);
    } else if (view.bytes != nullptr) {
        Accumulate(view.bytes, channels, frames, stats);
    }
    // The average is an integer division and drops the fraction: a sum of 10 over 4 frames is
    // stored as 2.
    for (unsigned int slot = 0; slot < channels; ++slot) {
        header_.SetU16(H::Maximum + 2 * slot, stats.maximum[slot]);
        header_.SetU16(H::Minimum + 2 * slot, stats.minimum[slot]);
        header_.SetI32(H::Average + 4 * slot,
                       frames > 0 ? static_cast<std::int32_t>(stats.sum[slot] / frames) : 0);
    }
    // Must come after the loop above, which would otherwise overwrite the zeros with the plain
    // minimum and averages.
    FindCOPoint(frames);
    if (requested == count || force) {
        header_.SetU16(H::StatisticsComputed, 1);
        CalculateEGNMeasurements();
    }
}

// Scans the samples themselves, so channel 1 gives its true minimum here, whereas its entry in the
// header's Minimum table holds the jaw zero. An absent channel or an empty recording gives min
// 0xFFFF and max 0.
void RawDataFile::GetChannelMinAndMax(int number, unsigned short& min, unsigned short& max) {
    min = 0xFFFF;
    max = 0;
    const int slot = SlotOf(number);
    if (slot < 0) {
        return;
    }
    const SampleView view = View();
    const unsigned int frames = LinearFrames();
    for (unsigned int f = 0; f < frames; ++f) {
        const unsigned short v = view.At(f, slot);
        min = std::min(min, v);
        max = std::max(max, v);
    }
}

// ---- Centric occlusion -------------------------------------------------------------

void RawDataFile::StoreJawZerosAt(unsigned int frame) {
    const SampleView view = View();
    const int s1 = SlotOf(1);
    if (s1 >= 0) {
        header_.SetU16(H::Minimum + 2 * static_cast<std::size_t>(s1), view.At(frame, s1));
    }
    for (int number : {3, 0, 12, 2, 13}) {
        const int slot = SlotOf(number);
        if (slot >= 0) {
            header_.SetI32(H::Average + 4 * static_cast<std::size_t>(slot), view.At(frame, slot));
        }
    }
}

// Looks for half a second of vertical stillness close to the lowest jaw position and takes the
// lowest frame within it; failing that, it takes the first frame at the overall minimum. The zeros
// and COFrame are written in both cases. Without channel 1 only COFrame is set, to 0.
unsigned int RawDataFile::FindCOPoint(unsigned int frames) {
    const int s1 = SlotOf(1);
    if (s1 < 0) {
        header_.SetU32(H::COFrame, 0);
        return 0;
    }
    const int s0 = SlotOf(0);
    const int s3 = SlotOf(3);
    const SampleView view = View();
    // `frames` limits where the occlusion frame may be found, while the extremes below are taken
    // over the whole recording.
    const unsigned int all = LinearFrames();
    frames = std::min(frames, all);

    // The raw value taken as the lateral centre is 45 % of full scale: 4095 gives 1842.
    const int mid = static_cast<int>(MaximumValue() * 0.45);
    const std::array<SlotBounds, 3> bounds = view.BoundsOf(std::array<int, 3>{s1, s0, s3}, all);
    const int min1 = bounds[0].low;
    const int min0 = bounds[1].low, max0 = bounds[1].high;
    const int min3 = bounds[2].low, max3 = bounds[2].high;
    const double g1 = gain_as_float(s1) * MillimetresPerUnit;
    const double g0 = s0 >= 0 ? gain_as_float(s0) * MillimetresPerUnit : 0.0;
    const double g3 = s3 >= 0 ? gain_as_float(s3) * MillimetresPerUnit : 0.0;
    // An absent channel or an empty recording counts as no movement; the bounds of an empty scan
    // are inverted and must not be subtracted.
    const double range0 = s0 >= 0 && all > 0 ? (max0 - min0) * g0 : 0.0;
    const double range3 = s3 >= 0 && all > 0 ? (max3 - min3) * g3 : 0.0;

    bool found = false;
    unsigned int co = 0;
    // The stillness search is worthwhile only if the jaw moved more than 5 mm sideways or front to
    // back. The vertical gain is a divisor below, so it must be positive and finite.
    if ((range3 > 5.0 || range0 > 5.0) && g1 > 0.0 && std::isfinite(g1)) {
        // Candidate zeros: the vertical values near the lowest position with
        // the jaw near the lateral centre.
        const double verticalTolerance = 5.0 / g1;
        // Tolerances are converted from millimetres to raw counts: with 0.02 mm per count, 6 mm
        // are 300 counts. Without a usable lateral gain the tolerance is infinite and each frame
        // passes the lateral test.
        const double lateralTolerance = g3 > 0.0 ? 6.0 / g3 : HUGE_VAL;
        // Sample values are 16-bit: the sorted set of candidates is a bit set.
        std::bitset<0x10000> candidates;
        // Each vertical value is marked once however many frames have it, so the search below
        // tries a level only once.
        for (unsigned int f = 0; f < frames; ++f) {
            const int v1 = view.At(f, s1);
            if (v1 - min1 < verticalTolerance && (s3 < 0 || std::abs(view.At(f, s3) - mid) < lateralTolerance)) {
                candidates.set(static_cast<std::size_t>(v1));
            }
        }
        // The latest half second of stillness at the lowest candidate.
        const double runTolerance = 0.5 / g1;
        // The number of frames in half a second: 500 at a rate of 1000.
        const unsigned int needed = SampleRate() * 500u / 1000u;
        auto within = [&](unsigned int f, int c) { return std::abs(view.At(f, s1) - c) <= runTolerance; };
        // Levels are tried from the lowest upward and the first one with a long enough run wins,
        // so a lower jaw position takes precedence over a later one.
        for (int c = min1; c < 0x10000 && !found; ++c) {
            if (!candidates.test(static_cast<std::size_t>(c))) {
                continue;
            }
            unsigned int run = 0;
            unsigned int latest = 0;
            // Scans from the end backwards, so the latest run is met first. It stops at frame 1,
            // which also keeps the unsigned counter from passing below 0; frame 0 is not
            // considered.
            for (unsigned int f = frames > 0 ? frames - 1 : 0; f >= 1 && !found; --f) {
                if (!within(f, c)) {
                    run = 0;
                    continue;
                }
                // The scan goes backwards, so the first frame met in a run is its latest.
                if (run == 0) {
                    latest = f;
                }
                if (++run >= needed) {
                    // The run has only just reached the needed length, so it is followed further
                    // back to where the stillness began. With 500 frames needed, a run met at 900
                    // qualifies at 401 and may extend to 350.
                    unsigned int earliest = f;
                    while (earliest > 1 && within(earliest - 1, c)) {
                        --earliest;
                    }
                    // Every frame of the run counts, its earliest one too: the
                    // scan's end frame is excluded, so it ends one frame below.
                    unsigned int maxFrame = 0;
                    // The minimum goes to `co`. The scan runs downward and replaces it only by a
                    // strictly lower value, so among equal lows the latest frame is kept.
                    GetMaxMinOffsets(latest, earliest - 1, 1, maxFrame, co);
                    found = true;
                }
            }
        }
    }
    // min1 comes from the whole recording, so when `frames` is smaller it may not occur in the
    // range searched; frame 0 is then used.
    if (!found) {
        co = 0;
        for (unsigned int f = 0; f < frames; ++f) {
            if (view.At(f, s1) == min1) {
                co = f;
                break;
            }
        }
    }
    StoreJawZerosAt(co);
    header_.SetU32(H::COFrame, co);
    return co;
}

// Moves the zero to a chosen frame and evaluates again. A frame outside the recording is ignored
// and the present zero stays. Only channels 1, 3 and 0 get new zeros here; the rotation channels
// keep their stored averages.
void RawDataFile::SetCOPoint(unsigned int frame) {
    if (frame >= header_.U32(H::SampleCount)) {
        return;
    }
    header_.SetU32(H::COFrame, frame);
    const SampleView view = View();
    const int s1 = SlotOf(1);
    if (s1 >= 0) {
        header_.SetU16(H::Minimum + 2 * static_cast<std::size_t>(s1), view.At(frame, s1));
    }
    for (int number : {3, 0}) {
        const int slot = SlotOf(number);
        if (slot >= 0) {
            header_.SetI32(H::Average + 4 * static_cast<std::size_t>(slot), view.At(frame, slot));
        }
    }
    header_.SetU16(H::EGNMeasurementsCalculated, 0);
    CalculateEGNMeasurements();
}

// A stored frame that is not below the sample count is reported as 0, so the result can be used as
// a frame of any recording that is not empty.
unsigned int RawDataFile::Get_CO_Offset() const {
    const unsigned int frame = header_.U32(H::COFrame);
    return frame < header_.U32(H::SampleCount) ? frame : 0;
}

// ---- Jaw-tracking evaluation ------------------------------------------------------------

void RawDataFile::CalculateEGNMeasurements() {
    if (header_.U32(H::SampleCount) == 0) {
        return;
    }
    header_.SetU16(H::EGNMeasurementsCalculated, 1);
    if (RotationData()) {
        ComputeRotations();
    }
    if (TranslationData()) {
        ComputeTranslations();
    }
}

void RawDataFile::ComputeRotations() {
    struct Rotation {
        int number;
        std::size_t maximumAt;
        std::size_t minimumAt;
    };
    const Rotation rotations[] = {
        {2, H::MaximumHorizontalRotation, H::MinimumHorizontalRotation},
        {12, H::MaximumFrontalRotation, H::MinimumFrontalRotation},
        {13, H::MaximumSagittalRotation, H::MinimumSagittalRotation},
    };
    for (const Rotation& r : rotations) {
        const int slot = SlotOf(r.number);
        if (slot < 0) {
            continue;
        }
        // Angles are measured from the Average entry, which holds the zero once StoreJawZerosAt
        // has run, while Maximum and Minimum are still true extremes for these channels. With a
        // gain of 0.001, a maximum of 2200 and an average of 2048, the result is 152 x 0.16 =
        // 24.32 degrees.
        const double gain = gain_as_float(slot) * DegreesPerUnit;
        const double average = header_.I32(H::Average + 4 * static_cast<std::size_t>(slot));
        const double maximum = header_.U16(H::Maximum + 2 * static_cast<std::size_t>(slot));
        const double minimum = header_.U16(H::Minimum + 2 * static_cast<std::size_t>(slot));
        header_.SetF32(r.maximumAt, static_cast<float>((maximum - average) * gain));
        header_.SetF32(r.minimumAt, static_cast<float>((minimum - average) * gain));
    }
}

// Calls `visit` with the distance from the zero, in millimetres, of every
// step-th frame from frame `step` on, below `frames` (vertical,
// anterior/posterior and lateral; the vertical alone in a quick scan).
// `frames` never exceeds the frames inside the buffer, so the samples are
// read directly; the pass asks for frames well ahead of it, since one frame
// in ten of a long recording is a new cache line each time.
template <typename Visit>
void RawDataFile::ForEachJawDistance(const SampleView& view, const JawChannels& jaw, unsigned int step,
                                     unsigned int frames, Visit&& visit) const {
    const bool quick = QuickScan() != 0;
    auto pass = [&](const auto* samples) {
        // The prefetch runs 32 visited frames ahead, which is 320 frames with a step of 10. It is
        // issued only while that frame is still below `frames`.
        const std::uint64_t ahead = 32 * static_cast<std::uint64_t>(step);
        // An absent channel has zero and factor 0 as well, so its term in the distance is 0.
        auto sample = [&](std::uint64_t frame, int slot) {
            return slot < 0 ? 0.0 : static_cast<double>(samples[frame * view.channels + static_cast<unsigned int>(slot)]);
        };
        // The 64-bit counter cannot wrap when `frames` is close to the 32-bit limit. `step` must
        // not be 0; StepOf gives at least 1.
        for (std::uint64_t m = step; m < frames; m += step) {
            if (m + ahead < frames) {
                __builtin_prefetch(samples + (m + ahead) * view.channels);
            }
            // The sign is the reverse of that in GetSlant, which makes no difference because
            // Length squares it.
            const double vertical = (jaw.z1 - sample(m, jaw.s1)) * jaw.g1;
            const double ap = quick ? 0.0 : (sample(m, jaw.s0) - jaw.z0) * jaw.g0;
            const double lateral = quick ? 0.0 : (sample(m, jaw.s3) - jaw.z3) * jaw.g3;
            visit(Length(vertical, ap, lateral));
        }
    };
    if (view.words != nullptr) {
        pass(view.words);
    } else if (view.bytes != nullptr) {
        pass(view.bytes);
    }
}

void RawDataFile::ComputeTranslations() {
    const SampleView view = View();
    const unsigned int frames = LinearFrames();
    unsigned int co = header_.U32(H::COFrame);
    // A COFrame of 0 counts as not yet determined. The search rewrites the zeros in the header, so
    // Jaw must be called after it and not before.
    if (co == 0) {
        co = FindCOPoint(header_.U32(H::SampleCount));
    }
    const JawChannels jaw = Jaw();
    const bool quick = QuickScan() != 0;
    const TimeStep step = StepOf(SampleRate());
    auto c1 = [&](std::uint64_t f) { return static_cast<double>(view.At(f, jaw.s1)); };
    auto c0 = [&](std::uint64_t f) { return static_cast<double>(view.At(f, jaw.s0)); };

    // Opening and closing velocities of the distance from the zero, every
    // 10 ms: a speed is the mean of two successive |velocities|, kept here as
    // the sum of two distance steps and scaled to mm/s once at the end.
    double maxOpening = 0.0;
    double maxClosing = 0.0;
    double previousDistance = 0.0;
    double previousStep = 0.0;
    std::uint64_t points = 0;
    ForEachJawDistance(view, jaw, step.frames, frames, [&](double distance) {
        ++points;
        // Two points give the first step and three the first speed, so recordings with fewer than
        // three visited frames keep both velocities at 0.
        if (points >= 2) {
            const double change = distance - previousDistance;
            const double size = std::fabs(change);
            if (points >= 3) {
                const double speed = size + previousStep;
                // The direction of the latest step alone decides whether the speed counts as
                // opening or closing, even if the step before went the other way.
                if (change >= 0.0) {
                    maxOpening = std::max(maxOpening, speed);
                } else {
                    maxClosing = std::max(maxClosing, speed);
                }
            }
            previousStep = size;
        }
        previousDistance = distance;
    });
    // Two steps cover two time steps, hence the factor 2: steps of 0.3 and 0.5 mm at 10 ms give
    // 0.8 / 0.02 = 40 mm/s.
    maxOpening /= 2.0 * step.seconds;
    maxClosing /= 2.0 * step.seconds;
    header_.SetF32(H::MaxOpeningVelocity, static_cast<float>(maxOpening));
    header_.SetF32(H::MaxClosingVelocity, static_cast<float>(maxClosing));

    // An absent vertical channel gets values that fail the tests below, so the recording does not
    // count as resting.
    const int verticalGain = jaw.s1 >= 0 ? ChannelGain(jaw.s1) : 0;
    const int verticalMagnification = jaw.s1 >= 0 ? ChannelMagnification(jaw.s1) : 1;
    const bool resting =
        jaw.s1 >= 0 && (verticalGain == 32 || verticalGain == 48 || verticalMagnification > 4);
    header_.SetU8(H::RestingEGN, resting ? 1 : 0);
    // A quick scan evaluates only the velocities and the resting flag. The header fields written
    // further down keep their earlier contents.
    if (quick) {
        return;
    }

    auto statistic = [&](std::size_t table, int slot) {
        return slot >= 0 ? static_cast<double>(header_.U16(table + 2 * static_cast<std::size_t>(slot))) : 0.0;
    };
    // These are true extremes, since the zeros replace only the Minimum of channel 1 and some
    // Average entries. For that reason the minimum of channel 1 is not read here; it is already
    // the zero z1.
    const double min3 = statistic(H::Minimum, jaw.s3);
    const double max3 = statistic(H::Maximum, jaw.s3);
    const double min0 = statistic(H::Minimum, jaw.s0);
    const double max1 = statistic(H::Maximum, jaw.s1);
    header_.SetF32(H::LateralToRight, static_cast<float>(std::fabs((min3 - jaw.z3) * jaw.g3)));
    header_.SetF32(H::LateralToLeft, static_cast<float>(std::fabs((max3 - jaw.z3) * jaw.g3)));
    header_.SetF32(H::ProtrusionLength, static_cast<float>(std::fabs((min0 - jaw.z0) * jaw.g0)));

    // Protrusion: the jaw ends forward of the zero; its start is the last
    // frame back from the end where the jaw was still near the zero.
    header_.SetU16(H::ProtrusionPresent, 0);
    header_.SetU32(H::ProtrusionOffset, 0);
    unsigned int protrusionFrame = 0;
    // Forward is the negative direction of the scaled value, and at least one frame must lie more
    // than 0.5 mm that way.
    if ((min0 - jaw.z0) * jaw.g0 < -0.5 && frames > 0) {
        // A tenth of the vertical range in raw counts, by integer division: a maximum of 3000 and
        // a zero of 1000 give 200. The loop compares it with the sum of the vertical and
        // anterior/posterior deviations, also in raw counts.
        const auto nearZero = static_cast<double>((static_cast<int>(max1) - static_cast<int>(jaw.z1)) / 10);
        const std::int64_t last = frames - 1;
        // Signed, so that stepping back past frame 0 gives a negative number that ends the loop
        // instead of wrapping round.
        std::int64_t f = last;
        bool stopped = false;
        for (; f > static_cast<std::int64_t>(co); f -= step.frames) {
            if (std::fabs(c1(f) - jaw.z1) + std::fabs(c0(f) - jaw.z0) < nearZero) {
                stopped = true;
                break;
            }
        }
        // A protrusion counts only if the search met a frame near the zero, that frame is not the
        // last one, and the last frame itself lies forward of the zero.
        if (stopped && f < last && f > static_cast<std::int64_t>(co) && (c0(last) - jaw.z0) * jaw.g0 < 0.0) {
            protrusionFrame = static_cast<unsigned int>(f);
            header_.SetU16(H::ProtrusionPresent, 1);
            header_.SetU32(H::ProtrusionOffset, protrusionFrame);
        }
    }

    // TENS pulses and taps, only in a resting recording that moves at least 1 mm.
    for (std::size_t k = 0; k < 3; ++k) {
        // AnalyseTENS writes these only when it finds pulses or taps, so they are cleared first to
        // keep results of an earlier evaluation from remaining.
        header_.SetF32(H::RestPosition + 4 * k, 0.0f);
        header_.SetF32(H::TapPosition + 4 * k, 0.0f);
    }
    TensResult tens;
    if (resting && std::fabs((jaw.z1 - max1) * jaw.g1) >= 1.0) {
        // Taps are looked for only before the protrusion begins. A protrusionFrame of 0 means
        // there is none, and the whole recording is used.
        tens = AnalyseTENS(view, jaw, protrusionFrame != 0 ? protrusionFrame : frames);
    }
    header_.SetU16(H::TENSPulsePresent, tens.pulse ? 1 : 0);

    // Both calls rely on the zeros being final: the marks are scaled with the factors in `jaw`,
    // and the opening is measured from the zeros in the header.
    StoreMarkedPositions(jaw);
    StoreMaximumOpening(view, jaw);
}

RawDataFile::TensResult RawDataFile::AnalyseTENS(const SampleView& view, const JawChannels& jaw,
                                                 unsigned int tapEnd) {
    TensResult result;
    const unsigned int frames = LinearFrames();
    const unsigned int rate = SampleRate();
    // The noise level in raw counts for the sample width. All thresholds below are multiples of
    // it, so at 12 bits a pulse must dip by more than 4 x 7 = 28 counts.
    const double noise = DataWidth() == 8 ? 1.0 : DataWidth() == 12 ? 7.0 : 60.0;
    auto c1 = [&](std::uint64_t f) { return static_cast<double>(view.At(f, jaw.s1)); };
    // The order vertical, anterior/posterior, lateral is shared by all triples here and by the
    // three consecutive floats of each position in the header.
    auto values = [&](std::uint64_t f) {
        return std::array<double, 3>{c1(f), static_cast<double>(view.At(f, jaw.s0)),
                                     static_cast<double>(view.At(f, jaw.s3))};
    };
    auto toMillimetres = [&](const std::array<double, 3>& raw) {
        return std::array<double, 3>{(raw[0] - jaw.z1) * jaw.g1, (raw[1] - jaw.z0) * jaw.g0,
                                     (raw[2] - jaw.z3) * jaw.g3};
    };

    // The rest region ends where the jaw is back at occlusion, less 3/4 s.
    unsigned int end = frames;
    // The first two frames are left out of the rest region here and in the loops below. If the jaw
    // does not come back to within 2 noise levels of the zero, the region extends to the end of
    // the recording.
    for (unsigned int f = 2; f < frames; ++f) {
        if (std::fabs(c1(f) - jaw.z1) < 2 * noise) {
            end = f;
            break;
        }
    }
    // Three quarters of a second, 750 frames at a rate of 1000. It is subtracted only where
    // something remains, since `end` is unsigned.
    const unsigned int settle = rate * 3 / 4;
    if (end > settle) {
        end -= settle;
    }
    double rest = 0.0;
    if (end > 2) {
        for (unsigned int f = 2; f < end; ++f) {
            rest += c1(f);
        }
        // Frames 2 to end - 1 were summed, which is end - 2 values; the test above keeps this
        // divisor from being 0.
        rest /= end - 2;
    } else {
        // With no rest region to average, the highest vertical value stands in for the rest level.
        rest = jaw.s1 >= 0 ? header_.U16(H::Maximum + 2 * static_cast<std::size_t>(jaw.s1)) : 0;
    }

    // Pulses: dips of the vertical channel below the rest level.
    std::array<double, 3> pulseSum{};
    std::array<double, 3> restSum{};
    unsigned int pulses = 0;
    unsigned int restFrames = 0;
    for (unsigned int f = 2; f < end;) {
        if (rest - c1(f) > 4 * noise) {
            // The lowest point is searched half a second to either side of the first frame below
            // the threshold. Both ends are clipped, the lower one before the subtraction could
            // wrap below 0.
            const unsigned int low = f > rate / 2 ? f - rate / 2 : 0;
            const unsigned int high = std::min<std::uint64_t>(end, static_cast<std::uint64_t>(f) + rate / 2);
            unsigned int maxFrame = low;
            unsigned int minFrame = low;
            GetMaxMinOffsets(low, high, 1, maxFrame, minFrame);
            const auto v = values(minFrame);
            for (std::size_t k = 0; k < 3; ++k) {
                pulseSum[k] += v[k];
            }
            ++pulses;
            // Skips the remainder of the dip, so one dip is counted once. The frame that led here
            // satisfies this condition too, so the outer loop advances by at least one frame.
            while (f < end && rest - c1(f) >= 4 * noise) {
                ++f;
            }
        } else {
            // Frames outside the dips form the rest position, so the pulses do not shift it.
            const auto v = values(f);
            for (std::size_t k = 0; k < 3; ++k) {
                restSum[k] += v[k];
            }
            ++restFrames;
            ++f;
        }
    }
    std::array<double, 3> pulseMean{};
    // These values apply when the whole region lies in dips and there is no rest frame to average.
    std::array<double, 3> restMean{rest, jaw.z0, jaw.z3};
    if (pulses > 0) {
        for (std::size_t k = 0; k < 3; ++k) {
            pulseMean[k] = pulseSum[k] / pulses;
            if (restFrames > 0) {
                restMean[k] = restSum[k] / restFrames;
            }
        }
        // A pulse moves the jaw back; otherwise no pulse counts.
        result.pulse = pulseMean[1] < restMean[1];
    }
    if (result.pulse) {
        result.pulsePosition = toMillimetres(pulseMean);
        result.restPosition = toMillimetres(restMean);
        if (!(pulseMean[0] < restMean[0])) {
            result.restPosition[0] = 0.0;
        }
        for (std::size_t k = 0; k < 3; ++k) {
            header_.SetF32(H::PulsePosition + 4 * k, static_cast<float>(result.pulsePosition[k]));
            header_.SetF32(H::RestPosition + 4 * k, static_cast<float>(result.restPosition[k]));
        }
    }

    // Taps: openings of the jaw after the rest region.
    unsigned int f = end;
    // The taps are measured from occlusion, so frames are skipped until the vertical channel is
    // within 4 noise levels of the zero.
    while (f < tapEnd && std::fabs(c1(f) - jaw.z1) >= 4 * noise) {
        ++f;
    }
    std::array<double, 3> tapSum{};
    unsigned int taps = 0;
    while (f < tapEnd) {
        // An opening must exceed 8 noise levels, twice the level at which the jaw counted as
        // closed, so small movements around the zero are not taken for taps. At 12 bits these are
        // 56 and 28 counts.
        if (c1(f) - jaw.z1 <= 8 * noise) {
            ++f;
            continue;
        }
        const unsigned int start = f;
        // The search for the end starts four frames on, so a flicker around the threshold at the
        // start of an opening does not end the tap. The 64-bit type keeps the addition from
        // wrapping.
        std::uint64_t stop = static_cast<std::uint64_t>(start) + 4;
        while (stop < tapEnd && !(c1(stop) - jaw.z1 < 8 * noise)) {
            ++stop;
        }
        // An opening that has not closed before tapEnd is not counted, since its highest point may
        // still lie ahead.
        if (stop >= tapEnd) {
            break;
        }
        unsigned int maxFrame = start;
        unsigned int minFrame = start;
        // The frame at `stop` is already closed and is excluded from the scan. The tap's position
        // is taken from all three channels at the frame of greatest vertical value.
        GetMaxMinOffsets(start, static_cast<unsigned int>(stop), 1, maxFrame, minFrame);
        const auto v = values(maxFrame);
        for (std::size_t k = 0; k < 3; ++k) {
            tapSum[k] += v[k];
        }
        ++taps;
        f = static_cast<unsigned int>(stop + 2);
    }
    if (taps == 0) {
        return result;
    }
    std::array<double, 3> tapMean{};
    for (std::size_t k = 0; k < 3; ++k) {
        tapMean[k] = tapSum[k] / taps;
    }
    const auto tap = toMillimetres(tapMean);
    for (std::size_t k = 0; k < 3; ++k) {
        header_.SetF32(H::TapPosition + 4 * k, static_cast<float>(tap[k]));
    }
    // The angles and the distance compare taps with pulses, so with taps alone only the tap
    // position is stored.
    if (!result.pulse) {
        return result;
    }
    // Angles between the pulse path (rest to pulse) and the tap path (zero to tap).
    auto angle = [](double numerator, double divisor) {
        return divisor == 0.0 ? -std::numbers::pi / 2 : std::atan(numerator / divisor);
    };
    const auto& p = result.pulsePosition;
    const auto& r = result.restPosition;
    const double toDegrees = 180.0 / std::numbers::pi;
    // Element 0 is the vertical part, so each angle is the inclination of a path from the
    // vertical, in the sagittal plane with element 1 and in the frontal plane with element 2.
    header_.SetF32(H::PulseTapSagittalAngle,
                   static_cast<float>((angle(p[1] - r[1], p[0] - r[0]) - angle(tap[1], tap[0])) * toDegrees));
    header_.SetF32(H::PulseTapFrontalAngle,
                   static_cast<float>((angle(p[2] - r[2], p[0] - r[0]) - angle(tap[2], tap[0])) * toDegrees));
    if (r[0] > 0.0) {
        // The tap path is a line from the zero to the tap, and x is its anterior/posterior
        // position at rest height. A rest height of 2 mm and a tap at (4, -1) give x = -0.5; with
        // the rest at -0.8 the stored distance is 0.3 mm. A tap height of 0 or less cannot serve
        // as the divisor, and the tap's own position is used.
        const double x = tap[0] <= 0.0 ? tap[1] : r[0] * tap[1] / tap[0];
        header_.SetF32(H::RestTapAPDistance, static_cast<float>(std::fabs(x - r[1])));
    }
    return result;
}

void RawDataFile::StoreMarkedPositions(const JawChannels& jaw) {
    struct Marked {
        void (RawDataFile::*get)(int&, int&, int&) const;
        std::size_t at;
    };
    const Marked marks[] = {
        {&RawDataFile::GetUserOpenPoint, H::MarkedOpenPosition},
        {&RawDataFile::GetUserClosePoint, H::MarkedClosePosition},
        {&RawDataFile::GetUserForwardPoint, H::MarkedForwardPosition},
        {&RawDataFile::GetUserPoint, H::MarkedTargetPosition},
    };
    for (const Marked& mark : marks) {
        int vertical = 0, ap = 0, lateral = 0;
        (this->*mark.get)(vertical, ap, lateral);
        // Three zeros mean that the point was not marked, and its header fields are left alone.
        if (vertical == 0 && ap == 0 && lateral == 0) {
            continue;
        }
        // The marks are scaled with the gain alone and no zero is subtracted. Only the vertical
        // part is stored without its sign; the other two keep their direction.
        header_.SetF32(mark.at, static_cast<float>(std::fabs(vertical * jaw.g1)));
        header_.SetF32(mark.at + 4, static_cast<float>(ap * jaw.g0));
        header_.SetF32(mark.at + 8, static_cast<float>(lateral * jaw.g3));
    }
}

// Takes the first frame that reaches the stored maximum of channel 1 and records its position and
// its distance from the zero. If no frame matches, the header fields stay unchanged, so the
// maximum must come from the samples as they are now.
void RawDataFile::StoreMaximumOpening(const SampleView& view, const JawChannels& jaw) {
    if (jaw.s1 < 0) {
        return;
    }
    const unsigned short max1 = header_.U16(H::Maximum + 2 * static_cast<std::size_t>(jaw.s1));
    const unsigned int frames = LinearFrames();
    for (unsigned int f = 0; f < frames; ++f) {
        if (view.At(f, jaw.s1) != max1) {
            continue;
        }
        const double position[3] = {GetEGNChannelValue(1, f), GetEGNChannelValue(0, f), GetEGNChannelValue(3, f)};
        for (std::size_t k = 0; k < 3; ++k) {
            header_.SetF32(H::MaxOpenPosition + 4 * k, static_cast<float>(position[k]));
        }
        header_.SetF32(H::MaximumSlant, static_cast<float>(Length(position[0], position[1], position[2])));
        return;
    }
}

// ---- Values ---------------------------------------------------------------------------------

double RawDataFile::GetEGNChannelValue(int number, unsigned int frame) {
    const int slot = SlotOf(number);
    if (slot < 0) {
        return 0.0;
    }
    const double zero = number == 1 ? header_.U16(H::Minimum + 2 * static_cast<std::size_t>(slot))
                                    : header_.I32(H::Average + 4 * static_cast<std::size_t>(slot));
    const bool translation = number == 0 || number == 1 || number == 3;
    return (View().At(frame, slot) - zero) * gain_as_float(slot) * (translation ? MillimetresPerUnit : DegreesPerUnit);
}

// The distance from the zero in the vertical and anterior/posterior directions only. The lateral
// part is left out, so this can be smaller than the MaximumSlant of the same frame.
double RawDataFile::GetSlant(unsigned int frame) {
    const JawChannels jaw = Jaw();
    if (jaw.s1 < 0) {
        return 0.0;
    }
    const SampleView view = View();
    const double vertical = (view.At(frame, jaw.s1) - jaw.z1) * jaw.g1;
    const double ap = QuickScan() != 0 ? 0.0 : (view.At(frame, jaw.s0) - jaw.z0) * jaw.g0;
    return Length(vertical, ap);
}

// The mean signed rate of change of the distance from the zero around `frame`, in mm/s; it is
// positive while the jaw moves away from the zero. It gives 0 without channel 1, without frames,
// or when the window holds fewer than two distances.
double RawDataFile::Velocity(unsigned int frame, int n) {
    const JawChannels jaw = Jaw();
    const unsigned int frames = LinearFrames();
    if (jaw.s1 < 0 || frames == 0) {
        return 0.0;
    }
    n = std::clamp(n, 2, 16);
    const TimeStep step = StepOf(SampleRate());
    // The window spans n steps, half on either side: n = 4 with a step of 10 frames gives 20
    // frames each way. It is clipped to the recording, so near either end the mean rests on fewer
    // steps.
    const std::uint64_t half = static_cast<std::uint64_t>(n) * step.frames / 2;
    const std::uint64_t from = frame >= half ? frame - half : 0;
    const std::uint64_t to = std::min<std::uint64_t>(frame + half, frames - 1);
    const bool quick = QuickScan() != 0;
    const SampleView view = View();

    Filter<unsigned int> vertical(n);
    Filter<unsigned int> ap(n);
    Filter<unsigned int> lateral(n);
    std::vector<double> distances;
    std::uint64_t kept = 0;
    for (std::uint64_t f = from; f < to; ++f, ++kept) {
        // The filters receive every frame although only one output per step is used. Skipping
        // ahead before feeding them would change what they smooth.
        vertical.Add(view.At(f, jaw.s1));
        ap.Add(view.At(f, jaw.s0));
        lateral.Add(view.At(f, jaw.s3));
        if (kept % step.frames != 0) {
            continue;
        }
        const double v = (vertical.Output() - jaw.z1) * jaw.g1;
        const double a = quick ? 0.0 : (ap.Output() - jaw.z0) * jaw.g0;
        const double l = quick ? 0.0 : (lateral.Output() - jaw.z3) * jaw.g3;
        distances.push_back(Length(v, a, l));
    }
    if (distances.size() < 2) {
        return 0.0;
    }
    double sum = 0.0;
    for (std::size_t j = 1; j < distances.size(); ++j) {
        // Distances of 1.0, 1.2 and 1.5 mm at 10 ms give 20 and 30 mm/s, and the result is 25.
        sum += (distances[j] - distances[j - 1]) / step.seconds;
    }
    return sum / static_cast<double>(distances.size() - 1);
}

// Returns the first frame whose sample equals `value` exactly. A result of 0 can mean frame 0, no
// match or an absent channel, so callers cannot tell these apart.
unsigned int RawDataFile::GetOffset(int number, unsigned short value) {
    const int slot = SlotOf(number);
    if (slot < 0) {
        return 0;
    }
    const SampleView view = View();
    const unsigned int frames = LinearFrames();
    for (unsigned int f = 0; f < frames; ++f) {
        if (view.At(f, slot) == value) {
            return f;
        }
    }
    return 0;
}

// Reads channel b at the first frame where channel a equals `value`. An absent channel b gives 0
// through At, the same result as when nothing matches.
unsigned short RawDataFile::GetCorrespondingValue(int a, unsigned short value, int b) {
    const int slotA = SlotOf(a);
    if (slotA < 0) {
        return 0;
    }
    const SampleView view = View();
    const unsigned int frames = LinearFrames();
    for (unsigned int f = 0; f < frames; ++f) {
        if (view.At(f, slotA) == value) {
            return view.At(f, SlotOf(b));
        }
    }
    return 0;
}

// Reports the frames, not the values, of the extremes. Upward it covers `from` to `to` - 1,
// downward `from` to `to` + 1; `to` itself is excluded both ways. Equal values keep the frame met
// first, so the direction decides between them. Equal limits or an absent channel give `from` for
// both.
void RawDataFile::GetMaxMinOffsets(unsigned int from, unsigned int to, int number, unsigned int& maxFrame,
                                   unsigned int& minFrame) {
    maxFrame = from;
    minFrame = from;
    const int slot = SlotOf(number);
    if (slot < 0) {
        return;
    }
    const SampleView view = View();
    const unsigned int frames = LinearFrames();
    unsigned short high = view.At(from, slot);
    unsigned short low = high;
    auto visit = [&](unsigned int f) {
        const unsigned short v = view.At(f, slot);
        if (v > high) {
            high = v;
            maxFrame = f;
        }
        if (v < low) {
            low = v;
            minFrame = f;
        }
    };
    if (from < to) {
        for (unsigned int f = from + 1; f < std::min(to, frames); ++f) {
            visit(f);
        }
    } else {
        // Frames past the recording hold nothing; the scan starts inside it.
        for (std::uint64_t f = std::min<std::uint64_t>(from, frames); f > static_cast<std::uint64_t>(to) + 1;) {
            --f;
            if (f < from) {
                visit(static_cast<unsigned int>(f));
            }
        }
    }
}

// Returns the first frame in scan direction that satisfies the comparison, or `to` if there is
// none; as `to` is not scanned, the result is unambiguous. The threshold is signed and relative to
// `value`: 2000 with -50 and AtMost finds samples of 1950 or less.
unsigned int RawDataFile::FindValue(int number, unsigned short value, unsigned int from, unsigned int to,
                                    int threshold, Comparison comparison) {
    const int slot = SlotOf(number);
    if (slot < 0) {
        return to;
    }
    const SampleView view = View();
    const unsigned int frames = LinearFrames();
    auto qualifies = [&](unsigned int f) {
        const int difference = static_cast<int>(view.At(f, slot)) - static_cast<int>(value);
        return comparison == AtMost ? difference <= threshold : difference >= threshold;
    };
    if (from < to) {
        for (unsigned int f = from; f < std::min(to, frames); ++f) {
            if (qualifies(f)) {
                return f;
            }
        }
        return to;
    }
    // Downward from from - 1 to to + 1.
    for (std::uint64_t f = std::min<std::uint64_t>(from, frames); f > static_cast<std::uint64_t>(to) + 1;) {
        --f;
        if (qualifies(static_cast<unsigned int>(f))) {
            return static_cast<unsigned int>(f);
        }
    }
    return to;
}

// Finds where a movement starts, if the channel is still at `from`, or otherwise where the
// movement under way turns round. It compares samples one time step apart, with thresholds in raw
// counts. An empty range or an absent channel gives `to`.
unsigned int RawDataFile::FindInflectionPoint(int number, unsigned int from, unsigned int to) {
    const int slot = SlotOf(number);
    if (from >= to || slot < 0) {
        return to;
    }
    const SampleView view = View();
    const std::int64_t s = StepOf(SampleRate()).frames;
    // The scans end at the limit, and never go past the recorded frames.
    const std::int64_t limit = std::min<std::int64_t>(static_cast<std::int64_t>(to) - s, LinearFrames());
    auto at = [&](std::int64_t f) { return static_cast<int>(view.At(static_cast<std::uint64_t>(f), slot)); };
    // Looks up to 100 steps ahead, which is about a second at 10 ms, and stops at the limit. It is
    // used to confirm a turn that is too weak to be certain from one step.
    auto extremeAhead = [&](std::int64_t r, bool minimum) {
        int extreme = at(r);
        for (std::int64_t k = 1, f = r + s; k <= 100 && f < limit; ++k, f += s) {
            extreme = minimum ? std::min(extreme, at(f)) : std::max(extreme, at(f));
        }
        return extreme;
    };

    const int start = at(from);
    // The sign of this first step gives the direction of movement, which stays fixed for the turn
    // search below.
    int d = at(from + s) - start;
    std::int64_t b = from;
    if (std::abs(d) < 2) {
        // Still at first: the last still frame before a clear movement.
        std::int64_t remembered = from;
        for (; b < limit; b += s) {
            d = at(b + s) - start;
            if (std::abs(d) < 2) {
                remembered = b;
            }
            // A difference between 2 and 4 counts neither extends the still part nor ends it. From
            // frame 100 with a step of 10, differences of 0, 1, 3 and 5 return frame 110, where
            // the last step still counted as still.
            if (std::abs(d) > 4) {
                return static_cast<unsigned int>(remembered);
            }
        }
    }
    std::int64_t r = b;
    for (; r < limit; r += s) {
        const int a = at(r);
        const int c = at(r + s);
        if (d < 0) {
            // While the channel falls, a rise of more than 2 counts in one step is a turn at once.
            // A flat step or a smaller rise counts only if no lower value follows within the
            // look-ahead. The branch for a rising channel mirrors this.
            if (c - a > 2) {
                return static_cast<unsigned int>(r);
            }
            if (c - a >= 0 && a == extremeAhead(r, true)) {
                return static_cast<unsigned int>(r);
            }
        } else if (d == 0) {
            if (std::abs(c - a) > 2) {
                return static_cast<unsigned int>(r);
            }
        } else {
            if (a - c > 2) {
                return static_cast<unsigned int>(r);
            }
            if (a - c >= 0 && a == extremeAhead(r, false)) {
                return static_cast<unsigned int>(r);
            }
        }
    }
    // No turn was found; the result is the first step at or past the limit, not `to` itself.
    return static_cast<unsigned int>(r);
}

// Tells whether `run` successive samples lie within `margin` of either end of the range. `frames`
// of 0 means up to the end of the recording.
bool RawDataFile::CheckForLimiting(int number, unsigned short margin, int run, unsigned int first,
                                   unsigned int frames) {
    const int slot = SlotOf(number);
    if (slot < 0) {
        return false;
    }
    const SampleView view = View();
    // The end is added up in 64 bits so that a large `first` plus `frames` cannot wrap to a small
    // number.
    const std::uint64_t end = std::min<std::uint64_t>(
        frames == 0 ? header_.U32(H::SampleCount) : static_cast<std::uint64_t>(first) + frames, LinearFrames());
    const int low = margin;
    // With a full scale of 4095 and a margin of 10, samples below 10 or above 4085 count; 10 and
    // 4085 themselves do not.
    const int high = static_cast<int>(MaximumValue()) - margin;
    int length = 0;
    for (std::uint64_t f = first; f < end; ++f) {
        const int v = view.At(f, slot);
        if (v < low || v > high) {
            if (++length >= run) {
                return true;
            }
        } else {
            // One sample inside the range starts the count afresh, so only an unbroken run is
            // reported. Low and high samples count towards the same run.
            length = 0;
        }
    }
    return false;
}

// ---- Changing samples -------------------------------------------------------------------------

void RawDataFile::FilterChannel(int number, int width, unsigned int from, unsigned int to) {
    const int slot = SlotOf(number);
    if (slot < 0 || from >= to || width <= 1) {
        return;
    }
    const unsigned int channels = NumberOfChannels();
    const unsigned int end = std::min(to, LinearFrames());
    Filter<unsigned int> filter(width);
    for (unsigned int f = from; f < end; ++f) {
        const unsigned int index = f * channels + static_cast<unsigned int>(slot);
        // Each sample is read before its own place is overwritten, so the filter takes in original
        // values and not its own output.
        filter.Add((*this)[index]);
        write(index, static_cast<unsigned short>(filter.Output()));
    }
}

void RawDataFile::ScaleChannel(int number, double factor, unsigned int from, unsigned int to) {
    const int slot = SlotOf(number);
    if (slot < 0 || from >= to) {
        return;
    }
    const unsigned int channels = NumberOfChannels();
    const unsigned int end = std::min(to, LinearFrames());
    for (unsigned int f = from; f < end; ++f) {
        const unsigned int index = f * channels + static_cast<unsigned int>(slot);
        // Adding 0.5 before the truncation rounds positive results to the nearest count: 101 x 1.5
        // = 151.5 becomes 152. Results outside 16 bits wrap round and are not clamped.
        write(index, LowSixteenBits(factor * (*this)[index] + 0.5));
    }
    // Forced, because the flag in the header may still say that the statistics are done although
    // the samples have changed.
    CalculateStatistics(SampleCount(), true);
}

void RawDataFile::TrimSamplesFromStart(unsigned int n) {
    const unsigned int channels = NumberOfChannels();
    const unsigned int frames = LinearFrames();
    // Trimming more than the recording holds empties it; the clamp also keeps the subtraction for
    // `remaining` from wrapping.
    n = std::min(n, frames);
    const std::uint64_t offset = static_cast<std::uint64_t>(n) * channels;
    const std::uint64_t total = static_cast<std::uint64_t>(frames) * channels;
    // The ranges overlap. Copying upward works because each destination lies at or below its
    // source, so no sample is overwritten before it has been moved.
    for (std::uint64_t i = offset; i < total; ++i) {
        write(static_cast<unsigned int>(i - offset), (*this)[static_cast<unsigned int>(i)]);
    }
    const unsigned int remaining = frames - n;
    // The rate is read once, before the count and period in the header change, so that the period
    // and the start time below are worked out with the same value.
    const unsigned int rate = SampleRate();
    SampleCount(remaining);
    if (rate != 0) {
        // The new length in milliseconds: 2500 frames at a rate of 1000 give 2500, and at a rate
        // of 500 they give 5000.
        SamplePeriod(static_cast<unsigned int>(static_cast<std::uint64_t>(remaining) * 1000 / rate));
    }
    // The limit is lowered only after the move, which still needs the old range. Views taken from
    // now on end at the last remaining sample.
    maxIndex_ = remaining * channels;
    CalcSampleTotal();
    {
        // The ring now holds exactly the remaining frames, from index 0.
        std::lock_guard<std::mutex> guard(lock_);
        SetRing(0, maxIndex_);
    }
    if (rate != 0) {
        const std::uint64_t start = header_.U64(H::StartTime);
        // The start moves forward by the time cut off, in units of 100 ns: 500 frames at a rate of
        // 1000 add 5000000, half a second. `n` is the clamped number, so the shift matches the
        // frames actually removed.
        header_.SetU64(H::StartTime, start + static_cast<std::uint64_t>(n) * 10000000u / rate);
    }
}
