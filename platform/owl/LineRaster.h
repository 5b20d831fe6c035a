#pragma once

// Inside the GDI substitute: one-pixel lines as GDI rasterises them, and
// solid lines written straight into a 32-bit picture's scanlines. Not part
// of the interface.

#include "platform/owl/GdiPrivate.h"
#include "shared/Export.h"

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QVarLengthArray>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace OWL::detail {

// The pixels of a line from a to b, b excluded (Bresenham). The pixels
// every one-pixel line has, whichever way it is drawn.
void RasterLine(QPoint a, QPoint b, std::vector<QPoint>& out);

// Whether lines may be written straight into a picture's pixels (on by
// default). Off, every line goes through the painter, the general path
// that printers take; tests compare the two.
CLY_EXPORT void SetDirectLineDrawing(bool on);
CLY_EXPORT bool DirectLineDrawing();

// Logical points to device points for one DC, the same results as
// DeviceContext::ToDevicePoint. The usual mappings (whole device units per
// logical unit, as on the screen) stay in integers.
class PointMapping {
public:
    explicit PointMapping(const DeviceContext& dc);
    QPoint operator()(int x, int y) const {
        if (integral_ && std::abs(x - windowOrgX_) < kExact && std::abs(y - windowOrgY_) < kExact) {
            return {(x - windowOrgX_) * factorX_ + viewportOrgX_, (y - windowOrgY_) * factorY_ + viewportOrgY_};
        }
        return dc_.ToDevicePoint(x, y);
    }
    // Whether every point of a logical rectangle maps in integers, as
    // Exact(x, y) does.
    bool Exact(int left, int top, int right, int bottom) const {
        return integral_ && std::abs(left - windowOrgX_) < kExact && std::abs(right - windowOrgX_) < kExact &&
               std::abs(top - windowOrgY_) < kExact && std::abs(bottom - windowOrgY_) < kExact;
    }
    // The device point of a logical point inside a rectangle that Exact accepted.
    QPoint Exact(int x, int y) const {
        return {(x - windowOrgX_) * factorX_ + viewportOrgX_, (y - windowOrgY_) * factorY_ + viewportOrgY_};
    }

private:
    // Coordinates this close to the window origin map exactly in integers.
    static constexpr int kExact = 1 << 20;
    const DeviceContext& dc_;
    bool integral_ = false;
    int windowOrgX_ = 0;
    int windowOrgY_ = 0;
    int viewportOrgX_ = 0;
    int viewportOrgY_ = 0;
    int factorX_ = 1;
    int factorY_ = 1;
};

// A solid pen's lines written straight into a window's or bitmap's picture:
// one-pixel lines under any binary raster operation, two-pixel lines in the
// copy mode. The picture, the clip rectangles and the pixel value are
// resolved once, when the target opens; each line is then clipped as a
// whole against each rectangle, and only lines that cross a clip edge test
// their pixels one by one. A line touches each of its pixels once, so XOR
// drawing stays reversible.
class ScanlineTarget {
public:
    // Prepares drawing on `dc` with a pen of `width` device pixels (1 or 2)
    // in `color` (opaque). False when the painter has to draw: pictures of
    // other kinds, printers, styled pens, two-pixel pens in other modes, or
    // direct drawing switched off.
    bool Open(DeviceContext& dc, int width, bool styled, QRgb color);
    // The same with the raster operation `rop2` instead of the DC's.
    bool Open(DeviceContext& dc, int width, bool styled, QRgb color, int rop2);

    // The pixels of a one-pixel line from a to b, b excluded.
    void ThinLine(QPoint a, QPoint b);
    // A two-pixel line: a 2 x 2 block at every pixel of the one-pixel line
    // and at b, its upper-left pixel one up and one to the left. A line of
    // no length draws nothing.
    void WideLine(QPoint a, QPoint b);
    // Single pixels (each listed pixel once per listing).
    void Pixels(const std::vector<QPoint>& pixels);
    // One pixel.
    void Pixel(QPoint pixel);
    // The lines through `points` (ThinLine or WideLine by the pen's width).
    void Polyline(const QPoint* points, int count);
    // The same through logical points, mapped by `toDevice`.
    void Polyline(const POINT* points, int count, const PointMapping& toDevice);

    // The device area drawn on since the target opened.
    QRect Touched() const;

private:
    // An inclusive device rectangle, checked inline on every line.
    struct Box {
        int left;
        int top;
        int right;
        int bottom;
        bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
        bool Contains(const Box& o) const {
            return o.left >= left && o.right <= right && o.top >= top && o.bottom <= bottom;
        }
        bool Intersects(const Box& o) const {
            return o.left <= right && o.right >= left && o.top <= bottom && o.bottom >= top;
        }
    };
    static Box BoxOf(QPoint a, QPoint b) {
        return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
    }
    // Adds the part of `box` within the clip area to the touched area.
    void Touch(const Box& box);

    // A one-pixel line's pixels, without adding to the touched area.
    template <int Rop2>
    void ThinLineWith(QPoint a, QPoint b);
    // A one-pixel polyline that lies inside the clip rectangle `clip`, its
    // logical points mapped exactly by `toDevice`.
    template <int Rop2>
    void ThinPolylineInside(const POINT* points, int count, const PointMapping& toDevice, const Box& clip);
    template <int Rop2, bool Checked>
    void ThinRun(QPoint a, QPoint b, const Box& clip);
    // A two-pixel line's pixels, without adding to the touched area.
    void WideSegment(QPoint a, QPoint b);
    template <bool Checked>
    void WideRun(QPoint a, QPoint b, const Box& clip);
    static Box WideBox(const Box& box);
    template <int Rop2>
    void PixelsWith(const std::vector<QPoint>& pixels);
    void FillSpan(int left, int right, int y);
    QRgb* At(int x, int y) const { return bits_ + static_cast<std::ptrdiff_t>(y) * stride_ + x; }

    QRgb* bits_ = nullptr;
    std::ptrdiff_t stride_ = 0; // pixels per row
    QRgb value_ = 0;
    int rop2_ = R2_COPYPEN;
    int width_ = 1;
    QVarLengthArray<Box, 4> clip_; // disjoint device rectangles
    Box clipBounds_{0, 0, -1, -1};
    Box touched_{0, 0, -1, -1};
    bool touchedAny_ = false;
};

} // namespace OWL::detail
