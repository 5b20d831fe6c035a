// Packed device-independent bitmaps to and from images: the header
// variants (core, 40-byte and later), colour tables (RGB or palette
// indices), 1, 4, 8, 16, 24 and 32 bits per pixel, bit-field masks, and
// 4- and 8-bit run-length compression.

#include "platform/owl/GdiPrivate.h"
#include "platform/win/DibLimits.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace OWL::detail {

namespace {

// ReadFormat reduces each header variant to this one description, so the decoders need not look at
// the header again. After it succeeds, width and height are positive and the sign of the stored
// height lives on in topDown.
struct DibFormat {
    int width = 0;
    int height = 0; // rows
    bool topDown = false;
    int bitCount = 0;
    DWORD compression = BI_RGB;
    DWORD sizeImage = 0;
    int colors = 0;
    bool coreHeader = false;
    // Points into the caller's BITMAPINFO, so a DibFormat must not outlive that block.
    const BYTE* table = nullptr; // colour table (or masks)
    DWORD masks[3] = {0, 0, 0};
};

// Returns false for a header size, dimension, depth or compression the decoders do not handle; f
// may then be partly filled. The length of the block is unknown here, so the caller must make sure
// that the header, masks and table are really there.
bool ReadFormat(const BITMAPINFO* info, DibFormat& f) {
    const auto* base = reinterpret_cast<const BYTE*>(info);
    const DWORD headerSize = info->bmiHeader.biSize;
    if (headerSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, base, sizeof core);
        f.coreHeader = true;
        f.width = core.bcWidth;
        f.height = core.bcHeight;
        f.bitCount = core.bcBitCount;
        // A core header has no colour count, so its table is taken as full: 16 entries at 4 bits.
        f.colors = f.bitCount <= 8 ? (1 << f.bitCount) : 0;
        f.table = base + headerSize;
    } else if (headerSize >= sizeof(BITMAPINFOHEADER) && headerSize <= 124) {
        const BITMAPINFOHEADER& h = info->bmiHeader;
        f.width = h.biWidth;
        f.topDown = h.biHeight < 0;
        // A negative height marks rows stored top first: -20 becomes 20 rows with topDown set.
        f.height = f.topDown ? -h.biHeight : h.biHeight;
        f.bitCount = h.biBitCount;
        f.compression = h.biCompression;
        f.sizeImage = h.biSizeImage;
        f.colors = h.biClrUsed ? static_cast<int>(h.biClrUsed) : (f.bitCount <= 8 ? (1 << f.bitCount) : 0);
        // A count beyond what the depth can address is cut: a 4-bit header claiming 300 colours
        // gets 16.
        if (f.bitCount <= 8 && f.colors > (1 << f.bitCount)) {
            f.colors = 1 << f.bitCount;
        }
        f.table = base + headerSize;
        if (f.compression == BI_BITFIELDS) {
            // Headers of 52 bytes or more hold the masks themselves, at offset 40. After a shorter
            // one they follow directly, and the colour table starts 12 bytes further on.
            const BYTE* maskAt = headerSize >= 52 ? base + 40 : base + headerSize;
            std::memcpy(f.masks, maskAt, sizeof f.masks);
            if (headerSize < 52) {
                f.table += sizeof f.masks;
            }
        }
    } else {
        return false;
    }
    if (f.width <= 0 || f.height <= 0 || f.width > 65535 || f.height > 65535) {
        return false;
    }
    switch (f.bitCount) {
    case 1:
    case 4:
    case 8:
        // Each run-length scheme is tied to its own depth; any other pairing is refused.
        return f.compression == BI_RGB || (f.compression == BI_RLE8 && f.bitCount == 8) ||
               (f.compression == BI_RLE4 && f.bitCount == 4);
    case 16:
    case 32:
        // BI_RGB stores no masks, so the fixed layouts (5-5-5 for 16 bits, 8-8-8 for 32) are
        // filled in and both kinds of pixel go through MaskComponent.
        if (f.compression == BI_RGB) {
            if (f.bitCount == 16) {
                f.masks[0] = 0x7C00;
                f.masks[1] = 0x03E0;
                f.masks[2] = 0x001F;
            } else {
                f.masks[0] = 0x00FF0000;
                f.masks[1] = 0x0000FF00;
                f.masks[2] = 0x000000FF;
            }
            return true;
        }
        return f.compression == BI_BITFIELDS && f.masks[0] && f.masks[1] && f.masks[2];
    case 24: return f.compression == BI_RGB;
    default: return false;
    }
}

