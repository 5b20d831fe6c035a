#pragma once

// The OWL classes over GDI object handles: TPen, TBrush, TFont, TBitmap,
// TRegion, TPalette. Each holds one handle and deletes it when it made it
// (or was told to take it over); constructing from an existing handle
// without AutoDelete only borrows it.

#include "platform/owl/Gdi.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

namespace OWL {

class TBitmap;
class TDC;
class TModule;

enum TAutoDelete { NoAutoDelete, AutoDelete };

class CLY_EXPORT TGdiObject {
public:
    virtual ~TGdiObject();
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;

    HGDIOBJ GetHandle() const { return Handle; }
    operator HGDIOBJ() const { return Handle; }
    bool IsValid() const { return Handle != nullptr; }

protected:
    TGdiObject() = default;
    TGdiObject(HGDIOBJ handle, TAutoDelete autoDelete);
    // Takes a handle this object made itself.
    void Adopt(HGDIOBJ handle);

    HGDIOBJ Handle = nullptr;
    bool ShouldDelete = true;
};

class CLY_EXPORT TPen : public TGdiObject {
public:
    TPen(HPEN handle, TAutoDelete autoDelete = NoAutoDelete);
    // Width 0 is a cosmetic pen: one device pixel whatever the mapping.
    explicit TPen(const TColor& color, int width = 1, int style = PS_SOLID);
    explicit TPen(const LOGPEN& logPen);

    operator HPEN() const { return static_cast<HPEN>(Handle); }
    bool GetObject(LOGPEN& logPen) const;
};

class CLY_EXPORT TBrush : public TGdiObject {
public:
    TBrush(HBRUSH handle, TAutoDelete autoDelete = NoAutoDelete);
    explicit TBrush(const TColor& color);
    TBrush(const TColor& color, int hatchStyle);
    // A pattern brush repeating the bitmap (a monochrome one paints in the
    // DC's text and background colours).
    explicit TBrush(const TBitmap& pattern);
    explicit TBrush(const LOGBRUSH& logBrush);

    operator HBRUSH() const { return static_cast<HBRUSH>(Handle); }
    bool GetObject(LOGBRUSH& logBrush) const;
};

// Face names of the Windows fonts the system names (Arial, Times New Roman,
// Tahoma, MS Sans Serif, Courier New) map to the metric-compatible
// Liberation fonts.
class CLY_EXPORT TFont : public TGdiObject {
public:
    TFont(HFONT handle, TAutoDelete autoDelete = NoAutoDelete);
    // Height < 0: character height; > 0: cell height; 0: the default.
    explicit TFont(const char* facename = nullptr, int height = 0, int width = 0,
                   int escapement = 0, int orientation = 0, int weight = FW_NORMAL,
                   BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE, BYTE italic = false,
                   BYTE underline = false, BYTE strikeout = false, BYTE charSet = DEFAULT_CHARSET,
                   BYTE outputPrecision = OUT_DEFAULT_PRECIS,
                   BYTE clipPrecision = CLIP_DEFAULT_PRECIS, BYTE quality = DEFAULT_QUALITY);
    explicit TFont(const LOGFONT& logFont);

    operator HFONT() const { return static_cast<HFONT>(Handle); }
    bool GetObject(LOGFONT& logFont) const;
    int GetHeight() const;
};

class CLY_EXPORT TBitmap : public TGdiObject {
public:
    TBitmap(HBITMAP handle, TAutoDelete autoDelete = NoAutoDelete);
    // A device bitmap of the given depth, filled from `bits` when given.
    TBitmap(int width, int height, BYTE planes = 1, BYTE bitCount = 1, const void* bits = nullptr);
    // A bitmap compatible with the DC.
    TBitmap(const TDC& dc, int width, int height, bool discardable = false);
    // Bitmap resource `resId` of the module; check IsValid() (an unknown
    // id gives an invalid bitmap).
    TBitmap(const TModule& module, UINT resId);

    operator HBITMAP() const { return static_cast<HBITMAP>(Handle); }
    bool GetObject(BITMAP& bitmap) const;
    int Width() const;
    int Height() const;
    TSize Size() const { return TSize(Width(), Height()); }
    int Planes() const;
    int BitsPixel() const;
};

// A region in device units.
class CLY_EXPORT TRegion : public TGdiObject {
public:
    TRegion(); // empty
    TRegion(HRGN handle, TAutoDelete autoDelete = NoAutoDelete);
    explicit TRegion(const TRect& rect);
    TRegion(const TRegion& other); // a copy

    operator HRGN() const { return static_cast<HRGN>(Handle); }
    bool Contains(const TPoint& point) const;
    int GetRgnBox(TRect& box) const;
    TRect GetRgnBox() const;
    TRegion& operator+=(const TRegion& other); // union
    TRegion& operator&=(const TRegion& other); // intersection
    TRegion& operator-=(const TRegion& other); // difference
    TRegion& operator^=(const TRegion& other);
    TRegion& operator+=(const TSize& delta); // offset
};

class CLY_EXPORT TPalette : public TGdiObject {
public:
    TPalette(HPALETTE handle, TAutoDelete autoDelete = NoAutoDelete);
    explicit TPalette(const LOGPALETTE* logPalette);

    operator HPALETTE() const { return static_cast<HPALETTE>(Handle); }
    int GetNumEntries() const;
    UINT GetPaletteEntries(WORD start, WORD count, PALETTEENTRY* entries) const;
    UINT GetNearestPaletteIndex(const TColor& color) const;
};

} // namespace OWL
