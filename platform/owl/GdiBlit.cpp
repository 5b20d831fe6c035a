// Bitmaps and block transfers. The common raster operations map to
// QPainter's composition modes on the raster engine; any other ternary
// raster operation, and the mask blit, are computed per pixel from the
// operation's truth table. Monochrome conversions follow GDI: a
// monochrome source draws its 0 bits in the destination's text colour and
// its 1 bits in its background colour; a colour source copied into a
// monochrome bitmap gives 1 where it has the source DC's background colour.

#include "platform/owl/Gdi.h"

#include "platform/owl/GdiPrivate.h"

#include <cmath>
#include <cstring>

using namespace OWL::detail;

namespace {

// Creates bitmaps, moves DIB rows in and out of them, and carries out block transfers. A transfer
// maps the logical rectangle to device units, fetches the source as a 32-bit image already
// converted between monochrome and colour, fits it to the destination's size and orientation, and
// hands it to one common routine that applies the raster operation. That routine prefers a
// QPainter and falls back to computing pixels itself. Pixel buffers are addressed as four bytes
// per pixel whatever depth a bitmap reports, so the depth matters for conversion and not for
// storage.
DeviceContext* Dc(HDC dc) { return LookupDc(dc); }

// In the operation's index byte, table entries that differ only in the source bit lie two
// positions apart, so the source matters when any such pair differs. SRCCOPY has 0xCC: shifted by
// two it is 0x33, the exclusive or is 0xFF, and masking with 0x33 leaves a nonzero value. PATCOPY
// has 0xF0: the exclusive or is 0xCC, which the mask clears, so no source is needed.
bool UsesSource(DWORD rop) { return (((rop >> 2) ^ rop) & 0x00330000) != 0; }

// The ternary raster operation `index` (bits 16-23 of the code) on
// pattern, source and destination pixels.
QRgb Rop3(BYTE index, QRgb p, QRgb s, QRgb d) {
    // Each set bit i of the index adds one combination of inputs: bit 2 of i stands for the
    // pattern, bit 1 for the source, bit 0 for the destination. Index 0xCC sets entries 2, 3, 6
    // and 7, exactly those with the source bit, so the result is the source. All colour bits are
    // worked on in parallel.
    QRgb result = 0;
    for (int i = 0; i < 8; ++i) {
        if ((index >> i) & 1) {
            result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        }
    }
    // The complements also flip the alpha byte, so it is set back to opaque here.
    return result | 0xFF000000u;
}

// Sets `mode` only when it returns true. The operations listed all read the source, so
// pattern-only codes have to be handled by the caller.
bool CompositionFor(DWORD rop, QPainter::CompositionMode& mode) {
    switch (rop) {
    case SRCCOPY: mode = QPainter::CompositionMode_Source; return true;
    case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; return true;
    case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; return true;
    case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; return true;
    case NOTSRCCOPY: mode = QPainter::RasterOp_NotSource; return true;
    case SRCERASE: mode = QPainter::RasterOp_SourceAndNotDestination; return true;
    case NOTSRCERASE: mode = QPainter::RasterOp_NotSourceAndNotDestination; return true;
    case MERGEPAINT: mode = QPainter::RasterOp_NotSourceOrDestination; return true;
    default: return false;
    }
}

// Reduces the selected brush to one flat colour for the raster operations. No brush, or a null
// brush, counts as white.
QRgb BrushColor(const DeviceContext& d) {
    auto* brush = LookupAs<BrushObject>(d.state.brush, ObjectKind::Brush);
    if (!brush || brush->style == BS_NULL) {
        return qRgb(255, 255, 255);
    }
    return ToQColor(brush->color).rgb();
}

// The source DC's pixels of a device rectangle, converted for the
// destination as GDI converts between monochrome and colour.
QImage SourcePixels(DeviceContext& src, const QRect& rect, const DeviceContext& dest) {
    Surface* surface = src.GetSurface();
    QImage* image = surface ? surface->Image() : nullptr;
    if (!image) {
        // A source without an image gives a null QImage, which Transfer reports as failure when
        // the operation needs a source.
        return {};
    }
    // The result has the full requested size even where the rectangle reaches outside the source;
    // those pixels stay black before the conversion below.
    QImage pixels(rect.size(), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::black);
    // Clipping keeps the row copy inside both buffers. With rect.left() at -2, copying starts at
    // source column 0 and at byte 8 of the target row, because two black pixels come first.
    const QRect inside = rect.intersected(image->rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        std::memcpy(pixels.scanLine(y - rect.top()) + 4 * (inside.left() - rect.left()),
                    image->constScanLine(y) + 4 * inside.left(), static_cast<std::size_t>(inside.width()) * 4);
    }
    const bool srcMono = surface->BitsPixel() == 1;
    const bool destMono = dest.GetSurface() && dest.GetSurface()->BitsPixel() == 1;
    // Only a difference in depth class needs a conversion; mono to mono and colour to colour pass
    // through unchanged. The destination's colours are used here, but the source's background
    // colour in the opposite case.
    if (srcMono && !destMono) {
        const QRgb zero = ToQColor(dest.state.textColor).rgb();
        const QRgb one = ToQColor(dest.state.bkColor).rgb();
        for (int y = 0; y < pixels.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                // Any colour other than black counts as a 1 bit; alpha is masked out of the test.
                line[x] = (line[x] & 0x00FFFFFF) ? one : zero;
            }
        }
    } else if (!srcMono && destMono) {
        const QRgb background = ToQColor(src.state.bkColor).rgb();
        for (int y = 0; y < pixels.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
            for (int x = 0; x < pixels.width(); ++x) {
                // Alpha is forced on both sides so that only the colour decides. The match is
                // exact: a shade one step away from the background becomes 0.
                line[x] = ((line[x] | 0xFF000000u) == (background | 0xFF000000u)) ? 0xFFFFFFFFu : 0xFF000000u;
            }
        }
    }
    return pixels;
}

