/*
 * Connects a window's events to an OpenGL scene that the derived view hands over through GetScene,
 * which may return null. SetupWindow has to give the scene its context before there is a picture:
 * without one, resizing leaves the scene alone and Paint returns early. Size, drag and camera
 * changes only alter the scene and invalidate the window. The rendering itself follows in Paint,
 * which has the scene draw a frame in memory and copies its pixels to the window through
 * PaintFrame.
 */
#include "platform/ogl/GLView.h"

#include "platform/ogl/OGL.h"
#include "platform/ogl/RenderContext.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"
#include "platform/win/MessageBox.h"

#include <cmath>
#include <numbers>

namespace {

constexpr UINT kCmEditCopy = 24323;

} // namespace

const OWL::TResponseTable<TGLView> TGLView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {OWL::OnCommand(kCmEditCopy, &TGLView::CmCopy),
     OWL::OnCommandEnable(kCmEditCopy, &TGLView::CeCopy)}};

TGLView::TGLView(OWL::TDocument& doc, OWL::TWindow* parent) : OWL::TWindowView(doc, parent) {}

TGLView::~TGLView() = default;

void TGLView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    OGL* scene = GetScene();
    if (!scene) {
        return;
    }
    if (!scene->Create(this)) {
        ReportNoContext();
        return;
    }
    const OWL::TRect client = GetClientRect();
    // The scene gets its size before InitScene runs, so initialisation can already rely on it.
    scene->ResizeScene(client.Width(), client.Height());
    scene->InitScene();
}

bool TGLView::HasRenderingContext() {
    OGL* scene = GetScene();
    return scene && scene->HasContext();
}

void TGLView::ReportNoContext() {
    if (NoContextReported) {
        return;
    }
    // Set before the box opens, because MessageBox dispatches messages while it waits and a second
    // call must find the flag set.
    NoContextReported = true;
    MessageBox(GetHandle(),
               "No OpenGL rendering context is available: the 3D picture cannot be shown.",
               "OpenGL Error", MB_ICONEXCLAMATION | MB_OK);
}

bool TGLView::CanClose() {
    if (OGL* scene = GetScene()) {
        scene->MakeCurrent();
    }
    return OWL::TWindowView::CanClose();
}

void TGLView::EvSize(UINT sizeType, const OWL::TSize& size) {
    OWL::TWindowView::EvSize(sizeType, size);
    OGL* scene = GetScene();
    // A minimised window reports a size of 0 x 0; the scene then keeps its last size.
    if (scene && scene->HasContext() && size.cx > 0 && size.cy > 0) {
        scene->ResizeScene(size.cx, size.cy);
        Invalidate(false);
    }
}

void TGLView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    OGL* scene = GetScene();
    if (!scene || !scene->HasContext()) {
        return;
    }
    const OWL::TRect client = GetClientRect();
    if (client.Width() < 1 || client.Height() < 1) {
        return;
    }
    // Catches a client area that differs from the scene's size, so the frame is rendered at the
    // size it is shown.
    if (scene->GetWidth() != client.Width() || scene->GetHeight() != client.Height()) {
        scene->ResizeScene(client.Width(), client.Height());
    }
    if (!scene->RenderScene()) {
        return;
    }
    ogl::PaintFrame(dc, client.Width(), client.Height(), *scene->GetContext());
}

void ogl::PaintFrame(HDC dc, int width, int height, const RenderContext& frame) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = frame.Width();
    // A negative height marks a top-down bitmap: a frame 480 rows high gives -480.
    info.bmiHeader.biHeight = -frame.Height(); // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::StretchDIBits(dc, 0, 0, width, height, 0, 0, frame.Width(), frame.Height(), frame.Pixels(), &info,
                    DIB_RGB_COLORS, SRCCOPY);
}

void TGLView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    OWL::TWindowView::EvKeyDown(key, repeatCount, flags);
}

void TGLView::EvLButtonDown(UINT modKeys, const OWL::TPoint& point) {
    OWL::TWindowView::EvLButtonDown(modKeys, point);
    Dragging = true;
    LastPoint = point;
    // With the mouse captured, moves and the button release still arrive when the pointer leaves
    // the window, so the drag ends properly.
    SetCapture();
}

void TGLView::EvMouseMove(UINT modKeys, const OWL::TPoint& point) {
    OWL::TWindowView::EvMouseMove(modKeys, point);
    OGL* scene = GetScene();
    if (!Dragging || !scene || point == LastPoint) {
        return;
    }
    OWL::TPoint from = LastPoint;
    OWL::TPoint to = point;
    scene->MakeCurrent();
    scene->UpdateTrackball(from, to);
    // Each move turns the camera by the step since the previous one, not since the button went
    // down.
    LastPoint = point;
    Invalidate(false);
}

void TGLView::EvLButtonUp(UINT modKeys, const OWL::TPoint& point) {
    OWL::TWindowView::EvLButtonUp(modKeys, point);
    if (Dragging) {
        Dragging = false;
        ReleaseCapture();
    }
}

void TGLView::SetDistance(float distance) {
    Distance = distance;
    PlaceCamera();
}

void TGLView::SetCameraPosition(float pan, float tilt) {
    Pan = pan;
    Tilt = tilt;
    PlaceCamera();
}

void TGLView::PlaceCamera() {
    OGL* scene = GetScene();
    if (!scene) {
        return;
    }
    constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
    const double pan = Pan * kRadiansPerDegree;
    const double tilt = Tilt * kRadiansPerDegree;
    // A vector of length 1, scaled by Distance below. Pan 90 and tilt 0 give (1, 0, 0), so
    // distance 10 puts the eye 10 units along +x from the look-at point; tilt 90 gives (0, 1, 0)
    // whatever the pan.
    const Vec offset(std::cos(tilt) * std::sin(pan), std::sin(tilt),
                     std::cos(tilt) * std::cos(pan));
    scene->SetEyePoint(scene->GetLookAt() + offset * static_cast<double>(Distance));
    // The camera may be placed before the window exists; the first paint then shows it.
    if (IsWindow()) {
        Invalidate(false);
    }
}

void TGLView::CmCopy() {
    OGL* scene = GetScene();
    if (!scene) {
        return;
    }
    // Drawn before the clipboard is opened, so a failed drawing leaves the clipboard's contents as
    // they were.
    HBITMAP picture = scene->DrawToBitmapHandle(this);
    if (!picture) {
        return;
    }
    OWL::TClipboard clipboard(GetHandle());
    // The clipboard owns the bitmap once it took it.
    if (!clipboard || !clipboard.EmptyClipboard() ||
        !clipboard.SetClipboardData(CF_BITMAP, picture)) {
        ::DeleteObject(picture);
    }
}
