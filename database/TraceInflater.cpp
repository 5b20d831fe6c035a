#include "database/TraceInflater.h"
#include "database/UsableThreads.h"

#include "data/RawDataFile.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>

#include <libdeflate.h>
#include <zlib.h>

#include <sys/mman.h>
#include <unistd.h>

namespace clyrdb {

namespace {
constexpr std::size_t KeptChunk = 4096;
constexpr std::size_t InputPiece = 65536;
// zlib, for the peek at the header: 15 window bits, +16 for the gzip
// wrapper only.
constexpr int GzipWindowBits = 15 + 16;
constexpr unsigned char GzipMagic0 = 0x1f;
constexpr unsigned char GzipMagic1 = 0x8b;
constexpr unsigned char FormatMark = 0x7F;
// Reads into the caller's buffer at least this large have it made ready first.
constexpr std::size_t PrepareAtLeast = std::size_t{1} << 20;
// A member is decompressed straight into the caller's buffer when the
// caller asks for at least this much; smaller reads come from the staging
// buffer.
constexpr std::size_t DirectAtLeast = std::size_t{1} << 16;
// The first room given to a member whose size is not known better.
constexpr std::size_t FirstStaging = std::size_t{4} << 20;
// A large read spreads its members over at most this many threads.
constexpr unsigned MostThreads = 8;
// The smallest gzip member: header, an empty block, CRC and size.
constexpr std::size_t SmallestMember = 20;
// Deflate makes at most 258 bytes of every 2 bits it reads: no compressed
// byte stands for more than this many output bytes.
constexpr std::uint64_t MostPerInputByte = 1032;

std::uint32_t ReadU32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}
} // namespace

void PrepareForWriting(void* buffer, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    if (size < PrepareAtLeast)
        return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t end = (begin + size) / page * page;
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)buffer;
    (void)size;
#endif
}

TraceInflater::TraceInflater(Source source, std::uint64_t ceiling, std::size_t expectedInput,
                             unsigned threads)
    : source_(std::move(source)), expectedInput_(expectedInput),
      threads_(UsableThreads(threads == 0 ? MostThreads : threads)),
      ceiling_(std::min(ceiling, MaxImageBytes)), limit_(ceiling_) {
    decompressor_ = libdeflate_alloc_decompressor();
    failed_ = decompressor_ == nullptr || !source_;
    ended_ = failed_;
}

TraceInflater::~TraceInflater() {
    libdeflate_free_decompressor(decompressor_);
}

bool TraceInflater::Fail() {
    failed_ = true;
    ended_ = true;
    return false;
}

bool TraceInflater::Load() {
    loaded_ = true;
    // Stored blocks make the compressed form a little larger than the
    // image; anything much larger cannot be a trace.
    const std::uint64_t mostInput = ceiling_ + ceiling_ / 4 + (std::uint64_t{1} << 20);
    std::size_t capacity =
        static_cast<std::size_t>(std::min<std::uint64_t>(expectedInput_ + 1, mostInput));
    capacity = std::max(capacity, InputPiece);
    input_.reset(new unsigned char[capacity]);
    PrepareForWriting(input_.get(), capacity);
    for (;;) {
        if (inputSize_ == capacity) {
            if (capacity >= mostInput)
                return Fail();
            const std::size_t larger =
                static_cast<std::size_t>(std::min<std::uint64_t>(2 * std::uint64_t{capacity}, mostInput));
            std::unique_ptr<unsigned char[]> grown(new unsigned char[larger]);
            std::memcpy(grown.get(), input_.get(), inputSize_);
            input_ = std::move(grown);
            capacity = larger;
        }
        const std::size_t read = source_(input_.get() + inputSize_, capacity - inputSize_);
        if (read == 0)
            break;
        inputSize_ += std::min(read, capacity - inputSize_);
    }
    PeekHeader();
    return !failed_;
}

