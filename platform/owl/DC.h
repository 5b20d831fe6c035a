#pragma once

// The OWL device-context classes. TDC wraps an HDC (see Gdi.h for what the
// devices are); the subclasses make and release the DC:
//   TClientDC   a window's client area (its back buffer); drawing shows at
//               the next repaint of the widget, which it schedules.
//   TWindowDC   the same as TClientDC.
//   TPaintDC    the DC of a WM_PAINT: clipped to the invalid area, erased
//               first when the invalidation asked for it.
//   TMemoryDC   a memory DC over a bitmap.
//   TScreenDC   the display: for compatibility and device capabilities.
//   TPrintDC    a printer DC that writes a PDF file.

#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"
#include "platform/win/WinGdiTypes.h"
#include "platform/win/WinMessages.h"
#include "shared/Export.h"

#include <memory>
#include <string>

class QPainter;
class QPrinter;

namespace OWL {

class TWindow;

class CLY_EXPORT TDC {
public:
    // Borrows an existing DC; the caller keeps it.
    explicit TDC(HDC handle);
    virtual ~TDC();
    TDC(const TDC&) = delete;
    TDC& operator=(const TDC&) = delete;

    HDC GetHDC() const { return Handle; }
    // The window a client or paint DC draws into; null for other DCs.
    HWND GetWindow() const;
    operator HDC() const { return Handle; }
    bool IsValid() const { return Handle != nullptr; }

    // Objects. Selecting remembers the first object replaced of each kind;
    // the Restore calls put it back (the destructor restores them all).
    void SelectObject(const TPen& pen);
    void SelectObject(const TBrush& brush);
    void SelectObject(const TFont& font);
    void SelectObject(const TBitmap& bitmap);
    void SelectObject(const TPalette& palette, bool forceBackground = false);
    void SelectObject(const TRegion& region); // clip region
    void SelectStockObject(int index);
    void RestorePen();
    void RestoreBrush();
    void RestoreFont();
    void RestoreBitmap();
    void RestorePalette();
    void RestoreObjects();
    HGDIOBJ GetCurrentObject(UINT objectType) const;
    int SaveDC() const;
    bool RestoreDC(int savedDc = -1);
    int GetDeviceCaps(int index) const;

    // Palettes.
    UINT RealizePalette();
    bool UpdateColors();

    // Attributes.
    TColor SetTextColor(const TColor& color);
    TColor GetTextColor() const;
    TColor SetBkColor(const TColor& color);
    TColor GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetROP2(int rop2);
    int GetROP2() const;
    UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const;
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const;
    int SetPolyFillMode(int mode);

    // Mapping.
    int SetMapMode(int mode);
    int GetMapMode() const;
    bool SetWindowOrg(const TPoint& origin, TPoint* old = nullptr);
    bool SetWindowExt(const TSize& extent, TSize* old = nullptr);
    bool SetViewportOrg(const TPoint& origin, TPoint* old = nullptr);
    bool SetViewportExt(const TSize& extent, TSize* old = nullptr);
    bool OffsetWindowOrg(const TPoint& delta, TPoint* old = nullptr);
    bool OffsetViewportOrg(const TPoint& delta, TPoint* old = nullptr);
    TPoint GetWindowOrg() const;
    TSize GetWindowExt() const;
    TPoint GetViewportOrg() const;
    TSize GetViewportExt() const;
    bool LPtoDP(TPoint* points, int count = 1) const;
    bool DPtoLP(TPoint* points, int count = 1) const;
    bool LPtoDP(TRect& rect) const;
    bool DPtoLP(TRect& rect) const;

    // Lines and shapes.
    bool MoveTo(int x, int y);
    bool MoveTo(const TPoint& point, TPoint* old = nullptr);
    TPoint GetCurrentPosition() const;
    bool LineTo(int x, int y);
    bool LineTo(const TPoint& point);
    bool Polyline(const TPoint* points, int count);
    bool Polygon(const TPoint* points, int count);
    bool Rectangle(int left, int top, int right, int bottom);
    bool Rectangle(const TRect& rect);
    bool Rectangle(const TPoint& point, const TSize& size);
    bool Ellipse(int left, int top, int right, int bottom);
    bool Ellipse(const TRect& rect);
    bool RoundRect(const TRect& rect, const TPoint& corner);
    bool FillRect(const TRect& rect, const TBrush& brush);
    bool FrameRect(const TRect& rect, const TBrush& brush);
    bool InvertRect(const TRect& rect);
    bool FillRgn(const TRegion& region, const TBrush& brush);
    TColor SetPixel(int x, int y, const TColor& color);
    TColor SetPixel(const TPoint& point, const TColor& color);
    TColor GetPixel(int x, int y) const;
    TColor GetPixel(const TPoint& point) const;

