/*
 * Turns the bytes of a bitmap file into one packed DIB: a 40-byte info header, four-byte colour
 * entries and uncompressed rows stored bottom-up. The header is read and checked first, then the
 * positions and sizes of table and pixels, and only then is the output memory requested and
 * filled. Run-length data is expanded to plain 4- or 8-bit rows, 16-bit and bit-field pixels
 * become 24-bit, and other pixels are copied as they are. The same conversion serves a vector and
 * a global memory block, which differ only in the callback that supplies the memory. Results are 0
 * for success or an error code, and a failed call leaves the caller with an empty result.
 */
#include "image/BitmapFile.h"

#include "platform/win/DibLimits.h"
#include "platform/win/GlobalMemory.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>

namespace clydib {
namespace {

constexpr DWORD kInfoHeaderSize = 40;
constexpr DWORD kCoreHeaderSize = 12;

// Values are put together byte by byte, so the source needs no alignment.
std::uint16_t Le16(const BYTE* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Le32(const BYTE* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// What the file says about its pixels, independent of the header kind.
struct FileImage {
    BITMAPINFOHEADER header;      // as read, 40-byte form
    std::uint64_t headerSize = 0; // size field of the file's header
    std::uint64_t entrySize = 4;  // bytes per colour-table entry (3 for core headers)
    std::uint64_t colours = 0;    // colour-table entries
    std::uint32_t masks[3] = {};  // red, green, blue masks of 16/32-bit pixels
};

// Reads the info header at `p` (at least 40 bytes available).
BITMAPINFOHEADER ReadInfoHeader(const BYTE* p) {
    BITMAPINFOHEADER h;
    h.biSize = Le32(p);
    h.biWidth = static_cast<LONG>(Le32(p + 4));
    h.biHeight = static_cast<LONG>(Le32(p + 8));
    h.biPlanes = Le16(p + 12);
    h.biBitCount = Le16(p + 14);
    h.biCompression = Le32(p + 16);
    h.biSizeImage = Le32(p + 20);
    h.biXPelsPerMeter = static_cast<LONG>(Le32(p + 24));
    h.biYPelsPerMeter = static_cast<LONG>(Le32(p + 28));
    h.biClrUsed = Le32(p + 32);
    h.biClrImportant = Le32(p + 36);
    return h;
}

bool KnownBitCount(WORD bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool KnownCompression(const BITMAPINFOHEADER& h) {
    switch (h.biCompression) {
    case BI_RGB:
        return true;
    case BI_RLE8:
        return h.biBitCount == 8;
    case BI_RLE4:
        return h.biBitCount == 4;
    case BI_BITFIELDS:
        return h.biBitCount == 16 || h.biBitCount == 32;
    default:
        return false;
    }
}

// Reads and checks the header that follows the file header. `rest` and
// `restSize` are the bytes after the 14-byte file header.
UINT ReadHeader(const BYTE* rest, std::size_t restSize, FileImage& image) {
    if (restSize < 4) {
        return kImageFileReadError;
    }
    image.headerSize = Le32(rest);
    if (image.headerSize == kCoreHeaderSize) {
        if (restSize < kCoreHeaderSize) {
            return kImageFileReadError;
        }
        // The core header holds 16-bit unsigned sizes, so its height is never negative and its
        // rows are bottom-up.
        image.header.biWidth = Le16(rest + 4);
        image.header.biHeight = Le16(rest + 6);
        image.header.biPlanes = Le16(rest + 8);
        image.header.biBitCount = Le16(rest + 10);
        image.header.biCompression = BI_RGB;
        image.entrySize = 3;
    } else if (image.headerSize >= kInfoHeaderSize) {
        // Once this passes, the 40 bytes ReadInfoHeader needs are there, since the header is at
        // least that long.
        if (image.headerSize > restSize) {
            return kImageFileReadError;
        }
        image.header = ReadInfoHeader(rest);
        image.entrySize = 4;
    } else {
        return kUnknownImageFormat;
    }
    const BITMAPINFOHEADER& h = image.header;
    if (h.biPlanes != 1 || !KnownBitCount(h.biBitCount) || !KnownCompression(h)) {
        return kUnknownImageFormat;
    }
    // A negative height means top-down rows. INT32_MIN is refused because its positive
    // counterpart, 2147483648, does not fit the signed height field of the output header.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) {
        return kImageFileReadError;
    }
    const bool runLength = h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4;
    if (runLength && h.biHeight < 0) {
        return kImageFileReadError; // run-length bitmaps are always bottom-up
    }
    // Colour count as the header gives it (the colours-used field, else the
    // full table of a palette depth), kept within what the pixels can use.
    if (h.biClrUsed != 0) {
        image.colours = h.biClrUsed;
    } else if (h.biBitCount <= 8) {
        image.colours = std::uint64_t{1} << h.biBitCount;
    }
    // A palette image may have fewer entries than its depth allows but not more: 4-bit pixels
    // allow 16. Deeper pixels may still carry a table of up to 256 entries, which is kept in the
    // output.
    const std::uint64_t maxColours = h.biBitCount <= 8 ? (std::uint64_t{1} << h.biBitCount) : 256;
    if (image.colours > maxColours) {
        return kImageFileReadError;
    }
    if (h.biCompression == BI_BITFIELDS) {
        // The masks follow a 40-byte header; larger headers hold them.
        const std::uint64_t at = 40;
        // The header check guarantees only the header's own length. With a 40-byte header the
        // three masks lie behind it, so 52 bytes must be present.
        if (at + 12 > restSize) {
            return kImageFileReadError;
        }
        for (int i = 0; i < 3; ++i) {
            image.masks[i] = Le32(rest + at + 4 * i);
        }
    } else if (h.biBitCount == 16) {
        image.masks[0] = 0x7C00; // 5-5-5
        image.masks[1] = 0x03E0;
        image.masks[2] = 0x001F;
    }
    return 0;
}

// Byte offset (from the start of the file) where the colour table starts.
std::uint64_t ColourTableStart(const FileImage& image) {
    std::uint64_t at = kBitmapFileHeaderSize + image.headerSize;
    if (image.header.biCompression == BI_BITFIELDS && image.headerSize == kInfoHeaderSize) {
        at += 12; // the three masks
    }
    return at;
}

// One colour channel of a bit-field pixel, scaled to 8 bits.
class Channel {
public:
    explicit Channel(std::uint32_t mask) : mask_(mask) {
        if (mask_ != 0) {
            // The shift is the number of zero bits below the mask and the width is what remains
            // between the outer zeros. For 0x7C00 that is shift 10 and 32 - 17 - 10 = 5 bits.
            shift_ = std::countr_zero(mask_);
            bits_ = 32 - std::countl_zero(mask_) - shift_;
        }
    }
    BYTE Get(std::uint32_t pixel) const {
        // A channel without a mask reads as 0. The early return also keeps the division below from
        // meeting a zero maximum.
        if (mask_ == 0) {
            return 0;
        }
        const std::uint32_t v = (pixel & mask_) >> shift_;
        if (bits_ >= 8) {
            // Wider channels keep their top 8 bits: a 10-bit value is shifted right by 2.
            return static_cast<BYTE>(v >> (bits_ - 8));
        }
        const std::uint32_t max = (std::uint32_t{1} << bits_) - 1;
        // Narrow channels are scaled so that their maximum becomes exactly 255, with half the
        // divisor added for rounding. A 5-bit 16 gives (16 * 255 + 15) / 31 = 132.
        return static_cast<BYTE>((v * 255 + max / 2) / max);
    }

private:
    std::uint32_t mask_ = 0;
    int shift_ = 0;
    int bits_ = 0;
};

// Expands 16- or 32-bit pixels with the given masks into 24-bit rows.
void ExpandBitFields(const FileImage& image, const BYTE* src, std::uint64_t srcStride, BYTE* dst,
                     std::uint64_t dstStride, std::uint64_t rows) {
    const Channel red(image.masks[0]);
    const Channel green(image.masks[1]);
    const Channel blue(image.masks[2]);
    const auto width = static_cast<std::uint64_t>(image.header.biWidth);
    const bool wide = image.header.biBitCount == 32;
    for (std::uint64_t y = 0; y < rows; ++y) {
        const BYTE* s = src + y * srcStride;
        BYTE* d = dst + y * dstStride;
        for (std::uint64_t x = 0; x < width; ++x) {
            const std::uint32_t pixel = wide ? Le32(s + 4 * x) : Le16(s + 2 * x);
            // 24-bit DIB pixels are stored as blue, green, red, while the masks are in red, green,
            // blue order.
            d[3 * x] = blue.Get(pixel);
            d[3 * x + 1] = green.Get(pixel);
            d[3 * x + 2] = red.Get(pixel);
        }
    }
}

// Writes one pixel of a 4- or 8-bit bottom-up image, clipped to the image.
class IndexedCanvas {
public:
    IndexedCanvas(BYTE* bits, std::uint64_t stride, std::uint64_t width, std::uint64_t height,
                  bool nibbles)
        : bits_(bits), stride_(stride), width_(width), height_(height), nibbles_(nibbles) {}

    void Put(std::uint64_t x, std::uint64_t y, BYTE value) const {
        // This test is what keeps damaged run-length data from writing outside the image. Callers
        // may pass any position, since the coordinates are unsigned and cannot be negative.
        if (x >= width_ || y >= height_) {
            return;
        }
        BYTE* row = bits_ + y * stride_;
        if (!nibbles_) {
            row[x] = value;
        } else if (x % 2 == 0) {
            // The even pixel sits in the high half of the byte and the odd one in the low half.
            // The other half is kept, because its pixel may have been written already.
            row[x / 2] = static_cast<BYTE>((row[x / 2] & 0x0F) | (value << 4));
        } else {
            row[x / 2] = static_cast<BYTE>((row[x / 2] & 0xF0) | (value & 0x0F));
        }
    }
    std::uint64_t Height() const { return height_; }

private:
    BYTE* bits_;
    std::uint64_t stride_;
    std::uint64_t width_;
    std::uint64_t height_;
    bool nibbles_;
};

// Expands RLE8 or RLE4 data into bottom-up rows. Codes that run past the
// row, the image or the data are clipped; pixels never written stay 0.
void ExpandRunLength(const BYTE* src, std::uint64_t size, const IndexedCanvas& canvas,
                     bool nibbles) {
    std::uint64_t at = 0;
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    // Picks the pixel's 4-bit value from a byte, high half first. An encoded RLE4 run alternates
    // between the two: count 5 with value 0x1A gives 1, A, 1, A, 1.
    auto nibble = [](BYTE b, std::uint64_t i) {
        return static_cast<BYTE>(i % 2 == 0 ? b >> 4 : b & 0x0F);
    };
    // Each code takes two bytes, so a single byte left at the end is ignored. Reaching the top
    // row's end also stops the loop, even without an end-of-bitmap code.
    while (at + 2 <= size && y < canvas.Height()) {
        const BYTE count = src[at];
        const BYTE value = src[at + 1];
        at += 2;
        if (count > 0) {
            for (std::uint64_t i = 0; i < count; ++i) {
                canvas.Put(x + i, y, nibbles ? nibble(value, i) : value);
            }
            // The position moves by the full count even where pixels were clipped. A run does not
            // wrap: x goes back to 0 only at an end-of-line code.
            x += count;
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return;
        } else if (value == 2) { // move right and up
            if (at + 2 > size) {
                return;
            }
            // The move is relative to the current position, and the pixels it skips keep the 0 of
            // the zero-filled memory.
            x += src[at];
            y += src[at + 1];
            at += 2;
        } else { // a literal run of `value` pixels, padded to a 16-bit boundary
            // Five RLE4 pixels need (5 + 1) / 2 = 3 bytes, padded to 4. Value is at least 3 here,
            // as 0 to 2 are the escape codes handled above.
            const std::uint64_t bytes = nibbles ? (value + 1) / 2 : value;
            const std::uint64_t padded = bytes + (bytes % 2);
            for (std::uint64_t i = 0; i < value; ++i) {
                const std::uint64_t byteAt = at + (nibbles ? i / 2 : i);
                // When the data ends inside a literal run, the pixels read so far stay and the
                // expansion ends without an error.
                if (byteAt >= size) {
                    return;
                }
                canvas.Put(x + i, y, nibbles ? nibble(src[byteAt], i) : src[byteAt]);
            }
            x += value;
            at += padded;
        }
    }
}

// Hands out the zero-filled memory of the whole packed DIB, asked once with
// its size; null when it is not available.
using PackedMemory = std::function<BYTE*(std::size_t bytes)>;

// Does the whole conversion. Checks against the file come before the memory request, so a rejected
// file costs no allocation. Memory must deliver zeroed bytes, as run-length expansion leaves
// skipped pixels untouched.
UINT Pack(const BYTE* file, std::size_t size, const PackedMemory& memory) {
    if (size < kBitmapFileHeaderSize) {
        return kImageFileReadError;
    }
    const BITMAPFILEHEADER fileHeader = ReadBitmapFileHeader(file);
    if (fileHeader.bfType != kBitmapFileType) {
        return kUnknownImageFormat;
    }
    FileImage image;
    if (const UINT error =
            ReadHeader(file + kBitmapFileHeaderSize, size - kBitmapFileHeaderSize, image)) {
        return error;
    }
    const BITMAPINFOHEADER& h = image.header;

    // The colour table must lie in the file, and the bits after it.
    const std::uint64_t tableStart = ColourTableStart(image);
    // With at most 256 entries of at most 4 bytes and a header that lies in the file, this sum
    // cannot overflow.
    const std::uint64_t tableEnd = tableStart + image.colours * image.entrySize;
    const std::uint64_t bitsStart = fileHeader.bfOffBits;
    // A gap between table and pixels is allowed, an overlap is not. The last test also keeps the
    // subtraction below from wrapping.
    if (tableEnd > size || bitsStart < tableEnd || bitsStart > size) {
        return kImageFileReadError;
    }
    const std::uint64_t available = size - bitsStart;

    const auto width = static_cast<std::uint64_t>(h.biWidth);
    const std::uint64_t height = h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight)
                                                : static_cast<std::uint64_t>(h.biHeight);
    const bool runLength = h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4;
    // Plain 32-bit pixels are not included and stay 32-bit. 16-bit pixels are always expanded,
    // with the 5-5-5 masks when the file gives none.
    const bool bitFields = h.biBitCount == 16 || h.biCompression == BI_BITFIELDS;
    const WORD outBits = bitFields ? WORD{24} : h.biBitCount;
    // Rows are padded to whole 32-bit units. Five 24-bit pixels are 120 bits, and (120 + 31) / 32
    // * 4 gives 16 bytes. The stride is never 0 because the width is positive.
    const std::uint64_t fileStride = (width * h.biBitCount + 31) / 32 * 4;
    const std::uint64_t outStride = (width * outBits + 31) / 32 * 4;

    std::uint64_t runLengthSize = 0;
    if (runLength) {
        // A size of 0 in the header means it was not given, so everything up to the end of the
        // file is taken as run-length data.
        runLengthSize = h.biSizeImage != 0 ? h.biSizeImage : available;
        if (runLengthSize > available) {
            return kImageFileReadError;
        }
    } else if (height > available / fileStride) {
        return kImageFileReadError;
    }

    // The limit applies to the expanded image, which can be far larger than the file when it is
    // run-length coded. The first test keeps the quotient in the second meaningful, and together
    // they bound the product below.
    if (outStride > kMaxDibBytes || height > kMaxDibBytes / outStride) {
        return kImageOutOfMemory;
    }
    const std::uint64_t imageBytes = outStride * height;
    const std::uint64_t total = kInfoHeaderSize + image.colours * 4 + imageBytes;
    BYTE* const start = memory(static_cast<std::size_t>(total));
    if (!start) {
        return kImageOutOfMemory;
    }

    BITMAPINFOHEADER out;
    out.biSize = kInfoHeaderSize;
    out.biWidth = h.biWidth;
    // The height is written as positive because top-down rows are reversed at the end.
    out.biHeight = static_cast<LONG>(height);
    out.biPlanes = 1;
    out.biBitCount = outBits;
    out.biCompression = BI_RGB;
    out.biSizeImage = static_cast<DWORD>(imageBytes);
    out.biXPelsPerMeter = h.biXPelsPerMeter;
    out.biYPelsPerMeter = h.biYPelsPerMeter;
    // Taken over unchanged, so it still matches the table, whose length was derived from this same
    // field.
    out.biClrUsed = h.biClrUsed;
    out.biClrImportant = h.biClrImportant;
    std::memcpy(start, &out, sizeof out);

    auto* table = reinterpret_cast<RGBQUAD*>(start + kInfoHeaderSize);
    for (std::uint64_t i = 0; i < image.colours; ++i) {
        // Core headers have 3-byte entries and others 4-byte ones, but both begin with blue,
        // green, red. The output always has 4 bytes per entry.
        const BYTE* entry = file + tableStart + i * image.entrySize;
        table[i].rgbBlue = entry[0];
        table[i].rgbGreen = entry[1];
        table[i].rgbRed = entry[2];
        table[i].rgbReserved = 0;
    }

    BYTE* bits = start + kInfoHeaderSize + image.colours * 4;
    const BYTE* src = file + bitsStart;
    if (runLength) {
        const bool nibbles = h.biCompression == BI_RLE4;
        ExpandRunLength(src, runLengthSize, IndexedCanvas(bits, outStride, width, height, nibbles),
                        nibbles);
    } else if (bitFields) {
        ExpandBitFields(image, src, fileStride, bits, outStride, height);
    } else {
        // Here input and output depth are equal, so both strides are too, and the height check
        // above has ensured that imageBytes can be read.
        std::memcpy(bits, src, static_cast<std::size_t>(imageBytes));
    }
    if (h.biHeight < 0) { // top-down rows: turn them bottom-up
        std::vector<BYTE> row(static_cast<std::size_t>(outStride));
        // Swaps rows from both ends towards the middle. With 5 rows, 0 and 4 then 1 and 3 change
        // places, and row 2 stays.
        for (std::uint64_t y = 0; y < height / 2; ++y) {
            BYTE* a = bits + y * outStride;
            BYTE* b = bits + (height - 1 - y) * outStride;
            std::memcpy(row.data(), a, row.size());
            std::memcpy(a, b, row.size());
            std::memcpy(b, row.data(), row.size());
        }
    }
    return 0;
}

} // namespace

UINT PackBitmapFile(const BYTE* file, std::size_t size, std::vector<BYTE>& packed) {
    packed.clear();
    UINT error = 0;
    try {
        error = Pack(file, size, [&packed](std::size_t bytes) {
            // Assign sets every byte to 0 and so gives Pack the zeroed memory it needs. The
            // pointer stays valid because the vector is not resized again before Pack returns.
            packed.assign(bytes, 0);
            return packed.data();
        });
    } catch (const std::bad_alloc&) {
        error = kImageOutOfMemory;
    }
    if (error != 0) {
        packed.clear();
        // Clear alone would keep the capacity, so the memory is given back explicitly.
        packed.shrink_to_fit();
    }
    return error;
}

// On success the caller receives an unlocked movable block and has to free it. On failure the
// handle is null.
UINT PackBitmapFile(const BYTE* file, std::size_t size, HGLOBAL& block) {
    block = nullptr;
    HGLOBAL made = nullptr;
    UINT error = 0;
    try {
        error = Pack(file, size, [&made](std::size_t bytes) -> BYTE* {
            // GHND gives a movable, zero-filled block. It stays locked while Pack writes through
            // the pointer.
            made = GlobalAlloc(GHND, bytes);
            return made ? static_cast<BYTE*>(GlobalLock(made)) : nullptr;
        });
    } catch (const std::bad_alloc&) {
        error = kImageOutOfMemory;
    }
    // Covers each way out of Pack after the allocation, including a failed lock and an exception.
    // The block is unlocked first and then freed if there was an error.
    if (made) {
        GlobalUnlock(made);
        if (error != 0) {
            GlobalFree(made);
            made = nullptr;
        }
    }
    block = made;
    return error;
}

} // namespace clydib
