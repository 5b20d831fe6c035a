/*
 * Moves a FreeImage bitmap to and from packed DIB blocks, the clipboard, device contexts and
 * device bitmaps. Outgoing paths first pass the image through PlainCopy, which yields a depth a
 * packed DIB can carry, and then PackedHeader, which builds the header and colour table that
 * describe the rows. Incoming paths build a complete new FIBITMAP and hand it to fipImage's
 * assignment only once the reading has succeeded, so a failure leaves the current image as it was.
 * Window capture renders into a device bitmap and then takes the device bitmap path.
 */
#include "platform/freeimage/fipWinImage.h"

#include "platform/freeimage/PackedDib.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/Window.h"
#include "platform/owl/WindowPicture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Must equal sizeof(BITMAPINFOHEADER): PackedHeader copies the whole structure and places the
// colour table straight after it.
constexpr DWORD kInfoHeaderSize = 40;

// A FreeImage bitmap that is unloaded when the holder goes.
struct Unloader {
    void operator()(FIBITMAP* dib) const { FreeImage_Unload(dib); }
};
using BitmapHolder = std::unique_ptr<FIBITMAP, Unloader>;

// The image in a form a packed DIB can carry directly: `dib` itself when it
// is a plain bitmap (returned holder empty), else a converted copy.
BitmapHolder PlainCopy(FIBITMAP* dib, FIBITMAP*& plain) {
    // Callers test `plain`, not the holder: an empty holder with `plain` equal to `dib` means no
    // copy was needed, while a null `plain` means the conversion failed. The holder must outlive
    // the use of `plain`, since it owns the copy.
    plain = dib;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    if (type == FIT_BITMAP && freeimage::IsPlainDibDepth(FreeImage_GetBPP(dib))) {
        return nullptr;
    }
    FIBITMAP* converted = nullptr;
    switch (type) {
    case FIT_BITMAP:
    case FIT_RGB16:
    case FIT_RGBA16:
        converted = FreeImage_ConvertTo24Bits(dib);
        break;
    case FIT_RGBF:
    case FIT_RGBAF:
        // Float channels have no fixed upper limit, so tone mapping compresses their range into 8
        // bits per channel.
        converted = FreeImage_ToneMapping(dib, FITMO_DRAGO03);
        break;
    default:
        // TRUE scales the values linearly from the image's own minimum and maximum to 0..255
        // rather than clamping them.
        converted = FreeImage_ConvertToStandardType(dib, TRUE);
        break;
    }
    plain = converted;
    return BitmapHolder(converted);
}

// Header and colour table of a plain bitmap as a packed DIB begins.
std::vector<BYTE> PackedHeader(FIBITMAP* dib) {
    const unsigned colours = FreeImage_GetColorsUsed(dib);
    const unsigned width = FreeImage_GetWidth(dib);
    const unsigned height = FreeImage_GetHeight(dib);
    const unsigned bpp = FreeImage_GetBPP(dib);
    BITMAPINFOHEADER header;
    header.biSize = kInfoHeaderSize;
    header.biWidth = static_cast<LONG>(width);
    // A positive height marks the rows as bottom-up, which is also FreeImage's order, so rows are
    // copied without flipping.
    header.biHeight = static_cast<LONG>(height);
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bpp);
    header.biCompression = BI_RGB;
    header.biSizeImage = DibRowBytes(header.biWidth, header.biBitCount) * height;
    header.biXPelsPerMeter = static_cast<LONG>(FreeImage_GetDotsPerMeterX(dib));
    header.biYPelsPerMeter = static_cast<LONG>(FreeImage_GetDotsPerMeterY(dib));
    header.biClrUsed = colours;
    header.biClrImportant = 0;
    // An 8-bit image with 256 colours gives 40 + 256 * 4 = 1064 bytes; one without a palette gives
    // just the 40-byte header.
    std::vector<BYTE> out(kInfoHeaderSize + colours * sizeof(RGBQUAD));
    std::memcpy(out.data(), &header, sizeof header);
    if (colours > 0) {
        std::memcpy(out.data() + kInfoHeaderSize, FreeImage_GetPalette(dib),
                    colours * sizeof(RGBQUAD));
    }
    return out;
}

