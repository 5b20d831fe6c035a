// The objects behind GDI handles, the drawing surfaces and the device
// context's state and coordinate mapping.

#include "platform/owl/GdiPrivate.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/QtText.h"

#include "platform/win/Cp1252.h"
#include "platform/win/LargeBuffer.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace OWL::detail {

// ---------------------------------------------------------------------------
// Surfaces.

Surface::~Surface() {
    if (painter_.isActive()) {
        painter_.end();
    }
}

bool Surface::BeginPainter(QPainter& painter) { return painter.begin(Device()); }

// One painter serves the surface, and user_ records which DC holds it. On a picture, a new user
// ends the running painter and begins a fresh one. On a printer the painter keeps running and
// merely changes user_. That works because setup_ describes the painter, not the user, so
// BeginDraw still compares the new DC's clip with what is really set.
QPainter* Surface::Painter(const DeviceContext* user) {
    if (painter_.isActive() && user_ == user) {
        return &painter_;
    }
    if (painter_.isActive() && !IsPrinter()) {
        painter_.end();
    }
    if (!painter_.isActive()) {
        // A newly begun painter has Qt's defaults, so the remembered setup is dropped and the next
        // BeginDraw sets hints and clip again.
        setup_ = {};
        if (!BeginPainter(painter_)) {
            user_ = nullptr;
            return nullptr;
        }
    }
    user_ = user;
    return &painter_;
}

// Without evenPrinter, a printer's painter stays active and just loses its user, because ending it
// would end the print job. Finish passes true.
void Surface::EndPainting(bool evenPrinter) {
    if (painter_.isActive() && (evenPrinter || !IsPrinter())) {
        painter_.end();
        setup_ = {};
    }
    user_ = nullptr;
}

void Surface::Changed(const QRect&) {}

ImageSurface::ImageSurface(int width, int height, int bitsPixel, const QColor& fill)
    : size_(std::max(width, 0), std::max(height, 0)), fill_(fill), bitsPixel_(bitsPixel) {}

namespace {

// A picture of `size` for a surface; a large one (a view's picture) is laid
// out on huge pages, so that filling it first faults a few times instead of
// once per 4 KiB.
QImage NewPicture(const QSize& size) {
    const qsizetype bytesPerLine = qsizetype{size.width()} * 4;
    const auto bytes = static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(std::max(size.height(), 0));
    if (bytes >= win::kLargeBufferBytes) {
        // When no large buffer is to be had, the ordinary QImage below takes over. Neither way
        // clears the pixels, so callers fill the picture themselves.
        if (unsigned char* data = win::AllocateLargeBuffer(bytes)) {
            // QImage does not own memory passed in like this. It calls FreeLargeBuffer with `data`
            // when the last image sharing the buffer goes away.
            return QImage(data, size.width(), size.height(), bytesPerLine, QImage::Format_ARGB32_Premultiplied,
                          win::FreeLargeBuffer, data);
        }
    }
    return QImage(size, QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// The picture is made on first use. Until then size_ and fill_ stand for it, so a surface that is
// sized but not drawn on costs no pixel memory.
QImage& ImageSurface::Pixels() {
    if (!made_) {
        image_ = NewPicture(size_);
        image_.fill(fill_);
        made_ = true;
    }
    return image_;
}

const QPaintDevice* ImageSurface::MetricsDevice() {
    if (made_) {
        return &image_;
    }
    // Every image of this surface's format has the same resolution: a
    // one-pixel stand-in answers for pixels not made yet.
    static const QImage standIn(1, 1, QImage::Format_ARGB32_Premultiplied);
    return &standIn;
}

QImage* ImageSurface::Image() {
    // Ends the painter first, so callers can read or write the pixels with no painter active on
    // the image. The next BeginDraw then starts a new one.
    EndPainting();
    return &Pixels();
}

void ImageSurface::Changed(const QRect& deviceRect) {
    if (bitsPixel_ == 1) {
        // A monochrome bitmap holds black and white only: colours drawn on
        // it go to the nearer of the two.
        EndPainting();
        // Clipping keeps scanLine within the image. A rectangle wholly outside gives an empty one,
        // whose bottom lies above its top, so the loops do not run.
        const QRect r = deviceRect.intersected(image_.rect());
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = line[x];
                // The plain sum of the channels decides: (128, 128, 128) gives 384 and turns
                // white, (255, 128, 0) gives 383 and turns black. Alpha becomes opaque either way.
                line[x] = (qRed(p) + qGreen(p) + qBlue(p)) >= 3 * 128 ? 0xFFFFFFFFu : 0xFF000000u;
            }
        }
    }
    if (onChanged) {
        onChanged(deviceRect);
    }
}

// Keeps the old pixels that still fit, anchored at the top left, and gives the new area `fill`.
// With an unchanged size nothing happens and `fill` is ignored.
void ImageSurface::Resize(int width, int height, const QColor& fill) {
    EndPainting();
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == Width() && height == Height()) {
        return;
    }
    // With no picture yet, recording the new size and colour is enough, since Pixels will use
    // them.
    if (!made_) {
        size_ = QSize(width, height);
        fill_ = fill;
        return;
    }
    QImage resized = NewPicture(QSize(width, height));
    resized.fill(fill);
    const int w = std::min(width, image_.width());
    const int h = std::min(height, image_.height());
    for (int y = 0; y < h; ++y) {
        // Rows are copied one at a time because the two images have different strides. Going from
        // 100x50 to 80x60 copies 50 rows of 320 bytes and leaves the 10 rows below in the fill
        // colour.
        std::memcpy(resized.scanLine(y), image_.constScanLine(y), static_cast<std::size_t>(w) * 4);
    }
    image_ = std::move(resized);
}