// The header's first bytes come from a few steps of zlib's streaming
// inflate, so that the bound they give holds before libdeflate, which
// decompresses whole members, writes anything.
void TraceInflater::PeekHeader() {
    if (inputSize_ < 2 || input_[0] != GzipMagic0 || input_[1] != GzipMagic1)
        return;
    z_stream stream{};
    if (inflateInit2(&stream, GzipWindowBits) != Z_OK)
        return;
    unsigned char head[sizeof head_] = {};
    stream.next_in = input_.get();
    stream.avail_in = static_cast<uInt>(std::min<std::size_t>(inputSize_, 1u << 30));
    stream.next_out = head;
    stream.avail_out = sizeof head;
    int status = Z_OK;
    while (status == Z_OK && stream.avail_out > 0)
        status = inflate(&stream, Z_NO_FLUSH);
    const bool whole = stream.avail_out == 0;
    inflateEnd(&stream);
    if (whole) {
        std::memcpy(head_, head, sizeof head_);
        if (!CheckHeader())
            Fail();
    }
}

// The recording header begins with its length (u16), the version word
// (u16, high byte the format mark) and the data byte count (u32), all
// little-endian.
bool TraceInflater::CheckHeader() {
    if (head_[3] != FormatMark)
        return false;
    const std::uint64_t headerLength = head_[0] | (head_[1] << 8);
    const std::uint64_t dataBytes = ReadU32(head_ + 4);
    limit_ = std::min(headerLength + dataBytes, ceiling_);
    headerSeen_ = true;
    return true;
}

std::uint64_t TraceInflater::Allowed() const {
    const std::uint64_t bound = headerSeen_ ? limit_ : ceiling_;
    const std::uint64_t rest = decoded_ < bound ? bound - decoded_ : 0;
    return std::min(rest, (inputSize_ - inputPos_) * MostPerInputByte);
}

bool TraceInflater::Account(const unsigned char* out, std::uint64_t made) {
    if (!headerSeen_ && decoded_ < sizeof head_) {
        const std::uint64_t take = std::min<std::uint64_t>(made, sizeof head_ - decoded_);
        std::memcpy(head_ + decoded_, out, static_cast<std::size_t>(take));
        if (decoded_ + take == sizeof head_ && !CheckHeader())
            return Fail();
    }
    decoded_ += made;
    if (decoded_ > limit_)
        return Fail(); // more than the header says
    return true;
}

int TraceInflater::DecodeMember(unsigned char* out, std::uint64_t room, std::uint64_t& made) {
    std::size_t used = 0;
    std::size_t written = 0;
    const libdeflate_result result = libdeflate_gzip_decompress_ex(
        decompressor_, input_.get() + inputPos_, inputSize_ - inputPos_, out,
        static_cast<std::size_t>(room), &used, &written);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE)
        return 0;
    if (result != LIBDEFLATE_SUCCESS)
        return -1;
    inputPos_ += used;
    made = written;
    lastMember_ = written;
    sawMemberEnd_ = true;
    return 1;
}

