// Bitmap files under libFuzzer: any bytes give a packed DIB of the plain
// shape whose size matches its own header, or an error with nothing
// allocated; never a read outside the file or an image past the size limit.
// Both ways of packing (into a vector, into a global block) must agree.

#include "image/BitmapFile.h"
#include "platform/win/DibLimits.h"
#include "platform/win/GlobalMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly `size` bytes, so a read past the end is caught.
    const std::vector<BYTE> file(data, data + size);
    std::vector<BYTE> packed;
    const UINT error = clydib::PackBitmapFile(file.data(), file.size(), packed);
    HGLOBAL block = nullptr;
    const UINT blockError = clydib::PackBitmapFile(file.data(), file.size(), block);
    if (error != blockError || (error == 0) != (block != nullptr)) {
        std::abort();
    }
    if (error != 0) {
        if (!packed.empty()) {
            std::abort();
        }
        return 0;
    }
    BITMAPINFOHEADER h;
    std::memcpy(&h, packed.data(), sizeof h);
    std::uint64_t colours = h.biClrUsed;
    if (colours == 0 && h.biBitCount <= 8) {
        colours = std::uint64_t{1} << h.biBitCount;
    }
    const std::uint64_t pixels = DibRowBytes64(h.biWidth, h.biBitCount) * static_cast<std::uint64_t>(h.biHeight);
    if (h.biSize != 40 || h.biCompression != BI_RGB || h.biHeight <= 0 || pixels > kMaxDibBytes ||
        packed.size() != 40 + colours * 4 + pixels || GlobalSize(block) != packed.size()) {
        std::abort();
    }
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
    if (std::memcmp(bytes, packed.data(), packed.size()) != 0) {
        std::abort();
    }
    GlobalUnlock(block);
    GlobalFree(block);
    return 0;
}
