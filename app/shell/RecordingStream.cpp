/*
 * Feeds an istream from a file descriptor and builds a recording from such a stream. Small reads
 * are served from a read-ahead buffer filled by underflow, large ones go through xsgetn, and both
 * end in ReadChunk, the one place that reads the file, tests for a cancel and publishes the
 * position. FilePosition follows the descriptor, so it runs ahead of the reader by the bytes still
 * unread in the buffer.
 */
#include "app/shell/RecordingStream.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace calyra {

namespace {

// The read-ahead of small reads: a header is read through it.
constexpr std::size_t kReadAheadBytes = 64 * 1024;

} // namespace

TChunkedFileBuffer::TChunkedFileBuffer(int fd, std::size_t chunkBytes,
                                       std::atomic<std::uint64_t>& bytesRead,
                                       const std::atomic<bool>& cancel)
    : Fd(fd), BytesRead(bytesRead), Cancel(cancel), ChunkBytes(std::max<std::size_t>(chunkBytes, 1)),
      BufferBytes(std::min(ChunkBytes, kReadAheadBytes)) {
    Buffer = std::make_unique_for_overwrite<char[]>(BufferBytes);
}

TChunkedFileBuffer::int_type TChunkedFileBuffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    const std::streamsize n = ReadChunk(Buffer.get(), BufferBytes);
    if (n <= 0) {
        return traits_type::eof();
    }
    setg(Buffer.get(), Buffer.get(), Buffer.get() + n);
    return traits_type::to_int_type(*gptr());
}

// Empties the read-ahead first, then reads past it. With 1000 bytes buffered and 10 MiB asked for,
// it copies the 1000 and reads 4 MiB, 4 MiB and the rest in 4 MiB chunks. A short count tells the
// istream that the data ended.
std::streamsize TChunkedFileBuffer::xsgetn(char* dest, std::streamsize count) {
    std::streamsize copied = 0;
    const std::streamsize buffered = std::min<std::streamsize>(count, egptr() - gptr());
    if (buffered > 0) {
        std::copy(gptr(), gptr() + buffered, dest);
        setg(eback(), gptr() + buffered, egptr());
        copied = buffered;
    }
    while (copied < count) {
        const auto want = static_cast<std::size_t>(
            std::min<std::streamsize>(count - copied, static_cast<std::streamsize>(ChunkBytes)));
        const std::streamsize n = ReadChunk(dest + copied, want);
        if (n <= 0) {
            break;
        }
        copied += n;
    }
    return copied;
}

TChunkedFileBuffer::pos_type TChunkedFileBuffer::seekoff(off_type offset,
                                                         std::ios_base::seekdir dir,
                                                         std::ios_base::openmode mode) {
    // After a first fill of 65536 bytes with 100 consumed, this is 65536 - 65436 = 100. Asking for
    // the position alone returns here and keeps the buffer.
    const off_type current = FilePosition - (egptr() - gptr());
    if (dir == std::ios_base::cur && offset == 0) {
        return pos_type(current);
    }
    off_type target = offset;
    if (dir == std::ios_base::cur) {
        target = current + offset;
    } else if (dir == std::ios_base::end) {
        struct stat st {};
        if (fstat(Fd, &st) != 0) {
            return pos_type(off_type(-1));
        }
        target = st.st_size + offset;
    }
    return seekpos(pos_type(target), mode);
}

TChunkedFileBuffer::pos_type TChunkedFileBuffer::seekpos(pos_type position,
                                                         std::ios_base::openmode) {
    if (off_type(position) < 0 || lseek(Fd, off_type(position), SEEK_SET) < 0) {
        return pos_type(off_type(-1));
    }
    FilePosition = off_type(position);
    // The buffered bytes belong to the old position; dropping them makes the next read fetch from
    // the new one.
    setg(nullptr, nullptr, nullptr);
    return position;
}

std::streamsize TChunkedFileBuffer::ReadChunk(char* dest, std::size_t size) {
    // Both callers take 0, like a read error, as the end of the data.
    if (Cancel.load()) {
        return 0;
    }
    ssize_t n = 0;
    do {
        n = ::read(Fd, dest, size);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        FilePosition += n;
        // The position is stored, not a running sum, so the header bytes read a second time after
        // the seek to 0 are not counted twice.
        BytesRead.store(static_cast<std::uint64_t>(FilePosition));
    }
    return n;
}

std::unique_ptr<RawDataFile> ReadRecordingStream(std::istream& in) {
    // A first pass reads just enough to learn the sample width; the whole file is then read again
    // from the start by the class for that width.
    const RawDataFile header(in);
    if (header.FileStatus() != RawDataFile::StatusGood) {
        return nullptr;
    }
    // A failed state left by the first pass would make seekg do nothing.
    in.clear();
    in.seekg(0);
    std::unique_ptr<RawDataFile> recording;
    switch (header.DataWidth()) {
    case 8:
        recording = std::make_unique<RawDataFile8>(in);
        break;
    case 12:
        recording = std::make_unique<RawDataFile12>(in);
        break;
    // Any width other than 8 or 12 is read as 16-bit.
    default:
        recording = std::make_unique<RawDataFile16>(in);
        break;
    }
    // A stream cut short, by a cancel or a truncated file, is caught here, so no partial recording
    // is returned.
    if (!in.good() || recording->FileStatus() != RawDataFile::StatusGood) {
        return nullptr;
    }
    return recording;
}

} // namespace calyra