PrinterSurface::PrinterSurface(const QString& path, int dpi, double widthMm, double heightMm)
    : path_(path), dpi_(dpi > 0 ? dpi : 300), widthMm_(widthMm), heightMm_(heightMm) {}

PrinterSurface::PrinterSurface(QPrinter* printer) : printer_(printer) {
    // The painter's origin is the printable area's corner, as a printer DC's is.
    printer_->setFullPage(false);
    const QPageLayout layout = printer_->pageLayout();
    // QPageSize gives the sheet without its orientation, so widthMm_ and heightMm_ stay unrotated
    // and landscape_ carries the turn. Landscape A4 is kept as 210 x 297 plus the flag.
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    widthMm_ = size.width();
    heightMm_ = size.height();
    dpi_ = printer_->resolution() > 0 ? printer_->resolution() : 300;
    landscape_ = layout.orientation() == QPageLayout::Landscape;
}

PrinterSurface::~PrinterSurface() {
    // A document still open at destruction is discarded, not printed or saved.
    if (inDoc_) {
        Finish(false);
    }
}

QPaintDevice* PrinterSurface::Device() { return PagedDevice(); }

// For a PDF the writer exists just from StartDoc to Finish. Outside that span this returns null,
// which BeginPainter and ApplyOrientation check for.
QPagedPaintDevice* PrinterSurface::PagedDevice() const {
    if (printer_) {
        return printer_;
    }
    return writer_.get();
}

QString PrinterSurface::PrinterName() const { return printer_ ? printer_->printerName() : QString(); }

QSizeF PrinterSurface::PageSizeMm() const {
    return landscape_ ? QSizeF(heightMm_, widthMm_) : QSizeF(widthMm_, heightMm_);
}

QSize PrinterSurface::PageSizePixels() const {
    const QSizeF mm = PageSizeMm();
    // Millimetres to pixels at 25.4 mm per inch: A4 at 300 dpi becomes 2480 x 3508.
    return {static_cast<int>(std::lround(mm.width() / 25.4 * dpi_)),
            static_cast<int>(std::lround(mm.height() / 25.4 * dpi_))};
}

