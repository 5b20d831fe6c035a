// Packed DIB blocks under libFuzzer, as the clipboard or another program
// hands them over: any bytes give a bitmap of the size the header states,
// or none; never a read outside the block, a division by zero or an
// allocation past the size limit.

#include "platform/freeimage/PackedDib.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<BYTE> block(data, data + size);
    FIBITMAP* dib = freeimage::BitmapFromPackedDib(block.data(), block.size());
    if (!dib) {
        return 0;
    }
    BITMAPINFOHEADER h;
    std::memcpy(&h, block.data(), sizeof h);
    const std::uint64_t rows = h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight)
                                              : static_cast<std::uint64_t>(h.biHeight);
    if (FreeImage_GetWidth(dib) != static_cast<unsigned>(h.biWidth) || FreeImage_GetHeight(dib) != rows ||
        FreeImage_GetBPP(dib) != h.biBitCount) {
        std::abort();
    }
    FreeImage_Unload(dib);
    return 0;
}
