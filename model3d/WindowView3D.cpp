/*
 * Shows a document's model objects in a window or on a printer, and lets the mouse turn the camera
 * about a trackball or move it along the line to the look-at point. Changes of camera, light or
 * size mark the renderer invalid; the next Paint first sets the square Viewport, then calls
 * InitRenderer, which depends on it, and transforms the vertices before drawing. A left drag runs
 * from the hand cursor through Rotate to EyePoint, and so back to Paint. Two derived views reuse
 * this cycle, one with a depth-cueing renderer, one with a second renderer for a second eye.
 */
#include "model3d/WindowView3D.h"

#include "model3d/DepthCueRenderer.h"
#include "platform/owl/Cursor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kGreyLevels = 216;
// A turn is refused when it brings the view direction this close (as a
// cosine) to the up vector.
constexpr double kMaxUpCosine = 0.995;

// The view's palette: 216 greys from black, in steps of 255/216 added up
// in single precision.
OWL::TPalette* MakeGreyPalette() {
    // LOGPALETTE begins with two 16-bit fields, together the size of one PALETTEENTRY. The extra
    // element holds them, and grey k sits at storage[k + 1].
    std::vector<PALETTEENTRY> storage(kGreyLevels + 1u);
    auto* log = reinterpret_cast<LOGPALETTE*>(storage.data());
    log->palVersion = 0x300;
    log->palNumEntries = kGreyLevels;
    float level = 0.0f;
    const float step = 255.0f / kGreyLevels;
    for (int k = 0; k < kGreyLevels; ++k) {
        PALETTEENTRY& entry = storage[static_cast<std::size_t>(k) + 1u];
        // The cast truncates: the step is about 1.18, so k = 2 gives 2.36 and grey 2, and the last
        // entry, k = 215, gives grey 253.
        const auto grey = static_cast<BYTE>(level);
        entry.peRed = entry.peGreen = entry.peBlue = grey;
        entry.peFlags = 0;
        level += step;
    }
    return new OWL::TPalette(log);
}

bool IsPrinter(OWL::TDC& dc) { return dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER; }

} // namespace

// ---- T3DWindowView --------------------------------------------------------------------------

const OWL::TResponseTable<T3DWindowView> T3DWindowView::ResponseTable{
    {&OWL::TWindowView::ResponseTable}, {}};

T3DWindowView::T3DWindowView(TModelDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), Doc(&doc), Palette(MakeGreyPalette()) {}

// The view owns its renderer and palette. The arrow is put back so that the hand does not outlast
// the view.
T3DWindowView::~T3DWindowView() {
    if (HandShown) {
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }
    delete Renderer;
    delete Palette;
}

// The renderer is destroyed rather than updated because light and ambient are handed over in its
// constructor, while InitViewTransform takes the camera alone.
void T3DWindowView::ViewParameters(Vec& eye, Vec& lookAt, Vec& up, Vec& lightDirection,
                                   Vec& ambient) {
    Eye = eye;
    LookAt = lookAt;
    Up = up;
    Light = TLight(lightDirection, Vec(1, 1, 1));
    Ambient = ambient;
    InvalidateRenderer(true);
}

// Null colours keep the earlier ones; otherwise exactly three are read. Nothing is invalidated, so
// new axes show at the next paint.
void T3DWindowView::SetupAxes(bool show, OWL::TColor* colours, Vec& from, Vec& to, double step) {
    AxesShown = show;
    if (colours) {
        std::copy(colours, colours + 3, AxesColours);
    }
    AxesFrom = from;
    AxesTo = to;
    AxesStep = step;
}

// Only stores the values; the pixel radius used by the mouse test follows at the next
// InitRenderer.
void T3DWindowView::SetTrackball(const Vec& centre, double radius, bool enabled) {
    TrackballCentre = centre;
    TrackballRadius = radius;
    TrackballEnabled = enabled;
}

void T3DWindowView::DrawAxes(OWL::TDC& dc) {
    DrawAxes(dc, AxesColours, AxesFrom, AxesTo, AxesStep);
}

void T3DWindowView::DrawAxes(OWL::TDC& dc, OWL::TColor* colours, Vec& from, Vec& to,
                             double step) {
    if (Renderer) {
        Renderer->DrawAxes(dc, colours, from, to, step, 2);
    }
}

