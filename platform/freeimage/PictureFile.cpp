/*
 * Loads pictures from a file or from memory after estimating their pixel memory from the header.
 * Both paths find the format, get the byte count (GIF by walking its blocks, Koala from its fixed
 * size, others through FreeImage's load without pixels) and compare it with the caller's limit
 * before the full load. A count of 0 means "unknown or empty" and is refused like one over the
 * limit, so a format whose size cannot be told ahead is not decoded.
 */
#include "platform/freeimage/PictureFile.h"

#include <array>
#include <fstream>
#include <sstream>
#include <string>

namespace freeimage {

namespace {

constexpr std::uint64_t kGifBytesPerPixel = 4; // a composited frame may be 32 bits

// Bits rounded up to whole bytes, without row padding: 3 × 1 pixels at 1 bit give (3 + 7) / 8 = 1.
std::uint64_t Area(std::uint64_t width, std::uint64_t height, std::uint64_t bitsPerPixel) {
    return (width * height * bitsPerPixel + 7) / 8;
}

unsigned LittleEndian16(const unsigned char* bytes) {
    return static_cast<unsigned>(bytes[0]) | (static_cast<unsigned>(bytes[1]) << 8);
}

// GIF has no header-only reader: walk its blocks to the first image and take
// the larger of the logical screen and that image.
std::uint64_t GifPixelBytes(std::istream& in) {
    // Six bytes of signature, then the logical screen: width at 6, height at 8, flags at 10. The
    // signature is not compared, as the caller has already settled the format.
    std::array<unsigned char, 13> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) {
        return 0;
    }
    const std::uint64_t screen = Area(LittleEndian16(&head[6]), LittleEndian16(&head[8]), 8);
    // The top flag bit announces a global colour table of 2 << n entries of 3 bytes, n being the
    // low three bits: n = 7 skips 768 bytes.
    if ((head[10] & 0x80) != 0) {
        in.seekg(3 * (2 << (head[10] & 7)), std::ios::cur);
    }
    for (;;) {
        const int block = in.get();
        // An image descriptor holds left, top, width and height, two bytes each, so the size
        // starts at byte 4.
        if (block == 0x2C) {
            std::array<unsigned char, 8> image{};
            if (!in.read(reinterpret_cast<char*>(image.data()), image.size())) {
                return 0;
            }
            const std::uint64_t frame =
                Area(LittleEndian16(&image[4]), LittleEndian16(&image[6]), 8);
            if (frame == 0) {
                return 0;
            }
            // At 8 bits the area equals the pixel count: a 100 × 50 screen with a 20 × 10 image
            // gives 4 * 5000 = 20000 bytes.
            return kGifBytesPerPixel * (screen > frame ? screen : frame);
        }
        // 0x21 starts an extension; the second get() takes its label byte.
        if (block != 0x21 || in.get() == EOF) {
            return 0; // trailer, damage or the end before any image
        }
        // Sub-blocks each begin with their length and a zero ends them. The end of the data reads
        // as a negative length, which also stops the loop and is caught by the stream test after
        // it.
        for (int length = in.get(); length > 0; length = in.get()) {
            in.seekg(length, std::ios::cur);
        }
        if (!in) {
            return 0;
        }
    }
}

// The pixel memory a picture's header (loaded without pixels) asks for; 0
// without a header. The header is unloaded.
std::uint64_t HeaderPixelBytes(FIBITMAP* header) {
    if (!header) {
        return 0;
    }
    const unsigned depth = FreeImage_GetBPP(header);
    // A depth of 0 is counted as 32 bits, so that it does not look like an empty picture.
    const std::uint64_t bytes =
        Area(FreeImage_GetWidth(header), FreeImage_GetHeight(header), depth ? depth : 32);
    FreeImage_Unload(header);
    return bytes;
}

} // namespace

FREE_IMAGE_FORMAT PictureFileFormat(const char* path) {
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path, 0);
    if (format == FIF_UNKNOWN) {
        format = FreeImage_GetFIFFromFilename(path);
    }
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) {
        return FIF_UNKNOWN;
    }
    return format;
}

std::uint64_t PicturePixelBytes(const char* path, FREE_IMAGE_FORMAT format) {
    if (format == FIF_GIF) {
        // A file that does not open fails the first read and so gives 0.
        std::ifstream in(path, std::ios::binary);
        return GifPixelBytes(in);
    }
    if (format == FIF_KOALA) {
        return Area(320, 200, 32); // the format has one size
    }
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsNoPixels(format)) {
        return 0;
    }
    return HeaderPixelBytes(FreeImage_Load(format, path, FIF_LOAD_NOPIXELS));
}

FIBITMAP* LoadPictureBitmap(const char* path, std::uint64_t maxPixelBytes) {
    const FREE_IMAGE_FORMAT format = PictureFileFormat(path);
    const std::uint64_t bytes = PicturePixelBytes(path, format);
    // An unknown format also arrives here as 0, so the load below gets a format with a reader.
    if (bytes == 0 || bytes > maxPixelBytes) {
        return nullptr;
    }
    return FreeImage_Load(format, path, 0);
}

bool LoadPictureFile(const char* path, fipImage& picture, std::uint64_t maxPixelBytes) {
    // Emptied first, so that a failure does not leave the previous picture in place.
    picture.clear();
    FIBITMAP* bitmap = LoadPictureBitmap(path, maxPixelBytes);
    if (!bitmap) {
        return false;
    }
    // The fipImage takes over the bitmap and unloads it later, so it is not unloaded here.
    picture = bitmap;
    if (!picture.isValid()) {
        picture.clear();
        return false;
    }
    return true;
}

namespace {

// The pixel memory the header of a picture in memory asks for, as
// PicturePixelBytes does for a file.
std::uint64_t MemoryPixelBytes(fipMemoryIO& memory, FREE_IMAGE_FORMAT format, const BYTE* data,
                               std::size_t size) {
    // The block walk needs a stream, so the bytes are copied into one for this format.
    if (format == FIF_GIF) {
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        return GifPixelBytes(in);
    }
    if (format == FIF_KOALA) {
        return Area(320, 200, 32);
    }
    if (!FreeImage_FIFSupportsNoPixels(format)) {
        return 0;
    }
    // Loading starts at the stream's current position, hence the rewind before the header is read.
    memory.seek(0, SEEK_SET);
    return HeaderPixelBytes(memory.load(format, FIF_LOAD_NOPIXELS));
}

} // namespace

bool LoadPictureMemory(const BYTE* data, std::size_t size, fipImage& picture,
                       std::uint64_t maxPixelBytes) {
    picture.clear();
    // The stream takes its size as a 32-bit DWORD; a larger one would be cut short by the cast
    // below.
    if (!data || size == 0 || size > 0xFFFFFFFFu) {
        return false;
    }
    fipMemoryIO memory(const_cast<BYTE*>(data), static_cast<DWORD>(size));
    const FREE_IMAGE_FORMAT format = memory.getFileType();
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) {
        return false;
    }
    const std::uint64_t bytes = MemoryPixelBytes(memory, format, data, size);
    if (bytes == 0 || bytes > maxPixelBytes) {
        return false;
    }
    // Reading the header has moved the position, so the full load has to begin at the start again.
    memory.seek(0, SEEK_SET);
    if (!picture.loadFromMemory(memory, 0) || !picture.isValid()) {
        picture.clear();
        return false;
    }
    return true;
}

} // namespace freeimage
