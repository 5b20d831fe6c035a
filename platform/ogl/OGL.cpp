/*
 * Runs a scene's virtual steps on the scene's own rendering context. Host calls make that context
 * current at the stored window size before Init, Resize or Render runs, so the steps can issue
 * OpenGL calls directly. Create has to succeed first, except for the bitmap calls, which make a
 * context themselves if needed. They borrow the same context, size and print flag and put size and
 * flag back afterwards.
 */
#include "platform/ogl/OGL.h"

#include "platform/ogl/OutlineFont.h"
#include "platform/ogl/RenderContext.h"
#include "platform/ogl/Trackball.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/QtText.h"
#include "platform/owl/Window.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

OGL::OGL() = default;

OGL::~OGL() {
    // The font's lists belong to the context: delete them while it is
    // current, before the context goes.
    if (Font && Context && Context->MakeCurrent()) {
        Font.reset();
    }
    Font.reset();
}

bool OGL::Resize(int, int) {
    return true;
}
bool OGL::Init() {
    return true;
}
bool OGL::Render() {
    return true;
}
void OGL::Generate() {}

void OGL::UpdateTrackball(OWL::TPoint& from, OWL::TPoint& to) {
    if (from == to || WindowWidth < 1 || WindowHeight < 1) {
        return;
    }
    const ogl::Camera turned = ogl::TurnCamera({EyePoint, LookAt, UpDirection}, from.x, from.y,
                                               to.x, to.y, WindowWidth, WindowHeight);
    // Only the eye and the up direction change, because the turn pivots on the look-at point.
    EyePoint = turned.Eye;
    UpDirection = turned.Up;
}

// A second call keeps the existing context and only takes over the window's size, so display lists
// already recorded in it stay usable.
bool OGL::Create(OWL::TWindow* window, HDC, DWORD) {
    if (!Context) {
        auto context = std::make_unique<ogl::RenderContext>();
        if (!context->IsValid()) {
            return false;
        }
        Context = std::move(context);
    }
    if (window && window->GetHandle()) {
        const OWL::TRect client = window->GetClientRect();
        WindowWidth = client.Width();
        WindowHeight = client.Height();
    }
    return Context->MakeCurrent(WindowWidth, WindowHeight);
}

bool OGL::HasContext() const {
    return Context && Context->IsValid();
}

bool OGL::MakeCurrent() {
    return HasContext() && Context->MakeCurrent(WindowWidth, WindowHeight);
}

bool OGL::InitScene() {
    return MakeCurrent() && Init();
}

bool OGL::ResizeScene(int width, int height) {
    WindowWidth = width;
    WindowHeight = height;
    if (!MakeCurrent()) {
        return false;
    }
    return Resize(width, height);
}

bool OGL::RenderScene() {
    if (!MakeCurrent()) {
        return false;
    }
    const bool drawn = Render();
    Context->Finish();
    return drawn;
}

OWL::TBitmap* OGL::DrawToBitmap(OWL::TWindow* window) {
    HBITMAP picture = DrawToBitmapHandle(window);
    return picture ? new OWL::TBitmap(picture, OWL::AutoDelete) : nullptr;
}

HBITMAP OGL::DrawToBitmapHandle(OWL::TWindow* window) {
    int width = WindowWidth;
    int height = WindowHeight;
    if (window && window->GetHandle()) {
        const OWL::TRect client = window->GetClientRect();
        width = client.Width();
        height = client.Height();
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!HasContext() && !Create(nullptr)) {
        return nullptr;
    }
    const int screenWidth = WindowWidth;
    const int screenHeight = WindowHeight;
    const bool screenPrinting = PrintMode;

    // The lists are recorded again in print colours for the bitmap and
    // once more in screen colours afterwards.
    WindowWidth = width;
    WindowHeight = height;
    PrintMode = true;
    HBITMAP bitmap = nullptr;
    if (Context->MakeCurrent(width, height) && Init()) {
        Render();
        Context->Finish();
        // The pixels are taken before the context returns to the screen size, because a change of
        // size refills its buffer with zeros.
        bitmap = ::CreateBitmap(width, height, 1, 32, Context->Pixels());
    }
    PrintMode = screenPrinting;
    WindowWidth = screenWidth;
    WindowHeight = screenHeight;
    if (MakeCurrent()) {
        Init();
    }
    return bitmap;
}

