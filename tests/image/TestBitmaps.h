#pragma once

// Small generated pictures for the image tests: bitmap files of every depth
// and header kind written byte by byte, pixel patterns, and a reader for the
// plain packed DIBs the library holds.

#include "platform/win/WinGdiTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testbmp {

// Description of a bitmap file to write.
struct BmpLayout {
    LONG width = 0;
    LONG height = 0; // negative: rows stored top-down
    WORD bitCount = 24;
    DWORD headerSize = 40; // 12 (core), 40, 108 or 124
    DWORD compression = BI_RGB;
    DWORD clrUsed = 0;
    DWORD sizeImage = 0;
    std::vector<RGBQUAD> palette; // written as the colour table
    std::vector<DWORD> masks;     // bit-field masks (after a 40-byte header, else inside it)
    std::vector<BYTE> bits;       // the pixel bytes as stored in the file
    DWORD gap = 0;                // bytes left between colour table and bits
    std::optional<DWORD> offBits; // overrides the computed offset to the bits
    std::optional<WORD> type;     // overrides "BM"
    WORD planes = 1;
};

std::vector<BYTE> MakeBmpFile(const BmpLayout& layout);

// Rows of `bitCount`-bit pixels, padded to 4 bytes, in file order (the
// first row given is written first). `pixel(x, row)` gives the value: a
// palette index for 1/4/8 bits, 0x00RRGGBB for 24/32 bits, the raw 16-bit
// word for 16 bits.
std::vector<BYTE> PackRows(int width, int rows, int bitCount,
                           const std::function<std::uint32_t(int, int)>& pixel);

// A grey ramp palette of n entries (entry i = i * 255 / (n - 1)), or the
// given colours.
std::vector<RGBQUAD> GreyPalette(int n);
RGBQUAD Quad(BYTE r, BYTE g, BYTE b);

// A colour as 0x00RRGGBB.
constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}

// The colour (0x00RRGGBB) of pixel (x, y) of a plain packed DIB (40-byte
// header, BI_RGB, bottom-up), with y counted from the top row as on screen.
std::uint32_t PackedPixel(const std::vector<BYTE>& packed, int x, int y);
std::uint32_t PackedPixel(const BYTE* packed, int x, int y);

// A private folder for the test's files, made once per process.
std::string TempFolder();
void WriteFile(const std::string& path, const std::vector<BYTE>& bytes);
std::vector<BYTE> ReadFile(const std::string& path);

} // namespace testbmp
