/*
 * Keeps a recording's header image and its sample memory in step, and moves both to and from
 * streams. Sample storage is reached through the virtual SampleData, MutableSampleData and
 * BytesPerSample, so one set of routines serves byte and word samples. Positions count single
 * samples, while SampleCount and sampleTotal_ count frames of one sample per channel. Reading goes
 * from ReadHeader through allocation to ReadSamples, and FinishRead then derives gains, statistics
 * and measurements. Changes to the samples or their layout raise an edit counter, by which
 * MinMaxPyramid decides whether its cached bounds still hold.
 */
#include "data/RawDataFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <istream>
#include <ostream>

#include "data/NameScrambler.h"
#include "data/SamplePyramid.h"

using H = RecordingHeader;

namespace {

// Words are converted between host order and the little-endian file order
// in blocks of this size (on a big-endian host; a little-endian host moves
// them as they are).
constexpr std::size_t BlockBytes = 32768;

constexpr bool HostIsLittleEndian = std::endian::native == std::endian::little;

// Swaps in place. The shift works on a widened integer, so 0x1234 becomes 0x123412 before the cast
// cuts it to 0x3412.
[[maybe_unused]] void SwapWords(unsigned short* words, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        words[i] = static_cast<unsigned short>((words[i] >> 8) | (words[i] << 8));
    }
}

// Writes `count` host-order words little-endian, converting a block at a time.
[[maybe_unused]] void WriteSwappedWords(std::ostream& out, const unsigned char* words, std::size_t count) {
    unsigned char block[BlockBytes];
    // `first` counts words, so a block is 16384 of them: 20000 words go out as 16384 and then
    // 3616. A failed stream ends the loop early.
    for (std::size_t first = 0; first < count && out.good(); first += BlockBytes / 2) {
        const std::size_t n = std::min<std::size_t>(BlockBytes / 2, count - first);
        for (std::size_t i = 0; i < n; ++i) {
            // On a big-endian host the low byte of a word lies at the odd address, and the file
            // wants it first.
            block[2 * i] = words[2 * (first + i) + 1];
            block[2 * i + 1] = words[2 * (first + i)];
        }
        out.write(reinterpret_cast<const char*>(block), static_cast<std::streamsize>(2 * n));
    }
}

// Every text field of the header, with its size, so a read image can be
// forced to stay terminated inside each field.
void TerminateTextFields(RecordingHeader& header) {
    for (int slot = 0; slot < H::Slots; ++slot) {
        header.TerminateText(H::ChannelLabels + slot * H::LabelField, H::LabelField);
    }
    header.TerminateText(H::Description, H::DescriptionField);
    header.TerminateText(H::PatientName, H::NameField);
    header.TerminateText(H::PatientId, H::PatientIdField);
    header.TerminateText(H::Date, H::DateField);
    header.TerminateText(H::BolusType, H::BolusTypeField);
    header.TerminateText(H::DoctorName, H::NameField);
    for (int i = 0; i < H::BiteRegLabelCount; ++i) {
        header.TerminateText(H::BiteRegEMGLabels + i * H::LabelField, H::LabelField);
    }
    for (int i = 0; i < H::SectionCount; ++i) {
        header.TerminateText(H::SectionHeaders + i * H::SectionHeaderField, H::SectionHeaderField);
    }
}

} // namespace

// ---- Construction -----------------------------------------------------------

RawDataFile::RawDataFile() {
    SetNewRecordingDefaults();
    // During base construction this call runs the base version even for a subclass object, so a
    // subclass with its own gains has to apply them again in its own constructor.
    CalculateGains();
}

RawDataFile::RawDataFile(std::istream& in) {
    continuous_ = true;
    // The 0 lets ReadHeader take the sample size from the image's data width, as this class has no
    // sample type of its own. If the read fails, fileStatus_ stays StatusInvalid.
    if (ReadHeader(in, 0)) {
        fileStatus_ = StatusGood;
    }
    maxIndex_ = 0;
    CalculateGains();
}

RawDataFile::~RawDataFile() {
    FreeSamples();
}