std::vector<QRgb> ColorTable(const DibFormat& f, UINT usage, const std::vector<PALETTEENTRY>& palette) {
    // Sized by the depth and not by the stored count, so that each index a pixel can hold finds an
    // entry. A 4-bit DIB with 3 colours gets 16 entries, of which 3 to 15 stay black.
    std::vector<QRgb> table(static_cast<std::size_t>(1) << std::min(f.bitCount, 8), qRgb(0, 0, 0));
    for (int i = 0; i < f.colors && i < static_cast<int>(table.size()); ++i) {
        if (usage == DIB_PAL_COLORS && !f.coreHeader) {
            // Here the table holds 16-bit indices into the palette instead of colours. An index
            // past the palette's end leaves its entry black.
            WORD index = 0;
            std::memcpy(&index, f.table + i * 2, 2);
            if (index < palette.size()) {
                const auto& e = palette[index];
                table[i] = qRgb(e.peRed, e.peGreen, e.peBlue);
            }
        } else if (f.coreHeader) {
            // Core tables have 3 bytes an entry, later ones 4 with the last unused; both store
            // blue first.
            const BYTE* e = f.table + i * 3;
            table[i] = qRgb(e[2], e[1], e[0]);
        } else {
            const BYTE* e = f.table + i * 4;
            table[i] = qRgb(e[2], e[1], e[0]);
        }
    }
    return table;
}

// Extracts the field under the mask and scales it to 0..255 with rounding. With mask 0x7C00 the
// shift is 10 and max is 31, so a field of 16 gives (16 * 255 + 15) / 31 = 132.
int MaskComponent(DWORD value, DWORD mask) {
    if (!mask) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const DWORD v = (value & mask) >> shift;
    // Shifting a 32-bit value by 32 is undefined, hence the separate case for a full mask.
    const DWORD max = (bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1);
    return static_cast<int>((v * 255 + max / 2) / max);
}

// Decodes run-length compressed indices into `indices` (bottom-up rows).
bool DecodeRle(const DibFormat& f, const BYTE* data, std::size_t size, std::vector<BYTE>& indices) {
    // Pixels the data skips, by a delta or an early end of line, keep index 0.
    indices.assign(static_cast<std::size_t>(f.width) * f.height, 0);
    const bool four = f.compression == BI_RLE4;
    int x = 0;
    int y = 0;
    std::size_t pos = 0;
    // Pixels outside the bitmap are dropped, but x still advances, so an overlong run does not
    // wrap into the next row.
    auto put = [&](BYTE index) {
        if (x < f.width && y < f.height) {
            indices[static_cast<std::size_t>(y) * f.width + x] = index;
        }
        ++x;
    };
    while (pos + 1 < size) {
        const BYTE count = data[pos];
        const BYTE value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i) {
                // In 4-bit data the two halves of the byte alternate, high half first: count 5
                // with value 0x12 gives 1, 2, 1, 2, 1.
                put(four ? ((i % 2 == 0) ? (value >> 4) : (value & 0xF)) : value);
            }
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return true;
        } else if (value == 2) { // delta
            if (pos + 1 >= size) {
                return false;
            }
            // Moves on without writing. Rows count from the bottom, so a larger y is higher in the
            // picture.
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
        } else { // absolute run
            const int n = value;
            // Two 4-bit pixels share a byte, rounded up: a run of 5 takes 3 bytes, and the padding
            // below then moves pos on by 4.
            const std::size_t bytes = four ? static_cast<std::size_t>((n + 1) / 2) : static_cast<std::size_t>(n);
            if (pos + bytes > size) {
                return false;
            }
            for (int i = 0; i < n; ++i) {
                put(four ? ((i % 2 == 0) ? (data[pos + i / 2] >> 4) : (data[pos + i / 2] & 0xF))
                         : data[pos + i]);
            }
            pos += (bytes + 1) & ~std::size_t{1}; // runs are word-aligned
        }
        // Nothing beyond the last row can be stored, so decoding ends here as a success even
        // without an end-of-bitmap code.
        if (y >= f.height) {
            return true;
        }
    }
    return true;
}

} // namespace