QRect PrinterSurface::PrintableRectPixels() const {
    if (!printer_) {
        return {QPoint(0, 0), PageSizePixels()};
    }
    QPageLayout layout = printer_->pageLayout();
    // Works on a copy of the layout with the orientation asked for, so measurements taken after
    // SetLandscape are right even before a page start hands it to the printer.
    layout.setOrientation(landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait);
    return layout.paintRectPixels(dpi_);
}

// Just records the wish. StartPage passes it to the device, so a page already started keeps its
// orientation.
void PrinterSurface::SetLandscape(bool landscape) { landscape_ = landscape; }

void PrinterSurface::ApplyOrientation() {
    if (QPagedPaintDevice* device = PagedDevice()) {
        device->setPageOrientation(landscape_ ? QPageLayout::Landscape : QPageLayout::Portrait);
        if (!printer_) {
            device->setPageMargins(QMarginsF(0, 0, 0, 0)); // a PDF file's page is all printable
        }
    }
}

bool PrinterSurface::BeginPainter(QPainter& painter) {
    QPaintDevice* device = Device();
    // A painter can begin only inside a page. One that is already active does not come through
    // here, which lets it live on between EndPage and the next StartPage.
    return device && inPage_ && painter.begin(device);
}

bool PrinterSurface::StartDoc(const QString& title) {
    if (inDoc_) {
        return false;
    }
    if (printer_) {
        printer_->setDocName(title);
        printer_->setCreator("Calyra");
    } else {
        // The pages go to a temporary file beside the target, which takes
        // the target's name only when the document is complete.
        file_ = std::make_unique<QSaveFile>(path_);
        // If the file cannot be opened, inDoc_ stays false, so the object is ready for another
        // StartDoc.
        if (!file_->open(QIODevice::WriteOnly)) {
            file_.reset();
            return false;
        }
        // The writer writes into file_, so it has to be destroyed before the file is committed or
        // dropped; Finish keeps that order.
        writer_ = std::make_unique<QPdfWriter>(file_.get());
        writer_->setResolution(dpi_);
        writer_->setPageSize(QPageSize(QSizeF(widthMm_, heightMm_), QPageSize::Millimeter));
        writer_->setTitle(title);
        writer_->setCreator("Calyra");
    }
    inDoc_ = true;
    pages_ = 0;
    return true;
}

bool PrinterSurface::StartPage() {
    if (!inDoc_ || inPage_) {
        return false;
    }
    // Must be set before the Painter call below, since BeginPainter refuses to start outside a
    // page.
    inPage_ = true;
    // Makes the first BeginDraw on the new page set the clip and hints again.
    ForgetPainterSetup();
    if (pages_ > 0) {
        Painter(nullptr); // the previous page exists even when nothing was drawn on it
        // Comes before newPage so that the new page, not the one after it, gets the orientation.
        ApplyOrientation();
        // A failed page is not counted and leaves inPage_ false, so a later StartPage may try
        // again.
        if (!PagedDevice()->newPage()) {
            inPage_ = false;
            return false;
        }
    } else {
        // The first page needs no newPage, because beginning the painter opens it. The orientation
        // therefore has to be set before anything is drawn.
        ApplyOrientation();
    }
    ++pages_;
    return true;
}

bool PrinterSurface::EndPage() {
    if (!inPage_) {
        return false;
    }
    // The painter stays active across pages: a paged device starts its page
    // with the painter and continues on newPage.
    inPage_ = false;
    return true;
}

bool PrinterSurface::EndDoc() { return inDoc_ && Finish(true); }

bool PrinterSurface::AbortDoc() { return inDoc_ && Finish(false); }

// Closes the document, keeping or discarding its output. The order matters: the painter ends while
// its device still exists, the writer goes next, and the file is settled last. Aborting returns
// true; keeping a PDF returns whether its commit succeeded.
bool PrinterSurface::Finish(bool keep) {
    if (inPage_) {
        EndPage();
    }
    if (keep && !IsPainting()) {
        // A document without any painting still gets its (empty) page.
        inPage_ = true;
        Painter(nullptr);
        inPage_ = false;
    }
    if (!keep && printer_) {
        // Comes before the painter ends, because ending it normally would send the job off for
        // printing.
        printer_->abort();
    }
    EndPainting(true);
    writer_.reset();
    bool written = true;
    if (file_) {
        written = keep && file_->commit();
        file_.reset(); // an uncommitted save file removes its temporary file
    }
    inDoc_ = false;
    return keep ? written : true;
}

