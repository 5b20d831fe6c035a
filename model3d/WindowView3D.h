#pragma once

// T3DWindowView: a window view of a model document drawn with the software
// renderer: lit wire frames, or flat-shaded facets in painter's order
// (mode 3). The picture is the largest square at the top left of the
// client area. The mouse turns the eye about the trackball centre (drag
// inside the trackball circle, shown by the hand cursor); a right click
// moves the eye a tenth of the way towards the look-at point, or away from
// it with Shift.

#include "model3d/ModelDocument.h"
#include "model3d/PolygonRenderer.h"
#include "platform/owl/DC.h"
#include "platform/owl/DocView.h"
#include "platform/owl/GdiObjects.h"
#include "shared/Export.h"

class CLY_EXPORT T3DWindowView : public OWL::TWindowView {
public:
    T3DWindowView(TModelDocument& doc, OWL::TWindow* parent = nullptr);
    ~T3DWindowView() override;

    static const OWL::TResponseTable<T3DWindowView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName() { return "3D View"; }
    const char* GetViewName() override { return StaticName(); }

    // Camera and light; the renderer is rebuilt at the next paint.
    void ViewParameters(Vec& eye, Vec& lookAt, Vec& up, Vec& lightDirection, Vec& ambient);
    // Takes effect at the next paint; nothing is repainted now.
    void SetRenderingMode(RenderingMode mode) { Mode = mode; }
    void SetupAxes(bool show, OWL::TColor* colours, Vec& from, Vec& to, double step);
    void DrawAxes(OWL::TDC& dc);

    // Makes the renderer for the current camera, or moves the existing
    // one's camera; then sets up the trackball.
    virtual void InitRenderer();
    // Marks the renderer stale (and deletes it when `destroy`), so that the
    // next paint rebuilds it and transforms the vertices again.
    virtual void InvalidateRenderer(bool destroy);
    virtual void EyePoint(Vec& eye);
    virtual void Draw(OWL::TDC& dc, TModelObject* object, bool cull);
    virtual void Draw(OWL::TDC& dc, PolygonList* polygons, bool cull);
    virtual void DrawAxes(OWL::TDC& dc, OWL::TColor* colours, Vec& from, Vec& to, double step);
    // Orders the polygons farthest first from `eye` (squared distance to
    // their centres).
    virtual void DepthSort(PolygonList* polygons, const Vec& eye);
    // The trackball's radius on the screen, from the renderer's camera.
    void InitTrackball();

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;
    void EvLButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvRButtonDown(UINT modKeys, const OWL::TPoint& point) override;

    // The trackball: centre and radius in model units; enabled by default.
    void SetTrackball(const Vec& centre, double radius, bool enabled = true);
    void SetCulling(bool cull) { Culling = cull; }

    TModelDocument& GetModelDocument() const { return *Doc; }
    TPolygonRenderer* GetRenderer() const { return Renderer; }
    bool IsRendererValid() const { return RendererValid; }
    const Vec& GetEye() const { return Eye; }
    const Vec& GetLookAt() const { return LookAt; }
    RenderingMode GetRenderingMode() const { return Mode; }
    bool IsDragging() const { return Dragging; }
    bool IsHandShown() const { return HandShown; }
    int GetTrackballPixelRadiusSquared() const { return PixelRadiusSquared; }

    // The field of view of every renderer the views make, in radians.
    static constexpr double kFieldOfView = 1.02;

protected:
    // The area the picture and its fill strips cover, and whether the
    // device is a printer.
    OWL::TRect PaintArea(OWL::TDC& dc, bool printer) const;
    // Where a paint draws: on a printer or not, the whole area, and the
    // side of the square the model fills (which becomes the Viewport).
    // Side 0 when there is nothing to paint.
    struct TPaintSquare {
        bool printer;
        OWL::TRect area;
        int side;
    };
    TPaintSquare PaintSquare(OWL::TDC& dc);
    // One turn of the trackball from the last point to `point`.
    void Rotate(const OWL::TPoint& point);
    void ShowHand(bool show);

    Vec LookAt;
    Vec Eye;
    Vec Up;
    bool AxesShown = false;
    Vec AxesFrom;
    Vec AxesTo{1, 1, 1};
    double AxesStep = 1.0;
    OWL::TColor AxesColours[3] = {OWL::TColor::White, OWL::TColor::White, OWL::TColor::White};
    bool Culling = false;
    Vec TrackballCentre;
    double TrackballRadius = 100.0;
    bool TrackballEnabled = true;
    bool Dragging = false;
    bool HandShown = false;
    int PixelRadiusSquared = 0;
    OWL::TPoint LastPoint;
    OWL::TSize ClientSize{0, 0};
    RenderingMode Mode = WireFrameShaded;
    TModelDocument* Doc;
    bool RendererValid = false;
    TPolygonRenderer* Renderer = nullptr;
    OWL::TPalette* Palette = nullptr;
    OWL::TRect Viewport;
    TLight Light{Vec(0, 1, 0), Vec(1, 1, 1)};
    Vec Ambient;
};

// The 3D view drawn with the depth-cue renderer.
class CLY_EXPORT T3D_DepthCue_WindowView : public T3DWindowView {
public:
    T3D_DepthCue_WindowView(TModelDocument& doc, OWL::TWindow* parent = nullptr);

    static const OWL::TResponseTable<T3D_DepthCue_WindowView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The renderer's depth cueing (until set: near 10, far −10, factors 1.0
    // and 0.2, black background).
    void DepthCueSetup(double nearDepth, double farDepth, double nearFactor, double farFactor,
                       Vec background);
    void InitRenderer() override;

protected:
    double NearDepth = 10.0;
    double FarDepth = -10.0;
    double NearFactor = 1.0;
    double FarFactor = 0.2;
    Vec Background;
};

// A red and blue two-eye picture: in mode 2 the model is drawn in blue
// from the eye and in red from a second eye moved to the right by the eye
// separation.
class CLY_EXPORT T3D_Stereo_WindowView : public T3DWindowView {
public:
    T3D_Stereo_WindowView(TModelDocument& doc, OWL::TWindow* parent = nullptr);
    ~T3D_Stereo_WindowView() override;

    static const OWL::TResponseTable<T3D_Stereo_WindowView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName() { return "3D Stereo View"; }
    const char* GetViewName() override { return StaticName(); }

    void InitRenderer() override;
    void InvalidateRenderer(bool destroy) override;
    void EyePoint(Vec& eye) override;
    void Draw(OWL::TDC& dc, TModelObject* object, bool cull) override;
    void Draw(OWL::TDC& dc, PolygonList* polygons, bool cull) override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

    void SetEyeSeparation(double separation) { Separation = separation; }
    const Vec& GetSecondEye() const { return SecondEye; }
    TPolygonRenderer* GetSecondRenderer() const { return SecondRenderer; }

protected:
    Vec SecondEye;
    double Separation = 10.0;
    TPolygonRenderer* SecondRenderer = nullptr;
};