// Returns a null image for input it refuses. The data at bits begins with row startScan, not with
// row 0; rows outside the given band stay black. The length of bits is not known here, so the
// caller must supply whole rows.
QImage DibToImage(const BITMAPINFO* info, const void* bits, UINT usage,
                  const std::vector<PALETTEENTRY>& palette, UINT startScan, UINT scanLines) {
    DibFormat f;
    if (!info || !bits || !ReadFormat(info, f)) {
        return {};
    }
    const std::vector<QRgb> table = f.bitCount <= 8 ? ColorTable(f, usage, palette) : std::vector<QRgb>{};
    QImage image(f.width, f.height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return {}; // more pixels than memory holds
    }
    image.fill(Qt::black);
    const auto* data = static_cast<const BYTE*>(bits);

    if (f.compression == BI_RLE8 || f.compression == BI_RLE4) {
        // DecodeRle delivers rows from the bottom up, so top-down data is refused as well.
        if (f.sizeImage == 0 || f.topDown) {
            return {}; // a run-length DIB must say how long its data is
        }
        std::vector<BYTE> indices;
        if (!DecodeRle(f, data, f.sizeImage, indices)) {
            return {};
        }
        for (int row = 0; row < f.height; ++row) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(f.height - 1 - row));
            for (int x = 0; x < f.width; ++x) {
                line[x] = table[indices[static_cast<std::size_t>(row) * f.width + x] % table.size()];
            }
        }
        return image;
    }

    const std::size_t rowBytes = DibRowBytes(f.width, static_cast<WORD>(f.bitCount));
    const int first = static_cast<int>(startScan);
    // A scanLines of 0 stands for the whole height.
    const int count = scanLines ? static_cast<int>(scanLines) : f.height;
    for (int band = 0; band < count; ++band) {
        const int row = first + band; // counted from the bottom (top for top-down DIBs)
        if (row < 0 || row >= f.height) {
            continue;
        }
        const int imageY = f.topDown ? row : f.height - 1 - row;
        const BYTE* src = data + static_cast<std::size_t>(band) * rowBytes;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(imageY));
        for (int x = 0; x < f.width; ++x) {
            QRgb rgb = 0;
            switch (f.bitCount) {
            // The leftmost pixel sits in the highest bit: x = 10 reads bit 5 of byte 1.
            case 1: rgb = table[(src[x / 8] >> (7 - x % 8)) & 1]; break;
            case 4: rgb = table[(x % 2 == 0) ? (src[x / 2] >> 4) : (src[x / 2] & 0xF)]; break;
            case 8: rgb = table[src[x]]; break;
            case 16: {
                const DWORD v = static_cast<DWORD>(src[2 * x] | (src[2 * x + 1] << 8));
                rgb = qRgb(MaskComponent(v, f.masks[0]), MaskComponent(v, f.masks[1]),
                           MaskComponent(v, f.masks[2]));
                break;
            }
            case 24: rgb = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
            case 32: {
                DWORD v = 0;
                std::memcpy(&v, src + 4 * x, 4);
                rgb = qRgb(MaskComponent(v, f.masks[0]), MaskComponent(v, f.masks[1]),
                           MaskComponent(v, f.masks[2]));
                break;
            }
            }
            // Alpha is forced to opaque, so the fourth byte of a 32-bit pixel has no effect unless
            // a mask selects it.
            line[x] = rgb | 0xFF000000u;
        }
    }
    return image;
}

