/*
 * Shades by view depth instead of by light: ShadePixel mixes the vertex colour with Background by
 * a factor that runs from NearFactor to FarFactor between the two depths. DepthCueParameters
 * precomputes the Slope it needs, so a depth or factor has to be changed through that method, not
 * by writing the field alone. DrawAxes swaps the range while the base class draws.
 */
#include "model3d/DepthCueRenderer.h"

TDepthCuePolygonRenderer::TDepthCuePolygonRenderer(const TLight& light, const Vec& ambient,
                                                   const Vec& eye, const Vec& lookAt,
                                                   const Vec& up, const OWL::TRect& viewport,
                                                   bool cull, double fov)
    : ZBufferRenderer(light, ambient, eye, lookAt, up, viewport, cull, fov) {
    DepthCueParameters(10.0, -10.0, 1.0, 0.2, Vec(0.5, 0.5, 0.5));
}

TDepthCuePolygonRenderer::~TDepthCuePolygonRenderer() = default;

void TDepthCuePolygonRenderer::DepthCueParameters(double nearDepth, double farDepth,
                                                  double nearFactor, double farFactor,
                                                  Vec background) {
    NearDepth = nearDepth;
    FarDepth = nearDepth == farDepth ? nearDepth - 1.0 : farDepth;
    NearFactor = nearFactor;
    FarFactor = farFactor;
    Background = background;
    Slope = (NearFactor - FarFactor) / (NearDepth - FarDepth);
}

OWL::TColor TDepthCuePolygonRenderer::ShadePixel(Vertex* vertex) {
    const double z = vertex->ViewPosition.z;
    double f = FarFactor;
    if (z >= NearDepth) {
        f = NearFactor;
    } else if (z > FarDepth) {
        // With the constructor's values Slope is 0.8 / 20 = 0.04, so z = 0 gives 10 * 0.04 + 0.2 =
        // 0.6.
        f = (z - FarDepth) * Slope + FarFactor;
    }
    return ToColour(Background + (vertex->Colour - Background) * f);
}

void TDepthCuePolygonRenderer::DrawAxes(OWL::TDC& dc, OWL::TColor* colours, Vec& from, Vec& to,
                                        double step, int width) {
    const double nearDepth = NearDepth;
    const double farDepth = FarDepth;
    // A z of -1000 or more now counts as near. The second call puts the range back and recomputes
    // Slope with it.
    DepthCueParameters(-1000.0, -1001.0, NearFactor, FarFactor, Background);
    ZBufferRenderer::DrawAxes(dc, colours, from, to, step, width);
    DepthCueParameters(nearDepth, farDepth, NearFactor, FarFactor, Background);
}
