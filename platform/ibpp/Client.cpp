#include "platform/ibpp/Client.h"

#include "platform/ibpp/ibpp.h"

#include <dlfcn.h>
#include <mutex>
#include <string>

namespace IBPP::client {

namespace {

// The shared object name of the client's current interface.
constexpr const char* kLibrary = "libfbclient.so.2";
constexpr const char* kOrigin = "Firebird client";

std::mutex mutex;
void* handle = nullptr;

} // namespace

void Load() {
    std::lock_guard lock(mutex);
    if (handle) {
        return;
    }
    // Global, as when the program is linked with it: the engine's plug-ins
    // that the client loads find its names.
    handle = dlopen(kLibrary, RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        const char* error = dlerror();
        throw LogicException(kOrigin,
                             std::string("The database client library ") + kLibrary +
                                 " could not be loaded: " + (error ? error : "unknown error"));
    }
}

bool Loaded() {
    std::lock_guard lock(mutex);
    return handle != nullptr;
}

void* Entry(const char* name) {
    Load();
    void* function = dlsym(handle, name);
    if (!function) {
        throw LogicException(kOrigin, std::string("The database client library ") + kLibrary +
                                          " has no " + name);
    }
    return function;
}

} // namespace IBPP::client
