// Dropped files: reading names, lengths and the point of a drop handle, and
// a handle that is released reads as empty.

#include "platform/win/DropFiles.h"

#include <gtest/gtest.h>

namespace {

// The caller owns the handle and ends it with DragFinish.
HDROP TwoFiles() {
    win::DroppedFiles files;
    files.Names = {"/home/dr/traces/JONES.TRC", "/home/dr/pictures/smile \xB5.png"};
    files.Point = POINT{40, 25};
    files.InClient = true;
    return win::CreateDropHandle(files);
}

TEST(DropFilesTest, CountLengthsNamesAndPoint) {
    HDROP drop = TwoFiles();
    // Index 0xFFFFFFFF asks for the number of files instead of a name.
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    // Without a buffer the call gives the length in bytes, terminating zero not counted: 17 for
    // the folder, 12 for "/smile \xB5.png", where \xB5 is one byte.
    const UINT length = DragQueryFile(drop, 1, nullptr, 0);
    EXPECT_EQ(length, 29u);
    // Filled with '?' so that a terminating zero the call failed to write would show in the
    // comparison below.
    std::string name(length + 1, '?');
    EXPECT_EQ(DragQueryFile(drop, 1, name.data(), length + 1), length);
    EXPECT_STREQ(name.c_str(), "/home/dr/pictures/smile \xB5.png");
    POINT point{};
    EXPECT_EQ(DragQueryPoint(drop, &point), TRUE);
    EXPECT_EQ(point.x, 40);
    EXPECT_EQ(point.y, 25);
    DragFinish(drop);
}

TEST(DropFilesTest, ShortBufferIsCutAndTerminated) {
    HDROP drop = TwoFiles();
    char small[9];
    // Nine bytes hold 8 characters and the zero; the result is the number copied, not the full
    // length.
    EXPECT_EQ(DragQueryFile(drop, 0, small, sizeof small), 8u);
    EXPECT_STREQ(small, "/home/dr");
    EXPECT_EQ(DragQueryFile(drop, 0, small, 0), 0u);
    EXPECT_EQ(DragQueryFile(drop, 2, small, sizeof small), 0u); // no third file
    DragFinish(drop);
}

TEST(DropFilesTest, ReleasedHandleReadsAsEmpty) {
    HDROP drop = TwoFiles();
    DragFinish(drop);
    DragFinish(drop); // a second release does nothing
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 0u);
    // Preset so that a refused query that wrote into the buffer would be noticed.
    char name[64] = "untouched";
    EXPECT_EQ(DragQueryFile(drop, 0, name, sizeof name), 0u);
    EXPECT_STREQ(name, "untouched");
    POINT point{7, 7};
    EXPECT_EQ(DragQueryPoint(drop, &point), FALSE);
}

} // namespace