// Reads a block in which header, table and pixels follow one another. The sizes come from the
// header, so they are checked against size before DibToImage, which has no length to go by,
// follows any pointer.
QImage PackedDibToImage(const BYTE* dib, std::size_t size) {
    BITMAPINFOHEADER header;
    if (!dib || size < sizeof header) {
        return {};
    }
    std::memcpy(&header, dib, sizeof header);
    // This also refuses core headers, whose size is 12.
    if (header.biSize < sizeof header || header.biWidth <= 0 || header.biBitCount == 0) {
        return {};
    }
    // The colour table: the entries the header counts, then (after a header
    // without room for them) the three bit-field masks.
    std::uint64_t table = header.biClrUsed ? std::uint64_t{header.biClrUsed} * 4
                                           : (header.biBitCount <= 8 ? (std::uint64_t{1} << header.biBitCount) * 4 : 0);
    if (header.biCompression == BI_BITFIELDS && header.biSize < 52) {
        table += 12;
    }
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const std::uint64_t rows = header.biHeight < 0 ? -static_cast<std::int64_t>(header.biHeight) : header.biHeight;
    const std::uint64_t pixels = static_cast<std::uint64_t>(header.biWidth) * rows;
    if (pixels * 4 > kMaxDibBytes) {
        return {}; // a few bytes of runs could otherwise ask for gigabytes
    }
    // Only a DIB whose pixel bits fit in the block is read.
    const std::uint64_t bitsSize = header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS
                                       ? DibRowBytes64(header.biWidth, header.biBitCount) * rows
                                       : header.biSizeImage;
    if (std::uint64_t{header.biSize} + table + bitsSize > size) {
        return {};
    }
    return DibToImage(reinterpret_cast<const BITMAPINFO*>(dib), dib + header.biSize + table, DIB_RGB_COLORS, {});
}

namespace {

// The colour tables GetDIBits gives a DIB of 1, 4 or 8 bits.
std::vector<QRgb> StandardTable(int bitCount) {
    std::vector<QRgb> table;
    if (bitCount == 1) {
        table = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    } else if (bitCount == 4) {
        table = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                 qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
                 qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                 qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    } else {
        // Six levels of each primary (216 colours) and 40 greys.
        for (int r = 0; r < 6; ++r) {
            for (int g = 0; g < 6; ++g) {
                for (int b = 0; b < 6; ++b) {
                    table.push_back(qRgb(r * 51, g * 51, b * 51));
                }
            }
        }
        for (int i = 0; i < 40; ++i) {
            // The greys run from 6 to 248; black and white are already in the cube. Together with
            // its 216 colours they make 256 entries.
            const int v = (i + 1) * 255 / 41;
            table.push_back(qRgb(v, v, v));
        }
    }
    return table;
}

// Compares squared distances in RGB. On a tie the lowest index wins, and an exact match ends the
// search.
int Nearest(const std::vector<QRgb>& table, QRgb c) {
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const long dr = qRed(table[i]) - qRed(c);
        const long dg = qGreen(table[i]) - qGreen(c);
        const long db = qBlue(table[i]) - qBlue(c);
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
            if (distance == 0) {
                break;
            }
        }
    }
    return best;
}

} // namespace

