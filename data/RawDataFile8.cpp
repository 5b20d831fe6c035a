/*
 * Holds recordings with one byte per sample, created empty, read from a stream or copied. New
 * samples arrive as frames through AppendFrame or as single bytes through the ring write, which
 * moves DataEnd forward in the header. Indexed access works on plain buffer positions instead and
 * is bounded by MaxIndex.
 */
#include <algorithm>
#include <cstring>

#include "data/RawDataFile.h"

using H = RecordingHeader;

RawDataFile8::RawDataFile8(unsigned int bytes) {
    Header().SetU32(H::DataByteCount, bytes);
    data_ = static_cast<unsigned char*>(AllocateSamples(bytes));
    DataWidth(8);
    DataMax(255);
    rewrite();
    SetMaxIndex(data_ != nullptr ? bytes : 0);
}

RawDataFile8::RawDataFile8(std::istream& in) {
    Header().Clear();
    FileStatus(StatusInvalid);
    Continuous(true);
    if (!ReadHeader(in, 1)) {
        FileStatus(StatusInvalid);
        return;
    }
    // The 8-bit form keeps the names in plain text.
    UpgradeVersion(false);
    const unsigned int bytes = Header().U32(H::DataByteCount);
    data_ = static_cast<unsigned char*>(AllocateSamples(bytes, true));
    if (data_ == nullptr) {
        return;
    }
    SetMaxIndex(bytes);
    // With one byte per sample, 8000 bytes and 8 channels make 1000 frames.
    SampleTotal(bytes / NumberOfChannels());
    FileStatus(ReadSamples(in) ? StatusGood : StatusInvalid);
    FinishRead();
}

RawDataFile8::RawDataFile8(RawDataFile8* other) {
    if (other == nullptr) {
        return;
    }
    // The header comes first because its byte count sizes the buffer.
    CopyHeader(other);
    const unsigned int bytes = Header().U32(H::DataByteCount);
    data_ = static_cast<unsigned char*>(AllocateSamples(bytes));
    const unsigned int size = data_ != nullptr ? bytes : 0;
    if (data_ != nullptr && other->data_ != nullptr) {
        // The smaller of the two sizes bounds the copy, so neither buffer is overrun.
        std::memcpy(data_, other->data_, std::min(bytes, other->MaxIndex()));
    }
    SetMaxIndex(size);
    SetLinearRing(size, SampleCount());
    DataWidth(8);
    DataMax(255);
}

RawDataFile8::~RawDataFile8() {
    data_ = nullptr;
    FreeSamples();
}

bool RawDataFile8::write_sample(unsigned short* values, int n) {
    return AppendFrame(values, n);
}

// DataEnd may rest at MaxIndex: with 1000 bytes, filling index 999 leaves it at 1000, and the next
// call then finds the buffer full and wraps before it stores its byte. The lock covers the whole
// step from reading DataEnd to storing it.
void RawDataFile8::write(unsigned char value) {
    if (data_ == nullptr || MaxIndex() == 0) {
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    unsigned int end = Header().U32(H::DataEnd);
    if (end >= MaxIndex()) {
        SamplesChanged(); // back over the buffer's first samples
    }
    CheckWrap(end);
    data_[end] = value;
    Header().SetU32(H::DataEnd, end + 1);
}

void RawDataFile8::write(unsigned int index, unsigned short value) {
    if (index < MaxIndex()) {
        SamplesChanged();
        // Keeps the low 8 bits: 300 is stored as 44.
        data_[index] = static_cast<unsigned char>(value);
    }
}

unsigned short RawDataFile8::operator[](unsigned int index) {
    return index < MaxIndex() ? data_[index] : 0;
}

void RawDataFile8::replace(unsigned int index, unsigned short value) {
    write(index, value);
}

void RawDataFile8::ReOrderData() {
    RotateRingToStart();
}

void RawDataFile8::flush() {
    ClearSamples();
    rewrite();
}

bool RawDataFile8::save(std::ostream& out) {
    return WriteImage(out, false);
}

void RawDataFile8::InitializeSampling(unsigned int count, ChannelRecord* channels, bool continuous) {
    SetUpChannels(count, channels, continuous);
}
