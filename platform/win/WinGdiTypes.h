#pragma once

// The GDI data types and constants the system's drawing and bitmap code is
// written against: geometry (RECT, POINT, SIZE and the OWL value classes
// TPoint, TSize, TRect, TColor), colours, the packed device-independent
// bitmap structures, and the numeric constants of drawing calls. Plain data
// only; the calls that use them live in the window layer (platform/owl).
//
// Byte order: the bitmap structures below are the on-disk and clipboard
// layouts. All supported hosts are little-endian, so BITMAPINFOHEADER and
// RGBQUAD can be copied to and from memory as they are. BITMAPFILEHEADER is
// 14 bytes on disk but has alignment padding as a C++ struct: read and write
// it only with ReadBitmapFileHeader / WriteBitmapFileHeader.
//
// The fields of every structure start zeroed; the structures stay trivially
// copyable, so they can be copied to and from bytes.

#include "platform/win/WinTypes.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the bitmap structures are laid out for a little-endian host");

// ---------------------------------------------------------------------------
// Handles. Opaque tags; the window layer defines what they refer to. Every
// GDI object handle converts implicitly to HGDIOBJ, as with STRICT handles.

struct HGDIOBJ__ {};
struct HPEN__ : HGDIOBJ__ {};
struct HBRUSH__ : HGDIOBJ__ {};
struct HFONT__ : HGDIOBJ__ {};
struct HBITMAP__ : HGDIOBJ__ {};
struct HRGN__ : HGDIOBJ__ {};
struct HPALETTE__ : HGDIOBJ__ {};
using HGDIOBJ = HGDIOBJ__*;
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HFONT = HFONT__*;
using HBITMAP = HBITMAP__*;
using HRGN = HRGN__*;
using HPALETTE = HPALETTE__*;

struct HDC__;
using HDC = HDC__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct HMENU__;
using HMENU = HMENU__*;
struct HICON__;
using HICON = HICON__*;

// ---------------------------------------------------------------------------
// Geometry.

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

using LPRECT = RECT*;
using LPPOINT = POINT*;

// ---------------------------------------------------------------------------
// Colours. COLORREF is 0x00bbggrr.

constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// A palette-relative colour: on a palette device the nearest entry of the
// selected palette; on a true-colour surface the colour itself.
constexpr COLORREF PALETTERGB(int r, int g, int b) { return 0x02000000 | RGB(r, g, b); }
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---------------------------------------------------------------------------
// Device-independent bitmaps.

struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFOHEADER {
    DWORD biSize = 0;
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 0;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biClrImportant) == 36);

// Header followed by the first colour-table entry; the table continues
// past the end of the struct in a packed DIB.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
static_assert(sizeof(BITMAPINFO) == 44);

// The 1.x core header (12 bytes) that old bitmap files may carry; its
// colour table holds 3-byte entries.
struct BITMAPCOREHEADER {
    DWORD bcSize = 0;
    WORD bcWidth = 0;
    WORD bcHeight = 0;
    WORD bcPlanes = 0;
    WORD bcBitCount = 0;
};
static_assert(sizeof(BITMAPCOREHEADER) == 12);

struct RGBTRIPLE {
    BYTE rgbtBlue = 0;
    BYTE rgbtGreen = 0;
    BYTE rgbtRed = 0;
};
static_assert(sizeof(RGBTRIPLE) == 3);

// The bitmap file header. In memory a padded struct; on disk 14 bytes.
struct BITMAPFILEHEADER {
    WORD bfType = 0; // "BM" = 0x4D42
    DWORD bfSize = 0;
    WORD bfReserved1 = 0;
    WORD bfReserved2 = 0;
    DWORD bfOffBits = 0;
};
constexpr std::size_t kBitmapFileHeaderSize = 14;
constexpr WORD kBitmapFileType = 0x4D42; // "BM"

// Reads the 14 on-disk bytes at `p` (little-endian, field by field).
inline BITMAPFILEHEADER ReadBitmapFileHeader(const BYTE* p) {
    auto u16 = [p](int at) { return static_cast<WORD>(p[at] | (p[at + 1] << 8)); };
    auto u32 = [p](int at) {
        return static_cast<DWORD>(p[at]) | (static_cast<DWORD>(p[at + 1]) << 8) |
               (static_cast<DWORD>(p[at + 2]) << 16) | (static_cast<DWORD>(p[at + 3]) << 24);
    };
    BITMAPFILEHEADER h;
    h.bfType = u16(0);
    h.bfSize = u32(2);
    h.bfReserved1 = u16(6);
    h.bfReserved2 = u16(8);
    h.bfOffBits = u32(10);
    return h;
}

// Writes the header as its 14 on-disk bytes at `p`.
inline void WriteBitmapFileHeader(const BITMAPFILEHEADER& h, BYTE* p) {
    auto put16 = [p](int at, WORD v) {
        p[at] = static_cast<BYTE>(v);
        p[at + 1] = static_cast<BYTE>(v >> 8);
    };
    auto put32 = [p](int at, DWORD v) {
        for (int i = 0; i < 4; ++i) {
            p[at + i] = static_cast<BYTE>(v >> (8 * i));
        }
    };
    put16(0, h.bfType);
    put32(2, h.bfSize);
    put16(6, h.bfReserved1);
    put16(8, h.bfReserved2);
    put32(10, h.bfOffBits);
}

