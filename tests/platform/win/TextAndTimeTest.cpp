/*
 * These tests pin down the exact results of the text, time, memory, drawing and message helpers
 * that stand in for Windows calls. Most compare against literal bytes or numbers, and conversions
 * are also run there and back. The memory test is one sequence in which each call depends on the
 * lock count or state left by the calls before it.
 */
#include "platform/win/Cp1252.h"
#include "platform/win/FileTime.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/WinGdiTypes.h"
#include "platform/win/WinMessages.h"
#include "tests/support/EnvironmentScope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Cp1252Test, ConvertsEveryByteBothWays) {
    EXPECT_EQ(win::Cp1252ToUtf8("\xB5V"), "\xC2\xB5V"); // µV
    EXPECT_EQ(win::Cp1252ToUtf8("\x80"), "\xE2\x82\xAC"); // €
    EXPECT_EQ(win::Utf8ToCp1252("\xC2\xB5V"), "\xB5V");
    std::string all;
    // The walk starts at 1, leaving out the zero byte. It includes the five values that code page
    // 1252 leaves undefined, such as 0x81, so these too need a UTF-8 form that leads back to them.
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(win::Utf8ToCp1252(win::Cp1252ToUtf8(all)), all);
}

TEST(Cp1252Test, UnrepresentableAndBrokenTextBecomesQuestionMarks) {
    // The mark stands for a character, not a byte: three bytes forming one valid character give
    // one mark, while two bytes that can start nothing give two.
    EXPECT_EQ(win::Utf8ToCp1252("\xE4\xB8\xAD"), "?");       // a CJK character
    EXPECT_EQ(win::Utf8ToCp1252("a\xC3"), "a?");            // cut sequence
    EXPECT_EQ(win::Utf8ToCp1252("\xFF\xFE"), "??");
}

// Text fits when narrowing keeps it as it stands; a question mark typed
// by the user is a character like any other.
TEST(Cp1252Test, TextFitsOnlyWhenNothingWouldBecomeAQuestionMark) {
    const struct {
        const char* text;
        bool fits;
    } cases[] = {
        {"", true},
        {"Why? 5 \xC2\xB5V \xE2\x82\xAC \xC3\xAB", true}, // micro, euro, e diaeresis
        {"\xCE\xA9", false},                                 // Greek capital omega
        {"\xE6\x97\xA5", false},                              // a CJK character
        {"\xF0\x9F\x98\x80", false},                          // beyond U+FFFF
        {"a\xC3", false},                                     // a cut sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win::FitsCp1252(c.text), c.fits) << c.text;
    }
}

TEST(Cp1252Test, TextOfTheLocaleBecomesTheProgramsText) {
    // Both locales must give the same result, so UTF-8 text is understood even under plain "C".
    for (const char* locale : {"C.UTF-8", "C"}) {
        calytest::EnvironmentScope all("LC_ALL", locale);
        EXPECT_EQ(win::LocaleTextToCp1252("M\xC3\xBCller-\xC3\x86r\xC3\xB8"), "M\xFCller-\xC6r\xF8") << locale;
        // The euro has a place at 0x80. Omega has none, and a lone 0xFC is not valid UTF-8, so
        // each becomes one question mark.
        EXPECT_EQ(win::LocaleTextToCp1252("\xE2\x82\xAC \xCE\xA9 \xFC"), "\x80 ? ?") << locale;
    }
}

TEST(Cp1252Test, CaseIsIgnoredForLettersOfTheCodePage) {
    EXPECT_TRUE(win::Cp1252EqualNoCase("Software\\Calyra", "SOFTWARE\\calyra"));
    EXPECT_TRUE(win::Cp1252EqualNoCase("\xE9t\xE9", "\xC9T\xC9")); // été
    EXPECT_FALSE(win::Cp1252EqualNoCase("a", "ab"));
    // By plain byte value 'B' (0x42) would come before 'a' (0x61); with case folded, "apple" comes
    // first.
    EXPECT_LT(win::Cp1252CompareNoCase("apple", "Banana"), 0);
}

