/*
 * These tests fill a resource module with strings, bitmaps and raw data, then read them back
 * through both the module's own look-ups and the Windows calls that take its handle. Bitmaps go in
 * as whole files and come out as an info header followed directly by the bits. Strings and data
 * are found by number, and data also by a type that is a number or a name. Lazy entries hold a
 * maker that runs at the first look-up, so several tests count its runs.
 */
#include "platform/win/Resources.h"
#include "platform/win/WinGdiTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A 2 x 1 bitmap file of 24 bits, with `gap` unused bytes before the bits.
std::vector<BYTE> BitmapFile(std::size_t gap) {
    // One row of two 24-bit pixels takes 6 bytes and is padded to 8, because bitmap rows end on a
    // four-byte boundary.
    BITMAPINFOHEADER info;
    info.biSize = sizeof info;
    info.biWidth = 2;
    info.biHeight = 1;
    info.biPlanes = 1;
    info.biBitCount = 24;
    BITMAPFILEHEADER file;
    file.bfType = kBitmapFileType;
    // The offset counts from the start of the file: 14 + 40 = 54 without a gap, and 64 with a gap
    // of 10.
    file.bfOffBits = static_cast<DWORD>(kBitmapFileHeaderSize + sizeof info + gap);
    // The filler 0xEE shows up in the gap, so a reader that ignores the offset finds 0xEE where
    // the first pixel byte, 1, should be.
    std::vector<BYTE> bytes(file.bfOffBits + 8, 0xEE);
    file.bfSize = static_cast<DWORD>(bytes.size());
    WriteBitmapFileHeader(file, bytes.data());
    std::memcpy(bytes.data() + kBitmapFileHeaderSize, &info, sizeof info);
    const BYTE pixels[8] = {1, 2, 3, 4, 5, 6, 0, 0};
    std::memcpy(bytes.data() + file.bfOffBits, pixels, sizeof pixels);
    return bytes;
}

} // namespace

