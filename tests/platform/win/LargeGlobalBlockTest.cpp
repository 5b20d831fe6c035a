// Large global blocks (recording buffers) are laid out for huge pages: they
// must behave as any other block, kept whole by a resize, zero-filled when
// asked, refused when too large.

#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t Big = (std::size_t{9} << 20) + 12345; // not a whole number of pages

TEST(LargeGlobalBlockTest, HoldsItsBytesThroughAResize) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, Big);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), Big);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (std::size_t i = 0; i < Big; i += 4093)
        bytes[i] = static_cast<unsigned char>(i % 251);
    bytes[Big - 1] = 0x5A;
    GlobalUnlock(block);

    ASSERT_EQ(GlobalReAlloc(block, Big * 2, GMEM_ZEROINIT), block);
    bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (std::size_t i = 0; i < Big; i += 4093)
        ASSERT_EQ(bytes[i], static_cast<unsigned char>(i % 251)) << i;
    EXPECT_EQ(bytes[Big - 1], 0x5A);
    EXPECT_EQ(bytes[Big], 0);
    EXPECT_EQ(bytes[2 * Big - 1], 0);
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(LargeGlobalBlockTest, ZeroFilledWhenAskedAndRefusedWhenImpossible) {
    HGLOBAL block = GlobalAlloc(GHND, Big);
    ASSERT_NE(block, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (std::size_t i = 0; i < Big; i += 4096)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[Big - 1], 0);
    GlobalUnlock(block);
    GlobalFree(block);

    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_MAX - 4096), nullptr);
}

} // namespace