// An existing renderer gets just the new camera; a new one also takes the light and Viewport, so
// Viewport must be set by then. InitTrackball comes last because it projects through the finished
// renderer.
void T3DWindowView::InitRenderer() {
    if (Renderer) {
        Renderer->InitViewTransform(Eye, LookAt, Up);
    } else {
        Renderer = new TPolygonRenderer(Light, Ambient, Eye, LookAt, Up, Viewport, Culling,
                                        kFieldOfView);
    }
    RendererValid = true;
    InitTrackball();
}

// Pass true when something fixed at construction changes, such as the viewport or the light, and
// false when only the camera moves. The window may not exist yet, hence the IsWindow test; the
// background is not erased because Paint covers the whole area itself.
void T3DWindowView::InvalidateRenderer(bool destroy) {
    RendererValid = false;
    if (destroy) {
        delete Renderer;
        Renderer = nullptr;
    }
    if (IsWindow()) {
        Invalidate(false);
    }
}

void T3DWindowView::EyePoint(Vec& eye) {
    Eye = eye;
    InvalidateRenderer(false);
}

void T3DWindowView::InitTrackball() {
    if (!TrackballEnabled || !Renderer) {
        return;
    }
    // Row 0 of the view matrix yields view x, so p lies one trackball radius sideways from the
    // centre. The distance between the two projected points is the radius in pixels: (300, 300)
    // and (500, 300) give 40000 when squared.
    const Vec p = Renderer->ViewTransform[0].XYZ() * TrackballRadius + TrackballCentre;
    Vec centreView;
    Vec edgeView;
    Renderer->Transform(TrackballCentre, centreView);
    Renderer->Transform(p, edgeView);
    const POINT c = Renderer->MapToWindow(centreView);
    const POINT e = Renderer->MapToWindow(edgeView);
    const double dx = double(e.x) - c.x;
    const double dy = double(e.y) - c.y;
    // The limit keeps the cast defined, since a double beyond INT_MAX has no int value.
    PixelRadiusSquared = static_cast<int>(std::min(dx * dx + dy * dy, double(INT_MAX)));
}

void T3DWindowView::Draw(OWL::TDC& dc, TModelObject* object, bool cull) {
    if (object) {
        Draw(dc, object->Polygons, cull);
    }
}

// Expects vertices already transformed by Renderer. In filled mode it reorders the given list
// itself, and the renderer's own Cull setting is put back afterwards.
void T3DWindowView::Draw(OWL::TDC& dc, PolygonList* polygons, bool cull) {
    if (!polygons || !Renderer) {
        return;
    }
    if (Mode == FilledFacets) {
        DepthSort(polygons, Eye);
    }
    const bool saved = Renderer->Cull;
    Renderer->Cull = cull;
    Renderer->Render(dc, polygons, Mode);
    Renderer->Cull = saved;
}

// Puts the farthest polygon first, so that nearer ones are painted over it. Squared distances give
// the same order without a square root: from eye (0, 0, 10), centres (0, 0, 0) and (0, 3, 6) get
// keys 100 and 25. The stable sort keeps polygons with equal keys in their previous order.
void T3DWindowView::DepthSort(PolygonList* polygons, const Vec& eye) {
    if (!polygons) {
        return;
    }
    for (const PolygonPtr& p : *polygons) {
        const Vec d = p->Centre - eye;
        p->DepthKey = d.Dot(d);
    }
    std::stable_sort(polygons->begin(), polygons->end(),
                     [](const PolygonPtr& a, const PolygonPtr& b) {
                         return a->DepthKey > b->DepthKey;
                     });
}

OWL::TRect T3DWindowView::PaintArea(OWL::TDC& dc, bool printer) const {
    if (printer) {
        const OWL::TSize extent = dc.GetViewportExt();
        return OWL::TRect(0, 0, extent.cx, extent.cy);
    }
    return OWL::TRect(0, 0, ClientSize.cx, ClientSize.cy);
}

