/*
 * Wraps the GDI calls on one HDC in a class that puts back the objects it replaced. Most methods
 * pass Handle and their unpacked arguments to the global function of the same name, and the rect
 * and point overloads feed the plain integer ones. The SelectObject overloads for pens, brushes,
 * fonts, bitmaps and palettes save the first object replaced, so RestoreObjects can return the DC
 * to its starting selection. The subclasses obtain a DC in their constructor; their destructors
 * restore the objects, release the DC with the matching call and then clear Handle, in that order.
 */
#include "platform/owl/DC.h"

#include "platform/owl/GdiPrivate.h"
#include "platform/owl/Window.h"

#include <cstring>

namespace OWL::detail {
// Both are used only by the TPrintDC constructors: the first makes a DC from a PDF path and page
// size, the second from a printer the caller has set up.
HDC CreatePrinterDc(const std::string& pdfPath, int dpi, double widthMm, double heightMm);
HDC CreatePrinterDc(QPrinter& printer);
}

namespace OWL {

// The handle is borrowed: this class's destructor puts the objects back but does not release the
// DC.
TDC::TDC(HDC handle) : Handle(handle) {}

// For the subclasses that release their own DC, Handle is already null here and RestoreObjects
// returns at once. It does its work for a borrowed DC.
TDC::~TDC() { RestoreObjects(); }

// Stores the handle without releasing an earlier one. The subclasses call it once, in their
// constructor, and pair it with the release in their destructor.
void TDC::Attach(HDC handle) { Handle = handle; }

HWND TDC::GetWindow() const {
    // The lookup gives null for a handle it does not know, and the window is then null too.
    const detail::DeviceContext* dc = detail::LookupDc(Handle);
    return dc ? dc->window : nullptr;
}

// Only the first replaced object is kept. If a DC holds pen A and the program selects B and then
// C, the slot keeps A, and restoring goes straight back to A. A null result from a failed
// selection leaves the slot empty, so a later success can still fill it.
void TDC::Remember(HGDIOBJ previous, HGDIOBJ& slot) {
    if (!slot) {
        slot = previous;
    }
}

// The DC refers to the selected object rather than owning it, so the pen must stay alive until it
// is replaced or restored. The same holds for the brush, font and bitmap overloads.
void TDC::SelectObject(const TPen& pen) { Remember(::SelectObject(Handle, pen.GetHandle()), OrgPen); }
void TDC::SelectObject(const TBrush& brush) { Remember(::SelectObject(Handle, brush.GetHandle()), OrgBrush); }
void TDC::SelectObject(const TFont& font) { Remember(::SelectObject(Handle, font.GetHandle()), OrgFont); }
void TDC::SelectObject(const TBitmap& bitmap) {
    Remember(::SelectObject(Handle, bitmap.GetHandle()), OrgBitmap);
}
void TDC::SelectObject(const TPalette& palette, bool forceBackground) {
    HPALETTE previous = ::SelectPalette(Handle, palette, forceBackground);
    // The same first-only rule as Remember, written out because this slot is an HPALETTE and not
    // an HGDIOBJ.
    if (!OrgPalette) {
        OrgPalette = previous;
    }
}
// A region becomes the clip region and has no slot, so RestoreObjects does not undo it. Use
// RemoveClipRgn, or SaveDC and RestoreDC, for that.
void TDC::SelectObject(const TRegion& region) { ::SelectClipRgn(Handle, region); }

void TDC::SelectStockObject(int index) {
    // An index with no stock object leaves the DC and the slots untouched.
    HGDIOBJ stock = ::GetStockObject(index);
    if (!stock) {
        return;
    }
    HGDIOBJ previous = ::SelectObject(Handle, stock);
    // The index tells which kind of object was replaced, and so which slot takes it. A stock pen
    // or font added to GDI's list needs its own case here, or its predecessor would land in the
    // brush slot and RestoreBrush would select it.
    switch (index) {
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: Remember(previous, OrgPen); break;
    case SYSTEM_FONT:
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT: Remember(previous, OrgFont); break;
    // Palettes are restored through SelectPalette, so nothing is remembered here.
    case DEFAULT_PALETTE: break;
    // The remaining indexes are treated as brushes.
    default: Remember(previous, OrgBrush); break;
    }
}

// Clearing the slot after the restore makes a second call harmless and lets the next SelectObject
// remember a fresh original. The other Restore calls work the same way.
void TDC::RestorePen() {
    if (OrgPen) {
        ::SelectObject(Handle, OrgPen);
        OrgPen = nullptr;
    }
}
void TDC::RestoreBrush() {
    if (OrgBrush) {
        ::SelectObject(Handle, OrgBrush);
        OrgBrush = nullptr;
    }
}
void TDC::RestoreFont() {
    if (OrgFont) {
        ::SelectObject(Handle, OrgFont);
        OrgFont = nullptr;
    }
}
void TDC::RestoreBitmap() {
    if (OrgBitmap) {
        ::SelectObject(Handle, OrgBitmap);
        OrgBitmap = nullptr;
    }
}
void TDC::RestorePalette() {
    if (OrgPalette) {
        ::SelectPalette(Handle, OrgPalette, FALSE);
        OrgPalette = nullptr;
    }
}
// Must run while the DC still exists, which is why each subclass destructor calls it before
// releasing the handle. It can also be called in the middle of drawing, since the slots start
// again empty.
void TDC::RestoreObjects() {
    if (!Handle) {
        return;
    }
    RestorePen();
    RestoreBrush();
    RestoreFont();
    RestoreBitmap();
    RestorePalette();
}

HGDIOBJ TDC::GetCurrentObject(UINT objectType) const { return ::GetCurrentObject(Handle, objectType); }
int TDC::SaveDC() const { return ::SaveDC(Handle); }
// A negative number counts back from the newest save, so the header's default of -1 returns to the
// latest SaveDC.
bool TDC::RestoreDC(int savedDc) { return ::RestoreDC(Handle, savedDc); }
int TDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(Handle, index); }
UINT TDC::RealizePalette() { return ::RealizePalette(Handle); }
bool TDC::UpdateColors() { return ::UpdateColors(Handle); }