void RawDataFile::SetNewRecordingDefaults() {
    header_.Clear();
    header_.SetU16(H::HeaderLength, H::Size);
    header_.SetU16(H::VersionWord, H::CurrentVersionWord);
    header_.SetF32(H::ScaleFactor, 1.0f);
    header_.SetF32(H::VoltageScaleFactor, 1.0f);
    header_.SetF32(H::MagnetScale, 1.0f);
    // UpgradeVersion writes the same -1 into these four fields for images older than version 6, so
    // the two places must agree.
    header_.SetI32(H::LeftExcursion, -1);
    header_.SetI32(H::RightExcursion, -1);
    header_.SetI32(H::Protrusion, -1);
    header_.SetI32(H::ProtrusionDirection, -1);
    for (int slot = 0; slot < H::Slots; ++slot) {
        header_.SetU8(H::ChannelNumbers + slot, 0xFF);
    }
}

// The old block is released first, so addresses obtained from it are invalid after this call even
// if the new allocation fails. A size of 0 gives null and StatusNoBuffer.
void* RawDataFile::AllocateSamples(std::size_t bytes, bool forReading) {
    FreeSamples();
    SamplesChanged();
    void* address = nullptr;
    if (bytes > 0) {
        // GHND zeroes the block. A block about to be read into skips that cost, because
        // ReadSamples clears whatever the stream does not fill.
        block_ = GlobalAlloc(forReading ? GMEM_MOVEABLE : GHND, bytes);
        address = block_ != nullptr ? GlobalLock(block_) : nullptr;
    }
    fileStatus_ = address != nullptr ? StatusGood : StatusNoBuffer;
    return address;
}

void RawDataFile::FreeSamples() {
    SamplesChanged();
    // The pyramid was built over the address of this block, so it has to go before the block does.
    pyramid_.reset();
    if (block_ != nullptr) {
        // GlobalUnlock returns nonzero while locks remain, so the loop also releases locks still
        // held through LockDataBuffer before the block is freed.
        while (GlobalUnlock(block_)) {
        }
        GlobalFree(block_);
        block_ = nullptr;
    }
}

// The ring positions and SampleCount are part of the header and come along with it; the buffer,
// maxIndex_, sampleTotal_ and the name stay this recording's own.
void RawDataFile::CopyHeader(RawDataFile* other) {
    if (other != nullptr && other != this) {
        SamplesChanged();
        header_ = other->header_;
    }
}

void RawDataFile::SetName(const char* name) {
    name_ = name != nullptr ? name : "";
}

// ---- Virtual operations of the base: a recording without samples -------------

bool RawDataFile::write_sample(unsigned short*, int) {
    return false;
}

void RawDataFile::write(unsigned int, unsigned short) {}

unsigned short RawDataFile::operator[](unsigned int) {
    return 0;
}

void RawDataFile::replace(unsigned int, unsigned short) {}

void RawDataFile::ReOrderData() {}

void RawDataFile::flush() {}

bool RawDataFile::save(std::ostream&) {
    return false;
}

void RawDataFile::InitializeSampling(unsigned int, ChannelRecord*, bool) {}

// ---- Ring and sample buffer -----------------------------------------------------

void RawDataFile::CheckWrap(unsigned int& position) const {
    // This resets to 0 rather than taking a remainder, so callers must not advance past maxIndex_
    // by more than they are willing to lose.
    if (position >= maxIndex_) {
        position = 0;
    }
}

// DataStart, DataEnd and SampleCount take lock_, which a thread cannot lock twice. Code that
// already holds it must read the header fields directly, as SetOffset and AppendFrame do.
unsigned int RawDataFile::DataStart() const {
    std::lock_guard<std::mutex> guard(lock_);
    return header_.U32(H::DataStart);
}

unsigned int RawDataFile::DataEnd() const {
    std::lock_guard<std::mutex> guard(lock_);
    return header_.U32(H::DataEnd);
}

unsigned int RawDataFile::SampleCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return header_.U32(H::SampleCount);
}

void RawDataFile::SampleCount(unsigned int frames) {
    SamplesChanged();
    std::lock_guard<std::mutex> guard(lock_);
    header_.SetU32(H::SampleCount, frames);
}

