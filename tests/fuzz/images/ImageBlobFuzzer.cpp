// Compressed image blobs under libFuzzer: the blob's bytes, written to a
// file as the database reader does, either expand to at most the image
// size limit or are refused with the file left exactly as it was.

#include "database/FileCompression.h"
#include "tests/fuzz/import/ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Small enough that inputs reaching it stay fast; the program's own limit
// is exercised by the same code path.
constexpr std::uint64_t kFuzzLimit = 1u << 20;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFolder folder("calyra-image-blob-fuzz");
    const std::string blob(reinterpret_cast<const char*>(data), size);
    const std::string path = folder.Write("IMG.tmp", blob);
    if (path.empty()) {
        std::abort();
    }
    const bool expanded = file_uncompress(path.c_str(), kFuzzLimit);
    const std::string result = ReadAll(path);
    if (expanded ? result.size() > kFuzzLimit : result != blob) {
        std::abort();
    }
    if (expanded && (size < 2 || data[0] != 0x1f || data[1] != 0x8b)) {
        std::abort(); // only gzip data expands
    }
    return 0;
}
