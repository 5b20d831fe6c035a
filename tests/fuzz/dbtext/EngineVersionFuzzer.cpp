// The engine's version text of any bytes, as a server sends it: both
// numbers are from 0 to the largest version number, never an overflow, and
// a text of the documented form gives its digits.

#include "database/EngineVersion.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int major = -1;
    int minor = -1;
    ParseEngineVersion(text, major, minor);
    Check(major >= 0 && major <= 999999 && minor >= 0 && minor <= 999999);

    // The same text behind a known prefix and version keeps that version.
    ParseEngineVersion("LI-V3.0." + text, major, minor);
    Check(major == 3 && minor == 0);
    return 0;
}