// The setters return the previous value, which a caller can keep and pass back later to undo the
// change.
TColor TDC::SetTextColor(const TColor& color) { return ::SetTextColor(Handle, color.GetValue()); }
TColor TDC::GetTextColor() const { return ::GetTextColor(Handle); }
TColor TDC::SetBkColor(const TColor& color) { return ::SetBkColor(Handle, color.GetValue()); }
TColor TDC::GetBkColor() const { return ::GetBkColor(Handle); }
int TDC::SetBkMode(int mode) { return ::SetBkMode(Handle, mode); }
int TDC::GetBkMode() const { return ::GetBkMode(Handle); }
int TDC::SetROP2(int rop2) { return ::SetROP2(Handle, rop2); }
int TDC::GetROP2() const { return ::GetROP2(Handle); }
UINT TDC::SetTextAlign(UINT align) { return ::SetTextAlign(Handle, align); }
UINT TDC::GetTextAlign() const { return ::GetTextAlign(Handle); }
int TDC::SetStretchBltMode(int mode) { return ::SetStretchBltMode(Handle, mode); }
int TDC::GetStretchBltMode() const { return ::GetStretchBltMode(Handle); }
int TDC::SetPolyFillMode(int mode) { return ::SetPolyFillMode(Handle, mode); }

int TDC::SetMapMode(int mode) { return ::SetMapMode(Handle, mode); }
int TDC::GetMapMode() const { return ::GetMapMode(Handle); }
// A null old, the header's default, means the caller does not want the previous origin. The other
// mapping setters follow the same pattern.
bool TDC::SetWindowOrg(const TPoint& origin, TPoint* old) {
    return ::SetWindowOrgEx(Handle, origin.x, origin.y, old);
}
bool TDC::SetWindowExt(const TSize& extent, TSize* old) {
    return ::SetWindowExtEx(Handle, extent.cx, extent.cy, old);
}
bool TDC::SetViewportOrg(const TPoint& origin, TPoint* old) {
    return ::SetViewportOrgEx(Handle, origin.x, origin.y, old);
}
bool TDC::SetViewportExt(const TSize& extent, TSize* old) {
    return ::SetViewportExtEx(Handle, extent.cx, extent.cy, old);
}
bool TDC::OffsetWindowOrg(const TPoint& delta, TPoint* old) {
    return ::OffsetWindowOrgEx(Handle, delta.x, delta.y, old);
}
bool TDC::OffsetViewportOrg(const TPoint& delta, TPoint* old) {
    return ::OffsetViewportOrgEx(Handle, delta.x, delta.y, old);
}
TPoint TDC::GetWindowOrg() const {
    TPoint p;
    ::GetWindowOrgEx(Handle, &p);
    return p;
}
TSize TDC::GetWindowExt() const {
    TSize s;
    ::GetWindowExtEx(Handle, &s);
    return s;
}
TPoint TDC::GetViewportOrg() const {
    TPoint p;
    ::GetViewportOrgEx(Handle, &p);
    return p;
}
TSize TDC::GetViewportExt() const {
    TSize s;
    ::GetViewportExtEx(Handle, &s);
    return s;
}
bool TDC::LPtoDP(TPoint* points, int count) const { return ::LPtoDP(Handle, points, count); }
bool TDC::DPtoLP(TPoint* points, int count) const { return ::DPtoLP(Handle, points, count); }
// Reads the rectangle as two consecutive points, left/top and right/bottom, and converts both in
// place. This relies on TRect holding its four coordinates in that order with nothing between
// them. A mapping that flips an axis can leave top greater than bottom.
bool TDC::LPtoDP(TRect& rect) const { return ::LPtoDP(Handle, reinterpret_cast<POINT*>(&rect), 2); }
bool TDC::DPtoLP(TRect& rect) const { return ::DPtoLP(Handle, reinterpret_cast<POINT*>(&rect), 2); }

