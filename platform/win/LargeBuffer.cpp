/*
 * Gets and returns memory rounded up to whole 2 MiB pages.
 */
#include "platform/win/LargeBuffer.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace win {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
} // namespace

// Rounds up: 1 byte gives 2097152, 2097153 give 4194304, and 0 stays 0.
std::size_t LargeBufferCapacity(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

unsigned char* AllocateLargeBuffer(std::size_t bytes) {
    // Keeps the rounding sum from wrapping to a tiny capacity.
    if (bytes > SIZE_MAX - kHugePage) {
        return nullptr;
    }
    // aligned_alloc wants a multiple of the alignment.
    const std::size_t capacity = LargeBufferCapacity(bytes);
    void* data = std::aligned_alloc(kHugePage, capacity);
    if (data != nullptr) {
        // Only advice: without huge pages the buffer works all the same.
        madvise(data, capacity, MADV_HUGEPAGE);
    }
    return static_cast<unsigned char*>(data);
}

void FreeLargeBuffer(void* buffer) { std::free(buffer); }

} // namespace win
