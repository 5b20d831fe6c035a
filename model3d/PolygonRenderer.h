#pragma once

// TPolygonRenderer: draws model objects into a device context with plain
// GDI calls. A perspective camera (eye, look-at point, up vector, field of
// view), one directional light with an ambient term, flat-shaded facets
// or wire frames, and coordinate axes with ticks.
//
// The caller transforms the vertices with this renderer (Transform,
// TransformVertexList) before Line, WireFrame, Facet or Render use their
// view positions and screen points. Points in front of the camera get a
// negative view z.

#include "model3d/ModelObject.h"
#include "model3d/Transform.h"
#include "model3d/Vec.h"
#include "platform/owl/DC.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <vector>

// A directional light: unit direction and colour (0..1 per component).
struct TLight {
    Vec Direction;
    Vec Colour;

    TLight() = default;
    TLight(const Vec& direction, const Vec& colour)
        : Direction(direction.Normalize()), Colour(colour) {}
};

// How Render draws polygons: filled facets in mode 3, wire frames in the
// renderer's fixed wire colour in mode 2, and wire frames in the shaded
// vertex colour in every other mode.
enum RenderingMode {
    WireFrameShaded = 0,
    WireFrameFixed = 2,
    FilledFacets = 3,
};

class CLY_EXPORT TPolygonRenderer {
public:
    TPolygonRenderer(const TLight& light, const Vec& ambient, const Vec& eye, const Vec& lookAt,
                     const Vec& up, const OWL::TRect& viewport, bool cull, double fov);
    virtual ~TPolygonRenderer();
    TPolygonRenderer(const TPolygonRenderer&) = delete;
    TPolygonRenderer& operator=(const TPolygonRenderer&) = delete;

    // Recomputes the camera; the owner calls it when the camera moves.
    void InitViewTransform(const Vec& eye, const Vec& lookAt, const Vec& up);

    // View position and screen point of a vertex.
    void Transform(Vertex& vertex) const;
    // A point through the view transform.
    void Transform(const Vec& in, Vec& out) const;
    void TransformVertexList(VertexList* vertices) const;
    // The window point of a view position (x, y, z).
    POINT MapToWindow(const Vec& view) const;
    // A window point relative to the viewport centre.
    void WindowToCamera(const POINT& point, double& u, double& v) const;
    // A point, and a direction, back through the inverse view transform.
    void InverseTransform(const Vec& in, Vec& out) const;
    void InverseTransformNormal(const Vec& in, Vec& out) const;

    // The lit colour of a vertex (palette-relative).
    virtual OWL::TColor ShadePixel(Vertex* vertex);
    // A line between the screen points of a and b in a's shaded colour.
    virtual void Line(OWL::TDC& dc, Vertex& a, Vertex& b, int width);
    virtual void WireFrame(OWL::TDC& dc, TPolygon* polygon);
    virtual void Facet(OWL::TDC& dc, TPolygon* polygon);
    virtual void Render(OWL::TDC& dc, PolygonList* polygons, RenderingMode mode);
    virtual void Render(OWL::TDC& dc, TModelObject* object, RenderingMode mode);
    // The x, y and z axes from `from` to `to` in the three colours, with
    // ticks at whole multiples of `step`, all lines one pixel wide.
    virtual void DrawAxes(OWL::TDC& dc, OWL::TColor* colours, Vec& from, Vec& to, double step,
                          int width);
    virtual void ClearDepthBuffer() {}

    // The camera and lights as last given.
    TLight Light;
    Vec Ambient;
    Vec Eye;
    Vec LookAt;
    Vec Up;
    Vec ViewDirection; // look-at − eye
    // The colour of wire frames in mode 2; owners set it directly.
    Vec WireColour;
    double FieldOfView;
    Vec ProjectionScale; // (cot(fov/2), cot(fov/2), 1)
    Vec Right;
    Vec TrueUp;
    Vec Back; // from the look-at point towards the eye
    double HalfWidth;
    double HalfHeight;
    double CentreX;
    double CentreY;
    Transform4 ViewTransform;
    Transform4 InverseViewTransform;
    RenderingMode Mode = WireFrameShaded;
    bool Cull;
    int Width;
    int Height;

    // The point buffer of GDI polygons (grows to the largest polygon drawn).
    int PointCapacity() const { return static_cast<int>(Points.size()); }

protected:
    // The lighting of a vertex: ambient plus diffuse light on the side that
    // faces the eye, with a zero normal lit as facing the light when
    // `zeroNormalFacesLight`; each component at most 1.
    Vec Lighting(const Vertex& vertex, bool zeroNormalFacesLight) const;
    // On a raster printer pure yellow becomes orange and white black.
    static OWL::TColor PrinterColour(const OWL::TDC& dc, OWL::TColor colour);
    static bool IsPrinter(const OWL::TDC& dc);
    // A palette-relative colour from components in 0..1 (times 255,
    // truncated, limited to 0..255).
    static OWL::TColor ToColour(const Vec& rgb);

private:
    std::vector<OWL::TPoint> Points;
};
