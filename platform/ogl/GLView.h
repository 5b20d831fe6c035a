#pragma once

// TGLView: the window view that shows an OpenGL scene (OGL.h). A derived
// view embeds its scene and returns it from GetScene. Setting the window
// up makes the scene's rendering context and initialises the scene;
// resizing resizes it; painting renders it and shows the frame in the
// window. A left-button drag turns the camera through the scene's
// UpdateTrackball. The camera can also be placed by distance, pan and tilt
// about the look-at point.
//
// When no rendering context can be had, the view says so once in a
// message box, shows its background and otherwise works on.

#include "platform/owl/DocView.h"
#include "shared/Export.h"

class OGL;
namespace ogl {
class RenderContext;

// Draws the frame a scene rendered last onto `dc`, stretched over a client
// area of `width` x `height` logical units (the same size on the screen;
// a printout maps the client area onto its region).
CLY_EXPORT void PaintFrame(HDC dc, int width, int height, const RenderContext& frame);
} // namespace ogl

class CLY_EXPORT TGLView : public OWL::TWindowView {
public:
    TGLView(OWL::TDocument& doc, OWL::TWindow* parent = nullptr);
    ~TGLView() override;

    static const OWL::TResponseTable<TGLView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The scene the view shows (owned by the derived view).
    virtual OGL* GetScene() = 0;

    static const char* StaticName() { return "OpenGL View"; }
    const char* GetViewName() override { return StaticName(); }
    const char* GetClassName() override { return "TGLView"; }
    // Makes the scene's context current first (scenes delete their lists
    // on closing).
    bool CanClose() override;

    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;
    void EvLButtonUp(UINT modKeys, const OWL::TPoint& point) override;

    // The camera about the scene's look-at point: `distance` away, turned
    // by `pan` degrees about the vertical (0: on the +z side) and raised by
    // `tilt` degrees.
    void SetDistance(float distance);
    float GetDistance() const { return Distance; }
    void SetCameraPosition(float pan, float tilt);

    // Copies the scene's picture to the clipboard as a bitmap.
    void CmCopy();
    void CeCopy(OWL::TCommandEnabler& enabler) { enabler.Enable(true); }

    // Whether the scene has a rendering context (after SetupWindow).
    bool HasRenderingContext();

protected:
    void SetupWindow() override;

private:
    void PlaceCamera();
    void ReportNoContext();

    float Distance = 10.0f;
    float Pan = 0.0f;
    float Tilt = 0.0f;
    bool Dragging = false;
    bool NoContextReported = false;
    OWL::TPoint LastPoint;
};
