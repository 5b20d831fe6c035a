/*
 * Checks clydib::PackBitmapFile, which turns the bytes of a BMP file into a packed DIB: a 40-byte
 * info header, the colour table, then bottom-up rows padded to four bytes. A typical test fills a
 * BmpLayout, MakeBmpFile turns it into file bytes, Pack runs the decoder, and PackedPixel reads
 * colours back by screen position, with row 0 at the top. Files are mostly bottom-up, so expected
 * values are computed from the flipped row. The refusal tests compare the error code and require
 * the output to be left empty, and the last test holds the global-memory overload to the same
 * result as the vector one.
 */
#include "image/BitmapFile.h"
#include "platform/win/GlobalMemory.h"
#include "tests/image/TestBitmaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace testbmp;

namespace {

// Copies the header out because a byte vector gives no promise of alignment for the struct. The
// copy does not look at the vector's size, so packed must hold at least 40 bytes.
BITMAPINFOHEADER HeaderOf(const std::vector<BYTE>& packed) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, packed.data(), sizeof h);
    return h;
}

// Reports a wrong error code with EXPECT and still returns, since gtest's ASSERT macros cannot be
// used in a function that returns a value. Callers therefore need their own ASSERT on the result
// before they read from it.
std::vector<BYTE> Pack(const std::vector<BYTE>& file, UINT expectedError = 0) {
    std::vector<BYTE> packed;
    EXPECT_EQ(clydib::PackBitmapFile(file.data(), file.size(), packed), expectedError);
    return packed;
}

// Colour of the file pixel that pixel(x, fileRow) gave, for a bottom-up
// file of `height` rows: screen row y is file row height - 1 - y.
struct DepthCase {
    // Up to 8 bits the pixel values are indices into palette; above that they are colours
    // themselves and palette stays empty.
    int bitCount;
    std::vector<RGBQUAD> palette;
};

} // namespace

// Runs one small picture through the uncompressed depths that keep their bit count, and compares
// header, total size and pixels.
TEST(BitmapFileTest, EveryDepthKeepsItsPixelsAndTable) {
    const std::vector<DepthCase> cases = {
        {1, {Quad(10, 20, 30), Quad(200, 210, 220)}},
        {4, GreyPalette(16)},
        {8, GreyPalette(256)},
        {24, {}},
        {32, {}},
    };
    // A width of 13 leaves padding at the end of the rows in most depths: 2 bytes padded to 4 at 1
    // bit, 7 to 8 at 4 bits, 13 to 16 at 8 bits and 39 to 40 at 24 bits. A wrong row stride would
    // shift the later rows.
    const int w = 13;
    const int h = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitCount);
        // Gives the value stored at column x of file row `row`; the same function builds the file
        // and later supplies the expected pixels.
        auto value = [&](int x, int row) -> std::uint32_t {
            if (c.bitCount <= 8) {
                // The step of 3 per row makes neighbouring rows start differently even at 1 bit,
                // where row 1 begins with 3 % 2 = 1. The modulo keeps the index inside the table.
                return static_cast<std::uint32_t>((x + row * 3) % (1 << c.bitCount));
            }
            // The factors keep the channels within a byte: at x = 12 and row = 2 they are 228, 160
            // and 171.
            return Rgb(x * 19, row * 80, 255 - x * 7);
        };
        BmpLayout layout;
        layout.width = w;
        layout.height = h;
        layout.bitCount = static_cast<WORD>(c.bitCount);
        layout.palette = c.palette;
        layout.bits = PackRows(w, h, c.bitCount, value);
        const auto packed = Pack(MakeBmpFile(layout));
        ASSERT_FALSE(packed.empty());
        const BITMAPINFOHEADER hdr = HeaderOf(packed);
        EXPECT_EQ(hdr.biSize, 40u);
        EXPECT_EQ(hdr.biWidth, w);
        EXPECT_EQ(hdr.biHeight, h);
        EXPECT_EQ(hdr.biBitCount, c.bitCount);
        EXPECT_EQ(hdr.biCompression, BI_RGB);
        // At 8 bits this is 40 + 256 * 4 + 16 * 3 = 1112 bytes, so neither the file header nor a
        // gap may remain in the block.
        EXPECT_EQ(packed.size(), 40 + c.palette.size() * 4 + DibRowBytes(w, hdr.biBitCount) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Screen row 0 is the last file row, here row 2, because the file is bottom-up.
                const std::uint32_t v = value(x, h - 1 - y);
                // PackedPixel yields a colour rather than an index, so for indexed depths the
                // expected index is looked up in the source palette first.
                const std::uint32_t expected =
                    c.bitCount <= 8
                        ? Rgb(c.palette[v].rgbRed, c.palette[v].rgbGreen, c.palette[v].rgbBlue)
                        : v;
                ASSERT_EQ(PackedPixel(packed, x, y), expected) << x << "," << y;
            }
        }
    }
}

