#pragma once

#include "shared/Export.h"

#include <cstddef>

class RawDataFile;

// A read cursor over a recording: walks the sample ring frame by frame from
// the ring start towards the write position. The plot model's data sets
// derive from it and use the cursor's recording, frame counter and position
// directly.
//
// The cursor never reads outside the sample buffer: every index is folded
// into the buffer before it is used, so a recording whose stored positions
// or counts disagree with its buffer size yields wrong values at worst.
class CLY_EXPORT RawDataReader {
public:
    explicit RawDataReader(RawDataFile* data);
    virtual ~RawDataReader();

    // Back to the ring start with the frame counter at 0.
    void reset();

    // Reads n samples (normally one frame) into `values` and counts one
    // frame. Returns n, or 0 when the recording holds no frames, the cursor
    // stands at the write position (a continuous recording then restarts its
    // frame count), or the write position lies below the frame counter (the
    // values are read all the same in that last case).
    int read(int n, unsigned short* values);

    // Moves over `frames` frames of n samples as that many calls of read()
    // would, and reads the last one into `values`: n when every read would
    // have given n, else 0 (the cursor and frame counter then stand where
    // read() would have left them). The
    // recording's positions are taken once for the whole call, so a writer
    // running meanwhile shows its frames at the next call: for whole passes
    // over a recording that no one is writing.
    int ReadFrames(int n, int frames, unsigned short* values);
    // The same with the recording's frame count and write position as the
    // caller took them once before a whole pass.
    int ReadFrames(int n, int frames, unsigned short* values, unsigned int sampleCount,
                   unsigned int dataEnd);

    // What a whole pass over a recording that no one writes to takes once:
    // its frame count, write position and sample buffer.
    struct Pass {
        unsigned int count = 0;
        unsigned int end = 0;
        unsigned int maxIndex = 0;
        const unsigned short* words = nullptr; // 12- and 16-bit samples
        const unsigned char* bytes = nullptr;  // 8-bit samples
    };
    Pass TakePass() const;
    // ReadFrames with what the pass took. Steps that lie inside the buffer,
    // away from the write position, are read inline.
    int ReadFrames(int n, int frames, unsigned short* values, const Pass& pass) {
        const unsigned long long span =
            static_cast<unsigned long long>(frames) * static_cast<unsigned>(n);
        const unsigned int start = SampleIndex;
        const bool inside = n > 0 && frames > 0 && pass.count != 0 && start + span <= pass.maxIndex;
        const bool meetsEnd = pass.end >= start && pass.end - start < span &&
                              (pass.end - start) % static_cast<unsigned>(n) == 0;
        const bool counted =
            static_cast<long long>(pass.end) >= FrameCount + static_cast<long long>(frames);
        if (!inside || meetsEnd || !counted || (pass.words == nullptr && pass.bytes == nullptr)) {
            return ReadFrames(n, frames, values, pass.count, pass.end);
        }
        const std::size_t kept = start + static_cast<std::size_t>(span) - static_cast<unsigned>(n);
        if (pass.words != nullptr) {
            const unsigned short* frame = pass.words + kept;
            for (int i = 0; i < n; ++i) {
                values[i] = frame[i];
            }
        } else {
            const unsigned char* frame = pass.bytes + kept;
            for (int i = 0; i < n; ++i) {
                values[i] = frame[i];
            }
        }
        SampleIndex = start + static_cast<unsigned int>(span);
        FrameCount += frames;
        return n;
    }

    // Moves the cursor on by `frames` frames, wrapping round the ring.
    void skip(unsigned int frames);

    // Whether the cursor stands at the recording's write position.
    bool empty();

    // Follows RawDataFile::SetOffset: once the recording has been cut back to
    // `frame` frames, a cursor beyond that point moves back to the new end.
    void SetOffset(unsigned int frame);

    // Rewinds and scans SampleCount frames for each slot's smallest and
    // largest sample. Both arrays need one entry per slot in use.
    void GetMinMax(unsigned short* minima, unsigned short* maxima);

protected:
    RawDataFile* Data;            // the recording read; not owned
    int FrameCount = 0;           // frames read since the last reset
    unsigned int SampleIndex = 0; // buffer index of the next sample to read

private:
    // Reads n samples at the cursor when there is anything to read there;
    // returns whether it did. Keeps the frame counter as read() describes.
    bool ReadFrame(int n, unsigned short* values);

    // Folds SampleIndex into the buffer: wraps it to 0 at MaxIndex and brings
    // an index beyond the buffer (a damaged recording) back into it.
    void WrapIndex();
};
