/*
 * Encodes a Qt image as JPEG in memory, by way of a FreeImage bitmap; a failed step gives an empty
 * result.
 */
#include "app/shell/JpegBytes.h"

#include "platform/freeimage/FreeImageHeaders.h"

#include <QImage>

#include <algorithm>

namespace calyra {

std::vector<BYTE> JpegBytes(const QImage& image, int quality) {
    if (image.isNull()) {
        return {};
    }
    // Blue, green, red in each pixel's three bytes: the image library's
    // order of a 24-bit bitmap.
    QImage pixels = image.convertToFormat(QImage::Format_BGR888);
    // TRUE says that the top row comes first, as QImage stores it. Qt pads rows to four bytes, so
    // the real stride is passed: five pixels use 15 bytes of 16.
    FIBITMAP* bitmap = FreeImage_ConvertFromRawBits(
        pixels.bits(), pixels.width(), pixels.height(), static_cast<int>(pixels.bytesPerLine()), 24,
        FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, TRUE);
    if (!bitmap) {
        return {};
    }
    std::vector<BYTE> bytes;
    FIMEMORY* memory = FreeImage_OpenMemory(nullptr, 0);
    if (memory && FreeImage_SaveToMemory(FIF_JPEG, bitmap, memory, std::clamp(quality, 1, 100))) {
        BYTE* data = nullptr;
        DWORD size = 0;
        if (FreeImage_AcquireMemory(memory, &data, &size) && data) {
            // The data belongs to the memory stream, so it is copied before the stream closes.
            bytes.assign(data, data + size);
        }
    }
    if (memory) {
        FreeImage_CloseMemory(memory);
    }
    FreeImage_Unload(bitmap);
    return bytes;
}

} // namespace calyra
