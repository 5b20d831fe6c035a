#pragma once

// Reads a gzip trace blob as the recording file it holds, decompressing
// whole gzip members with libdeflate, where it can straight into the
// reader's memory, without ever producing more than the recording's own
// header says it holds.
//
// TraceInflater takes the compressed bytes from a source (the blob), all
// of them before the first member is decompressed, and hands out the
// output to whatever buffer the caller gives. The first bytes of the
// output are a recording header: they are peeked at before anything else
// is decompressed, its format mark is checked, and its header length and
// data byte count bound the whole output, as does a fixed ceiling and
// what deflate can make of the bytes at hand at all. A member's own size
// field (its last four bytes) is only a first guess for the room to give
// it, never trusted: a member that needs more gets a larger buffer, up to
// the bound. Data that is not gzip, is damaged (libdeflate checks each
// member's CRC and size), ends early, or decompresses to something else or
// to more than that bound is refused. Several gzip members follow each
// other, as the trace compressor writes them and as zlib's single member
// of older versions; bytes after the last member that are not gzip are
// ignored. A large read spreads the members it covers over a few threads
// where each member's place and size can be told from where the next one
// starts (the size field before it); every member is still checked whole,
// and when any of them does not turn out exactly as told, they are
// decompressed one after another instead.
//
// TraceInflateBuf is an input stream buffer over a TraceInflater for the
// recording's stream readers: the first part of the output (the header
// and what else is read in small pieces) is kept, so the readers can go
// back to its start, and the size of the whole image is known from the
// header; a large read (the samples) is inflated directly into the
// reader's buffer.

#include "shared/Export.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <streambuf>
#include <vector>

class RawDataFile;
struct libdeflate_decompressor;

namespace clyrdb {

class CLY_EXPORT TraceInflater {
public:
    // No trace image is ever larger than this (1 GiB).
    static constexpr std::uint64_t MaxImageBytes = std::uint64_t{1} << 30;

    // Fills the buffer with the next compressed bytes; returns how many (0
    // at the end of the data).
    using Source = std::function<std::size_t(void* buffer, std::size_t size)>;

    // `ceiling`: the largest image accepted, whatever its header says.
    // `expectedInput`: the compressed size when the source knows it (room
    // for it is made at once), else 0. `threads`: the most threads a large
    // read spreads its members over (0: as many as there are processors).
    explicit TraceInflater(Source source, std::uint64_t ceiling = MaxImageBytes,
                           std::size_t expectedInput = 0, unsigned threads = 0);
    ~TraceInflater();
    TraceInflater(const TraceInflater&) = delete;
    TraceInflater& operator=(const TraceInflater&) = delete;

    // Hands out up to `size` bytes of output into `out`; fewer at the end
    // of the data and none once the data has proved unusable.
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
    // Takes all the compressed bytes from the source.
    bool Load();
    // Reads the recording header's first bytes ahead of everything else.
    void PeekHeader();
    bool CheckHeader();
    // The most output still allowed.
    std::uint64_t Allowed() const;
    // Decompresses the member at the input position into `out` (at most
    // `room` bytes): 1 done, 0 it needs more room, -1 failed.
    int DecodeMember(unsigned char* out, std::uint64_t room, std::uint64_t& made);
    // Decompresses the member at the input position into the staging
    // buffer, growing it as needed.
    bool DecodeToStaging();
    // Decompresses the members that follow the input position on several
    // threads straight into `out`, when their places can be told
    // beforehand and they fit in `room`; the bytes made, 0 when it did not
    // (nothing is then counted and the caller goes on one member at a
    // time).
    std::uint64_t DecodeInParallel(unsigned char* out, std::uint64_t room);
    // Counts `made` new output bytes; false when they pass the bound.
    bool Account(const unsigned char* out, std::uint64_t made);
    bool Fail();

    Source source_;
    libdeflate_decompressor* decompressor_ = nullptr;
    bool loaded_ = false;
    bool failed_ = false;
    bool ended_ = false;       // no more output will come
    bool sawMemberEnd_ = false;
    bool headerSeen_ = false;
    std::unique_ptr<unsigned char[]> input_;
    std::size_t inputSize_ = 0;
    std::size_t expectedInput_ = 0;
    unsigned threads_ = 1;
    std::size_t inputPos_ = 0; // the start of the next member
    std::unique_ptr<unsigned char[]> staging_;
    std::size_t stagingCapacity_ = 0;
    std::size_t stagingSize_ = 0;
    std::size_t stagingPos_ = 0;
    std::uint64_t lastMember_ = 0; // the output size of the member before
    unsigned char head_[8] = {};
    std::uint64_t decoded_ = 0;  // output decompressed so far
    std::uint64_t produced_ = 0; // output handed to the caller so far
    std::uint64_t ceiling_ = MaxImageBytes;
    std::uint64_t limit_ = MaxImageBytes;
};

class CLY_EXPORT TraceInflateBuf : public std::streambuf {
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
CLY_EXPORT RawDataFile* ReadInflatedRecording(TraceInflater& inflater);

// Has the system back the whole pages of [buffer, buffer + size) with
// memory ready to be written, in one call, where the buffer is large
// enough (1 MiB) for that to pay: a fresh buffer that is decompressed into
// would otherwise fault one page at a time as the output reaches it. The
// contents stay as they are; a system without the call simply faults as
// before.
CLY_EXPORT void PrepareForWriting(void* buffer, std::size_t size);

} // namespace clyrdb