TEST(ResourcesTest, StringsLoadByNumberAndUnknownOnesAreEmpty) {
    win::ResourceModule module("TEST");
    // The second text holds a byte above 0x7F, which has to come back unchanged and count as one
    // character.
    module.AddStrings({{32208, "Image Error"}, {1178, "\xB5V"}});
    char buffer[64];
    EXPECT_EQ(LoadString(module.Handle(), 32208, buffer, sizeof buffer), 11);
    EXPECT_STREQ(buffer, "Image Error");
    EXPECT_EQ(LoadString(module.Handle(), 1178, buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "\xB5V");
    EXPECT_EQ(LoadString(module.Handle(), 99, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(module.FindString(99).has_value());
    // A buffer of 6 holds five characters and the terminator, and the result counts only the
    // characters.
    EXPECT_EQ(LoadString(module.Handle(), 32208, buffer, 6), 5); // cut to the buffer
    EXPECT_STREQ(buffer, "Image");
}

TEST(ResourcesTest, BitmapsKeepTheBitsWhereTheFileHeaderSaysTheyAre) {
    win::ResourceModule module("TEST");
    // The temporary file bytes are gone after this statement, so the look-up below can only
    // succeed on a copy.
    ASSERT_TRUE(module.AddBitmapFile(7, BitmapFile(0).data(), BitmapFile(0).size()));
    const std::vector<BYTE> withGap = BitmapFile(10);
    ASSERT_TRUE(module.AddBitmapFile(8, withGap.data(), withGap.size()));
    for (UINT id : {7u, 8u}) {
        const auto* dib = module.FindBitmap(id);
        ASSERT_NE(dib, nullptr);
        // The 14 header bytes and the gap are dropped: both files give 40 + 8 = 48 bytes, with the
        // pixels right after the info header.
        ASSERT_EQ(dib->size(), sizeof(BITMAPINFOHEADER) + 8);
        EXPECT_EQ((*dib)[sizeof(BITMAPINFOHEADER)], 1);
        EXPECT_EQ((*dib)[sizeof(BITMAPINFOHEADER) + 5], 6);
    }
    std::vector<BYTE> notBitmap = BitmapFile(0);
    notBitmap[0] = 'X';
    EXPECT_FALSE(module.AddBitmapFile(9, notBitmap.data(), notBitmap.size()));
    std::vector<BYTE> truncated = BitmapFile(0);
    // The header still states 62 bytes with the bits at 54, but only 58 bytes remain, half of the
    // row.
    truncated.resize(truncated.size() - 4);
    EXPECT_FALSE(module.AddBitmapFile(10, truncated.data(), truncated.size()));
    EXPECT_EQ(module.FindBitmap(9), nullptr);
}

TEST(ResourcesTest, LazyBitmapsAreMadeOnceAtTheFirstLookUpAndCheckedLikeOthers) {
    win::ResourceModule module("TEST");
    int made = 0;
    // The counter is captured by reference, so it has to outlive the module's use of the maker.
    module.AddLazyBitmapFile(7, [&made] {
        ++made;
        return BitmapFile(10);
    });
    module.AddLazyBitmapFile(9, [] {
        std::vector<BYTE> notBitmap = BitmapFile(0);
        notBitmap[0] = 'X';
        return notBitmap;
    });
    module.AddLazyBitmapFile(11, [] { return BitmapFile(0); });
    // Number 11 already has a waiting maker; this file, four bytes short, must be refused without
    // disturbing it.
    EXPECT_FALSE(module.AddBitmapFile(11, BitmapFile(0).data(), BitmapFile(0).size() - 4));
    EXPECT_EQ(made, 0) << "registering draws nothing";
    const auto* dib = module.FindBitmap(7);
    ASSERT_NE(dib, nullptr);
    ASSERT_EQ(dib->size(), sizeof(BITMAPINFOHEADER) + 8);
    EXPECT_EQ((*dib)[sizeof(BITMAPINFOHEADER)], 1);
    EXPECT_EQ((*dib)[sizeof(BITMAPINFOHEADER) + 5], 6);
    // The same address means the made bitmap is kept, not built again.
    EXPECT_EQ(module.FindBitmap(7), dib);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(module.FindBitmap(9), nullptr) << "made bytes that are no bitmap leave none";
    EXPECT_EQ(module.FindBitmap(9), nullptr);
    // A bitmap added over a waiting one takes its place.
    module.AddLazyBitmapFile(12, [] {
        // The maker reports a failure if it runs at all, so the test needs no counter for number
        // 12.
        ADD_FAILURE() << "replaced, never made";
        return std::vector<BYTE>{};
    });
    const std::vector<BYTE> withGap = BitmapFile(10);
    ASSERT_TRUE(module.AddBitmapFile(12, withGap.data(), withGap.size()));
    ASSERT_NE(module.FindBitmap(12), nullptr);
    EXPECT_NE(module.FindBitmap(11), nullptr) << "a refused file leaves the waiting bitmap";
}

TEST(ResourcesTest, RemovedRawDataIsNotFoundButEarlierHandlesStayReadable) {
    win::ResourceModule module("TEST");
    const char text[] = "model";
    // The size includes the terminating zero, 6 bytes for "model", which lets the bytes be
    // compared as a string below.
    module.AddData(10, 19, text, sizeof text);
    HRSRC found = FindResource(module.Handle(), MAKEINTRESOURCE(19), RT_RCDATA);
    ASSERT_NE(found, nullptr);
    // The handle was taken before the removal; only new look-ups may fail, while this one still
    // has to give its size and bytes.
    module.RemoveData(10, 19);
    EXPECT_EQ(FindResource(module.Handle(), MAKEINTRESOURCE(19), RT_RCDATA), nullptr);
    EXPECT_EQ(module.FindData(10, 19), nullptr);
    EXPECT_EQ(SizeofResource(module.Handle(), found), sizeof text);
    EXPECT_STREQ(static_cast<const char*>(LockResource(LoadResource(module.Handle(), found))), "model");
    module.RemoveData(10, 20); // nothing there: nothing happens
}

TEST(ResourcesTest, RawDataOfANamedTypeIsFoundByNameWithoutRegardToCase) {
    win::ResourceModule module("TEST");
    module.AddData("WAVE", 92, std::vector<BYTE>{1, 2, 3});
    // Both entries share number 92 and differ in length, 3 bytes against 1, so the size tells
    // which one a look-up found.
    module.AddData(10, 92, std::vector<BYTE>{9});
    HRSRC wave = FindResource(module.Handle(), MAKEINTRESOURCE(92), "wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(SizeofResource(module.Handle(), wave), 3u);
    // The numbered type of the same number is another resource.
    HRSRC data = FindResource(module.Handle(), MAKEINTRESOURCE(92), RT_RCDATA);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(SizeofResource(module.Handle(), data), 1u);
    EXPECT_EQ(FindResource(module.Handle(), MAKEINTRESOURCE(93), "WAVE"), nullptr);
    EXPECT_EQ(FindResource(module.Handle(), MAKEINTRESOURCE(92), "AVI"), nullptr);
    module.RemoveData("Wave", 92);
    EXPECT_EQ(FindResource(module.Handle(), MAKEINTRESOURCE(92), "WAVE"), nullptr);
    EXPECT_EQ(SizeofResource(module.Handle(), wave), 3u) << "a handle found before stays readable";
}

TEST(ResourcesTest, LazyDataIsMadeOnceAtTheFirstLookUp) {
    win::ResourceModule module("TEST");
    int made = 0;
    module.AddLazyData("WAVE", 9000, [&made] {
        ++made;
        return std::vector<BYTE>{7, 7};
    });
    // This maker looks up another lazy entry, so the module has to allow a look-up while one is
    // still in progress.
    module.AddLazyData(10, 9010, [&module] {
        // A maker may look up other resources of its module.
        const std::vector<BYTE>* other = module.FindData("WAVE", 9000);
        return other ? *other : std::vector<BYTE>{};
    });
    EXPECT_EQ(made, 0) << "registering makes nothing";
    HRSRC first = FindResource(module.Handle(), MAKEINTRESOURCE(9000), "WAVE");
    HRSRC again = FindResource(module.Handle(), MAKEINTRESOURCE(9000), "WAVE");
    EXPECT_EQ(first, again);
    EXPECT_EQ(made, 1);
    // Entry 9000 was made by the look-ups above, so the nested one returns the stored bytes and
    // the count stays at 1.
    const std::vector<BYTE>* copied = module.FindData(10, 9010);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(*copied, (std::vector<BYTE>{7, 7}));
    EXPECT_EQ(made, 1);
}
