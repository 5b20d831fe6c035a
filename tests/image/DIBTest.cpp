/*
 * Checks the DIB class from loading to drawing: BMP files are written to a temporary folder,
 * loaded by path, painted onto a Surface and compared pixel by pixel. Surfaces start out in the
 * colour Rgb(1, 2, 3), which is how the tests recognise pixels that a paint left alone. Error
 * messages are caught by a MessageBoxRecorder, which has to exist before the DIB is constructed
 * because loading takes place in the constructor. Tests that look into the DIB's memory lock its
 * handle through HeaderOf and unlock it themselves. The last test covers the nesting of the wait
 * cursor.
 */
#include "image/DIB.h"
#include "image/ImageModule.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/Gdi.h"
#include "platform/win/MessageBox.h"
#include "tests/image/ImageTestSupport.h"
#include "tests/image/TestBitmaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace testbmp;
using imagetest::Surface;

namespace {

// gtest creates a new fixture for each test and runs SetUp before the body, so the Qt application
// is requested before a DIB or Surface is made.
class DIBTest : public ::testing::Test {
protected:
    void SetUp() override { imagetest::EnsureQtApp(); }

    // Writes the file and returns its path.
    static std::string Write(const std::string& name, const std::vector<BYTE>& bytes) {
        // No separator is added, so the folder must already end in one. Loops that pass the same
        // name again write to the same path.
        const std::string path = TempFolder() + name;
        WriteFile(path, bytes);
        return path;
    }

    // A 24-bit picture whose pixel (x, y), top row 0, has colour Pattern(x, y).
    static std::string PatternFile(const std::string& name, int w, int h) {
        BmpLayout layout;
        layout.width = w;
        layout.height = h;
        layout.bitCount = 24;
        // PackRows counts rows in file order and the file is bottom-up, so the row is flipped to
        // make Pattern's y count from the top.
        layout.bits = PackRows(w, h, 24, [h](int x, int row) { return Pattern(x, h - 1 - row); });
        return Write(name, MakeBmpFile(layout));
    }

    // Neighbouring pixels differ in red across and in green down, so a shifted or flipped picture
    // is noticed. The constant blue of 128 keeps the pattern apart from black and from the
    // surface's starting colour. Pixel (4, 2), for instance, is (120, 100, 128).
    static std::uint32_t Pattern(int x, int y) { return Rgb(x * 30 % 256, y * 50 % 256, 128); }
};

// Leaves the handle locked. The returned header and `block` point into that memory, so the caller
// must finish with both before calling GlobalUnlock.
const BITMAPINFOHEADER* HeaderOf(const DIB& dib, const char*& block) {
    block = static_cast<const char*>(GlobalLock(dib.GetHandle()));
    return reinterpret_cast<const BITMAPINFOHEADER*>(block);
}

} // namespace

// Loads a file per depth and checks that colour count, table size, start of the pixels and total
// block size agree with one another.
TEST_F(DIBTest, ReadsEveryDepthWithItsColourTable) {
    struct Case {
        WORD bits;
        DWORD clrUsed;
        // Expected number of table entries: 2^bits when clrUsed is 0, otherwise the stated count,
        // and none for 24 and 32 bits.
        WORD colours;
    };
    const std::vector<Case> cases = {{1, 0, 2},   {4, 0, 16}, {8, 0, 256},
                                     {8, 17, 17}, {24, 0, 0}, {32, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.clrUsed) + " used");
        BmpLayout layout;
        layout.width = 9;
        layout.height = 4;
        layout.bitCount = c.bits;
        layout.clrUsed = c.clrUsed;
        layout.palette = GreyPalette(c.colours);
        // The modulo keeps indices inside the table, which matters when fewer entries exist than
        // the depth allows, such as 2 at 1 bit or 17 at 8 bits.
        layout.bits = PackRows(9, 4, c.bits, [&](int x, int) {
            return c.bits <= 8 ? static_cast<std::uint32_t>(x % c.colours) : Rgb(x, x, x);
        });
        win::MessageBoxRecorder boxes;
        const DIB dib(Write("depth.bmp", MakeBmpFile(layout)).c_str());
        EXPECT_EQ(boxes.Count(), 0u);
        ASSERT_FALSE(dib.IsEmpty());
        EXPECT_EQ(dib.DIBWidth(), 9);
        EXPECT_EQ(dib.DIBHeight(), 4);
        EXPECT_EQ(dib.DIBNumColors(), c.colours);
        const char* block = nullptr;
        const BITMAPINFOHEADER* header = HeaderOf(dib, block);
        // PaletteSize is in bytes, not entries. With 17 colours it is 68, so the pixels start at
        // 40 + 68 = 108 and, with four rows of 12 bytes, the block has 156 bytes.
        EXPECT_EQ(dib.PaletteSize(block), c.colours * 4);
        EXPECT_EQ(dib.FindDIBBits(block), block + 40 + c.colours * 4);
        EXPECT_EQ(GlobalSize(dib.GetHandle()),
                  40u + c.colours * 4u + DibRowBytes(9, header->biBitCount) * 4u);
        // Comes after the last use of `header`, which the size check above still reads.
        GlobalUnlock(dib.GetHandle());
    }
}

