// Trace blobs of the database under libFuzzer: the bytes, handed to the
// inflater in pieces of varying size as blob segments arrive, either give
// one complete recording no larger than its header allows or are refused.

#include "data/RawDataFile.h"
#include "database/TraceInflater.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
// Small enough that inputs reaching it stay fast; the program's own
// ceiling is exercised by the same code path.
constexpr std::uint64_t kFuzzCeiling = 8u << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte picks the segment size, the rest is the blob.
    const std::size_t segment = 1 + data[0] * 131u;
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
        kFuzzCeiling);
    std::unique_ptr<RawDataFile> recording(clyrdb::ReadInflatedRecording(inflater));
    if (recording && (inflater.Failed() || inflater.Produced() > kFuzzCeiling)) {
        std::abort();
    }
    if (recording && (length < 2 || blob[0] != 0x1f || blob[1] != 0x8b)) {
        std::abort();
    }
    return 0;
}
