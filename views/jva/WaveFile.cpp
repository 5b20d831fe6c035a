/*
 * Builds, writes and reads PCM sounds as a RIFF header followed by a format chunk and a data
 * chunk. Writing and reading both run through stream operators chained in that order, and errors
 * travel as the stream's failbit, so one failed step stops the steps after it from moving data.
 * The reader only searches forward, so the format chunk has to precede the data chunk. Number
 * fields are converted byte by byte, while samples are copied as they lie in memory. The RIFF size
 * is known only at the end, and WriteToFile fills it in then.
 */
#include "views/jva/WaveFile.h"

#include "platform/win/Cp1252.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>

static_assert(std::endian::native == std::endian::little,
              "sample buffers are handed to the file as they lie in memory");

namespace {

constexpr WaveChunkId kRiffId = {'R', 'I', 'F', 'F'};
constexpr WaveChunkId kWaveId = {'W', 'A', 'V', 'E'};
constexpr WaveChunkId kFormatId = {'f', 'm', 't', ' '};
constexpr WaveChunkId kDataId = {'d', 'a', 't', 'a'};
// The fields of a PCM format chunk: tag to bits per sample.
constexpr std::uint32_t kFormatFieldBytes = 16;
// Samples arrive in pieces of at most this many bytes, so that a declared
// length never allocates more than the stream holds.
constexpr std::uint32_t kReadPiece = 1u << 20;

// The type of the argument fixes the width of the field in the file, so the casts at the calls
// matter. A 16-bit 0x1234 is written as 34 12.
template <typename T> void PutLittle(std::ostream& out, T value) {
    char bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
    }
    out.write(bytes, sizeof(T));
}

void PutId(std::ostream& out, const WaveChunkId& id) { out.write(id.data(), 4); }

// Reads exactly `size` bytes; failbit when the stream ends first.
bool GetBytes(std::istream& in, char* bytes, std::streamsize size) {
    in.read(bytes, size);
    return static_cast<bool>(in);
}

// Leaves `value` untouched when the stream ends early.
template <typename T> bool GetLittle(std::istream& in, T& value) {
    unsigned char bytes[sizeof(T)];
    if (!GetBytes(in, reinterpret_cast<char*>(bytes), sizeof(T))) {
        return false;
    }
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        v |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    }
    value = static_cast<T>(v);
    return true;
}

bool GetId(std::istream& in, WaveChunkId& id) { return GetBytes(in, id.data(), 4); }

// Skips `size` bytes, and one more when size is odd (chunks start on even
// offsets). failbit when the stream ends first.
bool SkipChunkBody(std::istream& in, std::uint64_t size) {
    // The sum is 64 bits wide so that the largest odd size, 0xFFFFFFFF, does not wrap to 0 when
    // its pad byte is added.
    std::uint64_t left = size + (size & 1u);
    while (left > 0 && in) {
        const auto piece = static_cast<std::streamsize>(std::min<std::uint64_t>(left, kReadPiece));
        in.ignore(piece);
        // Running out of data in ignore sets only eofbit, so the shortfall has to be turned into
        // failbit here.
        if (in.gcount() != piece) {
            in.setstate(std::ios::failbit);
            return false;
        }
        left -= static_cast<std::uint64_t>(piece);
    }
    return static_cast<bool>(in);
}

// Reads chunk headers until one with id `wanted`, skipping the bodies of
// the others. Leaves `id` and `size` of the chunk found.
bool FindChunk(std::istream& in, const WaveChunkId& wanted, WaveChunkId& id, std::uint32_t& size) {
    // On success the stream stands at the first byte of the chunk's body. When no such chunk
    // exists, the failed read of the next id has already set failbit, so callers just return.
    while (GetId(in, id) && GetLittle(in, size)) {
        if (id == wanted) {
            return true;
        }
        if (!SkipChunkBody(in, size)) {
            return false;
        }
    }
    return false;
}

std::uint16_t BlockAlignOf(int channels, unsigned bitsPerSample) {
    return static_cast<std::uint16_t>(channels * static_cast<int>(bitsPerSample / 8));
}

} // namespace

WaveHeader::WaveHeader(int size) : ChunkId(kRiffId), RiffSize(static_cast<std::uint32_t>(size)), FormType(kWaveId) {}

// The zeros are placeholders for reading; a block align of 0 makes WaveFile::Frames return 0 if
// the read never gets that far.
WaveFormatChunk::WaveFormatChunk() : WaveFormatChunk(0, 0, 0) {}

