// Lines, shapes and pixels with GDI's rules: a line excludes its end point,
// a rectangle's outline lies inside its right and bottom edges, a null pen
// makes a filled figure one pixel smaller, a width-0 (cosmetic) pen is one
// device pixel wide, and styled lines keep their pattern across connected
// segments. One-pixel lines are rasterised here, pixel by pixel, so that
// raster operations such as XOR touch every pixel exactly once. Solid
// lines on a window's or bitmap's picture are written straight into its
// scanlines (ScanlineTarget); printers and styled pens go through the
// painter with the same pixels.

#include "platform/owl/Gdi.h"

#include "platform/owl/GdiPrivate.h"
#include "platform/owl/LineRaster.h"

#include <QPainterPath>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace OWL::detail;

namespace {

DeviceContext* Dc(HDC dc) { return LookupDc(dc); }

struct Pen {
    bool null = false;
    bool thin = true; // one device pixel
    int width = 1;    // device pixels
    int style = PS_SOLID;
    QColor color;
};

// The colour a raster operation draws with.
QColor RopColor(int rop2, const QColor& color) {
    switch (rop2) {
    case R2_BLACK: return Qt::black;
    case R2_WHITE: return Qt::white;
    default: return color;
    }
}

Pen CurrentPen(const DeviceContext& d) {
    Pen pen;
    auto* object = LookupAs<PenObject>(d.state.pen, ObjectKind::Pen);
    if (!object || object->style == PS_NULL || d.state.rop2 == R2_NOP) {
        pen.null = true;
        return pen;
    }
    pen.style = object->style;
    pen.color = RopColor(d.state.rop2, ToQColor(object->color));
    // Width 0 is one device pixel; any other width scales with the mapping.
    if (object->width == 0) {
        pen.thin = true;
        pen.width = 1;
    } else {
        pen.width = std::max(1, static_cast<int>(std::lround(object->width * d.ScaleX())));
        pen.thin = pen.width <= 1;
    }
    return pen;
}

// The on/off pattern of a styled one-pixel pen, in pixels.
const std::vector<int>& DashPattern(int style) {
    static const std::vector<int> solid;
    static const std::vector<int> dash = {18, 6};
    static const std::vector<int> dot = {3, 3};
    static const std::vector<int> dashDot = {9, 6, 3, 6};
    static const std::vector<int> dashDotDot = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return solid;
    }
}

bool PatternOn(const std::vector<int>& pattern, int phase) {
    int total = 0;
    for (int p : pattern) {
        total += p;
    }
    int at = phase % total;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (at < pattern[i]) {
            return i % 2 == 0;
        }
        at -= pattern[i];
    }
    return true;
}

QRect Bounds(const std::vector<QPoint>& points) {
    if (points.empty()) {
        return {};
    }
    int l = points[0].x(), r = l, t = points[0].y(), b = t;
    for (const auto& p : points) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    return QRect(QPoint(l, t), QPoint(r, b));
}

// A target that writes the pen's pixels straight into the picture, when
// the case allows it (see ScanlineTarget::Open). Only one-pixel lines show
// a pen's style; wider ones are solid.
bool OpenDirect(DeviceContext& d, const Pen& pen, ScanlineTarget& target) {
    const bool styled = pen.thin && !DashPattern(pen.style).empty();
    return !pen.null && target.Open(d, pen.width, styled, pen.color.rgba());
}

// Draws single pixels with the pen's colour (and the gaps of a styled
// pen in the background colour when the background mode is opaque).
void PlotThin(DeviceContext& d, const Pen& pen, const std::vector<QPoint>& pixels) {
    if (pixels.empty()) {
        return;
    }
    ScanlineTarget target;
    if (OpenDirect(d, pen, target)) {
        target.Pixels(pixels);
        d.AfterDraw(target.Touched());
        return;
    }
    QPainter* p = d.BeginDraw(d.state.rop2);
    if (!p) {
        return;
    }
    const auto& pattern = DashPattern(pen.style);
    std::vector<QPoint> on;
    std::vector<QPoint> gaps;
    if (pattern.empty()) {
        on = pixels;
    } else {
        for (const auto& px : pixels) {
            (PatternOn(pattern, d.dashPhase++) ? on : gaps).push_back(px);
        }
    }
    QPen qpen(pen.color);
    qpen.setWidth(0);
    p->setPen(qpen);
    p->drawPoints(on.data(), static_cast<int>(on.size()));
    if (!gaps.empty() && d.state.bkMode == OPAQUE) {
        qpen.setColor(RopColor(d.state.rop2, ToQColor(d.state.bkColor)));
        p->setPen(qpen);
        p->drawPoints(gaps.data(), static_cast<int>(gaps.size()));
    }
    d.AfterDraw(Bounds(pixels));
}

