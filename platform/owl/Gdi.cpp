// GDI calls over handles: device contexts, objects, attributes, mapping,
// regions and printing. Drawing, text and block transfers live in
// GdiDraw.cpp, GdiText.cpp and GdiBlit.cpp.

#include "platform/owl/Gdi.h"

#include "platform/owl/GdiPrivate.h"
#include "platform/owl/QtText.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

using namespace OWL::detail;

namespace {

// Turns a handle into its object through the lookup functions, then reads or changes that object,
// and answers an unknown handle with the call's failure value. The selected objects, colours,
// modes, mapping and clip of a DC sit together in its DcState, which SaveDC copies whole and
// RestoreDC puts back. Selected objects are reference counted, so code that places a handle in a
// state or takes one out must balance AddRef and Release. New objects are filled in first and then
// moved into Register, which yields their handle. Print calls go on to the PrinterSurface behind a
// DC of kind Printer.
DeviceContext* Dc(HDC dc) { return LookupDc(dc); }

// Builds one stock object on demand for GetStockObject, which caches the handle. An index with no
// case here gives null, and its cache slot then stays empty.
HGDIOBJ MakeStock(int index) {
    std::unique_ptr<GdiObject> object;
    switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH: {
        // Indexed directly by the stock number, which works because WHITE_BRUSH to BLACK_BRUSH are
        // 0 to 4 in this order: GRAY_BRUSH is 2 and gives 128. Adding or reordering entries would
        // shift the shades.
        static const int grays[] = {255, 192, 128, 64, 0};
        auto brush = std::make_unique<BrushObject>();
        const int g = grays[index];
        brush->color = RGB(g, g, g);
        object = std::move(brush);
        break;
    }
    case NULL_BRUSH: {
        auto brush = std::make_unique<BrushObject>();
        brush->style = BS_NULL;
        object = std::move(brush);
        break;
    }
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN: {
        auto pen = std::make_unique<PenObject>();
        pen->color = index == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0);
        pen->style = index == NULL_PEN ? PS_NULL : PS_SOLID;
        object = std::move(pen);
        break;
    }
    case SYSTEM_FONT:
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT: {
        auto font = std::make_unique<FontObject>();
        std::strcpy(font->log.lfFaceName, index == SYSTEM_FONT ? "System" : "MS Sans Serif");
        // A positive height asks for a cell height, a negative one for a character height without
        // internal leading, so 16 and -11 are measured differently.
        font->log.lfHeight = index == SYSTEM_FONT ? 16 : -11;
        font->log.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
        object = std::move(font);
        break;
    }
    case DEFAULT_PALETTE: {
        auto palette = std::make_unique<PaletteObject>();
        palette->entries = DefaultPaletteEntries();
        object = std::move(palette);
        break;
    }
    default:
        return nullptr;
    }
    // The flag has to be set before the move, since the pointer is empty once Register has taken
    // the object.
    object->stock = true;
    return Register(std::move(object));
}

// Replaces the object in a state slot, keeping the references right.
HGDIOBJ Swap(HGDIOBJ& slot, HGDIOBJ object) {
    // The new object gains its reference before the old one loses its own. If both are the same
    // handle, the reverse order could let the count reach zero while the slot still needs the
    // object.
    HGDIOBJ previous = slot;
    AddRef(object);
    slot = object;
    Release(previous);
    return previous;
}

// Lets the clip calls take logical coordinates although the clip itself is kept in device pixels.
QRegion LogicalRectToDevice(const DeviceContext& dc, int l, int t, int r, int b) {
    return QRegion(dc.ToDeviceRect(l, t, r, b));
}

