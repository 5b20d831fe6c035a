#include "platform/ogl/GLLibrary.h"

#include <cstdio>
#include <dlfcn.h>
#include <mutex>

namespace ogl::detail {

namespace {

// The shared object names of the libraries' current interfaces.
constexpr const char* kMesaLibrary = "libOSMesa.so.8";
constexpr const char* kGluLibrary = "libGLU.so.1";

void* Open(const char* file) {
    // Local: the libraries' gl names must not replace those of this layer
    // for the code loaded later. GLU's own gl calls reach this layer's
    // forwarders through the program's global names.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        std::fprintf(stderr, "Calyra: the OpenGL library %s could not be loaded: %s\n", file,
                     error ? error : "unknown error");
    }
    return handle;
}

void* Library(TGLLibrary library) {
    static std::once_flag mesaOnce;
    static std::once_flag gluOnce;
    static void* mesa = nullptr;
    static void* glu = nullptr;
    // GLU calls gl functions: OSMesa is there first.
    std::call_once(mesaOnce, [] { mesa = Open(kMesaLibrary); });
    if (library == TGLLibrary::Mesa) {
        return mesa;
    }
    std::call_once(gluOnce, [] { glu = Open(kGluLibrary); });
    return glu;
}

} // namespace

void* GLEntry(TGLLibrary library, const char* name) {
    void* handle = Library(library);
    return handle ? dlsym(handle, name) : nullptr;
}

} // namespace ogl::detail