QPen WidePen(const Pen& pen) {
    QPen qpen(pen.color);
    qpen.setWidth(pen.width);
    qpen.setCapStyle(Qt::RoundCap);
    qpen.setJoinStyle(Qt::RoundJoin);
    return qpen;
}

// The pixels a pattern brush paints: a monochrome pattern in the DC's text
// colour (black pixels) and background colour (white pixels).
QImage PatternTexture(const DeviceContext& d, const BrushObject& brush) {
    if (!brush.monochromePattern) {
        return brush.pattern;
    }
    const QRgb foreground = RopColor(d.state.rop2, ToQColor(d.state.textColor)).rgb();
    const QRgb background = RopColor(d.state.rop2, ToQColor(d.state.bkColor)).rgb();
    QImage texture(brush.pattern.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < texture.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(brush.pattern.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(texture.scanLine(y));
        for (int x = 0; x < texture.width(); ++x) {
            out[x] = qGray(in[x]) >= 128 ? background : foreground;
        }
    }
    return texture;
}

// The brush as Qt draws it; false for a null brush.
bool CurrentBrush(const DeviceContext& d, HGDIOBJ handle, QBrush& brush) {
    auto* object = LookupAs<BrushObject>(handle, ObjectKind::Brush);
    if (!object || object->style == BS_NULL) {
        return false;
    }
    if (object->style == BS_PATTERN) {
        brush = QBrush(PatternTexture(d, *object));
        return true;
    }
    const QColor color = RopColor(d.state.rop2, ToQColor(object->color));
    if (object->style == BS_HATCHED) {
        static const Qt::BrushStyle styles[] = {Qt::HorPattern,   Qt::VerPattern,
                                                Qt::FDiagPattern, Qt::BDiagPattern,
                                                Qt::CrossPattern, Qt::DiagCrossPattern};
        brush = QBrush(color, styles[object->hatch]);
    } else {
        brush = QBrush(color);
    }
    return true;
}

bool IsHatched(HGDIOBJ handle) {
    auto* object = LookupAs<BrushObject>(handle, ObjectKind::Brush);
    return object && object->style == BS_HATCHED;
}

// Fills a device-space area with a brush under the given raster operation.
template <class Fill>
void FillWith(DeviceContext& d, HGDIOBJ brushHandle, int rop2, const QRect& bounds, Fill fill) {
    QBrush brush;
    if (!CurrentBrush(d, brushHandle, brush) || rop2 == R2_NOP) {
        return;
    }
    QPainter* p = d.BeginDraw(rop2);
    if (!p) {
        return;
    }
    p->setPen(Qt::NoPen);
    if (IsHatched(brushHandle) && d.state.bkMode == OPAQUE) {
        p->setBrush(QBrush(RopColor(rop2, ToQColor(d.state.bkColor))));
        fill(*p);
    }
    p->setBrush(brush);
    fill(*p);
    d.AfterDraw(bounds);
}

void LineSegment(DeviceContext& d, const Pen& pen, QPoint a, QPoint b) {
    if (pen.null) {
        return;
    }
    ScanlineTarget target;
    if (OpenDirect(d, pen, target)) {
        const QPoint ends[] = {a, b};
        target.Polyline(ends, 2);
        d.AfterDraw(target.Touched());
        return;
    }
    if (pen.thin) {
        std::vector<QPoint> pixels;
        RasterLine(a, b, pixels);
        PlotThin(d, pen, pixels);
        return;
    }
    QPainter* p = d.BeginDraw(d.state.rop2);
    if (!p) {
        return;
    }
    p->setPen(WidePen(pen));
    p->setBrush(Qt::NoBrush);
    p->drawLine(a, b);
    const int w = pen.width;
    d.AfterDraw(QRect(a, b).normalized().adjusted(-w, -w, w, w));
}

// The outline of a device rectangle [l..r] x [t..b] (inclusive) as pixels,
// each once.
void RectOutline(int l, int t, int r, int b, std::vector<QPoint>& out) {
    if (l > r || t > b) {
        return;
    }
    for (int x = l; x <= r; ++x) {
        out.emplace_back(x, t);
    }
    for (int y = t + 1; y <= b; ++y) {
        out.emplace_back(r, y);
    }
    if (b > t) {
        for (int x = r - 1; x >= l; --x) {
            out.emplace_back(x, b);
        }
    }
    if (r > l) {
        for (int y = b - 1; y > t; --y) {
            out.emplace_back(l, y);
        }
    }
}

} // namespace

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
    DeviceContext* d = Dc(dc);
    if (!d) {
        return FALSE;
    }
    if (old) {
        *old = d->state.position;
    }
    d->state.position = {x, y};
    d->dashPhase = 0;
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC dc, POINT* point) {
    DeviceContext* d = Dc(dc);
    if (!d || !point) {
        return FALSE;
    }
    *point = d->state.position;
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    DeviceContext* d = Dc(dc);
    if (!d) {
        return FALSE;
    }
    const QPoint a = d->ToDevicePoint(d->state.position.x, d->state.position.y);
    const QPoint b = d->ToDevicePoint(x, y);
    LineSegment(*d, CurrentPen(*d), a, b);
    d->state.position = {x, y};
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    DeviceContext* d = Dc(dc);
    if (!d || !points || count < 2) {
        return FALSE;
    }
    const Pen pen = CurrentPen(*d);
    const POINT savedPosition = d->state.position; // Polyline does not move the current position
    if (pen.thin) {
        d->dashPhase = 0;
    }
    if (pen.null) {
        return TRUE;
    }
    ScanlineTarget target;
    if (OpenDirect(*d, pen, target)) {
        // Solid pens: every line written straight into the picture.
        target.Polyline(points, count, PointMapping(*d));
        d->AfterDraw(target.Touched());
        return TRUE;
    }
    auto toDevice = [d](int x, int y) { return d->ToDevicePoint(x, y); };
    if (!pen.thin) {
        QPainterPath path;
        path.moveTo(toDevice(points[0].x, points[0].y));
        for (int i = 1; i < count; ++i) {
            path.lineTo(toDevice(points[i].x, points[i].y));
        }
        if (QPainter* p = d->BeginDraw(d->state.rop2)) {
            p->setPen(WidePen(pen));
            p->setBrush(Qt::NoBrush);
            p->drawPath(path);
            const int w = pen.width;
            d->AfterDraw(path.boundingRect().toAlignedRect().adjusted(-w, -w, w, w));
        }
        return TRUE;
    }
    if (DashPattern(pen.style).empty()) {
        // A solid thin pen through the painter: the pixels of every line,
        // plotted at once (the same pixels as line by line).
        std::vector<QPoint> pixels;
        for (int i = 1; i < count; ++i) {
            RasterLine(toDevice(points[i - 1].x, points[i - 1].y), toDevice(points[i].x, points[i].y),
                       pixels);
        }
        PlotThin(*d, pen, pixels);
        d->state.position = savedPosition;
        return TRUE;
    }
    for (int i = 1; i < count; ++i) {
        LineSegment(*d, pen, toDevice(points[i - 1].x, points[i - 1].y), toDevice(points[i].x, points[i].y));
    }
    d->state.position = savedPosition;
    return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
    DeviceContext* d = Dc(dc);
    if (!d || !points || count < 2) {
        return FALSE;
    }
    QPolygon polygon;
    for (int i = 0; i < count; ++i) {
        polygon << d->ToDevicePoint(points[i].x, points[i].y);
    }
    const QRect bounds = polygon.boundingRect();
    const Qt::FillRule rule = d->state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    FillWith(*d, d->state.brush, d->state.rop2, bounds,
             [&](QPainter& p) { p.drawPolygon(polygon, rule); });
    const Pen pen = CurrentPen(*d);
    if (pen.null) {
        return TRUE;
    }
    if (pen.thin) {
        std::vector<QPoint> pixels;
        for (int i = 0; i < polygon.size(); ++i) {
            RasterLine(polygon[i], polygon[(i + 1) % polygon.size()], pixels);
        }
        d->dashPhase = 0;
        PlotThin(*d, pen, pixels);
    } else if (QPainter* p = d->BeginDraw(d->state.rop2)) {
        p->setPen(WidePen(pen));
        p->setBrush(Qt::NoBrush);
        p->drawPolygon(polygon);
        d->AfterDraw(bounds.adjusted(-pen.width, -pen.width, pen.width, pen.width));
    }
    return TRUE;
}