// ---------------------------------------------------------------------------
// The object registry.

namespace {

// One mutex guards both maps below. It is not recursive, so code holding it must not call Lookup,
// AddRef, Release or their DC counterparts.
std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

// The map owns the objects, and each key is also the handle's value. A handle can thus be checked
// by looking up its address, without reading memory that may be gone.
std::unordered_map<GdiObject*, std::unique_ptr<GdiObject>>& Objects() {
    static std::unordered_map<GdiObject*, std::unique_ptr<GdiObject>> objects;
    return objects;
}

std::unordered_map<DeviceContext*, std::unique_ptr<DeviceContext>>& Dcs() {
    static std::unordered_map<DeviceContext*, std::unique_ptr<DeviceContext>> dcs;
    return dcs;
}

} // namespace

HGDIOBJ Register(std::unique_ptr<GdiObject> object) {
    GdiObject* raw = object.get();
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Objects().emplace(raw, std::move(object));
    return reinterpret_cast<HGDIOBJ>(raw);
}

// Unknown handles give null. The lock covers the lookup alone, so the pointer is good only for as
// long as the object stays registered.
GdiObject* Lookup(HGDIOBJ handle) {
    auto* raw = reinterpret_cast<GdiObject*>(handle);
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return Objects().count(raw) ? raw : nullptr;
}

void AddRef(HGDIOBJ handle) {
    auto* raw = reinterpret_cast<GdiObject*>(handle);
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (Objects().count(raw)) {
        ++raw->references;
    }
}

void Release(HGDIOBJ handle) {
    auto* raw = reinterpret_cast<GdiObject*>(handle);
    // Declared outside the locked block, so that the object's destructor runs after the mutex is
    // released.
    std::unique_ptr<GdiObject> freed;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        auto it = Objects().find(raw);
        if (it == Objects().end()) {
            return;
        }
        if (raw->references > 0) {
            --raw->references;
        }
        // Both conditions are needed. A pen held by two DCs and then deleted has two references
        // and a pending delete: the first Release leaves one, the second reaches zero and frees
        // it. Without a pending delete, an object at zero stays registered for later use.
        if (raw->references == 0 && raw->deletePending) {
            freed = std::move(it->second);
            Objects().erase(it);
        }
    }
}

// Returns false for unknown handles, stock objects and selected bitmaps. True may also mean the
// deletion is merely noted, in which case Lookup still finds the object until its last Release.
bool DeleteGdiObject(HGDIOBJ handle) {
    auto* raw = reinterpret_cast<GdiObject*>(handle);
    std::unique_ptr<GdiObject> freed;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        auto it = Objects().find(raw);
        if (it == Objects().end() || raw->stock) {
            return false;
        }
        if (raw->Kind() == ObjectKind::Bitmap &&
            static_cast<BitmapObject*>(raw)->selectedInto != nullptr) {
            return false; // a bitmap selected into a DC stays until deselected
        }
        if (raw->references > 0) {
            raw->deletePending = true; // freed when the last DC lets go of it
            return true;
        }
        freed = std::move(it->second);
        Objects().erase(it);
    }
    return true;
}

HDC RegisterDc(std::unique_ptr<DeviceContext> dc) {
    DeviceContext* raw = dc.get();
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Dcs().emplace(raw, std::move(dc));
    return raw->Handle();
}

DeviceContext* LookupDc(HDC handle) {
    auto* raw = reinterpret_cast<DeviceContext*>(handle);
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return Dcs().count(raw) ? raw : nullptr;
}

