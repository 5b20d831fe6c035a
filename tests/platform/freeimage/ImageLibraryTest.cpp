// The image library is loaded by the first picture made, read or written,
// not with the program: a process that has touched no picture has none of
// the format libraries in it. A library that cannot be loaded is named with
// the loader's reason.
//
// A program of its own, so that no other test has made a picture first.

#include "platform/freeimage/ImageLibrary.h"
#include "platform/freeimage/FreeImageHeaders.h"

#include "tests/support/LoadedObjects.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ImageLibraryTest, TheFirstPictureLoadsTheLibraryAndItsFormats) {
    EXPECT_FALSE(calytest::IsLoaded("libfreeimage."));
    EXPECT_FALSE(calytest::IsLoaded("libjpeg"));
    EXPECT_FALSE(calytest::IsLoaded("libOpenEXR"));
    EXPECT_FALSE(freeimage::ImageLibraryLoaded());
    // An empty FreeImagePlus image needs no library function.
    fipImage picture;
    EXPECT_FALSE(picture.isValid());
    EXPECT_FALSE(calytest::IsLoaded("libfreeimage."));

    // Made, written as PNG and read back through the forwarders.
    ASSERT_TRUE(picture.setSize(FIT_BITMAP, 3, 2, 24));
    BYTE* corner = picture.getScanLine(1) + 2 * 3;
    corner[FI_RGBA_RED] = 200;
    corner[FI_RGBA_GREEN] = 100;
    corner[FI_RGBA_BLUE] = 50;
    EXPECT_TRUE(freeimage::ImageLibraryLoaded());
    EXPECT_TRUE(calytest::IsLoaded("libfreeimage."));
    fipMemoryIO memory;
    ASSERT_TRUE(picture.saveToMemory(FIF_PNG, memory));
    ASSERT_TRUE(memory.seek(0, SEEK_SET));
    EXPECT_EQ(memory.getFileType(), FIF_PNG);
    fipImage read;
    ASSERT_TRUE(read.loadFromMemory(memory));
    ASSERT_EQ(read.getWidth(), 3u);
    ASSERT_EQ(read.getHeight(), 2u);
    ASSERT_EQ(read.getBitsPerPixel(), 24u);
    const BYTE* readCorner = read.getScanLine(1) + 2 * 3;
    EXPECT_EQ(readCorner[FI_RGBA_RED], 200);
    EXPECT_EQ(readCorner[FI_RGBA_GREEN], 100);
    EXPECT_EQ(readCorner[FI_RGBA_BLUE], 50);
    EXPECT_TRUE(freeimage::ImageLibraryError().empty());
}

TEST(ImageLibraryTest, ALibraryThatCannotBeLoadedIsNamedWithTheLoadersReason) {
    std::string error;
    EXPECT_EQ(freeimage::OpenImageLibrary("libcalyra-missing-image-library.so.3", error), nullptr);
    EXPECT_NE(error.find("The image library libcalyra-missing-image-library.so.3 could not be "
                         "loaded: "),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("cannot open shared object file"), std::string::npos) << error;
}

TEST(ImageLibraryTest, AFunctionTheLibraryLacksIsRefusedByName) {
    try {
        freeimage::ImageLibraryEntry("FreeImage_NoSuchFunction");
        ADD_FAILURE() << "no exception";
    } catch (const freeimage::EImageLibraryError& e) {
        EXPECT_STREQ(e.what(),
                     "The image library libfreeimage.so.3 has no FreeImage_NoSuchFunction");
    }
}

} // namespace