namespace {

// Draws a shape bounded by the logical rectangle (left, top)-(right, bottom)
// on a DC: `draw` gets the DC and the device rectangle, when it has an area.
template <typename Draw>
BOOL DrawBoundedShape(HDC dc, int left, int top, int right, int bottom, Draw draw) {
    DeviceContext* d = Dc(dc);
    if (!d) {
        return FALSE;
    }
    const QRect r = d->ToDeviceRect(left, top, right, bottom);
    if (r.width() > 0 && r.height() > 0) {
        draw(*d, r);
    }
    return TRUE;
}

// Fills the shape `path` draws within the device rectangle `r` with the
// DC's brush, then outlines it with the DC's pen unless that is a null pen.
template <typename Path>
void FillAndOutline(DeviceContext& d, const QRect& r, Path path) {
    FillWith(d, d.state.brush, d.state.rop2, r, [&](QPainter& p) { path(p); });
    const Pen pen = CurrentPen(d);
    if (!pen.null) {
        if (QPainter* p = d.BeginDraw(d.state.rop2)) {
            p->setPen(pen.thin ? QPen(pen.color, 0) : WidePen(pen));
            p->setBrush(Qt::NoBrush);
            path(*p);
            d.AfterDraw(r.adjusted(-pen.width, -pen.width, pen.width, pen.width));
        }
    }
}

// The shape of an ellipse or rounded rectangle within a device rectangle:
// through the centres of its edge pixels.
QRectF ShapeWithin(const QRect& r) {
    return QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1.0, r.height() - 1.0);
}

} // namespace

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    return DrawBoundedShape(dc, left, top, right, bottom, [](DeviceContext& d, const QRect& r) {
        const Pen pen = CurrentPen(d);
        auto* penObject = LookupAs<PenObject>(d.state.pen, ObjectKind::Pen);
        if (pen.null) {
            // Without a pen the filled area is one pixel narrower and shorter.
            const QRect inner(r.left(), r.top(), r.width() - 1, r.height() - 1);
            FillWith(d, d.state.brush, d.state.rop2, inner, [&](QPainter& p) { p.drawRect(inner); });
            return;
        }
        if (pen.thin) {
            const QRect inner = r.adjusted(1, 1, -1, -1);
            if (inner.width() > 0 && inner.height() > 0) {
                FillWith(d, d.state.brush, d.state.rop2, inner,
                         [&](QPainter& p) { p.drawRect(inner); });
            }
            std::vector<QPoint> outline;
            RectOutline(r.left(), r.top(), r.right(), r.bottom(), outline);
            d.dashPhase = 0;
            PlotThin(d, pen, outline);
            return;
        }
        // A wide pen is centred on the outline; an inside-frame pen stays
        // within the rectangle.
        const int w = pen.width;
        QRectF centre = ShapeWithin(r);
        if (penObject && penObject->style == PS_INSIDEFRAME) {
            centre.adjust(w / 2.0 - 0.5, w / 2.0 - 0.5, -(w / 2.0 - 0.5), -(w / 2.0 - 0.5));
        }
        const QRect inner = centre.adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0).toAlignedRect();
        if (inner.width() > 0 && inner.height() > 0) {
            FillWith(d, d.state.brush, d.state.rop2, inner, [&](QPainter& p) { p.drawRect(inner); });
        }
        if (QPainter* p = d.BeginDraw(d.state.rop2)) {
            QPen qpen = WidePen(pen);
            qpen.setJoinStyle(Qt::MiterJoin);
            p->setPen(qpen);
            p->setBrush(Qt::NoBrush);
            p->drawRect(centre);
            d.AfterDraw(r.adjusted(-w, -w, w, w));
        }
    });
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    return DrawBoundedShape(dc, left, top, right, bottom, [](DeviceContext& d, const QRect& r) {
        const QRectF shape = ShapeWithin(r);
        FillAndOutline(d, r, [&](QPainter& p) { p.drawEllipse(shape); });
    });
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    return DrawBoundedShape(dc, left, top, right, bottom, [&](DeviceContext& d, const QRect& r) {
        const double rx = std::fabs(width * d.ScaleX()) / 2.0;
        const double ry = std::fabs(height * d.ScaleY()) / 2.0;
        const QRectF shape = ShapeWithin(r);
        FillAndOutline(d, r, [&](QPainter& p) { p.drawRoundedRect(shape, rx, ry); });
    });
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* d = Dc(dc);
    if (!d || !rect || !LookupAs<BrushObject>(brush, ObjectKind::Brush)) {
        return 0;
    }
    const QRect r = d->ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty()) {
        return 1;
    }
    FillWith(*d, brush, R2_COPYPEN, r, [&](QPainter& p) { p.drawRect(r); });
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* d = Dc(dc);
    auto* object = LookupAs<BrushObject>(brush, ObjectKind::Brush);
    if (!d || !rect || !object) {
        return 0;
    }
    const QRect r = d->ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty() || object->style == BS_NULL) {
        return 1;
    }
    QRegion frame(r);
    frame -= QRegion(r.adjusted(1, 1, -1, -1));
    FillWith(*d, brush, R2_COPYPEN, r, [&](QPainter& p) {
        for (const QRect& part : frame) {
            p.drawRect(part);
        }
    });
    return 1;
}

