#pragma once

// The GDI calls over handles (HDC, HPEN, HBITMAP, ...), with the Windows
// names, arguments and results. They and the OWL classes of DC.h and
// GdiObjects.h share one implementation: a device context draws with a
// QPainter into a QImage (a window's back buffer or a bitmap) or into a PDF
// page, doing the GDI coordinate mapping itself so text is never mirrored.
//
// Devices: a window DC (GetDC, TClientDC, TPaintDC) draws into the window's
// back buffer; a memory DC draws into the bitmap selected into it (a 1 x 1
// monochrome bitmap until one is selected, as in GDI); the screen DC
// (GetDC(nullptr)) describes the display and draws nothing; a printer DC
// writes a PDF file.
//
// Only the user-interface thread may draw into a window's back buffer.
// Memory DCs and bitmaps may be used on any one thread at a time.

#include "platform/win/GlobalMemory.h"
#include "platform/win/WinGdiTypes.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

constexpr int GDI_ERROR = static_cast<int>(0xFFFFFFFF);
inline HGDIOBJ const HGDI_ERROR = reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(-1));

// CreateDIBitmap initialisation flag.
constexpr DWORD CBM_INIT = 0x04;

// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// ---------------------------------------------------------------------------
// Device contexts.

CLY_EXPORT HDC GetDC(HWND window);      // null window: the screen DC
CLY_EXPORT HDC GetWindowDC(HWND window); // the same as GetDC: windows have no drawn frame
CLY_EXPORT int ReleaseDC(HWND window, HDC dc);
CLY_EXPORT HDC CreateCompatibleDC(HDC dc); // null: compatible with the screen
CLY_EXPORT BOOL DeleteDC(HDC dc);
CLY_EXPORT int SaveDC(HDC dc);
CLY_EXPORT BOOL RestoreDC(HDC dc, int savedDc); // negative: relative to the latest
CLY_EXPORT int GetDeviceCaps(HDC dc, int index);

// ---------------------------------------------------------------------------
// Objects.

CLY_EXPORT HGDIOBJ GetStockObject(int object);
CLY_EXPORT HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
CLY_EXPORT HPEN SelectObject(HDC dc, HPEN pen);
CLY_EXPORT HBRUSH SelectObject(HDC dc, HBRUSH brush);
CLY_EXPORT HFONT SelectObject(HDC dc, HFONT font);
CLY_EXPORT HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
// For a region: selects a copy as the clip region; returns the region type.
CLY_EXPORT int SelectObject(HDC dc, HRGN region);
CLY_EXPORT HGDIOBJ GetCurrentObject(HDC dc, UINT objectType);
// Deleting a stock object or an object selected into a DC is refused (FALSE).
CLY_EXPORT BOOL DeleteObject(HGDIOBJ object);
// Fills `buffer` with the object's description (BITMAP, LOGPEN, LOGBRUSH,
// LOGFONT, or a WORD entry count for a palette); returns the bytes written.
CLY_EXPORT int GetObject(HGDIOBJ object, int size, void* buffer);

constexpr UINT OBJ_PEN = 1;
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_PAL = 5;
constexpr UINT OBJ_FONT = 6;
constexpr UINT OBJ_BITMAP = 7;

CLY_EXPORT HPEN CreatePen(int style, int width, COLORREF color);
CLY_EXPORT HPEN CreatePenIndirect(const LOGPEN* pen);
CLY_EXPORT HBRUSH CreateSolidBrush(COLORREF color);
CLY_EXPORT HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// A brush that repeats the bitmap (copied now) from the device origin.
CLY_EXPORT HBRUSH CreatePatternBrush(HBITMAP bitmap);
CLY_EXPORT HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
CLY_EXPORT HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                            DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                            DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                            DWORD pitchAndFamily, const char* face);
CLY_EXPORT HFONT CreateFontIndirect(const LOGFONT* font);

// ---------------------------------------------------------------------------
// Bitmaps.

// A bitmap of the given size whose format follows the DC (the bitmap
// selected into a memory DC, otherwise the display's 32-bit format).
CLY_EXPORT HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A device bitmap of the given depth (1, 4, 8, 16, 24 or 32 bits), filled
// from `bits` (word-aligned rows, top row first) when given.
CLY_EXPORT HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount,
                                const void* bits);
