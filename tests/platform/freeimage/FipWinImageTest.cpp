/*
 * Exercises `fipWinImage` against the Windows-style API it works with: packed DIB memory blocks,
 * the clipboard, device contexts, bitmaps, windows and picture files. The helpers build a
 * FreeImage bitmap from a function of (x, y), hand it to an image, and turn global memory blocks
 * into byte vectors and back. A test then sends pixels one way through `fipWinImage` and reads
 * them with `ColourAt`, which counts rows from the top while FreeImage and ordinary DIBs store
 * them from the bottom. Refusals are tested too, with bad input expected to give false or null.
 * The fixture supplies the `QApplication` before the first test runs.
 */
#include "platform/freeimage/fipWinImage.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Window.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A colour as 0x00RRGGBB.
constexpr std::uint32_t Rgb(int r, int g, int b) {
    // The components are not masked, so each must lie in 0 to 255. Rgb(10, 20, 30) gives 0x0A141E.
    return static_cast<std::uint32_t>((r << 16) | (g << 8) | b);
}

// The test pattern: distinct colours per column and row.
std::uint32_t Pattern(unsigned x, unsigned y) {
    // The modulo keeps the components within a byte: x = 6 gives red 240, and x = 7 gives 280 -
    // 256 = 24.
    return Rgb(static_cast<int>(x * 40 % 256), static_cast<int>(y * 60 % 256), 200);
}

// A bitmap of the given depth filled from `index(x, y)` (top row y = 0):
// a palette index for 1/4/8 bits (with a grey ramp palette), a colour for
// 24/32 bits.
FIBITMAP* MakeBitmap(unsigned w, unsigned h, unsigned bpp,
                     const std::function<std::uint32_t(unsigned, unsigned)>& value) {
    // The caller owns the returned bitmap; the tests pass it straight to `Assign`, which hands it
    // to an image.
    FIBITMAP* dib =
        FreeImage_Allocate(static_cast<int>(w), static_cast<int>(h), static_cast<int>(bpp));
    if (bpp <= 8) {
        RGBQUAD* palette = FreeImage_GetPalette(dib);
        // The ramp spans the full range at any palette depth. With 4 bits n is 16, so index 5 gets
        // red 85, green 170 and blue 5. Red and green run in opposite directions, so swapped
        // channels show up in a comparison.
        const unsigned n = 1u << bpp;
        for (unsigned i = 0; i < n; ++i) {
            const auto v = static_cast<BYTE>(i * 255 / (n - 1));
            palette[i].rgbRed = v;
            palette[i].rgbGreen = static_cast<BYTE>(255 - v);
            palette[i].rgbBlue = static_cast<BYTE>(i);
        }
    }
    for (unsigned y = 0; y < h; ++y) {
        for (unsigned x = 0; x < w; ++x) {
            const std::uint32_t v = value(x, y);
            const unsigned row = h - 1 - y; // scan line 0 is the bottom row
            if (bpp <= 8) {
                // FreeImage takes the index through a pointer, and the cast keeps only the low
                // byte, so `value` must return an index below 2^bpp.
                BYTE index = static_cast<BYTE>(v);
                FreeImage_SetPixelIndex(dib, x, row, &index);
            } else {
                RGBQUAD q;
                q.rgbRed = static_cast<BYTE>(v >> 16);
                q.rgbGreen = static_cast<BYTE>(v >> 8);
                q.rgbBlue = static_cast<BYTE>(v);
                // Only 32-bit bitmaps have room for this byte, where it is the alpha; full alpha
                // makes the pixel opaque.
                q.rgbReserved = 255;
                FreeImage_SetPixelColor(dib, x, row, &q);
            }
        }
    }
    return dib;
}