// A stated colour count replaces the 256 entries that 8 bits would imply. If the decoder still
// assumed a full table, it would look for the pixels far behind their real place.
TEST(BitmapFileTest, ColoursUsedSizesTheTableAndTheBitsFollowIt) {
    BmpLayout layout;
    layout.width = 4;
    layout.height = 2;
    layout.bitCount = 8;
    layout.clrUsed = 17;
    layout.palette = GreyPalette(17);
    layout.bits = PackRows(4, 2, 8, [](int x, int row) { return (x + row * 4) % 17; });
    const auto packed = Pack(MakeBmpFile(layout));
    // The parts are the header, 17 entries of 4 bytes, and two rows of 4 bytes.
    ASSERT_EQ(packed.size(), 40u + 68u + 8u);
    EXPECT_EQ(HeaderOf(packed).biClrUsed, 17u);
    // Screen row 0 is file row 1, so the index is (3 + 1 * 4) % 17 = 7, and 111 is 7 * 255 / 16
    // rounded down.
    EXPECT_EQ(PackedPixel(packed, 3, 0), Rgb(111, 111, 111)); // index 7
}

// The file header's offset decides where the pixels begin, not the end of the info header. With
// the gap they start at 14 + 40 + 6 = 60; reading from 54 would give wrong colours.
TEST(BitmapFileTest, BitsAreTakenFromTheFileHeaderOffset) {
    BmpLayout layout;
    layout.width = 2;
    layout.height = 2;
    layout.bitCount = 24;
    layout.gap = 6; // bytes between header and bits that are not pixels
    layout.bits = PackRows(2, 2, 24, [](int x, int row) { return Rgb(x * 100, row * 100, 7); });
    const auto packed = Pack(MakeBmpFile(layout));
    ASSERT_FALSE(packed.empty());
    // The bottom screen row is file row 0, so red and green are both 0 here, while pixel (1, 0)
    // comes from file row 1.
    EXPECT_EQ(PackedPixel(packed, 0, 1), Rgb(0, 0, 7));
    EXPECT_EQ(PackedPixel(packed, 1, 0), Rgb(100, 100, 7));
}

// A negative height marks a top-down file. The packed result has to have its rows reversed and its
// height made positive; doing just one of the two would show the picture upside down.
TEST(BitmapFileTest, TopDownRowsAreTurnedBottomUp) {
    BmpLayout layout;
    layout.width = 3;
    layout.height = -4;
    layout.bitCount = 24;
    // Top-down: the first row in the file is the top row.
    layout.bits = PackRows(3, 4, 24, [](int x, int row) { return Rgb(row * 60, x, 0); });
    const auto packed = Pack(MakeBmpFile(layout));
    ASSERT_FALSE(packed.empty());
    EXPECT_EQ(HeaderOf(packed).biHeight, 4);
    for (int y = 0; y < 4; ++y) {
        // No row flip is needed in the expected value, as screen row y was also file row y: y = 3
        // gives red 180. Green is the column, 2.
        EXPECT_EQ(PackedPixel(packed, 2, y), Rgb(y * 60, 2, 0));
    }
}

