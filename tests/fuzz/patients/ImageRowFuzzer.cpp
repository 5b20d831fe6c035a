// Stored patient images under libFuzzer: the first byte says whether the
// row is marked compressed, the rest is IMAGEDATA. Decoding either gives a
// valid picture or refuses the bytes; it never crashes or runs away.

#include "app/patients/ImageRowDecoder.h"
#include "tests/fuzz/import/ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Small enough that inputs reaching it stay fast.
constexpr std::uint64_t kFuzzLimit = 1u << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFolder folder("calyra-image-row-fuzz");
    if (size < 1) {
        return 0;
    }
    const bool compressed = (data[0] & 1) != 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string path = folder.Write("IMG.tmp", bytes);
    if (path.empty()) {
        std::abort();
    }
    fipImage picture;
    const bool decoded = calyra::DecodeImageFile(path, compressed, picture, kFuzzLimit);
    if (decoded != (picture.isValid() != 0)) {
        std::abort();
    }
    return 0;
}
