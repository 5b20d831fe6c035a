// The pieces the view libraries share: the scale of each vertical-scale
// command, the slow-redraw and scale menus, and how views take a new size.

#include "tests/docview/core/TestRecordings.h"

#include "docview/DocViewModule.h"
#include "docview/ViewResources.h"
#include "docview/ViewSizing.h"
#include "platform/owl/Window.h"
#include "platform/win/Resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace clydocvw;

namespace {

// Commands that set no vertical scale are expected to answer 0.0, so a caller can tell them apart
// from the six that do. Exact comparison is sound here because 0.5 and the whole numbers have
// exact double values.
TEST(ViewResourcesTest, EachVerticalScaleCommandSetsItsScaleAndNoOtherCommandDoes) {
    struct Case {
        UINT command;
        double scale;
    };
    for (const Case& c : {Case{CM_VERTICALSCALEPOINT5, 0.5}, Case{CM_VERTICALSCALE1, 1.0},
                          Case{CM_VERTICALSCALE2, 2.0}, Case{CM_VERTICALSCALE5, 5.0},
                          Case{CM_VERTICALSCALE10, 10.0}, Case{CM_VERTICALSCALE20, 20.0},
                          Case{CM_SLOW1, 0.0}, Case{CM_GRID, 0.0}, Case{0, 0.0}}) {
        EXPECT_EQ(VerticalScaleOfCommand(c.command), c.scale) << c.command;
    }
}

// The items of a pop-up as "text=id" in menu order.
std::vector<std::string> Items(const win::MenuItemTemplate& popup) {
    // Reads the direct children only; a nested pop-up would appear as a single entry, without its
    // own items.
    std::vector<std::string> items;
    for (const win::MenuItemTemplate& item : popup.children) {
        items.push_back(item.text + "=" + std::to_string(item.id));
    }
    return items;
}

// Comparing whole vectors makes a missing, extra or reordered item fail, as well as a wrong
// caption or id.
TEST(ViewResourcesTest, TheSharedPopupsCarryTheirCaptionsAndCommandsInOrder) {
    const win::MenuItemTemplate slow = SlowRedrawPopup();
    EXPECT_EQ(slow.text, "S&low Redraw");
    EXPECT_EQ(Items(slow), (std::vector<std::string>{
                               "Normal Speed=" + std::to_string(CM_SLOW1),
                               "1/2 Speed=" + std::to_string(CM_SLOW2),
                               "1/4 Speed=" + std::to_string(CM_SLOW4),
                               "1/8 Speed=" + std::to_string(CM_SLOW8)}));

    const std::vector<std::string> toTen = {
        "&0.5X=" + std::to_string(CM_VERTICALSCALEPOINT5), "&1X=" + std::to_string(CM_VERTICALSCALE1),
        "&2X=" + std::to_string(CM_VERTICALSCALE2), "&5X=" + std::to_string(CM_VERTICALSCALE5),
        "&10X=" + std::to_string(CM_VERTICALSCALE10)};
    const win::MenuItemTemplate scales = VerticalScalePopup(false);
    EXPECT_EQ(scales.text, "Vertical &Scale");
    EXPECT_EQ(Items(scales), toTen);
    // The flag may add the 20X item at the end and nothing else, so the longer list is built from
    // the shorter one.
    std::vector<std::string> toTwenty = toTen;
    toTwenty.push_back("&20X=" + std::to_string(CM_VERTICALSCALE20));
    EXPECT_EQ(Items(VerticalScalePopup(true)), toTwenty);
}

TEST(ViewSizingTest, ANewSizeIsLaidOutOnlyWhenTheViewShowsAtASizeItHasNotLaidOut) {
    docviewtest::EnsureQtApp();
    OWL::TWindow view(nullptr, "Sized");
    view.Attr.W = 300;
    view.Attr.H = 120;
    ASSERT_TRUE(view.Create());
    // Stands for the rectangle the view was last laid out in, which PassNewSize compares the new
    // size with.
    const OWL::TRect laidOut(0, 0, 300, 120);
    struct Case {
        UINT type;
        OWL::TSize size;
        bool shows; // PassSize
        bool layOut; // PassNewSize
    };
    // The rows part the conditions: an empty size is refused even for a restored window, and a
    // minimized one even with a size of 40x20. 300x120 shows but is already laid out, while a
    // single pixel more, 300x121, is enough for a new layout.
    for (const Case& c : {Case{SIZE_RESTORED, OWL::TSize(0, 0), false, false},
                          Case{SIZE_MINIMIZED, OWL::TSize(40, 20), false, false},
                          Case{SIZE_RESTORED, OWL::TSize(300, 120), true, false},
                          Case{SIZE_RESTORED, OWL::TSize(300, 121), true, true},
                          Case{SIZE_MAXIMIZED, OWL::TSize(640, 480), true, true}}) {
        EXPECT_EQ(PassSize(view, c.type, c.size), c.shows) << c.size.cx << "x" << c.size.cy;
        EXPECT_EQ(PassNewSize(view, c.type, c.size, laidOut), c.layOut)
            << c.size.cx << "x" << c.size.cy;
    }
}

TEST(ViewSizingTest, ASummaryPageKeepsTheOuterSizeOfARestoredWindowOnly) {
    docviewtest::EnsureQtApp();
    OWL::TWindow page(nullptr, "Page");
    page.Attr.W = 50;
    page.Attr.H = 40;
    ASSERT_TRUE(page.Create());
    page.SetWindowPos(nullptr, 0, 0, 320, 200, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    const OWL::TRect outer = page.GetWindowRect();

    // A 1x1 marker differs from the window's real size, so a W still at 1 after a call shows that
    // the call stored nothing.
    page.Attr.W = 1;
    page.Attr.H = 1;
    ResizeSummaryPage(page, SIZE_MINIMIZED, OWL::TSize(0, 0), 1000, 800);
    EXPECT_EQ(page.Attr.W, 1);
    // Same size and limits as the restored call below, so only the window type can account for the
    // different result.
    ResizeSummaryPage(page, SIZE_MAXIMIZED, OWL::TSize(320, 200), 1000, 800);
    EXPECT_EQ(page.Attr.W, 1);
    ResizeSummaryPage(page, SIZE_RESTORED, OWL::TSize(320, 200), 1000, 800);
    // The expected values come from the window rectangle read before the marker was set, not from
    // the client size passed in.
    EXPECT_EQ(page.Attr.W, outer.Width());
    EXPECT_EQ(page.Attr.H, outer.Height());
}

} // namespace
