// Picture files from outside are loaded only when the size their header
// gives is within bounds: a few header bytes must never make the decoder
// take gigabytes.

#include "platform/freeimage/PictureFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Gives each test an empty place for its files and removes it afterwards, so that a file left by
// one test cannot affect the next.
class PictureFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("calyra-picture-file-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (folder_ / name).string();
        // The stream closes when the function returns, so the bytes are in the file before the
        // caller opens the path.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // A width × height picture saved by the library itself in `format`.
    std::string Save(const std::string& name, FREE_IMAGE_FORMAT format, int width, int height,
                     int bpp) {
        const std::string path = (folder_ / name).string();
        FIBITMAP* bitmap = FreeImage_Allocate(width, height, bpp);
        // `EXPECT_TRUE` rather than `ASSERT_TRUE`, because the asserting form returns without a
        // value and this function returns a path. The pixels are left as allocated, since the
        // tests look only at format and size.
        EXPECT_TRUE(FreeImage_Save(format, bitmap, path.c_str(), 0));
        FreeImage_Unload(bitmap);
        return path;
    }

    std::filesystem::path folder_;
};

// A TGA header (no signature) claiming 26740 × 28261 pixels of 32 bits.
const std::vector<std::uint8_t> kHugeTga = {0x47, 0x00, 0x01, 0x47, 0x39, 0x61, 0x20, 0x61,
                                            0x6e, 0x64, 0xd3, 0x20, 0x74, 0x68, 0x65, 0x6e,
                                            0x20, 0x6e, 0x6f, 0x74, 0x68, 0x69, 0x6e, 0x67};

// A GIF whose screen and first image are 65535 × 65535.
const std::vector<std::uint8_t> kHugeGif = {
    'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00,
    0x21, 0xF9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, // a graphic control extension
    0x2C, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x02, 0x00, 0x3B};

TEST_F(PictureFileTest, PicturesWithinTheBoundLoad) {
    struct Case {
        const char* name;
        FREE_IMAGE_FORMAT format;
        int bpp;
    };
    // GIF stores palette indices, so it is saved from 8 bits while the others use 24. No limit is
    // passed to `LoadPictureFile`, so its default one applies.
    for (const Case& c : {Case{"a.bmp", FIF_BMP, 24}, Case{"a.png", FIF_PNG, 24},
                          Case{"a.jpg", FIF_JPEG, 24}, Case{"a.tif", FIF_TIFF, 24},
                          Case{"a.gif", FIF_GIF, 8}}) {
        SCOPED_TRACE(c.name);
        const std::string path = Save(c.name, c.format, 40, 30, c.bpp);
        EXPECT_EQ(freeimage::PictureFileFormat(path.c_str()), c.format);
        fipImage picture;
        ASSERT_TRUE(freeimage::LoadPictureFile(path.c_str(), picture));
        EXPECT_EQ(picture.getWidth(), 40u);
        EXPECT_EQ(picture.getHeight(), 30u);
    }
}

TEST_F(PictureFileTest, TheBoundComesFromTheHeader) {
    const std::string path = Save("b.bmp", FIF_BMP, 100, 100, 24);
    // A hundred pixels of 3 bytes make 300 bytes a row, times 100 rows. That is a multiple of
    // four, so row padding does not enter into it.
    EXPECT_EQ(freeimage::PicturePixelBytes(path.c_str(), FIF_BMP), 30000u);
    fipImage picture;
    // One byte under the need is refused and the exact need is accepted below, so the limit is
    // inclusive.
    EXPECT_FALSE(freeimage::LoadPictureFile(path.c_str(), picture, 29999));
    EXPECT_FALSE(picture.isValid());
    EXPECT_TRUE(freeimage::LoadPictureFile(path.c_str(), picture, 30000));
}

TEST_F(PictureFileTest, HugeHeadersAreRefusedBeforeAnyPixelIsRead) {
    // The file name does not point to TGA, so the format has to come from the content.
    const std::string tga = Write("IMG.tmp", kHugeTga);
    EXPECT_EQ(freeimage::PictureFileFormat(tga.c_str()), FIF_TARGA);
    // The 64-bit factor makes the whole product 64-bit. It is 3,022,796,560 bytes here, past a
    // signed 32-bit number, and 17,179,344,900 for the GIF below, past an unsigned one.
    EXPECT_EQ(freeimage::PicturePixelBytes(tga.c_str(), FIF_TARGA),
              std::uint64_t{4} * 26740 * 28261);
    const std::string gif = Write("huge.gif", kHugeGif);
    EXPECT_EQ(freeimage::PicturePixelBytes(gif.c_str(), FIF_GIF),
              std::uint64_t{4} * 65535 * 65535);
    for (const std::string& path : {tga, gif}) {
        fipImage picture;
        EXPECT_FALSE(freeimage::LoadPictureFile(path.c_str(), picture));
        // The loader that returns a bare bitmap must keep the same bound and reports refusal as
        // null.
        EXPECT_EQ(freeimage::LoadPictureBitmap(path.c_str()), nullptr);
    }
}

TEST_F(PictureFileTest, NoPictureAndDamagedGifsAreRefused) {
    // A GIF's signature and screen description take 13 bytes, so the second file stops after 10.
    // The third is complete up to there but goes straight to the end marker without an image. The
    // last announces a block of 0x7F = 127 bytes with nothing behind it.
    const std::vector<std::vector<std::uint8_t>> files = {
        {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't'},
        {'G', 'I', 'F', '8', '9', 'a', 0x10, 0x00, 0x10, 0x00}, // cut in the header
        {'G', 'I', 'F', '8', '9', 'a', 0x10, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x3B},
        {'G', 'I', 'F', '8', '9', 'a', 0x10, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x21, 0x01,
         0x7F}, // an extension running past the end
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        // The plain text gets a .gif name as well, so the extension alone must not make a file
        // count as a picture.
        const std::string path = Write("bad" + std::to_string(i) + ".gif", files[i]);
        fipImage picture;
        EXPECT_FALSE(freeimage::LoadPictureFile(path.c_str(), picture));
    }
}

} // namespace
