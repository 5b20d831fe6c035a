#pragma once

// Inside the GDI substitute: the objects behind the handles and the
// surfaces that device contexts draw on. Not part of the interface; the
// surfaces are exported for their own tests.

#include "platform/owl/Gdi.h"
#include "platform/win/WinGdiTypes.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPdfWriter;
class QPagedPaintDevice;
class QPrinter;
class QSaveFile;

namespace OWL::detail {

class DeviceContext;

// ---------------------------------------------------------------------------
// Surfaces.

// Something a DC draws on. At most one QPainter is active on a surface at a
// time; a DC that wants to draw takes it over, and reading the pixels ends
// it first.
class CLY_EXPORT Surface {
public:
    virtual ~Surface();

    // A painter on the surface for `user` (null when the surface cannot be
    // painted on); the previous user's painter ends first.
    QPainter* Painter(const DeviceContext* user);
    // Ends the active painter (before reading, copying or resizing). A
    // printer's painter lives from its first page to the end of the
    // document unless `evenPrinter`.
    void EndPainting(bool evenPrinter = false);
    bool IsPainting() const { return painter_.isActive(); }
    // The DC whose painter is active, if any.
    const DeviceContext* PaintingUser() const { return user_; }

    // What BeginDraw left on the active painter, so that the next one sets
    // only what changed: a paged device writes every change of clip,
    // transform or hints into the page again. Unknown after the painter
    // begins and after anyone else changed its clip, hints or view
    // (ForgetPainterSetup).
    struct PainterSetup {
        bool known = false;
        std::optional<QRegion> clip; // none: clipping off
    };
    PainterSetup& Setup() { return setup_; }
    void ForgetPainterSetup() { setup_ = {}; }

    virtual QPaintDevice* Device() = 0;
    // The device whose resolution text is measured against: the drawing
    // device, unless a surface can answer without making its pixels.
    virtual const QPaintDevice* MetricsDevice() { return Device(); }
    // The pixels, for image surfaces (painting ended); null otherwise.
    virtual QImage* Image() { return nullptr; }
    // Bits per pixel the surface stands for (1 for monochrome bitmaps).
    virtual int BitsPixel() const { return 32; }
    virtual bool IsPrinter() const { return false; }
    virtual int Dpi() const { return 96; }
    // Called after drawing touched `deviceRect`.
    virtual void Changed(const QRect& deviceRect);

protected:
    virtual bool BeginPainter(QPainter& painter);

private:
    QPainter painter_;
    const DeviceContext* user_ = nullptr;
    PainterSetup setup_;
};

// A QImage in ARGB32 premultiplied format (opaque pixels only). Its pixels
// are made when they are first drawn on or read: until then the surface is
// one colour of its size, so a window's surface follows the sizes a window
// takes while it is laid out without making (and faulting in) the memory of
// each.
class CLY_EXPORT ImageSurface : public Surface {
public:
    // `width` x `height` pixels of `fill`.
    ImageSurface(int width, int height, int bitsPixel, const QColor& fill = Qt::black);
    QPaintDevice* Device() override { return &Pixels(); }
    const QPaintDevice* MetricsDevice() override;
    QImage* Image() override;
    int BitsPixel() const override { return bitsPixel_; }
    void Changed(const QRect& deviceRect) override;
    // Resizes, keeping the pixels that still fit; new pixels get `fill`.
    // Before the pixels are made, the whole surface takes `fill`.
    void Resize(int width, int height, const QColor& fill);
    int Width() const { return made_ ? image_.width() : size_.width(); }
    int Height() const { return made_ ? image_.height() : size_.height(); }
    // Whether the pixels have been made.
    bool Made() const { return made_; }

    // What to do after drawing (a window schedules a repaint).
    std::function<void(const QRect&)> onChanged;

private:
    QImage& Pixels();

    QImage image_;
    bool made_ = false;
    // The size and colour of the surface before its pixels are made.
    QSize size_;
    QColor fill_;
    int bitsPixel_;
};

// A printed document, page by page: a PDF file written through a QSaveFile
// (nothing appears under the file's name until the document ends well), or
// a printer of the system's printing service. Each page takes the
// orientation set before it starts.
class PrinterSurface : public Surface {
public:
    // A PDF file of pages `widthMm` by `heightMm` (portrait) at `dpi`.
    PrinterSurface(const QString& path, int dpi, double widthMm, double heightMm);
    // A printer set up by the caller (printer name, paper, resolution);
    // the caller keeps it and it outlives the surface.
    explicit PrinterSurface(QPrinter* printer);
    ~PrinterSurface() override;
    QPaintDevice* Device() override;
    bool IsPrinter() const override { return true; }
    int Dpi() const override { return dpi_; }
    // The whole sheet in device pixels and millimetres, in the current
    // orientation.
    QSize PageSizePixels() const;
    QSizeF PageSizeMm() const;
    // The printable area, where the device's origin lies, in device pixels
    // of the sheet: a printer cannot reach its sheet's edges, so its DC maps
    // only this part (a PDF file's printable area is its whole page).
    QRect PrintableRectPixels() const;
    bool Landscape() const { return landscape_; }
    // Pages started from now on are landscape (or portrait).
    void SetLandscape(bool landscape);
    // The printer's name; empty for a PDF file.
    QString PrinterName() const;

