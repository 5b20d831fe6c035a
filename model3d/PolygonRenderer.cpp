/*
 * Projects model vertices to window points and draws polygons with GDI as outlines or flat-shaded
 * facets. The constructor derives the view transform and its inverse from eye, target, up vector
 * and field of view. Render does not transform anything: it uses the Screen points that
 * TransformVertexList must have written since the view or the model last changed. It also records
 * the mode that ShadePixel consults. Lighting and Facet work with directions in model space, while
 * the projection uses view space.
 */
#include "model3d/PolygonRenderer.h"

#include "platform/owl/GdiObjects.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kInitialPoints = 64;
// Window coordinates are kept within this range: far beyond any device, yet
// safe for integer arithmetic and the rasteriser, whatever the model holds.
constexpr double kMaxWindowCoordinate = 1 << 24;
// The most ticks one axis draws.
constexpr int kMaxTicks = 10000;

// GDI coordinates are 16-bit: what lies beyond is held at the edge of that
// range, so that no drawing call walks millions of pixels off the device.
constexpr int kMaxGdiCoordinate = 32767;

// For example, x = 40000 becomes 32767. Only the drawing calls see this; the vertex keeps its
// wider Screen value.
OWL::TPoint GdiPoint(const POINT& p) {
    return OWL::TPoint(std::clamp<int>(p.x, -kMaxGdiCoordinate, kMaxGdiCoordinate),
                       std::clamp<int>(p.y, -kMaxGdiCoordinate, kMaxGdiCoordinate));
}

int WindowCoordinate(double value) {
    // Has to come first: clamping does not remove a NaN, and rounding one to an integer gives no
    // defined number.
    if (std::isnan(value)) {
        return 0;
    }
    value = std::clamp(value, -kMaxWindowCoordinate, kMaxWindowCoordinate);
    return static_cast<int>(std::lround(value));
}

bool IsZero(const Vec& v) {
    return std::fabs(v.x) < 1e-30 && std::fabs(v.y) < 1e-30 && std::fabs(v.z) < 1e-30;
}

Vec LimitToOne(Vec c) {
    c.x = std::min(c.x, 1.0);
    c.y = std::min(c.y, 1.0);
    c.z = std::min(c.z, 1.0);
    return c;
}

} // namespace

TPolygonRenderer::TPolygonRenderer(const TLight& light, const Vec& ambient, const Vec& eye,
                                   const Vec& lookAt, const Vec& up, const OWL::TRect& viewport,
                                   bool cull, double fov)
    : Light(light), Ambient(ambient), FieldOfView(fov), Cull(cull),
      Width(viewport.Width()), Height(viewport.Height()), Points(kInitialPoints) {
    // The angle is in radians. A field of view of pi / 2 gives a factor of 1, and a narrower one
    // gives a larger factor and so a larger picture.
    const double cot = 1.0 / std::tan(fov / 2.0);
    ProjectionScale = Vec(cot, cot, 1.0);
    HalfWidth = Width / 2;
    HalfHeight = Height / 2;
    CentreX = viewport.left + HalfWidth;
    CentreY = viewport.top + HalfHeight;
    InitViewTransform(eye, lookAt, up);
}

TPolygonRenderer::~TPolygonRenderer() = default;

void TPolygonRenderer::InitViewTransform(const Vec& eye, const Vec& lookAt, const Vec& up) {
    Eye = eye;
    LookAt = lookAt;
    Up = up;
    ViewDirection = lookAt - eye;
    // This axis points from the target towards the eye. The two must differ, or there is no
    // direction to normalise.
    Back = -ViewDirection.Normalize();
    // The up vector need not be perpendicular to the view, but it must not be parallel to it, or
    // the cross product is zero.
    Right = up.Cross(Back).Normalize();
    // Already of unit length, since Back and Right are perpendicular unit vectors.
    TrueUp = Back.Cross(Right);

    const Transform4 translate(-eye);
    const Transform4 rotate(Right, TrueUp, Back);
    Transform4 scale;
    scale[0][0] = ProjectionScale.x;
    scale[1][1] = ProjectionScale.y;
    scale[2][2] = ProjectionScale.z;
    // Applied from right to left: move the eye to the origin, turn into the view axes, then scale
    // for the field of view.
    ViewTransform = scale * rotate * translate;

    Transform4 unscale;
    unscale[0][0] = 1.0 / ProjectionScale.x;
    unscale[1][1] = 1.0 / ProjectionScale.y;
    unscale[2][2] = 1.0 / ProjectionScale.z;
    // Undoes the three steps in reverse order. The transpose serves as the inverse of the rotation
    // because its axes are perpendicular unit vectors.
    InverseViewTransform = Transform4(eye) * rotate.Transpose() * unscale;
}

