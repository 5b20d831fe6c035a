// The chewing X-Y view on an open recording: its first paint, a document
// without a recording, size changes, the zoom window it follows, the grid
// setting and its commands.

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/egn/EgnTestSupport.h"
#include "tests/views/mastication/MasticationTestSupport.h"
#include "tests/views/mastication/SineChewing.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/SweepView.h"
#include "platform/owl/Clipboard.h"
#include "platform/win/Registry.h"
#include "platform/win/WinMessages.h"
#include "shared/RegistryPaths.h"
#include "views/mastication/ChewXYDataSet.h"
#include "views/mastication/ChewXYGraph.h"
#include "views/mastication/ChewXYView.h"
#include "views/mastication/MasticationViewModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using viewtest::Enabled;
using viewtest::OpenView;
using OWL::TColor;
using OWL::TPoint;

// The screen colour of the grid dots. A count of zero in this colour stands for "no grid drawn" in
// the tests below.
const TColor kMagenta(255, 0, 255);
const TColor kFrontalColour(255, 0, 0);

// Makes ClientRect public, so that the resize test can compare the rectangle the view keeps with
// the new window size.
class ChewProbe : public TChew_XYView {
public:
    explicit ChewProbe(TDataDocument& doc) : TChew_XYView(doc) {}
    using TChew_XYView::ClientRect;
};

// Puts the display settings into a known state before each test. They are set through free
// functions rather than on a view, so a value left by one test would reach the next.
class ChewXYViewTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        AnteriorToLeft(true);
        FacesOn(false);
        SetBackgroundColor(TColor::Black);
        app_->GetDocManager()->AttachTemplate(chewTemplate_);
    }
    void TearDown() override {
        // Runs even when a failed ASSERT ends a test early, so the faces turned on by the faces
        // command do not leak into later tests.
        FacesOn(false);
        viewtest::ViewTest::TearDown();
    }

    // Takes over the recording and hands it to the document through release(). A null pointer
    // gives a document with no data attached.
    TDataDocument* NewDocument(std::unique_ptr<RawDataFile> recording) {
        auto* document = new TDataDocument(nullptr);
        document->SetTemplate(&chewTemplate_);
        if (recording) {
            document->AttachData(recording.release());
        }
        document->SetDirty(false);
        return document;
    }

    ChewProbe* Open(TDataDocument* document, int width = 900, int height = 600) {
        return OpenView<ChewProbe>(*app_, *document, chewTemplate_, width, height);
    }

    // Frontal path ink away from the origin cross.
    static int FrontalInk(ChewProbe& view) {
        // Needs a view that already has its graph; GetGraph() is null on a document without a
        // recording.
        const TPoint o = view.GetGraph()->FrontalChannel()->Origin();
        const int h = view.GetClientRect().bottom;
        // Logical y grows upward and image rows grow downward, hence h - o.y. With h = 600 and o.y
        // = 400 the origin is at row 200, and the counted area covers rows 212 to 461.
        return Count(view, kFrontalColour, QRect(o.x - 150, h - o.y + 12, 300, 250));
    }

    // Reads the stored grid setting back. A missing key and an unreadable value both give
    // "(missing)", which cannot be confused with a stored "0" or "1".
    static std::string GridValue() {
        HKEY key = nullptr;
        const std::string path = RegistryRootKey + ViewsSubKey + "Mastication XY";
        if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return "(missing)";
        }
        char buffer[20] = {};
        // One byte less than the zeroed buffer, so the text stays terminated even if the value was
        // stored without its final zero, as the grid test does.
        DWORD size = sizeof(buffer) - 1;
        const bool read = RegQueryValueEx(key, "Grid", nullptr, nullptr,
                                          reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
        RegCloseKey(key);
        return read ? buffer : "(missing)";
    }

    using ChewTemplate = OWL::TDocTemplateT<TDataDocument, ChewProbe>;
    // Documents are given this template's address, so it is a fixture member, which lasts until
    // after TearDown, rather than a local of a test.
    ChewTemplate chewTemplate_{"Mastication XY", "CHEWXY", nullptr, nullptr, 0};
};

