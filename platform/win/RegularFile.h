#pragma once

// Opening a file for reading only when it is a regular file. Opening a FIFO
// or a device by name blocks or has side effects, so a path from outside
// (the command line, a dropped file) is opened without waiting, checked,
// and only then read.

#include "shared/Export.h"

#include <fstream>
#include <string>

namespace win {

// Opens `path` into `in` (binary) when it names a regular file; false, with
// `in` left closed, for anything else (missing, a folder, a FIFO, a device,
// a socket).
CLY_EXPORT bool OpenRegularFile(const std::string& path, std::ifstream& in);

} // namespace win