// Two channels of 16 bits at 44100 samples per second give a block align of 4 and 176400 bytes per
// second.
WaveFormatChunk::WaveFormatChunk(int channels, int samplesPerSecond, unsigned bitsPerSample)
    : ChunkId(kFormatId),
      ChunkSize(kFormatFieldBytes),
      FormatTag(1),
      Channels(static_cast<std::uint16_t>(channels)),
      SamplesPerSecond(static_cast<std::uint32_t>(samplesPerSecond)),
      BytesPerSecond(static_cast<std::uint32_t>(BlockAlignOf(channels, bitsPerSample)) *
                     static_cast<std::uint32_t>(samplesPerSecond)),
      BlockAlign(BlockAlignOf(channels, bitsPerSample)),
      BitsPerSample(static_cast<std::uint16_t>(bitsPerSample)),
      ExtraSize(0) {}

WaveDataChunk::WaveDataChunk() : ChunkId(kDataId), DataLength(0) {}

// The product is taken in 64 bits because 2^28 values of 16 bits would already overflow 32. With
// 16 bits the length equals the buffer's size in bytes; with 8 bits it is half of that.
WaveDataChunk::WaveDataChunk(unsigned values, unsigned bitsPerSample)
    : ChunkId(kDataId),
      DataLength(static_cast<std::uint32_t>(static_cast<std::uint64_t>(values) * bitsPerSample / 8)),
      Samples(values, 0) {}

// The RIFF size starts at 0 and is corrected only in the file that WriteToFile produces; streaming
// the object directly writes whatever the header holds.
WaveFile::WaveFile(int channels, int samplesPerSecond, unsigned frames, int bitsPerSample)
    : SampleFrames(frames),
      Riff(std::make_unique<WaveHeader>(0)),
      Fmt(std::make_unique<WaveFormatChunk>(channels, samplesPerSecond, static_cast<unsigned>(bitsPerSample))),
      Data(std::make_unique<WaveDataChunk>(static_cast<unsigned>(channels) * frames,
                                           static_cast<unsigned>(bitsPerSample))) {}

WaveFile::WaveFile(std::istream& in)
    : SampleFrames(0),
      Riff(std::make_unique<WaveHeader>()),
      Fmt(std::make_unique<WaveFormatChunk>()),
      Data(std::make_unique<WaveDataChunk>()) {
    in >> this;
    // Also true when the stream had already failed before it was handed in.
    ReadError = in.fail();
}

WaveFile::~WaveFile() = default;

// An incomplete frame at the end is not counted: 10 bytes with a block align of 4 make 2 frames.
std::uint32_t WaveFile::Frames() const {
    return Fmt->BlockAlign == 0 ? 0 : Data->DataLength / Fmt->BlockAlign;
}

// Opening empties an existing file, so a later failure leaves a partial file in place of the old
// one.
bool WaveFile::WriteToFile(const char* fileName) const {
    // Our names are code page 1252; the file system spells them in UTF-8.
    std::ofstream out(win::Cp1252ToUtf8(fileName), std::ios::binary | std::ios::trunc);
    if (!out.is_open()) {
        return false;
    }
    out << this;
    if (!out) {
        return false;
    }
    // The RIFF size counts everything after its own field.
    const std::streamoff end = out.tellp();
    // Offset 4 is the size field, right behind "RIFF". 100 mono frames of 16 bits make 12 + 24 +
    // 208 = 244 bytes, so 236 is stored.
    out.seekp(4);
    PutLittle(out, static_cast<std::uint32_t>(end - 8));
    out.seekp(0, std::ios::end);
    // Closing flushes what is still buffered and can fail itself, so the result is taken from the
    // stream afterwards.
    out.close();
    return static_cast<bool>(out);
}

std::ostream& operator<<(std::ostream& out, const WaveHeader* header) {
    PutId(out, header->ChunkId);
    PutLittle(out, header->RiffSize);
    PutId(out, header->FormType);
    return out;
}

std::ostream& operator<<(std::ostream& out, const WaveFormatChunk* format) {
    PutId(out, format->ChunkId);
    // Only the sixteen bytes of fields are written, whatever size the chunk
    // had when it was read, so the size says what follows.
    PutLittle(out, static_cast<std::uint32_t>(kFormatFieldBytes));
    PutLittle(out, format->FormatTag);
    PutLittle(out, format->Channels);
    PutLittle(out, format->SamplesPerSecond);
    PutLittle(out, format->BytesPerSecond);
    PutLittle(out, format->BlockAlign);
    PutLittle(out, format->BitsPerSample);
    return out;
}