// Bytes in one row of pixel bits: rows are padded to a multiple of 4 bytes.
constexpr DWORD DibRowBytes(LONG width, WORD bitCount) {
    return static_cast<DWORD>(((static_cast<std::int64_t>(width) * bitCount + 31) / 32) * 4);
}

// Compression.
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;

// Colour-table usage of SetDIBitsToDevice, StretchDIBits, GetDIBits.
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

// Device bitmap description (GetObject on an HBITMAP).
struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};

// Palettes.
struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
};

struct LOGPALETTE {
    WORD palVersion = 0;
    WORD palNumEntries = 0;
    PALETTEENTRY palPalEntry[1];
};

constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

// ---------------------------------------------------------------------------
// Raster operations.

// Binary (pen) raster operations for SetROP2.
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Ternary raster operations for BitBlt, StretchBlt, PatBlt, StretchDIBits.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// MaskBlt's four-operand code: the foreground operation (where the mask bit
// is 1) in the low three bytes, the background operation's index byte in the
// top byte.
constexpr DWORD MAKEROP4(DWORD fore, DWORD back) { return ((back << 8) & 0xFF000000) | fore; }

// Stretch modes.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int STRETCH_ORSCANS = WHITEONBLACK;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
constexpr int STRETCH_HALFTONE = HALFTONE;

// ---------------------------------------------------------------------------
// Mapping modes.

constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// ---------------------------------------------------------------------------
// Text.

// Text alignment (SetTextAlign).
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// DrawText formats.
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;

// Font weights.
constexpr int FW_DONTCARE = 0;
constexpr int FW_THIN = 100;
constexpr int FW_LIGHT = 300;
constexpr int FW_NORMAL = 400;
constexpr int FW_MEDIUM = 500;
constexpr int FW_SEMIBOLD = 600;
constexpr int FW_BOLD = 700;
constexpr int FW_HEAVY = 900;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;

constexpr int LF_FACESIZE = 32;

struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};

struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
};

// ---------------------------------------------------------------------------
// Pens and brushes.

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;

constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

struct LOGPEN {
    UINT lopnStyle = 0;
    POINT lopnWidth;
    COLORREF lopnColor = 0;
};

struct LOGBRUSH {
    UINT lbStyle = 0;
    COLORREF lbColor = 0;
    std::uintptr_t lbHatch = 0;
};

// Stock objects (GetStockObject).
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int DEFAULT_PALETTE = 15;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// Region combination and results.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// ---------------------------------------------------------------------------
// Device capabilities (GetDeviceCaps).

constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

// TECHNOLOGY answers.
constexpr int DT_PLOTTER = 0;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;

// RASTERCAPS bits.
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_STRETCHDIB = 0x2000;

// ---------------------------------------------------------------------------
// Clipboard formats.

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_PALETTE = 9;

// ---------------------------------------------------------------------------
// OWL value classes over the plain structures.

namespace OWL {

class TPoint : public POINT {
public:
    constexpr TPoint() : POINT{0, 0} {}
    constexpr TPoint(int _x, int _y) : POINT{_x, _y} {}
    constexpr TPoint(const POINT& p) : POINT(p) {}

    constexpr TPoint OffsetBy(int dx, int dy) const { return TPoint(x + dx, y + dy); }
    constexpr TPoint& Offset(int dx, int dy) {
        x += dx;
        y += dy;
        return *this;
    }
    constexpr TPoint operator+(const TPoint& o) const { return TPoint(x + o.x, y + o.y); }
    constexpr TPoint operator-(const TPoint& o) const { return TPoint(x - o.x, y - o.y); }
    constexpr TPoint& operator+=(const TPoint& o) { return Offset(o.x, o.y); }
    constexpr TPoint& operator-=(const TPoint& o) { return Offset(-o.x, -o.y); }
    constexpr bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const TPoint& o) const { return !(*this == o); }
    constexpr int X() const { return x; }
    constexpr int Y() const { return y; }
};

class TSize : public SIZE {
public:
    constexpr TSize() : SIZE{0, 0} {}
    constexpr TSize(int dx, int dy) : SIZE{dx, dy} {}
    constexpr TSize(const SIZE& s) : SIZE(s) {}
    constexpr int X() const { return cx; }
    constexpr int Y() const { return cy; }
    constexpr bool operator==(const TSize& o) const { return cx == o.cx && cy == o.cy; }
    constexpr bool operator!=(const TSize& o) const { return !(*this == o); }
};