bool TDC::MoveTo(int x, int y) { return ::MoveToEx(Handle, x, y, nullptr); }
bool TDC::MoveTo(const TPoint& point, TPoint* old) { return ::MoveToEx(Handle, point.x, point.y, old); }
TPoint TDC::GetCurrentPosition() const {
    TPoint p;
    ::GetCurrentPositionEx(Handle, &p);
    return p;
}
bool TDC::LineTo(int x, int y) { return ::LineTo(Handle, x, y); }
bool TDC::LineTo(const TPoint& point) { return ::LineTo(Handle, point.x, point.y); }
bool TDC::Polyline(const TPoint* points, int count) { return ::Polyline(Handle, points, count); }
bool TDC::Polygon(const TPoint* points, int count) { return ::Polygon(Handle, points, count); }
bool TDC::Rectangle(int left, int top, int right, int bottom) {
    return ::Rectangle(Handle, left, top, right, bottom);
}
bool TDC::Rectangle(const TRect& rect) { return Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
// Turns the size into the far corner: point (10, 20) with size (30, 40) gives the rectangle 10,
// 20, 40, 60.
bool TDC::Rectangle(const TPoint& point, const TSize& size) {
    return Rectangle(point.x, point.y, point.x + size.cx, point.y + size.cy);
}
bool TDC::Ellipse(int left, int top, int right, int bottom) {
    return ::Ellipse(Handle, left, top, right, bottom);
}
bool TDC::Ellipse(const TRect& rect) { return Ellipse(rect.left, rect.top, rect.right, rect.bottom); }
bool TDC::RoundRect(const TRect& rect, const TPoint& corner) {
    return ::RoundRect(Handle, rect.left, rect.top, rect.right, rect.bottom, corner.x, corner.y);
}
// GDI answers with an int here, so nonzero is turned into true.
bool TDC::FillRect(const TRect& rect, const TBrush& brush) { return ::FillRect(Handle, &rect, brush) != 0; }
bool TDC::FrameRect(const TRect& rect, const TBrush& brush) { return ::FrameRect(Handle, &rect, brush) != 0; }
bool TDC::InvertRect(const TRect& rect) { return ::InvertRect(Handle, &rect); }
bool TDC::FillRgn(const TRegion& region, const TBrush& brush) { return ::FillRgn(Handle, region, brush); }
TColor TDC::SetPixel(int x, int y, const TColor& color) { return ::SetPixel(Handle, x, y, color.GetValue()); }
TColor TDC::SetPixel(const TPoint& point, const TColor& color) { return SetPixel(point.x, point.y, color); }
TColor TDC::GetPixel(int x, int y) const { return ::GetPixel(Handle, x, y); }
TColor TDC::GetPixel(const TPoint& point) const { return GetPixel(point.x, point.y); }

bool TDC::TextOut(int x, int y, const char* text, int count) { return ::TextOut(Handle, x, y, text, count); }
bool TDC::TextOut(const TPoint& point, const char* text, int count) {
    return TextOut(point.x, point.y, text, count);
}
// Passes the string's own size instead of -1, so the length does not depend on finding a
// terminating zero.
bool TDC::TextOut(int x, int y, const std::string& text) {
    return TextOut(x, y, text.c_str(), static_cast<int>(text.size()));
}
bool TDC::ExtTextOut(int x, int y, UINT options, const TRect* rect, const char* text, int count,
                     const int* dx) {
    // GDI takes an unsigned length here, so a negative count has to be resolved first: "abc" with
    // -1 becomes 3. Null text gives length 0, which still allows a call that only fills the
    // rectangle through its options.
    const UINT length = text ? static_cast<UINT>(count < 0 ? std::strlen(text) : static_cast<std::size_t>(count)) : 0;
    return ::ExtTextOut(Handle, x, y, options, rect, text, length, dx);
}
// The caller's rectangle is const, so GDI gets a copy. DT_CALCRECT is masked out because it would
// measure into that copy and draw nothing; with the bit removed the text is drawn. To measure,
// pass a non-const TRect, which selects the overload below.
int TDC::DrawText(const char* text, int count, const TRect& rect, UINT format) {
    TRect copy = rect;
    return ::DrawText(Handle, text, count, &copy, format & ~DT_CALCRECT);
}
int TDC::DrawText(const char* text, int count, TRect& rect, UINT format) {
    return ::DrawText(Handle, text, count, &rect, format);
}
TSize TDC::GetTextExtent(const char* text, int count) const {
    TSize size;
    ::GetTextExtentPoint32(Handle, text, count, &size);
    return size;
}
TSize TDC::GetTextExtent(const std::string& text) const {
    return GetTextExtent(text.c_str(), static_cast<int>(text.size()));
}
bool TDC::GetTextMetrics(TEXTMETRIC& metrics) const { return ::GetTextMetrics(Handle, &metrics); }
int TDC::GetTextFace(int size, char* face) const { return ::GetTextFace(Handle, size, face); }

bool TDC::BitBlt(int x, int y, int width, int height, const TDC& src, int srcX, int srcY, DWORD rop) {
    return ::BitBlt(Handle, x, y, width, height, src.GetHDC(), srcX, srcY, rop);
}
// Only the size of dest matters for the source: the same width and height are read starting at
// srcPoint, without scaling.
bool TDC::BitBlt(const TRect& dest, const TDC& src, const TPoint& srcPoint, DWORD rop) {
    return BitBlt(dest.left, dest.top, dest.Width(), dest.Height(), src, srcPoint.x, srcPoint.y, rop);
}
bool TDC::StretchBlt(int x, int y, int width, int height, const TDC& src, int srcX, int srcY,
                     int srcWidth, int srcHeight, DWORD rop) {
    return ::StretchBlt(Handle, x, y, width, height, src.GetHDC(), srcX, srcY, srcWidth, srcHeight, rop);
}
bool TDC::StretchBlt(const TRect& dest, const TDC& src, const TRect& srcRect, DWORD rop) {
    return StretchBlt(dest.left, dest.top, dest.Width(), dest.Height(), src, srcRect.left, srcRect.top,
                      srcRect.Width(), srcRect.Height(), rop);
}
bool TDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    return ::PatBlt(Handle, x, y, width, height, rop);
}
bool TDC::PatBlt(const TRect& rect, DWORD rop) {
    return PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), rop);
}
// The rop4 value packs two raster operations, one for pixels where the mask bit is set and one for
// those where it is clear.
bool TDC::MaskBlt(const TRect& dest, const TDC& src, const TPoint& srcPoint, const TBitmap& mask,
                  const TPoint& maskPoint, DWORD rop4) {
    return ::MaskBlt(Handle, dest.left, dest.top, dest.Width(), dest.Height(), src.GetHDC(), srcPoint.x,
                     srcPoint.y, mask, maskPoint.x, maskPoint.y, rop4);
}
// The size of dest gives the extent copied one to one; StretchDIBits is the call that scales
// between two rectangles.
int TDC::SetDIBitsToDevice(const TRect& dest, const TPoint& src, UINT startScan, UINT scanLines,
                           const void* bits, const BITMAPINFO& info, UINT usage) {
    return ::SetDIBitsToDevice(Handle, dest.left, dest.top, static_cast<DWORD>(dest.Width()),
                               static_cast<DWORD>(dest.Height()), src.x, src.y, startScan, scanLines,
                               bits, &info, usage);
}
int TDC::StretchDIBits(const TRect& dest, const TRect& src, const void* bits, const BITMAPINFO& info,
                       UINT usage, DWORD rop) {
    return ::StretchDIBits(Handle, dest.left, dest.top, dest.Width(), dest.Height(), src.left, src.top,
                           src.Width(), src.Height(), bits, &info, usage, rop);
}