// The block locked while the object lives.
class LockedBlock {
public:
    explicit LockedBlock(HGLOBAL block)
        : block_(block), data_(static_cast<BYTE*>(GlobalLock(block))) {}
    ~LockedBlock() {
        // A failed lock leaves `data_` null, and a lock that was not taken must not be released.
        if (data_) {
            GlobalUnlock(block_);
        }
    }
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;
    BYTE* Data() const { return data_; }

private:
    HGLOBAL block_;
    BYTE* data_;
};

} // namespace

fipWinImage::fipWinImage(FREE_IMAGE_TYPE imageType, unsigned width, unsigned height, unsigned bpp)
    : fipImage(imageType, width, height, bpp) {}

fipWinImage::~fipWinImage() = default;

HANDLE fipWinImage::copyToHandle() const {
    if (!isValid()) {
        return nullptr;
    }
    FIBITMAP* plain = nullptr;
    const BitmapHolder converted = PlainCopy(_dib, plain);
    if (!plain) {
        return nullptr;
    }
    const std::vector<BYTE> header = PackedHeader(plain);
    const unsigned height = FreeImage_GetHeight(plain);
    const std::size_t stride = DibRowBytes(static_cast<LONG>(FreeImage_GetWidth(plain)),
                                           static_cast<WORD>(FreeImage_GetBPP(plain)));
    // GHND makes the block movable, as the clipboard requires, and zero-filled, so row bytes not
    // copied below stay zero.
    HGLOBAL block = GlobalAlloc(GHND, header.size() + stride * height);
    if (!block) {
        return nullptr;
    }
    {
        // The inner scope ends the lock before the handle is returned, so the caller receives it
        // unlocked.
        LockedBlock locked(block);
        std::memcpy(locked.Data(), header.data(), header.size());
        BYTE* bits = locked.Data() + header.size();
        // The shorter of the two row lengths keeps each copy inside both the source row and the
        // destination row.
        const std::size_t rowBytes = std::min<std::size_t>(stride, FreeImage_GetPitch(plain));
        for (unsigned y = 0; y < height; ++y) {
            std::memcpy(bits + y * stride, FreeImage_GetScanLine(plain, static_cast<int>(y)),
                        rowBytes);
        }
    }
    return block;
}

BOOL fipWinImage::copyFromHandle(HANDLE hMem) {
    auto block = static_cast<HGLOBAL>(hMem);
    const std::size_t size = GlobalSize(block);
    LockedBlock locked(block);
    if (!locked.Data()) {
        return FALSE;
    }
    FIBITMAP* dib = freeimage::BitmapFromPackedDib(locked.Data(), size);
    if (!dib) {
        return FALSE;
    }
    fipImage::operator=(dib); // takes ownership
    return TRUE;
}

BOOL fipWinImage::copyToClipboard(HWND hWndNewOwner) const {
    HANDLE data = copyToHandle();
    if (!data) {
        return FALSE;
    }
    BOOL done = FALSE;
    if (OpenClipboard(hWndNewOwner)) {
        // After a successful SetClipboardData the system owns the block, so it is freed below only
        // when `done` is still FALSE.
        if (EmptyClipboard() && SetClipboardData(CF_DIB, data)) {
            done = TRUE;
        }
        CloseClipboard();
    }
    if (!done) {
        GlobalFree(static_cast<HGLOBAL>(data));
    }
    return done;
}

