/*
 * Wraps GDI handles in C++ objects whose lifetime decides when the handle is deleted. A
 * constructor either passes a caller's handle to the base with an ownership flag, or calls a GDI
 * create function and hands the result to Adopt. Failure throws nothing: a null handle is stored,
 * so IsValid has to be checked after construction. Queries ask GDI afresh instead of caching, and
 * region operators change the GDI region behind the handle, which itself stays the same.
 */
#include "platform/owl/GdiObjects.h"

#include "platform/owl/DC.h"
#include "platform/owl/Module.h"

namespace OWL {

TGdiObject::TGdiObject(HGDIOBJ handle, TAutoDelete autoDelete)
    : Handle(handle), ShouldDelete(autoDelete == AutoDelete) {}

TGdiObject::~TGdiObject() {
    // A failed create leaves a null handle and a borrowed one clears ShouldDelete; neither may
    // reach DeleteObject.
    if (Handle && ShouldDelete) {
        ::DeleteObject(Handle);
    }
}

// Overwrites Handle without deleting an earlier one, so call it only while the object holds none,
// as the constructors do. Null is accepted and marks a failed create.
void TGdiObject::Adopt(HGDIOBJ handle) {
    Handle = handle;
    ShouldDelete = true;
}

// ---------------------------------------------------------------------------

TPen::TPen(HPEN handle, TAutoDelete autoDelete) : TGdiObject(handle, autoDelete) {}

TPen::TPen(const TColor& color, int width, int style) {
    // CreatePen takes style, width, colour: the reverse of this constructor's order.
    Adopt(::CreatePen(style, width, color.GetValue()));
}

TPen::TPen(const LOGPEN& logPen) { Adopt(::CreatePenIndirect(&logPen)); }

bool TPen::GetObject(LOGPEN& logPen) const {
    // GDI returns the number of bytes written, so only a completely filled structure counts as
    // success. The :: is needed because the member hides the GDI function.
    return ::GetObject(Handle, sizeof logPen, &logPen) == sizeof logPen;
}

// ---------------------------------------------------------------------------

TBrush::TBrush(HBRUSH handle, TAutoDelete autoDelete) : TGdiObject(handle, autoDelete) {}

TBrush::TBrush(const TColor& color) { Adopt(::CreateSolidBrush(color.GetValue())); }

TBrush::TBrush(const TColor& color, int hatchStyle) {
    Adopt(::CreateHatchBrush(hatchStyle, color.GetValue()));
}

TBrush::TBrush(const TBitmap& pattern) { Adopt(::CreatePatternBrush(pattern)); }

TBrush::TBrush(const LOGBRUSH& logBrush) { Adopt(::CreateBrushIndirect(&logBrush)); }

bool TBrush::GetObject(LOGBRUSH& logBrush) const {
    return ::GetObject(Handle, sizeof logBrush, &logBrush) == sizeof logBrush;
}

// ---------------------------------------------------------------------------

TFont::TFont(HFONT handle, TAutoDelete autoDelete) : TGdiObject(handle, autoDelete) {}

TFont::TFont(const char* facename, int height, int width, int escapement, int orientation,
             int weight, BYTE pitchAndFamily, BYTE italic, BYTE underline, BYTE strikeout,
             BYTE charSet, BYTE outputPrecision, BYTE clipPrecision, BYTE quality) {
    // pitchAndFamily moves from before italic to the end, next to the face name. The neighbouring
    // arguments are all BYTE, so a swapped pair would still compile.
    Adopt(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeout,
                       charSet, outputPrecision, clipPrecision, quality, pitchAndFamily, facename));
}

TFont::TFont(const LOGFONT& logFont) { Adopt(::CreateFontIndirect(&logFont)); }

bool TFont::GetObject(LOGFONT& logFont) const {
    return ::GetObject(Handle, sizeof logFont, &logFont) == sizeof logFont;
}

int TFont::GetHeight() const {
    LOGFONT log{};
    // The sign is kept: a font made with height -12 gives -12. A result of 0 can mean the default
    // height or a failed query.
    return GetObject(log) ? log.lfHeight : 0;
}

// ---------------------------------------------------------------------------

TBitmap::TBitmap(HBITMAP handle, TAutoDelete autoDelete) : TGdiObject(handle, autoDelete) {}

