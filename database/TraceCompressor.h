#pragma once

// Compresses a recording file into gzip for a trace blob. The file is cut
// into large chunks, each compressed at level 6 as a gzip member of its
// own on a small pool of threads while the caller writes the finished
// members, in order, into the blob: the result is one ordinary
// multi-member gzip stream that every gzip reader opens as the file.
//
// Memory stays bounded whatever the recording's length: each thread reads
// one chunk at a time, and at most `threads + 1` compressed chunks wait to
// be written. Even with one processor the compressing runs on a thread of
// its own: the database engine spends most of a blob's writing waiting on
// the disk, and the compressing fills that time.

#include "shared/Export.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct libdeflate_compressor;

namespace clyrdb {

class CLY_EXPORT TraceCompressor {
public:
    // Pieces handed to the caller are at most this long (a blob segment).
    static constexpr std::size_t PieceSize = 32767;
    // The recording bytes of one gzip member. Large enough that the fresh
    // start of each member costs less than libdeflate saves over zlib at
    // the same level, small enough to spread a 10-minute recording over
    // a few cores.
    static constexpr std::size_t ChunkSize = std::size_t{2} << 20;
    // In a file of more than one chunk the first member is smaller: it
    // holds the recording's header, which a reader needs before anything
    // else, and the rest of the stream's members can then be read in
    // parallel straight into the recording.
    static constexpr std::size_t FirstChunkSize = std::size_t{64} << 10;
    // The pool never grows beyond this many threads.
    static constexpr unsigned MaxThreads = 8;

    // Threads for compressing: the processors this process may run on,
    // at most MaxThreads, at least 1.
    static unsigned DefaultThreads();

    explicit TraceCompressor(std::string path, unsigned threads = DefaultThreads(),
                             std::size_t chunkSize = ChunkSize);
    // Stops the threads if the caller gives up early.
    ~TraceCompressor();
    TraceCompressor(const TraceCompressor&) = delete;
    TraceCompressor& operator=(const TraceCompressor&) = delete;

    // Opens the file and starts compressing; false when the file cannot be
    // opened or no compressor can be made.
    bool Start();
    // The next piece of the gzip stream, in order, at most PieceSize bytes
    // at `data`, valid until the next call; `size` is 0 when the stream is
    // complete. False when reading or compressing failed.
    bool Next(const char*& data, std::size_t& size);

    // The most recording bytes held at once by the compressing (input
    // chunks and compressed chunks waiting), for `threads` threads.
    static std::size_t PeakBufferBytes(unsigned threads, std::size_t chunkSize = ChunkSize);

private:
    struct Slot {
        std::vector<unsigned char> bytes; // the compressed member
        std::size_t size = 0;
        std::uint64_t chunk = 0;          // which chunk it holds
        bool ready = false;
    };
    struct Worker;

    void Run(Worker& worker);
    // Where chunk `chunk` of the file starts and how long it is.
    void ChunkRange(std::uint64_t chunk, std::uint64_t& begin, std::size_t& length) const;
    // Reads chunk `chunk` of the file and compresses it into `slot`.
    bool CompressChunk(std::uint64_t chunk, Worker& worker, Slot& slot);
    // Waits for the current chunk.
    bool Advance();
    void Stop();

    std::string path_;
    unsigned threads_;
    std::size_t chunkSize_;
    std::size_t firstChunkSize_;
    int fd_ = -1;
    std::uint64_t fileSize_ = 0;
    std::uint64_t chunks_ = 0;

    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<std::thread> pool_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t nextChunk_ = 0; // the next chunk a thread takes
    std::uint64_t current_ = 0;   // the chunk the caller is reading
    bool currentReady_ = false;
    std::size_t offset_ = 0;      // the caller's position in it
    bool broken_ = false;         // the caller saw a failure
    bool failed_ = false;
    bool stopping_ = false;
};

} // namespace clyrdb