// Takes no lock itself, because rewrite, RotateRingToStart and SetLinearRing call it while holding
// lock_.
void RawDataFile::SetRing(unsigned int start, unsigned int end) {
    SamplesChanged();
    header_.SetU32(H::DataStart, start);
    header_.SetU32(H::DataEnd, end);
}

void RawDataFile::SetOffset(unsigned int frame) {
    SamplesChanged();
    std::lock_guard<std::mutex> guard(lock_);
    const unsigned int channels = NumberOfChannels();
    if (channels == 0) {
        return;
    }
    const unsigned int end = header_.U32(H::DataEnd);
    const unsigned int framesWritten = end / channels;
    // With 4 channels, DataEnd 400 and SampleCount 100, a cut to frame 60 removes 40 frames and
    // leaves SampleCount 60 and DataEnd 240. A frame at or beyond the write position changes
    // nothing.
    if (framesWritten > frame) {
        const unsigned int cut = framesWritten - frame;
        const unsigned int count = header_.U32(H::SampleCount);
        header_.SetU32(H::SampleCount, count > cut ? count - cut : 0);
        header_.SetU32(H::DataEnd, frame * channels);
    }
}

void RawDataFile::rewrite() {
    std::lock_guard<std::mutex> guard(lock_);
    // The sample values stay in the buffer; ClearSamples is what zeroes them.
    header_.SetU32(H::SampleCount, 0);
    SetRing(0, 0);
}

bool RawDataFile::full() const {
    return SampleCount() >= sampleTotal_;
}

void RawDataFile::CalcSampleTotal() {
    const unsigned int channels = NumberOfChannels();
    // Division drops an incomplete last frame: 19002 samples in 5 channels make 3800 frames.
    // Without channels the total is 0, and full() then reports true.
    sampleTotal_ = channels != 0 ? maxIndex_ / channels : 0;
}

void* RawDataFile::LockDataBuffer() {
    SamplesChanged();
    // The block is already locked by its owner, so this adds one to its lock count and yields the
    // address in use.
    return block_ != nullptr ? GlobalLock(block_) : nullptr;
}

void RawDataFile::UnlockDataBuffer() {
    SamplesChanged();
    // The block stays locked by its owner for its whole life; only the
    // extra locks taken through LockDataBuffer are released here.
    if (block_ != nullptr && (GlobalFlags(block_) & GMEM_LOCKCOUNT) > 1) {
        GlobalUnlock(block_);
    }
}

unsigned int RawDataFile::LinearFrames() const {
    const unsigned int channels = NumberOfChannels();
    if (channels == 0) {
        return 0;
    }
    return std::min(header_.U32(H::SampleCount), maxIndex_ / channels);
}

const SamplePyramid* RawDataFile::MinMaxPyramid() {
    const void* samples = SampleData();
    const int width = BytesPerSample();
    const int slots = NumberOfChannels();
    if (samples == nullptr || width == 0 || slots < 1 || slots > H::Slots) {
        pyramid_.reset();
        return nullptr;
    }
    // The count first: a change while the positions are read shows at the
    // next call.
    const std::uint64_t edits = SampleEdits();
    unsigned int end = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        end = std::min(header_.U32(H::DataEnd), maxIndex_);
    }
    const unsigned int frames = end / static_cast<unsigned int>(slots);
    // Appended frames extend the bounds: DataEnd going from 1000 to 1050 with 5 channels extends
    // 200 frames to 210. An edit, another buffer or layout, or fewer frames than already covered
    // forces a rebuild, since old bounds could include values that are gone.
    if (pyramid_ && pyramidEdits_ == edits && pyramid_->Describes(samples, width == 1, slots) &&
        frames >= pyramid_->Frames()) {
        pyramid_->Extend(frames);
    } else {
        pyramid_ = std::make_unique<SamplePyramid>(samples, width == 1, slots, frames);
        pyramidEdits_ = edits;
    }
    return pyramid_.get();
}