BOOL InvertRect(HDC dc, const RECT* rect) {
    DeviceContext* d = Dc(dc);
    if (!d || !rect) {
        return FALSE;
    }
    const QRect r = d->ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty()) {
        return TRUE;
    }
    if (QPainter* p = d->BeginDraw(R2_NOT)) {
        p->fillRect(r, Qt::black);
        d->AfterDraw(r);
    }
    return TRUE;
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    DeviceContext* d = Dc(dc);
    auto* r = LookupAs<RegionObject>(region, ObjectKind::Region);
    if (!d || !r || !LookupAs<BrushObject>(brush, ObjectKind::Brush)) {
        return FALSE;
    }
    // The region's coordinates are logical units of the DC, as with GDI's
    // FillRgn: each of its rectangles goes through the DC's mapping.
    QRegion mapped;
    for (const QRect& part : r->region) {
        mapped += d->ToDeviceRect(part.x(), part.y(), part.x() + part.width(), part.y() + part.height());
    }
    FillWith(*d, brush, R2_COPYPEN, mapped.boundingRect(), [&](QPainter& p) {
        for (const QRect& part : mapped) {
            p.drawRect(part);
        }
    });
    return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    DeviceContext* d = Dc(dc);
    if (!d) {
        return CLR_INVALID;
    }
    const QPoint p = d->ToDevicePoint(x, y);
    if (!QRect(QPoint(0, 0), d->DeviceSize()).contains(p) ||
        (d->HasClip() && !d->EffectiveClip().contains(p))) {
        return CLR_INVALID;
    }
    // A pixel takes its colour whatever the raster operation; on a
    // picture it is written straight in.
    ScanlineTarget target;
    if (target.Open(*d, 1, false, ToQColor(color).rgba(), R2_COPYPEN)) {
        target.Pixel(p);
        d->AfterDraw(target.Touched());
        return color & 0x00FFFFFF;
    }
    QPainter* painter = d->BeginDraw(R2_COPYPEN);
    if (!painter) {
        return CLR_INVALID;
    }
    painter->setPen(QPen(ToQColor(color), 0));
    painter->drawPoint(p);
    d->AfterDraw(QRect(p, QSize(1, 1)));
    return color & 0x00FFFFFF;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    DeviceContext* d = Dc(dc);
    if (!d || !d->GetSurface()) {
        return CLR_INVALID;
    }
    QImage* image = d->GetSurface()->Image();
    const QPoint p = d->ToDevicePoint(x, y);
    if (!image || !image->rect().contains(p)) {
        return CLR_INVALID;
    }
    return ToColorRef(image->pixel(p));
}
