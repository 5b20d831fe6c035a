#pragma once

// Inflates a gzip trace blob into a recording file, piece by piece as the
// blob is read, without ever producing more than the recording's own header
// says it holds.
//
// The first bytes of the output are a recording header: its format mark is
// checked as soon as it is there, and its header length and data byte count
// bound the whole output, as does a fixed ceiling. Data that is not gzip,
// is damaged, ends early, or inflates to something else or to more than
// that bound is refused.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>
#include <zlib.h>

namespace clyrdb {

class TraceInflater {
public:
    // No trace image is ever larger than this (1 GiB).
    static constexpr std::uint64_t MaxImageBytes = std::uint64_t{1} << 30;

    // Writes the inflated bytes to `out`.
    explicit TraceInflater(std::FILE* out);
    ~TraceInflater();
    TraceInflater(const TraceInflater&) = delete;
    TraceInflater& operator=(const TraceInflater&) = delete;

    // Takes the next piece of the gzip data; false once the data has proved
    // unusable (every later call is then false too).
    bool Feed(const void* data, std::size_t size);
    // True when the data ended cleanly after at least one complete gzip
    // member and the output was written.
    bool Finished();
    std::uint64_t Written() const { return written_; }

private:
    bool InflateInput();
    bool Emit(const unsigned char* data, std::size_t size);
    bool CheckHeader();

    std::FILE* out_;
    z_stream stream_{};
    bool initialised_ = false;
    bool failed_ = false;
    bool inMember_ = true;
    bool sawMemberEnd_ = false;
    bool ignoreRest_ = false;
    std::vector<unsigned char> carry_;
    std::vector<unsigned char> output_;
    unsigned char head_[8] = {};
    std::uint64_t written_ = 0;
    std::uint64_t limit_ = MaxImageBytes;
};

} // namespace clyrdb