std::ostream& operator<<(std::ostream& out, const WaveDataChunk* data) {
    // The length is a public field and may disagree with the buffer; checking it first keeps the
    // write below from running past the samples.
    if (data->DataLength > data->Samples.size() * sizeof(std::int16_t)) {
        out.setstate(std::ios::failbit);
        return out;
    }
    PutId(out, data->ChunkId);
    PutLittle(out, data->DataLength);
    out.write(data->Bytes(), static_cast<std::streamsize>(data->DataLength));
    return out;
}

std::ostream& operator<<(std::ostream& out, const WaveFile* file) {
    return out << &file->Header() << &file->Format() << &file->DataChunk();
}

std::istream& operator>>(std::istream& in, WaveHeader* header) {
    // The ids are compared only after all twelve bytes have arrived; a short read has set failbit
    // already. The size is stored but not checked against the stream.
    if (GetId(in, header->ChunkId) && GetLittle(in, header->RiffSize) && GetId(in, header->FormType) &&
        (header->ChunkId != kRiffId || header->FormType != kWaveId)) {
        in.setstate(std::ios::failbit);
    }
    return in;
}

std::istream& operator>>(std::istream& in, WaveFormatChunk* format) {
    if (!FindChunk(in, kFormatId, format->ChunkId, format->ChunkSize)) {
        return in;
    }
    // This check also keeps the subtraction for `rest` below from wrapping.
    if (format->ChunkSize < kFormatFieldBytes) {
        in.setstate(std::ios::failbit);
        return in;
    }
    if (!(GetLittle(in, format->FormatTag) && GetLittle(in, format->Channels) &&
          GetLittle(in, format->SamplesPerSecond) && GetLittle(in, format->BytesPerSecond) &&
          GetLittle(in, format->BlockAlign) && GetLittle(in, format->BitsPerSample))) {
        return in;
    }
    // A chunk of 40 bytes leaves 24, of which 2 fill ExtraSize and 22 are skipped. One of 17
    // leaves 1, too few for ExtraSize, and is skipped with its pad byte. The skip follows the
    // chunk size, not the value of ExtraSize.
    std::uint64_t rest = format->ChunkSize - kFormatFieldBytes;
    if (rest >= sizeof(format->ExtraSize)) {
        if (!GetLittle(in, format->ExtraSize)) {
            return in;
        }
        rest -= sizeof(format->ExtraSize);
    }
    // The rest of a longer format chunk, and the pad byte of an odd one.
    if (rest > 0 || (format->ChunkSize & 1u) != 0) {
        in.ignore(static_cast<std::streamsize>(rest + (format->ChunkSize & 1u)));
        if (static_cast<std::uint64_t>(in.gcount()) != rest + (format->ChunkSize & 1u)) {
            in.setstate(std::ios::failbit);
        }
    }
    return in;
}

std::istream& operator>>(std::istream& in, WaveDataChunk* data) {
    std::uint32_t declared = 0;
    // Emptied before the search, so that a failed read does not leave earlier samples behind.
    data->Samples.clear();
    data->DataLength = 0;
    if (!FindChunk(in, kDataId, data->ChunkId, declared)) {
        return in;
    }
    // The samples grow as they arrive: a hostile length costs no more
    // memory than the bytes the stream really has.
    std::vector<char> bytes;
    while (bytes.size() < declared) {
        // If 4 GB are declared but 10 bytes follow, the buffer grows by one piece, is cut back to
        // 10 and the read fails with those bytes kept.
        const std::size_t piece = std::min<std::size_t>(declared - bytes.size(), kReadPiece);
        const std::size_t at = bytes.size();
        bytes.resize(at + piece);
        in.read(bytes.data() + at, static_cast<std::streamsize>(piece));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got != piece) {
            bytes.resize(at + got);
            in.setstate(std::ios::failbit);
            break;
        }
    }
    data->DataLength = static_cast<std::uint32_t>(bytes.size());
    // Rounded up so that an odd byte has room: 5 bytes take 3 values, the upper byte of the last
    // staying 0.
    data->Samples.assign((bytes.size() + 1) / 2, 0);
    // Empty vectors may have null data pointers, which memcpy must not be given even for a length
    // of 0.
    if (!bytes.empty()) {
        std::memcpy(data->Samples.data(), bytes.data(), bytes.size());
    }
    return in;
}

// After a failed header or format the data step still runs: it reads nothing but clears the
// samples.
std::istream& operator>>(std::istream& in, WaveFile* file) {
    return in >> &file->Header() >> &file->Format() >> &file->DataChunk();
}