    // Text.
    bool TextOut(int x, int y, const char* text, int count = -1);
    bool TextOut(const TPoint& point, const char* text, int count = -1);
    bool TextOut(int x, int y, const std::string& text);
    bool ExtTextOut(int x, int y, UINT options, const TRect* rect, const char* text,
                    int count = -1, const int* dx = nullptr);
    int DrawText(const char* text, int count, const TRect& rect, UINT format = 0);
    // With DT_CALCRECT the rectangle receives the text's extent.
    int DrawText(const char* text, int count, TRect& rect, UINT format = 0);
    TSize GetTextExtent(const char* text, int count = -1) const;
    TSize GetTextExtent(const std::string& text) const;
    bool GetTextMetrics(TEXTMETRIC& metrics) const;
    int GetTextFace(int size, char* face) const;

    // Block transfers.
    bool BitBlt(int x, int y, int width, int height, const TDC& src, int srcX, int srcY,
                DWORD rop = SRCCOPY);
    bool BitBlt(const TRect& dest, const TDC& src, const TPoint& srcPoint, DWORD rop = SRCCOPY);
    bool StretchBlt(int x, int y, int width, int height, const TDC& src, int srcX, int srcY,
                    int srcWidth, int srcHeight, DWORD rop = SRCCOPY);
    bool StretchBlt(const TRect& dest, const TDC& src, const TRect& srcRect, DWORD rop = SRCCOPY);
    bool PatBlt(int x, int y, int width, int height, DWORD rop = PATCOPY);
    bool PatBlt(const TRect& rect, DWORD rop = PATCOPY);
    bool MaskBlt(const TRect& dest, const TDC& src, const TPoint& srcPoint, const TBitmap& mask,
                 const TPoint& maskPoint, DWORD rop4);
    int SetDIBitsToDevice(const TRect& dest, const TPoint& src, UINT startScan, UINT scanLines,
                          const void* bits, const BITMAPINFO& info, UINT usage = DIB_RGB_COLORS);
    int StretchDIBits(const TRect& dest, const TRect& src, const void* bits,
                      const BITMAPINFO& info, UINT usage = DIB_RGB_COLORS, DWORD rop = SRCCOPY);

    // Clipping.
    int SelectClipRgn(const TRegion& region);
    int RemoveClipRgn();
    int IntersectClipRect(const TRect& rect);
    int ExcludeClipRect(const TRect& rect);
    int GetClipBox(TRect& rect) const;
    TRect GetClipBox() const;

protected:
    TDC() = default;
    // For subclasses that make the DC: owns it from now on.
    void Attach(HDC handle);

    HDC Handle = nullptr;

private:
    void Remember(HGDIOBJ previous, HGDIOBJ& slot);

    HGDIOBJ OrgPen = nullptr;
    HGDIOBJ OrgBrush = nullptr;
    HGDIOBJ OrgFont = nullptr;
    HGDIOBJ OrgBitmap = nullptr;
    HPALETTE OrgPalette = nullptr;
};

class CLY_EXPORT TClientDC : public TDC {
public:
    explicit TClientDC(HWND window);
    ~TClientDC() override;

private:
    HWND Window;
};

class CLY_EXPORT TWindowDC : public TClientDC {
public:
    explicit TWindowDC(HWND window) : TClientDC(window) {}
};

class CLY_EXPORT TPaintDC : public TDC {
public:
    // Begins painting the window's invalid area; erases it first (with the
    // window's background) when the invalidation asked for erasing.
    explicit TPaintDC(HWND window);
    ~TPaintDC() override;

    PAINTSTRUCT Ps;

private:
    HWND Window;
};

class CLY_EXPORT TMemoryDC : public TDC {
public:
    TMemoryDC();                  // compatible with the screen
    explicit TMemoryDC(const TDC& dc); // compatible with dc
    // Also a DC compatible with `dc` (not a copy), as OWL code writes it.
    explicit TMemoryDC(const TMemoryDC& dc) : TMemoryDC(static_cast<const TDC&>(dc)) {}
    explicit TMemoryDC(const TBitmap& bitmap); // compatible with the screen, bitmap selected
    ~TMemoryDC() override;
};

class CLY_EXPORT TScreenDC : public TDC {
public:
    TScreenDC();
    ~TScreenDC() override;
};

// A printer DC writing a PDF file or printing on a printer of the system.
// PDF pages are A4 portrait at `dpi` device units per inch unless given; a
// printer's pages are its paper at its resolution. GetDeviceCaps(TECHNOLOGY)
// answers DT_RASPRINTER. Drawing happens between StartDoc/StartPage and
// EndPage/EndDoc, as with a printer. A PDF file appears under its name only
// when EndDoc succeeds; AbortDoc (or a failed EndDoc) leaves no file.
class CLY_EXPORT TPrintDC : public TDC {
public:
    explicit TPrintDC(const std::string& pdfPath, int dpi = 300, double pageWidthMm = 210.0,
                      double pageHeightMm = 297.0);
    // Prints on `printer` (set up by the caller; it outlives the DC).
    explicit TPrintDC(QPrinter& printer);
    ~TPrintDC() override;

    int StartDoc(const char* docName, const char* output = nullptr);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
    // Pages started from now on take the mode's orientation (between pages).
    bool ResetDC(const DEVMODE& mode);
};

} // namespace OWL
