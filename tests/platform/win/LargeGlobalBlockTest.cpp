// Large global blocks (recording buffers) are laid out for huge pages: they
// must behave as any other block, kept whole by a resize, zero-filled when
// asked, refused when too large. The memory of a freed one is reused by the
// next that fits it, which then never shows what the freed block held.

#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t Big = (std::size_t{9} << 20) + 12345; // not a whole number of pages
// A minute's recording: the smallest blocks laid out for huge pages.
constexpr std::size_t Minute = (std::size_t{1} << 20) + 300000;

TEST(LargeGlobalBlockTest, HoldsItsBytesThroughAResize) {
    for (const std::size_t size : {Minute, Big}) {
        SCOPED_TRACE(size);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(GlobalSize(block), size);
        auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % (std::size_t{2} << 20), 0u)
            << "not laid out on huge pages";
        for (std::size_t i = 0; i < size; i += 4093)
            bytes[i] = static_cast<unsigned char>(i % 251);
        bytes[size - 1] = 0x5A;
        GlobalUnlock(block);

        ASSERT_EQ(GlobalReAlloc(block, size * 2, GMEM_ZEROINIT), block);
        bytes = static_cast<unsigned char*>(GlobalLock(block));
        ASSERT_NE(bytes, nullptr);
        for (std::size_t i = 0; i < size; i += 4093)
            ASSERT_EQ(bytes[i], static_cast<unsigned char>(i % 251)) << i;
        EXPECT_EQ(bytes[size - 1], 0x5A);
        EXPECT_EQ(bytes[size], 0);
        EXPECT_EQ(bytes[2 * size - 1], 0);
        GlobalUnlock(block);
        EXPECT_EQ(GlobalFree(block), nullptr);
    }
}

TEST(LargeGlobalBlockTest, ZeroFilledWhenAskedAndRefusedWhenImpossible) {
    for (const std::size_t size : {Minute, Big}) {
        SCOPED_TRACE(size);
        HGLOBAL block = GlobalAlloc(GHND, size);
        ASSERT_NE(block, nullptr);
        const auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
        ASSERT_NE(bytes, nullptr);
        for (std::size_t i = 0; i < size; i += 4096)
            ASSERT_EQ(bytes[i], 0) << i;
        EXPECT_EQ(bytes[size - 1], 0);
        GlobalUnlock(block);
        GlobalFree(block);
    }
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_MAX - 4096), nullptr);
}

TEST(LargeGlobalBlockTest, ReusedMemoryShowsNothingOfTheFreedBlock) {
    for (const UINT flags : {UINT{GMEM_MOVEABLE}, UINT{GHND}}) {
        SCOPED_TRACE(flags);
        HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE, Big);
        ASSERT_NE(first, nullptr);
        auto* old = static_cast<unsigned char*>(GlobalLock(first));
        ASSERT_NE(old, nullptr);
        std::memset(old, 0xA5, Big);
        GlobalUnlock(first);
        GlobalFree(first);

        // A little smaller, as a rebuilt analysis of fewer frames.
        const std::size_t size = Big - 4096 * 3 - 7;
        HGLOBAL second = GlobalAlloc(flags, size);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(GlobalSize(second), size);
        const auto* bytes = static_cast<const unsigned char*>(GlobalLock(second));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(bytes, old) << "the freed block's memory was not reused";
        std::size_t shown = 0;
        for (std::size_t i = 0; i < size; ++i) {
            shown += bytes[i] != 0;
        }
        EXPECT_EQ(shown, 0u);
        GlobalUnlock(second);
        GlobalFree(second);
    }
}

TEST(LargeGlobalBlockTest, ABlockLargerThanTheFreedOneGetsMemoryOfItsOwn) {
    HGLOBAL first = GlobalAlloc(GHND, Big);
    ASSERT_NE(first, nullptr);
    GlobalFree(first);
    HGLOBAL larger = GlobalAlloc(GHND, 2 * Big);
    ASSERT_NE(larger, nullptr);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(larger));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[2 * Big - 1], 0);
    for (std::size_t i = 0; i < 2 * Big; i += 4096) {
        ASSERT_EQ(bytes[i], 0) << i;
    }
    std::memset(bytes, 0x11, 2 * Big); // the whole block is writable
    GlobalUnlock(larger);
    GlobalFree(larger);
}

} // namespace