std::uint64_t TraceInflater::DecodeInParallel(unsigned char* out, std::uint64_t room) {
    if (threads_ < 2)
        return 0;
    // Members are told by their start (the gzip mark and method), and the
    // size of each one by the four bytes just before the next one.
    struct Member {
        std::size_t begin = 0, end = 0;
        std::uint64_t offset = 0, size = 0;
    };
    std::vector<Member> members;
    const std::uint64_t bound = std::min(room, Allowed());
    const unsigned char* data = input_.get();
    std::size_t begin = inputPos_;
    std::uint64_t offset = 0;
    std::size_t search = begin + SmallestMember;
    bool full = false; // a member did not fit: the members planned end there
    while (search + 4 <= inputSize_) {
        const void* found = std::memchr(data + search, GzipMagic0, inputSize_ - search);
        if (found == nullptr)
            break;
        const std::size_t at = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - data);
        if (at + 4 > inputSize_)
            break;
        if (data[at + 1] != GzipMagic1 || data[at + 2] != 8 || data[at + 3] != 0) {
            search = at + 1;
            continue;
        }
        const std::uint64_t size = ReadU32(data + at - 4);
        if (offset + size > bound) {
            full = true;
            break;
        }
        members.push_back({begin, at, offset, size});
        offset += size;
        begin = at;
        search = at + SmallestMember;
    }
    // The last member ends with the data, its size field the data's last
    // four bytes (bytes after it that are not gzip make it fail the check).
    if (!full && inputSize_ >= begin + SmallestMember) {
        const std::uint64_t size = ReadU32(data + inputSize_ - 4);
        if (offset + size <= bound) {
            members.push_back({begin, inputSize_, offset, size});
            offset += size;
        }
    }
    if (members.size() < 2)
        return 0;

    // Each thread takes the next member not taken yet.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> wrong{false};
    auto work = [&] {
        libdeflate_decompressor* own = libdeflate_alloc_decompressor();
        if (own == nullptr) {
            wrong = true;
            return;
        }
        for (std::size_t i = next++; i < members.size() && !wrong; i = next++) {
            const Member& m = members[i];
            std::size_t used = 0, written = 0;
            const auto result = libdeflate_gzip_decompress_ex(
                own, data + m.begin, m.end - m.begin, out + m.offset,
                static_cast<std::size_t>(m.size), &used, &written);
            if (result != LIBDEFLATE_SUCCESS || used != m.end - m.begin || written != m.size)
                wrong = true;
        }
        libdeflate_free_decompressor(own);
    };
    const unsigned helpers =
        static_cast<unsigned>(std::min<std::size_t>(threads_, members.size())) - 1;
    std::vector<std::thread> pool;
    try {
        for (unsigned i = 0; i < helpers; ++i)
            pool.emplace_back(work);
    } catch (const std::exception&) {
        wrong = true;
    }
    work();
    for (std::thread& thread : pool)
        thread.join();
    if (wrong)
        return 0;
    for (const Member& m : members) {
        if (!Account(out + m.offset, m.size))
            return 0;
    }
    inputPos_ = members.back().end;
    lastMember_ = members.back().size;
    sawMemberEnd_ = true;
    return offset;
}

bool TraceInflater::DecodeToStaging() {
    const std::uint64_t allowed = Allowed();
    // First guesses: the member before, and the size field at the end of
    // the data (the last member's, or the only one's); whatever they say,
    // the room grows when the member needs more, and never past the bound.
    std::uint64_t guess = std::max<std::uint64_t>(lastMember_, FirstStaging);
    if (inputSize_ - inputPos_ >= 4)
        guess = std::max<std::uint64_t>(guess, ReadU32(input_.get() + inputSize_ - 4));
    guess = std::min(guess, allowed);
    for (;;) {
        // At least one byte, so that the buffer is never null.
        const std::size_t room = static_cast<std::size_t>(std::max<std::uint64_t>(guess, 1));
        if (stagingCapacity_ < room) {
            staging_.reset();
            // Not made ready beforehand: the guess may be far larger than
            // the member, and only the pages it writes are ever touched.
            staging_.reset(new unsigned char[room]);
            stagingCapacity_ = room;
        }
        std::uint64_t made = 0;
        const int status = DecodeMember(staging_.get(), guess, made);
        if (status > 0) {
            stagingSize_ = static_cast<std::size_t>(made);
            stagingPos_ = 0;
            return Account(staging_.get(), made);
        }
        if (status < 0 || guess >= allowed)
            return Fail(); // damaged, or more than the bound
        guess = std::min(allowed, guess * 2);
    }
}

