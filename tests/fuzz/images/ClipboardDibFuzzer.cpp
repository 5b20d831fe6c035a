// Packed DIB blocks under libFuzzer as the window layer reads them from the
// clipboard, where any other program puts the bytes: every header variant,
// colour table, bit-field masks and 4- and 8-bit runs. Any bytes give a
// picture of the size the header states, or none; never a read outside the
// block, a write outside the picture or a picture past the size limit.

#include "platform/owl/GdiPrivate.h"
#include "platform/win/DibLimits.h"

#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A block of its own size, so that a read past it is seen.
    const std::vector<BYTE> block(data, data + size);
    const QImage image = OWL::detail::PackedDibToImage(block.data(), block.size());
    if (image.isNull()) {
        return 0;
    }
    BITMAPINFOHEADER h;
    std::memcpy(&h, block.data(), sizeof h);
    const std::int64_t rows = h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
    if (image.width() != h.biWidth || image.height() != rows ||
        static_cast<std::uint64_t>(image.sizeInBytes()) > kMaxDibBytes) {
        std::abort();
    }
    // Every pixel is opaque (looked at in the first rows of a large one).
    const int looked = std::min(image.height(), std::max(1, (1 << 20) / image.width()));
    for (int y = 0; y < looked; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255) {
                std::abort();
            }
        }
    }
    return 0;
}