// PaletteSize works from the header it is given, not from the DIB's own data, so an empty DIB will
// do to call it on.
TEST_F(DIBTest, HeaderSizeRulesForColourCounts) {
    // A header that is not 40 bytes counts as having no colours; its table
    // would have 3-byte entries.
    BITMAPINFOHEADER core{};
    // A full-sized struct with just its size field set to 12, so reading later fields of the info
    // header stays inside the object.
    core.biSize = 12;
    core.biBitCount = 8;
    BITMAPINFOHEADER info{};
    info.biSize = 40;
    info.biBitCount = 4;
    const DIB empty(static_cast<HBITMAP>(nullptr), nullptr);
    EXPECT_EQ(empty.PaletteSize(reinterpret_cast<const char*>(&core)), 0);
    // With no stated count, 4 bits mean 16 entries of 4 bytes.
    EXPECT_EQ(empty.PaletteSize(reinterpret_cast<const char*>(&info)), 64);
}

// A failed load must show exactly one message and leave an object whose methods can still be
// called. The cases cover a missing path, a folder, damaged files, a foreign signature and a
// picture too large to expand.
TEST_F(DIBTest, BadFilesShowTheirErrorAndLeaveTheDibEmpty) {
    const std::string folder = TempFolder();
    BmpLayout valid;
    valid.width = 2;
    valid.height = 2;
    valid.bitCount = 24;
    valid.bits = PackRows(2, 2, 24, [](int, int) { return 0u; });
    auto withType = valid;
    // Stored low byte first, this gives 0x89 and 'P', the way a PNG file begins.
    withType.type = 0x5089;
    auto inconsistent = valid;
    // Offset 10 lies inside the 14-byte file header, where no pixels can be.
    inconsistent.offBits = 10;
    auto truncated = MakeBmpFile(valid);
    truncated.resize(truncated.size() - 3);
    auto bomb = valid;
    bomb.compression = BI_RLE8;
    bomb.bitCount = 8;
    bomb.palette = GreyPalette(256);
    // 60000 * 60000 is 3.6 billion bytes from a two-byte run-length stream, which is more than a
    // signed 32-bit number holds.
    bomb.width = 60000;
    bomb.height = 60000;
    bomb.bits = {0, 1};

    struct Case {
        std::string path;
        std::string text;
    };
    const std::vector<Case> cases = {
        {folder + "no-such-file.bmp",
         "Could not find the image file " + folder + "no-such-file.bmp."},
        {folder, "Could not find the image file " + folder + "."},
        {Write("empty.bmp", {}), "An error occurred while reading the image file."},
        {Write("truncated.bmp", truncated), "An error occurred while reading the image file."},
        {Write("offset.bmp", MakeBmpFile(inconsistent)),
         "An error occurred while reading the image file."},
        {Write("png.bmp", MakeBmpFile(withType)), "Attempted to load an unknown image format."},
        {Write("bomb.bmp", MakeBmpFile(bomb)), "Insufficient memory to load image."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Must come before the DIB, as the constructor loads the file and shows the message.
        win::MessageBoxRecorder boxes;
        const DIB dib(c.path.c_str());
        EXPECT_TRUE(dib.IsEmpty());
        EXPECT_EQ(dib.DIBWidth(), 0);
        EXPECT_EQ(dib.CreateDIBPalette(), nullptr);
        // An ASSERT, because the next line reads the first box and there would be none to read if
        // the count were 0.
        ASSERT_EQ(boxes.Count(), 1u);
        const auto box = boxes.Boxes()[0];
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "Image Error");
        EXPECT_EQ(box.type, MB_ICONHAND | MB_OK);
        // The wait cursor has to be released on the failing paths too; a leftover level would keep
        // the hourglass on screen.
        EXPECT_EQ(clydib::WaitCursorDepth(), 0);
    }
}