bool RawDataFile::AppendFrame(const unsigned short* values, int n) {
    void* data = MutableSampleData();
    if (data == nullptr || maxIndex_ == 0 || (n > 0 && values == nullptr)) {
        return false;
    }
    const bool bytes = BytesPerSample() == 1;
    auto store = [&](unsigned int& end) {
        for (int i = 0; i < n; ++i) {
            // The wrap happens before a store, not after it, so DataEnd may rest at maxIndex_ when
            // the buffer has just been filled.
            if (end >= maxIndex_) {
                end = 0;
                SamplesChanged(); // back over the buffer's first frames
            }
            if (bytes) {
                static_cast<unsigned char*>(data)[end] = static_cast<unsigned char>(values[i]);
            } else {
                static_cast<unsigned short*>(data)[end] = values[i];
            }
            ++end;
        }
    };
    // The lock covers the samples and the positions together, so a reader taking it does not see
    // DataEnd or SampleCount include a frame that is still being stored.
    std::lock_guard<std::mutex> guard(lock_);
    unsigned int end = header_.U32(H::DataEnd);
    const unsigned int count = header_.U32(H::SampleCount);
    // DataEnd advances by n but SampleCount by one frame, so n has to equal the number of channels
    // for the two to agree.
    if (count < sampleTotal_) {
        store(end);
        header_.SetU32(H::DataEnd, end);
        header_.SetU32(H::SampleCount, count + 1);
        return true;
    }
    if (continuous_) {
        // The ring is full: the frame overwrites the oldest.
        SamplesChanged();
        store(end);
        header_.SetU32(H::DataEnd, end);
        // The oldest frame now begins where the new one ended. With 20 samples in 5 channels and
        // DataEnd 20, the next frame fills 0 to 4 and both positions become 5; SampleCount stays
        // as it is. An end at 20 means the oldest frame is at 0.
        header_.SetU32(H::DataStart, end >= maxIndex_ ? 0 : end);
        return true;
    }
    return false;
}

void RawDataFile::ClearSamples() {
    SamplesChanged();
    void* data = MutableSampleData();
    if (data != nullptr) {
        std::memset(data, 0, static_cast<std::size_t>(maxIndex_) * BytesPerSample());
    }
}

void RawDataFile::RotateRingToStart() {
    const unsigned int start = DataStart();
    void* data = MutableSampleData();
    // A start of 0 means the samples are already in linear order.
    if (start == 0 || data == nullptr || start >= maxIndex_) {
        return;
    }
    const std::size_t width = BytesPerSample();
    const std::size_t total = static_cast<std::size_t>(maxIndex_) * width;
    HGLOBAL temporary = GlobalAlloc(GMEM_MOVEABLE, total);
    auto* linear = temporary != nullptr ? static_cast<unsigned char*>(GlobalLock(temporary)) : nullptr;
    if (linear == nullptr) {
        GlobalFree(temporary);
        // Without the temporary block the ring stays rotated but intact, and WriteImage can still
        // write it in order from DataStart.
        return;
    }
    auto* ring = static_cast<unsigned char*>(data);
    const std::size_t head = static_cast<std::size_t>(start) * width;
    // With 20 samples and start 5, samples 5 to 19 move to 0 to 14, and 0 to 4 follow at 15 to 19.
    std::memcpy(linear, ring + head, total - head);
    std::memcpy(linear + (total - head), ring, head);
    std::memcpy(ring, linear, total);
    GlobalUnlock(temporary);
    GlobalFree(temporary);
    // Taken this late because DataStart() above locks the same mutex.
    std::lock_guard<std::mutex> guard(lock_);
    // AppendFrame sets a nonzero start only once the ring is full, so the rotated data reaches the
    // end of the buffer.
    SetRing(0, maxIndex_);
}

void RawDataFile::SetLinearRing(unsigned int end, unsigned int frames) {
    std::lock_guard<std::mutex> guard(lock_);
    SetRing(0, end);
    sampleTotal_ = frames;
}

