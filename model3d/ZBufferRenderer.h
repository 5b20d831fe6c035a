#pragma once

// ZBufferRenderer: wire frames drawn pixel by pixel with a 16-bit depth
// buffer, depth and colour interpolated along each line (Bresenham). The
// buffer is cleared to 0 and a larger depth value (nearer the eye) wins;
// equal depths overwrite. Filled facets are drawn by the base renderer,
// without depth test.

#include "model3d/PolygonRenderer.h"
#include "shared/Export.h"

#include <cstdint>
#include <vector>

class CLY_EXPORT ZBufferRenderer : public TPolygonRenderer {
public:
    // The depth buffer has the viewport's size for the renderer's life;
    // depth limits (100, −100).
    ZBufferRenderer(const TLight& light, const Vec& ambient, const Vec& eye, const Vec& lookAt,
                    const Vec& up, const OWL::TRect& viewport, bool cull, double fov);
    ~ZBufferRenderer() override;

    // The view depths mapped onto the 16-bit range: lower → 0, upper → 65535.
    // Depths outside the limits are held at the nearer limit.
    void Set_Depth_Limits(double upper, double lower);

    // The lighting of the base renderer, except that a zero normal gets no
    // diffuse light.
    OWL::TColor ShadePixel(Vertex* vertex) override;
    void Line(OWL::TDC& dc, Vertex& a, Vertex& b, int width) override;
    void WireFrame(OWL::TDC& dc, TPolygon* polygon) override;
    void ClearDepthBuffer() override;

    // The stored depth value of a pixel (0 outside the viewport).
    std::uint16_t DepthAt(int x, int y) const;

protected:
    // One pixel at (x, y) in v's shaded colour when it passes the depth test.
    void Plot(OWL::TDC& dc, int x, int y, Vertex& v);
    // A w × w square of pixels with (x, y) at its top left (one pixel for w ≤ 1).
    void PlotThick(OWL::TDC& dc, int x, int y, Vertex& v, int w);

    double LowerLimit = -100.0;
    double DepthStep = 200.0 / 65535.0;
    double DepthReciprocal = 65535.0 / 200.0;

private:
    std::vector<std::uint16_t> Depth;
};
