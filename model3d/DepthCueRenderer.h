#pragma once

// TDepthCuePolygonRenderer: the depth-buffer renderer without lighting; each
// pixel's colour is blended toward a background colour the farther it lies
// from the eye, between a near and a far depth.

#include "model3d/ZBufferRenderer.h"
#include "shared/Export.h"

class CLY_EXPORT TDepthCuePolygonRenderer : public ZBufferRenderer {
public:
    // Near depth 10, far depth −10, near factor 1.0, far factor 0.2,
    // background (0.5, 0.5, 0.5).
    TDepthCuePolygonRenderer(const TLight& light, const Vec& ambient, const Vec& eye,
                             const Vec& lookAt, const Vec& up, const OWL::TRect& viewport,
                             bool cull, double fov);
    ~TDepthCuePolygonRenderer() override;

    // Equal near and far depths put the far depth one below the near one.
    void DepthCueParameters(double nearDepth, double farDepth, double nearFactor,
                            double farFactor, Vec background);

    // The vertex colour blended with the background: the near factor at or
    // in front of the near depth, the far factor at or behind the far
    // depth, linear between.
    OWL::TColor ShadePixel(Vertex* vertex) override;
    // The axes at the near factor.
    void DrawAxes(OWL::TDC& dc, OWL::TColor* colours, Vec& from, Vec& to, double step,
                  int width) override;

    double NearDepth = 10.0;
    double FarDepth = -10.0;
    double NearFactor = 1.0;
    double FarFactor = 0.2;
    double Slope = 0.04;
    Vec Background{0.5, 0.5, 0.5};
};