void RawDataFile::SetUpChannels(unsigned int count, ChannelRecord* channels, bool continuous) {
    SamplesChanged();
    // Stored before the checks, so the mode changes even when the channel table is left as it was.
    continuous_ = continuous;
    if (count == 0 || channels == nullptr || BytesPerSample() == 0) {
        return;
    }
    count = std::min<unsigned int>(count, H::Slots);
    // 38000 bytes in 5 channels of 2-byte samples give 3800 frames. The count is limited to the
    // table size first, so that the division matches the channels really stored.
    sampleTotal_ = header_.U32(H::DataByteCount) / count / static_cast<unsigned int>(BytesPerSample());
    for (int slot = 0; slot < H::Slots; ++slot) {
        const bool used = static_cast<unsigned int>(slot) < count;
        const ChannelRecord* record = used ? &channels[slot] : nullptr;
        // 0xFF marks a slot without a channel. Unused slots are rewritten too, so nothing from an
        // earlier, larger set-up remains.
        header_.SetU8(H::ChannelNumbers + slot,
                      used ? static_cast<std::uint8_t>(record->ChannelNumber()) : 0xFF);
        header_.SetU8(H::GainCodes + slot, used ? static_cast<std::uint8_t>(record->ChannelGain()) : 0);
        header_.SetU8(H::Magnifications + slot,
                      used ? static_cast<std::uint8_t>(record->ChannelMagnification()) : 1);
        header_.SetText(H::ChannelLabels + slot * H::LabelField, H::LabelField, ChannelRecord::LabelLength,
                        used ? record->ChannelLabel() : nullptr);
    }
    header_.SetU16(H::NumberOfChannels, static_cast<std::uint16_t>(count));
    SampleCount(0);
    // Here the virtual call does reach the subclass, so the gains fit its sample width.
    CalculateGains();
}

// ---- Reading and writing the image ------------------------------------------------

bool RawDataFile::ReadHeader(std::istream& in, int bytesPerSample) {
    // The start is remembered because the length word is itself part of the header, which is read
    // again from its first byte.
    const std::istream::pos_type start = in.tellg();
    if (start == std::istream::pos_type(-1)) {
        in.setstate(std::ios::failbit);
        return false;
    }
    unsigned char lengthBytes[2] = {};
    if (!in.read(reinterpret_cast<char*>(lengthBytes), 2)) {
        return false;
    }
    // The bytes B4 0A, for example, give 0x0AB4, a length of 2740.
    const std::size_t length = static_cast<std::size_t>(lengthBytes[0] | (lengthBytes[1] << 8));
    in.seekg(start);
    // A shorter header overwrites only its own length, and the fields behind it keep the values
    // set before the call. Of a longer one, the excess is skipped to reach the first sample.
    const std::size_t kept = std::min(length, H::Size);
    in.read(reinterpret_cast<char*>(header_.Bytes()), static_cast<std::streamsize>(kept));
    if (in && length > kept) {
        const auto extra = static_cast<std::streamsize>(length - kept);
        in.ignore(extra);
        // Running into the end of the stream sets only eofbit in ignore, so a short skip has to be
        // turned into a failure by hand.
        if (in.gcount() != extra) {
            in.setstate(std::ios::failbit);
        }
    }
    // Stored text may fill its field without a NUL. Terminating comes before the checks below, so
    // the texts are bounded even in an image they refuse.
    TerminateTextFields(header_);

    // The high byte of the version word is the format mark; the low byte is the version number
    // that UpgradeVersion uses.
    if ((header_.U16(H::VersionWord) & 0xFF00) != H::FormatMark || !in) {
        return false;
    }
    // A frame of no channels, or of more channels than the table holds,
    // cannot be a recording.
    const unsigned int channels = header_.U16(H::NumberOfChannels);
    if (channels == 0 || channels > H::Slots) {
        return false;
    }
    // The samples must be in the stream before anything is allocated for them.
    const std::istream::pos_type here = in.tellg();
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    in.seekg(here);
    if (here == std::istream::pos_type(-1) || end == std::istream::pos_type(-1) || !in) {
        in.setstate(std::ios::failbit);
        return false;
    }
    const std::uint32_t count = header_.U32(H::DataByteCount);
    // The count is widened to the signed stream offset type first, so a large 32-bit count is not
    // taken as negative.
    if (static_cast<std::streamoff>(count) > end - here) {
        in.setstate(std::ios::failbit);
        return false;
    }
    // Ring positions never point past the data.
    if (bytesPerSample == 0) {
        // A stored width of 8 means one byte per sample; any other value is treated as two.
        bytesPerSample = header_.U16(H::DataWidth) == 8 ? 1 : 2;
    }
    // An odd byte is dropped: 7 bytes of 2-byte samples hold 3 samples.
    const std::uint32_t samples = count / static_cast<std::uint32_t>(bytesPerSample);
    if (header_.U32(H::DataStart) > samples) {
        header_.SetU32(H::DataStart, 0);
    }
    if (header_.U32(H::DataEnd) > samples) {
        header_.SetU32(H::DataEnd, samples);
    }
    return true;
}