// The colour of pixel (x, y), top row y = 0, of any plain FreeImage bitmap.
std::uint32_t ColourAt(FIBITMAP* dib, unsigned x, unsigned y) {
    RGBQUAD q;
    const unsigned row = FreeImage_GetHeight(dib) - 1 - y;
    // Palette bitmaps need their own path because `FreeImage_GetPixelColor` serves only 16, 24 and
    // 32 bits. Going through the palette lets bitmaps of different depths be compared by colour.
    if (FreeImage_GetBPP(dib) <= 8) {
        BYTE index = 0;
        FreeImage_GetPixelIndex(dib, x, row, &index);
        q = FreeImage_GetPalette(dib)[index];
    } else {
        FreeImage_GetPixelColor(dib, x, row, &q);
    }
    return Rgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// The block as bytes, then freed.
std::vector<BYTE> TakeBlock(HANDLE handle) {
    // Takes ownership of the handle, which must not be used afterwards. The vector's length is
    // what `GlobalSize` reports, and the depth test compares it with the exact DIB size.
    auto block = static_cast<HGLOBAL>(handle);
    std::vector<BYTE> bytes(GlobalSize(block));
    std::memcpy(bytes.data(), GlobalLock(block), bytes.size());
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
}

// The caller frees the block. `GHND` makes it movable, so its memory is reachable only between
// `GlobalLock` and `GlobalUnlock`.
HGLOBAL BlockOf(const std::vector<BYTE>& bytes) {
    HGLOBAL block = GlobalAlloc(GHND, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// A packed DIB written field by field.
std::vector<BYTE> PackedDib(LONG width, LONG height, WORD bpp, DWORD compression,
                            const std::vector<RGBQUAD>& table, const std::vector<DWORD>& masks,
                            const std::vector<BYTE>& bits, DWORD clrUsed = 0) {
    // Nothing here checks that the header agrees with the data that follows, so a test can build a
    // block that claims more than it holds. The order is fixed by the format: header, masks,
    // colour table, pixel rows.
    BITMAPINFOHEADER h;
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bpp;
    h.biCompression = compression;
    h.biClrUsed = clrUsed;
    std::vector<BYTE> out(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    for (DWORD m : masks) {
        // Copies the mask in memory order, low byte first on a little-endian machine: 0xF800
        // becomes 00 F8 00 00.
        const auto* p = reinterpret_cast<const BYTE*>(&m);
        out.insert(out.end(), p, p + 4);
    }
    for (const RGBQUAD& q : table) {
        const auto* p = reinterpret_cast<const BYTE*>(&q);
        out.insert(out.end(), p, p + 4);
    }
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

// Gives the image a new bitmap (fipWinImage's own assignments hide fipImage's).
void Assign(fipWinImage& image, FIBITMAP* dib) {
    // The cast to the base class selects `fipImage`'s assignment from a `FIBITMAP*`, which takes
    // over the bitmap, so callers must not unload it.
    static_cast<fipImage&>(image) = dib;
}

std::string OutputFolder() {
    // The environment variable chooses the parent folder, and the system's temporary folder serves
    // when it is not set. The result ends in a slash so that callers can append a file name
    // directly.
    const char* env = std::getenv("CALYRA_TEST_OUTPUT");
    std::filesystem::path folder = env ? env : std::filesystem::temp_directory_path();
    folder /= "freeimage";
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

class FipWinImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt allows one application object per process, so an existing one is used and `app_` then
        // stays null.
        if (!QApplication::instance()) {
            // These are static because `QApplication` keeps references to `argc` and `argv` for as
            // long as it lives.
            static int argc = 1;
            static char name[] = "platform_freeimage_tests";
            static char* argv[] = {name, nullptr};
            app_ = new QApplication(argc, argv);
        }
    }
    static QApplication* app_;
};
QApplication* FipWinImageTest::app_ = nullptr;

} // namespace

TEST_F(FipWinImageTest, CopyToHandleGivesAPlainPackedDibOfEveryDepth) {
    // Seven pixels do not fill a four-byte boundary at 1, 4, 8 or 24 bits, so row padding is
    // tested as well: at 24 bits 21 colour bytes sit in a row of 24.
    const unsigned w = 7;
    const unsigned h = 5;
    for (unsigned bpp : {1u, 4u, 8u, 24u, 32u}) {
        SCOPED_TRACE(bpp);
        auto value = [bpp](unsigned x, unsigned y) -> std::uint32_t {
            // The index changes from one column to the next. At 4 and 8 bits the largest is 6 + 2
            // * 4 = 14, so the modulo matters only at 1 bit.
            return bpp <= 8 ? (x + 2 * y) % (1u << bpp) : Pattern(x, y);
        };
        fipWinImage image;
        Assign(image, MakeBitmap(w, h, bpp, value));
        ASSERT_TRUE(image.isValid());
        const std::vector<BYTE> packed = TakeBlock(image.copyToHandle());
        BITMAPINFOHEADER header;
        std::memcpy(&header, packed.data(), sizeof header);
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biWidth, static_cast<LONG>(w));
        EXPECT_EQ(header.biHeight, static_cast<LONG>(h));
        EXPECT_EQ(header.biBitCount, bpp);
        EXPECT_EQ(header.biCompression, BI_RGB);
        const std::size_t colours = bpp <= 8 ? (1u << bpp) : 0;
        EXPECT_EQ(header.biClrUsed, colours);
        const std::size_t stride = DibRowBytes(static_cast<LONG>(w), static_cast<WORD>(bpp));
        // At 8 bits this is 40 + 256 * 4 + 8 * 5 = 1104 bytes, and at 24 bits 40 + 0 + 24 * 5 =
        // 160.
        ASSERT_EQ(packed.size(), 40 + colours * 4 + stride * h);

        // Back through copyFromHandle: the same picture.
        fipWinImage back;
        HGLOBAL block = BlockOf(packed);
        ASSERT_TRUE(back.copyFromHandle(block));
        // The block is freed before the pixels are compared, so the image must hold its own copy
        // of them.
        GlobalFree(block);
        EXPECT_EQ(back.getBitsPerPixel(), bpp);
        for (unsigned y = 0; y < h; ++y) {
            for (unsigned x = 0; x < w; ++x) {
                ASSERT_EQ(ColourAt(back, x, y), ColourAt(image, x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(FipWinImageTest, CopyToHandleOfAnInvalidImageIsNull) {
    fipWinImage image;
    EXPECT_FALSE(image.isValid());
    EXPECT_EQ(image.copyToHandle(), nullptr);
}

TEST_F(FipWinImageTest, ImagesThatAreNotPlainBitmapsAreConvertedForTheHandle) {
    fipWinImage wide(FIT_RGB16, 3, 2, 48);
    ASSERT_TRUE(wide.isValid());
    const auto* px = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(wide, 1));
    const_cast<FIRGB16*>(px)[0] = {65535, 0, 32768};
    const std::vector<BYTE> packed = TakeBlock(wide.copyToHandle());
    BITMAPINFOHEADER header;
    std::memcpy(&header, packed.data(), sizeof header);
    EXPECT_EQ(header.biBitCount, 24);
    // Three 24-bit pixels take 9 bytes, padded to 12, so the top row starts at offset 40 + 12 =
    // 52. A 24-bit DIB has no colour table in between.
    const BYTE* topLeft = packed.data() + 40 + DibRowBytes(3, 24); // row 1 from the bottom
    // DIB pixels are stored blue, green, red. The 16-bit samples are cut to 8 bits: 65535 becomes
    // 255 and 32768 becomes 128.
    EXPECT_EQ(topLeft[2], 255);
    EXPECT_EQ(topLeft[1], 0);
    EXPECT_EQ(topLeft[0], 128);

    // Sixteen-bit grey goes to 8 bits rather than 24, since one channel is enough.
    fipWinImage grey(FIT_UINT16, 2, 2, 16);
    ASSERT_TRUE(grey.isValid());
    const std::vector<BYTE> packedGrey = TakeBlock(grey.copyToHandle());
    std::memcpy(&header, packedGrey.data(), sizeof header);
    EXPECT_EQ(header.biBitCount, 8);
}

TEST_F(FipWinImageTest, CopyFromHandleReadsTopDownSixteenBitAndBitFields) {
    // Top-down 24-bit, two rows: red on top, blue below.
    {
        // One 24-bit pixel takes 3 bytes and is padded to 4. The height of -2 says that the first
        // row in memory is the top one, so 0, 0, 255 in blue, green, red order is the red row.
        std::vector<BYTE> bits = {0, 0, 255, 0, /*pad*/ 255, 0, 0, 0};
        fipWinImage image;
        HGLOBAL block = BlockOf(PackedDib(1, -2, 24, BI_RGB, {}, {}, bits));
        ASSERT_TRUE(image.copyFromHandle(block));
        GlobalFree(block);
        EXPECT_EQ(ColourAt(image, 0, 0), Rgb(255, 0, 0));
        EXPECT_EQ(ColourAt(image, 0, 1), Rgb(0, 0, 255));
    }
    // 16-bit 5-6-5 with masks after the header.
    {
        // The value is 0xF81F, stored low byte first as 1F F8 and followed by two padding bytes.
        const WORD pixel = (31u << 11) | (0u << 5) | 31u;
        std::vector<BYTE> bits = {static_cast<BYTE>(pixel), static_cast<BYTE>(pixel >> 8), 0, 0};
        fipWinImage image;
        HGLOBAL block =
            BlockOf(PackedDib(1, 1, 16, BI_BITFIELDS, {}, {0xF800, 0x07E0, 0x001F}, bits));
        ASSERT_TRUE(image.copyFromHandle(block));
        GlobalFree(block);
        // Checked through the handle, where the pixel must start right after the 40-byte header
        // with no masks or table. The five-bit maximum 31 must widen to the full 255, not to 31 <<
        // 3 = 248.
        const std::vector<BYTE> packed = TakeBlock(image.copyToHandle());
        EXPECT_EQ(packed[40 + 2], 255); // red
        EXPECT_EQ(packed[40 + 1], 0);   // green
        EXPECT_EQ(packed[40 + 0], 255); // blue
    }
    // 32-bit with the standard masks.
    {
        // Read as a little-endian number these bytes are 0x001E140A, so the red mask picks 30, the
        // green 20 and the blue 10.
        std::vector<BYTE> bits = {10, 20, 30, 0};
        fipWinImage image;
        HGLOBAL block = BlockOf(
            PackedDib(1, 1, 32, BI_BITFIELDS, {}, {0x00FF0000, 0x0000FF00, 0x000000FF}, bits));
        ASSERT_TRUE(image.copyFromHandle(block));
        GlobalFree(block);
        EXPECT_EQ(ColourAt(image, 0, 0), Rgb(30, 20, 10));
    }
}

TEST_F(FipWinImageTest, CopyFromHandleRefusesBlocksThatDoNotHoldWhatTheyClaim) {
    // Exactly one padded row of a single 24-bit pixel, so the cases below go wrong by what their
    // headers claim or by what is cut off.
    const std::vector<BYTE> row = {1, 2, 3, 0};
    struct Case {
        const char* name;
        std::vector<BYTE> block;
    };
    std::vector<BYTE> shortHeader = PackedDib(1, 1, 24, BI_RGB, {}, {}, row);
    // One byte short of the 40-byte header.
    shortHeader.resize(39);
    std::vector<BYTE> hugeHeader = PackedDib(1, 1, 24, BI_RGB, {}, {}, row);
    // The first two bytes are the low half of `biSize`, which turns from 40 into 65535 in a block
    // of 44 bytes.
    hugeHeader[0] = 0xFF;
    hugeHeader[1] = 0xFF;
    // In the colour table case `biClrUsed` is 0, which at 8 bits means all 256 entries, or 1024
    // bytes, while only 4 bytes follow the header.
    const std::vector<Case> cases = {
        {"shorter than a header", shortHeader},
        {"header size beyond the block", hugeHeader},
        {"rows beyond the block", PackedDib(1, 2, 24, BI_RGB, {}, {}, row)},
        {"width beyond the block", PackedDib(0x7FFFFFFF, 1, 24, BI_RGB, {}, {}, row)},
        // 0x40000000 pixels of 32 bits: a row of 4 GiB, which 32 bits count as 0.
        {"row size past 32 bits", PackedDib(0x40000000, 1, 32, BI_RGB, {}, {}, row)},
        {"row size past 32 bits, many rows", PackedDib(0x40000000, 1000, 32, BI_RGB, {}, {}, row)},
        {"colour table beyond the block", PackedDib(1, 1, 8, BI_RGB, {}, {}, row)},
        {"more colours than the depth", PackedDib(1, 1, 1, BI_RGB, {}, {}, row, 3)},
        {"run-length data", PackedDib(1, 1, 8, BI_RLE8, std::vector<RGBQUAD>(256), {}, row)},
        {"zero width", PackedDib(0, 1, 24, BI_RGB, {}, {}, row)},
        {"zero height", PackedDib(1, 0, 24, BI_RGB, {}, {}, row)},
        {"two bits per pixel", PackedDib(1, 1, 2, BI_RGB, {}, {}, row)},
        {"masks missing", PackedDib(1, 1, 16, BI_BITFIELDS, {}, {}, {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fipWinImage image;
        // Starting from a known picture lets the checks below show that a refused block changes
        // nothing.
        Assign(image, MakeBitmap(2, 2, 24, Pattern));
        HGLOBAL block = BlockOf(c.block);
        EXPECT_FALSE(image.copyFromHandle(block));
        GlobalFree(block);
        // The image is left as it was.
        EXPECT_EQ(image.getWidth(), 2u);
        EXPECT_EQ(ColourAt(image, 1, 1), Pattern(1, 1));
    }
    fipWinImage image;
    EXPECT_FALSE(image.copyFromHandle(nullptr));
}

TEST_F(FipWinImageTest, ClipboardRoundTrip) {
    fipWinImage image;
    Assign(image, MakeBitmap(6, 4, 24, Pattern));
    ASSERT_TRUE(image.copyToClipboard(nullptr));

    ASSERT_TRUE(OpenClipboard(nullptr));
    // The handle belongs to the clipboard: it must be read before `CloseClipboard` and is not
    // freed here. The comparisons after closing rely on `pasted` having its own pixels.
    HANDLE data = GetClipboardData(CF_DIB);
    fipWinImage pasted;
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(pasted.copyFromHandle(data));
    CloseClipboard();
    ASSERT_EQ(pasted.getWidth(), 6u);
    ASSERT_EQ(pasted.getHeight(), 4u);
    for (unsigned y = 0; y < 4; ++y) {
        for (unsigned x = 0; x < 6; ++x) {
            EXPECT_EQ(ColourAt(pasted, x, y), Pattern(x, y));
        }
    }

    fipWinImage invalid;
    EXPECT_FALSE(invalid.copyToClipboard(nullptr));
}

TEST_F(FipWinImageTest, DrawStretchesIntoTheRectangle) {
    fipWinImage image;
    Assign(image, MakeBitmap(4, 2, 8, [](unsigned x, unsigned y) { return x * 60 + y; }));
    OWL::TScreenDC screen;
    OWL::TMemoryDC dc(screen);
    OWL::TBitmap surface(screen, 20, 10);
    dc.SelectObject(surface);
    // A background colour that the picture's palette does not produce lets drawn pixels be told
    // from untouched ones.
    dc.FillRect(OWL::TRect(0, 0, 20, 10), OWL::TBrush(OWL::TColor(1, 2, 3)));
    RECT dest{2, 2, 10, 6}; // twice the picture's size
    image.draw(dc, dest);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t expected =
                ColourAt(image, static_cast<unsigned>(x), static_cast<unsigned>(y));
            // Samples the lower right pixel of the 2 x 2 block that each source pixel becomes. For
            // x = 3, y = 1 that is (9, 5), the last pixel inside the rectangle, whose right and
            // bottom edges are exclusive.
            const OWL::TColor got = dc.GetPixel(2 + 2 * x + 1, 2 + 2 * y + 1);
            EXPECT_EQ(Rgb(got.Red(), got.Green(), got.Blue()), expected) << x << "," << y;
        }
    }
    const OWL::TColor outside = dc.GetPixel(1, 1);
    EXPECT_EQ(outside, OWL::TColor(1, 2, 3));
    // `surface` is declared after `dc` and so destroyed before it; the bitmap has to be out of the
    // DC by then.
    dc.RestoreBitmap();
}

TEST_F(FipWinImageTest, FilesRoundTripThroughFreeImageFormats) {
    struct Case {
        const char* file;
        int flags;
        int tolerance; // lossy formats
    };
    const std::vector<Case> cases = {
        {"picture.bmp", 0, 0},
        {"picture.png", 0, 0},
        {"picture.tif", 0, 0},
        {"picture.jpg", 100, 24},
    };
    fipWinImage source;
    // Four flat quarters, split at x = 8 and y = 6. The sample points 1 and 14 across, 1 and 10
    // down, put one sample in each.
    Assign(source, MakeBitmap(16, 12, 24, [](unsigned x, unsigned y) {
               return Rgb(x < 8 ? 220 : 20, y < 6 ? 30 : 200, 90);
           }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = OutputFolder() + c.file;
        ASSERT_TRUE(source.save(path.c_str(), c.flags));
        fipWinImage loaded;
        ASSERT_TRUE(loaded.load(path.c_str()));
        ASSERT_EQ(loaded.getWidth(), 16u);
        ASSERT_EQ(loaded.getHeight(), 12u);
        // Compare away from the colour edges, where compression smears.
        for (unsigned y : {1u, 10u}) {
            for (unsigned x : {1u, 14u}) {
                const std::uint32_t a = ColourAt(source, x, y);
                const std::uint32_t b = ColourAt(loaded, x, y);
                for (int shift : {0, 8, 16}) {
                    // Compares one channel at a time, blue first, so the tolerance applies to a
                    // channel and not to the packed number.
                    const int da = static_cast<int>((a >> shift) & 0xFF);
                    const int db = static_cast<int>((b >> shift) & 0xFF);
                    EXPECT_LE(std::abs(da - db), c.tolerance) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(FipWinImageTest, BrokenPictureFilesLoadAsInvalidImages) {
    const std::string folder = OutputFolder();
    fipWinImage source;
    Assign(source, MakeBitmap(8, 8, 24, Pattern));
    const std::string png = folder + "whole.png";
    ASSERT_TRUE(source.save(png.c_str()));
    std::vector<char> bytes(std::filesystem::file_size(png));
    {
        FILE* f = std::fopen(png.c_str(), "rb");
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    auto write = [&](const std::string& name, const std::vector<char>& content) {
        const std::string path = folder + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        // An empty vector's `data()` may be null, so nothing is written and the file is just
        // created with no bytes.
        if (!content.empty()) {
            std::fwrite(content.data(), 1, content.size(), f);
        }
        std::fclose(f);
        return path;
    };
    // The first 40 bytes of a PNG hold the 8-byte signature and the 25-byte header chunk, so the
    // truncated file still looks like a PNG with a valid size but has no pixel data.
    const std::vector<std::string> paths = {
        folder + "missing.png",
        write("empty.png", {}),
        write("truncated.png", std::vector<char>(bytes.begin(), bytes.begin() + 40)),
        write("text.png", std::vector<char>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}),
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path);
        fipWinImage image;
        EXPECT_FALSE(image.load(path.c_str()));
        EXPECT_FALSE(image.isValid());
        EXPECT_EQ(image.copyToHandle(), nullptr);
    }
}

namespace {

// Paints its client area in one colour.
class FilledWindow : public OWL::TWindow {
public:
    FilledWindow(OWL::TWindow* parent, OWL::TColor colour) : OWL::TWindow(parent), Colour(colour) {}
    // Ignores the invalid rectangle and fills the whole client area on any repaint.
    void Paint(OWL::TDC& dc, bool, OWL::TRect&) override {
        OWL::TBrush brush(Colour);
        dc.FillRect(GetClientRect(), brush);
    }
    OWL::TColor Colour;
};

} // namespace

TEST_F(FipWinImageTest, CopyFromBitmapKeepsTheBitmapsPixelsAndDepth) {
    OWL::TScreenDC screen;
    OWL::TBitmap colour(screen, 6, 4);
    {
        // The inner scope ends the DC before the copy: `copyFromBitmap` refuses a bitmap that is
        // still selected, as the next test shows.
        OWL::TMemoryDC dc(colour);
        OWL::TBrush white(OWL::TColor::White);
        dc.FillRect(OWL::TRect(0, 0, 6, 4), white);
        dc.SetPixel(0, 0, OWL::TColor(10, 20, 30));
        dc.SetPixel(5, 3, OWL::TColor(200, 100, 50));
    }
    fipWinImage image;
    ASSERT_TRUE(image.copyFromBitmap(colour));
    ASSERT_EQ(image.getWidth(), 6u);
    ASSERT_EQ(image.getHeight(), 4u);
    EXPECT_EQ(image.getBitsPerPixel(), 32u);
    EXPECT_EQ(ColourAt(image, 0, 0), Rgb(10, 20, 30));
    EXPECT_EQ(ColourAt(image, 5, 3), Rgb(200, 100, 50));
    EXPECT_EQ(ColourAt(image, 2, 2), Rgb(255, 255, 255));
    // Device bitmaps are opaque: the fourth byte is full alpha, not 0.
    RGBQUAD q;
    FreeImage_GetPixelColor(image, 2, 2, &q);
    EXPECT_EQ(q.rgbReserved, 255);

    // The leftmost pixel is the highest bit: 0x80 sets (0, 0) and 0x40 sets (1, 1), a diagonal.
    // The checks compare pixels with each other, so they do not depend on which colour a set bit
    // gets.
    const BYTE rows[4] = {0x80, 0, 0x40, 0}; // word-aligned rows of a 2 x 2 monochrome bitmap
    OWL::TBitmap mono(2, 2, 1, 1, rows);
    fipWinImage one;
    ASSERT_TRUE(one.copyFromBitmap(mono));
    EXPECT_EQ(one.getBitsPerPixel(), 1u);
    EXPECT_NE(ColourAt(one, 0, 0), ColourAt(one, 1, 0));
    EXPECT_EQ(ColourAt(one, 0, 0), ColourAt(one, 1, 1));
}

TEST_F(FipWinImageTest, CopyFromBitmapRefusesWhatItCannotRead) {
    fipWinImage image;
    EXPECT_FALSE(image.copyFromBitmap(nullptr));
    OWL::TScreenDC screen;
    OWL::TBitmap selected(screen, 3, 3);
    OWL::TMemoryDC dc(selected); // still selected into another DC
    EXPECT_FALSE(image.copyFromBitmap(selected));
    EXPECT_FALSE(image.isValid());
}

TEST_F(FipWinImageTest, CaptureWindowTakesTheWindowWithItsChildren) {
    FilledWindow window(nullptr, OWL::TColor(200, 0, 0));
    window.Attr.W = 60;
    window.Attr.H = 40;
    // Not deleted here because an OWL parent window deletes its children.
    auto* child = new FilledWindow(&window, OWL::TColor(0, 0, 200));
    child->Attr.X = 10;
    child->Attr.Y = 5;
    child->Attr.W = 20;
    child->Attr.H = 10;
    // Position and size are read from `Attr` at creation, so they have to be set before this call.
    ASSERT_TRUE(window.Create());

    fipWinImage image;
    ASSERT_TRUE(image.captureWindow(nullptr, window.GetHandle()));
    ASSERT_EQ(image.getWidth(), 60u);
    ASSERT_EQ(image.getHeight(), 40u);
    // The child covers x 10 to 29 and y 5 to 14, so (15, 8) falls inside it while the first and
    // last points see the parent.
    EXPECT_EQ(ColourAt(image, 2, 2), Rgb(200, 0, 0));
    EXPECT_EQ(ColourAt(image, 15, 8), Rgb(0, 0, 200));
    EXPECT_EQ(ColourAt(image, 59, 39), Rgb(200, 0, 0));

    window.Destroy();
    fipWinImage none;
    // After `Destroy` there is no window left to capture, so the call must fail and leave the
    // image invalid.
    EXPECT_FALSE(none.captureWindow(nullptr, window.GetHandle()));
    EXPECT_FALSE(none.isValid());
}