void TPolygonRenderer::Transform(Vertex& vertex) const {
    vertex.ViewPosition = ViewTransform * vertex.Position;
    vertex.Screen = MapToWindow(vertex.ViewPosition);
}

void TPolygonRenderer::Transform(const Vec& in, Vec& out) const {
    out = (ViewTransform * Vec4(in, 1.0)).XYZ();
}

void TPolygonRenderer::TransformVertexList(VertexList* vertices) const {
    if (!vertices) {
        return;
    }
    for (int i = 0; i < vertices->Count; ++i) {
        Transform(vertices->Vertices[i]);
    }
}

POINT TPolygonRenderer::MapToWindow(const Vec& view) const {
    // A depth of exactly 0 would divide by zero, so such a point is mapped without perspective.
    // With HalfHeight and CentreY both 100, y = 1 at z = -2 lands on 1 * 100 * -0.5 + 100 = 50.
    const double k = view.z == 0.0 ? 1.0 : 1.0 / view.z;
    return POINT{WindowCoordinate(view.x * HalfWidth * k + CentreX),
                 WindowCoordinate(view.y * HalfHeight * k + CentreY)};
}

void TPolygonRenderer::WindowToCamera(const POINT& point, double& u, double& v) const {
    // Gives pixel offsets from the viewport's centre; neither the perspective nor the field of
    // view is undone here.
    u = point.x - CentreX;
    v = point.y - CentreY;
}

void TPolygonRenderer::InverseTransform(const Vec& in, Vec& out) const {
    out = (InverseViewTransform * Vec4(in, 1.0)).XYZ();
}

void TPolygonRenderer::InverseTransformNormal(const Vec& in, Vec& out) const {
    // Weight 0 cancels the translation, as a direction has no position. The result is not
    // normalised.
    out = (InverseViewTransform * Vec4(in, 0.0)).XYZ();
}

// ---- Colours --------------------------------------------------------------------------------

OWL::TColor TPolygonRenderer::ToColour(const Vec& rgb) {
    const auto byte = [](double component) {
        const double value = component * 255.0;
        if (!(value > 0.0)) {
            return 0; // negative or not a number
        }
        // Fractions are cut off, so 0.5 gives 127, and components above 1 are held at 255.
        return value >= 255.0 ? 255 : static_cast<int>(value);
    };
    return OWL::TColor(PALETTERGB(byte(rgb.x), byte(rgb.y), byte(rgb.z)));
}

bool TPolygonRenderer::IsPrinter(const OWL::TDC& dc) {
    return dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER;
}

OWL::TColor TPolygonRenderer::PrinterColour(const OWL::TDC& dc, OWL::TColor colour) {
    if (!IsPrinter(dc)) {
        return colour;
    }
    // The high byte carries the palette flag that PALETTERGB sets. It is masked out for the
    // comparison and put back into the replacement colour.
    const COLORREF flags = colour.GetValue() & 0xFF000000;
    const COLORREF rgb = colour.GetValue() & 0x00FFFFFF;
    if (rgb == RGB(255, 255, 0)) {
        return OWL::TColor(flags | RGB(255, 128, 64));
    }
    // White would not show on white paper, so it becomes black. Only the exact values are
    // replaced; a near-white passes unchanged.
    if (rgb == RGB(255, 255, 255)) {
        return OWL::TColor(flags | RGB(0, 0, 0));
    }
    return colour;
}