void RawDataFile::UpgradeVersion(bool upgradeAllPauses) {
    // The steps build on each other: a version 4 image passes through all three, a version 6 image
    // only through the pause step.
    const int version = header_.U16(H::VersionWord) & 0xFF;
    if (version < 5) {
        // Points moved from 16-bit triples to 32-bit triples; a coordinate
        // not yet set takes the old value.
        const std::size_t points[4][2] = {{H::UserPoint, H::OldUserPoint},
                                          {H::UserOpenPoint, H::OldMarkedPoints},
                                          {H::UserClosePoint, H::OldMarkedPoints + 6},
                                          {H::UserForwardPoint, H::OldMarkedPoints + 12}};
        // An old triple is three 2-byte values, which is why the marked points lie 6 bytes apart;
        // a new one is three 4-byte values.
        for (const auto& point : points) {
            for (std::size_t k = 0; k < 3; ++k) {
                if (header_.I32(point[0] + 4 * k) == 0) {
                    header_.SetI32(point[0] + 4 * k, header_.I16(point[1] + 2 * k));
                }
            }
        }
    }
    if (version < 6) {
        header_.SetI32(H::LeftExcursion, -1);
        header_.SetI32(H::RightExcursion, -1);
        header_.SetI32(H::Protrusion, -1);
        header_.SetI32(H::ProtrusionDirection, -1);
    }
    if (version < 7) {
        const std::int32_t pauses = header_.I32(H::NumberOfPauses);
        int moved = 0;
        // With the flag, a count that is too large is cut to MaxPauses and a negative one moves
        // nothing. Without it, a count outside 0 to 4 moves nothing at all, so 5 pauses are not
        // cut to 4.
        if (upgradeAllPauses) {
            moved = std::clamp(pauses, 0, H::MaxPauses);
        } else if (pauses >= 0 && pauses <= 4) {
            moved = pauses;
        }
        for (int i = 0; i < moved; ++i) {
            header_.SetI32(H::Pauses + 4 * i, header_.I32(H::OldPauses + 4 * i));
        }
    }
    header_.SetU16(H::VersionWord, H::CurrentVersionWord);
}

// The buffer must be allocated and maxIndex_ set beforehand, because they decide how many bytes
// are read.
bool RawDataFile::ReadSamples(std::istream& in) {
    SamplesChanged();
    auto* data = static_cast<char*>(MutableSampleData());
    const std::size_t width = BytesPerSample();
    if (data == nullptr || width == 0) {
        return false;
    }
    // The stream fills the buffer directly; words are then put into host
    // order in blocks. A stream that fails part way leaves the samples read
    // so far, and zeros after them.
    const std::size_t bytes = static_cast<std::size_t>(maxIndex_) * width;
    // Stays 0 if the stream had already failed, so the whole buffer is then cleared.
    std::size_t done = 0;
    if (in.good()) {
        in.read(data, static_cast<std::streamsize>(bytes));
        done = static_cast<std::size_t>(in.gcount());
    }
    std::memset(data + done, 0, bytes - done);
    if constexpr (!HostIsLittleEndian) {
        if (width == 2) {
            auto* words = reinterpret_cast<unsigned short*>(data);
            for (std::size_t first = 0; first < maxIndex_; first += BlockBytes / 2) {
                SwapWords(words + first, std::min<std::size_t>(BlockBytes / 2, maxIndex_ - first));
            }
        }
    }
    // An odd byte after the last whole word belongs to no sample.
    const std::size_t count = header_.U32(H::DataByteCount);
    // With a byte count of 7 and room for 3 words, 6 bytes are read and 1 is skipped, which leaves
    // the stream just behind the image.
    if (in.good() && count > bytes) {
        in.ignore(static_cast<std::streamsize>(count - bytes));
    }
    return !in.fail();
}

