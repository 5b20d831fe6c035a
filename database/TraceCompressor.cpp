/*
 * Turns a file into gzip members compressed on several threads and handed out in file order. Start
 * fixes the chunk layout and launches the pool; each thread takes the next chunk number, reads
 * that range and compresses it into a slot of a ring, and Next waits for the current chunk and
 * gives it out in pieces. The mutex guards the state both sides use to coordinate, while a slot's
 * bytes belong to one side at a time and are used without it.
 */
#include "database/TraceCompressor.h"
#include "database/UsableThreads.h"

#include <algorithm>
#include <exception>
#include <libdeflate.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace clyrdb {

namespace {
constexpr int Level = 6;
} // namespace

// Each thread has its own compressor and input buffer, so reading and compressing need no lock.
struct TraceCompressor::Worker {
    libdeflate_compressor* compressor = nullptr;
    std::vector<unsigned char> input;

    ~Worker() { libdeflate_free_compressor(compressor); }
};

unsigned TraceCompressor::DefaultThreads() {
    return UsableThreads(MaxThreads);
}

std::size_t TraceCompressor::PeakBufferBytes(unsigned threads, std::size_t chunkSize) {
    threads = std::max(threads, 1u);
    // Each thread's input chunk, and a compressed chunk (at most a little
    // larger than its input) in each slot.
    const std::size_t slots = threads + 1;
    // For a 2 MiB chunk this is 2097152 + 32768 + 1024 = 2130944 bytes; two threads then count two
    // inputs and three such slots.
    const std::size_t compressedBound = chunkSize + chunkSize / 64 + 1024;
    return threads * chunkSize + slots * compressedBound;
}

TraceCompressor::TraceCompressor(std::string path, unsigned threads, std::size_t chunkSize)
    : path_(std::move(path)), threads_(std::clamp(threads, 1u, MaxThreads)),
      chunkSize_(std::max<std::size_t>(chunkSize, 1)), firstChunkSize_(chunkSize_) {}

// The threads read through fd_ and write into slots_, so they are joined before the descriptor is
// closed and the members are destroyed.
TraceCompressor::~TraceCompressor() {
    Stop();
    if (fd_ >= 0)
        ::close(fd_);
}

void TraceCompressor::Stop() {
    {
        // Set under the lock, so that a thread between testing its condition and going to sleep
        // cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : pool_) {
        if (thread.joinable())
            thread.join();
    }
    pool_.clear();
}

bool TraceCompressor::Start() {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || status.st_size < 0)
        return false;
    fileSize_ = static_cast<std::uint64_t>(status.st_size);
    // A file of one chunk stays one member: splitting it would only cost
    // size. An empty file still makes one (empty) member.
    firstChunkSize_ = fileSize_ > chunkSize_ ? std::min(FirstChunkSize, chunkSize_) : chunkSize_;
    chunks_ = 1;
    // Rounds up so that a short tail gets its own chunk: 5 MiB at the default sizes is 64 KiB plus
    // three more chunks, four in all.
    if (fileSize_ > firstChunkSize_)
        chunks_ += (fileSize_ - firstChunkSize_ + chunkSize_ - 1) / chunkSize_;

    // No more threads than chunks; the slots let the threads run ahead of
    // the caller by one chunk each.
    const unsigned threads =
        static_cast<unsigned>(std::min<std::uint64_t>(threads_, chunks_));
    for (unsigned i = 0; i < threads; ++i) {
        auto worker = std::make_unique<Worker>();
        worker->compressor = libdeflate_alloc_compressor(Level);
        if (worker->compressor == nullptr)
            return false;
        workers_.push_back(std::move(worker));
    }
    // Sized before the first thread starts and not resized afterwards, because the threads and the
    // caller hold pointers and references into it.
    slots_.resize(threads + 1);
    try {
        for (unsigned i = 0; i < threads; ++i)
            pool_.emplace_back(&TraceCompressor::Run, this, std::ref(*workers_[i]));
    } catch (const std::exception&) {
        // Threads already started must be joined before giving up.
        Stop();
        return false;
    }
    return true;
}