// A destination rectangle in device units with its mirroring.
struct Placement {
    // Always normalised, with a non-negative size; the direction in which the logical extents ran
    // survives only in the two flags.
    QRect rect;
    bool mirrorX = false;
    bool mirrorY = false;
};

// Maps both logical corners and sorts them. Under a y-up mapping where the corners land at device
// y 100 and 90, the rectangle starts at 90 with height 10 and mirrorY is set. Negative widths and
// heights set the flags in the same way, and a negative extent under a mirroring mapping cancels
// out.
Placement DevicePlacement(const DeviceContext& d, int x, int y, int w, int h) {
    const QPoint a = d.ToDevicePoint(x, y);
    const QPoint b = d.ToDevicePoint(x + w, y + h);
    Placement p;
    p.rect = QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                   QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
    p.mirrorX = b.x() < a.x();
    p.mirrorY = b.y() < a.y();
    return p;
}

// Fits the source to the destination's size and orientation.
QImage Fit(const QImage& source, const Placement& src, const Placement& dest, int stretchMode) {
    QImage fitted = source;
    // Only a difference in direction flips the picture; when source and destination are both
    // mirrored, the pixels are already in the right order.
    const bool mirrorX = src.mirrorX != dest.mirrorX;
    const bool mirrorY = src.mirrorY != dest.mirrorY;
    if (mirrorX || mirrorY) {
        fitted = fitted.mirrored(mirrorX, mirrorY);
    }
    // An empty destination keeps the image unscaled, since scaling to nothing is pointless and
    // Transfer returns before using it.
    if (fitted.size() != dest.rect.size() && !dest.rect.isEmpty()) {
        // Fast scaling picks existing pixels and so adds no new colours; only HALFTONE blends
        // neighbours.
        fitted = fitted.scaled(dest.rect.size(), Qt::IgnoreAspectRatio,
                               stretchMode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation);
    }
    return fitted;
}

