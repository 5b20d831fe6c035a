#include "database/TraceInflater.h"

#include "data/RawDataFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include <sys/mman.h>
#include <unistd.h>

namespace clyrdb {

namespace {
constexpr std::size_t InputChunk = 65536;
constexpr std::size_t KeptChunk = 4096;
// Output per inflate call: large enough for its fast path, small enough to stay in cache.
constexpr std::uint64_t OutputStep = 256 * 1024;
// zlib: 15 window bits, +16 for the gzip wrapper only.
constexpr int GzipWindowBits = 15 + 16;
constexpr unsigned char GzipMagic0 = 0x1f;
constexpr unsigned char GzipMagic1 = 0x8b;
constexpr unsigned char FormatMark = 0x7F;
// Reads into the caller's buffer at least this large have it made ready first.
constexpr std::size_t PrepareAtLeast = std::size_t{1} << 20;

// Has the system back the whole pages of [data, data + size) with memory
// ready to be written, in one call: the samples of a long recording are
// inflated into a fresh buffer, whose pages would otherwise fault one by one
// as the output reaches them. The contents stay as they are; a system
// without the call simply faults as before.
void PrepareForWriting(char* data, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    if (size < PrepareAtLeast)
        return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t end = (begin + size) / page * page;
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}
} // namespace

TraceInflater::TraceInflater(Source source, std::uint64_t ceiling)
    : source_(std::move(source)), input_(InputChunk), ceiling_(std::min(ceiling, MaxImageBytes)),
      limit_(ceiling_) {
    initialised_ = inflateInit2(&stream_, GzipWindowBits) == Z_OK;
    failed_ = !initialised_ || !source_;
    stream_.avail_in = 0;
}

TraceInflater::~TraceInflater() {
    if (initialised_)
        inflateEnd(&stream_);
}

bool TraceInflater::Fail() {
    failed_ = true;
    ended_ = true;
    return false;
}

bool TraceInflater::FillInput() {
    if (stream_.avail_in > 0)
        return true;
    const std::size_t read = source_(input_.data(), input_.size());
    stream_.next_in = input_.data();
    stream_.avail_in = static_cast<uInt>(std::min(read, input_.size()));
    return read > 0;
}

// The recording header begins with its length (u16), the version word
// (u16, high byte the format mark) and the data byte count (u32), all
// little-endian.
bool TraceInflater::CheckHeader() {
    if (head_[3] != FormatMark)
        return false;
    const std::uint64_t headerLength = head_[0] | (head_[1] << 8);
    const std::uint64_t dataBytes =
        static_cast<std::uint64_t>(head_[4]) | (static_cast<std::uint64_t>(head_[5]) << 8) |
        (static_cast<std::uint64_t>(head_[6]) << 16) | (static_cast<std::uint64_t>(head_[7]) << 24);
    limit_ = std::min(headerLength + dataBytes, ceiling_);
    headerSeen_ = true;
    return true;
}

std::size_t TraceInflater::Read(void* out, std::size_t size) {
    auto* target = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    while (done < size && !ended_) {
        if (!inMember_) {
            // After a member: another one, or the end of the gzip data.
            if (!FillInput()) {
                ended_ = true;
                break;
            }
            if (stream_.avail_in < 2 && stream_.next_in[0] == GzipMagic0) {
                // The mark may be split over two pieces: keep the byte.
                const unsigned char first = stream_.next_in[0];
                stream_.avail_in = 0;
                if (!FillInput()) {
                    ended_ = true; // a lone byte cannot start a member
                    break;
                }
                if (stream_.next_in[0] != GzipMagic1) {
                    ended_ = true;
                    break;
                }
                // Put the pair back in front of the new piece.
                std::memmove(input_.data() + 1, stream_.next_in, stream_.avail_in);
                input_[0] = first;
                stream_.next_in = input_.data();
                stream_.avail_in += 1;
            }
            if (stream_.avail_in < 2 || stream_.next_in[0] != GzipMagic0 ||
                stream_.next_in[1] != GzipMagic1) {
                ended_ = true; // what follows is not gzip: ignored
                break;
            }
            if (inflateReset(&stream_) != Z_OK)
                return Fail(), done;
            inMember_ = true;
        }
        if (!FillInput())
            return Fail(), done; // the data ends inside a member
        // Never more than the bound: a header-sized first step, then the rest.
        std::uint64_t room = size - done;
        if (!headerSeen_)
            room = std::min<std::uint64_t>(room, sizeof head_ - produced_);
        else
            room = std::min<std::uint64_t>(room, limit_ - produced_ + 1);
        stream_.next_out = target + done;
        stream_.avail_out = static_cast<uInt>(std::min<std::uint64_t>(room, OutputStep));
        const uInt before = stream_.avail_out;
        const int status = inflate(&stream_, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            return Fail(), done;
        const std::size_t made = before - stream_.avail_out;
        if (!headerSeen_ && made > 0) {
            std::memcpy(head_ + produced_, target + done, made);
            if (produced_ + made == sizeof head_ && !CheckHeader())
                return Fail(), done;
        }
        produced_ += made;
        done += made;
        if (produced_ > limit_)
            return Fail(), done; // more than the header says
        if (status == Z_STREAM_END) {
            inMember_ = false;
            sawMemberEnd_ = true;
        } else if (made == 0 && status == Z_BUF_ERROR && stream_.avail_in > 0) {
            return Fail(), done;
        }
    }
    return done;
}

bool TraceInflater::Finished() {
    unsigned char rest[256];
    while (!ended_ && !failed_) {
        if (Read(rest, sizeof rest) != 0 && produced_ > limit_)
            return false;
    }
    return !failed_ && sawMemberEnd_ && !inMember_ && headerSeen_;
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
