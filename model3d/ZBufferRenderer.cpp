/*
 * Draws polygon outlines pixel by pixel and hides the parts that lie behind lines already drawn.
 * WireFrame hands the edges to Line, which walks from end to end and passes an interpolated vertex
 * through PlotThick to Plot. Plot compares its depth with the buffer, and only a pixel that passes
 * is lit by ShadePixel and set on the device. The buffer carries over from one line to the next,
 * so it has to be cleared between pictures, and the depth limits must stay the same while one is
 * drawn.
 */
#include "model3d/ZBufferRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The part of segment (x0, y0)–(x1, y1) inside the box, as parameters
// t0 ≤ t1 in 0..1; false when none of it is inside (Liang–Barsky).
bool ClipParameters(double x0, double y0, double x1, double y1, double left, double top,
                    double right, double bottom, double& t0, double& t1) {
    t0 = 0.0;
    t1 = 1.0;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side of the box: no crossing to compute, so the line is either wholly
        // outside it or not limited by it.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        const double r = q[i] / p[i];
        // A negative p means the line enters across this side, a positive one that it leaves. With
        // x from -100 to 300 and a box from -1 to 101, t0 becomes 99/400 and t1 201/400.
        if (p[i] < 0.0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
    }
    return t0 <= t1;
}

// A copy of a with view z, colour and screen point taken the fraction t of
// the way to b.
Vertex Between(const Vertex& a, const Vertex& b, double t) {
    Vertex v = a;
    v.ViewPosition.z = a.ViewPosition.z + (b.ViewPosition.z - a.ViewPosition.z) * t;
    v.Colour = a.Colour + (b.Colour - a.Colour) * t;
    // The subtraction is done in double because the difference of two far-off screen coordinates
    // could overflow an int.
    v.Screen.x = static_cast<int>(std::lround(a.Screen.x + (double(b.Screen.x) - a.Screen.x) * t));
    v.Screen.y = static_cast<int>(std::lround(a.Screen.y + (double(b.Screen.y) - a.Screen.y) * t));
    return v;
}

} // namespace

ZBufferRenderer::ZBufferRenderer(const TLight& light, const Vec& ambient, const Vec& eye,
                                 const Vec& lookAt, const Vec& up, const OWL::TRect& viewport,
                                 bool cull, double fov)
    : TPolygonRenderer(light, ambient, eye, lookAt, up, viewport, cull, fov),
      Depth(static_cast<std::size_t>(std::max(Width, 0)) *
            static_cast<std::size_t>(std::max(Height, 0))) {
    // Width and Height come from the base class, which is constructed first; the buffer starts out
    // zeroed, that is, cleared.
    Set_Depth_Limits(100.0, -100.0);
}

ZBufferRenderer::~ZBufferRenderer() = default;

// Depths already stored are not rescaled, so after a change they no longer compare with new ones
// until the buffer is cleared.
void ZBufferRenderer::Set_Depth_Limits(double upper, double lower) {
    LowerLimit = lower;
    DepthStep = (upper - lower) / 65535.0;
    DepthReciprocal = 1.0 / DepthStep;
}

void ZBufferRenderer::ClearDepthBuffer() { std::fill(Depth.begin(), Depth.end(), 0); }

std::uint16_t ZBufferRenderer::DepthAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) {
        return 0;
    }
    return Depth[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * Width];
}

OWL::TColor ZBufferRenderer::ShadePixel(Vertex* vertex) {
    const Vec c = Lighting(*vertex, false);
    const Vec& base = Mode == WireFrameFixed ? WireColour : vertex->Colour;
    return ToColour(base * c);
}

void ZBufferRenderer::Plot(OWL::TDC& dc, int x, int y, Vertex& v) {
    if (x < 0 || y < 0 || x >= Width || y >= Height) {
        return;
    }
    const double q = (v.ViewPosition.z - LowerLimit) * DepthReciprocal;
    // Coinciding limits make the reciprocal infinite, and a depth exactly on them then gives NaN,
    // which clamp would let through to an undefined integer conversion.
    if (std::isnan(q)) {
        return;
    }
    // The fraction is dropped: with limits 100 and -100, depth 0 gives 32767.5 and is stored as
    // 32767.
    const auto value = static_cast<std::uint16_t>(std::clamp(q, 0.0, 65535.0));
    std::uint16_t& stored =
        Depth[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * Width];
    if (value < stored) {
        return;
    }
    stored = value;
    dc.SetPixel(x, y, PrinterColour(dc, ShadePixel(&v)));
}