bool DestroyDc(HDC handle) {
    auto* raw = reinterpret_cast<DeviceContext*>(handle);
    // Must outlive the lock: the DC's destructor calls Release, which takes the same mutex and
    // would deadlock if run inside the block.
    std::unique_ptr<DeviceContext> dc;
    {
        std::lock_guard<std::mutex> lock(RegistryMutex());
        auto it = Dcs().find(raw);
        if (it == Dcs().end()) {
            return false;
        }
        dc = std::move(it->second);
        Dcs().erase(it);
    }
    return true; // the DC's destructor releases its objects
}

// ---------------------------------------------------------------------------
// Device contexts.

DeviceContext::DeviceContext(DcKind kind, std::shared_ptr<Surface> surface)
    : kind_(kind), surface_(std::move(surface)) {
    state.pen = GetStockObject(BLACK_PEN);
    state.brush = GetStockObject(WHITE_BRUSH);
    state.font = GetStockObject(SYSTEM_FONT);
    state.palette = GetStockObject(DEFAULT_PALETTE);
    // These references balance the ones ReleaseState gives back. There is no bitmap yet, so none
    // is counted.
    AddRef(state.pen);
    AddRef(state.brush);
    AddRef(state.font);
    AddRef(state.palette);
}

// Gives back one reference per handle. The destructor calls this for the saved states as well as
// the current one, so every saved copy must hold references of its own.
void ReleaseState(DcState& s) {
    Release(s.pen);
    Release(s.brush);
    Release(s.font);
    Release(s.palette);
    if (s.bitmap) {
        Release(s.bitmap);
    }
}

DeviceContext::~DeviceContext() {
    // Ends this DC's painting on a picture while surface_ is still there, so the surface does not
    // go on naming a destroyed DC as its user.
    Flush();
    if (kind_ == DcKind::Memory && state.bitmap) {
        if (auto* bmp = LookupAs<BitmapObject>(state.bitmap, ObjectKind::Bitmap)) {
            // Clearing the mark lets the bitmap be selected into another DC or deleted.
            bmp->selectedInto = nullptr;
        }
    }
    for (auto& s : saved) {
        ReleaseState(s);
    }
    ReleaseState(state);
}

void DeviceContext::Flush() {
    if (surface_ && surface_->PaintingUser() == this && !surface_->IsPrinter()) {
        surface_->EndPainting();
    }
}

// Points the DC at the bitmap's own surface, so drawing lands in the bitmap. It fails for DCs that
// are not memory DCs and for a bitmap held by another DC. state.bitmap and the reference counts
// are left unchanged here.
bool DeviceContext::SelectBitmap(HGDIOBJ handle) {
    auto* bmp = LookupAs<BitmapObject>(handle, ObjectKind::Bitmap);
    if (!bmp || kind_ != DcKind::Memory) {
        return false;
    }
    if (bmp->selectedInto && bmp->selectedInto != this) {
        return false;
    }
    // Has to precede the change of surface_, since Flush ends the painter of whichever surface is
    // current.
    Flush();
    if (state.bitmap && state.bitmap != handle) {
        if (auto* old = LookupAs<BitmapObject>(state.bitmap, ObjectKind::Bitmap)) {
            old->selectedInto = nullptr;
        }
    }
    bmp->selectedInto = this;
    surface_ = bmp->surface;
    return true;
}

double DeviceContext::ScaleX() const {
    // The absolute value makes this a length factor, as pen widths need, even when an axis is
    // flipped. A zero window extent counts as a factor of 1.
    return state.windowExt.cx ? std::fabs(static_cast<double>(state.viewportExt.cx) / state.windowExt.cx)
                              : 1.0;
}

double DeviceContext::ScaleY() const {
    return state.windowExt.cy ? std::fabs(static_cast<double>(state.viewportExt.cy) / state.windowExt.cy)
                              : 1.0;
}

QPointF DeviceContext::ToDevice(double x, double y) const {
    const double wx = state.windowExt.cx ? state.windowExt.cx : 1;
    const double wy = state.windowExt.cy ? state.windowExt.cy : 1;
    // With window origin 100 and extent 1000, and viewport origin 20 and extent 500, x = 300
    // becomes 200 * 500 / 1000 + 20 = 120. Extents of opposite sign flip the axis.
    return {(x - state.windowOrg.x) * state.viewportExt.cx / wx + state.viewportOrg.x,
            (y - state.windowOrg.y) * state.viewportExt.cy / wy + state.viewportOrg.y};
}

