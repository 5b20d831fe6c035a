#pragma once

// Memory for large buffers (recordings' sample blocks, window pictures):
// laid out on 2 MiB boundaries and backed by huge pages where the system
// allows. Their first writes, which fill the whole buffer at once, then
// fault once per 2 MiB instead of once per 4 KiB page; a fault costs far
// more than clearing a page, so from 1 MiB on a whole huge page is worth
// its unused part.

#include "shared/Export.h"

#include <cstddef>

namespace win {

// The size from which a buffer is worth huge pages.
constexpr std::size_t kLargeBufferBytes = std::size_t{1} << 20;

// The bytes a large buffer of `bytes` reserves: whole huge pages.
CLY_EXPORT std::size_t LargeBufferCapacity(std::size_t bytes);

// A buffer of at least `bytes` (its capacity is LargeBufferCapacity(bytes)),
// not cleared; null when there is no memory for it. Freed with
// FreeLargeBuffer.
CLY_EXPORT unsigned char* AllocateLargeBuffer(std::size_t bytes);
CLY_EXPORT void FreeLargeBuffer(void* buffer);

} // namespace win
