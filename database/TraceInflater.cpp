#include "database/TraceInflater.h"

#include <algorithm>
#include <cstring>

namespace clyrdb {

namespace {
constexpr std::size_t OutputChunk = 65536;
// zlib: 15 window bits, +16 for the gzip wrapper only.
constexpr int GzipWindowBits = 15 + 16;
constexpr unsigned char GzipMagic0 = 0x1f;
constexpr unsigned char GzipMagic1 = 0x8b;
constexpr unsigned char FormatMark = 0x7F;
} // namespace

TraceInflater::TraceInflater(std::FILE* out) : out_(out), output_(OutputChunk) {
    initialised_ = inflateInit2(&stream_, GzipWindowBits) == Z_OK;
    failed_ = !initialised_ || out_ == nullptr;
}

TraceInflater::~TraceInflater() {
    if (initialised_)
        inflateEnd(&stream_);
}

bool TraceInflater::Feed(const void* data, std::size_t size) {
    if (failed_)
        return false;
    if (ignoreRest_ || size == 0)
        return true;

    // A piece left over after a member ended is looked at together with the
    // new one, so a following member's two-byte mark is never split.
    std::vector<unsigned char> joined;
    const unsigned char* input = static_cast<const unsigned char*>(data);
    if (!carry_.empty()) {
        joined = std::move(carry_);
        carry_.clear();
        joined.insert(joined.end(), input, input + size);
        input = joined.data();
        size = joined.size();
    }

    while (size > 0) {
        if (!inMember_) {
            if (size < 2) {
                carry_.assign(input, input + size);
                return true;
            }
            if (input[0] != GzipMagic0 || input[1] != GzipMagic1) {
                // Bytes after the last member are not gzip data: ignored.
                ignoreRest_ = true;
                return true;
            }
            if (inflateReset(&stream_) != Z_OK)
                return !(failed_ = true);
            inMember_ = true;
        }
        const std::size_t piece = std::min<std::size_t>(size, 1u << 30);
        stream_.next_in = const_cast<unsigned char*>(input);
        stream_.avail_in = static_cast<uInt>(piece);
        if (!InflateInput())
            return !(failed_ = true);
        const std::size_t used = piece - stream_.avail_in;
        input += used;
        size -= used;
        if (inMember_ && used == 0)
            return !(failed_ = true);
    }
    return true;
}

bool TraceInflater::InflateInput() {
    for (;;) {
        stream_.next_out = output_.data();
        stream_.avail_out = static_cast<uInt>(output_.size());
        const int status = inflate(&stream_, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            return false;
        if (!Emit(output_.data(), output_.size() - stream_.avail_out))
            return false;
        if (status == Z_STREAM_END) {
            inMember_ = false;
            sawMemberEnd_ = true;
            return true;
        }
        // Input used up with room left for output: inflate wants more input.
        if (stream_.avail_out != 0 || status == Z_BUF_ERROR)
            return true;
    }
}

bool TraceInflater::Emit(const unsigned char* data, std::size_t size) {
    if (size == 0)
        return true;
    const std::uint64_t before = written_;
    if (before < sizeof head_) {
        const std::size_t take = std::min<std::size_t>(size, sizeof head_ - before);
        std::memcpy(head_ + before, data, take);
        if (before + take == sizeof head_ && !CheckHeader())
            return false;
    }
    if (written_ + size > limit_)
        return false;
    if (std::fwrite(data, 1, size, out_) != size)
        return false;
    written_ += size;
    return true;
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
    limit_ = std::min(headerLength + dataBytes, MaxImageBytes);
    return true;
}

bool TraceInflater::Finished() {
    if (failed_ || !sawMemberEnd_ || inMember_)
        return false;
    // A lone byte after the last member cannot start another one.
    carry_.clear();
    return written_ >= sizeof head_;
}

} // namespace clyrdb