QPoint DeviceContext::ToDevicePoint(int x, int y) const {
    const QPointF p = ToDevice(x, y);
    return {static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))};
}

QPointF DeviceContext::ToLogical(double x, double y) const {
    const double vx = state.viewportExt.cx ? state.viewportExt.cx : 1;
    const double vy = state.viewportExt.cy ? state.viewportExt.cy : 1;
    // The inverse of ToDevice: with the same numbers, 120 becomes 100 * 1000 / 500 + 100 = 300.
    return {(x - state.viewportOrg.x) * state.windowExt.cx / vx + state.windowOrg.x,
            (y - state.viewportOrg.y) * state.windowExt.cy / vy + state.windowOrg.y};
}

QRect DeviceContext::ToDeviceRect(int left, int top, int right, int bottom) const {
    const QPoint a = ToDevicePoint(left, top);
    const QPoint b = ToDevicePoint(right, bottom);
    // A flipped axis can swap the corners, so they are sorted to keep width and height from going
    // negative.
    const int l = std::min(a.x(), b.x());
    const int r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y());
    const int btm = std::max(a.y(), b.y());
    return QRect(l, t, r - l, btm - t); // right and bottom edges excluded
}

void DeviceContext::FixIsotropic() {
    if (state.mapMode != MM_ISOTROPIC || !state.windowExt.cx || !state.windowExt.cy ||
        !state.viewportExt.cx || !state.viewportExt.cy) {
        return;
    }
    // Equal units in x and y: the viewport shrinks along the axis that
    // would otherwise get the larger unit.
    const double rx = std::fabs(static_cast<double>(state.viewportExt.cx) / state.windowExt.cx);
    const double ry = std::fabs(static_cast<double>(state.viewportExt.cy) / state.windowExt.cy);
    // Window 100x100 with viewport 200x50 gives ratios 2 and 0.5, so the viewport width becomes
    // 100 * 0.5 = 50. The sign of the extent is kept, and with it the axis direction.
    if (rx < ry) {
        const double v = std::fabs(static_cast<double>(state.windowExt.cy)) * rx;
        state.viewportExt.cy = static_cast<LONG>(std::lround(state.viewportExt.cy < 0 ? -v : v));
    } else if (ry < rx) {
        const double v = std::fabs(static_cast<double>(state.windowExt.cx)) * ry;
        state.viewportExt.cx = static_cast<LONG>(std::lround(state.viewportExt.cx < 0 ? -v : v));
    }
}

int DeviceContext::Dpi() const { return surface_ ? surface_->Dpi() : 96; }

QSize DeviceContext::DeviceSize() const {
    if (!surface_) {
        if (auto* screen = QGuiApplication::primaryScreen()) {
            return screen->size();
        }
        return {1024, 768};
    }
    if (surface_->IsPrinter()) {
        return static_cast<PrinterSurface*>(surface_.get())->PrintableRectPixels().size();
    }
    // Whatever is not a printer is cast to ImageSurface unchecked, so another kind of surface
    // would need its own branch before this one.
    if (auto* image = static_cast<ImageSurface*>(surface_.get())) {
        return {image->Width(), image->Height()};
    }
    return {};
}

QSize DeviceContext::SheetSize() const {
    if (surface_ && surface_->IsPrinter()) {
        return static_cast<PrinterSurface*>(surface_.get())->PageSizePixels();
    }
    return DeviceSize();
}

QPoint DeviceContext::PrintableOffset() const {
    if (surface_ && surface_->IsPrinter()) {
        return static_cast<PrinterSurface*>(surface_.get())->PrintableRectPixels().topLeft();
    }
    return {};
}

