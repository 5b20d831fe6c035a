// Differential fuzzing of the chunked file reader: the input is put in an
// anonymous memory file and read back through TChunkedFileBuffer with a
// chunk size taken from the input, and through a string stream. Both
// must find the same recording (same width, frames and samples) or none.

#include "app/shell/RecordingStream.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte chooses the chunk size (1 to 256 bytes); the rest is the file.
    const std::size_t chunk = static_cast<std::size_t>(data[0]) + 1;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const int fd = memfd_create("recording", MFD_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    if (!bytes.empty() &&
        write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        close(fd);
        return 0;
    }
    lseek(fd, 0, SEEK_SET);
    std::atomic<std::uint64_t> bytesRead{0};
    std::atomic<bool> cancel{false};
    calyra::TChunkedFileBuffer buffer(fd, chunk, bytesRead, cancel);
    std::istream chunked(&buffer);
    const std::unique_ptr<RawDataFile> fromFile = calyra::ReadRecordingStream(chunked);
    close(fd);

    std::istringstream plain(bytes);
    const std::unique_ptr<RawDataFile> fromMemory = calyra::ReadRecordingStream(plain);

    if ((fromFile == nullptr) != (fromMemory == nullptr)) {
        std::abort();
    }
    if (!fromFile) {
        return 0;
    }
    if (fromFile->DataWidth() != fromMemory->DataWidth() ||
        fromFile->SampleTotal() != fromMemory->SampleTotal() ||
        fromFile->MaxIndex() != fromMemory->MaxIndex() || bytesRead.load() > bytes.size()) {
        std::abort();
    }
    for (unsigned int i = 0; i < fromFile->MaxIndex(); ++i) {
        if ((*fromFile)[i] != (*fromMemory)[i]) {
            std::abort();
        }
    }
    return 0;
}