// The 12-byte core header stores its table as 3-byte entries, while the packed form has 4-byte
// ones, so the table must be widened entry by entry and not copied as a block.
TEST(BitmapFileTest, CoreHeaderBecomesInfoHeaderWithQuadTable) {
    BmpLayout layout;
    layout.headerSize = 12;
    layout.width = 3;
    layout.height = 1;
    layout.bitCount = 4;
    layout.palette = GreyPalette(16);
    // Unequal channels in one entry show up both a swapped channel order and a table read with the
    // wrong entry size, which a grey ramp could hide.
    layout.palette[5] = Quad(1, 2, 3);
    layout.bits = PackRows(3, 1, 4, [](int x, int) { return x == 1 ? 5 : 15; });
    const auto packed = Pack(MakeBmpFile(layout));
    // The table grows to 16 * 4 = 64 bytes, and three 4-bit pixels take 2 bytes, padded to 4.
    ASSERT_EQ(packed.size(), 40u + 64u + 4u);
    EXPECT_EQ(HeaderOf(packed).biSize, 40u);
    EXPECT_EQ(PackedPixel(packed, 0, 0), Rgb(255, 255, 255));
    EXPECT_EQ(PackedPixel(packed, 1, 0), Rgb(1, 2, 3));
}

// The colour table starts after the full 124-byte header, at file offset 138. The packed header
// shrinks to 40 bytes, so the table has to move with it: 40 + 2 * 4 + 4 = 52 bytes in total.
TEST(BitmapFileTest, ExtendedHeaderKeepsItsColourTable) {
    BmpLayout layout;
    layout.headerSize = 124;
    layout.width = 2;
    layout.height = 1;
    layout.bitCount = 8;
    layout.clrUsed = 2;
    layout.palette = {Quad(9, 8, 7), Quad(250, 0, 5)};
    layout.bits = PackRows(2, 1, 8, [](int x, int) { return x; });
    const auto packed = Pack(MakeBmpFile(layout));
    ASSERT_EQ(packed.size(), 40u + 8u + 4u);
    EXPECT_EQ(PackedPixel(packed, 0, 0), Rgb(9, 8, 7));
    EXPECT_EQ(PackedPixel(packed, 1, 0), Rgb(250, 0, 5));
}