// CreateDIBPalette copies the colour table into a GDI palette and returns null when there is no
// table. That null is a normal result, so no message may appear.
TEST_F(DIBTest, PaletteOnlyForBitmapsWithAColourTable) {
    BmpLayout layout;
    layout.width = 2;
    layout.height = 1;
    layout.bitCount = 8;
    layout.clrUsed = 3;
    layout.palette = {Quad(10, 20, 30), Quad(40, 50, 60), Quad(70, 80, 90)};
    layout.bits = PackRows(2, 1, 8, [](int x, int) { return x; });
    win::MessageBoxRecorder boxes;
    const DIB indexed(Write("indexed.bmp", MakeBmpFile(layout)).c_str());
    HPALETTE palette = indexed.CreateDIBPalette();
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY entries[3];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 3, entries), 3u);
    // A file entry stores blue first and a PALETTEENTRY red first. The unequal values 40, 50 and
    // 60 would reveal channels copied without reordering.
    EXPECT_EQ(entries[1].peRed, 40);
    EXPECT_EQ(entries[1].peGreen, 50);
    EXPECT_EQ(entries[1].peBlue, 60);
    EXPECT_EQ(entries[2].peFlags, 0);
    // The caller owns the palette it gets from CreateDIBPalette.
    DeleteObject(palette);

    const DIB trueColour(PatternFile("true.bmp", 2, 2).c_str());
    EXPECT_EQ(trueColour.CreateDIBPalette(), nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
}

// Turns the DIB into a device bitmap and copies that to a surface through a memory DC, so the
// picture is checked without DIBPaint being involved.
TEST_F(DIBTest, DeviceBitmapHoldsThePicture) {
    const DIB dib(PatternFile("ddb.bmp", 5, 3).c_str());
    HBITMAP bitmap = dib.DIBToBitmap(nullptr);
    ASSERT_NE(bitmap, nullptr);
    Surface surface(5, 3);
    HDC memory = CreateCompatibleDC(surface.Handle());
    HBITMAP previous = SelectObject(memory, bitmap);
    BitBlt(surface.Handle(), 0, 0, 5, 3, memory, 0, 0, SRCCOPY);
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a DC.
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(surface.Pixel(x, y), Pattern(x, y)) << x << "," << y;
        }
    }
    const DIB empty(static_cast<HBITMAP>(nullptr), nullptr);
    EXPECT_EQ(empty.DIBToBitmap(nullptr), nullptr);
}