// A device bitmap compatible with the DC, initialised from a packed DIB
// when `init` has CBM_INIT.
CLY_EXPORT HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init,
                                  const void* bits, const BITMAPINFO* info, UINT usage);
// Reads rows [start, start + lines) (counted from the bottom) of the bitmap
// into `bits` in the format `info` asks for (1, 4, 8, 16, 24 or 32 bits,
// BI_RGB), with the colour table, and returns the number of rows copied.
// With null `bits` only completes `info` (biSizeImage, colour table) and
// returns the bitmap's height. Fails (0) while the bitmap is selected into
// a DC other than `dc`.
CLY_EXPORT int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits,
                         BITMAPINFO* info, UINT usage);
CLY_EXPORT int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                         const BITMAPINFO* info, UINT usage);

// ---------------------------------------------------------------------------
// Palettes. The drawing surfaces are true colour: palettes keep their
// entries, colour tables of DIB_PAL_COLORS index into the selected one,
// and realising changes nothing on the device.

CLY_EXPORT HPALETTE CreatePalette(const LOGPALETTE* palette);
CLY_EXPORT HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// Number of entries of the system palette that changed: always 0.
CLY_EXPORT UINT RealizePalette(HDC dc);
CLY_EXPORT BOOL UpdateColors(HDC dc);
CLY_EXPORT UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
CLY_EXPORT UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

// ---------------------------------------------------------------------------
// Attributes.

CLY_EXPORT COLORREF SetTextColor(HDC dc, COLORREF color);
CLY_EXPORT COLORREF GetTextColor(HDC dc);
CLY_EXPORT COLORREF SetBkColor(HDC dc, COLORREF color);
CLY_EXPORT COLORREF GetBkColor(HDC dc);
CLY_EXPORT int SetBkMode(HDC dc, int mode);
CLY_EXPORT int GetBkMode(HDC dc);
CLY_EXPORT int SetROP2(HDC dc, int rop2);
CLY_EXPORT int GetROP2(HDC dc);
CLY_EXPORT UINT SetTextAlign(HDC dc, UINT align);
CLY_EXPORT UINT GetTextAlign(HDC dc);
CLY_EXPORT int SetStretchBltMode(HDC dc, int mode);
CLY_EXPORT int GetStretchBltMode(HDC dc);
CLY_EXPORT int SetPolyFillMode(HDC dc, int mode);

// ---------------------------------------------------------------------------
// Coordinates.

CLY_EXPORT int SetMapMode(HDC dc, int mode);
CLY_EXPORT int GetMapMode(HDC dc);
CLY_EXPORT BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
CLY_EXPORT BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old);
CLY_EXPORT BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
CLY_EXPORT BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old);
CLY_EXPORT BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old);
CLY_EXPORT BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
CLY_EXPORT BOOL GetWindowOrgEx(HDC dc, POINT* org);
CLY_EXPORT BOOL GetWindowExtEx(HDC dc, SIZE* ext);
CLY_EXPORT BOOL GetViewportOrgEx(HDC dc, POINT* org);
CLY_EXPORT BOOL GetViewportExtEx(HDC dc, SIZE* ext);
CLY_EXPORT BOOL LPtoDP(HDC dc, POINT* points, int count);
CLY_EXPORT BOOL DPtoLP(HDC dc, POINT* points, int count);

// ---------------------------------------------------------------------------
// Lines and shapes (logical coordinates).

CLY_EXPORT BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
CLY_EXPORT BOOL GetCurrentPositionEx(HDC dc, POINT* point);
// Draws from the current position up to, not including, (x, y).
CLY_EXPORT BOOL LineTo(HDC dc, int x, int y);
CLY_EXPORT BOOL Polyline(HDC dc, const POINT* points, int count);
CLY_EXPORT BOOL Polygon(HDC dc, const POINT* points, int count);
// Outline with the pen inside (left, top)-(right, bottom), right and bottom
// edges excluded; interior with the brush.
CLY_EXPORT BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
CLY_EXPORT BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
CLY_EXPORT BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
CLY_EXPORT int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
CLY_EXPORT int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
CLY_EXPORT BOOL InvertRect(HDC dc, const RECT* rect);
CLY_EXPORT COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
CLY_EXPORT COLORREF GetPixel(HDC dc, int x, int y);

