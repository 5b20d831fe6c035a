#pragma once

// Reading a packed DIB (info header, optional masks, colour table, rows) from
// a block of bytes into a FreeImage bitmap. Qt-free, so the fuzz build can
// take it alone: the block comes from the clipboard or another program.

#include "platform/freeimage/FreeImageHeaders.h"
#include "platform/win/DibLimits.h"
#include "shared/Export.h"

#include <cstddef>

namespace freeimage {

// Depths a packed DIB carries as they are (16 bits needs masks).
constexpr bool IsPlainDibDepth(unsigned bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32;
}

// A new bitmap (the caller's, to unload) with the pixels of the packed DIB
// in `size` bytes at `data`: 1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed or with bit fields, bottom-up or top-down. Null for anything
// else, for a header, colour table or rows that do not fit in the block,
// and for pixels of more than kMaxDibBytes.
CLY_EXPORT FIBITMAP* BitmapFromPackedDib(const BYTE* data, std::size_t size);

} // namespace freeimage