void TraceCompressor::ChunkRange(std::uint64_t chunk, std::uint64_t& begin,
                                 std::size_t& length) const {
    // Later chunks are shifted by the shorter first one: at the default sizes chunk 2 begins at
    // 65536 + 2097152 = 2162688.
    begin = chunk == 0 ? 0 : firstChunkSize_ + (chunk - 1) * chunkSize_;
    const std::size_t most = chunk == 0 ? firstChunkSize_ : chunkSize_;
    length = static_cast<std::size_t>(std::min<std::uint64_t>(most, fileSize_ - begin));
}

bool TraceCompressor::CompressChunk(std::uint64_t chunk, Worker& worker, Slot& slot) {
    std::uint64_t begin = 0;
    std::size_t length = 0;
    ChunkRange(chunk, begin, length);
    worker.input.resize(length);
    std::size_t filled = 0;
    while (filled < length) {
        // pread takes its own offset, so the threads can share one descriptor; it may return fewer
        // bytes than asked, hence the loop.
        const ssize_t read = ::pread(fd_, worker.input.data() + filled, length - filled,
                                     static_cast<off_t>(begin + filled));
        if (read <= 0)
            return false; // an error, or the file became shorter
        filled += static_cast<std::size_t>(read);
    }
    // The buffer only grows and is reused by later chunks, so slot.size, not the vector's size,
    // tells the member's length.
    const std::size_t bound = libdeflate_gzip_compress_bound(worker.compressor, length);
    if (slot.bytes.size() < bound)
        slot.bytes.resize(bound);
    slot.size = libdeflate_gzip_compress(worker.compressor, worker.input.data(), length,
                                         slot.bytes.data(), slot.bytes.size());
    return slot.size > 0;
}

void TraceCompressor::Run(Worker& worker) {
    for (;;) {
        std::uint64_t chunk = 0;
        Slot* slot = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // A chunk's slot is free once the caller has moved past the
            // chunk that used it before.
            changed_.wait(lock, [this] {
                // With three slots and current_ at 0, chunks 0 to 2 may be taken; chunk 3 needs
                // slot 0 again and waits until current_ is 1.
                return stopping_ || failed_ || nextChunk_ >= chunks_ ||
                       nextChunk_ < current_ + slots_.size();
            });
            if (stopping_ || failed_ || nextChunk_ >= chunks_)
                return;
            chunk = nextChunk_++;
            slot = &slots_[chunk % slots_.size()];
        }
        bool ok = false;
        try {
            // An exception leaving a thread function would end the process, so it is turned into a
            // failure.
            ok = CompressChunk(chunk, worker, *slot);
        } catch (const std::exception&) {
            ok = false;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (ok) {
                // Marked under the lock after the bytes are written, so a caller that sees ready
                // also sees the whole member.
                slot->chunk = chunk;
                slot->ready = true;
            } else
                failed_ = true;
        }
        changed_.notify_all();
    }
}

bool TraceCompressor::Advance() {
    Slot& slot = slots_[current_ % slots_.size()];
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A failure in any chunk, even one further ahead, ends the wait, since the stream can no
        // longer be completed.
        changed_.wait(lock, [&] { return failed_ || (slot.ready && slot.chunk == current_); });
        if (failed_)
            return false;
    }
    currentReady_ = true;
    offset_ = 0;
    return true;
}

bool TraceCompressor::Next(const char*& data, std::size_t& size) {
    data = nullptr;
    size = 0;
    if (fd_ < 0 || workers_.empty() || broken_)
        return false;
    for (;;) {
        if (current_ >= chunks_)
            return true; // complete
        if (!currentReady_ && !Advance()) {
            broken_ = true;
            return false;
        }
        Slot& slot = slots_[current_ % slots_.size()];
        if (offset_ < slot.size) {
            // A member of 70000 bytes goes out as 32767, 32767 and 4466 bytes.
            size = std::min(PieceSize, slot.size - offset_);
            data = reinterpret_cast<const char*>(slot.bytes.data() + offset_);
            offset_ += size;
            return true;
        }
        // The caller is done with this chunk: its slot is free again.
        {
            // Reached only on the call after the last piece was handed out, so no thread
            // overwrites bytes the caller may still be using.
            std::lock_guard<std::mutex> lock(mutex_);
            slot.ready = false;
            ++current_;
            currentReady_ = false;
        }
        changed_.notify_all();
    }
}

} // namespace clyrdb