// The source area of a block transfer, in device pixels. BitBlt neither
// stretches nor mirrors: the area has the destination's device size and is
// copied row by row as the screen shows it. It lies where the source's own
// mapping puts the logical rectangle, so under a y-up mapping it reaches
// upward from the source point, just as the destination rectangle does; a
// copy from a y-up DC into a bitmap and back gives the same pixels at the
// same place.
QRect BlitSourceRect(const DeviceContext& s, int srcX, int srcY, int width, int height,
                     const QSize& size) {
    const Placement from = DevicePlacement(s, srcX, srcY, width, height);
    // In a mirrored direction the source point is the far edge of the rectangle, and the area must
    // grow back from there. QRect's right() and bottom() are inclusive, hence the + 1: a point at
    // y 100 reaching up 10 covers rows 90 to 99, so bottom() + 1 is 100 and a height of 10 gives
    // top 90.
    const int left = from.mirrorX ? from.rect.right() + 1 - size.width() : from.rect.left();
    const int top = from.mirrorY ? from.rect.bottom() + 1 - size.height() : from.rect.top();
    return QRect(QPoint(left, top), size);
}

// Applies `rop` to the destination rectangle. `source` (sized like the
// rectangle) may be null for operations without a source. `mask`, when
// given, selects per pixel between the foreground operation (mask set)
// and `backRop`.
bool Transfer(DeviceContext& d, const QRect& rect, const QImage* source, DWORD rop,
              const QImage* mask = nullptr, DWORD backRop = 0) {
    // Nothing to draw counts as success, even when the source is missing.
    if (rect.isEmpty()) {
        return true;
    }
    if (UsesSource(rop) && (!source || source->isNull())) {
        return false;
    }
    Surface* surface = d.GetSurface();
    if (!surface) {
        return false;
    }
    QPainter::CompositionMode mode;
    const bool printer = surface->IsPrinter();
    // A mask always forces the per-pixel path, as a painter cannot switch operation between
    // pixels. A printer takes this branch for every unmasked operation because its page has no
    // pixels to combine with.
    if (!mask && (CompositionFor(rop, mode) || printer)) {
        QPainter* p = d.BeginDraw(R2_COPYPEN);
        if (!p) {
            return false;
        }
        // For a printer `mode` may never have been set, so it must not be read there.
        p->setCompositionMode(printer ? QPainter::CompositionMode_SourceOver : mode);
        if (source && printer && rop == NOTSRCCOPY) {
            // A page cannot be read back; the inverted source needs no
            // destination, so it is inverted before it is put down.
            QImage negative = source->copy();
            // Works on a copy because the caller's source is const; InvertRgb leaves alpha alone,
            // so the negative stays opaque.
            negative.invertPixels(QImage::InvertRgb);
            p->drawImage(rect.topLeft(), negative);
        } else if (source) {
            p->drawImage(rect.topLeft(), *source);
        } else {
            p->fillRect(rect, QColor::fromRgb(BrushColor(d)));
        }
        d.AfterDraw(rect);
        return true;
    }
    // Pattern-only operations with a composition of their own.
    if (!mask && !UsesSource(rop)) {
        QPainter* p = d.BeginDraw(R2_COPYPEN);
        if (!p) {
            return false;
        }
        switch (rop) {
        case PATCOPY: p->fillRect(rect, QColor::fromRgb(BrushColor(d))); d.AfterDraw(rect); return true;
        case BLACKNESS: p->fillRect(rect, Qt::black); d.AfterDraw(rect); return true;
        case WHITENESS: p->fillRect(rect, Qt::white); d.AfterDraw(rect); return true;
        case PATINVERT:
            p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p->fillRect(rect, QColor::fromRgb(BrushColor(d)));
            d.AfterDraw(rect);
            return true;
        case DSTINVERT:
            // This composition ignores the fill colour, so black is only a placeholder.
            p->setCompositionMode(QPainter::RasterOp_NotDestination);
            p->fillRect(rect, Qt::black);
            d.AfterDraw(rect);
            return true;
        default: break;
        }
    }
    // Per pixel, from the truth tables.
    QImage* image = surface->Image();
    // The per-pixel path has to read the destination, so a surface without an image, such as a
    // page given a mask, fails here.
    if (!image) {
        return false;
    }
    const QRgb pattern = BrushColor(d);
    // Only bits 16 to 23 select the operation; the low word of the code is ignored.
    const BYTE fore = static_cast<BYTE>(rop >> 16);
    const BYTE back = static_cast<BYTE>(backRop >> 16);
    // Writing scan lines bypasses the painter and with it the clipping, so the clip is applied by
    // hand. The intersection with the image also keeps scanLine and the column index within
    // bounds.
    const QRegion area = (d.HasClip() ? d.EffectiveClip() : QRegion(image->rect())) & QRegion(rect) &
                         QRegion(image->rect());
    for (const QRect& part : area) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
            // Source and mask are indexed from the transfer rectangle, not from the clipped part.
            // With the rectangle starting at column 10 and the part at 15, reading starts at
            // source column 5, so clipping never shifts the picture.
            const int sy = y - rect.top();
            for (int x = part.left(); x <= part.right(); ++x) {
                const int sx = x - rect.left();
                const QRgb s = source ? source->pixel(sx, sy) : 0;
                BYTE index = fore;
                // A black mask pixel selects the background operation; any other colour counts as
                // set.
                if (mask && (mask->pixel(sx, sy) & 0x00FFFFFF) == 0) {
                    index = back;
                }
                line[x] = Rop3(index, pattern, s, line[x]);
            }
        }
    }
    d.AfterDraw(rect);
    return true;
}

