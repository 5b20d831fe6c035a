/*
 * Carries the Windows clipboard calls over to QClipboard, with one ClipboardState shared by all
 * callers. Reading, writing and emptying need a successful OpenClipboard first. Reads build new
 * blocks or bitmaps and record them in that state, and CloseClipboard frees them; writes convert
 * the caller's data for Qt and free it once that has worked. TClipboard wraps these calls and
 * remembers whether its own opening succeeded.
 */
#include "platform/owl/Clipboard.h"

#include "platform/owl/ClipboardContent.h"
#include "platform/owl/GdiPrivate.h"
#include "platform/owl/QtText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>
#include <vector>

using namespace OWL::detail;

namespace {

struct ClipboardState {
    bool open = false;
    HWND owner = nullptr;
    // Data handed out by GetClipboardData, freed when the clipboard closes.
    std::vector<HGLOBAL> handedOut;
    // Kept apart from the blocks because bitmaps are released with DeleteObject, not GlobalFree.
    std::vector<HBITMAP> bitmapsOut;
};

ClipboardState& State() {
    static ClipboardState state;
    return state;
}

QClipboard* Board() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Null without a GUI application. OpenClipboard refuses in that case, which is why the calls
    // that demand an open clipboard use the result unchecked.
    return app ? QGuiApplication::clipboard() : nullptr;
}

// The clipboard's image as a packed DIB (24 bits per pixel) in a new block.
HGLOBAL ImageToPackedDib(const QImage& image) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = image.width();
    header.biHeight = image.height();
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // DIB rows are padded to 4 bytes: a 3 by 2 picture has rows of 9 bytes stored as 12, so 24
    // bytes follow the 40-byte header.
    header.biSizeImage = DibRowBytes(image.width(), 24) * static_cast<DWORD>(image.height());
    HGLOBAL block = GlobalAlloc(GHND, sizeof header + header.biSizeImage);
    auto* data = static_cast<BYTE*>(GlobalLock(block));
    if (!data) {
        GlobalFree(block);
        return nullptr;
    }
    // The header must be in place first, since ImageToDib receives it through the block. At 24
    // bits there is no colour table, so the pixels follow directly.
    std::memcpy(data, &header, sizeof header);
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ImageToDib(pixels, 32, 0, static_cast<UINT>(image.height()), data + sizeof header,
               reinterpret_cast<BITMAPINFO*>(data));
    GlobalUnlock(block);
    return block;
}

} // namespace

BOOL OpenClipboard(HWND owner) {
    ClipboardState& s = State();
    // Openings do not nest: a second one fails even for the same owner.
    if (s.open || !Board()) {
        return FALSE;
    }
    s.open = true;
    s.owner = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    ClipboardState& s = State();
    if (!s.open) {
        return FALSE;
    }
    // Every handle GetClipboardData returned in this session ends here. The lists are cleared
    // afterwards so that the next close does not free them again.
    for (HGLOBAL block : s.handedOut) {
        GlobalFree(block);
    }
    for (HBITMAP bitmap : s.bitmapsOut) {
        DeleteObject(bitmap);
    }
    s.handedOut.clear();
    s.bitmapsOut.clear();
    s.open = false;
    s.owner = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!State().open) {
        return FALSE;
    }
    // Only Qt's contents go; data already handed out lives on until the clipboard is closed.
    Board()->clear();
    return TRUE;
}

// Each failure returns before the data is freed, leaving it with the caller. On success the
// returned handle is merely a sign of that, as its object has already been released.
HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (!State().open || !data) {
        return nullptr;
    }
    QClipboard* board = Board();
    switch (format) {
    case CF_TEXT: {
        auto block = static_cast<HGLOBAL>(data);
        const std::size_t size = GlobalSize(block);
        const auto* text = static_cast<const char*>(GlobalLock(block));
        if (!text) {
            return nullptr;
        }
        // The search for the terminating zero stops at the block's end, so text without one is
        // taken whole. A block of 8 bytes starting with "abc" and a zero gives length 3.
        const std::size_t length = strnlen(text, size);
        board->setText(FromCp1252(text, static_cast<int>(length)));
        GlobalUnlock(block);
        GlobalFree(block);
        return data;
    }
    case CF_DIB: {
        auto block = static_cast<HGLOBAL>(data);
        const std::size_t size = GlobalSize(block);
        const auto* dib = static_cast<const BYTE*>(GlobalLock(block));
        // The DIB is read while the block is locked; a failed lock passes size 0.
        const QImage image = PackedDibToImage(dib, dib ? size : 0);
        GlobalUnlock(block);
        if (image.isNull()) {
            return nullptr;
        }
        board->setImage(image.convertToFormat(QImage::Format_RGB32));
        GlobalFree(block);
        return data;
    }
    case CF_BITMAP: {
        auto bitmap = static_cast<HBITMAP>(data);
        // A handle that is not a bitmap is turned down here, before anything is placed on the
        // clipboard.
        auto* object = LookupAs<BitmapObject>(bitmap, ObjectKind::Bitmap);
        if (!object) {
            return nullptr;
        }
        board->setImage(object->surface->Image()->convertToFormat(QImage::Format_RGB32));
        DeleteObject(bitmap);
        return data;
    }
    default: return nullptr;
    }
}

