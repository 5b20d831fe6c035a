/*
 * Turns a block holding a packed DIB into a FreeImage bitmap in two steps. ReadLayout checks the
 * header against the block's size and works out where the masks, colour table and rows lie;
 * BitmapFromLayout then allocates the bitmap and copies table and rows. The second step does no
 * bounds checks on the block, so it may run only on a layout for which ReadLayout returned true,
 * and with the same block.
 */
#include "platform/freeimage/PackedDib.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace freeimage {
namespace {

// The size of a BITMAPINFOHEADER, the smallest header accepted; longer ones begin with the same
// fields.
constexpr DWORD kInfoHeaderSize = 40;

// What a packed DIB in a block says about itself, once checked against the
// block's size.
struct PackedLayout {
    BITMAPINFOHEADER header;
    // Red, green, blue; they stay zero for uncompressed depths other than 16.
    std::uint32_t masks[3] = {};
    std::size_t tableOffset = 0;
    std::size_t colours = 0;
    std::size_t bitsOffset = 0;
    // Bytes from one row to the next in the block, padding included.
    std::uint64_t stride = 0;
    std::uint64_t rows = 0;
    bool topDown = false;
};

// Fills `layout` step by step, so after a false result it may be half filled and must not be used.
bool ReadLayout(const BYTE* data, std::size_t size, PackedLayout& layout) {
    if (size < kInfoHeaderSize) {
        return false;
    }
    // Copied out because the block may not be aligned for the header's fields.
    std::memcpy(&layout.header, data, sizeof layout.header);
    const BITMAPINFOHEADER& h = layout.header;
    // INT32_MIN is refused because its positive counterpart does not fit the int that the row
    // count becomes later.
    if (h.biSize < kInfoHeaderSize || h.biSize > size || h.biPlanes != 1 || h.biWidth <= 0 ||
        h.biHeight == 0 || h.biHeight == INT32_MIN) {
        return false;
    }
    const WORD bpp = h.biBitCount;
    if (h.biCompression == BI_RGB) {
        if (!IsPlainDibDepth(bpp) && bpp != 16) {
            return false;
        }
        // Uncompressed 16-bit pixels carry no masks and mean 5 bits per channel.
        if (bpp == 16) {
            layout.masks[0] = 0x7C00;
            layout.masks[1] = 0x03E0;
            layout.masks[2] = 0x001F;
        }
    } else if (h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)) {
        if (std::size_t{kInfoHeaderSize} + 12 > size) {
            return false;
        }
        // The masks lie at byte 40 either way: after a 40-byte header, or as fields inside a
        // longer one. Only in the first case do they push the colour table back by 12 bytes.
        std::memcpy(layout.masks, data + kInfoHeaderSize, 12);
    } else {
        return false;
    }
    layout.tableOffset = h.biSize;
    if (h.biCompression == BI_BITFIELDS && h.biSize == kInfoHeaderSize) {
        layout.tableOffset += 12;
    }
    // A count of 0 means a full table up to 8 bits and none above: with a 40-byte header, 8 bits
    // give 256 colours and rows from 40 + 256 * 4 = 1064.
    layout.colours = h.biClrUsed != 0 ? h.biClrUsed : (bpp <= 8 ? std::size_t{1} << bpp : 0);
    const std::size_t maxColours = bpp <= 8 ? std::size_t{1} << bpp : 256;
    if (layout.colours > maxColours) {
        return false;
    }
    layout.bitsOffset = layout.tableOffset + layout.colours * sizeof(RGBQUAD);
    layout.stride = DibRowBytes64(h.biWidth, bpp); // at least 4: width and depth are above 0
    layout.topDown = h.biHeight < 0;
    layout.rows = layout.topDown ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(h.biHeight))
                                 : static_cast<std::uint64_t>(h.biHeight);
    // Dividing avoids a product that could overflow, and testing the offset first keeps the
    // subtraction from wrapping. With 960 bytes left and a stride of 32, at most 30 rows pass.
    if (layout.bitsOffset > size || layout.rows > (size - layout.bitsOffset) / layout.stride) {
        return false;
    }
    // FreeImage allocates a copy of the pixels: bounded like any image.
    return layout.stride <= kMaxDibBytes && layout.rows <= kMaxDibBytes / layout.stride;
}

// A new FreeImage bitmap with the pixels of a checked packed DIB.
FIBITMAP* BitmapFromLayout(const BYTE* data, const PackedLayout& layout) {
    const BITMAPINFOHEADER& h = layout.header;
    const WORD bpp = h.biBitCount;
    // FreeImage's 32-bit bitmaps have a fixed channel order, and rows are copied unchanged, so
    // other masks would give wrong colours and are turned down.
    const bool standard32 =
        bpp == 32 && (h.biCompression == BI_RGB ||
                      (layout.masks[0] == 0x00FF0000 && layout.masks[1] == 0x0000FF00 &&
                       layout.masks[2] == 0x000000FF));
    if (bpp == 32 && !standard32) {
        return nullptr;
    }
    FIBITMAP* dib = FreeImage_Allocate(h.biWidth, static_cast<int>(layout.rows), bpp,
                                       layout.masks[0], layout.masks[1], layout.masks[2]);
    if (!dib) {
        return nullptr;
    }
    // ReadLayout limits the count to what the depth can index, so the copy fits the palette.
    // Deeper pictures may carry a table too; it is skipped through bitsOffset.
    if (layout.colours > 0 && bpp <= 8) {
        std::memcpy(FreeImage_GetPalette(dib), data + layout.tableOffset,
                    layout.colours * sizeof(RGBQUAD));
    }
    // The smaller of both row lengths, so a copy leaves neither the block's row nor the bitmap's.
    const std::size_t rowBytes = static_cast<std::size_t>(
        std::min<std::uint64_t>(layout.stride, FreeImage_GetPitch(dib)));
    for (std::uint64_t y = 0; y < layout.rows; ++y) {
        // FreeImage's scan line 0 is the bottom row, as in a bottom-up DIB.
        const std::uint64_t from = layout.topDown ? layout.rows - 1 - y : y;
        std::memcpy(FreeImage_GetScanLine(dib, static_cast<int>(y)),
                    data + layout.bitsOffset + from * layout.stride, rowBytes);
    }
    // A negative resolution becomes 0; cast to unsigned it would turn into a huge one.
    FreeImage_SetDotsPerMeterX(dib, static_cast<unsigned>(std::max<LONG>(h.biXPelsPerMeter, 0)));
    FreeImage_SetDotsPerMeterY(dib, static_cast<unsigned>(std::max<LONG>(h.biYPelsPerMeter, 0)));
    return dib;
}

} // namespace

FIBITMAP* BitmapFromPackedDib(const BYTE* data, std::size_t size) {
    PackedLayout layout;
    if (!data || !ReadLayout(data, size, layout)) {
        return nullptr;
    }
    return BitmapFromLayout(data, layout);
}

} // namespace freeimage