// These layouts are converted to plain 24-bit pixels, so code that reads the packed block does not
// need the masks. Narrow channels must be stretched to the full 0 to 255 range.
TEST(BitmapFileTest, SixteenBitAndBitFieldPixelsBecomeTwentyFourBit) {
    struct Case {
        const char* name;
        WORD bitCount;
        DWORD headerSize;
        DWORD compression;
        // In the order red, green, blue. Empty for the BI_RGB case, where 16-bit pixels have the
        // fixed 5-5-5 layout.
        std::vector<DWORD> masks;
        // The pixel as stored in the file, before the masks are applied.
        std::uint32_t raw;
        // In the 5-5-5 case green 16 of 31 must become 132; a plain shift by three would give 128,
        // and would turn 31 into 248 instead of 255. In the v5 case the top byte 0xFF lies outside
        // the masks and must not reach the colour. The swapped case puts red in the low byte, so
        // 0x56 becomes red.
        std::uint32_t expected;
    };
    const std::vector<Case> cases = {
        {"555", 16, 40, BI_RGB, {}, (31u << 10) | (16u << 5) | 0u, Rgb(255, 132, 0)},
        {"565",
         16,
         40,
         BI_BITFIELDS,
         {0xF800, 0x07E0, 0x001F},
         (0u << 11) | (63u << 5) | 31u,
         Rgb(0, 255, 255)},
        {"32 bgra in v5",
         32,
         124,
         BI_BITFIELDS,
         {0x00FF0000, 0x0000FF00, 0x000000FF},
         0xFF123456u,
         Rgb(0x12, 0x34, 0x56)},
        {"32 swapped",
         32,
         40,
         BI_BITFIELDS,
         {0x000000FF, 0x0000FF00, 0x00FF0000},
         0x00123456u,
         Rgb(0x56, 0x34, 0x12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BmpLayout layout;
        layout.width = 3;
        layout.height = 2;
        layout.bitCount = c.bitCount;
        layout.headerSize = c.headerSize;
        layout.compression = c.compression;
        layout.masks = c.masks;
        // One marked pixel in file row 0 ends up at screen (1, 1), as the file has two rows. The
        // rest stay zero, so a neighbour picking up the value would be noticed.
        layout.bits = PackRows(3, 2, c.bitCount,
                               [&](int x, int row) { return x == 1 && row == 0 ? c.raw : 0u; });
        const auto packed = Pack(MakeBmpFile(layout));
        ASSERT_FALSE(packed.empty());
        EXPECT_EQ(HeaderOf(packed).biBitCount, 24);
        EXPECT_EQ(HeaderOf(packed).biCompression, BI_RGB);
        EXPECT_EQ(PackedPixel(packed, 1, 1), c.expected);
        EXPECT_EQ(PackedPixel(packed, 0, 0), 0u);
    }
}

// Walks through the run-length codes in one picture: a run, a padded literal, end of line, a move,
// a clipped run and end of bitmap. Pixels that no code writes must come out as index 0.
TEST(BitmapFileTest, RunLengthEightExpands) {
    BmpLayout layout;
    layout.width = 6;
    layout.height = 3;
    layout.bitCount = 8;
    layout.compression = BI_RLE8;
    layout.palette = GreyPalette(256);
    layout.bits = {
        3, 10,             // bottom row: 10 10 10
        0, 3,  1, 2, 3, 0, // literal run of three, padded: 1 2 3
        0, 0,              // end of line
        0, 2,  2, 1,       // move right 2, up 1: to (2, 2)
        2, 50,             // top row: . . 50 50
        9, 99,             // a run that passes the row end is clipped
        0, 1,              // end of bitmap
    };
    const auto packed = Pack(MakeBmpFile(layout));
    ASSERT_FALSE(packed.empty());
    // In a 256-entry grey ramp index v has grey v, so the bytes in the data can be compared
    // directly.
    const auto grey = [](int v) { return Rgb(v, v, v); };
    // Screen row 2 is the bottom row.
    const int bottom[] = {10, 10, 10, 1, 2, 3};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(PackedPixel(packed, x, 2), grey(bottom[x])) << x;
        // The move passes over the middle row without writing to it, so it keeps index 0.
        EXPECT_EQ(PackedPixel(packed, x, 1), grey(0)) << x;
    }
    // The move also skips columns 0 and 1 of the top row. The run of 50 then starts at column 2.
    EXPECT_EQ(PackedPixel(packed, 1, 0), grey(0));
    EXPECT_EQ(PackedPixel(packed, 2, 0), grey(50));
    EXPECT_EQ(PackedPixel(packed, 3, 0), grey(50));
    // The run of nine starts at column 4 and has room for two pixels; the other seven are dropped
    // and must not spill into another row.
    EXPECT_EQ(PackedPixel(packed, 5, 0), grey(99));
}

// A 4-bit run alternates between the high and the low nibble of its byte, so 4, 0x12 writes 1 2 1
// 2. The literal of three uses the high nibble of its second byte and ignores the low one.
// Together they fill the 7 columns exactly.
TEST(BitmapFileTest, RunLengthFourExpandsNibbles) {
    BmpLayout layout;
    layout.width = 7;
    layout.height = 1;
    layout.bitCount = 4;
    layout.compression = BI_RLE4;
    layout.palette = GreyPalette(16);
    layout.bits = {
        4, 0x12,             // 1 2 1 2
        0, 3,    0xAB, 0xC0, // literal: A B C (two bytes, already even)
        0, 1,
    };
    const auto packed = Pack(MakeBmpFile(layout));
    ASSERT_FALSE(packed.empty());
    const int expected[] = {1, 2, 1, 2, 10, 11, 12};
    for (int x = 0; x < 7; ++x) {
        // A ramp of 16 greys has steps of 17, so index 10 is 170 and index 15 is 255.
        const int v = expected[x] * 17;
        EXPECT_EQ(PackedPixel(packed, x, 0), Rgb(v, v, v)) << x;
    }
}

// Runs a table of damaged files and compares the error code for each. Broadly, unsupported formats
// give kUnknownImageFormat, sizes or offsets that do not fit the file give kImageFileReadError,
// and run-length pictures too big to expand give kImageOutOfMemory.
TEST(BitmapFileTest, BadFilesAreRefusedWithTheirError) {
    // Returns a fresh 4 x 4, 8-bit layout on each call, so that a case can change its own copy
    // without touching the others. Its file has 14 + 40 + 1024 + 16 = 1094 bytes.
    auto valid = [] {
        BmpLayout layout;
        layout.width = 4;
        layout.height = 4;
        layout.bitCount = 8;
        layout.palette = GreyPalette(256);
        layout.bits = PackRows(4, 4, 8, [](int x, int) { return x; });
        return layout;
    };
    struct Case {
        const char* name;
        // Called inside the loop, so the file is built under the trace that names its case.
        std::function<std::vector<BYTE>()> file;
        UINT error;
    };
    const std::vector<Case> cases = {
        {"empty", [] { return std::vector<BYTE>{}; }, clydib::kImageFileReadError},
        {"shorter than the file header",
         [&] {
             auto f = MakeBmpFile(valid());
             // One byte short of the 14-byte file header.
             f.resize(13);
             return f;
         },
         clydib::kImageFileReadError},
        {"only the file header",
         [&] {
             auto f = MakeBmpFile(valid());
             // The file header is whole, but the size field of the info header that should follow
             // is absent.
             f.resize(14);
             return f;
         },
         clydib::kImageFileReadError},
        {"not a bitmap",
         [] {
             // 64 bytes are enough for both headers, so the wrong signature is what gets reported
             // and not a short file.
             std::vector<BYTE> f(64, 0);
             f[0] = 0x89;
             f[1] = 'P';
             return f;
         },
         clydib::kUnknownImageFormat},
        {"type word wrong",
         [&] {
             auto s = valid();
             s.type = 0x424D; // "MB"
             return MakeBmpFile(s);
         },
         clydib::kUnknownImageFormat},
        {"header cut short",
         [&] {
             auto f = MakeBmpFile(valid());
             // 30 of the 40 header bytes that the size field announces.
             f.resize(14 + 30);
             return f;
         },
         clydib::kImageFileReadError},
        {"header size unknown",
         [&] {
             auto f = MakeBmpFile(valid());
             // Byte 14 is the low byte of the info header's size, so 40 becomes 20, which is none
             // of the accepted sizes.
             f[14] = 20;
             return f;
         },
         clydib::kUnknownImageFormat},
        {"header size beyond the file",
         [&] {
             auto f = MakeBmpFile(valid());
             // Sets the low three bytes of the size to 0x100000. The size runs past the file, and
             // that is reported as a read error, unlike the unknown size of 20 that fits.
             f[14] = 0;
             f[15] = 0;
             f[16] = 0x10; // 1 MiB header
             return f;
         },
         clydib::kImageFileReadError},
        {"zero width",
         [&] {
             auto s = valid();
             s.width = 0;
             s.bits.clear();
             return MakeBmpFile(s);
         },
         clydib::kImageFileReadError},
        {"negative width",
         [&] {
             auto s = valid();
             s.width = -4;
             return MakeBmpFile(s);
         },
         clydib::kImageFileReadError},
        {"zero height",
         [&] {
             auto s = valid();
             s.height = 0;
             return MakeBmpFile(s);
         },
         clydib::kImageFileReadError},
        {"two planes",
         [&] {
             auto s = valid();
             s.planes = 2;
             return MakeBmpFile(s);
         },
         clydib::kUnknownImageFormat},
        {"two bits per pixel",
         [&] {
             auto s = valid();
             s.bitCount = 2;
             return MakeBmpFile(s);
         },
         clydib::kUnknownImageFormat},
        {"embedded JPEG",
         [&] {
             auto s = valid();
             s.compression = 4;
             return MakeBmpFile(s);
         },
         clydib::kUnknownImageFormat},
        {"RLE8 on a 4-bit bitmap",
         [&] {
             auto s = valid();
             s.bitCount = 4;
             s.palette = GreyPalette(16);
             s.compression = BI_RLE8;
             return MakeBmpFile(s);
         },
         clydib::kUnknownImageFormat},
        {"more colours than the depth holds",
         [&] {
             auto s = valid();
             // The palette really holds 257 entries, so the count itself is at fault: 8 bits can
             // address 256.
             s.clrUsed = 257;
             s.palette = GreyPalette(257);
             return MakeBmpFile(s);
         },
         clydib::kImageFileReadError},
        {"colour table past the end",
         [&] {
             auto s = valid();
             // Without pixel bytes the file ends after 100 of the 256 entries, at 14 + 40 + 400 =
             // 454, so the table itself runs past the end.
             s.bits.clear();
             s.palette.resize(100);
             return MakeBmpFile(s);
         },
         clydib::kImageFileReadError},
        {"bits offset inside the colour table",
         [&] {
             auto s = valid();
             // Offset 154 falls within the table, which spans 54 to 1078. The pixels may not
             // overlap it.
             s.offBits = 14 + 40 + 100;
             return MakeBmpFile(s);
         },
         clydib::kImageFileReadError},
        {"bits offset past the end",
         [&] {
             auto s = valid();
             // Adding the 16 pixel bytes to this offset gives 0x80000000, which no longer fits a
             // signed 32-bit number. The range check must hold up without such a sum wrapping.
             s.offBits = 0x7FFFFFF0;
             return MakeBmpFile(s);
         },
         clydib::kImageFileReadError},
        {"pixel rows cut short",
         [&] {
             auto s = valid();
             // One missing byte is enough, as uncompressed rows must be present in full.
             s.bits.resize(s.bits.size() - 1);
             return MakeBmpFile(s);
         },
         clydib::kImageFileReadError},
        {"height larger than the bits",
         [&] {
             auto s = valid();
             // At 4 bytes a row this needs about 8 GiB, more than 32 bits can count, so the
             // product must not be cut before it is compared with the file size.
             s.height = 0x7FFFFFFF;
             return MakeBmpFile(s);
         },
         clydib::kImageFileReadError},
        {"width larger than the bits",
         [&] {
             auto s = valid();
             // At 32 bits per pixel a single row has nearly 2^36 bits, so even the row size
             // overflows 32-bit arithmetic.
             s.width = 0x7FFFFFFF;
             s.bitCount = 32;
             s.palette.clear();
             return MakeBmpFile(s);
         },
         clydib::kImageFileReadError},
        {"bit-field masks missing",
         [&] {
             // Starts from a new layout with neither masks nor pixels, so the file ends where the
             // three mask values should follow the 40-byte header.
             BmpLayout s;
             s.width = 1;
             s.height = 1;
             s.bitCount = 16;
             s.compression = BI_BITFIELDS;
             auto f = MakeBmpFile(s);
             return f;
         },
         clydib::kImageFileReadError},
        {"run-length size past the end",
         [&] {
             auto s = valid();
             s.compression = BI_RLE8;
             s.bits = {0, 1};
             // A stated image size has to fit in the file: 1000 bytes are announced and two are
             // there.
             s.sizeImage = 1000;
             return MakeBmpFile(s);
         },
         clydib::kImageFileReadError},
        {"top-down run-length",
         [&] {
             auto s = valid();
             s.compression = BI_RLE8;
             // The BMP format allows a negative height for uncompressed data, not for run-length
             // data.
             s.height = -4;
             s.bits = {0, 1};
             return MakeBmpFile(s);
         },
         clydib::kImageFileReadError},
        {"run-length image too large to hold",
         [&] {
             auto s = valid();
             s.compression = BI_RLE8;
             // Run-length data may be far shorter than its picture, so file length cannot rule
             // this size out. The expanded size must be checked before memory is requested, hence
             // the out-of-memory code.
             s.width = 0x7FFFFFFF;
             s.height = 0x7FFFFFFF;
             s.bits = {0, 1};
             return MakeBmpFile(s);
         },
         clydib::kImageOutOfMemory},
        {"run-length image of 1 GiB from a few bytes",
         [&] {
             auto s = valid();
             s.compression = BI_RLE8;
             s.palette = GreyPalette(2);
             s.clrUsed = 2;
             // 32768 * 32768 is 2^30 bytes, which fits in 32 bits. It is refused as well, so the
             // limit must be on the expanded size and not merely on overflow.
             s.width = 32768;
             s.height = 32768;
             s.bits = {0, 1};
             return MakeBmpFile(s);
         },
         clydib::kImageOutOfMemory},
        {"uncompressed rows past the size limit",
         [&] {
             auto s = valid();
             s.bitCount = 1;
             s.palette = GreyPalette(2);
             // Rounding this width up to 32 bits passes the signed 32-bit range, and the row would
             // need 256 MiB. Uncompressed pixels must be in the file, which has 8 bytes, so this
             // is a read error and not an out-of-memory one.
             s.width = 0x7FFFFFF0;
             s.height = 1;
             s.sizeImage = 0;
             s.bits.assign(8, 0);
             return MakeBmpFile(s);
         },
         clydib::kImageFileReadError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = c.file();
        // Starts with some bytes in it, so the check for emptiness proves that a refusal clears
        // the output and does not just leave it alone.
        std::vector<BYTE> packed{1, 2, 3};
        EXPECT_EQ(clydib::PackBitmapFile(file.data(), file.size(), packed), c.error);
        EXPECT_TRUE(packed.empty());
    }
}

// Cuts a 130-byte file at each shorter length, from 0 to 129. The last cut loses just one padding
// byte of the top row and is still refused, so padding counts as part of the rows. A missing
// signature is also a read error here and not an unknown format.
TEST(BitmapFileTest, EveryTruncationOfAValidFileIsRefusedCleanly) {
    BmpLayout layout;
    layout.width = 5;
    layout.height = 3;
    layout.bitCount = 4;
    layout.palette = GreyPalette(16);
    layout.bits = PackRows(5, 3, 4, [](int x, int row) { return x + row; });
    const auto file = MakeBmpFile(layout);
    for (std::size_t n = 0; n < file.size(); ++n) {
        // A copy of exactly n bytes, so a read past it is caught by the sanitizer.
        std::vector<BYTE> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        std::vector<BYTE> packed;
        const UINT error = clydib::PackBitmapFile(cut.data(), cut.size(), packed);
        EXPECT_EQ(error, clydib::kImageFileReadError) << n;
    }
}

TEST(BitmapFileTest, DamagedHeadersNeverReadOutsideTheFile) {
    // Valid files of several kinds, each damaged at random places in the
    // headers and tables; run under the address sanitizer this catches any
    // read past the bytes handed in.
    std::vector<std::vector<BYTE>> files;
    for (DWORD compression : {BI_RGB, BI_RLE8}) {
        BmpLayout layout;
        layout.width = 7;
        layout.height = 5;
        layout.bitCount = 8;
        layout.compression = compression;
        layout.palette = GreyPalette(256);
        layout.bits = compression == BI_RGB
                          ? PackRows(7, 5, 8, [](int x, int row) { return x * row; })
                          : std::vector<BYTE>{3, 1, 0, 4, 1, 2, 3, 4, 0, 0, 0, 2, 1, 1, 2, 9, 0, 1};
        files.push_back(MakeBmpFile(layout));
    }
    {
        BmpLayout layout;
        layout.width = 3;
        // Combines top-down rows, masks and the long header, so this file goes through the row
        // flip and the conversion to 24 bits.
        layout.height = -2;
        layout.bitCount = 16;
        layout.compression = BI_BITFIELDS;
        layout.headerSize = 124;
        layout.masks = {0xF800, 0x07E0, 0x001F};
        layout.bits = PackRows(3, 2, 16, [](int x, int) { return x * 1000u; });
        files.push_back(MakeBmpFile(layout));
    }
    // A fixed seed repeats the same damage in each run, so a failure can be reproduced.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after few steps; the lowest one simply
        // alternates here. Dropping 8 bits makes the small modulos below less regular.
        return seed >> 8;
    };
    for (const auto& file : files) {
        for (int round = 0; round < 3000; ++round) {
            std::vector<BYTE> damaged = file;
            const int hits = 1 + static_cast<int>(next() % 4);
            for (int i = 0; i < hits; ++i) {
                // The first 80 bytes take in the file header, a 40-byte info header and the start
                // of the colour table. In the file with the long header they stay within the two
                // headers.
                const std::size_t at = next() % std::min<std::size_t>(damaged.size(), 80);
                damaged[at] = static_cast<BYTE>(next());
            }
            if (next() % 4 == 0) {
                // About one round in four also shortens the file, to any length from 0 to one byte
                // less than before.
                damaged.resize(next() % damaged.size());
            }
            // Width is at offset 18 and height at 22, so both are there once the file has 26
            // bytes.
            if (damaged.size() >= 26) {
                // Run-length data may rightly describe a huge blank image;
                // those (tested above) only cost time here.
                LONG w = 0;
                LONG h = 0;
                std::memcpy(&w, damaged.data() + 18, 4);
                std::memcpy(&h, damaged.data() + 22, 4);
                // The product is taken in 64 bits because damaged values can overflow 32, and its
                // absolute value because the height may be negative. Above 4,194,304 pixels the
                // round is skipped, whatever the compression.
                if (std::abs(static_cast<std::int64_t>(w) * h) > (1 << 22)) {
                    continue;
                }
            }
            std::vector<BYTE> packed;
            const UINT error = clydib::PackBitmapFile(damaged.data(), damaged.size(), packed);
            if (error == 0) {
                const BITMAPINFOHEADER h = HeaderOf(packed);
                DWORD colours = h.biClrUsed;
                // A count of zero means a full table for indexed depths, for instance 256 entries
                // at 8 bits.
                if (colours == 0 && h.biBitCount <= 8) {
                    colours = 1u << h.biBitCount;
                }
                // A damaged file may still be accepted, but then the header must describe the
                // block exactly. Otherwise later code that trusts the header would read past its
                // end.
                ASSERT_EQ(packed.size(),
                          40u + colours * 4u + DibRowBytes(h.biWidth, h.biBitCount) * h.biHeight);
            } else {
                ASSERT_TRUE(error == clydib::kUnknownImageFormat ||
                            error == clydib::kImageFileReadError ||
                            error == clydib::kImageOutOfMemory);
                ASSERT_TRUE(packed.empty());
            }
        }
    }
}

// The overload that fills a global block must give the same bytes as the vector version, including
// the row flip and the conversion from 16 bits.
TEST(BitmapFileTest, DecodesStraightIntoAGlobalBlock) {
    BmpLayout layout;
    layout.width = 6;
    layout.height = -3;
    layout.bitCount = 16;
    layout.bits = PackRows(6, 3, 16, [](int x, int row) { return x * 977u + row * 31u; });
    const auto file = MakeBmpFile(layout);
    const std::vector<BYTE> packed = Pack(file);
    ASSERT_FALSE(packed.empty());

    HGLOBAL block = nullptr;
    ASSERT_EQ(clydib::PackBitmapFile(file.data(), file.size(), block), 0u);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(GlobalSize(block), packed.size());
    // The block has to be locked to get a pointer, and the pointer is good until the unlock. On
    // success the caller owns the block and frees it.
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
    EXPECT_TRUE(std::equal(packed.begin(), packed.end(), bytes));
    GlobalUnlock(block);
    GlobalFree(block);

    // A refused file leaves no block behind.
    layout.compression = BI_RLE8;
    // Reuses the layout for a run-length file, which needs 8 bits and a positive height; the
    // earlier -3 would be refused with a different error.
    layout.bitCount = 8;
    layout.height = 32768;
    layout.width = 32768;
    layout.palette = GreyPalette(2);
    layout.clrUsed = 2;
    layout.bits = {0, 1};
    const auto huge = MakeBmpFile(layout);
    // A made-up non-null handle, so that the null check below shows the function resets the output
    // on failure.
    block = reinterpret_cast<HGLOBAL>(1);
    EXPECT_EQ(clydib::PackBitmapFile(huge.data(), huge.size(), block), clydib::kImageOutOfMemory);
    EXPECT_EQ(block, nullptr);
}
