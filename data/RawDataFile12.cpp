/*
 * Holds recordings whose samples take one 16-bit word each, with 12 or 16 significant bits, and
 * builds them from a byte count, a stream, a copy or a narrower recording. The header's byte count
 * is settled before AllocateWords sizes the buffer from it; gains, ring and statistics follow. The
 * 16-bit class reuses the 12-bit storage, reading and access, and differs in its width, its gains
 * and the shift in WidenFrom12. A failed allocation leaves MaxIndex at 0, so indexed reads return
 * 0 and indexed writes are ignored.
 */
#include <algorithm>
#include <cstring>

#include "data/NameScrambler.h"
#include "data/RawDataFile.h"

using H = RecordingHeader;

// ---- RawDataFile12 ------------------------------------------------------------

RawDataFile12::RawDataFile12() = default;

RawDataFile12::RawDataFile12(unsigned int bytes) {
    Header().SetU32(H::DataByteCount, bytes);
    AllocateWords(bytes);
    DataWidth(12);
    RawDataFile12::CalculateGains();
    rewrite();
}

RawDataFile12::RawDataFile12(std::istream& in) {
    ReadImage(in, false);
}

RawDataFile12::RawDataFile12(RawDataFile12* other) {
    if (other == nullptr) {
        return;
    }
    CopyHeader(other);
    AllocateWords(Header().U32(H::DataByteCount));
    if (data_ != nullptr && other->data_ != nullptr) {
        std::memcpy(data_, other->data_, sizeof(unsigned short) * std::min(MaxIndex(), other->MaxIndex()));
    }
    SetLinearRing(MaxIndex(), SampleCount());
    CalculateStatistics(SampleCount(), true);
    CalculateEGNMeasurements();
}

RawDataFile12::RawDataFile12(RawDataFile8* other) {
    if (other == nullptr) {
        return;
    }
    CopyHeader(other);
    // Each 8-bit sample becomes a two-byte word, so the byte count doubles. The product is formed
    // in 64 bits because 3,000,000,000 bytes would give 6,000,000,000, past the 32-bit field; such
    // a recording gets StatusNoBuffer and a byte count of 0.
    const std::uint64_t bytes = static_cast<std::uint64_t>(Header().U32(H::DataByteCount)) * 2;
    if (bytes > UINT32_MAX) {
        FileStatus(StatusNoBuffer);
        Header().SetU32(H::DataByteCount, 0);
    } else {
        Header().SetU32(H::DataByteCount, static_cast<std::uint32_t>(bytes));
        AllocateWords(static_cast<unsigned int>(bytes));
    }
    DataWidth(12);
    RawDataFile12::CalculateGains();
    SampleTotal(SampleCount());
    if (data_ != nullptr) {
        const std::uint64_t samples =
            std::min<std::uint64_t>(static_cast<std::uint64_t>(SampleCount()) * NumberOfChannels(), MaxIndex());
        for (unsigned int i = 0; i < samples; ++i) {
            // Four more bits: 255 becomes 4080, within the 12-bit maximum of 4095.
            data_[i] = static_cast<unsigned short>((*other)[i] * 16);
        }
    }
    for (int slot = 0; slot < H::Slots; ++slot) {
        Header().SetU8(H::Magnifications + slot,
                       static_cast<std::uint8_t>(GainToMagnification(other->ChannelGain(slot))));
    }
    // The marked points are raw sample values too, read with the same
    // gains as the samples: they follow the samples (x 16), or a converted
    // recording would place them 16 times too close to the zero. The 16-bit
    // conversion from 8 bits adds its own 4 bits, x 256 in all.
    ScaleUserPoints(4);
    CalculateStatistics(SampleCount(), true);
    CalculateEGNMeasurements();
}

RawDataFile12::~RawDataFile12() {
    // data_ is a typed view of the block from AllocateSamples, so it is only dropped here and
    // FreeSamples releases the block.
    data_ = nullptr;
    FreeSamples();
}

void RawDataFile12::ScaleUserPoints(int shift) {
    // The twelve coordinates of the user, open, close and forward points.
    for (std::size_t k = 0; k < 12; ++k) {
        const std::size_t at = H::UserPoint + 4 * k;
        // The shift works on unsigned bits and still keeps negative coordinates right: -5 shifted
        // by 4 reads back as -80.
        Header().SetU32(at, Header().U32(at) << shift);
    }
}

// An odd byte count loses its last byte: 7 bytes give 3 words. MaxIndex counts words, not bytes.
bool RawDataFile12::AllocateWords(unsigned int bytes, bool forReading) {
    const unsigned int words = bytes / 2;
    data_ = static_cast<unsigned short*>(AllocateSamples(static_cast<std::size_t>(words) * 2, forReading));
    SetMaxIndex(data_ != nullptr ? words : 0);
    return data_ != nullptr;
}

