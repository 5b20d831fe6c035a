#pragma once

// SamplePyramid: each slot's smallest and largest sample over aligned
// blocks of a recording's frames, in levels: level 0 over blocks of
// BlockFrames frames, each further level over blocks twice as long. The
// bounds of any run of frames then come from at most two blocks per level
// and the raw frames of the run's ragged ends, instead of from every frame
// of the run: a sweep over an hour's recording reads a few thousand values
// per pixel column fewer.
//
// The pyramid holds no lock and notices no change of the samples: the
// recording keeps it (RawDataFile::MinMaxPyramid) and drops or extends it
// whenever its samples change.

#include "shared/Export.h"

#include <cstddef>
#include <vector>

class CLY_EXPORT SamplePyramid {
public:
    static constexpr unsigned int BlockFrames = 64;

    // Over the first `frames` frames of `slots` samples (1 to 16) at
    // `samples`: bytes when `byteSamples`, else 16-bit words.
    SamplePyramid(const void* samples, bool byteSamples, int slotCount, unsigned int frames);

    // Whether the pyramid was built over these samples.
    bool Describes(const void* samples, bool byteSamples, int slotCount) const {
        return samples == Samples && byteSamples == ByteSamples && slotCount == Slots;
    }
    // The frames the pyramid was given.
    unsigned int Frames() const { return FrameTotal; }
    // Takes in the frames appended up to `frames` (at least Frames()).
    void Extend(unsigned int frames);

    // The bounds of each slot over `count` frames (at least 1) from frame
    // `first`, all within Frames(); with `merge` the bounds already in
    // `minimum` and `maximum` take part, as in FrameMinMax.
    void MinMax(unsigned int first, unsigned int count, unsigned short* minimum, unsigned short* maximum,
                bool merge) const;

    // The memory the levels take, in bytes.
    std::size_t Bytes() const;

private:
    // Raw frames [first, first + count) into the bounds.
    void ScanRaw(unsigned int first, unsigned int count, unsigned short* minimum, unsigned short* maximum,
                 bool merge) const;
    // The cells hold values moved into the signed range (x ^ kBias), where
    // the vector unit compares 16-bit values.
    static constexpr unsigned short kBias = 0x8000;
    struct Bounds;
    // Block `block` of level `level` into the bounds.
    void MergeBlock(std::size_t level, std::size_t block, Bounds& bounds) const;
    // Fills the blocks of every level that the frames up to FrameTotal
    // complete and that are not filled yet.
    void Fill();

    const void* Samples;
    bool ByteSamples;
    int Slots;
    unsigned int FrameTotal = 0;
    // Level k: one entry per complete block of BlockFrames << k frames,
    // each Slots minima followed by Slots maxima (moved by kBias).
    std::vector<std::vector<unsigned short>> Levels;
};