void fipWinImage::draw(HDC hDC, RECT& rcDest) const {
    if (!isValid() || !hDC) {
        return;
    }
    FIBITMAP* plain = nullptr;
    const BitmapHolder converted = PlainCopy(_dib, plain);
    if (!plain) {
        return;
    }
    const std::vector<BYTE> header = PackedHeader(plain);
    // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining them.
    SetStretchBltMode(hDC, COLORONCOLOR);
    // The rectangle's right and bottom are exclusive: left 10 and right 110 draw 100 units wide.
    StretchDIBits(hDC, rcDest.left, rcDest.top, rcDest.right - rcDest.left,
                  rcDest.bottom - rcDest.top, 0, 0, static_cast<int>(FreeImage_GetWidth(plain)),
                  static_cast<int>(FreeImage_GetHeight(plain)), FreeImage_GetBits(plain),
                  reinterpret_cast<const BITMAPINFO*>(header.data()), DIB_RGB_COLORS, SRCCOPY);
}

BOOL fipWinImage::copyFromBitmap(HBITMAP hbmp) {
    BITMAP bm;
    if (!hbmp || GetObject(hbmp, sizeof bm, &bm) != sizeof bm || bm.bmWidth <= 0 ||
        bm.bmHeight <= 0) {
        return FALSE;
    }
    // The depth asked of GetDIBits, which converts as needed: a 16-bit bitmap is read as 24-bit.
    const unsigned bpp = freeimage::IsPlainDibDepth(bm.bmBitsPixel) ? bm.bmBitsPixel : 24;
    BitmapHolder dib(FreeImage_Allocate(bm.bmWidth, bm.bmHeight, static_cast<int>(bpp)));
    if (!dib) {
        return FALSE;
    }
    // GetDIBits clears the header's colour counts, which FreeImage keeps its
    // palette size in: put them back afterwards.
    BITMAPINFOHEADER* header = FreeImage_GetInfoHeader(dib.get());
    const DWORD coloursUsed = header->biClrUsed;
    const DWORD coloursImportant = header->biClrImportant;
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, hbmp, 0, static_cast<UINT>(bm.bmHeight),
                               FreeImage_GetBits(dib.get()), FreeImage_GetInfo(dib.get()),
                               DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    header->biClrUsed = coloursUsed;
    header->biClrImportant = coloursImportant;
    if (rows != bm.bmHeight) {
        return FALSE;
    }
    if (bpp == 32) {
        // Device bitmaps are opaque; their fourth byte is no alpha value.
        for (unsigned y = 0; y < FreeImage_GetHeight(dib.get()); ++y) {
            BYTE* pixel = FreeImage_GetScanLine(dib.get(), static_cast<int>(y));
            for (unsigned x = 0; x < FreeImage_GetWidth(dib.get()); ++x, pixel += 4) {
                pixel[FI_RGBA_ALPHA] = 0xFF;
            }
        }
    }
    fipImage::operator=(dib.release()); // takes ownership
    return TRUE;
}

BOOL fipWinImage::captureWindow(HWND /*hWndApplicationWindow*/, HWND hWndSelectedWindow) {
    RECT rect{};
    if (!IsWindow(hWndSelectedWindow) || !GetWindowRect(hWndSelectedWindow, &rect) ||
        rect.right <= rect.left || rect.bottom <= rect.top) {
        return FALSE;
    }
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made from the screen DC because a new memory DC holds a 1x1 monochrome bitmap, and a bitmap
    // compatible with that would be monochrome.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, rect.right - rect.left, rect.bottom - rect.top);
    ReleaseDC(nullptr, screen);
    BOOL done = FALSE;
    if (memory && bitmap) {
        HBITMAP previous = SelectObject(memory, bitmap);
        const BOOL printed = PrintWindow(hWndSelectedWindow, memory, 0);
        // GetDIBits requires that the bitmap not be selected into a DC, so the old one goes back
        // before copyFromBitmap reads it.
        SelectObject(memory, previous);
        done = printed && copyFromBitmap(bitmap);
    }
    if (bitmap) {
        DeleteObject(bitmap);
    }
    if (memory) {
        DeleteDC(memory);
    }
    return done;
}
