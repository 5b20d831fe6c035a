#pragma once

// An OpenGL rendering context that draws into memory, with the fixed
// function pipeline, display lists and GLU (a compatibility profile). Every
// scene draws through one: on screen its picture is shown in the view's
// window, off screen (copies, picture export, printing, tests) it is read
// back as a bitmap, so a scene looks the same everywhere.
//
// The picture is 32 bits per pixel, blue-green-red-x in memory, top row
// first: the layout of a top-down 32-bit DIB and of a QImage in RGB32.

#include "shared/Export.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ogl {

class CLY_EXPORT RenderContext {
public:
    // A context that has no picture yet; check IsValid().
    RenderContext();
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // False when the system gave no OpenGL context.
    bool IsValid() const;

    // Makes the context the thread's current one, drawing into a picture
    // of width x height pixels (at least 1 x 1; the picture is kept and
    // reused while the size stays). False when there is no context.
    bool MakeCurrent(int width, int height);
    // Makes it current on the picture it has (1 x 1 before the first size).
    bool MakeCurrent();
    bool IsCurrent() const;

    int Width() const { return Width_; }
    int Height() const { return Height_; }
    // The picture: Width() * Height() pixels, top row first. Call after
    // glFinish (Finish) for a complete frame.
    const std::uint32_t* Pixels() const { return Pixels_.data(); }
    std::uint32_t PixelAt(int x, int y) const;
    // Waits for the drawing to end.
    void Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> P;
    std::vector<std::uint32_t> Pixels_;
    int Width_ = 0;
    int Height_ = 0;
};

// Whether this process can make OpenGL contexts at all (tried once).
CLY_EXPORT bool RenderingAvailable();

// Turns the making of new contexts off (or on again) for the process: new
// contexts then fail as on a system without OpenGL. For running without
// 3D drawing, and for testing how views go on without it.
CLY_EXPORT void AllowRendering(bool allow);

} // namespace ogl