TEST_F(ChewXYViewTest, TheFirstPaintBuildsTheGraphOverTheClientArea) {
    ChewProbe* view = Open(NewDocument(chewtest::SineChewing(4000, 1000, 2000)));
    ASSERT_NE(view, nullptr);
    chewtest::SavePng(*view->GetBackBuffer(), "chew_xy_view.png");
    EXPECT_STREQ(view->GetViewName(), "Mastication XY");
    ASSERT_NE(view->GetGraph(), nullptr);
    EXPECT_EQ(view->GetGraph()->GetDataSet()->PlotSize(), 300);
    // No setting yet: the grid is on.
    EXPECT_TRUE(view->IsGridShown());
    EXPECT_GT(Count(*view, kMagenta, QRect(0, 0, 900, 600)), 500);
    EXPECT_GT(FrontalInk(*view), 100);
    EXPECT_TRUE(Enabled(*view, clydocvw::CM_EDITCOPY));

    // Copy puts the picture on the clipboard.
    view->SendMessage(WM_COMMAND, clydocvw::CM_EDITCOPY, 0);
    OWL::TClipboard clipboard(nullptr);
    EXPECT_TRUE(clipboard.IsClipboardFormatAvailable(CF_DIB));
}

TEST_F(ChewXYViewTest, ADocumentWithoutARecordingPaintsNothing) {
    ChewProbe* view = Open(NewDocument(nullptr));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetGraph(), nullptr);
    EXPECT_FALSE(Enabled(*view, clydocvw::CM_EDITCOPY));
    // The grid is on by default, so the absence of magenta means that nothing was painted, not
    // that the grid was off.
    EXPECT_EQ(Count(*view, kMagenta, QRect(0, 0, 900, 600)), 0);
}

TEST_F(ChewXYViewTest, ARealSizeChangeLaysThePlotsOutAgain) {
    ChewProbe* view = Open(NewDocument(chewtest::SineChewing(4000, 1000, 2000)));
    ASSERT_NE(view, nullptr);
    TChew_XYGraph* first = view->GetGraph();
    ASSERT_NE(first, nullptr);

    // The same size and a zero size keep the graph.
    view->EvSize(SIZE_RESTORED, OWL::TSize(900, 600));
    EXPECT_EQ(view->GetGraph(), first);
    view->EvSize(SIZE_RESTORED, OWL::TSize(0, 0));
    EXPECT_EQ(view->GetGraph(), first);

    // A new size: the next paint lays a new graph out.
    SizeClient(*view, 600, 600);
    // The stored rectangle follows the size message at once, before any repaint.
    EXPECT_EQ(view->ClientRect, OWL::TRect(0, 0, 600, 600));
    Repaint(*view);
    ASSERT_NE(view->GetGraph(), nullptr);
    // The height is unchanged, and 900 / 3 = 300 has become 600 / 3 = 200. The size is checked
    // rather than the pointer, because a new graph could be allocated at the old one's address.
    EXPECT_EQ(view->GetGraph()->GetDataSet()->PlotSize(), 200);
    chewtest::SavePng(*view->GetBackBuffer(), "chew_xy_view_narrow.png");
    EXPECT_GT(FrontalInk(*view), 50);
}