std::size_t TraceInflater::Read(void* out, std::size_t size) {
    if (!loaded_ && !failed_ && !Load())
        return 0;
    auto* target = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    while (done < size && !ended_) {
        if (stagingPos_ < stagingSize_) {
            const std::size_t take = std::min(size - done, stagingSize_ - stagingPos_);
            std::memcpy(target + done, staging_.get() + stagingPos_, take);
            stagingPos_ += take;
            done += take;
            produced_ += take;
            continue;
        }
        // Another member, or the end of the gzip data.
        const std::size_t rest = inputSize_ - inputPos_;
        if (rest < 2 || input_[inputPos_] != GzipMagic0 || input_[inputPos_ + 1] != GzipMagic1) {
            if (!sawMemberEnd_)
                return Fail(), done; // not gzip at all, or nothing
            ended_ = true;           // what follows is not gzip: ignored
            break;
        }
        const std::size_t room = size - done;
        if (room >= DirectAtLeast) {
            const std::uint64_t spread = DecodeInParallel(target + done, room);
            if (failed_)
                return done;
            if (spread > 0) {
                done += static_cast<std::size_t>(spread);
                produced_ += spread;
                continue;
            }
            const std::uint64_t allowed = Allowed();
            std::uint64_t made = 0;
            const int status = DecodeMember(target + done, std::min<std::uint64_t>(room, allowed), made);
            if (status > 0) {
                if (!Account(target + done, made))
                    return done;
                done += static_cast<std::size_t>(made);
                produced_ += made;
                continue;
            }
            if (status < 0 || room >= allowed)
                return Fail(), done; // damaged, or more than the bound
            // The member is larger than the caller's room: it is staged.
        }
        if (!DecodeToStaging())
            return done;
    }
    return done;
}

bool TraceInflater::Finished() {
    unsigned char rest[256];
    while (!ended_ && !failed_)
        Read(rest, sizeof rest);
    return !failed_ && sawMemberEnd_ && headerSeen_;
}

// ---------------------------------------------------------------------------

TraceInflateBuf::TraceInflateBuf(TraceInflater& inflater) : inflater_(inflater) {}

std::uint64_t TraceInflateBuf::Position() const {
    if (eback() != nullptr)
        return areaBase_ + static_cast<std::uint64_t>(gptr() - eback());
    return position_;
}

void TraceInflateBuf::MoveTo(std::uint64_t position) {
    if (!direct_ && position < kept_.size()) {
        setg(kept_.data(), kept_.data() + position, kept_.data() + kept_.size());
        areaBase_ = 0;
        return;
    }
    setg(nullptr, nullptr, nullptr);
    position_ = position;
}

bool TraceInflateBuf::GrowKept() {
    const std::size_t had = kept_.size();
    kept_.resize(had + KeptChunk);
    const std::size_t made = inflater_.Read(kept_.data() + had, KeptChunk);
    kept_.resize(had + made);
    return made > 0;
}

bool TraceInflateBuf::SkipTo(std::uint64_t position) {
    scratch_.resize(65536);
    while (inflater_.Produced() < position) {
        const std::uint64_t want =
            std::min<std::uint64_t>(scratch_.size(), position - inflater_.Produced());
        if (inflater_.Read(scratch_.data(), static_cast<std::size_t>(want)) == 0)
            return false;
    }
    return inflater_.Produced() == position;
}

TraceInflateBuf::int_type TraceInflateBuf::underflow() {
    const std::uint64_t position = Position();
    if (!direct_) {
        while (position >= kept_.size()) {
            if (!GrowKept())
                return traits_type::eof();
        }
        MoveTo(position);
        return traits_type::to_int_type(*gptr());
    }
    // Past the kept part the output only moves forward, a piece at a time
    // (the odd byte after the samples).
    if (position < inflater_.Produced() || !SkipTo(position))
        return traits_type::eof();
    scratch_.resize(65536);
    const std::size_t made = inflater_.Read(scratch_.data(), scratch_.size());
    if (made == 0)
        return traits_type::eof();
    setg(scratch_.data(), scratch_.data(), scratch_.data() + made);
    areaBase_ = position;
    return traits_type::to_int_type(scratch_[0]);
}