// Chooses the largest square at the top left of the paint area, so an 800 by 600 client gives side
// 600. A side of 0, for an iconic window or an empty document, tells the caller to draw nothing,
// and Viewport then keeps its last value.
T3DWindowView::TPaintSquare T3DWindowView::PaintSquare(OWL::TDC& dc) {
    TPaintSquare square{IsPrinter(dc), OWL::TRect(), 0};
    if (IsIconic() || Doc->GetObjectCount() == 0) {
        return square;
    }
    square.area = PaintArea(dc, square.printer);
    square.side = std::min(square.area.Width(), square.area.Height());
    if (square.side > 0) {
        Viewport = OWL::TRect(0, 0, square.side, square.side);
    }
    return square;
}

void T3DWindowView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    const auto [printer, area, side] = PaintSquare(dc);
    if (side <= 0) {
        return;
    }
    const OWL::TRegion clip(Viewport);

    // View positions and screen points stay stored in the vertices, so they are recomputed, and
    // the facets sorted, only after an invalidation. Other repaints reuse them.
    if (!RendererValid) {
        InitRenderer();
        for (const ModelObjectPtr& object : *Doc->GetObjectList()) {
            Renderer->TransformVertexList(object->Vertices);
            if (Mode == FilledFacets) {
                DepthSort(object->Polygons, Eye);
            }
        }
    }
    Renderer->ClearDepthBuffer();
    const DWORD fill = printer ? WHITENESS : BLACKNESS;

    // On the screen the picture is drawn off screen and copied in one go.
    std::unique_ptr<OWL::TMemoryDC> memory;
    std::unique_ptr<OWL::TBitmap> bitmap;
    if (!printer) {
        memory = std::make_unique<OWL::TMemoryDC>(dc);
        bitmap = std::make_unique<OWL::TBitmap>(dc, side, side);
        memory->SelectObject(*bitmap);
        memory->SelectClipRgn(clip);
        memory->SelectObject(*Palette);
        memory->RealizePalette();
    }
    OWL::TDC& draw = printer ? dc : static_cast<OWL::TDC&>(*memory);
    dc.SelectObject(*Palette);
    dc.RealizePalette();

    // Fills what the square leaves free, to its right and below it. In an 800 by 600 client the
    // first strip is 200 by 600 and the second has no height.
    dc.PatBlt(side, 0, area.Width() - side, area.Height(), fill);
    dc.PatBlt(0, side, side, area.Height() - side, fill);

    const OWL::TSize oldViewportExt = dc.GetViewportExt();
    const OWL::TSize oldWindowExt = dc.GetWindowExt();
    const int oldMapMode = dc.SetMapMode(MM_ISOTROPIC);
    if (printer) {
        draw.PatBlt(0, 0, side, side, WHITENESS);
        dc.SetWindowExt(dc.GetWindowExt());
    } else {
        draw.PatBlt(0, 0, side, side, BLACKNESS);
    }

    // Axes go first, so objects painted later can cover them.
    if (AxesShown) {
        DrawAxes(draw);
    }
    for (const ModelObjectPtr& object : *Doc->GetObjectList()) {
        Renderer->Render(draw, object->Polygons, Mode);
    }

    if (!printer) {
        // Equal window and viewport extents make one logical unit one pixel, so the bitmap is
        // copied without scaling.
        dc.SetViewportExt(OWL::TSize(side, side));
        dc.SetWindowExt(OWL::TSize(side, side));
        dc.BitBlt(0, 0, side, side, *memory, 0, 0, SRCCOPY);
        // Takes the bitmap out of the memory DC before the two are destroyed. The bitmap was
        // declared later and so goes first, and GDI does not delete a bitmap that is still
        // selected.
        memory->RestoreObjects();
    }
    dc.SetMapMode(oldMapMode);
    dc.SetWindowExt(oldWindowExt);
    dc.SetViewportExt(oldViewportExt);
    // The palette belongs to the view, so it must not stay selected in the caller's DC.
    dc.RestorePalette();
}

void T3DWindowView::EvSize(UINT sizeType, const OWL::TSize& size) {
    OWL::TWindowView::EvSize(sizeType, size);
    // Minimizing keeps ClientSize and the renderer, so restoring the window to its former size
    // needs no rebuild.
    if (sizeType == SIZE_MINIMIZED) {
        return;
    }
    if (size != ClientSize) {
        // The renderer was built for the old Viewport, so a new size needs a new one.
        InvalidateRenderer(true);
        ClientSize = size;
    }
}

