#pragma once

// The part of the GDI+ flat interface the views call: translucent,
// anti-aliased fills, lines and text on a GDI device context. Drawing goes
// through the DC's own mapping (a y-up mapping stays y-up), with a world
// transform in front of it; text drawn without a world transform in a
// y-up mapping therefore comes out mirrored, as it does on Windows.
//
// Objects are made and freed in pairs (GdipCreateX / GdipDeleteX); every
// call returns a GpStatus.

#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <cstdint>
#include <string>

using ARGB = std::uint32_t;
using REAL = float;
using WCHAR = char16_t;

enum GpStatus {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
};

enum GpSmoothingMode { SmoothingModeDefault = 0, SmoothingModeAntiAlias = 4 };
enum GpUnit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2 };
enum GpFillMode { FillModeAlternate = 0, FillModeWinding = 1 };
enum GpCompositingQuality { CompositingQualityDefault = 0, CompositingQualityHighSpeed = 1 };
enum GpStringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
enum GpFontStyle { FontStyleRegular = 0, FontStyleBold = 1 };

struct GpPoint {
    int X;
    int Y;
};

struct GpRectF {
    REAL X;
    REAL Y;
    REAL Width;
    REAL Height;
};

class GpGraphics;

// Brushes: a solid fill is the only kind.
class GpBrush {
public:
    explicit GpBrush(ARGB color) : Color(color) {}
    virtual ~GpBrush() = default;
    ARGB Color;
};

class GpSolidFill : public GpBrush {
public:
    using GpBrush::GpBrush;
};

class GpPen;
class GpFontFamily;
class GpFontCollection;
class GpFont;
class GpMatrix;
class GpStringFormat;

// An ARGB value from alpha and a colour's red, green and blue.
inline ARGB MakeARGB(int alpha, int red, int green, int blue) {
    return (static_cast<ARGB>(alpha & 0xFF) << 24) | (static_cast<ARGB>(red & 0xFF) << 16) |
           (static_cast<ARGB>(green & 0xFF) << 8) | static_cast<ARGB>(blue & 0xFF);
}

// Narrow code page 1252 text as wide characters (MultiByteToWideChar with
// the ANSI code page).
CLY_EXPORT std::u16string AnsiToWide(const char* text);

CLY_EXPORT GpStatus GdipCreateFromHDC(HDC dc, GpGraphics** graphics);
CLY_EXPORT GpStatus GdipDeleteGraphics(GpGraphics* graphics);
CLY_EXPORT GpStatus GdipSetSmoothingMode(GpGraphics* graphics, GpSmoothingMode mode);
CLY_EXPORT GpStatus GdipSetPageUnit(GpGraphics* graphics, GpUnit unit);
CLY_EXPORT GpStatus GdipResetClip(GpGraphics* graphics);
CLY_EXPORT GpStatus GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);

CLY_EXPORT GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
CLY_EXPORT GpStatus GdipDeleteBrush(GpBrush* brush);
CLY_EXPORT GpStatus GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush, const GpPoint* points,
                                     int count, GpFillMode mode);

// An ellipse filled inside the rectangle (x, y, width, height).
CLY_EXPORT GpStatus GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, int x, int y, int width,
                                     int height);
// Accepted for the calls' sake: blending is always the same here.
CLY_EXPORT GpStatus GdipSetCompositingQuality(GpGraphics* graphics, GpCompositingQuality quality);

CLY_EXPORT GpStatus GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen);
CLY_EXPORT GpStatus GdipDeletePen(GpPen* pen);
CLY_EXPORT GpStatus GdipDrawLineI(GpGraphics* graphics, GpPen* pen, int x1, int y1, int x2, int y2);

CLY_EXPORT GpStatus GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection,
                                                 GpFontFamily** family);
CLY_EXPORT GpStatus GdipDeleteFontFamily(GpFontFamily* family);
CLY_EXPORT GpStatus GdipCreateFont(const GpFontFamily* family, REAL size, int style, GpUnit unit,
                                   GpFont** font);
CLY_EXPORT GpStatus GdipDeleteFont(GpFont* font);
// The font's line spacing in its unit (the dpi only matters for point
// sizes, which the views do not use).
CLY_EXPORT GpStatus GdipGetFontHeightGivenDPI(const GpFont* font, REAL dpi, REAL* height);

CLY_EXPORT GpStatus GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy,
                                      GpMatrix** matrix);
CLY_EXPORT GpStatus GdipDeleteMatrix(GpMatrix* matrix);

CLY_EXPORT GpStatus GdipCreateStringFormat(int attributes, int language, GpStringFormat** format);
CLY_EXPORT GpStatus GdipSetStringFormatAlign(GpStringFormat* format, GpStringAlignment align);
CLY_EXPORT GpStatus GdipDeleteStringFormat(GpStringFormat* format);
// The text (length -1: up to its terminating zero) with the top of its
// line at the layout rectangle's top; a rectangle of no width places the
// text's start (near), middle (centre) or end (far) at its x.
CLY_EXPORT GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, int length,
                                   const GpFont* font, const GpRectF* layout,
                                   const GpStringFormat* format, const GpBrush* brush);
