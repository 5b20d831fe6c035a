#pragma once

// Compresses a recording file into gzip on a worker thread while the caller
// writes the compressed pieces into a blob, so that the database's writes
// overlap the compression. The output is byte for byte what zlib's gzip
// writer makes with the mode "wb6 ". At most a fixed number of pieces is
// held in memory at a time.

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace clyrdb {

class TraceCompressor {
public:
    // Pieces handed to the caller are at most this long (a blob segment).
    static constexpr std::size_t PieceSize = 32767;

    explicit TraceCompressor(std::string path);
    // Stops the worker if the caller gives up early.
    ~TraceCompressor();
    TraceCompressor(const TraceCompressor&) = delete;
    TraceCompressor& operator=(const TraceCompressor&) = delete;

    // Opens the file and starts compressing; false when the file cannot be
    // opened.
    bool Start();
    // The next piece, in order; empty when the compressed data is complete.
    // False when reading or compressing failed.
    bool Next(std::vector<char>& piece);

private:
    void Run();
    bool Compress();
    bool Push(std::vector<char> piece);

    static constexpr std::size_t MaxQueued = 16;

    std::string path_;
    std::FILE* file_ = nullptr;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<char>> queue_;
    bool finished_ = false;
    bool failed_ = false;
    bool stopping_ = false;
};

} // namespace clyrdb
