#pragma once

// A module of our own that a platform layer loads when it is first used
// rather than when the program starts: the layer's part that binds a large
// outside library (and everything that library brings) lives in it, beside
// the layer's own shared object, and is reached through one C entry.

#include "shared/Export.h"

#include <string>

namespace win {

struct ModuleEntry {
    void* Entry = nullptr; // null: not loaded
    std::string Error;     // why not, with the path and the loader's words
};

// Loads the module at `path` (its names kept local) and finds `entry` in
// it. `what` names the module in the error ("the PDF reader").
CLY_EXPORT ModuleEntry LoadModuleEntry(const std::string& path, const char* entry,
                                       const char* what);

// The path of the file `fileName` in the folder of the shared object that
// holds `address` (a function of the calling layer).
CLY_EXPORT std::string PathBeside(const void* address, const char* fileName);

} // namespace win