// Classifies a region for the return value of the region and clip calls: no area is NULLREGION,
// exactly one rectangle is SIMPLEREGION, and anything made of more rectangles is COMPLEXREGION.
int RegionType(const QRegion& region) {
    if (region.isEmpty()) {
        return NULLREGION;
    }
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace

// ---------------------------------------------------------------------------
// Device contexts.

HDC CreateCompatibleDC(HDC dc) {
    // A null handle is accepted and means no reference DC. A given one is checked for existence,
    // but nothing is read from it, so the new DC starts out the same either way.
    if (dc && !Dc(dc)) {
        return nullptr;
    }
    auto memory = std::make_unique<DeviceContext>(DcKind::Memory, nullptr);
    // A new memory DC holds a 1 x 1 monochrome bitmap until one is selected.
    static HBITMAP stockBitmap = [] {
        auto bitmap = std::make_unique<BitmapObject>(1, 1, 1);
        bitmap->stock = true;
        return static_cast<HBITMAP>(Register(std::move(bitmap)));
    }();
    // The static bitmap is made once, on the first call, and its surface is shared by all new
    // memory DCs until they select a bitmap of their own.
    auto* stock = LookupAs<BitmapObject>(stockBitmap, ObjectKind::Bitmap);
    memory->SetSurface(stock->surface);
    memory->state.bitmap = stockBitmap;
    // The state slot was filled without Swap, so the reference that a later SelectObject or state
    // release gives back must be added by hand.
    AddRef(stockBitmap);
    return RegisterDc(std::move(memory));
}

// Ends DCs that were created, such as memory and printer ones. Window and paint DCs are refused
// with FALSE and stay as they were.
BOOL DeleteDC(HDC dc) {
    DeviceContext* d = Dc(dc);
    if (!d || d->Kind() == DcKind::Window || d->Kind() == DcKind::Paint) {
        return FALSE;
    }
    return DestroyDc(dc) ? TRUE : FALSE;
}

int SaveDC(HDC dc) {
    DeviceContext* d = Dc(dc);
    if (!d) {
        return 0;
    }
    // The copy duplicates the handles but not their references. The AddRef calls below give the
    // saved entry its own, so an object stays referenced here even when another one is selected
    // into the DC.
    d->saved.push_back(d->state);
    const DcState& copy = d->saved.back();
    AddRef(copy.pen);
    AddRef(copy.brush);
    AddRef(copy.font);
    AddRef(copy.palette);
    // The bitmap slot can be empty, unlike the way the other four are treated here, so it is
    // tested first.
    if (copy.bitmap) {
        AddRef(copy.bitmap);
    }
    // The new depth doubles as the 1-based level that RestoreDC accepts: the first save returns 1,
    // and 0 is left free to mean failure.
    return static_cast<int>(d->saved.size());
}

// Goes back to a saved level and drops that level together with all later ones, so the same level
// cannot be restored twice. A level out of range returns FALSE and changes nothing.
BOOL RestoreDC(HDC dc, int savedDc) {
    DeviceContext* d = Dc(dc);
    if (!d || d->saved.empty()) {
        return FALSE;
    }
    const int count = static_cast<int>(d->saved.size());
    // Negative values count back from the newest save. With three saves, -1 gives 3 + -1 + 1 = 3,
    // the newest, and -3 gives 1, the oldest. Zero stays 0 and fails the range check.
    const int target = savedDc < 0 ? count + savedDc + 1 : savedDc;
    if (target < 1 || target > count) {
        return FALSE;
    }
    // Assigning the state would change the bitmap handle but would not run SelectBitmap, so the DC
    // is switched to the saved bitmap first, while the current handle is still there to compare
    // with.
    if (d->Kind() == DcKind::Memory && d->saved[target - 1].bitmap != d->state.bitmap) {
        d->SelectBitmap(d->saved[target - 1].bitmap);
    }
    // Taken by value because the resize below destroys the saved entry. With three saves and
    // target 2, entry 1 is restored, entry 2 is released, and one save remains.
    DcState restored = d->saved[target - 1];
    // The restored state takes over the saved entry's references; every
    // later saved state and the current one let theirs go.
    for (int i = count - 1; i >= target; --i) {
        ReleaseState(d->saved[i]);
    }
    // Releasing the current state before overwriting it is sound even for objects both states
    // share, because the saved entry has held its own references since SaveDC. For the same reason
    // no AddRef follows.
    ReleaseState(d->state);
    d->state = restored;
    d->saved.resize(target - 1);
    return TRUE;
}

// Answers from the DC's own dpi, size and surface. Unknown indexes return 0, the same value as an
// unknown DC, so a caller cannot tell the two apart.
int GetDeviceCaps(HDC dc, int index) {
    DeviceContext* d = Dc(dc);
    if (!d) {
        return 0;
    }
    const bool printer = d->Kind() == DcKind::Printer;
    const int dpi = d->Dpi();
    const QSize size = d->DeviceSize();
    // A DC may have no surface, and it then reports 32 bits per pixel.
    const int bits = d->GetSurface() ? d->GetSurface()->BitsPixel() : 32;
    switch (index) {
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES: return size.width();
    case VERTRES: return size.height();
    // Pixels divided by dpi give inches, and 25.4 turns those into millimetres: 1920 pixels at 96
    // dpi are 508 mm.
    case HORZSIZE: return static_cast<int>(std::lround(size.width() * 25.4 / dpi));
    case VERTSIZE: return static_cast<int>(std::lround(size.height() * 25.4 / dpi));
    case BITSPIXEL: return printer ? 24 : bits;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case SIZEPALETTE: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    // Sheet size and printable offset have a meaning for printers; other kinds of DC report 0 for
    // all four values.
    case PHYSICALWIDTH: return printer ? d->SheetSize().width() : 0;
    case PHYSICALHEIGHT: return printer ? d->SheetSize().height() : 0;
    case PHYSICALOFFSETX: return printer ? d->PrintableOffset().x() : 0;
    case PHYSICALOFFSETY: return printer ? d->PrintableOffset().y() : 0;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Objects.

HGDIOBJ GetStockObject(int object) {
    // Guards the table so that two threads asking for the same object at once cannot both build
    // and register it.
    static std::mutex mutex;
    static HGDIOBJ stock[DEFAULT_GUI_FONT + 1] = {};
    if (object < 0 || object > DEFAULT_GUI_FONT) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Objects are made on first use and then kept, so repeated calls return the same handle. An
    // unsupported index leaves null here and is tried again on the next call.
    if (!stock[object]) {
        stock[object] = MakeStock(object);
    }
    return stock[object];
}

// Chooses the state slot by the kind of the object found, not by the handle's static type, and the
// typed overloads below rely on this. It returns the handle that was selected before; a region
// gives a region type instead.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* d = Dc(dc);
    GdiObject* o = Lookup(object);
    if (!d || !o) {
        return nullptr;
    }
    switch (o->Kind()) {
    case ObjectKind::Pen: return Swap(d->state.pen, object);
    case ObjectKind::Brush: return Swap(d->state.brush, object);
    case ObjectKind::Font: return Swap(d->state.font, object);
    case ObjectKind::Palette: return Swap(d->state.palette, object);
    case ObjectKind::Bitmap: {
        // Bitmaps can be selected into memory DCs alone; for other kinds the call fails and leaves
        // the state as it was.
        if (d->Kind() != DcKind::Memory) {
            return nullptr;
        }
        HGDIOBJ previous = d->state.bitmap;
        // Selecting the current bitmap again is a success that leaves surface and references
        // alone.
        if (previous == object) {
            return previous;
        }
        // This step can fail, which is why the bitmap case does not use Swap: slot and reference
        // counts are touched only after it has succeeded.
        if (!d->SelectBitmap(object)) {
            return nullptr;
        }
        AddRef(object);
        d->state.bitmap = object;
        Release(previous);
        return previous;
    }
    case ObjectKind::Region: {
        const int type = SelectClipRgn(dc, static_cast<HRGN>(object));
        // The result is a number carried in a handle type. It must not be used as an object or
        // selected back later.
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(type));
    }
    }
    return nullptr;
}

// The cast to HGDIOBJ picks the general overload, which does the work; without it this function
// would call itself without end. The brush, font and bitmap versions follow the same pattern.
HPEN SelectObject(HDC dc, HPEN pen) {
    return static_cast<HPEN>(SelectObject(dc, static_cast<HGDIOBJ>(pen)));
}
HBRUSH SelectObject(HDC dc, HBRUSH brush) {
    return static_cast<HBRUSH>(SelectObject(dc, static_cast<HGDIOBJ>(brush)));
}
HFONT SelectObject(HDC dc, HFONT font) {
    return static_cast<HFONT>(SelectObject(dc, static_cast<HGDIOBJ>(font)));
}
HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
    return static_cast<HBITMAP>(SelectObject(dc, static_cast<HGDIOBJ>(bitmap)));
}
// Goes straight to SelectClipRgn, so a null region removes the clip here, and the region type
// comes back as a plain int.
int SelectObject(HDC dc, HRGN region) { return SelectClipRgn(dc, region); }

