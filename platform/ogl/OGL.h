#pragma once

// OGL: the base of every OpenGL scene. A scene draws with fixed-function
// OpenGL, display lists and GLU through its own rendering context
// (RenderContext.h). The host (TGLView, a game window, picture export)
// drives it through the entry points Create, InitScene, ResizeScene and
// RenderScene; a scene overrides the steps Init, Resize, Render and
// Generate, and may override UpdateTrackball for mouse drags.
//
// Besides the context the base keeps what scenes share: the camera (eye
// point, look-at point, up direction), the window size it draws at, the
// print flag (drawing for paper or a bitmap: white background, dark
// colours), the trackball sphere, and an outline font for text in the
// scene.

#include "model3d/Vec.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <memory>

namespace OWL {
class TBitmap;
class TWindow;
} // namespace OWL

namespace ogl {
class OutlineFont;
class RenderContext;
} // namespace ogl

class CLY_EXPORT OGL {
public:
    OGL();
    virtual ~OGL();
    OGL(const OGL&) = delete;
    OGL& operator=(const OGL&) = delete;

    // ---- Steps a scene overrides. The context is current when they run.
    // The window size changed (the base has stored it already).
    virtual bool Resize(int width, int height);
    // Once the context exists: GL state, then usually Generate.
    virtual bool Init();
    // Draws one frame.
    virtual bool Render();
    // Records the scene's display lists.
    virtual void Generate();
    // A mouse drag in window coordinates (y down) from `from` to `to`. The
    // base turns the camera about the look-at point as a virtual
    // trackball would turn the scene: the scene follows the mouse.
    virtual void UpdateTrackball(OWL::TPoint& from, OWL::TPoint& to);

    // ---- Entry points of the host.
    // Makes the rendering context for drawing into `window`; the device
    // context and pixel-format flags of the window system are not needed
    // here. False when no OpenGL context can be had.
    bool Create(OWL::TWindow* window, HDC dc = nullptr, DWORD pixelFormatFlags = 0);
    bool HasContext() const;
    // Makes the context current, then the scene's Init.
    bool InitScene();
    // Stores the size and makes the picture that size, then Resize.
    bool ResizeScene(int width, int height);
    // Makes the context current, runs Render and waits for the frame.
    bool RenderScene();
    bool MakeCurrent();
    // The context (null before Create): the frame drawn last.
    const ogl::RenderContext* GetContext() const { return Context.get(); }

    // Renders the scene in print mode into a new 32-bit bitmap of the
    // window's client size (the scene's window size without a window),
    // which the caller deletes; the screen picture is restored afterwards.
    // Null when there is no rendering context.
    OWL::TBitmap* DrawToBitmap(OWL::TWindow* window);
    // The same picture as a bitmap handle that the caller deletes
    // (DeleteObject) or hands on, as to the clipboard.
    HBITMAP DrawToBitmapHandle(OWL::TWindow* window);

    // ---- Camera.
    void SetEyePoint(const Vec& eye) { EyePoint = eye; }
    void SetLookAt(const Vec& lookAt) { LookAt = lookAt; }
    void SetUpDirection(const Vec& up) { UpDirection = up; }
    const Vec& GetEyePoint() const { return EyePoint; }
    const Vec& GetLookAt() const { return LookAt; }
    const Vec& GetUpDirection() const { return UpDirection; }
    // Viewport over the window, a perspective projection (30 degrees
    // vertically, near 0.1, far 1000) and the view from the eye point
    // towards the look-at point; leaves the model-view matrix selected
    // and reset.
    void SetupCamera();
    void SetupCamera(const Vec& eye, const Vec& lookAt, const Vec& up);

    // ---- Printing: a colour as it is drawn on white paper. Light colours
    // that would vanish on white are darkened (luminance at most 0.5);
    // others stay.
    void CheckColor(Vec& colour) const;
    bool IsPrinting() const { return PrintMode; }
    void SetPrinting(bool printing) { PrintMode = printing; }

    // ---- Window picking and the trackball sphere.
    // Takes window coordinates (x, y from the bottom, depth 0..1) back
    // through the current matrices and viewport; false when the matrices
    // cannot be inverted or there is no context.
    bool InverseTransform(const Vec& window, Vec& result) const;
    // Where the line from `point` along `direction` first meets the
    // trackball sphere; false when it misses.
    bool IntersectTrackball(const Vec& point, const Vec& direction, Vec& hit) const;

    // ---- Text: an outline font in scene units (an em is 1.0), drawn at
    // the current model-view transform in the current colour.
    // `format` 1 gives filled glyphs, 0 outlines; `deviation` is the
    // largest distance of the flattened outline from the true curve, in
    // ems (0: a fine default).
    bool BuildFont(HFONT font, float deviation = 0.0f, int format = 1);
    // printf-style text; nothing without a built font. Returns the
    // advance of the text in ems.
    double TextOutput(const char* format, ...) __attribute__((format(printf, 2, 3)));

protected:
    Vec EyePoint{0.0, 0.0, 10.0};
    Vec LookAt{0.0, 0.0, 0.0};
    Vec UpDirection{0.0, 1.0, 0.0};
    int WindowWidth = 0;
    int WindowHeight = 0;
    bool PrintMode = false;
    Vec TrackballCentre{0.0, 0.0, 0.0};
    double TrackballRadius = 1.0;

public:
    int GetWidth() const { return WindowWidth; }
    int GetHeight() const { return WindowHeight; }
    void SetTrackball(const Vec& centre, double radius) {
        TrackballCentre = centre;
        TrackballRadius = radius;
    }

private:
    std::unique_ptr<ogl::RenderContext> Context;
    std::unique_ptr<ogl::OutlineFont> Font;
};