// Rounds up to the next supported depth: 0 gives 1, 15 gives 16, and anything above 24 gives 32.
int NormalizedDepth(UINT bits) {
    if (bits <= 1) {
        return 1;
    }
    if (bits <= 4) {
        return 4;
    }
    if (bits <= 8) {
        return 8;
    }
    if (bits <= 16) {
        return 16;
    }
    if (bits <= 24) {
        return 24;
    }
    return 32;
}

// Sizes that are negative or above 32767 give a null handle. The limit also keeps the row size
// arithmetic of CreateBitmap within int.
HBITMAP NewBitmap(int width, int height, int depth) {
    if (width < 0 || height < 0 || width > 32767 || height > 32767) {
        return nullptr;
    }
    return static_cast<HBITMAP>(Register(std::make_unique<BitmapObject>(width, height, depth)));
}

// Only a memory DC passes on its bitmap's depth; a null or any other DC counts as 32 bits.
int DcDepth(const DeviceContext* d) {
    if (d && d->Kind() == DcKind::Memory && d->GetSurface()) {
        return d->GetSurface()->BitsPixel();
    }
    return 32;
}

// Returns a reference into the selected palette object, so the result must be used before that
// palette can be deleted.
const std::vector<PALETTEENTRY>& DcPalette(const DeviceContext& d) {
    auto* palette = LookupAs<PaletteObject>(d.state.palette, ObjectKind::Palette);
    return palette ? palette->entries : DefaultPaletteEntries();
}

} // namespace