// Returns the handle without adding a reference, so the caller must not count on it outliving its
// selection in the DC.
HGDIOBJ GetCurrentObject(HDC dc, UINT objectType) {
    DeviceContext* d = Dc(dc);
    if (!d) {
        return nullptr;
    }
    switch (objectType) {
    case OBJ_PEN: return d->state.pen;
    case OBJ_BRUSH: return d->state.brush;
    case OBJ_FONT: return d->state.font;
    case OBJ_PAL: return d->state.palette;
    case OBJ_BITMAP: return d->state.bitmap;
    default: return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ object) { return DeleteGdiObject(object) ? TRUE : FALSE; }

int GetObject(HGDIOBJ object, int size, void* buffer) {
    GdiObject* o = Lookup(object);
    if (!o) {
        return 0;
    }
    // Shared ending for the cases below. A null buffer returns the size needed, a buffer that is
    // too small returns 0 and stays unwritten, and otherwise the whole structure is copied and its
    // size returned.
    auto fill = [&](const auto& value) {
        const int bytes = static_cast<int>(sizeof value);
        if (!buffer) {
            return bytes;
        }
        if (size < bytes) {
            return 0;
        }
        std::memcpy(buffer, &value, sizeof value);
        return bytes;
    };
    switch (o->Kind()) {
    case ObjectKind::Pen: {
        auto* pen = static_cast<PenObject*>(o);
        LOGPEN log{};
        log.lopnStyle = static_cast<UINT>(pen->style);
        // A LOGPEN carries its width in x; y keeps the zero it got from the initialiser.
        log.lopnWidth.x = pen->width;
        log.lopnColor = pen->color;
        return fill(log);
    }
    case ObjectKind::Brush: {
        auto* brush = static_cast<BrushObject*>(o);
        LOGBRUSH log{};
        log.lbStyle = brush->style;
        log.lbColor = brush->color;
        log.lbHatch = static_cast<std::uintptr_t>(brush->hatch);
        return fill(log);
    }
    case ObjectKind::Font: return fill(static_cast<FontObject*>(o)->log);
    case ObjectKind::Bitmap: {
        auto* bmp = static_cast<BitmapObject*>(o);
        BITMAP info{};
        info.bmWidth = bmp->surface->Width();
        info.bmHeight = bmp->surface->Height();
        info.bmPlanes = 1;
        info.bmBitsPixel = static_cast<WORD>(bmp->surface->BitsPixel());
        // Rows are counted in whole 16-bit words. A width of 3 at 24 bits is 72 bits, (72 + 15) /
        // 16 = 5 words, so 10 bytes rather than 9.
        info.bmWidthBytes = ((info.bmWidth * info.bmBitsPixel + 15) / 16) * 2;
        return fill(info);
    }
    case ObjectKind::Palette: {
        // A palette answers with its entry count as a WORD, so the call itself returns 2, the size
        // of that WORD. GetPaletteEntries delivers the colours.
        const WORD count = static_cast<WORD>(static_cast<PaletteObject*>(o)->entries.size());
        return fill(count);
    }
    case ObjectKind::Region: return 0;
    }
    return 0;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        return nullptr;
    }
    auto pen = std::make_unique<PenObject>();
    pen->style = style;
    // A negative width becomes 0, while an unknown style is refused above.
    pen->width = std::max(width, 0);
    // Styled lines are one device pixel wide; wider ones draw solid.
    if (pen->width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT) {
        pen->style = PS_SOLID;
    }
    pen->color = color & 0x00FFFFFF;
    return static_cast<HPEN>(Register(std::move(pen)));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    return pen ? CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor)
               : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto brush = std::make_unique<BrushObject>();
    // Drops the top byte, leaving the three colour channels. The style is not set here, so a solid
    // brush relies on the default of BrushObject.
    brush->color = color & 0x00FFFFFF;
    return static_cast<HBRUSH>(Register(std::move(brush)));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        return nullptr;
    }
    auto brush = std::make_unique<BrushObject>();
    brush->style = BS_HATCHED;
    brush->hatch = hatch;
    brush->color = color & 0x00FFFFFF;
    return static_cast<HBRUSH>(Register(std::move(brush)));
}

