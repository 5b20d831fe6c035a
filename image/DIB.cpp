/*
 * Moves a packed DIB between a file, a device bitmap and the screen through GDI. A constructor
 * fills hDIB by way of ReadFile or Capture, and the destructor frees it. Methods that read the
 * block lock it for the length of the call, find the colour table behind the 40-byte header and
 * the pixels behind the table, and hand both to GDI. DIBCopy and SetDIBitsPaint go through a
 * temporary device bitmap instead of drawing the DIB's pixels directly.
 */
#include "image/DIB.h"

#include "image/BitmapFile.h"
#include "image/ImageModule.h"

#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr DWORD kInfoHeaderSize = 40;

// The block locked while the object lives.
class LockedBlock {
public:
    // A null block, or one that cannot be locked, leaves Data() null, and callers test that before
    // they use Header() or Info(). The pointers hold only while this object lives, since a movable
    // block may move once it is unlocked.
    explicit LockedBlock(HGLOBAL block)
        : block_(block), data_(block ? static_cast<char*>(GlobalLock(block)) : nullptr) {}
    ~LockedBlock() {
        if (data_) {
            GlobalUnlock(block_);
        }
    }
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;

    char* Data() const { return data_; }
    const BITMAPINFOHEADER* Header() const {
        return reinterpret_cast<const BITMAPINFOHEADER*>(data_);
    }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(data_); }

private:
    HGLOBAL block_;
    char* data_;
};

const BITMAPINFOHEADER* AsHeader(const char* header) {
    return reinterpret_cast<const BITMAPINFOHEADER*>(header);
}