    bool StartDoc(const QString& title);
    bool StartPage();
    bool EndPage();
    // Ends the document; false when the file could not be written.
    bool EndDoc();
    // Ends the document without keeping it: no file is left behind.
    bool AbortDoc();
    bool InDoc() const { return inDoc_; }
    bool InPage() const { return inPage_; }

protected:
    bool BeginPainter(QPainter& painter) override;

private:
    QPagedPaintDevice* PagedDevice() const;
    void ApplyOrientation();
    bool Finish(bool keep);

    QString path_;
    int dpi_;
    double widthMm_;
    double heightMm_;
    bool landscape_ = false;
    QPrinter* printer_ = nullptr;
    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<QPdfWriter> writer_;
    bool inDoc_ = false;
    bool inPage_ = false;
    int pages_ = 0;
};

// ---------------------------------------------------------------------------
// GDI objects.

enum class ObjectKind { Pen, Brush, Font, Bitmap, Region, Palette };

class GdiObject {
public:
    explicit GdiObject(ObjectKind kind) : kind_(kind) {}
    virtual ~GdiObject() = default;
    ObjectKind Kind() const { return kind_; }
    bool stock = false;
    int references = 0;      // selections and saved DC states holding it
    bool deletePending = false;

private:
    ObjectKind kind_;
};

struct PenObject : GdiObject {
    PenObject() : GdiObject(ObjectKind::Pen) {}
    int style = PS_SOLID;
    int width = 0;
    COLORREF color = 0;
};

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(ObjectKind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    // BS_PATTERN: a copy of the bitmap's pixels; a monochrome pattern takes
    // the DC's text colour for its black pixels and the background colour
    // for its white ones when it paints.
    QImage pattern;
    bool monochromePattern = false;
};

struct FontObject : GdiObject {
    FontObject() : GdiObject(ObjectKind::Font) {}
    LOGFONT log{};
};

struct BitmapObject : GdiObject {
    BitmapObject(int width, int height, int bitsPixel)
        : GdiObject(ObjectKind::Bitmap),
          surface(std::make_shared<ImageSurface>(width, height, bitsPixel)) {}
    std::shared_ptr<ImageSurface> surface;
    DeviceContext* selectedInto = nullptr;
};

struct RegionObject : GdiObject {
    RegionObject() : GdiObject(ObjectKind::Region) {}
    QRegion region;
};

struct PaletteObject : GdiObject {
    PaletteObject() : GdiObject(ObjectKind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

// Registers a new object and returns its handle.
HGDIOBJ Register(std::unique_ptr<GdiObject> object);
// The live object of a handle (null for unknown handles or wrong kinds).
GdiObject* Lookup(HGDIOBJ handle);
template <class T>
T* LookupAs(HGDIOBJ handle, ObjectKind kind) {
    GdiObject* object = Lookup(handle);
    return (object && object->Kind() == kind) ? static_cast<T*>(object) : nullptr;
}
// Deletes an object; one still selected somewhere is freed when released
// (a selected bitmap and stock objects are refused).
bool DeleteGdiObject(HGDIOBJ handle);
// Adds or drops a reference; dropping the last one of a pending deletion frees it.
void AddRef(HGDIOBJ handle);
void Release(HGDIOBJ handle);

// ---------------------------------------------------------------------------
// Device contexts.

enum class DcKind { Window, Paint, Memory, Screen, Printer };

// A DC's selected font as Qt draws and measures it on the DC's surface:
// the Qt font, its fractional metrics and GDI's whole-pixel vertical
// metrics (a line is ascent plus descent pixels high). Made for one font
// description, one vertical scale of the mapping and one resolution.
struct TextFont {
    TextFont(const LOGFONT& log, double scaleY, int dpi, const QPaintDevice* device);
    // Whether this was made for the same font, scale and resolution.
    bool Matches(const LOGFONT& log, double scaleY, int dpi) const;

    LOGFONT log;
    double scaleY;
    int dpi; // the surface's resolution; 0 without a surface
    QFont font;
    QFontMetricsF metrics;
    int ascent = 0;
    int descent = 0;
    int leading = 0;
};

struct DcState {
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ palette = nullptr;
    HGDIOBJ bitmap = nullptr; // memory DCs
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    int mapMode = MM_TEXT;
    POINT windowOrg{};
    SIZE windowExt{1, 1};
    POINT viewportOrg{};
    SIZE viewportExt{1, 1};
    POINT position{};
    std::optional<QRegion> clip; // device units
};

// Lets go of the references a DC state holds on its objects.
void ReleaseState(DcState& s);

class DeviceContext {
public:
    DeviceContext(DcKind kind, std::shared_ptr<Surface> surface);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    HDC Handle() { return reinterpret_cast<HDC>(this); }
    DcKind Kind() const { return kind_; }
    Surface* GetSurface() const { return surface_.get(); }
    std::shared_ptr<Surface> SharedSurface() const { return surface_; }
    // Ends painting on the surface when this DC holds the painter.
    void Flush();

    DcState state;
    std::vector<DcState> saved;
    HWND window = nullptr;          // window DCs: the window
    QRegion systemClip;             // paint DCs: the area being painted
    bool hasSystemClip = false;
    int dashPhase = 0;              // position in a styled cosmetic pen's pattern

    // Selects a bitmap into a memory DC (its surface becomes the DC's).
    bool SelectBitmap(HGDIOBJ bitmap);
    void SetSurface(std::shared_ptr<Surface> surface) { surface_ = std::move(surface); }

    // Coordinates.
    QPointF ToDevice(double x, double y) const;
    QPoint ToDevicePoint(int x, int y) const;
    QPointF ToLogical(double x, double y) const;
    double ScaleX() const;
    double ScaleY() const;
    // A logical rectangle as a normalised device rectangle (right and bottom exclusive).
    QRect ToDeviceRect(int left, int top, int right, int bottom) const;
    void FixIsotropic();
    int Dpi() const;
    // What the device maps: the screen, the bitmap, or a printer's
    // printable area.
    QSize DeviceSize() const;
    // A printer's whole sheet and where its printable area starts on it;
    // the device size and no offset for other devices.
    QSize SheetSize() const;
    QPoint PrintableOffset() const;

    // Drawing helpers.
    QPainter* BeginDraw(int rop2);
    // Says that the painter BeginDraw gave was changed in ways it does not
    // put back by itself (clip, hints, view).
    void PainterChanged();
    QRegion EffectiveClip() const;
    bool HasClip() const { return state.clip.has_value() || hasSystemClip; }
    void AfterDraw(const QRect& deviceRect);
    // The selected font. Qt looks a font up again for every new QFont and
    // metrics object, so the DC keeps the last one it made for as long as
    // the font's description, the mapping's vertical scale and the
    // surface's resolution stay the same (a font deleted and another made
    // with the same handle is told apart by its description).
    const TextFont& CurrentTextFont() const;
    QColor TextColor() const;

private:
    DcKind kind_;
    std::shared_ptr<Surface> surface_;
    mutable std::optional<TextFont> textFont_;
};

DeviceContext* LookupDc(HDC dc);
// Registers a new DC and returns its handle.
HDC RegisterDc(std::unique_ptr<DeviceContext> dc);
// Unregisters and deletes a DC.
bool DestroyDc(HDC dc);

// ---------------------------------------------------------------------------
// Shared conversions.

QColor ToQColor(COLORREF color);
COLORREF ToColorRef(QRgb rgb);
// The Qt family for a Windows face name (the Liberation fonts for the
// Windows fonts the system names).
QString MapFaceName(const char* face);
QFont MakeQFont(const LOGFONT& log, double deviceHeightScale, const QPaintDevice* device);
// The default palette: the 20 static colours.
const std::vector<PALETTEENTRY>& DefaultPaletteEntries();

// A packed DIB (header, colour table) with its bits as an image of opaque
// pixels, rows [startScan, startScan + scanLines) counted from the bottom
// (all rows when scanLines is 0). Null image when the format is not
// understood. `palette` resolves DIB_PAL_COLORS tables.
QImage DibToImage(const BITMAPINFO* info, const void* bits, UINT usage,
                  const std::vector<PALETTEENTRY>& palette, UINT startScan = 0,
                  UINT scanLines = 0);
// A packed DIB block from outside (the clipboard): header, colour table and
// bits in `size` bytes, as an image; null when the block is not a DIB this
// layer reads, its bits do not fit in it, or its image would take more than
// kMaxDibBytes (DibLimits.h).
QImage PackedDibToImage(const BYTE* dib, std::size_t size);
// Writes rows of an image into DIB bits in the format `info` asks for,
// completing the header and colour table. Returns the rows written.
int ImageToDib(const QImage& image, int bitsPixelOfSource, UINT start, UINT lines, void* bits,
               BITMAPINFO* info);

} // namespace OWL::detail