// Makes a brush from the bitmap's present contents; an unknown handle or a bitmap without area
// gives null.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    auto* source = LookupAs<BitmapObject>(bitmap, ObjectKind::Bitmap);
    if (!source || source->surface->Width() == 0 || source->surface->Height() == 0) {
        return nullptr;
    }
    auto brush = std::make_unique<BrushObject>();
    brush->style = BS_PATTERN;
    // The deep copy separates brush and bitmap: drawing on the bitmap or deleting it later does
    // not change the pattern.
    brush->pattern = source->surface->Image()->copy();
    // Depth is noted separately so that a brush made from a one-bit bitmap can still be told apart
    // once its source is out of reach.
    brush->monochromePattern = source->surface->BitsPixel() == 1;
    return static_cast<HBRUSH>(Register(std::move(brush)));
}

// Handles solid, hatched and null brushes. Other styles, pattern brushes among them, return null
// and have to be made through their own call.
HBRUSH CreateBrushIndirect(const LOGBRUSH* log) {
    if (!log) {
        return nullptr;
    }
    switch (log->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(log->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(log->lbHatch), log->lbColor);
    case BS_NULL: {
        auto brush = std::make_unique<BrushObject>();
        brush->style = BS_NULL;
        return static_cast<HBRUSH>(Register(std::move(brush)));
    }
    default: return nullptr;
    }
}

HFONT CreateFontIndirect(const LOGFONT* log) {
    if (!log) {
        return nullptr;
    }
    auto font = std::make_unique<FontObject>();
    font->log = *log;
    // The caller's array may be filled to its last byte. Forcing the terminator keeps later reads
    // of the name inside the array, at the cost of cutting it to LF_FACESIZE - 1 characters.
    font->log.lfFaceName[LF_FACESIZE - 1] = '\0';
    return static_cast<HFONT>(Register(std::move(font)));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* face) {
    LOGFONT log{};
    log.lfHeight = height;
    log.lfWidth = width;
    log.lfEscapement = escapement;
    log.lfOrientation = orientation;
    log.lfWeight = weight;
    log.lfItalic = static_cast<BYTE>(italic != 0);
    log.lfUnderline = static_cast<BYTE>(underline != 0);
    log.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    log.lfCharSet = static_cast<BYTE>(charSet);
    log.lfOutPrecision = static_cast<BYTE>(outPrecision);
    log.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    log.lfQuality = static_cast<BYTE>(quality);
    log.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face) {
        // One byte less than the array is copied, and the structure started zeroed, so a long name
        // still ends in a terminator. A null face leaves the name empty.
        std::strncpy(log.lfFaceName, face, LF_FACESIZE - 1);
    }
    return CreateFontIndirect(&log);
}

// ---------------------------------------------------------------------------
// Palettes.

HPALETTE CreatePalette(const LOGPALETTE* log) {
    if (!log || log->palNumEntries == 0) {
        return nullptr;
    }
    auto palette = std::make_unique<PaletteObject>();
    // The entries follow the header in one block, so the caller must supply at least palNumEntries
    // of them. They are copied, and the caller's block is free again afterwards.
    palette->entries.assign(log->palPalEntry, log->palPalEntry + log->palNumEntries);
    return static_cast<HPALETTE>(Register(std::move(palette)));
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    DeviceContext* d = Dc(dc);
    // The kind is checked because Swap accepts any handle and would otherwise put, say, a pen into
    // the palette slot. The last parameter is unnamed and has no effect.
    if (!d || !LookupAs<PaletteObject>(palette, ObjectKind::Palette)) {
        return nullptr;
    }
    return static_cast<HPALETTE>(Swap(d->state.palette, palette));
}

// No entries are remapped, so a known DC reports 0 changes; this agrees with the palette size of 0
// in GetDeviceCaps. GDI_ERROR marks an unknown DC.
UINT RealizePalette(HDC dc) { return Dc(dc) ? 0 : GDI_ERROR; }

