#pragma once

// The reading side of TRecordingLoader, without any window: a stream
// buffer over an open file that reads a bounded chunk at a time, counts
// the bytes read and stops (end of file) once a cancel is asked for; and
// the read of a whole recording from such a stream.

#include "data/RawDataFile.h"

#include <atomic>
#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>

namespace calyra {

class TChunkedFileBuffer : public std::streambuf {
public:
    // `fd` stays the caller's. `bytesRead` receives the file position after
    // each read; `cancel` set ends the stream before the next read.
    TChunkedFileBuffer(int fd, std::size_t chunkBytes, std::atomic<std::uint64_t>& bytesRead,
                       const std::atomic<bool>& cancel);

protected:
    int_type underflow() override;
    // Large reads (the samples) go straight into the caller's memory, a
    // chunk at a time.
    std::streamsize xsgetn(char* dest, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                     std::ios_base::openmode mode) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode mode) override;

private:
    std::streamsize ReadChunk(char* dest, std::size_t size);

    int Fd;
    std::atomic<std::uint64_t>& BytesRead;
    const std::atomic<bool>& Cancel;
    // The largest read at a time (a chunk), and the small read-ahead the
    // header's field by field reads go through: large reads bypass it, so
    // it needs no chunk's size, and it is left unfilled until a read fills
    // it (a chunk-sized zeroed buffer cost page faults on every open).
    std::size_t ChunkBytes;
    std::unique_ptr<char[]> Buffer;
    std::size_t BufferBytes;
    off_type FilePosition = 0;
};

// The recording of the stream, 8-, 12- or 16-bit as its header says; null
// unless the stream holds a complete recording.
std::unique_ptr<RawDataFile> ReadRecordingStream(std::istream& in);

} // namespace calyra
