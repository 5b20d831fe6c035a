// Only regular files are opened for reading: a FIFO named like a
// recording must not block the caller, and folders, devices and missing
// files are refused.

#include "platform/win/RegularFile.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

TEST(RegularFileTest, OpensRegularFilesOnlyAndNeverWaitsForAWriter) {
    calytest::ScratchFolder folder;
    const std::string regular = (folder.Path() / "trace.TRC").string();
    std::ofstream(regular) << "bytes";
    const std::string fifo = (folder.Path() / "fifo.TRC").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        std::string path;
        bool opens;
    };
    const Case cases[] = {
        {regular, true},
        {fifo, false}, // no writer: an ordinary open would block here for ever
        {folder.Path().string(), false},
        {"/dev/null", false},
        {(folder.Path() / "missing.TRC").string(), false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::ifstream in;
        EXPECT_EQ(win::OpenRegularFile(c.path, in), c.opens) << c.path;
        EXPECT_EQ(in.is_open(), c.opens) << c.path;
    }

    std::ifstream in;
    ASSERT_TRUE(win::OpenRegularFile(regular, in));
    std::string text;
    in >> text;
    EXPECT_EQ(text, "bytes");
}