void RawDataFile12::ReadImage(std::istream& in, bool sixteenBit) {
    if (!sixteenBit) {
        Header().Clear();
    }
    FileStatus(StatusInvalid);
    Continuous(true);
    if (!ReadHeader(in, 2)) {
        FileStatus(StatusInvalid);
        return;
    }
    // Taken before UpgradeVersion runs, so the test below sees the version that came with the
    // image.
    const int version = Header().U16(H::VersionWord) & 0xFF;
    if (sixteenBit || version >= 4) {
        ScrambleName(Header().MutableText(H::PatientName), H::NameField, NameDirection::Unscramble);
        ScrambleName(Header().MutableText(H::DoctorName), H::NameField, NameDirection::Unscramble);
    }
    UpgradeVersion(sixteenBit);
    const unsigned int bytes = Header().U32(H::DataByteCount);
    if (!AllocateWords(bytes, true)) {
        FileStatus(StatusNoBuffer);
        return;
    }
    // Bytes over channels over two bytes a word: 16000 bytes with 8 channels make 1000 frames.
    SampleTotal(bytes / NumberOfChannels() / 2);
    FileStatus(ReadSamples(in) ? StatusGood : StatusInvalid);
    FinishRead();
}

void RawDataFile12::CalculateGains() {
    // A zero factor would hand ApplyGains a step of 0, so it is replaced by 1, which gives 1/4096
    // per step.
    if (Header().F32(H::ScaleFactor) == 0.0f) {
        Header().SetF32(H::ScaleFactor, 1.0f);
    }
    ApplyGains(Header().F32(H::ScaleFactor) / 4096.0f, 4095);
}

bool RawDataFile12::write_sample(unsigned short* values, int n) {
    return AppendFrame(values, n);
}

void RawDataFile12::write(unsigned int index, unsigned short value) {
    if (index < MaxIndex()) {
        SamplesChanged();
        data_[index] = value;
    }
}

unsigned short RawDataFile12::operator[](unsigned int index) {
    return index < MaxIndex() ? data_[index] : 0;
}

void RawDataFile12::replace(unsigned int index, unsigned short value) {
    write(index, value);
}

void RawDataFile12::ReOrderData() {
    RotateRingToStart();
}

void RawDataFile12::flush() {
    ClearSamples();
    rewrite();
}

bool RawDataFile12::save(std::ostream& out) {
    return WriteImage(out, true);
}

void RawDataFile12::InitializeSampling(unsigned int count, ChannelRecord* channels, bool continuous) {
    SetUpChannels(count, channels, continuous);
}

// ---- RawDataFile16 ----------------------------------------------------------------

RawDataFile16::RawDataFile16(unsigned int bytes) : RawDataFile12(bytes) {
    DataWidth(16);
    CalculateGains();
}

RawDataFile16::RawDataFile16(std::istream& in) {
    ReadImage(in, true);
}

RawDataFile16::RawDataFile16(RawDataFile16* other) : RawDataFile12(static_cast<RawDataFile12*>(other)) {
    DataWidth(16);
    CalculateGains();
}

RawDataFile16::RawDataFile16(RawDataFile12* other) : RawDataFile12(other) {
    if (FileStatus() == StatusGood) {
        WidenFrom12();
    }
}

RawDataFile16::RawDataFile16(RawDataFile8* other) : RawDataFile12(other) {
    // The conversion from 8 bits may have ended with StatusNoBuffer; only a good recording is
    // widened.
    if (FileStatus() == StatusGood) {
        WidenFrom12();
    }
}

void RawDataFile16::CalculateGains() {
    if (Header().F32(H::ScaleFactor) == 0.0f) {
        Header().SetF32(H::ScaleFactor, 1.0f);
    }
    ApplyGains(Header().F32(H::ScaleFactor) / 65536.0f, 65535);
}

void RawDataFile16::WidenFrom12() {
    unsigned short* words = Words();
    const unsigned int samples = MaxIndex();
    for (unsigned int i = 0; i < samples; ++i) {
        // The 12-bit maximum 4095 becomes 65520 and still fits the word.
        words[i] = static_cast<unsigned short>(words[i] << 4);
    }
    ScaleUserPoints(4);
    DataWidth(16);
    // The gains must follow the new width, and the statistics are taken again because the samples
    // have grown 16 times.
    CalculateGains();
    CalculateStatistics(SampleCount(), true);
    CalculateEGNMeasurements();
}