BOOL UpdateColors(HDC dc) { return Dc(dc) ? TRUE : FALSE; }

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    auto* p = LookupAs<PaletteObject>(palette, ObjectKind::Palette);
    if (!p) {
        return 0;
    }
    // Without a target the call is a size query, and start and count are ignored.
    if (!entries) {
        return static_cast<UINT>(p->entries.size());
    }
    UINT copied = 0;
    // Stops at the end of the palette or at count, whichever comes first. With 256 entries, start
    // 250 and count 10 copy 6 entries; a start past the end copies none.
    for (UINT i = start; i < p->entries.size() && copied < count; ++i, ++copied) {
        entries[copied] = p->entries[i];
    }
    return copied;
}

// Finds the entry with the smallest squared distance in red, green and blue. Between black at 0
// and white at 1, RGB(100, 100, 100) is 30000 from black and 72075 from white, so the result is 0.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    auto* p = LookupAs<PaletteObject>(palette, ObjectKind::Palette);
    if (!p) {
        return CLR_INVALID;
    }
    UINT best = 0;
    long bestDistance = -1;
    for (UINT i = 0; i < p->entries.size(); ++i) {
        const auto& e = p->entries[i];
        const long dr = e.peRed - GetRValue(color);
        const long dg = e.peGreen - GetGValue(color);
        const long db = e.peBlue - GetBValue(color);
        const long distance = dr * dr + dg * dg + db * db;
        // A negative distance marks that nothing has been compared yet, so the first entry is
        // taken at once. The strict comparison lets the lowest index win a tie.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// Attributes.

namespace {
// Stores a value in one state field and returns the old one, or the given failure value for an
// unknown DC. It checks no ranges; setters with a limited set of modes do that before calling.
template <class T>
T SetField(HDC dc, T DcState::*field, T value, T failure) {
    DeviceContext* d = Dc(dc);
    if (!d) {
        return failure;
    }
    return std::exchange(d->state.*field, value);
}
template <class T>
T GetField(HDC dc, T DcState::*field, T failure) {
    DeviceContext* d = Dc(dc);
    return d ? d->state.*field : failure;
}
} // namespace

COLORREF SetTextColor(HDC dc, COLORREF c) {
    // With the top byte cleared, a stored colour can never equal CLR_INVALID, so a returned old
    // colour is not mistaken for failure.
    return SetField(dc, &DcState::textColor, c & 0x00FFFFFF, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc) { return GetField(dc, &DcState::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF c) {
    return SetField(dc, &DcState::bkColor, c & 0x00FFFFFF, CLR_INVALID);
}
COLORREF GetBkColor(HDC dc) { return GetField(dc, &DcState::bkColor, CLR_INVALID); }
int SetBkMode(HDC dc, int mode) {
    // Zero can stand for failure because neither valid mode is 0. The same holds for the ROP2,
    // stretch and fill mode setters.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        return 0;
    }
    return SetField(dc, &DcState::bkMode, mode, 0);
}
int GetBkMode(HDC dc) { return GetField(dc, &DcState::bkMode, 0); }
int SetROP2(HDC dc, int rop2) {
    if (rop2 < R2_BLACK || rop2 > R2_WHITE) {
        return 0;
    }
    return SetField(dc, &DcState::rop2, rop2, 0);
}
int GetROP2(HDC dc) { return GetField(dc, &DcState::rop2, 0); }
UINT SetTextAlign(HDC dc, UINT align) {
    // The cast makes all arguments agree on one T, which template deduction requires.
    return SetField(dc, &DcState::textAlign, align, static_cast<UINT>(GDI_ERROR));
}
UINT GetTextAlign(HDC dc) { return GetField(dc, &DcState::textAlign, static_cast<UINT>(GDI_ERROR)); }
int SetStretchBltMode(HDC dc, int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) {
        return 0;
    }
    return SetField(dc, &DcState::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC dc) { return GetField(dc, &DcState::stretchMode, 0); }
int SetPolyFillMode(HDC dc, int mode) {
    if (mode != ALTERNATE && mode != WINDING) {
        return 0;
    }
    return SetField(dc, &DcState::polyFillMode, mode, 0);
}

// ---------------------------------------------------------------------------
// Coordinates.

int SetMapMode(HDC dc, int mode) {
    // Changes mode and extents but leaves both origins alone, so an origin set earlier stays in
    // force under the new mode.
    DeviceContext* d = Dc(dc);
    if (!d || mode < MM_TEXT || mode > MM_ANISOTROPIC) {
        return 0;
    }
    const int previous = d->state.mapMode;
    d->state.mapMode = mode;
    const int dpi = d->Dpi();
    // Logical units per inch of the metric and English modes; y grows upward.
    auto fixed = [&](int unitsPerInch) {
        d->state.windowExt = {unitsPerInch, unitsPerInch};
        // The negative y extent turns the axis over. At 96 dpi MM_TWIPS maps 1440 units to 96
        // pixels, so 15 units make one pixel and y = 15 lies one pixel above the origin.
        d->state.viewportExt = {dpi, -dpi};
    };
    switch (mode) {
    case MM_TEXT: d->state.windowExt = {1, 1}; d->state.viewportExt = {1, 1}; break;
    case MM_LOMETRIC: fixed(254); break;
    case MM_HIMETRIC: fixed(2540); break;
    case MM_LOENGLISH: fixed(100); break;
    case MM_HIENGLISH: fixed(1000); break;
    case MM_TWIPS: fixed(1440); break;
    case MM_ISOTROPIC:
        // Coming from a fixed mode or MM_TEXT, the extents start as in MM_LOMETRIC. Coming from
        // either scalable mode they are kept, and FixIsotropic then adjusts them.
        if (previous != MM_ISOTROPIC && previous != MM_ANISOTROPIC) {
            fixed(254);
        }
        d->FixIsotropic();
        break;
    case MM_ANISOTROPIC: break; // keeps the extents it had
    }
    return previous;
}

int GetMapMode(HDC dc) { return GetField(dc, &DcState::mapMode, 0); }

namespace {
// Sets one origin of a DC's mapping, handing back the one it had.
BOOL SetMappingOrigin(HDC dc, int x, int y, POINT* old, POINT DcState::*field) {
    DeviceContext* d = Dc(dc);
    if (!d) {
        return FALSE;
    }
    // The old origin is handed out before the new one is written; the pointer may be null when the
    // caller does not need it.
    if (old) {
        *old = d->state.*field;
    }
    d->state.*field = {x, y};
    return TRUE;
}

// Moves one origin of a DC's mapping by (dx, dy).
BOOL OffsetMappingOrigin(HDC dc, int dx, int dy, POINT* old, POINT DcState::*field) {
    DeviceContext* d = Dc(dc);
    if (!d) {
        return FALSE;
    }
    // Works in the units the field already has: logical ones for the window origin, device pixels
    // for the viewport origin.
    const POINT org = d->state.*field;
    return SetMappingOrigin(dc, org.x + dx, org.y + dy, old, field);
}

// Sets one extent of a DC's mapping, handing back the one it had. Only the
// scalable modes take extents; the others ignore them.
BOOL SetMappingExtent(HDC dc, int x, int y, SIZE* old, SIZE DcState::*field) {
    DeviceContext* d = Dc(dc);
    if (!d) {
        return FALSE;
    }
    // Filled in before the checks below, so the caller gets the old extent even when the mode
    // ignores the new one or a zero makes the call fail.
    if (old) {
        *old = d->state.*field;
    }
    if (d->state.mapMode == MM_ISOTROPIC || d->state.mapMode == MM_ANISOTROPIC) {
        // A zero extent would leave the mapping with a division by zero, so it is refused and the
        // old extents stay. In fixed modes this test is not reached, and the call returns TRUE.
        if (x == 0 || y == 0) {
            return FALSE;
        }
        d->state.*field = {x, y};
        // Runs after the new value is stored, since the adjustment has to work from the current
        // pair of extents.
        d->FixIsotropic();
    }
    return TRUE;
}
} // namespace

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
    return SetMappingOrigin(dc, x, y, old, &DcState::windowOrg);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
    return SetMappingOrigin(dc, x, y, old, &DcState::viewportOrg);
}

BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old) {
    return OffsetMappingOrigin(dc, dx, dy, old, &DcState::windowOrg);
}

BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
    return OffsetMappingOrigin(dc, dx, dy, old, &DcState::viewportOrg);
}

BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* old) {
    return SetMappingExtent(dc, x, y, old, &DcState::windowExt);
}

BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* old) {
    return SetMappingExtent(dc, x, y, old, &DcState::viewportExt);
}

namespace {
// Copies one field of a DC's mapping state; FALSE for an unknown DC or no target.
template <typename T>
BOOL CopyMappingState(HDC dc, T* out, T DcState::*field) {
    DeviceContext* d = Dc(dc);
    if (!d || !out) {
        return FALSE;
    }
    *out = d->state.*field;
    return TRUE;
}
} // namespace

BOOL GetWindowOrgEx(HDC dc, POINT* org) { return CopyMappingState(dc, org, &DcState::windowOrg); }

BOOL GetWindowExtEx(HDC dc, SIZE* ext) { return CopyMappingState(dc, ext, &DcState::windowExt); }

BOOL GetViewportOrgEx(HDC dc, POINT* org) { return CopyMappingState(dc, org, &DcState::viewportOrg); }

BOOL GetViewportExtEx(HDC dc, SIZE* ext) { return CopyMappingState(dc, ext, &DcState::viewportExt); }

BOOL LPtoDP(HDC dc, POINT* points, int count) {
    DeviceContext* d = Dc(dc);
    // Null points are accepted when there is nothing to convert; a count of zero or less succeeds
    // without touching memory.
    if (!d || (!points && count > 0)) {
        return FALSE;
    }
    for (int i = 0; i < count; ++i) {
        const QPoint p = d->ToDevicePoint(points[i].x, points[i].y);
        // Points are converted in place, so the logical values are gone afterwards.
        points[i] = {p.x(), p.y()};
    }
    return TRUE;
}