// ---------------------------------------------------------------------------
// Bitmaps.

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    DeviceContext* d = Dc(dc);
    // A null handle is allowed and means the display format, but a handle that cannot be resolved
    // is an error.
    if (dc && !d) {
        return nullptr;
    }
    // As in GDI, a zero width or height yields a 1 x 1 monochrome bitmap instead of a failure.
    if (width == 0 || height == 0) {
        return NewBitmap(1, 1, 1);
    }
    return NewBitmap(width, height, DcDepth(d));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
    // Planes and bits are multiplied into one depth, so 4 planes of 1 bit are read as packed 4-bit
    // pixels.
    const int depth = NormalizedDepth(planes * bitCount);
    HBITMAP handle = NewBitmap(width, height, depth);
    auto* bitmap = LookupAs<BitmapObject>(handle, ObjectKind::Bitmap);
    if (!bitmap || !bits) {
        return handle;
    }
    QImage* image = bitmap->surface->Image();
    // Rows are padded to 16 bits, unlike the 32-bit padding of DIB rows. Three pixels of 24 bits
    // are 72 bits: (72 + 15) / 16 is 5 words, or 10 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(((width * depth + 15) / 16) * 2);
    const auto* data = static_cast<const BYTE*>(bits);
    const auto& palette = DefaultPaletteEntries();
    auto indexColor = [&](int index) {
        // Indexes past the end of the palette wrap around, which keeps the access in range as long
        // as the palette is not empty.
        const auto& e = palette[static_cast<std::size_t>(index) % palette.size()];
        return qRgb(e.peRed, e.peGreen, e.peBlue);
    };
    for (int y = 0; y < height; ++y) {
        const BYTE* row = data + y * rowBytes;
        auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb c = 0;
            switch (depth) {
            // The leftmost pixel is the highest bit of its byte; in the 4-bit case it is likewise
            // the high nibble.
            case 1: c = ((row[x / 8] >> (7 - x % 8)) & 1) ? qRgb(255, 255, 255) : qRgb(0, 0, 0); break;
            case 4: c = indexColor((x % 2 == 0) ? (row[x / 2] >> 4) : (row[x / 2] & 0xF)); break;
            case 8: c = indexColor(row[x]); break;
            case 16: {
                const int v = row[2 * x] | (row[2 * x + 1] << 8);
                // Five bits per channel, red on top, are stretched to 0..255: 31 gives 255 and 16
                // gives 131.
                c = qRgb(((v >> 10) & 31) * 255 / 31, ((v >> 5) & 31) * 255 / 31, (v & 31) * 255 / 31);
                break;
            }
            case 24: c = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
            default: c = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
            }
            // The fourth byte of 32-bit input is not used, so every pixel is stored opaque.
            line[x] = c | 0xFF000000u;
        }
    }
    return handle;
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    DeviceContext* d = Dc(dc);
    if (!header || (dc && !d)) {
        return nullptr;
    }
    int width = header->biWidth;
    int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    // The older core header has 16-bit sizes at other offsets, so it is copied out and overrides
    // the values read above.
    if (header->biSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, static_cast<const void*>(header), sizeof core);
        width = core.bcWidth;
        height = core.bcHeight;
    }
    HBITMAP handle = NewBitmap(width, height, DcDepth(d));
    if (!handle || !(init & CBM_INIT)) {
        return handle;
    }
    const QImage image = DibToImage(info, bits, usage, d ? DcPalette(*d) : DefaultPaletteEntries());
    if (image.isNull()) {
        // The bitmap is already registered, so it must be deleted or the handle would leak.
        DeleteObject(handle);
        return nullptr;
    }
    // The size comes from `header` while the pixels come from `info`, and the two may disagree.
    // The copy crops or pads to the header's size, keeping the image as large as the bitmap was
    // created.
    auto* bitmap = LookupAs<BitmapObject>(handle, ObjectKind::Bitmap);
    *bitmap->surface->Image() = image.copy(0, 0, width, height);
    return handle;
}

int GetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
    DeviceContext* d = Dc(dc);
    auto* bitmap = LookupAs<BitmapObject>(handle, ObjectKind::Bitmap);
    if (!d || !bitmap || !info) {
        return 0;
    }
    // The bitmap may be selected into the DC passed in, but not into another one.
    if (bitmap->selectedInto && bitmap->selectedInto != d) {
        return 0;
    }
    const QImage* image = bitmap->surface->Image();
    return ImageToDib(*image, bitmap->surface->BitsPixel(), start, lines, bits, info);
}