TEST_F(ChewXYViewTest, TheViewDrawsTheZoomWindowItIsSent) {
    ChewProbe* view = Open(NewDocument(chewtest::SineChewing(4000, 1000, 2000)));
    ASSERT_NE(view, nullptr);
    struct Case {
        unsigned first;
        unsigned width;
        unsigned shownFirst; // the data set's limits afterwards
        unsigned shownWidth;
        bool chewing; // the frontal path shows
    } cases[] = {
        {0, 2000, 0, 2000, false}, // the jaw at rest: only the origin
        {2500, 1000, 2500, 1000, true},
        {500, 0, 2500, 1000, true}, // a width of 0 keeps the limits
        {1000, 1000, 1000, 1000, false},
    };
    // The cases share one view and their order matters: the third expects the limits the second
    // left in the data set.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.width);
        TSweepView::TZoomRequest request{c.first, c.width};
        EXPECT_EQ(view->SendMessage(clydocvw::WM_MOVEZOOM, 0, reinterpret_cast<LPARAM>(&request)),
                  0);
        // The view records the request as sent, even a width of 0. In the third case it holds 500
        // and 0 while the data set stays at 2500 and 1000.
        EXPECT_EQ(view->GetLimitStart(), static_cast<int>(c.first));
        EXPECT_EQ(view->GetLimitLength(), static_cast<int>(c.width));
        Repaint(*view);
        TChew_XYDataSet* set = view->GetGraph()->GetDataSet();
        EXPECT_EQ(set->DataOffset(), c.shownFirst);
        EXPECT_EQ(set->TotalSampleLength(), c.shownWidth);
        EXPECT_EQ(FrontalInk(*view) > 20, c.chewing) << FrontalInk(*view);
    }
    chewtest::SavePng(*view->GetBackBuffer(), "chew_xy_view_zoomed.png");

    // A new graph (after a size change) takes the last window.
    SizeClient(*view, 800, 600);
    Repaint(*view);
    // 1000 is the start of the last case, so the window survives the replacement of the graph that
    // first received it.
    EXPECT_EQ(view->GetGraph()->GetDataSet()->DataOffset(), 1000u);
}

TEST_F(ChewXYViewTest, TheGridFollowsItsSettingAndTheGridCommand) {
    {
        HKEY key = nullptr;
        const std::string path = RegistryRootKey + ViewsSubKey + "Mastication XY";
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                 REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // Stored before the view opens, so that it starts from "0" instead of the default. The
        // length of 1 leaves out the terminating zero.
        RegSetValueEx(key, "Grid", 0, REG_SZ, reinterpret_cast<const BYTE*>("0"), 1);
        RegCloseKey(key);
    }
    ChewProbe* view = Open(NewDocument(chewtest::SineChewing(4000, 1000, 2000)));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsGridShown());
    EXPECT_EQ(Count(*view, kMagenta, QRect(0, 0, 900, 600)), 0);
    // Starts as the opposite of the expected answer, so the check fails if the command's state is
    // never reported.
    bool checked = true;
    EXPECT_TRUE(Enabled(*view, clychwvw::CM_CHEWXY_GRID, &checked));
    EXPECT_FALSE(checked);

    view->SendMessage(WM_COMMAND, clychwvw::CM_CHEWXY_GRID, 0);
    Repaint(*view);
    EXPECT_TRUE(view->IsGridShown());
    EXPECT_TRUE(view->GetGraph()->Grid());
    EXPECT_GT(Count(*view, kMagenta, QRect(0, 0, 900, 600)), 500);
    Enabled(*view, clychwvw::CM_CHEWXY_GRID, &checked);
    EXPECT_TRUE(checked);
    // The command also writes the setting back, replacing the "0" stored at the start.
    EXPECT_EQ(GridValue(), "1");
}

TEST_F(ChewXYViewTest, FacesAreOneSettingForEveryGraph) {
    ChewProbe* view = Open(NewDocument(chewtest::SineChewing(4000, 1000, 2000)));
    ASSERT_NE(view, nullptr);
    // A copy with its own pixels, since the back buffer is painted over by the later repaint.
    const QImage before = view->GetBackBuffer()->copy();
    view->SendMessage(WM_COMMAND, clychwvw::CM_CHEWXY_FACES, 0);
    // Read through the free function, not the view: the command changes the setting shared by the
    // graphs.
    EXPECT_TRUE(FacesOn());
    bool checked = false;
    Enabled(*view, clychwvw::CM_CHEWXY_FACES, &checked);
    EXPECT_TRUE(checked);
    Repaint(*view);
    chewtest::SavePng(*view->GetBackBuffer(), "chew_xy_view_faces.png");
    // The front face right of the frontal plot's origin.
    const TPoint o = view->GetGraph()->FrontalChannel()->Origin();
    int changed = 0;
    // Compares 70 by 100 pixels, 7000 in all, so more than 300 changes means a drawn picture
    // rather than a few stray pixels.
    for (int x = o.x + 40; x < o.x + 110; ++x) {
        for (int y = 20; y < 120; ++y) {
            changed += view->GetBackBuffer()->pixel(x, y) != before.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 300);
}

} // namespace