void T3DWindowView::ShowHand(bool show) {
    if (show == HandShown) {
        return;
    }
    SetCursor(LoadCursor(nullptr, show ? IDC_HAND : IDC_ARROW));
    HandShown = show;
}

void T3DWindowView::EvMouseMove(UINT, const OWL::TPoint& point) {
    const OWL::TRect client = GetClientRect();
    if (point.x >= 0 && point.x < client.Width() && point.y >= 0 && point.y < client.Height()) {
        // During a drag the hand stays on even when the pointer leaves the ball. Outside the
        // client area the drag pauses, and LastPoint keeps the last position used.
        if (Dragging) {
            Rotate(point);
            return;
        }
        // Measures from the centre of the drawing square. In an 800 by 600 client h is 300, so
        // (420, 140) gives 14400 + 25600 = 40000, just inside a ball of 200 pixels radius.
        const long h = std::min(client.Width(), client.Height()) / 2;
        const long dx = h - point.x;
        const long dy = h - point.y;
        if (PixelRadiusSquared >= dx * dx + dy * dy) {
            ShowHand(true);
            return;
        }
    }
    ShowHand(false);
}

void T3DWindowView::EvLButtonDown(UINT, const OWL::TPoint& point) {
    // HandShown stands for the hit test made by the last mouse move, so a drag starts only over
    // the ball. The capture lets the button release arrive even outside the window.
    if (TrackballEnabled && !Dragging && HandShown) {
        Dragging = true;
        SetCapture();
        LastPoint = point;
    }
}

void T3DWindowView::EvLButtonUp(UINT, const OWL::TPoint&) {
    if (Dragging) {
        Dragging = false;
        ReleaseCapture();
    }
}

void T3DWindowView::EvRButtonDown(UINT modKeys, const OWL::TPoint&) {
    // Each click covers a tenth of the present distance: from 10 units away the eye goes to 9, or
    // with Shift to 11. The steps shrink near the look-at point, so the eye does not reach it.
    const float step = (modKeys & MK_SHIFT) ? -0.1f : 0.1f;
    Vec eye = Eye + (LookAt - Eye) * step;
    EyePoint(eye);
}

// Casts parallel rays through the previous and the present pointer position, finds where they meet
// the trackball, and turns the eye about its centre by the angle between the two hits.
void T3DWindowView::Rotate(const OWL::TPoint& point) {
    if (!Renderer) {
        return;
    }
    double ua = 0;
    double va = 0;
    double ub = 0;
    double vb = 0;
    Renderer->WindowToCamera(LastPoint, ua, va);
    Renderer->WindowToCamera(point, ub, vb);
    const Vec a(ua, va, 0);
    const Vec b(ub, vb, 0);
    if (a == b) {
        return;
    }
    Vec direction;
    // Points in front of the camera have negative view z, so (0, 0, -1) is the forward direction,
    // here carried back to model space.
    Renderer->InverseTransformNormal(Vec(0, 0, -1), direction);
    direction = direction.Normalize();
    Vec fromA;
    Vec fromB;
    Renderer->InverseTransform(a, fromA);
    Renderer->InverseTransform(b, fromB);

    // Where a ray from `origin` along the view direction meets the sphere.
    const auto hit = [&](const Vec& origin, Vec& on) {
        const Vec w = TrackballCentre - origin;
        const double t0 = w.Dot(direction);
        // t0 is the distance along the ray to the point nearest the centre, and disc is half the
        // chord squared. With radius 5, w = (3, 0, -10) and direction (0, 0, -1), t0 is 10 and
        // disc 25 - 9 = 16, so the near hit lies at 10 - 4 = 6.
        const double disc = TrackballRadius * TrackballRadius - (w.Dot(w) - t0 * t0);
        if (!(disc > 0.0)) {
            return false;
        }
        on = origin + direction * (t0 - std::sqrt(disc));
        return true;
    };
    Vec onB;
    Vec onA;
    // A miss leaves LastPoint alone, so the next position on the ball is measured from the last
    // good one.
    if (!hit(fromB, onB) || !hit(fromA, onA)) {
        return;
    }
    const Vec c = (onA - TrackballCentre).Normalize();
    const Vec n = (onB - TrackballCentre).Normalize();
    const Vec cross = c.Cross(n);
    const double x = cross.Length();
    // A zero cross product gives no axis, and the division below needs x above 0.
    if (x > 0.0) {
        // Rounding can push the length slightly above 1, where asin would return NaN.
        double angle = std::asin(std::min(x, 1.0));
        if (c.Dot(n) < 0.0) {
            angle += std::numbers::pi / 2.0;
        }
        const Vec axis = cross / x;
        // Applied as M·v the matrix turns points by the negative of its angle, so -angle turns the
        // eye by +angle about the axis.
        const Transform4 turn(axis, -angle, TrackballCentre);
        Vec eye = (turn * Vec4(Eye, 1.0)).XYZ();
        // Keeps the view direction at least about 5.7 degrees away from the up vector and its
        // opposite, because a parallel pair defines no sideways direction for the camera.
        if (std::fabs((eye - LookAt).Normalize().Dot(Up.Normalize())) < kMaxUpCosine) {
            EyePoint(eye);
        }
    }
    // Moves on even after a refused turn, so the next step starts from the current pointer
    // position.
    LastPoint = point;
    Invalidate(false);
}