// Writes rows from start on into bits and returns how many were written, or 0 when the header is
// refused. The header is both input (depth and row direction) and output. Pixels are read as QRgb,
// so the image must have a 32-bit format.
int ImageToDib(const QImage& image, int, UINT start, UINT lines, void* bits, BITMAPINFO* info) {
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        return 0;
    }
    BITMAPINFOHEADER& h = info->bmiHeader;
    const bool topDown = h.biHeight < 0;
    const int width = image.width();
    const int height = image.height();
    if (h.biBitCount == 0) {
        // Only the description of the bitmap is asked for.
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = DibRowBytes(width, 32) * static_cast<DWORD>(height);
        h.biClrUsed = 0;
        return height;
    }
    const int bitCount = h.biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32) {
        return 0;
    }
    h.biWidth = width;
    // The sign the caller gave the height is kept, as it selects the row order below.
    h.biHeight = topDown ? -height : height;
    h.biPlanes = 1;
    h.biCompression = BI_RGB;
    h.biSizeImage = DibRowBytes(width, static_cast<WORD>(bitCount)) * static_cast<DWORD>(height);
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    std::vector<QRgb> table;
    if (bitCount <= 8) {
        table = StandardTable(bitCount);
        // The table goes directly behind the header, even when bits is null, so the caller needs
        // room there for 2, 16 or 256 entries.
        auto* entries = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(info) + h.biSize);
        for (std::size_t i = 0; i < table.size(); ++i) {
            entries[i] = RGBQUAD{static_cast<BYTE>(qBlue(table[i])), static_cast<BYTE>(qGreen(table[i])),
                                 static_cast<BYTE>(qRed(table[i])), 0};
        }
    }
    // Without a buffer the caller gets the completed header and table, and the full height as the
    // result.
    if (!bits) {
        return height;
    }
    const std::size_t rowBytes = DibRowBytes(width, static_cast<WORD>(bitCount));
    auto* out = static_cast<BYTE*>(bits);
    int written = 0;
    for (UINT band = 0; band < lines; ++band) {
        const int row = static_cast<int>(start + band);
        if (row >= height) {
            break;
        }
        const int imageY = topDown ? row : height - 1 - row;
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(imageY));
        BYTE* dst = out + band * rowBytes;
        // The 1- and 4-bit cases only OR bits in, so the row must start at zero; this also clears
        // the padding at its end.
        std::memset(dst, 0, rowBytes);
        for (int x = 0; x < width; ++x) {
            const QRgb c = line[x];
            switch (bitCount) {
            case 1:
                // White from a mean of 128 upwards: (200, 100, 90) sums to 390, which reaches 384
                // and sets the bit. A set bit is index 1, white in StandardTable.
                if ((qRed(c) + qGreen(c) + qBlue(c)) >= 3 * 128) {
                    dst[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
                }
                break;
            case 4: {
                const int index = Nearest(table, c);
                dst[x / 2] |= static_cast<BYTE>(x % 2 == 0 ? index << 4 : index);
                break;
            }
            case 8: dst[x] = static_cast<BYTE>(Nearest(table, c)); break;
            case 16: {
                // Packs 5 bits a channel, dropping the low three: (255, 128, 0) becomes 0x7E00,
                // stored low byte first.
                const WORD v = static_cast<WORD>(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
                dst[2 * x] = static_cast<BYTE>(v);
                dst[2 * x + 1] = static_cast<BYTE>(v >> 8);
                break;
            }
            case 24:
                dst[3 * x] = static_cast<BYTE>(qBlue(c));
                dst[3 * x + 1] = static_cast<BYTE>(qGreen(c));
                dst[3 * x + 2] = static_cast<BYTE>(qRed(c));
                break;
            case 32:
                dst[4 * x] = static_cast<BYTE>(qBlue(c));
                dst[4 * x + 1] = static_cast<BYTE>(qGreen(c));
                dst[4 * x + 2] = static_cast<BYTE>(qRed(c));
                dst[4 * x + 3] = 0;
                break;
            }
        }
        ++written;
    }
    return written;
}

} // namespace OWL::detail