// Compares source and destination sizes in three ways: whole picture unscaled, part of it
// unscaled, and whole picture doubled. Rectangles exclude their right and bottom edges.
TEST_F(DIBTest, PaintSetsAtTheSameSizeAndStretchesOtherwise) {
    const DIB dib(PatternFile("paint.bmp", 4, 3).c_str());
    {
        // The same size: the picture lands pixel for pixel at the destination.
        Surface surface(10, 10);
        // 4 wide and 3 high, the same as the source, so no stretching takes place.
        const RECT dest{2, 3, 6, 6};
        const RECT src{0, 0, 4, 3};
        dib.DIBPaint(surface.Handle(), &dest, &src, nullptr);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(surface.Pixel(2 + x, 3 + y), Pattern(x, y)) << x << "," << y;
            }
        }
        // Columns 1 and 6 are just outside the destination, which covers 2 to 5, and must keep the
        // starting colour.
        EXPECT_EQ(surface.Pixel(1, 3), Rgb(1, 2, 3));
        EXPECT_EQ(surface.Pixel(6, 3), Rgb(1, 2, 3));
    }
    {
        // Part of the picture at the same size: rows count from the top.
        Surface surface(10, 10);
        const RECT dest{0, 0, 2, 2};
        // Picture rows 1 and 2 from the top are the lowest two of three, so in bottom-up memory
        // they begin at row 3 - 3 = 0. Using the top value 1 unchanged would pick other rows.
        const RECT src{1, 1, 3, 3};
        dib.DIBPaint(surface.Handle(), &dest, &src, nullptr);
        EXPECT_EQ(surface.Pixel(0, 0), Pattern(1, 1));
        EXPECT_EQ(surface.Pixel(1, 1), Pattern(2, 2));
    }
    {
        // Twice the size: every picture pixel covers 2 x 2.
        Surface surface(10, 10);
        const RECT dest{0, 0, 8, 6};
        const RECT src{0, 0, 4, 3};
        dib.DIBPaint(surface.Handle(), &dest, &src, nullptr);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Samples the lower right pixel of each 2 x 2 block. Picture pixel (3, 2) is read
                // at (7, 5), the last one inside the destination.
                EXPECT_EQ(surface.Pixel(2 * x + 1, 2 * y + 1), Pattern(x, y)) << x << "," << y;
            }
        }
        EXPECT_EQ(surface.Pixel(8, 0), Rgb(1, 2, 3));
    }
    {
        // An empty DIB draws nothing.
        Surface surface(4, 4);
        const DIB empty(static_cast<HBITMAP>(nullptr), nullptr);
        const RECT r{0, 0, 4, 4};
        empty.DIBPaint(surface.Handle(), &r, &r, nullptr);
        EXPECT_EQ(surface.Pixel(0, 0), Rgb(1, 2, 3));
    }
}