int SetDIBits(HDC dc, HBITMAP handle, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
    DeviceContext* d = Dc(dc);
    auto* bitmap = LookupAs<BitmapObject>(handle, ObjectKind::Bitmap);
    if (!bitmap || !bits || !info || (dc && !d)) {
        return 0;
    }
    // The result is indexed below by absolute row number, starting at `start`, and not from 0.
    const QImage band = DibToImage(info, bits, usage, d ? DcPalette(*d) : DefaultPaletteEntries(), start, lines);
    if (band.isNull()) {
        return 0;
    }
    QImage* image = bitmap->surface->Image();
    const bool topDown = info->bmiHeader.biSize >= sizeof(BITMAPINFOHEADER) && info->bmiHeader.biHeight < 0;
    int written = 0;
    for (UINT i = 0; i < lines; ++i) {
        const int row = static_cast<int>(start + i);
        if (row >= band.height()) {
            break;
        }
        // Bottom-up rows are counted from the bottom. With a height of 10, start 2 and 3 lines,
        // rows 7, 6 and 5 are written in that order.
        const int y = topDown ? row : band.height() - 1 - row;
        if (y < 0 || y >= image->height()) {
            // Rows that miss the bitmap are skipped and not counted, but later ones may still hit
            // it, so the loop goes on.
            continue;
        }
        // The narrower width limits the copy; columns of a wider bitmap keep their old pixels.
        const int w = std::min(band.width(), image->width());
        std::memcpy(image->scanLine(y), band.constScanLine(y), static_cast<std::size_t>(w) * 4);
        ++written;
    }
    bitmap->surface->Changed(image->rect());
    return written;
}

// ---------------------------------------------------------------------------
// Block transfers.

namespace {

// A block transfer onto `dest` at the logical (x, y, width, height): an
// operation without source fills there; one with a source takes it from
// `fromSource`, given both DCs and the destination's device placement.
template <typename FromSource>
BOOL BlockTransfer(HDC dest, int x, int y, int width, int height, HDC src, DWORD rop,
                   FromSource fromSource) {
    DeviceContext* d = Dc(dest);
    if (!d) {
        return FALSE;
    }
    const Placement to = DevicePlacement(*d, x, y, width, height);
    // The source DC is not even looked up here, so callers may pass null for operations that do
    // not use it.
    if (!UsesSource(rop)) {
        return Transfer(*d, to.rect, nullptr, rop) ? TRUE : FALSE;
    }
    DeviceContext* s = Dc(src);
    if (!s) {
        return FALSE;
    }
    return fromSource(*d, *s, to);
}

} // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    return BlockTransfer(dest, x, y, width, height, src, rop,
                         [&](DeviceContext& d, DeviceContext& s, const Placement& to) -> BOOL {
        // The two DCs map the logical size to different device sizes (a
        // picture drawn 1:1 in a memory bitmap, copied onto a printed page
        // whose mapping scales the view to the paper): the source's area is
        // stretched into the destination's, upright, as GDI does when the two
        // transformations differ. Reading the destination's device size from
        // the small bitmap would fill the rest with black.
        const Placement from = DevicePlacement(s, srcX, srcY, width, height);
        // Rectangles of equal size, or an empty one, take the plain copy below. A 100 x 50 source
        // area going to 400 x 200 device pixels is scaled here.
        if (!from.rect.isEmpty() && !to.rect.isEmpty() && from.rect.size() != to.rect.size()) {
            // Both placements keep their flags false, so Fit scales but never mirrors, whatever
            // directions the two mappings have.
            Placement upright;
            upright.rect = from.rect;
            Placement target;
            target.rect = to.rect;
            // The monochrome conversion happens before scaling, on the original pixels.
            const QImage pixels = Fit(SourcePixels(s, from.rect, d), upright, target, d.state.stretchMode);
            return Transfer(d, to.rect, &pixels, rop) ? TRUE : FALSE;
        }
        const QRect area = BlitSourceRect(s, srcX, srcY, width, height, to.rect.size());
        QImage pixels = SourcePixels(s, area, d);
        return Transfer(d, to.rect, &pixels, rop) ? TRUE : FALSE;
    });
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop) {
    return BlockTransfer(dest, x, y, width, height, src, rop,
                         [&](DeviceContext& d, DeviceContext& s, const Placement& to) -> BOOL {
        const Placement from = DevicePlacement(s, srcX, srcY, srcWidth, srcHeight);
        // Unlike BitBlt, an empty source area is a failure, since there is nothing to stretch.
        if (from.rect.isEmpty()) {
            return FALSE;
        }
        // The real placements are passed on with their flags, so a negative extent on one side
        // only mirrors the picture, while negative extents on both sides cancel.
        const QImage pixels = Fit(SourcePixels(s, from.rect, d), from, to, d.state.stretchMode);
        return Transfer(d, to.rect, &pixels, rop) ? TRUE : FALSE;
    });
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    DeviceContext* d = Dc(dc);
    // There is no source DC to read from, so codes that need one are refused.
    if (!d || UsesSource(rop)) {
        return FALSE;
    }
    return Transfer(*d, DevicePlacement(*d, x, y, width, height).rect, nullptr, rop) ? TRUE : FALSE;
}

