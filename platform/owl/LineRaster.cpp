#include "platform/owl/LineRaster.h"

#include <algorithm>
#include <atomic>
#include <type_traits>
#include <utility>

namespace OWL::detail {

void RasterLine(QPoint a, QPoint b, std::vector<QPoint>& out) {
    int x = a.x();
    int y = a.y();
    const int dx = std::abs(b.x() - x);
    const int dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1;
    const int sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
        out.emplace_back(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

namespace {

std::atomic<bool>& DirectLines() {
    static std::atomic<bool> on{true};
    return on;
}

// A binary raster operation on opaque pixels: bit (2 x pen + destination)
// of (mode - 1) is the result for that pair of bits. The pixel stays opaque.
template <int Rop2>
inline QRgb Combine(QRgb pen, QRgb destination) {
    constexpr int table = Rop2 - 1;
    QRgb result = 0;
    if constexpr ((table & 1) != 0) {
        result |= ~pen & ~destination;
    }
    if constexpr ((table & 2) != 0) {
        result |= ~pen & destination;
    }
    if constexpr ((table & 4) != 0) {
        result |= pen & ~destination;
    }
    if constexpr ((table & 8) != 0) {
        result |= pen & destination;
    }
    return result | 0xFF000000u;
}

template <int Rop2>
inline void Plot(QRgb* pixel, QRgb pen) {
    if constexpr (Rop2 == R2_COPYPEN) {
        *pixel = pen;
    } else {
        *pixel = Combine<Rop2>(pen, *pixel);
    }
}

// Calls `body` with the raster operation as a compile-time constant. Black
// and white draw their colour in the copy mode (the pen already has it).
template <class Body>
void WithRop2(int rop2, Body&& body) {
    switch (rop2) {
    case R2_NOTMERGEPEN: body(std::integral_constant<int, R2_NOTMERGEPEN>{}); break;
    case R2_MASKNOTPEN: body(std::integral_constant<int, R2_MASKNOTPEN>{}); break;
    case R2_NOTCOPYPEN: body(std::integral_constant<int, R2_NOTCOPYPEN>{}); break;
    case R2_MASKPENNOT: body(std::integral_constant<int, R2_MASKPENNOT>{}); break;
    case R2_NOT: body(std::integral_constant<int, R2_NOT>{}); break;
    case R2_XORPEN: body(std::integral_constant<int, R2_XORPEN>{}); break;
    case R2_NOTMASKPEN: body(std::integral_constant<int, R2_NOTMASKPEN>{}); break;
    case R2_MASKPEN: body(std::integral_constant<int, R2_MASKPEN>{}); break;
    case R2_NOTXORPEN: body(std::integral_constant<int, R2_NOTXORPEN>{}); break;
    case R2_MERGENOTPEN: body(std::integral_constant<int, R2_MERGENOTPEN>{}); break;
    case R2_MERGEPENNOT: body(std::integral_constant<int, R2_MERGEPENNOT>{}); break;
    case R2_MERGEPEN: body(std::integral_constant<int, R2_MERGEPEN>{}); break;
    default: body(std::integral_constant<int, R2_COPYPEN>{}); break;
    }
}

} // namespace

void SetDirectLineDrawing(bool on) { DirectLines() = on; }
bool DirectLineDrawing() { return DirectLines(); }

// ---------------------------------------------------------------------------
// PointMapping.

PointMapping::PointMapping(const DeviceContext& dc) : dc_(dc) {
    const DcState& s = dc.state;
    // ToDevice divides by a window extent of 0 as by 1.
    const long long windowX = s.windowExt.cx ? s.windowExt.cx : 1;
    const long long windowY = s.windowExt.cy ? s.windowExt.cy : 1;
    const long long viewportX = s.viewportExt.cx;
    const long long viewportY = s.viewportExt.cy;
    // (x - org) * viewport / window is a whole multiple of (x - org) when
    // the window extent divides the viewport extent; with both factors
    // small, the products stay exact in doubles, so rounding has nothing
    // to do and the integer result is the same.
    if (viewportX % windowX != 0 || viewportY % windowY != 0) {
        return;
    }
    const long long fx = viewportX / windowX;
    const long long fy = viewportY / windowY;
    constexpr long long kFactor = 1 << 10;
    if (std::abs(fx) >= kFactor || std::abs(fy) >= kFactor || std::abs(viewportX) >= (1LL << 31) ||
        std::abs(viewportY) >= (1LL << 31)) {
        return;
    }
    constexpr long long kOrigin = 1 << 20;
    if (std::abs(static_cast<long long>(s.windowOrg.x)) >= kOrigin ||
        std::abs(static_cast<long long>(s.windowOrg.y)) >= kOrigin ||
        std::abs(static_cast<long long>(s.viewportOrg.x)) >= kOrigin ||
        std::abs(static_cast<long long>(s.viewportOrg.y)) >= kOrigin) {
        return;
    }
    integral_ = true;
    windowOrgX_ = s.windowOrg.x;
    windowOrgY_ = s.windowOrg.y;
    viewportOrgX_ = s.viewportOrg.x;
    viewportOrgY_ = s.viewportOrg.y;
    factorX_ = static_cast<int>(fx);
    factorY_ = static_cast<int>(fy);
}

// ---------------------------------------------------------------------------
// ScanlineTarget.

bool ScanlineTarget::Open(DeviceContext& dc, int width, bool styled, QRgb color) {
    return Open(dc, width, styled, color, dc.state.rop2);
}

bool ScanlineTarget::Open(DeviceContext& dc, int width, bool styled, QRgb color, int rop2) {
    if (!DirectLineDrawing() || styled || qAlpha(color) != 255 || (width != 1 && width != 2)) {
        return false;
    }
    if (rop2 == R2_NOP || (width == 2 && rop2 != R2_COPYPEN)) {
        return false;
    }
    auto* surface = dynamic_cast<ImageSurface*>(dc.GetSurface());
    if (!surface || surface->IsPrinter()) {
        return false;
    }
    auto* image = static_cast<QImage*>(surface->Device());
    if (image->format() != QImage::Format_ARGB32_Premultiplied || image->isNull()) {
        return false;
    }
    clip_.clear();
    const QRect picture = image->rect();
    QRect bounds;
    auto add = [&](const QRect& part) {
        if (!part.isEmpty()) {
            clip_.push_back({part.left(), part.top(), part.right(), part.bottom()});
            bounds |= part;
        }
    };
    // The clip area as rectangles: a single rectangle (the usual paint
    // area or clip box) without building a region.
    const bool simpleSystem = !dc.hasSystemClip || dc.systemClip.rectCount() <= 1;
    const bool simpleOwn = !dc.state.clip || dc.state.clip->rectCount() <= 1;
    if (simpleSystem && simpleOwn) {
        QRect area = picture;
        if (dc.hasSystemClip) {
            area &= dc.systemClip.boundingRect();
        }
        if (dc.state.clip) {
            area &= dc.state.clip->boundingRect();
        }
        add(area);
    } else {
        for (const QRect& r : dc.EffectiveClip()) {
            add(r & picture);
        }
    }
    clipBounds_ = {bounds.left(), bounds.top(), bounds.right(), bounds.bottom()};
    if (clip_.isEmpty()) {
        clipBounds_ = {0, 0, -1, -1}; // nothing may change
    }
    bits_ = reinterpret_cast<QRgb*>(image->bits());
    stride_ = image->bytesPerLine() / static_cast<std::ptrdiff_t>(sizeof(QRgb));
    value_ = color;
    rop2_ = rop2;
    width_ = width;
    touchedAny_ = false;
    return true;
}

void ScanlineTarget::Touch(const Box& box) {
    const Box part{std::max(box.left, clipBounds_.left), std::max(box.top, clipBounds_.top),
                   std::min(box.right, clipBounds_.right), std::min(box.bottom, clipBounds_.bottom)};
    if (part.left > part.right || part.top > part.bottom) {
        return;
    }
    if (!touchedAny_) {
        touched_ = part;
        touchedAny_ = true;
        return;
    }
    touched_.left = std::min(touched_.left, part.left);
    touched_.top = std::min(touched_.top, part.top);
    touched_.right = std::max(touched_.right, part.right);
    touched_.bottom = std::max(touched_.bottom, part.bottom);
}

QRect ScanlineTarget::Touched() const {
    if (!touchedAny_) {
        return {};
    }
    return QRect(QPoint(touched_.left, touched_.top), QPoint(touched_.right, touched_.bottom));
}

void ScanlineTarget::ThinLine(QPoint a, QPoint b) {
    WithRop2(rop2_, [&](auto rop) { ThinLineWith<decltype(rop)::value>(a, b); });
    if (a != b) {
        Touch(BoxOf(a, b));
    }
}

template <int Rop2>
void ScanlineTarget::ThinLineWith(QPoint a, QPoint b) {
    if (a == b) {
        return;
    }
    const Box box = BoxOf(a, b);
    if (!box.Intersects(clipBounds_)) {
        return;
    }
    for (const Box& clip : clip_) {
        if (clip.Contains(box)) {
            ThinRun<Rop2, false>(a, b, clip);
        } else if (clip.Intersects(box)) {
            ThinRun<Rop2, true>(a, b, clip);
        }
    }
}

// One line's pixels within one clip rectangle; `Checked` when the line
// crosses the rectangle's edge.
template <int Rop2, bool Checked>
void ScanlineTarget::ThinRun(QPoint a, QPoint b, const Box& clip) {
    int x = a.x();
    int y = a.y();
    const int dx = std::abs(b.x() - x);
    const int dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1;
    const int sy = y < b.y() ? 1 : -1;
    // Locals, so the stores into the picture cannot be taken to change them.
    const QRgb value = value_;
    const std::ptrdiff_t stride = stride_;
    if (dx == 0 || dy == 0) {
        // A vertical or horizontal run: its pixels from a up to b, b excluded.
        int x0 = dx == 0 ? x : (sx > 0 ? x : b.x() + 1);
        int x1 = dx == 0 ? x : (sx > 0 ? b.x() - 1 : x);
        int y0 = dy == 0 ? y : (sy > 0 ? y : b.y() + 1);
        int y1 = dy == 0 ? y : (sy > 0 ? b.y() - 1 : y);
        if constexpr (Checked) {
            x0 = std::max(x0, clip.left);
            x1 = std::min(x1, clip.right);
            y0 = std::max(y0, clip.top);
            y1 = std::min(y1, clip.bottom);
            if (x0 > x1 || y0 > y1) {
                return;
            }
        }
        if (dx == 0) {
            QRgb* pixel = At(x0, y0);
            for (int row = y0; row <= y1; ++row, pixel += stride) {
                Plot<Rop2>(pixel, value);
            }
        } else {
            QRgb* pixel = At(x0, y0);
            for (int column = x0; column <= x1; ++column, ++pixel) {
                Plot<Rop2>(pixel, value);
            }
        }
        return;
    }
    int err = dx + dy;
    if constexpr (Checked) {
        while (x != b.x() || y != b.y()) {
            if (clip.Contains(x, y)) {
                Plot<Rop2>(At(x, y), value);
            }
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    } else {
        // The same steps, counted: along a line's longer axis every step
        // moves one pixel (the error term keeps 2 x err <= dx on a steep
        // line, >= dy on a flat one), so only the shorter axis needs the
        // test, and it needs no branch.
        QRgb* pixel = At(x, y);
        const std::ptrdiff_t rowStep = sy * stride;
        if (dx == 1) {
            // A steep line between neighbouring columns (an EMG trace's
            // usual line): two vertical runs, the first (rows - 1) / 2 + 1
            // long, where the error term first allows the step across.
            const int rows = -dy;
            const int first = (rows - 1) / 2 + 1;
            for (int n = 0; n < first; ++n, pixel += rowStep) {
                Plot<Rop2>(pixel, value);
            }
            pixel += sx;
            for (int n = first; n < rows; ++n, pixel += rowStep) {
                Plot<Rop2>(pixel, value);
            }
        } else if (-dy >= dx) {
            for (int n = -dy; n > 0; --n) {
                Plot<Rop2>(pixel, value);
                const bool across = 2 * err >= dy;
                err += dx + (across ? dy : 0);
                pixel += rowStep + (across ? sx : 0);
            }
        } else {
            for (int n = dx; n > 0; --n) {
                Plot<Rop2>(pixel, value);
                const bool across = 2 * err <= dx;
                err += dy + (across ? dx : 0);
                pixel += sx + (across ? rowStep : 0);
            }
        }
    }
}

void ScanlineTarget::FillSpan(int left, int right, int y) {
    std::fill(At(left, y), At(right, y) + 1, value_);
}

// The 2 x 2 blocks of a two-pixel line reach one pixel up and left.
ScanlineTarget::Box ScanlineTarget::WideBox(const Box& box) {
    return {box.left - 1, box.top - 1, box.right, box.bottom};
}

void ScanlineTarget::WideLine(QPoint a, QPoint b) {
    WideSegment(a, b);
    if (a != b) {
        Touch(WideBox(BoxOf(a, b)));
    }
}

void ScanlineTarget::WideSegment(QPoint a, QPoint b) {
    if (a == b) {
        return;
    }
    const Box box = WideBox(BoxOf(a, b));
    if (!box.Intersects(clipBounds_)) {
        return;
    }
    for (const Box& clip : clip_) {
        if (clip.Contains(box)) {
            WideRun<false>(a, b, clip);
        } else if (clip.Intersects(box)) {
            WideRun<true>(a, b, clip);
        }
    }
}

// A two-pixel line within one clip rectangle: the copy mode only, so
// blocks that overlap give the same pixels.
template <bool Checked>
void ScanlineTarget::WideRun(QPoint a, QPoint b, const Box& clip) {
    const QRgb value = value_;
    const std::ptrdiff_t stride = stride_;
    if (a.x() == b.x() || a.y() == b.y()) {
        // Vertical or horizontal: the blocks make one rectangle.
        Box area = BoxOf(a, b);
        --area.left;
        --area.top;
        if constexpr (Checked) {
            area = {std::max(area.left, clip.left), std::max(area.top, clip.top),
                    std::min(area.right, clip.right), std::min(area.bottom, clip.bottom)};
        }
        if (area.left > area.right) {
            return;
        }
        for (int y = area.top; y <= area.bottom; ++y) {
            FillSpan(area.left, area.right, y);
        }
        return;
    }
    auto block = [&](int x, int y) {
        if constexpr (Checked) {
            for (int row = y - 1; row <= y; ++row) {
                for (int column = x - 1; column <= x; ++column) {
                    if (clip.Contains(column, row)) {
                        *At(column, row) = value;
                    }
                }
            }
        } else {
            QRgb* upper = At(x - 1, y - 1);
            upper[0] = value;
            upper[1] = value;
            upper[stride] = value;
            upper[stride + 1] = value;
        }
    };
    int x = a.x();
    int y = a.y();
    const int dx = std::abs(b.x() - x);
    const int dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1;
    const int sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
        block(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    block(x, y);
}

void ScanlineTarget::Pixels(const std::vector<QPoint>& pixels) {
    WithRop2(rop2_, [&](auto rop) { PixelsWith<decltype(rop)::value>(pixels); });
}

void ScanlineTarget::Pixel(QPoint pixel) {
    for (const Box& clip : clip_) {
        if (clip.Contains(pixel.x(), pixel.y())) {
            WithRop2(rop2_, [&](auto rop) { Plot<decltype(rop)::value>(At(pixel.x(), pixel.y()), value_); });
            break;
        }
    }
    Touch({pixel.x(), pixel.y(), pixel.x(), pixel.y()});
}

template <int Rop2>
void ScanlineTarget::PixelsWith(const std::vector<QPoint>& pixels) {
    if (pixels.empty()) {
        return;
    }
    int left = pixels.front().x();
    int right = left;
    int top = pixels.front().y();
    int bottom = top;
    for (const QPoint& p : pixels) {
        for (const Box& clip : clip_) {
            if (clip.Contains(p.x(), p.y())) {
                Plot<Rop2>(At(p.x(), p.y()), value_);
                break;
            }
        }
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    Touch({left, top, right, bottom});
}

void ScanlineTarget::Polyline(const QPoint* points, int count) {
    if (count < 2) {
        return;
    }
    Box box{points[0].x(), points[0].y(), points[0].x(), points[0].y()};
    for (int i = 1; i < count; ++i) {
        box.left = std::min(box.left, points[i].x());
        box.top = std::min(box.top, points[i].y());
        box.right = std::max(box.right, points[i].x());
        box.bottom = std::max(box.bottom, points[i].y());
    }
    if (width_ == 2) {
        for (int i = 1; i < count; ++i) {
            WideSegment(points[i - 1], points[i]);
        }
        Touch(WideBox(box));
        return;
    }
    WithRop2(rop2_, [&](auto rop) {
        constexpr int rop2 = decltype(rop)::value;
        if (!box.Intersects(clipBounds_)) {
            return;
        }
        // The usual case, a trace inside the picture: every line lies in
        // the one clip rectangle that holds the whole polyline (the
        // rectangles are disjoint), so none needs its own tests.
        for (const Box& clip : clip_) {
            if (clip.Contains(box)) {
                for (int i = 1; i < count; ++i) {
                    if (points[i - 1] != points[i]) {
                        ThinRun<rop2, false>(points[i - 1], points[i], clip);
                    }
                }
                return;
            }
        }
        for (int i = 1; i < count; ++i) {
            ThinLineWith<rop2>(points[i - 1], points[i]);
        }
    });
    Touch(box);
}

void ScanlineTarget::Polyline(const POINT* points, int count, const PointMapping& toDevice) {
    if (count < 2) {
        return;
    }
    if (width_ == 1) {
        // A one-pixel trace inside one clip rectangle (the usual case): the
        // points mapped one by one as the lines are drawn, no line tested.
        int left = points[0].x;
        int right = left;
        int top = points[0].y;
        int bottom = top;
        for (int i = 1; i < count; ++i) {
            left = std::min(left, static_cast<int>(points[i].x));
            right = std::max(right, static_cast<int>(points[i].x));
            top = std::min(top, static_cast<int>(points[i].y));
            bottom = std::max(bottom, static_cast<int>(points[i].y));
        }
        if (toDevice.Exact(left, top, right, bottom)) {
            // The mapping keeps each axis in order (or reverses it), so the
            // corners' device points bound every point's.
            const Box box = BoxOf(toDevice.Exact(left, top), toDevice.Exact(right, bottom));
            for (const Box& clip : clip_) {
                if (clip.Contains(box)) {
                    WithRop2(rop2_, [&](auto rop) {
                        ThinPolylineInside<decltype(rop)::value>(points, count, toDevice, clip);
                    });
                    Touch(box);
                    return;
                }
            }
        }
    }
    // Otherwise the points mapped a batch at a time.
    constexpr int kBatch = 256;
    QPoint vertices[kBatch];
    for (int first = 0; first + 1 < count; first += kBatch - 1) {
        const int n = std::min(kBatch, count - first);
        for (int i = 0; i < n; ++i) {
            vertices[i] = toDevice(points[first + i].x, points[first + i].y);
        }
        Polyline(vertices, n);
    }
}

// Flattened: each line's run inline in the loop (the lines of a trace are
// short, and a call per line would cost as much as its pixels).
template <int Rop2>
[[gnu::flatten]] void ScanlineTarget::ThinPolylineInside(const POINT* points, int count, const PointMapping& toDevice,
                                        const Box& clip) {
    QPoint from = toDevice.Exact(points[0].x, points[0].y);
    for (int i = 1; i < count; ++i) {
        const QPoint to = toDevice.Exact(points[i].x, points[i].y);
        if (to != from) {
            ThinRun<Rop2, false>(from, to, clip);
        }
        from = to;
    }
}

} // namespace OWL::detail