Vec TPolygonRenderer::Lighting(const Vertex& vertex, bool zeroNormalFacesLight) const {
    // The light's direction runs from the light into the scene, so it is reversed here. It must
    // have unit length for the dot product below to be a cosine.
    const Vec toLight = -Light.Direction;
    const double k = vertex.Reflectance[0];
    Vec c = Ambient * k;
    Vec normal = vertex.Normal;
    // Points without a surface, such as the ends of the axes, have no normal and are treated as
    // facing the light. If the light comes from behind the scene, the flip below turns them away
    // again and only the ambient part remains.
    if (zeroNormalFacesLight && IsZero(normal)) {
        normal = toLight;
    }
    // Turning the normal to the viewer's side lights both faces of a polygon alike, whatever its
    // vertex order.
    if (Back.Dot(normal) < 0.0) {
        normal = -normal;
    }
    const double d = normal.Dot(toLight);
    if (d > 0.0) {
        // With ambient 0.2, light 0.8, reflectance 1 and d = 0.5 a component becomes 0.2 + 0.4 =
        // 0.6.
        c += Light.Colour * (d * k);
    }
    return LimitToOne(c);
}

OWL::TColor TPolygonRenderer::ShadePixel(Vertex* vertex) {
    const Vec c = Lighting(*vertex, true);
    const Vec& base = Mode == WireFrameFixed ? WireColour : vertex->Colour;
    return ToColour(base * c);
}

// ---- Drawing --------------------------------------------------------------------------------

void TPolygonRenderer::Line(OWL::TDC& dc, Vertex& a, Vertex& b, int width) {
    // One pen draws the whole line, so it takes the colour of the first end; the colour of b has
    // no effect.
    const OWL::TPen pen(PrinterColour(dc, ShadePixel(&a)), width);
    dc.SelectObject(pen);
    dc.MoveTo(GdiPoint(a.Screen));
    dc.LineTo(GdiPoint(b.Screen));
    // The pen must leave the device context before it is destroyed at the end of the method.
    dc.RestorePen();
}

void TPolygonRenderer::WireFrame(OWL::TDC& dc, TPolygon* polygon) {
    if (!polygon || polygon->NumVertices < 1) {
        return;
    }
    // The outline gets the shade of its first vertex. Shading works on a copy because ShadePixel
    // takes a modifiable vertex and can be overridden.
    Vertex first = *polygon->Vertices[0];
    const OWL::TPen pen(PrinterColour(dc, ShadePixel(&first)), polygon->EdgeWidth);
    dc.SelectObject(pen);
    dc.MoveTo(GdiPoint(first.Screen));
    for (int i = 1; i < polygon->NumVertices; ++i) {
        dc.LineTo(GdiPoint(polygon->Vertices[i]->Screen));
    }
    if (polygon->Closed) {
        dc.LineTo(GdiPoint(first.Screen));
    }
    dc.RestorePen();
}

void TPolygonRenderer::Facet(OWL::TDC& dc, TPolygon* polygon) {
    if (!polygon || polygon->NumVertices < 1) {
        return;
    }
    const Vec toLight = -Light.Direction;
    Vec c = Ambient * polygon->Diffuse;
    Vec normal = polygon->Normal;
    if (Back.Dot(normal) < 0.0) {
        normal = -normal;
    }
    const double d = normal.Dot(toLight);
    if (d > 0.0) {
        c += Light.Colour * (d * polygon->Diffuse);
    }
    if (polygon->Specular > 0.0) {
        const Vec view = (Eye - polygon->Centre).Normalize();
        // For unit vectors |L + V| squared is 2 + 2 L·V, which saves building the half vector.
        // With light, viewer and normal all in line, h is 2 and s is (1 + 1) / 2 = 1, the full
        // highlight.
        const double h = std::sqrt(2.0 * (toLight.Dot(view) + 1.0)); // |L + V|
        // h is 0 when light and viewer are exactly opposite. Rounding could even make the root's
        // argument negative, and the resulting NaN fails this test as well.
        if (h > 0.0) {
            const double s = (d + normal.Dot(view)) / h; // N · H
            if (s > 0.0) {
                c += Light.Colour * (std::pow(s, polygon->Exponent) * polygon->Specular);
            }
        }
    }
    c = LimitToOne(c);

    const bool printer = IsPrinter(dc);
    const OWL::TColor fill = ToColour(c * polygon->FaceColour);
    // On a printer the edges are drawn at half brightness; the fill stays the same.
    const OWL::TColor edge = ToColour(c * polygon->EdgeColour * (printer ? 0.5 : 1.0));
    const OWL::TBrush brush(fill);
    const OWL::TPen pen(edge, 1);
    dc.SelectObject(brush);
    dc.SelectObject(pen);
    // The buffer is kept between polygons and replaced only for one with more vertices than it
    // holds. Leftover points do no harm, since Polygon is given the actual count.
    if (polygon->NumVertices > PointCapacity()) {
        Points.assign(static_cast<std::size_t>(polygon->NumVertices), OWL::TPoint());
    }
    for (int i = 0; i < polygon->NumVertices; ++i) {
        Points[static_cast<std::size_t>(i)] = GdiPoint(polygon->Vertices[i]->Screen);
    }
    dc.Polygon(Points.data(), polygon->NumVertices);
    dc.RestorePen();
    dc.RestoreBrush();
}