BOOL MaskBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
             HBITMAP mask, int maskX, int maskY, DWORD rop4) {
    DeviceContext* d = Dc(dest);
    if (!d) {
        return FALSE;
    }
    const DWORD fore = rop4 & 0x00FFFFFF;
    // Moves the top byte to the place where an operation index belongs. For 0xAACC0020 the
    // foreground is 0x00CC0020, a source copy, and the background 0x00AA0020, whose index 0xAA
    // leaves the destination as it is.
    const DWORD back = ((rop4 >> 8) & 0x00FF0000) | (rop4 & 0x0000FFFF);
    if (!mask) {
        return BitBlt(dest, x, y, width, height, src, srcX, srcY, fore);
    }
    auto* maskBitmap = LookupAs<BitmapObject>(mask, ObjectKind::Bitmap);
    if (!maskBitmap) {
        return FALSE;
    }
    const Placement to = DevicePlacement(*d, x, y, width, height);
    QImage pixels;
    // Either operation may need the source; only when neither does may `src` be null.
    if (UsesSource(fore) || UsesSource(back)) {
        DeviceContext* s = Dc(src);
        if (!s) {
            return FALSE;
        }
        pixels = SourcePixels(*s, QRect(s->ToDevicePoint(srcX, srcY), to.rect.size()), *d);
    }
    const QImage* maskImage = maskBitmap->surface->Image();
    // The mask is brought to the destination's size, without stretching, so that Transfer can
    // index both alike. maskX and maskY count mask pixels, and places beyond the mask stay black
    // and get the background operation.
    QImage maskPixels(to.rect.size(), QImage::Format_ARGB32_Premultiplied);
    maskPixels.fill(Qt::black);
    for (int my = 0; my < maskPixels.height(); ++my) {
        for (int mx = 0; mx < maskPixels.width(); ++mx) {
            const QPoint at(maskX + mx, maskY + my);
            if (maskImage->rect().contains(at)) {
                maskPixels.setPixel(mx, my, maskImage->pixel(at));
            }
        }
    }
    return Transfer(*d, to.rect, pixels.isNull() ? nullptr : &pixels, fore, &maskPixels, back)
               ? TRUE
               : FALSE;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage) {
    DeviceContext* d = Dc(dc);
    if (!d || !bits || !info) {
        return 0;
    }
    const QImage image = DibToImage(info, bits, usage, DcPalette(*d), startScan, scanLines);
    if (image.isNull()) {
        return 0;
    }
    const bool topDown = info->bmiHeader.biSize >= sizeof(BITMAPINFOHEADER) && info->bmiHeader.biHeight < 0;
    // The source rectangle's origin is the DIB's lower-left corner (upper-left when top-down).
    const int top = topDown ? srcY : image.height() - (srcY + static_cast<int>(height));
    // With a height of 10, srcY 2 and height 3, the bottom-up rectangle covers image rows 5 to 7.
    const QRect source(srcX, top, static_cast<int>(width), static_cast<int>(height));
    // Only the rows the caller supplied are drawn.
    const int bandTop = topDown ? static_cast<int>(startScan)
                                : image.height() - static_cast<int>(startScan + (scanLines ? scanLines : image.height()));
    // Exclusive end of the supplied rows. Bottom-up with a height of 10, startScan 2 and 2 lines,
    // the band is rows 6 and 7, so of source rows 5 to 7 only those two are drawn.
    const int bandBottom = bandTop + static_cast<int>(scanLines ? scanLines : image.height());
    QRect part = source.intersected(QRect(0, bandTop, image.width(), bandBottom - bandTop)).intersected(image.rect());
    if (part.isEmpty()) {
        return static_cast<int>(scanLines);
    }
    // Moves the destination by what was cut off, so each band lands where it would lie in the
    // whole picture: in that case one row down. The offset is in device pixels because this call
    // never scales.
    const QPoint destOrigin = d->ToDevicePoint(x, y) + (part.topLeft() - source.topLeft());
    const QImage pixels = image.copy(part);
    Transfer(*d, QRect(destOrigin, part.size()), &pixels, SRCCOPY);
    return static_cast<int>(scanLines ? scanLines : image.height());
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    DeviceContext* d = Dc(dc);
    if (!d || !info) {
        return GDI_ERROR;
    }
    const Placement to = DevicePlacement(*d, x, y, width, height);
    // Neither the bits nor the colour table are needed, so the DIB is not decoded at all.
    if (!UsesSource(rop)) {
        return Transfer(*d, to.rect, nullptr, rop) ? std::abs(srcHeight) : GDI_ERROR;
    }
    const QImage image = DibToImage(info, bits, usage, DcPalette(*d));
    if (image.isNull()) {
        return GDI_ERROR;
    }
    const bool topDown = info->bmiHeader.biSize >= sizeof(BITMAPINFOHEADER) && info->bmiHeader.biHeight < 0;
    // Bottom-up DIBs count the source y from their bottom row.
    Placement from;
    const int w = std::abs(srcWidth);
    const int h = std::abs(srcHeight);
    // A negative extent runs back from the source point: srcX 10 with width -4 covers columns 6 to
    // 9, and the flag below records the flip.
    const int left = srcWidth < 0 ? srcX + srcWidth : srcX;
    const int lowY = srcHeight < 0 ? srcY + srcHeight : srcY;
    // With a height of 10, srcY 0 and 4 rows, the bottom-up area starts at image row 6.
    const int top = topDown ? lowY : image.height() - (lowY + h);
    from.rect = QRect(left, top, w, h);
    from.mirrorX = srcWidth < 0;
    from.mirrorY = srcHeight < 0;
    if (from.rect.isEmpty()) {
        return GDI_ERROR;
    }
    // Has exactly the size of the requested area, so parts outside the DIB become black instead of
    // shifting or shrinking the picture.
    QImage source(from.rect.size(), QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::black);
    {
        // The inner block ends the painter before `source` is read again.
        QPainter p(&source);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), image, from.rect);
    }
    const QImage pixels = Fit(source, from, to, d->state.stretchMode);
    // Success is reported in source rows, not in rows of the destination.
    return Transfer(*d, to.rect, &pixels, rop) ? h : GDI_ERROR;
}
