/*
 * Answers per-slot minimum and maximum queries over long runs of frames without scanning each
 * sample. Level 0 holds one cell per whole block of BlockFrames frames, and each cell of a higher
 * level joins two neighbours below it. A query scans the ragged ends from the raw samples and
 * covers the middle with a few cells. Cells are kept XORed with kBias so that they compare as
 * signed shorts, while callers see plain unsigned values.
 */
#include "data/SamplePyramid.h"

#include "data/FrameMinMax.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>

// The samples are not copied, and later queries read them again, so the buffer must outlive this
// object. Clamping the slots to 1..16 keeps the cell size above zero and fits the fixed 16-entry
// arrays below.
SamplePyramid::SamplePyramid(const void* samples, bool byteSamples, int slotCount, unsigned int frames)
    : Samples(samples), ByteSamples(byteSamples), Slots(std::clamp(slotCount, 1, 16)), FrameTotal(frames) {
    Fill();
}

// New frames must already be in the buffer. A count that is not larger changes nothing.
void SamplePyramid::Extend(unsigned int frames) {
    if (frames > FrameTotal) {
        FrameTotal = frames;
        Fill();
    }
}

void SamplePyramid::Fill() {
    const std::size_t cell = 2 * static_cast<std::size_t>(Slots);
    // Only complete blocks get cells, so a finished cell never changes and a later call just
    // appends. 13 blocks give levels of 13, 6, 3 and 1 cells; an odd last block has no parent.
    std::size_t blocks = FrameTotal / BlockFrames;
    for (std::size_t level = 0; blocks > 0; ++level, blocks /= 2) {
        if (Levels.size() <= level) {
            Levels.emplace_back();
        }
        std::vector<unsigned short>& cells = Levels[level];
        std::size_t done = cells.size() / cell;
        cells.resize(blocks * cell);
        for (; done < blocks; ++done) {
            unsigned short* minimum = cells.data() + done * cell;
            unsigned short* maximum = minimum + Slots;
            if (level == 0) {
                ScanRaw(static_cast<unsigned int>(done * BlockFrames), BlockFrames, minimum, maximum, false);
                for (int s = 0; s < Slots; ++s) {
                    minimum[s] ^= kBias;
                    maximum[s] ^= kBias;
                }
                continue;
            }
            // Cell d joins cells 2d and 2d + 1 of the level below, which must therefore be filled
            // first. A cell is Slots minima followed by Slots maxima.
            const unsigned short* left = Levels[level - 1].data() + 2 * done * cell;
            const unsigned short* right = left + cell;
            for (int s = 0; s < Slots; ++s) {
                minimum[s] = static_cast<unsigned short>(
                    std::min(static_cast<short>(left[s]), static_cast<short>(right[s])));
                maximum[s] = static_cast<unsigned short>(
                    std::max(static_cast<short>(left[Slots + s]), static_cast<short>(right[Slots + s])));
            }
        }
    }
}

void SamplePyramid::ScanRaw(unsigned int first, unsigned int count, unsigned short* minimum,
                            unsigned short* maximum, bool merge) const {
    // FrameMinMax also fills this array, which is not used here.
    unsigned short last[16];
    const std::size_t at = static_cast<std::size_t>(first) * static_cast<std::size_t>(Slots);
    if (ByteSamples) {
        FrameMinMax(static_cast<const unsigned char*>(Samples) + at, count, Slots, minimum, maximum, last, merge);
    } else {
        FrameMinMax(static_cast<const unsigned short*>(Samples) + at, count, Slots, minimum, maximum, last, merge);
    }
}

// The bounds of a query, moved into the signed range as the cells hold
// them, for all 16 slots whatever the count.
struct SamplePyramid::Bounds {
    // The aligned SSE2 loads and stores in MergeBlock need this alignment.
    alignas(16) short Low[16];
    alignas(16) short High[16];
};

void SamplePyramid::MergeBlock(std::size_t level, std::size_t block, Bounds& bounds) const {
    const unsigned short* cell = Levels[level].data() + block * 2 * static_cast<std::size_t>(Slots);
#if defined(__SSE2__)
    // SSE2 has 16-bit minimum and maximum for signed values only, hence the bias. Cells have no
    // guaranteed 16-byte alignment and are loaded unaligned.
    if (Slots % 8 == 0) {
        for (int v = 0; v < Slots; v += 8) {
            const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + v));
            const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + Slots + v));
            auto* low = reinterpret_cast<__m128i*>(bounds.Low + v);
            auto* high = reinterpret_cast<__m128i*>(bounds.High + v);
            _mm_store_si128(low, _mm_min_epi16(_mm_load_si128(low), lo));
            _mm_store_si128(high, _mm_max_epi16(_mm_load_si128(high), hi));
        }
        return;
    }
#endif
    for (int s = 0; s < Slots; ++s) {
        bounds.Low[s] = std::min(bounds.Low[s], static_cast<short>(cell[s]));
        bounds.High[s] = std::max(bounds.High[s], static_cast<short>(cell[Slots + s]));
    }
}

void SamplePyramid::MinMax(unsigned int first, unsigned int count, unsigned short* minimum,
                           unsigned short* maximum, bool merge) const {
    // The run must lie within the frames given so far, or the block indices would pass the end of
    // the levels.
    const unsigned int end = first + count;
    // The whole blocks of level 0 inside the run.
    std::size_t a = (first + BlockFrames - 1) / BlockFrames;
    std::size_t b = end / BlockFrames;
    // No whole block fits in the run, so the samples are scanned directly.
    if (a >= b) {
        ScanRaw(first, count, minimum, maximum, merge);
        return;
    }
    // The ragged ends from the samples, into the caller's bounds.
    const unsigned int head = static_cast<unsigned int>(a * BlockFrames);
    const unsigned int tail = static_cast<unsigned int>(b * BlockFrames);
    if (first < head) {
        ScanRaw(first, head - first, minimum, maximum, merge);
        // From here the caller's arrays hold a partial result, which the next step must widen
        // rather than overwrite.
        merge = true;
    }
    if (tail < end) {
        ScanRaw(tail, end - tail, minimum, maximum, merge);
        merge = true;
    }
    Bounds bounds;
    for (int s = 0; s < 16; ++s) {
        // Without earlier values each slot starts at the neutral extremes, so the first merged
        // cell replaces them.
        bounds.Low[s] = merge && s < Slots ? static_cast<short>(minimum[s] ^ kBias) : 0x7FFF;
        bounds.High[s] = merge && s < Slots ? static_cast<short>(maximum[s] ^ kBias) : -0x8000;
    }
    // Blocks [a, b) of a level: an odd block at either end belongs to no
    // pair of the run and is taken here, the pairs go up a level.
    for (std::size_t level = 0; a < b; ++level, a /= 2, b /= 2) {
        if (a % 2 != 0) {
            MergeBlock(level, a++, bounds);
        }
        if (b % 2 != 0 && a < b) {
            MergeBlock(level, --b, bounds);
        }
    }
    for (int s = 0; s < Slots; ++s) {
        // A second XOR with the same bias restores the unsigned values.
        minimum[s] = static_cast<unsigned short>(bounds.Low[s]) ^ kBias;
        maximum[s] = static_cast<unsigned short>(bounds.High[s]) ^ kBias;
    }
}

// Counts the cells in use, not spare vector capacity or the samples.
std::size_t SamplePyramid::Bytes() const {
    std::size_t bytes = 0;
    for (const auto& cells : Levels) {
        bytes += cells.size() * sizeof(unsigned short);
    }
    return bytes;
}