// Paints one marked pixel on a background of value 0 at each depth, to check how pixels are found
// within a row and how their values become colours.
TEST_F(DIBTest, EveryDepthPaintsItsColours) {
    const std::vector<RGBQUAD> two = {Quad(10, 200, 30), Quad(250, 240, 5)};
    std::vector<RGBQUAD> sixteen = GreyPalette(16);
    // One coloured entry in the grey ramp, with unequal channels, proves that the file's own table
    // is used.
    sixteen[9] = Quad(90, 0, 180);
    std::vector<RGBQUAD> many = GreyPalette(256);
    many[200] = Quad(7, 77, 177);
    struct Case {
        WORD bits;
        std::vector<RGBQUAD> palette;
        std::uint32_t marked; // the value of the marked pixel
        std::uint32_t colour; // its colour
    };
    const std::vector<Case> cases = {
        {1, two, 1, Rgb(250, 240, 5)},
        {4, sixteen, 9, Rgb(90, 0, 180)},
        {8, many, 200, Rgb(7, 77, 177)},
        {24, {}, Rgb(11, 22, 33), Rgb(11, 22, 33)},
        {32, {}, Rgb(44, 55, 66), Rgb(44, 55, 66)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        BmpLayout layout;
        // At this width column 9 falls in the second byte of a 1-bit row and in the low nibble at
        // 4 bits, so bit and nibble positions are tested as well.
        layout.width = 11;
        layout.height = 3;
        layout.bitCount = c.bits;
        layout.palette = c.palette;
        // Marked: the pixel at (9, 0) on screen, the top file row.
        layout.bits = PackRows(11, 3, c.bits,
                               [&](int x, int row) { return x == 9 && row == 2 ? c.marked : 0u; });
        const DIB dib(Write("depth-paint.bmp", MakeBmpFile(layout)).c_str());
        Surface surface(11, 3);
        const RECT r{0, 0, 11, 3};
        dib.DIBPaint(surface.Handle(), &r, &r, nullptr);
        // Value 0 means entry 0 of the table, which for 1 bit is (10, 200, 30) and not black.
        const std::uint32_t zero =
            c.bits <= 8 ? Rgb(c.palette[0].rgbRed, c.palette[0].rgbGreen, c.palette[0].rgbBlue)
                        : 0u;
        EXPECT_EQ(surface.Pixel(9, 0), c.colour);
        EXPECT_EQ(surface.Pixel(8, 0), zero);
        EXPECT_EQ(surface.Pixel(9, 2), zero);
    }
}

// Paints with the DIB's own palette passed in, where the tests above pass null. The colours must
// come out the same as in the file.
TEST_F(DIBTest, PalettedPicturesPaintWithTheirColours) {
    BmpLayout layout;
    layout.width = 3;
    layout.height = 2;
    layout.bitCount = 4;
    layout.palette = GreyPalette(16);
    layout.palette[7] = Quad(200, 10, 20);
    // File row 1 is the top one of two, so the marked pixel appears at (2, 0).
    layout.bits = PackRows(3, 2, 4, [](int x, int row) { return row == 1 && x == 2 ? 7u : 0u; });
    const DIB dib(Write("paletted.bmp", MakeBmpFile(layout)).c_str());
    HPALETTE palette = dib.CreateDIBPalette();
    Surface surface(3, 2);
    const RECT r{0, 0, 3, 2};
    // The palette is deleted after this call, once painting no longer needs it.
    dib.DIBPaint(surface.Handle(), &r, &r, palette);
    EXPECT_EQ(surface.Pixel(2, 0), Rgb(200, 10, 20));
    EXPECT_EQ(surface.Pixel(0, 0), Rgb(0, 0, 0));
    DeleteObject(palette);
}

// Tries the remaining ways to draw the same picture: DIBCopy, DDBPaint from a device bitmap, and
// SetDIBitsPaint.
TEST_F(DIBTest, CopyAndDeviceBitmapPaths) {
    const DIB dib(PatternFile("copy.bmp", 4, 4).c_str());
    {
        // DIBCopy: unstretched, from the source rectangle's top-left corner.
        Surface surface(8, 8);
        const RECT dest{1, 1, 3, 3};
        const RECT src{2, 1, 4, 3};
        dib.DIBCopy(surface.Handle(), &dest, &src, nullptr);
        // Destination (1, 1) shows source (2, 1), and one step further along both axes shows (3,
        // 2). Pixel (3, 3) lies on the excluded edge and stays untouched.
        EXPECT_EQ(surface.Pixel(1, 1), Pattern(2, 1));
        EXPECT_EQ(surface.Pixel(2, 2), Pattern(3, 2));
        EXPECT_EQ(surface.Pixel(3, 3), Rgb(1, 2, 3));
    }
    {
        // DDBPaint: copied at the same size, stretched otherwise.
        HBITMAP bitmap = dib.DIBToBitmap(nullptr);
        Surface same(8, 8);
        const RECT whole{0, 0, 4, 4};
        dib.DDBPaint(same.Handle(), &whole, bitmap, &whole, nullptr);
        EXPECT_EQ(same.Pixel(3, 0), Pattern(3, 0));
        Surface stretched(8, 8);
        const RECT twice{0, 0, 8, 8};
        dib.DDBPaint(stretched.Handle(), &twice, bitmap, &whole, nullptr);
        // At twice the size, surface column 7 comes from picture column 7 / 2 = 3 and row 1 from
        // row 0. The next check does the same for the opposite corner.
        EXPECT_EQ(stretched.Pixel(7, 1), Pattern(3, 0));
        EXPECT_EQ(stretched.Pixel(1, 7), Pattern(0, 3));
        DeleteObject(bitmap);
    }
    {
        Surface surface(8, 8);
        const RECT whole{0, 0, 4, 4};
        // SetDIBitsPaint must get through without a message, so the boxes are counted before the
        // pixels are compared.
        win::MessageBoxRecorder boxes;
        dib.SetDIBitsPaint(surface.Handle(), &whole, &whole, nullptr);
        EXPECT_EQ(boxes.Count(), 0u);
        EXPECT_EQ(surface.Pixel(0, 3), Pattern(0, 3));
        EXPECT_EQ(surface.Pixel(3, 3), Pattern(3, 3));
    }
}

// Builds a DIB from a device bitmap. Depths of 1 and 8 bits are kept, while 16 and 32 bits are
// stored as 24.
TEST_F(DIBTest, CapturesDeviceBitmapsOfEveryDepth) {
    struct Case {
        UINT bits;
        // Bit count expected in the captured DIB.
        WORD dibBits;
    };
    for (const auto& c : std::vector<Case>{{1, 1}, {8, 8}, {16, 24}, {24, 24}, {32, 24}}) {
        SCOPED_TRACE(c.bits);
        // A 3 x 2 bitmap, black but for a white top-left pixel.
        const int stride = ((3 * static_cast<int>(c.bits) + 15) / 16) * 2;
        // CreateBitmap expects rows padded to 2 bytes, whereas DIB rows are padded to 4. At 24
        // bits the stride is (72 + 15) / 16 * 2 = 10 bytes, against 12 in the DIB, so the capture
        // cannot take the rows over as they are.
        std::vector<BYTE> bits(static_cast<std::size_t>(stride) * 2, 0);
        if (c.bits == 1) {
            // The highest bit of a byte is the leftmost pixel.
            bits[0] = 0x80;
        } else {
            // Fills the bytes of one pixel, which is the first of the top row: 3 bytes at 24 bits,
            // 2 at 16.
            std::memset(bits.data(), 0xFF, (c.bits + 7) / 8);
        }
        HBITMAP bitmap = CreateBitmap(3, 2, 1, c.bits, bits.data());
        ASSERT_NE(bitmap, nullptr);
        const DIB dib(bitmap, nullptr);
        // Deleted before the checks, so the DIB must hold its own copy of the picture.
        DeleteObject(bitmap);
        ASSERT_FALSE(dib.IsEmpty());
        EXPECT_EQ(dib.DIBWidth(), 3);
        EXPECT_EQ(dib.DIBHeight(), 2);
        const char* block = nullptr;
        const BITMAPINFOHEADER* header = HeaderOf(dib, block);
        EXPECT_EQ(header->biBitCount, c.dibBits);
        // The image size is filled in and counts padded rows: 2 * 12 = 24 bytes at 24 bits and 2 *
        // 4 = 8 at 1 bit.
        EXPECT_EQ(header->biSizeImage, 2 * DibRowBytes(3, c.dibBits));
        // Both pixels are read while the block is still locked; after the unlock the pointer may
        // not be used.
        const std::uint32_t topLeft = PackedPixel(reinterpret_cast<const BYTE*>(block), 0, 0);
        const std::uint32_t other = PackedPixel(reinterpret_cast<const BYTE*>(block), 2, 1);
        GlobalUnlock(dib.GetHandle());
        if (c.bits != 8) { // 8-bit device colours depend on the device's palette
            EXPECT_EQ(topLeft, Rgb(255, 255, 255));
            EXPECT_EQ(other, Rgb(0, 0, 0));
        }
    }
    const DIB none(static_cast<HBITMAP>(nullptr), nullptr);
    EXPECT_TRUE(none.IsEmpty());
}

// Nested calls of WaitCursor(true) count up, and the cursor comes back when as many calls with
// false have been made. This lets a long operation call another one without losing the hourglass
// halfway.
TEST_F(DIBTest, WaitCursorNests) {
    // Kept as a base, since the checks compare changes in the show count and not its absolute
    // value.
    const int shown = win::CursorShowCount();
    HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_ARROW));
    clydib::WaitCursor(true);
    clydib::WaitCursor(true);
    // 32514 is the system's wait cursor and 32512 the arrow.
    EXPECT_EQ(win::CursorId(GetCursor()), 32514);
    // Two calls raise the show count by one, so it changes at the outermost level and not at each
    // nested call.
    EXPECT_EQ(win::CursorShowCount(), shown + 1);
    clydib::WaitCursor(false);
    EXPECT_EQ(win::CursorId(GetCursor()), 32514);
    clydib::WaitCursor(false);
    // The second release ends the nesting and brings back the arrow that was set before the first
    // call.
    EXPECT_EQ(win::CursorId(GetCursor()), 32512);
    EXPECT_EQ(win::CursorShowCount(), shown);
    // One release too many must do nothing: the show count stays as it was and the depth stays at
    // 0, so the next wait still starts from a correct base.
    clydib::WaitCursor(false);
    EXPECT_EQ(win::CursorShowCount(), shown);
    EXPECT_EQ(clydib::WaitCursorDepth(), 0);
    // Puts back the cursor from before the test, as it is shared with the tests that follow.
    SetCursor(before);
}