bool RawDataFile::WriteImage(std::ostream& out, bool scrambleNames) {
    const std::size_t width = BytesPerSample();
    const auto* data = static_cast<const unsigned char*>(SampleData());
    const std::size_t samples = static_cast<std::size_t>(NumberOfChannels()) * LinearFrames();
    if (samples == 0 || data == nullptr) {
        return false;
    }
    // These three fields change in the recording itself; the start position and scrambled names
    // below go into a copy, so the names in memory stay readable.
    header_.SetU32(H::DataByteCount, static_cast<std::uint32_t>(samples * width));
    header_.SetU16(H::HeaderLength, H::Size);
    header_.SetU16(H::VersionWord, H::CurrentVersionWord);

    RecordingHeader image = header_;
    // The samples are written oldest first, so in the file the ring starts at 0.
    image.SetU32(H::DataStart, 0);
    if (scrambleNames) {
        ScrambleName(image.MutableText(H::PatientName), H::NameField, NameDirection::Scramble);
        ScrambleName(image.MutableText(H::DoctorName), H::NameField, NameDirection::Scramble);
    }
    out.write(reinterpret_cast<const char*>(image.Bytes()), H::Size);

    // Samples in ring order from the ring start: at most two runs of the
    // buffer, written as they are on a little-endian host and converted in
    // blocks otherwise.
    unsigned int position = DataStart();
    // Wrapping here and after each run keeps the position below maxIndex_, so a run is at least
    // one sample long and the loop moves on.
    CheckWrap(position);
    std::size_t remaining = samples;
    while (remaining > 0 && out.good()) {
        // With a 20-sample buffer, start 5 and 20 samples to write, the runs are 15 samples from
        // index 5 and then 5 from index 0.
        const std::size_t run = std::min(remaining, static_cast<std::size_t>(maxIndex_ - position));
        const unsigned char* source = data + static_cast<std::size_t>(position) * width;
        if (width == 1 || HostIsLittleEndian) {
            out.write(reinterpret_cast<const char*>(source), static_cast<std::streamsize>(run * width));
        } else {
            WriteSwappedWords(out, source, run);
        }
        position += static_cast<unsigned int>(run);
        CheckWrap(position);
        remaining -= run;
    }
    if (out.fail()) {
        return false;
    }
    fileStatus_ = StatusGood;
    return true;
}

void RawDataFile::FinishRead() {
    // A frame count beyond the samples in the file counts only what is there.
    if (header_.U32(H::SampleCount) > sampleTotal_) {
        SampleCount(sampleTotal_);
    }
    CalculateGains();
    CalculateStatistics(SampleCount(), false);
    CalculateEGNMeasurements();
}

// ---- Gains --------------------------------------------------------------------------

void RawDataFile::CalculateGains() {
    // The 8-bit scale, with 255 as the largest sample; RawDataFile12 and RawDataFile16 override
    // this method.
    ApplyGains(1.0f / 256, 255);
}

void RawDataFile::ApplyGains(float unit, unsigned short maximum) {
    // The factors undo amplifications of 1, 2, 5 and 10, in the order of gain codes 0, 16, 32 and
    // 48.
    const float factors[H::GainCodeCount] = {1.0f, 0.5f, 0.2f, 0.1f};
    for (int i = 0; i < H::GainCodeCount; ++i) {
        header_.SetF32(H::GainMultipliers + 4 * static_cast<std::size_t>(i), unit * factors[i]);
    }
    header_.SetU16(H::MaximumValue, maximum);
    for (int number = 0; number < H::Slots; ++number) {
        // A hardware gain of 0 would turn the product in gain_as_float into 0 for that channel.
        if (header_.F64(H::HardwareGains + 8 * static_cast<std::size_t>(number)) == 0.0) {
            header_.SetF64(H::HardwareGains + 8 * static_cast<std::size_t>(number), 1.0);
        }
    }
}

float RawDataFile::GainMultiplier(int code) const {
    if (code < 0 || code > 63) {
        return 1.0f;
    }
    // Sixteen codes share one multiplier: 37 / 16 is 2, which picks the 0.2 entry. Codes outside 0
    // to 63 get a plain 1.0 without the unit.
    return header_.F32(H::GainMultipliers + 4 * static_cast<std::size_t>(code / 16));
}