WORD NumColors(const char* header) {
    const BITMAPINFOHEADER* h = AsHeader(header);
    if (h->biSize != kInfoHeaderSize) {
        return 0;
    }
    // The colours-used field wins over the depth: an 8-bit image that names 16 colours has 16
    // entries, while one that leaves the field 0 has the full 256.
    if (h->biClrUsed != 0) {
        return static_cast<WORD>(h->biClrUsed);
    }
    switch (h->biBitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

// Gives the distance between header and pixels: 256 colours at four bytes each take 1024 bytes.
// For another header size NumColors returns 0, so the result is 0 as well.
WORD TableBytes(const char* header) {
    const WORD colours = NumColors(header);
    return static_cast<WORD>(AsHeader(header)->biSize == kInfoHeaderSize ? colours * 4
                                                                         : colours * 3);
}

// The whole content of a regular file; false when it cannot be opened.
// Throws std::bad_alloc when it does not fit in memory.
bool ReadWholeFile(const char* fileName, std::vector<BYTE>& bytes) {
    const int fd = ::open(fileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // st_size gives the length of the content for a regular file, so a directory or device is
    // turned away here, and ReadFile reports it as not found.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    // The descriptor has no owner object, so it is closed by hand before the exception goes on to
    // ReadFile, which turns it into the out-of-memory error.
    try {
        bytes.resize(static_cast<std::size_t>(info.st_size));
    } catch (...) {
        ::close(fd);
        throw;
    }
    std::size_t done = 0;
    // One read may deliver fewer bytes than asked for, so the next continues at `done`. End of
    // file or an error stops the loop with the bytes gathered so far, and PackBitmapFile judges
    // whether they make a bitmap.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(done); // a file that shrank while being read reads short
    return true;
}

// Selects the palette in the background into the DC and realises it;
// puts the previous one back on destruction. Does nothing without one.
class RealisedPalette {
public:
    RealisedPalette(HDC dc, HPALETTE palette) : dc_(dc) {
        if (palette) {
            // TRUE asks for a background palette: its colours are matched to those already in the
            // system palette where possible, instead of taking over from the active window.
            previous_ = SelectPalette(dc_, palette, TRUE);
            RealizePalette(dc_);
            selected_ = true;
        }
    }
    ~RealisedPalette() {
        if (selected_) {
            SelectPalette(dc_, previous_, TRUE);
        }
    }
    RealisedPalette(const RealisedPalette&) = delete;
    RealisedPalette& operator=(const RealisedPalette&) = delete;

private:
    HDC dc_;
    HPALETTE previous_ = nullptr;
    bool selected_ = false;
};

int Width(const RECT* r) {
    return r->right - r->left;
}
int Height(const RECT* r) {
    return r->bottom - r->top;
}

} // namespace

DIB::DIB(const char* fileName) {
    ReadFile(fileName);
}

DIB::DIB(HBITMAP bitmap, HPALETTE palette) {
    Capture(bitmap, palette);
}

DIB::~DIB() {
    if (hDIB) {
        // Gives back locks still counted on the block, so that it is unlocked when it is freed.
        while (GlobalFlags(hDIB) & GMEM_LOCKCOUNT) {
            GlobalUnlock(hDIB);
        }
        GlobalFree(hDIB);
    }
}

void DIB::ReadFile(const char* fileName) {
    UINT error = 0;
    {
        // The inner scope ends the wait cursor and releases the file's bytes before the error box
        // opens.
        clydib::WaitCursorScope wait;
        std::vector<BYTE> file;
        try {
            if (!fileName || !ReadWholeFile(fileName, file)) {
                error = clydib::kImageFileNotFound;
            } else {
                // Straight into the DIB's block: the image is held once.
                HGLOBAL packed = nullptr;
                error = clydib::PackBitmapFile(file.data(), file.size(), packed);
                // On error `packed` is null, so the DIB simply stays empty.
                hDIB = packed;
            }
        } catch (const std::bad_alloc&) {
            error = clydib::kImageOutOfMemory;
        }
    }
    if (error != 0) {
        clydib::ShowImageError(error, fileName);
    }
}

void DIB::Capture(HBITMAP bitmap, HPALETTE palette) {
    if (!bitmap) {
        return;
    }
    BITMAP bm;
    if (GetObject(bitmap, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
        return;
    }
    const int depth = bm.bmPlanes * bm.bmBitsPixel;
    BITMAPINFOHEADER header;
    header.biSize = kInfoHeaderSize;
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    // Picks the smallest of 1, 4 and 8 bits that holds the bitmap's depth, and 24 for anything
    // deeper: a 32-bit bitmap is captured at 24 bits, without a colour table.
    header.biBitCount = static_cast<WORD>(depth <= 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : 24);
    header.biCompression = BI_RGB;
    // Rows are rounded up to whole 32-bit units. Ten pixels at 24 bits are 240 bits; (240 + 31) /
    // 32 gives 8 units, so each row takes 32 bytes, two of them padding.
    header.biSizeImage = static_cast<DWORD>(
        static_cast<std::uint64_t>(header.biHeight) *
        (((static_cast<std::uint64_t>(header.biWidth) * header.biBitCount + 31) / 32) * 4));

    const std::size_t table = TableBytes(reinterpret_cast<const char*>(&header));
    HGLOBAL block = GlobalAlloc(GHND, kInfoHeaderSize + table + header.biSizeImage);
    if (!block) {
        return;
    }
    int rows = 0;
    {
        LockedBlock locked(block);
        // The header has to be in the block before GetDIBits runs, because GetDIBits reads the
        // wanted format from it and writes the colour table right behind it.
        std::memcpy(locked.Data(), &header, sizeof header);
        HDC screen = GetDC(nullptr);
        {
            RealisedPalette realised(screen, palette);
            rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(header.biHeight),
                             locked.Data() + kInfoHeaderSize + table,
                             reinterpret_cast<BITMAPINFO*>(locked.Data()), DIB_RGB_COLORS);
        }
        ReleaseDC(nullptr, screen);
    }
    // No rows means that GetDIBits failed. The block becomes the DIB's only after this test, so
    // until then it must be freed here.
    if (rows == 0) {
        GlobalFree(block);
        return;
    }
    hDIB = block;
}

int DIB::DIBWidth() const {
    LockedBlock block(hDIB);
    return block.Data() ? block.Header()->biWidth : 0;
}

int DIB::DIBHeight() const {
    LockedBlock block(hDIB);
    return block.Data() ? block.Header()->biHeight : 0;
}

WORD DIB::DIBNumColors() const {
    LockedBlock block(hDIB);
    return block.Data() ? NumColors(block.Data()) : 0;
}

WORD DIB::PaletteSize(const char* header) const {
    return TableBytes(header);
}

// Steps over the header and the table: 40 + 1024 = 1064 bytes for a 256-colour image, 40 for a
// 24-bit one without a table. The result points into the caller's block and is good only as long
// as that stays locked.
char* DIB::FindDIBBits(char* header) const {
    return header + AsHeader(header)->biSize + TableBytes(header);
}

const char* DIB::FindDIBBits(const char* header) const {
    return header + AsHeader(header)->biSize + TableBytes(header);
}

HPALETTE DIB::CreateDIBPalette() const {
    LockedBlock block(hDIB);
    if (!block.Data()) {
        return nullptr;
    }
    const WORD colours = NumColors(block.Data());
    if (colours == 0) {
        return nullptr;
    }
    HPALETTE palette = nullptr;
    try {
        // A LOGPALETTE is two words followed by its entries, each the size
        // of one entry: one spare entry holds the two words.
        static_assert(offsetof(LOGPALETTE, palPalEntry) == sizeof(PALETTEENTRY));
        // For 256 colours this makes 257 entries; colour i goes to storage[i + 1], which is the
        // same memory as palPalEntry[i].
        std::vector<PALETTEENTRY> storage(colours + 1u);
        auto* logPalette = reinterpret_cast<LOGPALETTE*>(storage.data());
        logPalette->palVersion = 0x300;
        logPalette->palNumEntries = colours;
        const auto* table = reinterpret_cast<const RGBQUAD*>(block.Data() + kInfoHeaderSize);
        for (WORD i = 0; i < colours; ++i) {
            PALETTEENTRY& entry = storage[i + 1u];
            // RGBQUAD starts with blue and PALETTEENTRY with red, so the colours are copied field
            // by field; a block copy would swap red and blue.
            entry.peRed = table[i].rgbRed;
            entry.peGreen = table[i].rgbGreen;
            entry.peBlue = table[i].rgbBlue;
            entry.peFlags = 0;
        }
        palette = CreatePalette(logPalette);
    } catch (const std::bad_alloc&) {
        palette = nullptr;
    }
    if (!palette) {
        clydib::ShowImageError(clydib::kCannotCreatePalette);
    }
    return palette;
}

HBITMAP DIB::DIBToBitmap(HPALETTE palette) const {
    LockedBlock block(hDIB);
    if (!block.Data()) {
        return nullptr;
    }
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = nullptr;
    {
        // The palette has to be realised while CreateDIBitmap matches the DIB's colours to the
        // screen. The inner scope puts the old palette back before the DC is released.
        RealisedPalette realised(screen, palette);
        bitmap = CreateDIBitmap(screen, block.Header(), CBM_INIT, FindDIBBits(block.Data()),
                                block.Info(), DIB_RGB_COLORS);
    }
    ReleaseDC(nullptr, screen);
    if (!bitmap) {
        clydib::ShowImageError(clydib::kCannotCreateImage);
    }
    return bitmap;
}

void DIB::DIBPaint(HDC dc, const RECT* dest, const RECT* src, HPALETTE palette) const {
    LockedBlock block(hDIB);
    if (!block.Data() || !dc || !dest || !src) {
        return;
    }
    RealisedPalette realised(dc, palette);
    // When shrinking, COLORONCOLOR drops the surplus rows and columns instead of combining their
    // bits, which would distort the colours.
    SetStretchBltMode(dc, COLORONCOLOR);
    // `src` counts rows from the top, so it is turned over by the height: with a height of 100 and
    // src->bottom at 30, srcY becomes 70.
    const int height = block.Header()->biHeight;
    const void* bits = FindDIBBits(block.Data());
    // Source rows count from the bottom of the bitmap.
    const int srcY = height - src->bottom;
    // Without scaling the pixels can be set directly. The scan lines passed are 0 up to the full
    // height, because `bits` holds the whole image and not just the source part.
    if (Width(dest) == Width(src) && Height(dest) == Height(src)) {
        SetDIBitsToDevice(dc, dest->left, dest->top, static_cast<DWORD>(Width(dest)),
                          static_cast<DWORD>(Height(dest)), src->left, srcY, 0,
                          static_cast<UINT>(height), bits, block.Info(), DIB_RGB_COLORS);
    } else {
        StretchDIBits(dc, dest->left, dest->top, Width(dest), Height(dest), src->left, srcY,
                      Width(src), Height(src), bits, block.Info(), DIB_RGB_COLORS, SRCCOPY);
    }
}

void DIB::DIBCopy(HDC dc, const RECT* dest, const RECT* src, HPALETTE palette) const {
    if (!hDIB || !dc || !dest || !src) {
        return;
    }
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) {
        return;
    }
    HBITMAP bitmap = DIBToBitmap(palette);
    if (bitmap) {
        HBITMAP previous = SelectObject(memory, bitmap);
        {
            RealisedPalette inMemory(memory, palette);
            RealisedPalette inDest(dc, palette);
            // The size comes from `dest` and only the corner from `src`: a 50 by 40 destination
            // with a source corner at (10, 20) copies 50 by 40 pixels from there. Rows are not
            // turned over, as BitBlt counts them from the top.
            BitBlt(dc, dest->left, dest->top, Width(dest), Height(dest), memory, src->left,
                   src->top, SRCCOPY);
        }
        // GDI does not delete a bitmap that is still selected into a DC, so the previous one goes
        // back first.
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
}

void DIB::DDBPaint(HDC dc, const RECT* dest, HBITMAP bitmap, const RECT* src,
                   HPALETTE palette) const {
    if (!dc || !dest || !bitmap || !src) {
        return;
    }
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) {
        return;
    }
    // The bitmap stays the caller's: it is selected for the drawing and taken out again below. GDI
    // lets a bitmap be selected into only one DC at a time, so it must not be in another one
    // during this call.
    HBITMAP previous = SelectObject(memory, bitmap);
    {
        RealisedPalette inMemory(memory, palette);
        RealisedPalette inDest(dc, palette);
        if (Width(dest) == Width(src) && Height(dest) == Height(src)) {
            BitBlt(dc, dest->left, dest->top, Width(dest), Height(dest), memory, src->left,
                   src->top, SRCCOPY);
        } else {
            SetStretchBltMode(dc, COLORONCOLOR);
            StretchBlt(dc, dest->left, dest->top, Width(dest), Height(dest), memory, src->left,
                       src->top, Width(src), Height(src), SRCCOPY);
        }
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
}

void DIB::SetDIBitsPaint(HDC dc, const RECT* dest, const RECT* src, HPALETTE palette) const {
    LockedBlock block(hDIB);
    if (!block.Data() || !dc) {
        return;
    }
    const int width = block.Header()->biWidth;
    const int height = block.Header()->biHeight;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    if (!bitmap) {
        clydib::ShowImageError(clydib::kCannotCreateImage);
        return;
    }
    // SetDIBits needs a bitmap that is not selected into a DC, so the pixels are filled in before
    // DDBPaint selects it. DDBPaint also makes the null checks for `dest` and `src`.
    if (SetDIBits(dc, bitmap, 0, static_cast<UINT>(height), FindDIBBits(block.Data()), block.Info(),
                  DIB_RGB_COLORS) == 0) {
        clydib::ShowImageError(clydib::kCannotDisplayImage);
    } else {
        DDBPaint(dc, dest, bitmap, src, palette);
    }
    DeleteObject(bitmap);
}