int TDC::SelectClipRgn(const TRegion& region) { return ::SelectClipRgn(Handle, region); }
// A null region removes the clipping altogether, whereas an empty region would clip everything
// away.
int TDC::RemoveClipRgn() { return ::SelectClipRgn(Handle, nullptr); }
int TDC::IntersectClipRect(const TRect& rect) {
    return ::IntersectClipRect(Handle, rect.left, rect.top, rect.right, rect.bottom);
}
int TDC::ExcludeClipRect(const TRect& rect) {
    return ::ExcludeClipRect(Handle, rect.left, rect.top, rect.right, rect.bottom);
}
int TDC::GetClipBox(TRect& rect) const { return ::GetClipBox(Handle, &rect); }
TRect TDC::GetClipBox() const {
    TRect rect;
    GetClipBox(rect);
    return rect;
}

// ---------------------------------------------------------------------------

TClientDC::TClientDC(HWND window) : Window(window) { Attach(::GetDC(window)); }

TClientDC::~TClientDC() {
    // The base destructor would come too late for this, because the DC has been given back by
    // then.
    RestoreObjects();
    ::ReleaseDC(Window, Handle);
    Handle = nullptr;
}

// BeginPaint fills Ps, which stays a member because EndPaint needs the same structure in the
// destructor. Callers can read the paint details from it in between.
TPaintDC::TPaintDC(HWND window) : Window(window) { Attach(::BeginPaint(window, &Ps)); }