// ---------------------------------------------------------------------------
// Text. Strings are code page 1252; `count` -1 means up to the terminating zero.

CLY_EXPORT BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
CLY_EXPORT BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect,
                           const char* text, UINT count, const int* dx);
// Returns the height of the drawn text in logical units (0 on failure).
CLY_EXPORT int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format);
CLY_EXPORT BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size);
CLY_EXPORT BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
CLY_EXPORT int GetTextFace(HDC dc, int size, char* face);

// ---------------------------------------------------------------------------
// Block transfers (destination in logical, source in its DC's logical units).

CLY_EXPORT BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX,
                       int srcY, DWORD rop);
CLY_EXPORT BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX,
                           int srcY, int srcWidth, int srcHeight, DWORD rop);
CLY_EXPORT BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
// Where the monochrome mask is 1 the foreground operation (low 24 bits of
// `rop4`) applies, elsewhere the background one (top byte).
CLY_EXPORT BOOL MaskBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX,
                        int srcY, HBITMAP mask, int maskX, int maskY, DWORD rop4);
// Draws rows of a packed DIB; the source origin (srcX, srcY) is the
// DIB's lower-left corner for bottom-up DIBs. Returns the rows drawn.
CLY_EXPORT int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX,
                                 int srcY, UINT startScan, UINT scanLines, const void* bits,
                                 const BITMAPINFO* info, UINT usage);
// Stretches a rectangle of a packed DIB (source y from the bottom for
// bottom-up DIBs) into the destination. Returns the rows drawn, or
// GDI_ERROR.
CLY_EXPORT int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY,
                             int srcWidth, int srcHeight, const void* bits,
                             const BITMAPINFO* info, UINT usage, DWORD rop);

// ---------------------------------------------------------------------------
// Regions and clipping (regions in device units).

CLY_EXPORT HRGN CreateRectRgn(int left, int top, int right, int bottom);
CLY_EXPORT HRGN CreateRectRgnIndirect(const RECT* rect);
CLY_EXPORT HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
// A rectangle whose corners are rounded by an ellipse of width x height.
CLY_EXPORT HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
CLY_EXPORT HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
CLY_EXPORT int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
CLY_EXPORT int OffsetRgn(HRGN region, int dx, int dy);
CLY_EXPORT BOOL PtInRegion(HRGN region, int x, int y);
CLY_EXPORT int GetRgnBox(HRGN region, RECT* rect);
CLY_EXPORT BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
CLY_EXPORT int SelectClipRgn(HDC dc, HRGN region); // null: no clipping
CLY_EXPORT int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
CLY_EXPORT int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
CLY_EXPORT int GetClipBox(HDC dc, RECT* rect); // logical units

// ---------------------------------------------------------------------------
// Printing. A printer DC writes a PDF file or prints on a printer of the
// system (see OWL::TPrintDC).

struct DOCINFO {
    int cbSize = sizeof(DOCINFO);
    const char* lpszDocName = nullptr;
    const char* lpszOutput = nullptr;
    const char* lpszDatatype = nullptr;
    DWORD fwType = 0;
};

CLY_EXPORT int StartDoc(HDC dc, const DOCINFO* info);
CLY_EXPORT int StartPage(HDC dc);
CLY_EXPORT int EndPage(HDC dc);
CLY_EXPORT int EndDoc(HDC dc);
CLY_EXPORT int AbortDoc(HDC dc);

// A printer's device mode: what a printer DC is reset with between pages.
// Only the orientation is carried.
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
struct DEVMODE {
    char dmDeviceName[32] = {};
    DWORD dmFields = DM_ORIENTATION;
    short dmOrientation = DMORIENT_PORTRAIT;
};
// Pages started after the call take the mode's orientation; the page size
// the DC reports follows. Null when `dc` is no printer DC or a page is open.
CLY_EXPORT HDC ResetDC(HDC dc, const DEVMODE* mode);