// ---- T3D_DepthCue_WindowView ----------------------------------------------------------------

const OWL::TResponseTable<T3D_DepthCue_WindowView> T3D_DepthCue_WindowView::ResponseTable{
    {&T3DWindowView::ResponseTable}, {}};

T3D_DepthCue_WindowView::T3D_DepthCue_WindowView(TModelDocument& doc, OWL::TWindow* parent)
    : T3DWindowView(doc, parent) {}

// Only stores the values; they reach the renderer at the next InitRenderer.
void T3D_DepthCue_WindowView::DepthCueSetup(double nearDepth, double farDepth, double nearFactor,
                                            double farFactor, Vec background) {
    NearDepth = nearDepth;
    FarDepth = farDepth;
    NearFactor = nearFactor;
    FarFactor = farFactor;
    Background = background;
}

void T3D_DepthCue_WindowView::InitRenderer() {
    if (Renderer) {
        Renderer->InitViewTransform(Eye, LookAt, Up);
    } else {
        Renderer = new TDepthCuePolygonRenderer(Light, Ambient, Eye, LookAt, Up, Viewport, Culling,
                                                kFieldOfView);
    }
    // Runs for a reused renderer as well as a new one, so changed cue values need no rebuild. The
    // cast is needed because Renderer is held as the base type.
    if (auto* cue = dynamic_cast<TDepthCuePolygonRenderer*>(Renderer)) {
        cue->DepthCueParameters(NearDepth, FarDepth, NearFactor, FarFactor, Background);
    }
    RendererValid = true;
    InitTrackball();
}

// ---- T3D_Stereo_WindowView ------------------------------------------------------------------

const OWL::TResponseTable<T3D_Stereo_WindowView> T3D_Stereo_WindowView::ResponseTable{
    {&T3DWindowView::ResponseTable}, {}};

T3D_Stereo_WindowView::T3D_Stereo_WindowView(TModelDocument& doc, OWL::TWindow* parent)
    : T3DWindowView(doc, parent) {}

T3D_Stereo_WindowView::~T3D_Stereo_WindowView() { delete SecondRenderer; }

// The second renderer is built from the same light and viewport, so it has to go whenever the
// first does.
void T3D_Stereo_WindowView::InvalidateRenderer(bool destroy) {
    T3DWindowView::InvalidateRenderer(destroy);
    if (destroy) {
        delete SecondRenderer;
        SecondRenderer = nullptr;
    }
}

void T3D_Stereo_WindowView::InitRenderer() {
    // The base call comes first because it creates Renderer, whose wire colour is set below. The
    // first eye draws in blue and the second in red, and only mode 2 uses the second.
    T3DWindowView::InitRenderer();
    if (Mode != WireFrameFixed) {
        return;
    }
    Renderer->WireColour = Vec(0, 0, 1);
    if (SecondRenderer) {
        SecondRenderer->InitViewTransform(SecondEye, LookAt, Up);
    } else {
        SecondRenderer = new TPolygonRenderer(Light, Ambient, SecondEye, LookAt, Up, Viewport,
                                              Culling, kFieldOfView);
        SecondRenderer->WireColour = Vec(1, 0, 0);
    }
}