BOOL DPtoLP(HDC dc, POINT* points, int count) {
    DeviceContext* d = Dc(dc);
    if (!d || (!points && count > 0)) {
        return FALSE;
    }
    for (int i = 0; i < count; ++i) {
        const QPointF p = d->ToLogical(points[i].x, points[i].y);
        // The inverse mapping gives fractions, which are rounded to the nearest unit. A trip from
        // logical to device and back may therefore not return the exact starting point.
        points[i] = {static_cast<LONG>(std::lround(p.x())), static_cast<LONG>(std::lround(p.y()))};
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
// Regions and clipping.

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto region = std::make_unique<RegionObject>();
    // Corners may come in any order. Right and bottom are exclusive in GDI but inclusive in a
    // QRect built from two points, hence the - 1: from 10 to 20 the columns are 10 to 19, a width
    // of 10.
    const QRect r(QPoint(std::min(left, right), std::min(top, bottom)),
                  QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1));
    // Equal edges give a width or height of 0. The region then stays empty, but the handle is
    // still valid and can serve as a destination for CombineRgn.
    if (r.width() > 0 && r.height() > 0) {
        region->region = QRegion(r);
    }
    return static_cast<HRGN>(Register(std::move(region)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    auto region = std::make_unique<RegionObject>();
    region->region = QRegion(QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                                   QPoint(std::max(left, right) - 1, std::max(top, bottom) - 1)),
                             QRegion::Ellipse);
    return static_cast<HRGN>(Register(std::move(region)));
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    const QRectF box(QPointF(std::min(left, right), std::min(top, bottom)),
                     QPointF(std::max(left, right), std::max(top, bottom)));
    QPainterPath path;
    // The size passed in is the full width and height of the corner ellipse, while Qt wants radii:
    // a width of 20 gives a radius of 10.
    path.addRoundedRect(box, std::abs(width) / 2.0, std::abs(height) / 2.0);
    auto region = std::make_unique<RegionObject>();
    // The curve is flattened to a polygon and its points rounded to whole pixels, because a
    // QRegion is built from integer coordinates.
    region->region = QRegion(path.toFillPolygon().toPolygon());
    return static_cast<HRGN>(Register(std::move(region)));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    // Fewer than three points enclose no area, so no region is made. The polygon needs no repeated
    // last point, as it is closed implicitly.
    if (!points || count < 3) {
        return nullptr;
    }
    QPolygon polygon;
    for (int i = 0; i < count; ++i) {
        polygon << QPoint(points[i].x, points[i].y);
    }
    auto region = std::make_unique<RegionObject>();
    region->region = QRegion(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return static_cast<HRGN>(Register(std::move(region)));
}

// Writes the result into dest, which must already exist. It may be the same region as a or b,
// because the result is complete before it is assigned.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    auto* d = LookupAs<RegionObject>(dest, ObjectKind::Region);
    auto* ra = LookupAs<RegionObject>(a, ObjectKind::Region);
    auto* rb = LookupAs<RegionObject>(b, ObjectKind::Region);
    // RGN_COPY reads a alone, so b may be null or unknown in that mode.
    if (!d || !ra || (mode != RGN_COPY && !rb)) {
        return ERROR;
    }
    switch (mode) {
    case RGN_AND: d->region = ra->region & rb->region; break;
    case RGN_OR: d->region = ra->region | rb->region; break;
    case RGN_XOR: d->region = ra->region ^ rb->region; break;
    case RGN_DIFF: d->region = ra->region - rb->region; break;
    case RGN_COPY: d->region = ra->region; break;
    default: return ERROR;
    }
    return RegionType(d->region);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    auto* r = LookupAs<RegionObject>(region, ObjectKind::Region);
    if (!r) {
        return ERROR;
    }
    // Shifts the region in place, so a DC that took its clip from it earlier is not affected:
    // SelectClipRgn stored a copy.
    r->region.translate(dx, dy);
    return RegionType(r->region);
}

// Right and bottom edges count as outside: a region made from 0, 0, 10, 10 contains (9, 9) but not
// (10, 10). An unknown handle contains nothing.
BOOL PtInRegion(HRGN region, int x, int y) {
    auto* r = LookupAs<RegionObject>(region, ObjectKind::Region);
    return r && r->region.contains(QPoint(x, y)) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* rect) {
    auto* r = LookupAs<RegionObject>(region, ObjectKind::Region);
    if (!r || !rect) {
        return ERROR;
    }
    // Qt's right and bottom name the last pixel inside, so 1 is added to return to exclusive
    // edges. An empty region gives an all-zero rectangle.
    const QRect box = r->region.boundingRect();
    *rect = box.isEmpty() ? RECT{} : RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
    return RegionType(r->region);
}

// Replaces the clip, where the two calls below refine it. The region is taken as device pixels and
// not passed through the mapping.
int SelectClipRgn(HDC dc, HRGN region) {
    DeviceContext* d = Dc(dc);
    if (!d) {
        return ERROR;
    }
    if (!region) {
        // Having no clip is a state of its own, different from an empty clip, which would hide all
        // drawing.
        d->state.clip.reset();
        return SIMPLEREGION;
    }
    auto* r = LookupAs<RegionObject>(region, ObjectKind::Region);
    if (!r) {
        return ERROR;
    }
    // Stored by value, so the caller may change or delete the region afterwards.
    d->state.clip = r->region;
    // The type describes the clip in effect, which can differ from that of the region just stored.
    return RegionType(d->EffectiveClip());
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* d = Dc(dc);
    if (!d) {
        return ERROR;
    }
    const QRegion rect = LogicalRectToDevice(*d, left, top, right, bottom);
    // Without a clip there is nothing to cut down, so the rectangle itself becomes the clip. A
    // clip that is already empty stays empty.
    d->state.clip = d->state.clip ? (*d->state.clip & rect) : rect;
    return RegionType(d->EffectiveClip());
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* d = Dc(dc);
    if (!d) {
        return ERROR;
    }
    const QRegion rect = LogicalRectToDevice(*d, left, top, right, bottom);
    // Subtraction needs something to start from, so a missing clip is replaced by the whole device
    // area. On a 100 x 100 device, excluding the left half leaves columns 50 to 99.
    const QRegion base = d->state.clip ? *d->state.clip : QRegion(QRect(QPoint(0, 0), d->DeviceSize()));
    d->state.clip = base - rect;
    return RegionType(d->EffectiveClip());
}

// Reports the bounds of the clip in effect, in logical units, while the returned type describes
// the clip itself. A complex clip thus has a box larger than its area.
int GetClipBox(HDC dc, RECT* rect) {
    DeviceContext* d = Dc(dc);
    if (!d || !rect) {
        return ERROR;
    }
    const QRegion clip = d->EffectiveClip();
    const QRect box = clip.boundingRect();
    if (box.isEmpty()) {
        *rect = RECT{};
        return NULLREGION;
    }
    const QPointF a = d->ToLogical(box.left(), box.top());
    // Converts the exclusive corner, one past the last pixel, so that the logical box spans the
    // full width and height.
    const QPointF b = d->ToLogical(box.right() + 1, box.bottom() + 1);
    // A mapping with a negative extent swaps the edges, so each pair is sorted. In a mode where y
    // grows upward, the device bottom has the smaller logical y and lands in top.
    rect->left = static_cast<LONG>(std::lround(std::min(a.x(), b.x())));
    rect->right = static_cast<LONG>(std::lround(std::max(a.x(), b.x())));
    rect->top = static_cast<LONG>(std::lround(std::min(a.y(), b.y())));
    rect->bottom = static_cast<LONG>(std::lround(std::max(a.y(), b.y())));
    return RegionType(clip);
}

// ---------------------------------------------------------------------------
// Printing.

namespace {
// Gate for the print calls: null for an unknown DC or one of another kind. The cast depends on
// printer DCs holding a PrinterSurface, which both CreatePrinterDc functions provide. The DC keeps
// ownership.
PrinterSurface* Printer(HDC dc) {
    DeviceContext* d = Dc(dc);
    if (!d || d->Kind() != DcKind::Printer) {
        return nullptr;
    }
    return static_cast<PrinterSurface*>(d->GetSurface());
}
} // namespace

int StartDoc(HDC dc, const DOCINFO* info) {
    PrinterSurface* printer = Printer(dc);
    if (!printer) {
        return 0;
    }
    // The name arrives as Windows-1252 text and is converted for Qt. Without document info or a
    // name the title is empty, and printing still starts.
    const QString title = info && info->lpszDocName ? FromCp1252(info->lpszDocName) : QString();
    // Success is always 1, not a job number, so callers can test for it but not identify a job by
    // it.
    return printer->StartDoc(title) ? 1 : 0;
}

int StartPage(HDC dc) {
    PrinterSurface* printer = Printer(dc);
    // The surface decides whether a page can start now; a refusal and a DC that is no printer both
    // come back as 0. EndPage, EndDoc and AbortDoc report in the same way.
    return printer && printer->StartPage() ? 1 : 0;
}

int EndPage(HDC dc) {
    PrinterSurface* printer = Printer(dc);
    return printer && printer->EndPage() ? 1 : 0;
}

int EndDoc(HDC dc) {
    PrinterSurface* printer = Printer(dc);
    return printer && printer->EndDoc() ? 1 : 0;
}

int AbortDoc(HDC dc) {
    PrinterSurface* printer = Printer(dc);
    return printer && printer->AbortDoc() ? 1 : 0;
}

HDC ResetDC(HDC dc, const DEVMODE* mode) {
    PrinterSurface* printer = Printer(dc);
    // Settings cannot change while a page is open, so this belongs before StartPage or after
    // EndPage.
    if (!printer || !mode || printer->InPage()) {
        return nullptr;
    }
    // Orientation is the one setting applied, and only when dmFields marks it as present. Other
    // settings are ignored, and the call still returns the DC.
    if (mode->dmFields & DM_ORIENTATION) {
        printer->SetLandscape(mode->dmOrientation == DMORIENT_LANDSCAPE);
    }
    return dc;
}

namespace OWL::detail {

// Creates a printer DC for an output path, with the resolution in dpi and the sheet in
// millimetres. The surface passes into the DC, and the returned handle is what StartDoc and
// DeleteDC take.
HDC CreatePrinterDc(const std::string& pdfPath, int dpi, double widthMm, double heightMm) {
    auto surface = std::make_shared<PrinterSurface>(QtFileName(pdfPath), dpi, widthMm, heightMm);
    return RegisterDc(std::make_unique<DeviceContext>(DcKind::Printer, std::move(surface)));
}

HDC CreatePrinterDc(QPrinter& printer) {
    // The surface receives the address of the caller's printer, not a copy, so that printer should
    // stay alive as long as the DC is in use.
    auto surface = std::make_shared<PrinterSurface>(&printer);
    return RegisterDc(std::make_unique<DeviceContext>(DcKind::Printer, std::move(surface)));
}

} // namespace OWL::detail
