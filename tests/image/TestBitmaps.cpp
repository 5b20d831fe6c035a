/*
 * Builds test images as raw bytes and reads them back. MakeBmpFile assembles a BMP file from a
 * layout, and PackRows makes pixel data that can serve as its bits. PackedPixel looks up one pixel
 * in a packed DIB, which has no file header. PackRows numbers rows in storage order, while
 * PackedPixel counts y from the top of a bottom-up image, so the two run in opposite directions.
 */
#include "tests/image/TestBitmaps.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace testbmp {
namespace {

// Low byte first, and bits above the lower 16 are dropped: 0x4D42 becomes 0x42, 0x4D, the letters
// BM.
void Put16(std::vector<BYTE>& out, std::uint32_t v) {
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}

void Put32(std::vector<BYTE>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
    }
}

} // namespace

std::vector<BYTE> MakeBmpFile(const BmpLayout& layout) {
    std::vector<BYTE> header;
    // The 12-byte core header has 16-bit dimensions and no compression or colour count; its
    // palette entries are 3 bytes, not 4.
    if (layout.headerSize == 12) {
        Put32(header, 12);
        Put16(header, static_cast<std::uint32_t>(layout.width));
        Put16(header, static_cast<std::uint32_t>(layout.height));
        Put16(header, layout.planes);
        Put16(header, layout.bitCount);
    } else {
        Put32(header, layout.headerSize);
        Put32(header, static_cast<std::uint32_t>(layout.width));
        Put32(header, static_cast<std::uint32_t>(layout.height));
        Put16(header, layout.planes);
        Put16(header, layout.bitCount);
        Put32(header, layout.compression);
        Put32(header, layout.sizeImage);
        Put32(header, 2835);
        Put32(header, 2835);
        Put32(header, layout.clrUsed);
        Put32(header, 0);
        // In a longer header the masks are part of it, and zeros fill it up to headerSize.
        // Otherwise they follow the header, ahead of the palette.
        if (layout.headerSize > 40) {
            for (DWORD m : layout.masks) {
                Put32(header, m);
            }
            header.resize(layout.headerSize, 0);
        } else {
            for (DWORD m : layout.masks) {
                Put32(header, m);
            }
        }
    }
    for (const RGBQUAD& q : layout.palette) {
        header.push_back(q.rgbBlue);
        header.push_back(q.rgbGreen);
        header.push_back(q.rgbRed);
        if (layout.headerSize != 12) {
            header.push_back(q.rgbReserved);
        }
    }
    // The gap has to be added before offBits is worked out. A 40-byte header, two palette entries
    // and a gap of 4 give 14 + 40 + 8 + 4 = 66.
    header.resize(header.size() + layout.gap, 0xEE);
    const auto offBits = static_cast<std::uint32_t>(14 + header.size());

    std::vector<BYTE> file;
    Put16(file, layout.type.value_or(0x4D42));
    Put32(file, static_cast<std::uint32_t>(14 + header.size() + layout.bits.size()));
    Put16(file, 0);
    Put16(file, 0);
    Put32(file, layout.offBits.value_or(offBits));
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), layout.bits.begin(), layout.bits.end());
    return file;
}

