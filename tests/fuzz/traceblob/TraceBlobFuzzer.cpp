// Trace blobs of the database under libFuzzer: the bytes, handed to the
// reader in pieces of varying size as blob segments arrive, either give
// one complete recording no larger than its header allows or are refused;
// read in plain pieces, small or large, on one thread or several, they
// never give more than the ceiling.

#include "data/RawDataFile.h"
#include "database/TraceInflater.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// Small enough that inputs reaching it stay fast; the program's own
// ceiling is exercised by the same code path.
constexpr std::uint64_t kFuzzCeiling = 8u << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte picks the segment size, how many threads a large read
    // spreads its members over (1 to 4), and whether the recording reader
    // reads the output or plain reads of one size (64 bytes to 256 KiB, the
    // large ones straight into the buffer); the rest is the blob.
    const std::size_t segment = 1 + data[0] * 131u;
    const unsigned threads = 1 + ((data[0] >> 5) & 3u);
    const bool plainReads = (data[0] & 0x10) != 0;
    const std::size_t step = std::size_t{1} << std::min(6 + 2 * (data[0] & 7u), 18u);
    const std::uint8_t* blob = data + 1;
    const std::size_t length = size - 1;
    std::size_t offset = 0;
    clyrdb::TraceInflater inflater(
        [&](void* buffer, std::size_t room) {
            const std::size_t take = std::min({room, segment, length - offset});
            std::memcpy(buffer, blob + offset, take);
            offset += take;
            return take;
        },
        kFuzzCeiling, 0, threads);
    if (plainReads) {
        std::vector<char> buffer(std::min<std::size_t>(step, kFuzzCeiling));
        std::uint64_t total = 0;
        std::size_t made = 0;
        while ((made = inflater.Read(buffer.data(), buffer.size())) > 0) {
            total += made;
        }
        // Never more output than the ceiling, whatever the blob claims.
        if (total > kFuzzCeiling || inflater.Produced() != total) {
            std::abort();
        }
        return 0;
    }
    std::unique_ptr<RawDataFile> recording(clyrdb::ReadInflatedRecording(inflater));
    if (recording && (inflater.Failed() || inflater.Produced() > kFuzzCeiling)) {
        std::abort();
    }
    if (recording && (length < 2 || blob[0] != 0x1f || blob[1] != 0x8b)) {
        std::abort();
    }
    return 0;
}