TPaintDC::~TPaintDC() {
    RestoreObjects();
    ::EndPaint(Window, &Ps);
    Handle = nullptr;
}

TMemoryDC::TMemoryDC() { Attach(::CreateCompatibleDC(nullptr)); }

// Only compatibility is taken from dc: its selected objects and its pixels are not copied.
TMemoryDC::TMemoryDC(const TDC& dc) { Attach(::CreateCompatibleDC(dc.GetHDC())); }

TMemoryDC::TMemoryDC(const TBitmap& bitmap) {
    Attach(::CreateCompatibleDC(nullptr));
    // Selecting through the class remembers the bitmap the new DC started with, so the destructor
    // can take the caller's bitmap out again before DeleteDC. The bitmap must outlive this object
    // or be replaced first.
    SelectObject(bitmap);
}

TMemoryDC::~TMemoryDC() {
    RestoreObjects();
    ::DeleteDC(Handle);
    Handle = nullptr;
}

// A null window asks for the DC of the whole screen, and the destructor releases it with the same
// null.
TScreenDC::TScreenDC() { Attach(::GetDC(nullptr)); }

TScreenDC::~TScreenDC() {
    RestoreObjects();
    ::ReleaseDC(nullptr, Handle);
    Handle = nullptr;
}

TPrintDC::TPrintDC(const std::string& pdfPath, int dpi, double pageWidthMm, double pageHeightMm) {
    Attach(detail::CreatePrinterDc(pdfPath, dpi, pageWidthMm, pageHeightMm));
}

TPrintDC::TPrintDC(QPrinter& printer) { Attach(detail::CreatePrinterDc(printer)); }

// EndDoc runs whether or not the caller has ended the document, and it comes before DeleteDC
// because it needs the DC.
TPrintDC::~TPrintDC() {
    RestoreObjects();
    ::EndDoc(Handle);
    ::DeleteDC(Handle);
    Handle = nullptr;
}

// The strings are handed over as pointers in info, which itself lives only for this call.
int TPrintDC::StartDoc(const char* docName, const char* output) {
    DOCINFO info;
    info.lpszDocName = docName;
    info.lpszOutput = output;
    return ::StartDoc(Handle, &info);
}
int TPrintDC::StartPage() { return ::StartPage(Handle); }
int TPrintDC::EndPage() { return ::EndPage(Handle); }
int TPrintDC::EndDoc() { return ::EndDoc(Handle); }
int TPrintDC::AbortDoc() { return ::AbortDoc(Handle); }
// GDI returns the DC's handle on success and null on failure, which becomes the bool. Handle
// itself is left as it was.
bool TPrintDC::ResetDC(const DEVMODE& mode) { return ::ResetDC(Handle, &mode) != nullptr; }

} // namespace OWL