HANDLE GetClipboardData(UINT format) {
    ClipboardState& s = State();
    if (!s.open) {
        return nullptr;
    }
    QClipboard* board = Board();
    const QMimeData* mime = board->mimeData();
    switch (format) {
    case CF_TEXT: {
        if (!mime || !mime->hasText()) {
            return nullptr;
        }
        const std::string text = ClipboardText(*mime);
        // One byte more for the terminating zero: "abc" takes 4 bytes, an empty text 1.
        HGLOBAL block = GlobalAlloc(GHND, text.size() + 1);
        if (auto* data = static_cast<char*>(GlobalLock(block))) {
            std::memcpy(data, text.c_str(), text.size() + 1);
            GlobalUnlock(block);
        }
        s.handedOut.push_back(block);
        return block;
    }
    case CF_DIB: {
        const QImage image = mime ? ClipboardPicture(*mime) : QImage();
        if (image.isNull()) {
            return nullptr;
        }
        HGLOBAL block = ImageToPackedDib(image);
        if (block) {
            s.handedOut.push_back(block);
        }
        return block;
    }
    case CF_BITMAP: {
        const QImage picture = mime ? ClipboardPicture(*mime) : QImage();
        if (picture.isNull()) {
            return nullptr;
        }
        // Converted beforehand because the picture becomes the surface's image as it stands;
        // CreateBitmap is given no pixels.
        const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        HBITMAP bitmap = CreateBitmap(image.width(), image.height(), 1, 32, nullptr);
        if (auto* object = LookupAs<BitmapObject>(bitmap, ObjectKind::Bitmap)) {
            *object->surface->Image() = image;
        }
        s.bitmapsOut.push_back(bitmap);
        return bitmap;
    }
    default: return nullptr;
    }
}

// Works without opening the clipboard, hence its own check of the board. For pictures TRUE is no
// promise: only format names are looked at, and GetClipboardData still returns null when decoding
// fails or the size limit is passed.
BOOL IsClipboardFormatAvailable(UINT format) {
    QClipboard* board = Board();
    const QMimeData* mime = board ? board->mimeData() : nullptr;
    if (!mime) {
        return FALSE;
    }
    switch (format) {
    case CF_TEXT: return mime->hasText() ? TRUE : FALSE;
    case CF_DIB:
    case CF_BITMAP: return HasPicture(*mime) ? TRUE : FALSE;
    default: return FALSE;
    }
}

namespace OWL {

TClipboard::TClipboard(HWND owner) : Open(::OpenClipboard(owner) != FALSE) {}

TClipboard::~TClipboard() { CloseClipboard(); }

bool TClipboard::EmptyClipboard() { return Open && ::EmptyClipboard(); }

HANDLE TClipboard::SetClipboardData(UINT format, HANDLE data) {
    // The leading :: matters: without it the member would call itself.
    return Open ? ::SetClipboardData(format, data) : nullptr;
}

HANDLE TClipboard::GetClipboardData(UINT format) const { return Open ? ::GetClipboardData(format) : nullptr; }

bool TClipboard::IsClipboardFormatAvailable(UINT format) const { return ::IsClipboardFormatAvailable(format); }

void TClipboard::CloseClipboard() {
    // An object whose opening failed must not close the clipboard under its present holder.
    // Clearing Open also makes the destructor harmless after an explicit close.
    if (Open) {
        ::CloseClipboard();
        Open = false;
    }
}

} // namespace OWL