// The clip in device pixels: the device area, cut by the system clip and the DC's own clip where
// these are set.
QRegion DeviceContext::EffectiveClip() const {
    QRegion region(QRect(QPoint(0, 0), DeviceSize()));
    if (hasSystemClip) {
        region &= systemClip;
    }
    if (state.clip) {
        region &= *state.clip;
    }
    return region;
}

// Readies the surface's painter for this DC, or returns null when there is no surface or no
// painter can begin. Callers draw in device pixels and then report the area to AfterDraw.
QPainter* DeviceContext::BeginDraw(int rop2) {
    if (!surface_) {
        return nullptr;
    }
    QPainter* p = surface_->Painter(this);
    if (!p) {
        return nullptr;
    }
    // Only what differs from what the painter has is set again (see
    // Surface::PainterSetup).
    Surface::PainterSetup& setup = surface_->Setup();
    // The transform is checked on every call, because a caller may have left one on the painter.
    if (!setup.known || !p->transform().isIdentity()) {
        p->resetTransform();
    }
    if (!setup.known) {
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setRenderHint(QPainter::TextAntialiasing, true);
        p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    std::optional<QRegion> clip;
    if (HasClip()) {
        clip = EffectiveClip();
    }
    // An empty optional means no clipping, which differs from an empty region that hides
    // everything. An unknown setup always enters this branch, so `known` is true afterwards.
    if (!setup.known || setup.clip != clip) {
        if (clip) {
            p->setClipRegion(*clip);
        } else {
            p->setClipping(false);
        }
        setup.clip = std::move(clip);
        setup.known = true;
    }
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    if (!surface_->IsPrinter()) {
        switch (rop2) {
        case R2_XORPEN: mode = QPainter::RasterOp_SourceXorDestination; break;
        case R2_NOTXORPEN: mode = QPainter::RasterOp_NotSourceXorDestination; break;
        case R2_NOT: mode = QPainter::RasterOp_NotDestination; break;
        case R2_MASKPEN: mode = QPainter::RasterOp_SourceAndDestination; break;
        case R2_MERGEPEN: mode = QPainter::RasterOp_SourceOrDestination; break;
        case R2_NOTCOPYPEN: mode = QPainter::RasterOp_NotSource; break;
        case R2_MASKNOTPEN: mode = QPainter::RasterOp_NotSourceAndDestination; break;
        case R2_MASKPENNOT: mode = QPainter::RasterOp_SourceAndNotDestination; break;
        case R2_NOTMASKPEN: mode = QPainter::RasterOp_NotSourceOrNotDestination; break;
        case R2_NOTMERGEPEN: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
        case R2_MERGENOTPEN: mode = QPainter::RasterOp_NotSourceOrDestination; break;
        case R2_MERGEPENNOT: mode = QPainter::RasterOp_SourceOrNotDestination; break;
        // R2_COPYPEN and other codes without a case simply replace the destination.
        default: mode = QPainter::CompositionMode_Source; break;
        }
    } else {
        // On a printer rop2 has no effect on the mode, and everything is painted over what is
        // there.
        mode = QPainter::CompositionMode_SourceOver;
    }
    p->setCompositionMode(mode);
    return p;
}

void DeviceContext::PainterChanged() {
    if (surface_) {
        // For callers that altered the painter's hints or clip themselves: the next BeginDraw then
        // sets them afresh.
        surface_->ForgetPainterSetup();
    }
}

void DeviceContext::AfterDraw(const QRect& deviceRect) {
    if (surface_ && !deviceRect.isEmpty()) {
        // On a monochrome bitmap this ends the painter, so a pointer from BeginDraw must not be
        // drawn with afterwards.
        surface_->Changed(deviceRect);
    }
}

QColor DeviceContext::TextColor() const { return ToQColor(state.textColor); }

// ---------------------------------------------------------------------------
// Conversions.

QColor ToQColor(COLORREF color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

// The two formats order their channels differently, and alpha is dropped: opaque red 0xFFFF0000
// becomes 0x000000FF.
COLORREF ToColorRef(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

QString MapFaceName(const char* face) {
    const std::string name = face ? face : "";
    struct Mapping {
        const char* windows;
        const char* family;
    };
    static const Mapping kMappings[] = {
        {"Arial", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"MS Shell Dlg", "Liberation Sans"},
        {"MS Shell Dlg 2", "Liberation Sans"},
        {"System", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Times", "Liberation Serif"},
        {"MS Serif", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Courier", "Liberation Mono"},
    };
    if (name.empty()) {
        return QStringLiteral("Liberation Sans");
    }
    for (const auto& m : kMappings) {
        // The table is consulted before the installed fonts, so these names map to the Liberation
        // faces even where the named font exists.
        if (win::Cp1252EqualNoCase(name, m.windows)) {
            return QString::fromLatin1(m.family);
        }
    }
    // A face that is not installed falls back to the sans face, as the
    // Windows font mapper falls back to its own, rather than to whatever
    // the font configuration substitutes (a wider face with other metrics).
    const QString family = QString::fromStdString(win::Cp1252ToUtf8(name));
    // QFontDatabase needs a QGuiApplication. Without one the name is returned unchecked.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && !QFontDatabase::hasFamily(family)) {
        return QStringLiteral("Liberation Sans");
    }
    return family;
}

QFont MakeQFont(const LOGFONT& log, double deviceHeightScale, const QPaintDevice* device) {
    QFont font(MapFaceName(log.lfFaceName));
    const QString family = font.family();
    if (family.startsWith(QLatin1String("Liberation Serif"))) {
        font.setStyleHint(QFont::Serif);
    } else if (family.startsWith(QLatin1String("Liberation Mono"))) {
        font.setStyleHint(QFont::TypeWriter);
    } else {
        font.setStyleHint(QFont::SansSerif);
    }
    // Zero or negative means normal, 400. Other weights are held to Qt's range, so 1200 becomes
    // 900.
    font.setWeight(static_cast<QFont::Weight>(log.lfWeight > 0 ? std::clamp<int>(log.lfWeight, 100, 900) : 400));
    font.setItalic(log.lfItalic != 0);
    font.setUnderline(log.lfUnderline != 0);
    font.setStrikeOut(log.lfStrikeOut != 0);
    font.setKerning(false);
    // Height: negative is the character (em) height, positive the cell
    // height (ascent + descent), 0 the default of 13 pixels.
    double height = log.lfHeight == 0 ? -13.0 : log.lfHeight * deviceHeightScale;
    if (log.lfHeight == 0) {
        // The default grows with the device's resolution rather than deviceHeightScale: at 300
        // dpi, 13 pixels become about 41.
        height = -13.0 * (device ? device->logicalDpiY() / 96.0 : 1.0);
    }
    if (height < 0) {
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(-height))));
    } else {
        // Qt sizes fonts by em, so a cell height is converted through the font's own proportions,
        // measured at 1000 pixels to keep rounding small. If ascent plus descent is 1150 there, a
        // cell of 23 gives an em of 20.
        QFont probe = font;
        probe.setPixelSize(1000);
        const QFontMetricsF fm(probe);
        const double cell = fm.ascent() + fm.descent();
        const double em = cell > 0 ? height * 1000.0 / cell : height;
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(em))));
    }
    return font;
}

} // namespace OWL::detail

namespace OWL {

QFont QtFontOf(HFONT font) {
    LOGFONT log{};
    // A null handle or one that yields no LOGFONT leaves the structure zeroed, which MakeQFont
    // turns into the 13-pixel sans face at normal weight.
    if (!font || ::GetObject(font, sizeof(log), &log) != sizeof(log)) {
        log = LOGFONT{};
    }
    return detail::MakeQFont(log, 1.0, nullptr);
}

} // namespace OWL

namespace OWL::detail {

const std::vector<PALETTEENTRY>& DefaultPaletteEntries() {
    // Twenty entries, each red, green, blue and flags. The vector is built once and returned by
    // reference.
    static const std::vector<PALETTEENTRY> entries = {
        {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
        {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
        {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
        {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
        {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
    };
    return entries;
}

} // namespace OWL::detail
