// The program's own help handler: a help file that is not there is said in
// a box naming the file, instead of nothing happening.

#include "platform/help/Help.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <string>

TEST(HelpTest, AMissingHelpFileIsSaidInABox) {
    const win::MessageBoxRecorder boxes;
    const std::string missing = "/nonexistent/calyra/help/calyra.htm";
    for (const UINT command : {HH_DISPLAY_TOC, HH_DISPLAY_INDEX, HH_HELP_CONTEXT}) {
        ASSERT_NE(RH_ShowHelp(nullptr, missing.c_str(), command, 7002), nullptr);
    }
    ASSERT_EQ(boxes.Count(), 3u);
    for (const auto& box : boxes.Boxes()) {
        EXPECT_EQ(box.caption, "Help");
        EXPECT_NE(box.text.find("not installed"), std::string::npos) << box.text;
        EXPECT_NE(box.text.find(missing), std::string::npos) << box.text;
    }
}

TEST(HelpTest, NoFileNameAsksNothing) {
    const win::MessageBoxRecorder boxes;
    RH_ShowHelp(nullptr, "", HH_DISPLAY_TOC, 0);
    EXPECT_EQ(boxes.Count(), 0u);
}
