#include "platform/freeimage/ImageLibrary.h"

#include <dlfcn.h>

#include <atomic>

namespace freeimage {

namespace {

std::atomic<void*> library{nullptr};

// The library's handle, loaded on the first call. No lock is held while
// the loader runs: the library's own start-up calls its functions through
// these forwarders, and a second dlopen of the same file while it loads
// gives the same handle (the loader counts the references).
void* Handle() {
    void* handle = library.load(std::memory_order_acquire);
    if (!handle) {
        std::string error;
        handle = OpenImageLibrary(kImageLibraryFile, error);
        if (!handle) {
            throw EImageLibraryError(error);
        }
        library.store(handle, std::memory_order_release);
    }
    return handle;
}

} // namespace

void* OpenImageLibrary(const char* file, std::string& error) {
    // Local: the format libraries' names serve only the image library.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        error = std::string("The image library ") + file +
                " could not be loaded: " + (reason ? reason : "unknown error");
    }
    return handle;
}

void LoadImageLibrary() {
    Handle();
}

bool ImageLibraryLoaded() {
    return library.load(std::memory_order_acquire) != nullptr;
}

std::string ImageLibraryError() {
    try {
        Handle();
    } catch (const EImageLibraryError& e) {
        return e.what();
    }
    return {};
}

void* ImageLibraryEntry(const char* name) {
    void* function = dlsym(Handle(), name);
    if (!function) {
        throw EImageLibraryError(std::string("The image library ") + kImageLibraryFile +
                                 " has no " + name);
    }
    return function;
}

} // namespace freeimage