void TPolygonRenderer::Render(OWL::TDC& dc, PolygonList* polygons, RenderingMode mode) {
    // Stored before drawing because ShadePixel reads it to choose between the wire colour and the
    // vertex colour.
    Mode = mode;
    if (!polygons) {
        return;
    }
    // Polygons are drawn in list order without sorting, so later facets cover earlier ones.
    for (const PolygonPtr& polygon : *polygons) {
        if (Cull) {
            const Vec toCentre = (polygon->Centre - Eye).Normalize();
            // A positive product means that the normal points away from the eye. With the eye at
            // (0,0,10) and the centre at the origin, a normal of (0,0,1) gives -1 and is drawn; an
            // edge-on polygon gives 0 and is drawn too.
            if (toCentre.Dot(polygon->Normal) > 0.0) {
                continue;
            }
        }
        if (mode == FilledFacets) {
            Facet(dc, polygon.get());
        } else {
            WireFrame(dc, polygon.get());
        }
    }
}

void TPolygonRenderer::Render(OWL::TDC& dc, TModelObject* object, RenderingMode mode) {
    if (object) {
        Render(dc, object->Polygons, mode);
    }
}

void TPolygonRenderer::DrawAxes(OWL::TDC& dc, OWL::TColor* colours, Vec& from, Vec& to,
                                double step, int) {
    if (!colours) {
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        const OWL::TColor colour = PrinterColour(dc, colours[axis]);
        // Brought to the 0..1 range of vertex colours, because Line shades the axis like any other
        // vertex and converts it back.
        const Vec rgb(colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0);
        Vertex s;
        Vertex e;
        s.Colour = e.Colour = rgb;
        s.Position = e.Position = Vec4(0, 0, 0, 1);
        s.Position[axis] = from[axis];
        e.Position[axis] = to[axis];
        Transform(s);
        Transform(e);
        Line(dc, s, e, 1);

        // Ticks across the axis: along z for the x and y axes, along x for z.
        if (!(step > 0.0) || !std::isfinite(step)) {
            continue;
        }
        Vec offset;
        // Half a step to either side makes each tick one step long in total.
        offset[axis == 2 ? 0 : 2] = step / 2.0;
        s.Position = Vec4(s.Position.XYZ() - offset, 1.0);
        e.Position = Vec4(e.Position.XYZ() + offset, 1.0);
        float lo = static_cast<float>(from[axis]);
        float hi = static_cast<float>(to[axis]);
        // The axis may be given from high to low, but the tick loop only counts upwards.
        if (lo > hi) {
            std::swap(lo, hi);
        }
        const float fstep = static_cast<float>(step);
        int ticks = 0;
        // The cap bounds the work when the step is tiny compared with the axis: 0 to 1 in steps of
        // 0.000001 stops after 10000 ticks.
        for (float t = lo; t <= hi && ticks < kMaxTicks; ++ticks) {
            // Ticks sit on multiples of the step, cut towards zero, not at offsets from the axis
            // start. From -2.5 to 2.5 in steps of 1 they fall on -2, -1, 0, 0, 1 and 2.
            const double v = std::trunc(t / step) * step;
            s.Position[axis] = v;
            e.Position[axis] = v;
            Transform(s);
            Transform(e);
            Line(dc, s, e, 1);
            const float next = t + fstep;
            if (!(next > t)) {
                break; // the step is lost at this magnitude
            }
            t = next;
        }
    }
}
