/*
 * Scans interleaved frames for the smallest and largest sample of each slot and copies the last
 * frame. Both public overloads go through ScanFrames, which turns the run-time slot count into a
 * template argument, and then ScanFixed. Where SSE2 is available, ScanFixed passes 16-bit frames
 * of 8 or 16 slots on to ScanVectors; the plain loop handles the rest with the same results.
 */
#include "data/FrameMinMax.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <type_traits>
#include <utility>

namespace {

// Samples as the vector unit compares them: bytes as they are, 16-bit
// samples moved into the signed range (SSE2 has signed 16-bit minimum and
// maximum only). The order of the values is kept.
template <typename Sample>
struct Lanes;

template <>
struct Lanes<unsigned char> {
    using Type = unsigned char;
    // The bounds arrive as 16-bit values even for byte samples, so merged ones must lie within 0
    // to 255 to survive the narrowing.
    static Type In(unsigned short v) { return static_cast<Type>(v); }
    static unsigned short Out(Type v) { return v; }
};

template <>
struct Lanes<unsigned short> {
    using Type = short;
    // Flipping the top bit maps 0 to -32768, 0x8000 to 0 and 65535 to 32767, so signed comparison
    // gives the unsigned order. Out flips it back.
    static Type In(unsigned short v) { return static_cast<Type>(v ^ 0x8000u); }
    static unsigned short Out(Type v) { return static_cast<unsigned short>(static_cast<unsigned short>(v) ^ 0x8000u); }
};

#if defined(__SSE2__)
// Sixteen-bit frames of a multiple of 8 slots (the usual recordings): the
// bounds stay in vector registers, where the compiler's own vectorising of
// the loop below keeps them in memory.
template <int Slots>
void ScanVectors(const unsigned short* samples, unsigned int frames, unsigned short* minimum,
                 unsigned short* maximum, unsigned short* last, bool merge) {
    constexpr int kVectors = Slots / 8;
    // The same top-bit flip as in Lanes, applied to eight samples at once.
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
    auto load = [&bias](const unsigned short* at) {
        // The unaligned load and store accept arrays at any address that suits unsigned short.
        return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), bias);
    };
    auto store = [&bias](unsigned short* at, __m128i value) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_xor_si128(value, bias));
    };
    __m128i lo[kVectors];
    __m128i hi[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        // The bounds start from real values, either the caller's or the first frame's. The loop
        // below scans the first frame again, which changes nothing.
        lo[v] = load((merge ? minimum : samples) + 8 * v);
        hi[v] = load((merge ? maximum : samples) + 8 * v);
    }
    const unsigned short* frame = samples;
    for (unsigned int f = 0; f < frames; ++f, frame += Slots) {
        for (int v = 0; v < kVectors; ++v) {
            const __m128i values = load(frame + 8 * v);
            lo[v] = _mm_min_epi16(lo[v], values);
            hi[v] = _mm_max_epi16(hi[v], values);
        }
    }
    // The loop ends one frame past the run, so one step back reaches the last frame. This relies
    // on `frames` being at least 1.
    frame -= Slots;
    for (int v = 0; v < kVectors; ++v) {
        store(minimum + 8 * v, lo[v]);
        store(maximum + 8 * v, hi[v]);
    }
    // The last frame is copied from the input itself, so it needs no flip back.
    std::copy_n(frame, Slots, last);
}
#endif

// Minimum, maximum and last frame of `frames` frames of `Slots` samples
// (a compile-time count, so the inner loop is unrolled and vectorised).
template <int Slots, typename Sample>
void ScanFixed(const Sample* samples, unsigned int frames, unsigned short* minimum,
               unsigned short* maximum, unsigned short* last, bool merge) {
#if defined(__SSE2__)
    // The test is made at compile time, so ScanVectors is instantiated only for slot counts that
    // fill whole vectors of eight.
    if constexpr (std::is_same_v<Sample, unsigned short> && Slots % 8 == 0) {
        ScanVectors<Slots>(samples, frames, minimum, maximum, last, merge);
        return;
    }
#endif
    using L = Lanes<Sample>;
    // Local arrays hold the running bounds, and the caller's arrays are written only after the
    // scan.
    typename L::Type lo[Slots];
    typename L::Type hi[Slots];
    for (int s = 0; s < Slots; ++s) {
        lo[s] = L::In(merge ? minimum[s] : samples[s]);
        hi[s] = L::In(merge ? maximum[s] : samples[s]);
    }
    const Sample* frame = samples;
    // With two slots and the frames (5, 9), (3, 12), (7, 10), an unmerged scan gives minimum (3,
    // 9), maximum (7, 12) and last (7, 10).
    for (unsigned int f = 0; f < frames; ++f, frame += Slots) {
        for (int s = 0; s < Slots; ++s) {
            const auto v = L::In(frame[s]);
            lo[s] = v < lo[s] ? v : lo[s];
            hi[s] = v > hi[s] ? v : hi[s];
        }
    }
    frame -= Slots;
    for (int s = 0; s < Slots; ++s) {
        minimum[s] = L::Out(lo[s]);
        maximum[s] = L::Out(hi[s]);
        last[s] = static_cast<unsigned short>(frame[s]);
    }
}

// The fold compares `slots` with each Counts + 1 and calls the one ScanFixed that matches: 12
// slots match the entry 11. A count outside the sequence matches none and leaves the outputs
// untouched.
template <typename Sample, int... Counts>
void ScanFrames(const Sample* samples, unsigned int frames, int slots, unsigned short* minimum,
                unsigned short* maximum, unsigned short* last, bool merge,
                std::integer_sequence<int, Counts...>) {
    ((slots == Counts + 1 ? ScanFixed<Counts + 1>(samples, frames, minimum, maximum, last, merge) : void()),
     ...);
}

template <typename Sample>
void ScanFrames(const Sample* samples, unsigned int frames, int slots, unsigned short* minimum,
                unsigned short* maximum, unsigned short* last, bool merge) {
    // The sequence runs from 0 to 15, which stands for 1 to 16 slots.
    ScanFrames(samples, frames, slots, minimum, maximum, last, merge, std::make_integer_sequence<int, 16>());
}

} // namespace

void FrameMinMax(const unsigned short* samples, unsigned int frames, int slots, unsigned short* minimum,
                 unsigned short* maximum, unsigned short* last, bool merge) {
    ScanFrames(samples, frames, slots, minimum, maximum, last, merge);
}

void FrameMinMax(const unsigned char* samples, unsigned int frames, int slots, unsigned short* minimum,
                 unsigned short* maximum, unsigned short* last, bool merge) {
    ScanFrames(samples, frames, slots, minimum, maximum, last, merge);
}