double RawDataFile::gain_as_float(int slot) const {
    if (slot < 0 || slot >= H::Slots) {
        return 0.0;
    }
    // Hardware gains are kept by channel number; a slot without a channel
    // number inside that table (0xFF) counts as unit gain.
    const int number = GetChannelNumber(slot);
    const double hardware =
        number >= 0 && number < H::Slots ? header_.F64(H::HardwareGains + 8 * static_cast<std::size_t>(number)) : 1.0;
    // In an 8-bit recording, gain code 16 with unit hardware gain gives 0.5 / 256, about 0.00195
    // per sample step.
    return hardware * GainMultiplier(ChannelGain(slot));
}

const char* RawDataFile::GainString(int slot) {
    if (slot < 0 || slot >= H::Slots) {
        return "?";
    }
    // Only the four exact codes have a name, so 37 gives "?" here although GainMultiplier accepts
    // it.
    switch (ChannelGain(slot)) {
    case 0:
        return "1X";
    case 16:
        return "2X";
    case 32:
        return "5X";
    case 48:
        return "10X";
    default:
        return "?";
    }
}

double RawDataFile::GainToMagnification(int code) {
    switch (code) {
    case 16:
        return 2;
    case 32:
        return 5;
    case 48:
        return 10;
    default:
        return 1;
    }
}

int RawDataFile::GainInMM(int number) {
    const int slot = SlotOf(number);
    if (slot < 0) {
        // 0 stands for a channel that is not recorded and also for an unknown gain code, so a
        // caller must check before dividing by the result.
        return 0;
    }
    switch (ChannelGain(slot)) {
    case 0:
        return 10;
    case 16:
        return 5;
    case 32:
        return 2;
    case 48:
        return 1;
    default:
        return 0;
    }
}

int RawDataFile::VelocityGain() const {
    // The gain of channel 1 decides: 250 is divided by 1, 2, 5 or 10. Unlike GainInMM, a missing
    // channel or unknown code counts as gain 1.
    const int slot = SlotOf(1);
    if (slot < 0) {
        return 250;
    }
    switch (ChannelGain(slot)) {
    case 16:
        return 125;
    case 32:
        return 50;
    case 48:
        return 25;
    default:
        return 250;
    }
}

int RawDataFile::ChannelMagnification(int slot) const {
    if (slot < 0 || slot >= NumberOfChannels()) {
        return 1;
    }
    // The magnification byte is unsigned: a stored 200 means 200.
    const int magnification = header_.U8(H::Magnifications + slot);
    return magnification == 0 ? 1 : magnification;
}

void RawDataFile::SetHardwareGains(double* amplifierGains) {
    if (amplifierGains == nullptr) {
        return;
    }
    for (int number = 4; number <= 11; ++number) {
        // The array must hold eight values, the first for channel 4. An amplifier gain of 5000 is
        // stored as 1.0 and one of 2500 as 2.0.
        header_.SetF64(H::HardwareGains + 8 * static_cast<std::size_t>(number), 5000.0 / amplifierGains[number - 4]);
    }
}

float RawDataFile::VoltageScaleFactor() {
    // Reading repairs a stored 0 in the header itself, which is why this getter is not const.
    if (header_.F32(H::VoltageScaleFactor) == 0.0f) {
        header_.SetF32(H::VoltageScaleFactor, 1.0f);
    }
    return header_.F32(H::VoltageScaleFactor);
}

float RawDataFile::ScaleFactor() const {
    return header_.F32(H::ScaleFactor);
}

void RawDataFile::MagnetScale(float scale) {
    header_.SetF32(H::MagnetScale, scale);
}

unsigned short RawDataFile::DataWidth() const {
    return header_.U16(H::DataWidth);
}

void RawDataFile::DataWidth(unsigned short width) {
    // Changes the header field alone; the samples and BytesPerSample are unaffected.
    header_.SetU16(H::DataWidth, width);
}

unsigned short RawDataFile::MaximumValue() const {
    return header_.U16(H::MaximumValue);
}

void RawDataFile::DataMax(unsigned short value) {
    // ApplyGains writes the same field, so a value set here lasts until the gains are next
    // calculated.
    header_.SetU16(H::MaximumValue, value);
}