std::vector<BYTE> PackRows(int width, int rows, int bitCount,
                           const std::function<std::uint32_t(int, int)>& pixel) {
    const DWORD stride = DibRowBytes(width, static_cast<WORD>(bitCount));
    // Has to start at zero, because the 1-bit and 4-bit cases only OR their bits in.
    std::vector<BYTE> bits(static_cast<std::size_t>(stride) * rows, 0);
    for (int r = 0; r < rows; ++r) {
        BYTE* row = bits.data() + static_cast<std::size_t>(r) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixel(x, r);
            switch (bitCount) {
            case 1:
                if (v & 1) {
                    row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
                }
                break;
            case 4:
                // Even x takes the upper half of the byte: 0xA followed by 0x3 gives 0xA3.
                row[x / 2] |= static_cast<BYTE>(x % 2 == 0 ? (v & 0xF) << 4 : (v & 0xF));
                break;
            case 8:
                row[x] = static_cast<BYTE>(v);
                break;
            case 16:
                row[2 * x] = static_cast<BYTE>(v);
                row[2 * x + 1] = static_cast<BYTE>(v >> 8);
                break;
            case 24:
                row[3 * x] = static_cast<BYTE>(v);
                row[3 * x + 1] = static_cast<BYTE>(v >> 8);
                row[3 * x + 2] = static_cast<BYTE>(v >> 16);
                break;
            case 32:
                row[4 * x] = static_cast<BYTE>(v);
                row[4 * x + 1] = static_cast<BYTE>(v >> 8);
                row[4 * x + 2] = static_cast<BYTE>(v >> 16);
                row[4 * x + 3] = static_cast<BYTE>(v >> 24);
                break;
            default:
                throw std::invalid_argument("bit count");
            }
        }
    }
    return bits;
}

RGBQUAD Quad(BYTE r, BYTE g, BYTE b) {
    RGBQUAD q;
    q.rgbRed = r;
    q.rgbGreen = g;
    q.rgbBlue = b;
    return q;
}

std::vector<RGBQUAD> GreyPalette(int n) {
    std::vector<RGBQUAD> palette;
    for (int i = 0; i < n; ++i) {
        // For n = 4 this gives 0, 85, 170, 255. A single entry becomes black, which avoids
        // dividing by zero.
        const auto v = static_cast<BYTE>(n > 1 ? i * 255 / (n - 1) : 0);
        palette.push_back(Quad(v, v, v));
    }
    return palette;
}

std::uint32_t PackedPixel(const BYTE* packed, int x, int y) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, packed, sizeof h);
    DWORD colours = h.biClrUsed;
    // A count of 0 means a full table up to 8 bits, such as 16 entries for 4 bits, and no table
    // above that.
    if (colours == 0 && h.biBitCount <= 8) {
        colours = 1u << h.biBitCount;
    }
    const auto* table = reinterpret_cast<const RGBQUAD*>(packed + h.biSize);
    const BYTE* bits = packed + h.biSize + colours * 4;
    const DWORD stride = DibRowBytes(h.biWidth, h.biBitCount);
    // Rows are stored bottom up: in a 4-row image, y = 0 is stored row 3. The caller keeps x and y
    // inside the image.
    const BYTE* row = bits + static_cast<std::size_t>(h.biHeight - 1 - y) * stride;
    auto fromTable = [&](unsigned index) {
        // A table can be shorter than the bit count allows: with 10 entries at 4 bits, index 12
        // throws instead of reading pixel data as a colour.
        if (index >= colours) {
            throw std::out_of_range("palette index");
        }
        return Rgb(table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue);
    };
    switch (h.biBitCount) {
    case 1:
        return fromTable((row[x / 8] >> (7 - x % 8)) & 1);
    case 4:
        return fromTable(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0xF);
    case 8:
        return fromTable(row[x]);
    case 24:
        return Rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    case 32:
        return Rgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    default:
        throw std::invalid_argument("bit count");
    }
}

std::uint32_t PackedPixel(const std::vector<BYTE>& packed, int x, int y) {
    return PackedPixel(packed.data(), x, y);
}

namespace {
// The folder lives as long as the test program and is removed at exit.
class Folder {
public:
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "calyra-image-test-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs a writable buffer.
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("mkdtemp");
        }
        path_ = pattern + "/";
    }
    ~Folder() {
        std::error_code ignored;
        // The error_code overload does not throw on a failed removal, which in a destructor would
        // end the program.
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy's destructor would remove the folder while the original still uses it.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
} // namespace

std::string TempFolder() {
    static const Folder folder;
    return folder.Path();
}

void WriteFile(const std::string& path, const std::vector<BYTE>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<BYTE> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Takes raw bytes, whitespace included; a file that cannot be opened gives an empty vector.
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testbmp
