/*
 * Loads a shared library and looks up one entry in it, and builds paths next to a loaded module.
 */
#include "platform/win/OnDemandModule.h"

#include <dlfcn.h>

namespace win {

ModuleEntry LoadModuleEntry(const std::string& path, const char* entry, const char* what) {
    ModuleEntry module;
    // Local: the module's names serve only through its entry.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        module.Error = std::string(what) + " (" + path +
                       ") could not be loaded: " + (error ? error : "unknown error");
        return module;
    }
    module.Entry = dlsym(handle, entry);
    // On success the handle is not closed, so the library stays loaded and Entry stays valid.
    if (!module.Entry) {
        module.Error = std::string(what) + " (" + path + ") has no entry " + entry;
        dlclose(handle);
    }
    return module;
}

std::string PathBeside(const void* address, const char* fileName) {
    Dl_info info{};
    std::string folder;
    if (dladdr(address, &info) != 0 && info.dli_fname != nullptr) {
        folder = info.dli_fname;
        const std::size_t slash = folder.rfind('/');
        // Keeps the slash: "/opt/a/libx.so" gives "/opt/a/". With no folder known, the bare file
        // name is returned.
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    }
    return folder + fileName;
}

} // namespace win