// Every pixel of the square takes the same depth and colour from v but is tested separately, so a
// thick line can be partly hidden.
void ZBufferRenderer::PlotThick(OWL::TDC& dc, int x, int y, Vertex& v, int w) {
    if (w <= 1) {
        Plot(dc, x, y, v);
        return;
    }
    for (int i = 0; i < w; ++i) {
        for (int j = 0; j < w; ++j) {
            Plot(dc, x + j, y + i, v);
        }
    }
}

void ZBufferRenderer::Line(OWL::TDC& dc, Vertex& a, Vertex& b, int width) {
    // Working on copies leaves the caller's vertices unchanged, as neighbouring edges use them
    // too.
    Vertex from = a;
    Vertex to = b;
    // A line reaching far beyond the viewport (a vertex near the eye plane)
    // is first cut to the viewport, so that stepping stays short; lines
    // within reach are stepped whole.
    const auto far = [this](const POINT& p) {
        return p.x < -Width || p.x > 2 * Width || p.y < -Height || p.y > 2 * Height;
    };
    if (far(a.Screen) || far(b.Screen)) {
        // The box is widened by the line width because thick squares reach right and down from
        // their point, so a line just outside the left or top edge can still show.
        const double margin = std::max(width, 1);
        double t0 = 0.0;
        double t1 = 1.0;
        if (!ClipParameters(a.Screen.x, a.Screen.y, b.Screen.x, b.Screen.y, -margin, -margin,
                            Width + margin, Height + margin, t0, t1)) {
            return;
        }
        from = Between(a, b, t0);
        to = Between(a, b, t1);
    }

    const int x0 = from.Screen.x;
    const int y0 = from.Screen.y;
    const int x1 = to.Screen.x;
    const int y1 = to.Screen.y;
    const int dx = x1 - x0;
    const int dy = y1 - y0;
    const int ax = 2 * std::abs(dx);
    const int ay = 2 * std::abs(dy);
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;

    // Only depth and colour change along the line; the rest of p stays as it was at the first end.
    Vertex p = from;
    double z = from.ViewPosition.z;
    const double depthDifference = to.ViewPosition.z - from.ViewPosition.z;
    const Vec colourDifference = to.Colour - from.Colour;
    int x = x0;
    int y = y0;

    // Without this exit the step sizes below would be divided by zero.
    if (dx == 0 && dy == 0) {
        PlotThick(dc, x, y, p, width);
        return;
    }
    if (ax > ay) {
        const double n = std::abs(dx);
        const double depthStep = depthDifference / n;
        const Vec colourStep = colourDifference / n;
        // Integer Bresenham: x moves every time, y only when the error reaches zero. For dx 4 and
        // dy 2 the error starts at 0 and the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
        int error = ay - ax / 2;
        for (;;) {
            PlotThick(dc, x, y, p, width);
            // Testing after the plot and before the step draws both end points.
            if (x == x1) {
                break;
            }
            if (error >= 0) {
                y += sy;
                error -= ax;
            }
            z += depthStep;
            p.ViewPosition.z = z;
            p.Colour += colourStep;
            x += sx;
            error += ay;
        }
    } else {
        const double n = std::abs(dy);
        const double depthStep = depthDifference / n;
        const Vec colourStep = colourDifference / n;
        // The same walk with the axes exchanged, used for steep lines and exact diagonals.
        int error = ax - ay / 2;
        for (;;) {
            PlotThick(dc, x, y, p, width);
            if (y == y1) {
                break;
            }
            if (error >= 0) {
                x += sx;
                error -= ay;
            }
            z += depthStep;
            p.ViewPosition.z = z;
            p.Colour += colourStep;
            y += sy;
            error += ax;
        }
    }
}

void ZBufferRenderer::WireFrame(OWL::TDC& dc, TPolygon* polygon) {
    if (!polygon || polygon->NumVertices < 1) {
        return;
    }
    const int n = polygon->NumVertices;
    for (int i = 0; i + 1 < n; ++i) {
        Line(dc, *polygon->Vertices[i], *polygon->Vertices[i + 1], polygon->EdgeWidth);
    }
    // A closed polygon with a single vertex gives a line from that vertex to itself, drawn as one
    // dot; an open one draws nothing.
    if (polygon->Closed) {
        Line(dc, *polygon->Vertices[n - 1], *polygon->Vertices[0], polygon->EdgeWidth);
    }
}