class TRect : public RECT {
public:
    constexpr TRect() : RECT{0, 0, 0, 0} {}
    constexpr TRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    constexpr TRect(const RECT& r) : RECT(r) {}
    constexpr TRect(const TPoint& topLeft, const TPoint& bottomRight)
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}
    constexpr TRect(const TPoint& origin, const TSize& extent)
        : RECT{origin.x, origin.y, origin.x + extent.cx, origin.y + extent.cy} {}

    constexpr void Set(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    constexpr void SetNull() { Set(0, 0, 0, 0); }
    constexpr void SetEmpty() { SetNull(); }

    constexpr int Left() const { return left; }
    constexpr int Top() const { return top; }
    constexpr int Right() const { return right; }
    constexpr int Bottom() const { return bottom; }
    constexpr int X() const { return left; }
    constexpr int Y() const { return top; }
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr TSize Size() const { return TSize(Width(), Height()); }
    constexpr TPoint TopLeft() const { return TPoint(left, top); }
    constexpr TPoint TopRight() const { return TPoint(right, top); }
    constexpr TPoint BottomLeft() const { return TPoint(left, bottom); }
    constexpr TPoint BottomRight() const { return TPoint(right, bottom); }
    constexpr long Area() const { return static_cast<long>(Width()) * Height(); }

    // Empty: no area. Null: all four coordinates 0.
    constexpr bool IsEmpty() const { return left >= right || top >= bottom; }
    constexpr bool IsNull() const { return !left && !top && !right && !bottom; }
    // Contains: the right and bottom edges are outside, as in GDI.
    constexpr bool Contains(const TPoint& p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool Contains(const TRect& r) const {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    constexpr bool Touches(const TRect& r) const {
        return left < r.right && r.left < right && top < r.bottom && r.top < bottom;
    }

    constexpr TRect Normalized() const {
        return TRect(std::min(left, right), std::min(top, bottom), std::max(left, right),
                     std::max(top, bottom));
    }
    constexpr TRect& Normalize() { return *this = Normalized(); }
    constexpr TRect OffsetBy(int dx, int dy) const {
        return TRect(left + dx, top + dy, right + dx, bottom + dy);
    }
    constexpr TRect& Offset(int dx, int dy) { return *this = OffsetBy(dx, dy); }
    constexpr TRect InflatedBy(int dx, int dy) const {
        return TRect(left - dx, top - dy, right + dx, bottom + dy);
    }
    constexpr TRect& Inflate(int dx, int dy) { return *this = InflatedBy(dx, dy); }
    constexpr TRect MovedTo(int x, int y) const { return TRect(TPoint(x, y), Size()); }
    constexpr TRect& MoveTo(int x, int y) { return *this = MovedTo(x, y); }

    // Intersection; an empty result is set to null.
    constexpr TRect operator&(const TRect& o) const {
        TRect r(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom));
        if (r.IsEmpty()) {
            r.SetNull();
        }
        return r;
    }
    // Union; an empty operand does not count.
    constexpr TRect operator|(const TRect& o) const {
        if (IsEmpty()) {
            return o;
        }
        if (o.IsEmpty()) {
            return *this;
        }
        return TRect(std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                     std::max(bottom, o.bottom));
    }
    constexpr TRect& operator&=(const TRect& o) { return *this = *this & o; }
    constexpr TRect& operator|=(const TRect& o) { return *this = *this | o; }
    constexpr bool operator==(const TRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const TRect& o) const { return !(*this == o); }
};

// A colour as OWL holds it: a COLORREF with component access.
class TColor {
public:
    constexpr TColor() = default;
    constexpr TColor(COLORREF value) : value_(value) {}
    constexpr TColor(int r, int g, int b) : value_(RGB(r, g, b)) {}

    constexpr operator COLORREF() const { return value_; }
    constexpr COLORREF GetValue() const { return value_; }
    constexpr BYTE Red() const { return GetRValue(value_); }
    constexpr BYTE Green() const { return GetGValue(value_); }
    constexpr BYTE Blue() const { return GetBValue(value_); }
    constexpr bool operator==(const TColor& o) const { return value_ == o.value_; }
    constexpr bool operator!=(const TColor& o) const { return value_ != o.value_; }

    static const TColor Black;
    static const TColor White;
    static const TColor LtGray;
    static const TColor Gray;
    static const TColor LtRed;
    static const TColor LtGreen;
    static const TColor LtBlue;
    static const TColor LtYellow;
    static const TColor None;
    // The face colour of buttons and bars (the system's 3-D face colour).
    static const TColor Sys3dFace;

private:
    COLORREF value_ = 0;
};

inline constexpr TColor TColor::Black{0, 0, 0};
inline constexpr TColor TColor::White{255, 255, 255};
inline constexpr TColor TColor::LtGray{192, 192, 192};
inline constexpr TColor TColor::Gray{128, 128, 128};
inline constexpr TColor TColor::LtRed{255, 0, 0};
inline constexpr TColor TColor::LtGreen{0, 255, 0};
inline constexpr TColor TColor::LtBlue{0, 0, 255};
inline constexpr TColor TColor::LtYellow{255, 255, 0};
inline constexpr TColor TColor::None{CLR_INVALID};
inline constexpr TColor TColor::Sys3dFace{240, 240, 240};

} // namespace OWL