std::streamsize TraceInflateBuf::xsgetn(char* s, std::streamsize n) {
    std::streamsize done = 0;
    // What is in the get area first.
    if (eback() != nullptr && gptr() < egptr()) {
        const std::streamsize take = std::min<std::streamsize>(n, egptr() - gptr());
        std::memcpy(s, gptr(), static_cast<std::size_t>(take));
        gbump(static_cast<int>(take));
        done = take;
    }
    if (done == n)
        return done;
    std::uint64_t position = Position();
    if (!direct_ && position == kept_.size() && n - done < static_cast<std::streamsize>(KeptChunk)) {
        // A small read: the kept part grows.
        while (done < n) {
            if (kept_.size() <= position && !GrowKept())
                break;
            const std::streamsize take = std::min<std::streamsize>(
                n - done, static_cast<std::streamsize>(kept_.size() - position));
            std::memcpy(s + done, kept_.data() + position, static_cast<std::size_t>(take));
            done += take;
            position += static_cast<std::uint64_t>(take);
        }
        MoveTo(position);
        return done;
    }
    // A large read goes straight into the reader's buffer.
    if (position < inflater_.Produced() || !SkipTo(position)) {
        MoveTo(position);
        return done;
    }
    direct_ = true;
    PrepareForWriting(s + done, static_cast<std::size_t>(n - done));
    const std::size_t made = inflater_.Read(s + done, static_cast<std::size_t>(n - done));
    done += static_cast<std::streamsize>(made);
    MoveTo(position + made);
    return done;
}

TraceInflateBuf::pos_type TraceInflateBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                                         std::ios_base::openmode which) {
    if (!(which & std::ios_base::in))
        return pos_type(off_type(-1));
    std::uint64_t base = 0;
    if (dir == std::ios_base::cur) {
        base = Position();
    } else if (dir == std::ios_base::end) {
        // The end of the image is where its header says.
        while (inflater_.ImageSize() == 0) {
            if (direct_ || !GrowKept())
                return pos_type(off_type(-1));
        }
        base = inflater_.ImageSize();
    }
    const off_type target = static_cast<off_type>(base) + off;
    if (target < 0)
        return pos_type(off_type(-1));
    return seekpos(pos_type(target), which);
}

TraceInflateBuf::pos_type TraceInflateBuf::seekpos(pos_type pos,
                                                         std::ios_base::openmode which) {
    if (!(which & std::ios_base::in) || off_type(pos) < 0)
        return pos_type(off_type(-1));
    const auto target = static_cast<std::uint64_t>(off_type(pos));
    if (target == Position())
        return pos;
    // Anywhere in the kept part, or anywhere not inflated yet.
    if ((!direct_ && target <= kept_.size()) || target >= inflater_.Produced()) {
        MoveTo(target);
        return pos;
    }
    return pos_type(off_type(-1));
}

// ---------------------------------------------------------------------------

RawDataFile* ReadInflatedRecording(TraceInflater& inflater) {
    std::unique_ptr<RawDataFile> trace;
    {
        TraceInflateBuf buffer(inflater);
        std::istream in(&buffer);
        unsigned short width = 0;
        {
            // The header tells the width; then the stream goes back to its start.
            RawDataFile header(in);
            if (header.FileStatus() != RawDataFile::StatusGood)
                return nullptr;
            width = header.DataWidth();
        }
        in.clear();
        in.seekg(0);
        if (!in)
            return nullptr;
        if (width == 8)
            trace = std::make_unique<RawDataFile8>(in);
        else if (width == 12)
            trace = std::make_unique<RawDataFile12>(in);
        else
            trace = std::make_unique<RawDataFile16>(in);
        if (trace->FileStatus() != RawDataFile::StatusGood)
            return nullptr;
    }
    return inflater.Finished() ? trace.release() : nullptr;
}

} // namespace clyrdb
