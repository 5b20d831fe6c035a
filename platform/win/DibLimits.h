#pragma once

// Sizes of bitmaps read from outside bytes (files, clipboard blocks,
// database blobs), counted so that no header can overflow them.
//
// DibRowBytes (WinGdiTypes.h) gives a DWORD, as Windows does: a forged width
// times depth past 32 bits wraps there (0x40000000 pixels of 32 bits give 0).
// Readers of outside headers use DibRowBytes64 and refuse images past
// kMaxDibBytes before they allocate anything.

#include "platform/win/WinTypes.h"

#include <cstdint>

// Bytes in one row of pixel bits (rows padded to 4 bytes), in 64 bits.
// `width` and `bitCount` must be above 0.
constexpr std::uint64_t DibRowBytes64(LONG width, WORD bitCount) {
    return (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
}

// The largest pixel block such a reader accepts: a few bytes of run-length
// data or a forged header could otherwise describe gigabytes of pixels.
constexpr std::uint64_t kMaxDibBytes = std::uint64_t{256} << 20;