TBitmap::TBitmap(int width, int height, BYTE planes, BYTE bitCount, const void* bits) {
    Adopt(::CreateBitmap(width, height, planes, bitCount, bits));
}

// The unnamed last parameter has no effect on the bitmap made.
TBitmap::TBitmap(const TDC& dc, int width, int height, bool) {
    Adopt(::CreateCompatibleBitmap(dc.GetHDC(), width, height));
}

TBitmap::TBitmap(const TModule& module, UINT resId) { Adopt(module.LoadBitmap(static_cast<int>(resId))); }

bool TBitmap::GetObject(BITMAP& bitmap) const {
    return ::GetObject(Handle, sizeof bitmap, &bitmap) == sizeof bitmap;
}

int TBitmap::Width() const {
    BITMAP b;
    // b is uninitialised, so its fields may be read only after GetObject succeeds.
    return GetObject(b) ? b.bmWidth : 0;
}

int TBitmap::Height() const {
    BITMAP b;
    return GetObject(b) ? b.bmHeight : 0;
}

int TBitmap::Planes() const {
    BITMAP b;
    return GetObject(b) ? b.bmPlanes : 0;
}

int TBitmap::BitsPixel() const {
    BITMAP b;
    return GetObject(b) ? b.bmBitsPixel : 0;
}

// ---------------------------------------------------------------------------

TRegion::TRegion() { Adopt(::CreateRectRgn(0, 0, 0, 0)); }

TRegion::TRegion(HRGN handle, TAutoDelete autoDelete) : TGdiObject(handle, autoDelete) {}

TRegion::TRegion(const TRect& rect) { Adopt(::CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom)); }

// The base class can't be copied, so it starts empty and gets a new region. CombineRgn needs an
// existing destination, hence the empty rectangle first; RGN_COPY uses one source, hence the
// nullptr. The copy owns its handle even when other only borrows.
TRegion::TRegion(const TRegion& other) : TGdiObject() {
    Adopt(::CreateRectRgn(0, 0, 0, 0));
    ::CombineRgn(*this, other, nullptr, RGN_COPY);
}

bool TRegion::Contains(const TPoint& point) const { return ::PtInRegion(*this, point.x, point.y); }

int TRegion::GetRgnBox(TRect& box) const { return ::GetRgnBox(*this, &box); }

// Drops the region type, so use the other overload to tell an empty region from a failed call.
TRect TRegion::GetRgnBox() const {
    TRect box;
    GetRgnBox(box);
    return box;
}

// The region is both source and destination, which CombineRgn allows. With a borrowed handle, the
// owner's region changes too.
TRegion& TRegion::operator+=(const TRegion& other) {
    ::CombineRgn(*this, *this, other, RGN_OR);
    return *this;
}

TRegion& TRegion::operator&=(const TRegion& other) {
    ::CombineRgn(*this, *this, other, RGN_AND);
    return *this;
}

// Order matters: other's area is removed from this region, not the reverse.
TRegion& TRegion::operator-=(const TRegion& other) {
    ::CombineRgn(*this, *this, other, RGN_DIFF);
    return *this;
}

// Keeps the area covered by exactly one of the two, so combining a region with itself empties it.
TRegion& TRegion::operator^=(const TRegion& other) {
    ::CombineRgn(*this, *this, other, RGN_XOR);
    return *this;
}

TRegion& TRegion::operator+=(const TSize& delta) {
    ::OffsetRgn(*this, delta.cx, delta.cy);
    return *this;
}

// ---------------------------------------------------------------------------

TPalette::TPalette(HPALETTE handle, TAutoDelete autoDelete) : TGdiObject(handle, autoDelete) {}

TPalette::TPalette(const LOGPALETTE* logPalette) { Adopt(::CreatePalette(logPalette)); }

int TPalette::GetNumEntries() const {
    // For a palette GetObject writes just a WORD entry count, not a structure, so any nonzero
    // result is success.
    WORD count = 0;
    return ::GetObject(Handle, sizeof count, &count) ? count : 0;
}

// The caller must provide room for count entries.
UINT TPalette::GetPaletteEntries(WORD start, WORD count, PALETTEENTRY* entries) const {
    return ::GetPaletteEntries(*this, start, count, entries);
}

UINT TPalette::GetNearestPaletteIndex(const TColor& color) const {
    return ::GetNearestPaletteIndex(*this, color.GetValue());
}

} // namespace OWL
