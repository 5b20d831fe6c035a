#include "data/RawDataReader.h"

#include "data/RawDataFile.h"

#include <algorithm>

namespace {
// Slots of a recording's channel table.
constexpr unsigned int MaxSlots = 16;
} // namespace

RawDataReader::RawDataReader(RawDataFile* data) : Data(data) {
    reset();
}

RawDataReader::~RawDataReader() = default;

void RawDataReader::reset() {
    FrameCount = 0;
    SampleIndex = Data->DataStart();
}

void RawDataReader::WrapIndex() {
    Data->CheckWrap(SampleIndex);
    const unsigned int maxIndex = Data->MaxIndex();
    if (maxIndex != 0 && SampleIndex >= maxIndex) {
        SampleIndex %= maxIndex;
    }
}

bool RawDataReader::ReadFrame(int n, unsigned short* values) {
    if (Data->SampleCount() == 0) {
        return false;
    }
    if (SampleIndex == Data->DataEnd()) {
        if (Data->Continuous()) {
            FrameCount = 0;
        }
        return false;
    }
    if (Data->MaxIndex() == 0) {
        // A header without a sample buffer: there is nothing to read.
        return false;
    }
    for (int i = 0; i < n; ++i) {
        WrapIndex();
        values[i] = (*Data)[SampleIndex];
        ++SampleIndex;
    }
    ++FrameCount;
    return true;
}

int RawDataReader::read(int n, unsigned short* values) {
    if (!ReadFrame(n, values)) {
        return 0;
    }
    // The write position is compared in samples with the frame counter, as
    // the data sets that stop on a zero result expect.
    return static_cast<long long>(Data->DataEnd()) >= FrameCount ? n : 0;
}

int RawDataReader::ReadFrames(int n, int frames, unsigned short* values) {
    return ReadFrames(n, frames, values, Data->SampleCount(), Data->DataEnd());
}

int RawDataReader::ReadFrames(int n, int frames, unsigned short* values, unsigned int count,
                              unsigned int end) {
    const unsigned int maxIndex = Data->MaxIndex();
    const bool continuous = Data->Continuous();
    // The kept frame is read straight from the buffer, as the recording's
    // operator[] reads it (every index read is below maxIndex).
    const void* buffer = Data->SampleBuffer();
    const int width = Data->SampleBytes();
    const auto* bytes = width == 1 ? static_cast<const unsigned char*>(buffer) : nullptr;
    const auto* words = width == 2 ? static_cast<const unsigned short*>(buffer) : nullptr;
    auto sampleAt = [bytes, words](unsigned int index) -> unsigned short {
        return words != nullptr ? words[index] : bytes != nullptr ? bytes[index] : 0;
    };
    int f = 0;
    // The frames before the kept one are stepped over in one go when the
    // frame loop below would step over each of them whole: none runs past
    // the buffer's end, none starts at the write position, and the frame
    // counter stays within it.
    if (count != 0 && maxIndex != 0 && n > 0 && frames > 1) {
        const unsigned long long skipped = static_cast<unsigned long long>(frames - 1);
        const unsigned long long span = skipped * static_cast<unsigned>(n);
        const bool fits = SampleIndex + span <= maxIndex;
        const bool meetsEnd = end >= SampleIndex && end - SampleIndex < span &&
                              (end - SampleIndex) % static_cast<unsigned>(n) == 0;
        const bool counted =
            static_cast<long long>(end) >= FrameCount + static_cast<long long>(skipped);
        if (fits && !meetsEnd && counted) {
            SampleIndex += static_cast<unsigned>(span);
            FrameCount += frames - 1;
            f = frames - 1;
        }
    }
    for (; f < frames; ++f) {
        if (count == 0) {
            return 0;
        }
        if (SampleIndex == end) {
            if (continuous) {
                FrameCount = 0;
            }
            return 0;
        }
        if (maxIndex == 0) {
            return 0;
        }
        // Only the last frame's values are kept, so only they are fetched;
        // a frame that does not reach the buffer's end is stepped over whole.
        const bool keep = f == frames - 1;
        if (!keep && n > 0 && SampleIndex < maxIndex &&
            maxIndex - SampleIndex >= static_cast<unsigned>(n)) {
            SampleIndex += static_cast<unsigned>(n);
            ++FrameCount;
            if (static_cast<long long>(end) < FrameCount) {
                return 0;
            }
            continue;
        }
        for (int i = 0; i < n; ++i) {
            if (SampleIndex >= maxIndex) {
                SampleIndex = 0;
            }
            if (keep) {
                values[i] = sampleAt(SampleIndex);
            }
            ++SampleIndex;
        }
        ++FrameCount;
        if (static_cast<long long>(end) < FrameCount) {
            return 0;
        }
    }
    return n;
}

RawDataReader::Pass RawDataReader::TakePass() const {
    Pass pass;
    pass.count = Data->SampleCount();
    pass.end = Data->DataEnd();
    pass.maxIndex = Data->MaxIndex();
    const void* buffer = Data->SampleBuffer();
    if (Data->SampleBytes() == 2) {
        pass.words = static_cast<const unsigned short*>(buffer);
    } else if (Data->SampleBytes() == 1) {
        pass.bytes = static_cast<const unsigned char*>(buffer);
    }
    return pass;
}

void RawDataReader::skip(unsigned int frames) {
    const unsigned long long maxIndex = Data->MaxIndex();
    unsigned long long index =
        SampleIndex + static_cast<unsigned long long>(frames) * Data->NumberOfChannels();
    if (maxIndex != 0 && index >= maxIndex) {
        index -= maxIndex;
        // A skip of more than one turn of the ring keeps going round it.
        index %= maxIndex;
    }
    SampleIndex = static_cast<unsigned int>(index);
    FrameCount = static_cast<int>(static_cast<unsigned int>(FrameCount) + frames);
}

bool RawDataReader::empty() {
    return SampleIndex == Data->DataEnd();
}

void RawDataReader::SetOffset(unsigned int frame) {
    const unsigned int channels = Data->NumberOfChannels();
    if (channels == 0) {
        return;
    }
    const unsigned int position = SampleIndex / channels;
    if (position > frame) {
        FrameCount = static_cast<int>(static_cast<unsigned int>(FrameCount) - (position - frame));
        SampleIndex = Data->DataEnd();
    }
}

void RawDataReader::GetMinMax(unsigned short* minima, unsigned short* maxima) {
    reset();
    const unsigned int channels = std::min<unsigned int>(Data->NumberOfChannels(), MaxSlots);
    for (unsigned int s = 0; s < channels; ++s) {
        minima[s] = 65535;
        maxima[s] = 0;
    }
    if (channels == 0) {
        return;
    }
    // Reading more frames than the buffer holds would only go round the ring
    // again; a damaged count is not allowed to make the scan endless.
    const unsigned int frames = std::min(Data->SampleCount(), Data->MaxIndex() / channels);
    unsigned short values[MaxSlots];
    for (unsigned int f = 0; f < frames; ++f) {
        if (!ReadFrame(static_cast<int>(channels), values)) {
            break;
        }
        for (unsigned int s = 0; s < channels; ++s) {
            minima[s] = std::min(minima[s], values[s]);
            maxima[s] = std::max(maxima[s], values[s]);
        }
    }
}
