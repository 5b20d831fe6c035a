#include "database/TraceCompressor.h"

#include <cstdio>
#include <exception>
#include <zlib.h>

namespace clyrdb {

namespace {
constexpr std::size_t ReadSize = 16384;
constexpr int Level = 6;
// 15 window bits, +16 for the gzip wrapper; memory level 8: zlib's gzip
// writer uses the same, so the bytes are the same.
constexpr int GzipWindowBits = 15 + 16;
constexpr int MemoryLevel = 8;
} // namespace

TraceCompressor::TraceCompressor(std::string path) : path_(std::move(path)) {}

TraceCompressor::~TraceCompressor() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
    if (file_ != nullptr)
        std::fclose(file_);
}

bool TraceCompressor::Start() {
    file_ = std::fopen(path_.c_str(), "rb");
    if (file_ == nullptr)
        return false;
    worker_ = std::thread(&TraceCompressor::Run, this);
    return true;
}

bool TraceCompressor::Next(std::vector<char>& piece) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !queue_.empty() || finished_ || failed_; });
    if (failed_)
        return false;
    if (queue_.empty()) {
        piece.clear();
        return true;
    }
    piece = std::move(queue_.front());
    queue_.pop_front();
    changed_.notify_all();
    return true;
}

bool TraceCompressor::Push(std::vector<char> piece) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queue_.size() < MaxQueued || stopping_; });
    if (stopping_)
        return false;
    queue_.push_back(std::move(piece));
    changed_.notify_all();
    return true;
}

void TraceCompressor::Run() {
    bool ok = false;
    try {
        ok = Compress();
    } catch (const std::exception&) {
        ok = false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (ok)
        finished_ = true;
    else
        failed_ = true;
    changed_.notify_all();
}

bool TraceCompressor::Compress() {
    z_stream stream{};
    bool ok = deflateInit2(&stream, Level, Z_DEFLATED, GzipWindowBits, MemoryLevel,
                           Z_DEFAULT_STRATEGY) == Z_OK;
    const bool initialised = ok;
    std::vector<unsigned char> input(ReadSize);
    std::vector<char> piece(PieceSize);
    std::size_t filled = 0;
    int flush = Z_NO_FLUSH;
    while (ok && flush != Z_FINISH) {
        const std::size_t read = std::fread(input.data(), 1, input.size(), file_);
        if (std::ferror(file_)) {
            ok = false;
            break;
        }
        flush = read == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = input.data();
        stream.avail_in = static_cast<uInt>(read);
        do {
            stream.next_out = reinterpret_cast<Bytef*>(piece.data() + filled);
            stream.avail_out = static_cast<uInt>(piece.size() - filled);
            const int status = deflate(&stream, flush);
            if (status == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            filled = piece.size() - stream.avail_out;
            if (filled == piece.size()) {
                ok = Push(std::move(piece));
                piece.assign(PieceSize, 0);
                filled = 0;
            }
        } while (ok && (stream.avail_out == 0 || stream.avail_in > 0));
    }
    if (ok && filled > 0) {
        piece.resize(filled);
        ok = Push(std::move(piece));
    }
    if (initialised)
        deflateEnd(&stream);
    return ok;
}

} // namespace clyrdb
