#pragma once

// Reads a gzip trace blob as the recording file it holds, inflating on
// demand straight into the reader's memory, without ever producing more
// than the recording's own header says it holds.
//
// TraceInflater pulls compressed pieces from a source (the blob) and
// inflates them into whatever buffer the caller gives. The first bytes of
// the output are a recording header: its format mark is checked as soon
// as it is there, and its header length and data byte count bound the
// whole output, as does a fixed ceiling. Data that is not gzip, is
// damaged, ends early, or inflates to something else or to more than that
// bound is refused. Several gzip members follow each other; bytes after
// the last member that are not gzip are ignored.
//
// TraceInflateBuf is an input stream buffer over a TraceInflater for the
// recording's stream readers: the first part of the output (the header
// and what else is read in small pieces) is kept, so the readers can go
// back to its start, and the size of the whole image is known from the
// header; a large read (the samples) is inflated directly into the
// reader's buffer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <streambuf>
#include <vector>
#include <zlib.h>

class RawDataFile;

namespace clyrdb {

class TraceInflater {
public:
    // No trace image is ever larger than this (1 GiB).
    static constexpr std::uint64_t MaxImageBytes = std::uint64_t{1} << 30;

    // Fills the buffer with the next compressed bytes; returns how many (0
    // at the end of the data).
    using Source = std::function<std::size_t(void* buffer, std::size_t size)>;

    // `ceiling`: the largest image accepted, whatever its header says.
    explicit TraceInflater(Source source, std::uint64_t ceiling = MaxImageBytes);
    ~TraceInflater();
    TraceInflater(const TraceInflater&) = delete;
    TraceInflater& operator=(const TraceInflater&) = delete;

    // Inflates up to `size` bytes into `out`; fewer at the end of the data
    // and none once the data has proved unusable.
    std::size_t Read(void* out, std::size_t size);
    // Reads what is left and checks the data ended cleanly after at least
    // one complete gzip member, within the header's bound.
    bool Finished();
    bool Failed() const { return failed_; }
    std::uint64_t Produced() const { return produced_; }
    // The size of the whole image by its header (header length plus data
    // byte count, at most MaxImageBytes); 0 until the header was read.
    std::uint64_t ImageSize() const { return headerSeen_ ? limit_ : 0; }

private:
    bool FillInput();
    bool CheckHeader();
    bool Fail();

    Source source_;
    z_stream stream_{};
    bool initialised_ = false;
    bool failed_ = false;
    bool ended_ = false;       // no more output will come
    bool inMember_ = true;
    bool sawMemberEnd_ = false;
    bool headerSeen_ = false;
    std::vector<unsigned char> input_;
    unsigned char head_[8] = {};
    std::uint64_t produced_ = 0;
    std::uint64_t ceiling_ = MaxImageBytes;
    std::uint64_t limit_ = MaxImageBytes;
};

class TraceInflateBuf : public std::streambuf {
public:
    explicit TraceInflateBuf(TraceInflater& inflater);

private:
    int_type underflow() override;
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

    // The logical read position.
    std::uint64_t Position() const;
    void MoveTo(std::uint64_t position);
    // Inflates and drops output up to `position`; false when it ends first.
    bool SkipTo(std::uint64_t position);
    // Grows the kept part by one piece; false at the end of the data.
    bool GrowKept();

    TraceInflater& inflater_;
    std::vector<char> kept_;     // output [0, kept_.size()), while nothing was read past it
    bool direct_ = false;        // output went past the kept part
    std::uint64_t position_ = 0; // the logical position while the get area is empty
    std::uint64_t areaBase_ = 0; // the logical position of the get area's start
    std::vector<char> scratch_;
};

// The recording (8-, 12- or 16-bit by its header) the inflater's data
// holds, owned by the caller; null unless the data is one complete,
// readable recording image.
RawDataFile* ReadInflatedRecording(TraceInflater& inflater);

} // namespace clyrdb