TEST(FileTimeTest, ConvertsPosixAndCalendarTimes) {
    const FILETIME epoch = win::FileTimeFromTimespec(timespec{0, 0});
    EXPECT_EQ(win::FileTimeToUInt64(epoch), win::kFileTimeUnixEpoch);
    SYSTEMTIME st;
    // The day of the week is left unset here, since the conversion works from the date; the value
    // read back is computed.
    st.wYear = 2024;
    st.wMonth = 2;
    st.wDay = 29;
    st.wHour = 12;
    st.wMinute = 34;
    st.wSecond = 56;
    st.wMilliseconds = 789;
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 29);
    EXPECT_EQ(back.wDayOfWeek, 4); // a Thursday
    EXPECT_EQ(back.wMilliseconds, 789);
    const timespec ts = win::TimespecFromFileTime(ft);
    // Midnight of that day is 1709164800 seconds after 1970 in UTC, and 12:34:56 adds 45296.
    EXPECT_EQ(ts.tv_sec, 1709210096);
    EXPECT_EQ(ts.tv_nsec, 789000000);
    st.wYear = 2023; // no 29 February
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
}

TEST(GlobalMemoryTest, LocksNestAndStaleHandlesAreRefused) {
    // GHND asks for a movable block filled with zeros, which the check of the last byte relies on.
    HGLOBAL block = GlobalAlloc(GHND, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 16u);
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[15], 0);
    EXPECT_EQ(GlobalLock(block), p);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 2u);
    EXPECT_EQ(GlobalReAlloc(block, 32, GMEM_ZEROINIT), nullptr); // locked
    // The result tells whether the block is still locked: the first call lowers the count from 2
    // to 1, the second to 0 and so returns false.
    EXPECT_TRUE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    // With no locks left, resizing succeeds and keeps the same handle.
    EXPECT_EQ(GlobalReAlloc(block, 32, GMEM_ZEROINIT), block);
    EXPECT_EQ(GlobalSize(block), 32u);
    // Null means success here. Freeing again hands the stale handle back as the sign of failure.
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalFlags(block), GMEM_INVALID_HANDLE);
}

TEST(WinGdiTypesTest, BitmapFileHeaderIsFourteenLittleEndianBytes) {
    BITMAPFILEHEADER h;
    h.bfType = kBitmapFileType;
    h.bfSize = 0x01020304;
    // The offset 54 is the 14-byte file header plus a 40-byte info header.
    h.bfOffBits = 54;
    BYTE bytes[kBitmapFileHeaderSize];
    WriteBitmapFileHeader(h, bytes);
    const BYTE expected[] = {'B', 'M', 4, 3, 2, 1, 0, 0, 0, 0, 54, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);
    const BITMAPFILEHEADER back = ReadBitmapFileHeader(bytes);
    EXPECT_EQ(back.bfSize, h.bfSize);
    EXPECT_EQ(back.bfOffBits, 54u);
    // Rows are rounded up to four bytes: 3 pixels of 24 bits need 9 and take 12, and 33 pixels of
    // 1 bit need 5 and take 8.
    EXPECT_EQ(DibRowBytes(3, 24), 12u);
    EXPECT_EQ(DibRowBytes(33, 1), 8u);
}

TEST(WinGdiTypesTest, RectanglesExcludeTheirRightAndBottomEdges) {
    const OWL::TRect r(10, 20, 30, 40);
    EXPECT_TRUE(r.Contains(OWL::TPoint(10, 20)));
    // The point is still inside vertically, at 39 of 40, so only the right edge at 30 excludes it.
    EXPECT_FALSE(r.Contains(OWL::TPoint(30, 39)));
    EXPECT_EQ((r & OWL::TRect(25, 35, 50, 50)), OWL::TRect(25, 35, 30, 40));
    EXPECT_TRUE((r & OWL::TRect(30, 0, 40, 10)).IsNull());
    // The union is the smallest rectangle around both, including the space between them that
    // neither covers.
    EXPECT_EQ((r | OWL::TRect(0, 0, 5, 5)), OWL::TRect(0, 0, 30, 40));
    EXPECT_EQ(OWL::TRect(5, 5, 1, 1).Normalized(), OWL::TRect(1, 1, 5, 5));
    // Red sits in the lowest byte, so the components read backwards in the hexadecimal number.
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
}

TEST(RegisteredMessageTest, OneNumberPerNameIgnoringCase) {
    const UINT a = RegisterWindowMessage("Tscan_Calyra-Open");
    EXPECT_GE(a, kFirstRegisteredMessage);
    EXPECT_EQ(RegisterWindowMessage("TSCAN_CALYRA-OPEN"), a);
    EXPECT_NE(RegisterWindowMessage("Tscan_Calyra-Close"), a);
    // Zero is the failure result, which no registered name can share because their numbers start
    // at kFirstRegisteredMessage.
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
}