void OGL::SetupCamera() {
    SetupCamera(EyePoint, LookAt, UpDirection);
}

void OGL::SetupCamera(const Vec& eye, const Vec& lookAt, const Vec& up) {
    // A side of 0 counts as 1, which keeps the aspect ratio below from dividing by zero.
    const int width = std::max(WindowWidth, 1);
    const int height = std::max(WindowHeight, 1);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, static_cast<double>(width) / height, 0.1, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // This multiplies onto the selected matrix, hence the identity before it. The up direction
    // must not be parallel to the line of sight.
    gluLookAt(eye.x, eye.y, eye.z, lookAt.x, lookAt.y, lookAt.z, up.x, up.y, up.z);
}

void OGL::CheckColor(Vec& colour) const {
    const double luminance = 0.299 * colour.x + 0.587 * colour.y + 0.114 * colour.z;
    constexpr double kDarkest = 0.5;
    if (luminance > kDarkest) {
        // One factor for all three components keeps the hue: white becomes (0.5, 0.5, 0.5), and
        // yellow (1, 1, 0) with luminance 0.886 is scaled by about 0.564.
        colour = colour * (kDarkest / luminance);
    }
}

bool OGL::InverseTransform(const Vec& window, Vec& result) const {
    // The matrices are read from whichever context is current, so another one would give wrong
    // results. The result is written only on success.
    if (!Context || !Context->IsCurrent()) {
        return false;
    }
    GLdouble modelView[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble x = 0.0;
    GLdouble y = 0.0;
    GLdouble z = 0.0;
    if (gluUnProject(window.x, window.y, window.z, modelView, projection, viewport, &x, &y, &z) !=
        GL_TRUE) {
        return false;
    }
    result = Vec(x, y, z);
    return true;
}

bool OGL::IntersectTrackball(const Vec& point, const Vec& direction, Vec& hit) const {
    const Vec d = direction.Normalize();
    if (d.Length() == 0.0) {
        return false;
    }
    // t0 is the distance along d to the point nearest the centre; disc is the squared radius less
    // the squared distance there. For a unit sphere at the origin, point (0, 0, 10) and direction
    // (0, 0, -1), t0 is 10, disc is 1 and the hit is (0, 0, 1). A line that just touches counts as
    // a miss.
    const Vec w = TrackballCentre - point;
    const double t0 = w.Dot(d);
    const double disc = TrackballRadius * TrackballRadius - (w.Dot(w) - t0 * t0);
    if (disc <= 0.0) {
        return false;
    }
    hit = point + d * (t0 - std::sqrt(disc));
    return true;
}

bool OGL::BuildFont(HFONT font, float deviation, int format) {
    if (!MakeCurrent()) {
        return false;
    }
    // The old lists go first, while the context that holds them is current.
    Font.reset();
    Font = std::make_unique<ogl::OutlineFont>(OWL::QtFontOf(font), deviation,
                                              format == 0 ? ogl::OutlineFont::Style::Outlines
                                                          : ogl::OutlineFont::Style::Polygons);
    if (!Font->IsValid()) {
        Font.reset();
        return false;
    }
    return true;
}

double OGL::TextOutput(const char* format, ...) {
    if (!Font || !format) {
        return 0.0;
    }
    va_list args;
    va_start(args, format);
    va_list copy;
    // Measuring uses up an argument list, so the first pass runs on a copy. A formatting error
    // gives a negative length, which ends as empty text and an advance of 0.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size(), format, args);
    }
    va_end(args);
    return Font->Draw(std::string_view(text.data(), static_cast<std::size_t>(std::max(length, 0))));
}