void T3D_Stereo_WindowView::EyePoint(Vec& eye) {
    if (Mode == WireFrameFixed) {
        // Shifts the second eye sideways, at right angles to the view direction and Up. Eye (0, 0,
        // 5), look-at (0, 0, 0) and up (0, 1, 0) give the cross product (-5, 0, 0), so the second
        // eye lies at (Separation, 0, 5).
        SecondEye = eye - (eye - LookAt).Cross(Up).Normalize() * Separation;
        InvalidateRenderer(false);
    }
    T3DWindowView::EyePoint(eye);
}

void T3D_Stereo_WindowView::Draw(OWL::TDC& dc, TModelObject* object, bool cull) {
    T3DWindowView::Draw(dc, object, cull);
}

// In mode 2 the vertices hold the second eye's view on return, so they must be transformed again
// before Renderer uses them.
void T3D_Stereo_WindowView::Draw(OWL::TDC& dc, PolygonList* polygons, bool cull) {
    T3DWindowView::Draw(dc, polygons, cull);
    if (Mode != WireFrameFixed || !SecondRenderer || !polygons) {
        return;
    }
    // The second picture needs the vertices as the second eye sees them.
    for (const PolygonPtr& p : *polygons) {
        for (int i = 0; i < p->NumVertices; ++i) {
            SecondRenderer->Transform(*p->Vertices[i]);
        }
    }
    const bool saved = SecondRenderer->Cull;
    SecondRenderer->Cull = cull;
    SecondRenderer->Render(dc, polygons, WireFrameFixed);
    SecondRenderer->Cull = saved;
}

void T3D_Stereo_WindowView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    const auto [printer, area, side] = PaintSquare(dc);
    if (side <= 0) {
        return;
    }
    const OWL::TRegion clip(Viewport);
    if (!RendererValid) {
        InitRenderer();
    }
    Renderer->ClearDepthBuffer();
    const DWORD fill = printer ? WHITENESS : BLACKNESS;

    OWL::TMemoryDC memory(dc);
    OWL::TBitmap bitmap(dc, side, side);
    memory.SelectObject(bitmap);
    memory.SelectClipRgn(clip);
    memory.SelectObject(*Palette);
    memory.RealizePalette();
    dc.SelectObject(*Palette);
    dc.RealizePalette();
    memory.PatBlt(0, 0, side, side, fill);

    for (const ModelObjectPtr& object : *Doc->GetObjectList()) {
        // Done at every paint, not just after an invalidation, because the second eye's pass
        // overwrites the stored view positions and screen points.
        Renderer->TransformVertexList(object->Vertices);
        Draw(memory, object.get(), false);
    }
    if (Mode == WireFrameFixed && SecondRenderer) {
        for (const ModelObjectPtr& object : *Doc->GetObjectList()) {
            SecondRenderer->TransformVertexList(object->Vertices);
            SecondRenderer->Render(memory, object->Polygons, WireFrameFixed);
        }
    }

    dc.PatBlt(side, 0, area.Width() - side, area.Height(), fill);
    dc.PatBlt(0, side, side, area.Height() - side, fill);
    const OWL::TSize oldViewportExt = dc.GetViewportExt();
    const OWL::TSize oldWindowExt = dc.GetWindowExt();
    const int oldMapMode = dc.SetMapMode(MM_ISOTROPIC);
    if (printer) {
        dc.SetWindowExt(dc.GetWindowExt());
    } else {
        dc.SetViewportExt(OWL::TSize(side, side));
        dc.SetWindowExt(OWL::TSize(side, side));
    }
    dc.BitBlt(0, 0, side, side, memory, 0, 0, SRCCOPY);
    memory.RestoreObjects();
    dc.SetMapMode(oldMapMode);
    dc.SetWindowExt(oldWindowExt);
    dc.SetViewportExt(oldViewportExt);
    dc.RestorePalette();
}
