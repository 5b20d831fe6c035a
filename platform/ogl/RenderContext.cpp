#include "platform/ogl/RenderContext.h"

#include <GL/osmesa.h>

#include <GL/gl.h>

#include <malloc.h>

#include <atomic>
#include <mutex>

namespace ogl {

struct RenderContext::Impl {
    OSMesaContext Context = nullptr;
};

namespace {

std::atomic<bool> renderingAllowed{true};

// The software renderer allocates a frame's worth of memory for every
// frame it draws (the primitives sorted into screen tiles: megabytes for a
// scene of long line strips) and frees it at the frame's end. By default
// the C library hands freed memory at the top of the heap back to the
// system at once, and the next frame faults every page of it in again,
// which costs more than drawing the frame. The process keeps up to 64 MB
// of freed memory instead.
void KeepFrameMemory() {
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024); });
}

OSMesaContext CreateContext() {
    if (!renderingAllowed) {
        return nullptr;
    }
    KeepFrameMemory();
    const int attributes[] = {OSMESA_FORMAT,
                              OSMESA_BGRA,
                              OSMESA_DEPTH_BITS,
                              24,
                              OSMESA_STENCIL_BITS,
                              8,
                              OSMESA_PROFILE,
                              OSMESA_COMPAT_PROFILE,
                              0};
    return OSMesaCreateContextAttribs(attributes, nullptr);
}

} // namespace

RenderContext::RenderContext() : P(std::make_unique<Impl>()) {
    P->Context = CreateContext();
    if (!P->Context) {
        return;
    }
    // The gl entry points the program calls must reach this kind of
    // context; a process whose gl calls go elsewhere draws nothing, which
    // shows as a context without a version.
    if (!MakeCurrent(1, 1) || !glGetString(GL_VERSION)) {
        OSMesaDestroyContext(P->Context);
        P->Context = nullptr;
    }
}

RenderContext::~RenderContext() {
    if (P->Context) {
        if (OSMesaGetCurrentContext() == P->Context) {
            OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
        }
        OSMesaDestroyContext(P->Context);
    }
}

bool RenderContext::IsValid() const {
    return P->Context != nullptr;
}

bool RenderContext::MakeCurrent(int width, int height) {
    if (!P->Context) {
        return false;
    }
    width = width < 1 ? 1 : width;
    height = height < 1 ? 1 : height;
    if (width != Width_ || height != Height_) {
        Pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
        Width_ = width;
        Height_ = height;
    }
    if (!OSMesaMakeCurrent(P->Context, Pixels_.data(), GL_UNSIGNED_BYTE, Width_, Height_)) {
        return false;
    }
    // Row 0 of the buffer is the top row of the picture.
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    return true;
}

bool RenderContext::MakeCurrent() {
    return MakeCurrent(Width_ > 0 ? Width_ : 1, Height_ > 0 ? Height_ : 1);
}

bool RenderContext::IsCurrent() const {
    return P->Context && OSMesaGetCurrentContext() == P->Context;
}

std::uint32_t RenderContext::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width_ || y >= Height_) {
        return 0;
    }
    return Pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width_) +
                   static_cast<std::size_t>(x)];
}

void RenderContext::Finish() {
    if (IsCurrent()) {
        glFinish();
    }
}

void AllowRendering(bool allow) {
    renderingAllowed = allow;
}

bool RenderingAvailable() {
    static const bool available = [] {
        RenderContext probe;
        return probe.IsValid();
    }();
    return available;
}

} // namespace ogl
