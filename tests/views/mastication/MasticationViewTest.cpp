// The mastication main view on a generated chewing recording: the cycle
// marks it paints, paging, the cycle cursor and keys, boundary editing by
// click and hold, accept and reject, the analysis run with the views it
// lays out, and the replacement of a stored analysis while views show it.

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/mastication/AnalysisViewSupport.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/MasticationTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/ScreenLayout.h"
#include "image/BitmapButton.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WinMessages.h"
#include "shared/RegistryPaths.h"
#include "tests/docview/core/TestRecordings.h"
#include "views/egn/SkullDocument.h"
#include "views/egn/SkullScene.h"
#include "views/egn/SkullView.h"
#include "views/mastication/MasticationDialogs.h"
#include "views/mastication/MasticationView.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using viewtest::OpenView;
using viewtest::TraceDocument;
using viewtest::Enabled;
using OWL::TColor;
using OWL::TPoint;
using namespace clychwvw;

// The colours of the three marks of a cycle: its start, the start of occlusion and the turning
// point. Pixels are compared with them exactly.
const TColor kStartGreen(64, 255, 64);
const TColor kOcclusionRed(255, 64, 64);
const TColor kTurningCyan(0, 255, 255);

// Makes members of the view reachable for the tests by using-declarations. It adds no behaviour,
// so what the tests see is the view itself.
class MastProbe : public TMasticationView {
public:
    explicit MastProbe(TDataDocument& doc) : TMasticationView(doc) {}
    using TMasticationView::AnimationTimer;
    using TMasticationView::ChannelMask;
    using TMasticationView::ClickTimer;
    using TMasticationView::Document;
    using TMasticationView::DragMax;
    using TMasticationView::DragMin;
    using TMasticationView::DragMode;
    using TMasticationView::DragX;
    using TMasticationView::EMGLevelsAt;
    using TMasticationView::Graph;
    using TMasticationView::Origin;
    using TMasticationView::PageLeftButton;
    using TMasticationView::PageRightButton;
    using TMasticationView::SkullDoc;
    using TMasticationView::SkullView;
    using TMasticationView::StepLeftButton;
    using TMasticationView::StepRightButton;
    using TMasticationView::XOfFrame;
    using TMasticationView::XYView;
    using TMasticationView::ZoomCursor;
};

// A plain window view standing for the views this view opens by key; the
// set of live ones and the document each one shows let the tests see what
// was opened and what was closed.
class StandInView : public OWL::TWindowView {
public:
    // The serial number is taken by counting up first, so the first view made gets 1. The
    // constructor then enters the view in Live() and the destructor takes it out, which keeps the
    // set equal to the views that exist at the moment.
    explicit StandInView(OWL::TDocument& doc) : OWL::TWindowView(doc), Serial(++Made()) {
        Live().insert(this);
    }
    ~StandInView() override { Live().erase(this); }
    static const char* StaticName() { return "Stand-in"; }
    const char* GetViewName() override { return StaticName(); }
    // The set is shared by all tests of the program run. A test either compares its size with the
    // size before, or relies on earlier tests having closed their views.
    static std::set<StandInView*>& Live() {
        static std::set<StandInView*> live;
        return live;
    }
    // How many were made: each one's serial number tells it from a later
    // one at the same address.
    static int& Made() {
        static int made = 0;
        return made;
    }
    const int Serial;
};

using MastTemplate = OWL::TDocTemplateT<TDataDocument, MastProbe>;
using AnalysisTemplate = OWL::TDocTemplateT<TMasticationDocument, StandInView>;

// Fixture for the main view. The views it opens beside itself are replaced by StandInView through
// the templates below, so opening, closing and layout can be checked without drawing real graphs.
class MasticationViewTest : public chewtest::CycleSweepTest {
protected:
    void SetUp() override {
        chewtest::CycleSweepTest::SetUp();
        for (OWL::TDocTemplate* tpl :
             std::vector<OWL::TDocTemplate*>{&mastTemplate_, &xySegTemplate_, &acpTemplate_,
                                             &summaryTemplate_, &motionTemplate_}) {
            app_->GetDocManager()->AttachTemplate(*tpl);
        }
    }

    // A view on a generated recording (1000 frames per second).
    MastProbe* Open(chewrec::ChewingOptions options = {}, int width = 1200, int height = 500) {
        // Only the recording is moved into the document. The rest of the generated data stays in
        // the fixture.
        generated_ = chewrec::MakeChewingRecording(options);
        auto* document = TraceDocument(std::move(generated_.recording), mastTemplate_);
        return OpenView<MastProbe>(*app_, *document, mastTemplate_, width, height);
    }

    // The view with the generated cycles listed and the page of `first`
    // shown, its cursor on the page's first cycle.
    MastProbe* OpenWithCycles(chewrec::ChewingOptions options = {}, int first = 1) {
        MastProbe* view = Open(options);
        if (!view) {
            return nullptr;
        }
        // The order matters: the document gets its cycles before a page of them is chosen, and the
        // cursor comes last, since its place depends on the page shown and on the current cycle.
        view->GetMasticationDocument()->SetCycles(GeneratedCycles());
        view->ShowCycles(first);
        view->MakeCycleCursor(view->GetMasticationDocument()->CurrentCycle());
        Repaint(*view);
        return view;
    }

    // A recording of six chewing cycles with its cycles on the first page.
    MastProbe* OpenSixCycles() {
        // Six cycles fit on one page, so tests that use this need not think about scrolling.
        chewrec::ChewingOptions options;
        options.cycles = 6;
        return OpenWithCycles(options);
    }

    static TMasticationDocument& Doc(MastProbe& view) { return *view.GetMasticationDocument(); }
    static int Current(MastProbe& view) { return Doc(view).CurrentCycle().Number(); }

    // The device row a logical y of the view's y-up mapping lies on.
    static int Row(MastProbe& view, int y) { return view.GetClientRect().bottom - y; }

    // Pixels of colour c around the device column of x (the trace area).
    static int ColumnCount(MastProbe& view, int x, TColor c) {
        // One column either side: the line may fall on the next pixel.
        return Count(view, c, QRect(x - 1, 0, 3, view.GetClientRect().bottom - view.Origin.y));
    }

    // The main view has a template of its own, while the other four lead to StandInView under the
    // names of the views they replace. Members again, because the manager is given their
    // addresses.
    MastTemplate mastTemplate_{"Mastication Sweep", "*.TRC", nullptr, nullptr, 0};
    AnalysisTemplate xySegTemplate_{"Segmented XY", "XYSEG", nullptr, nullptr, OWL::dtHidden};
    AnalysisTemplate acpTemplate_{"Average Chewing Pattern", "ACP", nullptr, nullptr,
                                  OWL::dtHidden};
    AnalysisTemplate summaryTemplate_{"ACP Summary", "ACPSUM", nullptr, nullptr, OWL::dtHidden};
    AnalysisTemplate motionTemplate_{"Chewing Motion", "CHEWMO", nullptr, nullptr, OWL::dtHidden};
};

// Counts coloured pixels in the columns where the marks of each cycle should lie. Cycle 3 is
// rejected first, so one picture shows both an accepted and a rejected cycle. Cycle 1 is left out
// of the counts, as the cursor changes its colours.
TEST_F(MasticationViewTest, TheViewMarksEachCycleOfThePage) {
    MastProbe* view = OpenSixCycles();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetViewName(), "Mastication Sweep");
    // 0x000B has bits 0, 1 and 3 set. It is 11 in decimal, the value F8 reaches with its fourth
    // press.
    EXPECT_EQ(view->ChannelMask, 0x000B);
    // A rejected cycle is masked.
    Doc(*view).CurrentCycle(Doc(*view).GetCycle(3));
    // Toggling acts on the current cycle, so cycle 3 is made current just for this call and cycle
    // 1 again afterwards.
    Doc(*view).ToggleCurrentCycle();
    Doc(*view).CurrentCycle(Doc(*view).GetCycle(1));
    // The document was changed directly and not through a command of the view, so the repaint is
    // asked for here.
    view->Invalidate(true);
    Repaint(*view);
    chewtest::SavePng(*view->GetBackBuffer(), "mastication_view.png");

    // Cycle 1 lies under the cursor, which inverts it.
    for (int n = 2; n <= 6; ++n) {
        SCOPED_TRACE(n);
        const TCycle c = Doc(*view).GetCycle(static_cast<short>(n));
        // The rejected cycle's mask outlines its start.
        if (n != 3) {
            EXPECT_GT(ColumnCount(*view, view->XOfFrame(c.Start()), kStartGreen), 100);
        }
        // Unlike the start, the occlusion line is checked for the rejected cycle too.
        EXPECT_GT(ColumnCount(*view, view->XOfFrame(c.OcclusionStart()), kOcclusionRed), 100);
        // Dotted: about every other pixel.
        const int cyan = ColumnCount(*view, view->XOfFrame(c.TurningPoint()), kTurningCyan);
        EXPECT_GT(cyan, 40);
        EXPECT_LT(cyan, 400);
    }
    // The whole page is shown, with 10 samples before and after it.
    EXPECT_EQ(view->GetFirstCycle(), 1);
    EXPECT_EQ(view->GetLastCycle(), 6);
    EXPECT_EQ(view->GetFirstSample(), Doc(*view).GetCycle(1).Start() - 10);
    // The span counts from the first sample to 10 past the last end. If cycle 1 starts at 500 and
    // cycle 6 ends at 5000, the page starts at 490 and spans 5000 - 490 + 10 = 4520 samples, which
    // ends it at 5010.
    EXPECT_EQ(view->GetSampleSpan(), Doc(*view).GetCycle(6).End() - view->GetFirstSample() + 10);
    EXPECT_FALSE(view->GetCanScrollLeft());
    EXPECT_FALSE(view->GetCanScrollRight());
    // With all cycles on one page there is nothing to scroll to, so the buttons are hidden and not
    // merely disabled.
    EXPECT_FALSE(view->PageLeftButton->IsWindowVisible());
    EXPECT_FALSE(view->PageRightButton->IsWindowVisible());

    // The rejected cycle is hatched over, between the traces too; an
    // accepted one is not.
    auto hatch = [&](int n) {
        const TCycle c = Doc(*view).GetCycle(static_cast<short>(n));
        // Three pixels are left out at either end so that the boundary lines are not counted. The
        // band of 50 rows starting at row 110 is where the hatching is looked for between the
        // traces.
        const int left = view->XOfFrame(c.Start()) + 3;
        const int right = view->XOfFrame(c.End()) - 3;
        return Count(*view, GetGridColor(), QRect(left, 110, right - left, 50));
    };
    EXPECT_GT(hatch(3), 200);
    // The accepted neighbour has to give exactly 0. This shows that the grid colour in the band
    // comes from the hatching and not from a grid behind it.
    EXPECT_EQ(hatch(2), 0);
}

// Walks through 40 cycles with sixteen on a page. After each command the page, the scroll state,
// the buttons and the cursor have to agree with one another.
TEST_F(MasticationViewTest, PagesShowMaxCyclesPlusOneCycles) {
    chewrec::ChewingOptions options;
    options.cycles = 40;
    MastProbe* view = OpenWithCycles(options, 2);
    ASSERT_NE(view, nullptr);
    // Paging right starts after the last cycle shown, so 2 to 17 is followed by 18 to 33 and then
    // by 34 to 40, a short page. Paging left makes the old first cycle the last one: from 34 it
    // goes to 34 - 15 = 19. A step moves the page by one cycle.
    struct Step {
        const char* action;
        int first;
        int last;
        bool left;
        bool right;
    } steps[] = {
        {"open at 2", 2, 17, true, true},    {"page right", 18, 33, true, true},
        {"page right", 34, 40, true, false}, {"page left", 19, 34, true, true},
        {"cycle left", 18, 33, true, true},  {"cycle right", 19, 34, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.action);
        const std::string action = s.action;
        // The first entry, "open at 2", matches none of the branches, so that pass checks the page
        // as it was opened.
        if (action == "page right") {
            view->SendMessage(WM_COMMAND, CM_MAST_PAGERIGHTBUTTON, 0);
        } else if (action == "page left") {
            view->SendMessage(WM_COMMAND, CM_MAST_PAGELEFT, 0);
        } else if (action == "cycle left") {
            view->SendMessage(WM_COMMAND, CM_MAST_STEPLEFTBUTTON, 0);
        } else if (action == "cycle right") {
            view->SendMessage(WM_COMMAND, CM_MAST_STEPRIGHTBUTTON, 0);
        }
        EXPECT_EQ(view->GetFirstCycle(), s.first);
        EXPECT_EQ(view->GetLastCycle(), s.last);
        EXPECT_EQ(view->GetCanScrollLeft(), s.left);
        EXPECT_EQ(view->GetCanScrollRight(), s.right);
        EXPECT_EQ(view->PageLeftButton->IsWindowVisible(), s.left);
        EXPECT_EQ(view->StepRightButton->IsWindowVisible(), s.right);
        EXPECT_EQ(Enabled(*view, CM_MAST_PAGERIGHT), s.right);
        // The page's first cycle is current, with the cursor over it.
        EXPECT_EQ(Current(*view), s.first);
        ASSERT_NE(view->ZoomCursor, nullptr);
        EXPECT_EQ(view->ZoomCursor->GetPosition(),
                  static_cast<unsigned>(
                      view->XOfFrame(Doc(*view).GetCycle(static_cast<short>(s.first)).Start())));
    }
    // The page and step buttons under the traces, with their arrows.
    view->ShowCycles(18);
    Repaint(*view);
    const QImage screen = view->GetWidget()->grab().toImage();
    chewtest::SavePng(screen, "mastication_view_buttons.png");
    // The buttons lie in the lowest 20 rows of the window. The picture has to be taken with
    // grab(), as the buttons are windows of their own and not part of the view's back buffer.
    const QRect strip(0, screen.height() - 20, screen.width(), 20);
    int arrowInk = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y) {
        for (int x = strip.left(); x <= strip.right(); ++x) {
            // Black pixels count only within 60 pixels of the middle, where the buttons are
            // expected. Anything black farther out in the strip does not hide missing arrows.
            arrowInk += screen.pixel(x, y) == qRgb(0, 0, 0) && std::abs(x - screen.width() / 2) < 60
                            ? 1
                            : 0;
        }
    }
    EXPECT_GT(arrowInk, 100);
    // The last page ends at the recording's last sample at most.
    view->ShowCycles(40);
    Repaint(*view);
    RawDataFile* recording = static_cast<TDataDocument&>(view->GetDocument()).GetData();
    ASSERT_NE(recording, nullptr);
    EXPECT_LT(view->GetFirstSample() + view->GetSampleSpan(), recording->SampleCount());
    chewtest::SavePng(*view->GetBackBuffer(), "mastication_view_last_page.png");
}

// Follows one sequence of keys, each starting from the state the last one left. The cursor has to
// stand at the start of the current cycle after every key, also when the page changed.
TEST_F(MasticationViewTest, KeysMoveTheCursorFromCycleToCycleAndPage) {
    chewrec::ChewingOptions options;
    options.cycles = 40;
    MastProbe* view = OpenWithCycles(options, 1);
    ASSERT_NE(view, nullptr);
    // Right at cycle 16, the last of the page, opens the page that starts at 17. Left from there
    // makes 17 the last cycle of its page, which then starts at 17 - 15 = 2, and cycle 16 is
    // current. Left at cycle 1 changes nothing.
    struct Case {
        int key;
        int current;
        int first;
    } cases[] = {
        {Qt::Key_Right, 2, 1}, {Qt::Key_End, 16, 1}, {Qt::Key_Right, 17, 17}, {Qt::Key_Left, 16, 2},
        {Qt::Key_Home, 2, 2},  {Qt::Key_Left, 1, 1}, {Qt::Key_Left, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " to " << c.current);
        PressKey(*view, c.key);
        EXPECT_EQ(Current(*view), c.current);
        EXPECT_EQ(view->GetFirstCycle(), c.first);
        ASSERT_NE(view->ZoomCursor, nullptr);
        EXPECT_EQ(view->ZoomCursor->GetPosition(),
                  static_cast<unsigned>(
                      view->XOfFrame(Doc(*view).GetCycle(static_cast<short>(c.current)).Start())));
    }
}

// Presses F8 five times on a recording with EMG channels and on one without, and compares the
// whole list of masks. Comparing it as a whole also fixes the order of the selections.
TEST_F(MasticationViewTest, F8StepsThroughTheChannelSelections) {
    for (const bool emg : {true, false}) {
        SCOPED_TRACE(emg);
        chewrec::ChewingOptions options;
        options.emg = emg;
        options.cycles = 4;
        MastProbe* view = OpenWithCycles(options);
        ASSERT_NE(view, nullptr);
        std::vector<unsigned> masks;
        for (int i = 0; i < 5; ++i) {
            PressKey(*view, Qt::Key_F8);
            // Painted after every press, so that each selection is drawn once before the graph is
            // looked at.
            Repaint(*view);
            masks.push_back(view->ChannelMask);
            EXPECT_NE(view->Graph, nullptr);
        }
        // Four selections are common to both recordings. With EMG the fifth press shows every
        // channel; without it the list is already at its end and starts again with 2.
        const std::vector<unsigned> expected{2, 1, 8, 11, emg ? 0xFFFFu : 2u};
        EXPECT_EQ(masks, expected);
    }
}

// Click and hold on a boundary of the current cycle, drag to `toX`, let go.
struct Drag {
    const char* name;
    int mode;
};

// Breaks a boundary drag into its three parts: Hold presses and waits, MoveTo moves with the
// button down, Release lets go. The cycle concerned has to be the current one, which is what
// OpenAtCycle arranges.
class BoundaryDragTest : public MasticationViewTest {
protected:
    // Presses at x, waits for the hold to start a boundary drag.
    bool Hold(MastProbe& view, int x) {
        // Half the height of the view lies in the trace area, well above the strip of the buttons,
        // where a press has no effect.
        const int y = view.GetClientRect().bottom / 2;
        Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, x, y);
        // Waits for one of two ends: the drag has started, or the timer has stopped without one. A
        // hold that misses the boundary thus fails at once instead of using up the waiting time.
        // The second check then tells which of the two it was.
        return viewtest::WaitFor(
                   [&] { return view.IsDraggingBoundary() || view.ClickTimer == 0; }) &&
               view.IsDraggingBoundary();
    }
    // Six cycles, the n-th the current one.
    MastProbe* OpenAtCycle(short n) {
        MastProbe* view = OpenSixCycles();
        if (view)
            Doc(*view).CurrentCycle(Doc(*view).GetCycle(n));
        return view;
    }
    void MoveTo(MastProbe& view, int x) {
        Mouse(view, QEvent::MouseMove, Qt::LeftButton, x, view.GetClientRect().bottom / 2);
    }
    void Release(MastProbe& view, int x) {
        Mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, x, view.GetClientRect().bottom / 2);
    }
};

// Drags the occlusion start of cycle 2 far to the right, past the start of cycle 3. The order of
// the boundaries has to survive this: the occlusion start stays before the next cycle, and the end
// of the cycle lies between the two.
TEST_F(BoundaryDragTest, AHeldOcclusionStartStaysBeforeTheNextCycleAndTheEndsFollow) {
    MastProbe* view = OpenAtCycle(2);
    ASSERT_NE(view, nullptr);
    const TCycle before = Doc(*view).GetCycle(2);
    const TCycle next = Doc(*view).GetCycle(3);
    ASSERT_TRUE(Hold(*view, view->XOfFrame(before.OcclusionStart())));
    EXPECT_EQ(view->DragMode, TMasticationView::dmOcclusionStart);
    // Far past the next cycle's start: the line stops before it.
    MoveTo(*view, view->XOfFrame(next.TurningPoint()));
    // The line stops one pixel before the start of the next cycle, although the mouse is much
    // farther on.
    EXPECT_EQ(view->DragX, view->XOfFrame(next.Start()) - 1);
    // Let go at the far position, not at the line, so the limit has to hold for the stored
    // boundary as well as for the drawn one.
    Release(*view, view->XOfFrame(next.TurningPoint()));
    EXPECT_FALSE(view->IsDraggingBoundary());

    const TCycle after = Doc(*view).GetCycle(2);
    EXPECT_GT(after.OcclusionStart(), before.OcclusionStart());
    EXPECT_LT(after.OcclusionStart(), Doc(*view).GetCycle(3).Start());
    // The end is recomputed: it lies after the occlusion start, before the
    // next cycle.
    EXPECT_GE(after.End(), after.OcclusionStart());
    EXPECT_LT(after.End(), Doc(*view).GetCycle(3).Start());
    // The press was made inside the current cycle, so the selection must not have moved during the
    // drag.
    EXPECT_EQ(Current(*view), 2);
}

// The end of a cycle is tied to the start of the next one. Moving the start of cycle 3 therefore
// has to change cycle 2 as well, or the two would overlap or leave a gap.
TEST_F(BoundaryDragTest, AHeldStartMovesThePreviousCyclesEnd) {
    MastProbe* view = OpenAtCycle(3);
    ASSERT_NE(view, nullptr);
    const TCycle before = Doc(*view).GetCycle(3);
    const TCycle previous = Doc(*view).GetCycle(2);
    ASSERT_TRUE(Hold(*view, view->XOfFrame(before.Start())));
    EXPECT_EQ(view->DragMode, TMasticationView::dmStart);
    // The start may move between the previous cycle's occlusion start and its own turning point,
    // with one pixel kept free on both sides so that no two boundaries fall together.
    EXPECT_EQ(view->DragMin, view->XOfFrame(previous.OcclusionStart()) + 1);
    EXPECT_EQ(view->DragMax, view->XOfFrame(before.TurningPoint()) - 1);
    // Eight pixels to the right stays within these limits, so this is the plain case in which the
    // boundary follows the mouse.
    const int x = view->XOfFrame(before.Start()) + 8;
    MoveTo(*view, x);
    Release(*view, x);
    const TCycle after = Doc(*view).GetCycle(3);
    EXPECT_GT(after.Start(), before.Start());
    EXPECT_LT(after.Start(), after.TurningPoint());
    // The previous cycle ends exactly one frame before the new start: a start moved to frame 2400
    // gives an end at 2399.
    EXPECT_EQ(Doc(*view).GetCycle(2).End(), after.Start() - 1);
}

TEST_F(BoundaryDragTest, ATurningPointStaysBetweenStartAndOcclusion) {
    MastProbe* view = OpenAtCycle(2);
    ASSERT_NE(view, nullptr);
    const TCycle before = Doc(*view).GetCycle(2);
    ASSERT_TRUE(Hold(*view, view->XOfFrame(before.TurningPoint())));
    EXPECT_EQ(view->DragMode, TMasticationView::dmTurningPoint);
    // Column 0 lies to the left of the whole page, so the line must stop one pixel after the
    // cycle's own start.
    MoveTo(*view, 0);
    EXPECT_EQ(view->DragX, view->XOfFrame(before.Start()) + 1);
    Release(*view, 0);
    const TCycle after = Doc(*view).GetCycle(2);
    EXPECT_GT(after.TurningPoint(), after.Start());
    // The point did move: a drag that was refused altogether would also lie after the start, but
    // not before the old turning point.
    EXPECT_LT(after.TurningPoint(), before.TurningPoint());
}

// Cancels a running drag in two ways, by key and by the right button. In both cases the cycle and
// the picture have to be as they were before.
TEST_F(BoundaryDragTest, EscapeAndTheRightButtonCancelADrag) {
    MastProbe* view = OpenAtCycle(2);
    ASSERT_NE(view, nullptr);
    const TCycle before = Doc(*view).GetCycle(2);
    // A copy of the picture before the drag. QImage shares its pixels until one side is written
    // to, so later drawing in the back buffer leaves this copy as it is.
    const QImage picture = *view->GetBackBuffer();
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape);
        ASSERT_TRUE(Hold(*view, view->XOfFrame(before.OcclusionStart())));
        MoveTo(*view, view->XOfFrame(before.OcclusionStart()) + 5);
        if (escape) {
            PressKey(*view, Qt::Key_Escape);
        } else {
            // During a drag the right button cancels. Outside a drag the same button accepts or
            // rejects a cycle, or asks for another view.
            Mouse(*view, QEvent::MouseButtonRelease, Qt::RightButton, 300, 200);
        }
        EXPECT_FALSE(view->IsDraggingBoundary());
        // The left button is still down after the cancelling and has to come up at some time. This
        // release must not store the dragged position after all.
        Release(*view, view->XOfFrame(before.OcclusionStart()) + 5);
        const TCycle after = Doc(*view).GetCycle(2);
        EXPECT_EQ(after.OcclusionStart(), before.OcclusionStart());
        EXPECT_EQ(after.End(), before.End());
        // The XOR line is gone again.
        EXPECT_EQ(*view->GetBackBuffer(), picture);
    }
}

// A click has two stages: the press selects the cycle at once, and only a press that lasts turns
// into a drag. The same column is used in the strip and in the traces, so the height alone decides
// whether the click counts.
TEST_F(BoundaryDragTest, AShortClickOnlySelectsAndTheButtonStripIsOutOfReach) {
    MastProbe* view = OpenSixCycles();
    ASSERT_NE(view, nullptr);
    const TCycle fourth = Doc(*view).GetCycle(4);
    // Halfway between the start and the occlusion start, so the press lies inside cycle 4 and away
    // from these two lines.
    const int x = view->XOfFrame((fourth.Start() + fourth.OcclusionStart()) / 2);
    const int bottom = view->GetClientRect().bottom;
    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, x, bottom - 20);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::LeftButton, x, bottom - 20);
    // Twenty pixels above the lower edge belongs to the button strip, so cycle 1 is still current.
    EXPECT_EQ(Current(*view), 1);

    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, x, bottom / 2);
    EXPECT_EQ(Current(*view), 4);
    // The timer runs from the press on. When the button comes up before it has elapsed it is
    // stopped, and no drag may begin later.
    EXPECT_NE(view->ClickTimer, 0u);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::LeftButton, x, bottom / 2);
    EXPECT_EQ(view->ClickTimer, 0u);
    EXPECT_FALSE(view->IsDraggingBoundary());
    EXPECT_EQ(Doc(*view).GetCycle(4).Start(), fourth.Start());
}

// The same click means two things, depending on whether the X-Y view is open. AddViews counts the
// requests to the frame, so it rises by the first click and has to stay at 1 after the second.
TEST_F(MasticationViewTest, TheRightButtonAcceptsAndRejectsOnceTheXYViewIsOpen) {
    MastProbe* view = OpenSixCycles();
    ASSERT_NE(view, nullptr);
    // Without the X-Y view the right button asks the frame to add a view.
    Mouse(*view, QEvent::MouseButtonRelease, Qt::RightButton, 300, 200);
    EXPECT_EQ(app_->AddViews, 1);
    EXPECT_FALSE(Enabled(*view, CM_MAST_ACCEPTREJECT));
    EXPECT_NE(Doc(*view).GetCycle(1).Valid(), 0);

    // The X-Y view is created and assigned by hand, which gives the main view what it looks at
    // without running an analysis.
    view->XYView = app_->GetDocManager()->CreateView(Doc(*view), &xySegTemplate_);
    ASSERT_NE(view->XYView, nullptr);
    EXPECT_TRUE(Enabled(*view, CM_MAST_ACCEPTREJECT));
    Mouse(*view, QEvent::MouseButtonRelease, Qt::RightButton, 300, 200);
    EXPECT_EQ(app_->AddViews, 1);
    EXPECT_EQ(Doc(*view).GetCycle(1).Valid(), 0);
    // F2 does the same as the click. As the cycle was just rejected, it becomes valid again.
    PressKey(*view, Qt::Key_F2);
    EXPECT_NE(Doc(*view).GetCycle(1).Valid(), 0);
}

TEST_F(MasticationViewTest, F6OpensTheChewingMotionView) {
    chewrec::ChewingOptions options;
    options.cycles = 4;
    MastProbe* view = OpenWithCycles(options);
    ASSERT_NE(view, nullptr);
    // Compared with the number before, since the set of live views is shared by all tests.
    const std::size_t before = StandInView::Live().size();
    PressKey(*view, Qt::Key_F6);
    EXPECT_EQ(StandInView::Live().size(), before + 1);
    // Again: the open view is shown, no second one.
    PressKey(*view, Qt::Key_F6);
    EXPECT_EQ(StandInView::Live().size(), before + 1);
}

// Runs the whole analysis on a recording without cycles listed. It has to find at least ten, show
// the first page and open the X-Y view on the same analysis.
TEST_F(MasticationViewTest, TheAnalysisRunFindsTheCyclesAndLaysTheXYViewOutBelow) {
    MastProbe* view = Open();
    ASSERT_NE(view, nullptr);
    win::MessageBoxRecorder boxes;
    EXPECT_TRUE(view->BeginZoom(true));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_GE(Doc(*view).NumberOfCycles(), 10);
    EXPECT_EQ(view->GetFirstCycle(), 1);
    ASSERT_NE(view->XYView, nullptr);
    EXPECT_EQ(&view->XYView->GetDocument(), view->GetMasticationDocument());
    // This view takes the top third of the client area, the X-Y view the rest.
    OWL::TWindow* client = view->GetParentO()->GetParentO();
    // The parent of the view is its frame, and the parent of that is the window in which the
    // frames are laid out.
    const OWL::TRect area = client->GetClientRect();
    // The fraction is cut off, and the X-Y view gets what is left, so no row is lost: a height of
    // 601 gives 198 and 403.
    const int cy = static_cast<int>(area.Height() * 0.33);
    EXPECT_EQ(view->GetParentO()->GetWindowRect().Height(), cy);
    EXPECT_EQ(view->XYView->GetWindow()->GetParentO()->GetWindowRect().Height(),
              area.Height() - cy);
    Repaint(*view);
    ASSERT_NE(view->ZoomCursor, nullptr);
    chewtest::SavePng(*view->GetBackBuffer(), "mastication_view_analysed.png");
}

// A recording of zeros has no movement to find. BeginZoom has to return false with one message and
// one beep, and no X-Y view may be opened.
TEST_F(MasticationViewTest, NoChewingGivesTheMessageAndNoLayout) {
    chewrec::ChewingOptions options;
    options.allZeros = true;
    MastProbe* view = Open(options);
    ASSERT_NE(view, nullptr);
    win::MessageBoxRecorder boxes;
    // The counter runs through the whole program, so its value before the call is kept and only
    // the difference is checked.
    const unsigned beeps = win::MessageBeepCount();
    EXPECT_FALSE(view->BeginZoom(true));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Mastication Data Error");
    EXPECT_EQ(boxes.Boxes()[0].text, "No chewing cycles detected.");
    EXPECT_EQ(win::MessageBeepCount(), beeps + 1);
    EXPECT_EQ(view->XYView, nullptr);
    // The pattern cannot be computed either: the same message, no beep.
    view->CmComputeACP();
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, "No chewing cycles detected.");
    EXPECT_EQ(win::MessageBeepCount(), beeps + 1);
}

// Leaves out one jaw channel at a time. The message names the missing channel by direction and
// number, and it has to be the same whether the analysis run or the pattern command meets the gap.
TEST_F(MasticationViewTest, ARecordingWithoutAJawChannelSaysWhichOneTheAnalysisLacks) {
    struct Case {
        std::vector<int> channels;
        const char* text;
    };
    const Case cases[] = {
        {{1, 3},
         "This recording has no anteroposterior jaw-tracking channel (channel 0). The chewing "
         "analysis needs the vertical, anteroposterior and lateral channels."},
        {{1, 0},
         "This recording has no lateral jaw-tracking channel (channel 3). The chewing analysis "
         "needs the vertical, anteroposterior and lateral channels."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        chewrec::ChewingOptions options;
        options.jawChannels = c.channels;
        MastProbe* view = Open(options);
        ASSERT_NE(view, nullptr);
        // Made anew in each pass, so the counts start at zero for every case.
        win::MessageBoxRecorder boxes;
        EXPECT_FALSE(view->BeginZoom(true));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Mastication Data Error");
        EXPECT_EQ(boxes.Boxes()[0].text, c.text);
        EXPECT_EQ(view->XYView, nullptr);
        view->CmComputeACP();
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Boxes()[1].text, c.text);
    }
}

// An analysis with a number of its own must not be overwritten by a new run, so the view puts a
// new one in its place. Views that still showed the old one have to be closed in that course, or
// they would point to a document that is no longer current.
TEST_F(MasticationViewTest, ANewAnalysisClosesTheViewsOfTheStoredOneFirst) {
    MastProbe* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    TMasticationDocument* stored = view->GetMasticationDocument();
    // Views of the old analysis: the X-Y view and one the user added.
    app_->GetDocManager()->CreateView(*stored, &motionTemplate_);
    ASSERT_EQ(StandInView::Live().size(), 2u);
    // Number and saved mark together make the analysis look stored, without a database being
    // involved.
    stored->SetAnalysisNumber(7);
    stored->SetSaved(true);

    win::MessageBoxRecorder boxes;
    // The answer has to be queued before the run, because the question comes up inside BeginZoom.
    boxes.QueueAnswer(IDYES);
    EXPECT_TRUE(view->BeginZoom(true));
    // Fetched again after the run; `stored` is not used from here on.
    TMasticationDocument* fresh = view->GetMasticationDocument();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetAnalysisNumber(), 0);
    // Every view left shows the new analysis.
    for (StandInView* v : StandInView::Live()) {
        EXPECT_EQ(&v->GetDocument(), static_cast<OWL::TDocument*>(fresh));
    }
    ASSERT_NE(view->XYView, nullptr);
    EXPECT_EQ(&view->XYView->GetDocument(), static_cast<OWL::TDocument*>(fresh));
    EXPECT_GE(fresh->NumberOfCycles(), 10);
    Repaint(*view);
}

// Changes one parameter at a time through the dialog. A new threshold keeps the X-Y view that is
// open, while a new starting cycle moves the page and brings a new one.
TEST_F(MasticationViewTest, NewParametersRunTheAnalysisAgainAndReplaceTheXYViewOnlyForANewPage) {
    struct Case {
        const char* edit;
        int id;
        const char* text;
        bool newXYView;
    } cases[] = {
        {"threshold", TParameterDialog::kOcclusalThresholdId, "0.5", false},
        {"starting cycle", TParameterDialog::kStartingCycleId, "3", true},
    };
    MastProbe* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        ASSERT_NE(view->XYView, nullptr);
        // The serial number is kept rather than the address, as a new view might be placed where
        // the old one was.
        const int before = dynamic_cast<StandInView&>(*view->XYView).Serial;
        // The driver takes the part of the user: it writes into one field and closes the dialog
        // with OK. The one set before is put back after the command, so later dialogs are not
        // answered by it.
        OWL::TDialogDriver previous = OWL::SetDialogDriver([&c](OWL::TDialog& d) {
            auto& dialog = static_cast<TParameterDialog&>(d);
            dialog.Edit(c.id)->SetText(c.text);
            dialog.CloseWindow(IDOK);
        });
        view->SendMessage(WM_COMMAND, CM_MAST_PARAMETERS, 0);
        OWL::SetDialogDriver(previous);
        ASSERT_NE(view->XYView, nullptr);
        EXPECT_EQ(dynamic_cast<StandInView&>(*view->XYView).Serial != before, c.newXYView);
        EXPECT_EQ(Doc(*view).CurrentCycle().Number() >= view->GetFirstCycle(), true);
    }
    // Checked after both passes: the threshold set in the first has to survive the second, which
    // changed a different field.
    EXPECT_DOUBLE_EQ(Doc(*view).OcclusalThreshold(), 0.5);
    EXPECT_EQ(Doc(*view).StartingCycle(), 3);
    EXPECT_EQ(view->GetFirstCycle(), 3);
}

// The X-Y frame is minimised when the layout is saved, so the layout has an entry for this view
// and none for the X-Y view. The second half restores that incomplete layout and then deletes it.
TEST_F(MasticationViewTest, TheSavedLayoutKeepsOnlyShownFramesAndPutsTheXYViewBack) {
    MastProbe* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    ASSERT_NE(view->XYView, nullptr);
    view->XYView->GetWindow()->GetParentO()->ShowWindow(SW_MINIMIZE);
    view->SendMessage(WM_COMMAND, CM_MAST_SAVELAYOUT, 0);
    // A second object under the same name and key, so what is read here has really been written
    // and is not just held by the view.
    TScreenLayout layout("EGNMastication", EGNMasticationLayoutsSubKey);
    OWL::TRect r;
    EXPECT_TRUE(layout.GetViewPosition("Sweep", r));
    EXPECT_FALSE(layout.GetViewPosition("XY", r));
    EXPECT_TRUE(Enabled(*view, CM_MAST_DELETELAYOUT));

    // Restoring without an "XY" entry leaves the X-Y view without height at
    // the bottom edge.
    EXPECT_TRUE(view->RestoreLayout());
    ASSERT_NE(view->XYView, nullptr);
    OWL::TWindow* xyFrame = view->XYView->GetWindow()->GetParentO();
    OWL::TWindow* client = view->GetParentO()->GetParentO();
    // Window rectangles are in screen coordinates. The corner is converted to the client window's
    // own coordinates before it is compared with that window's lower edge.
    OWL::TPoint corner(xyFrame->GetWindowRect().left, xyFrame->GetWindowRect().top);
    client->ScreenToClient(corner);
    EXPECT_GE(corner.y, client->GetClientRect().bottom - 40);

    view->SendMessage(WM_COMMAND, CM_MAST_DELETELAYOUT, 0);
    EXPECT_FALSE(layout.LayoutExists());
    EXPECT_FALSE(Enabled(*view, CM_MAST_DELETELAYOUT));
}

// ---------------------------------------------------------------------------
// The skull beside the sweep, and its animation

using SkullTemplate = OWL::TDocTemplateT<T3D_Skull_Document, T3D_Skull_View>;

class MasticationSkullTest : public MasticationViewTest {
protected:
    void SetUp() override {
        MasticationViewTest::SetUp();
        app_->GetDocManager()->AttachTemplate(skullTemplate_);
    }

    // A view on a generated chewing recording with EMG, the skull open.
    MastProbe* OpenWithSkull(chewrec::ChewingOptions options = {}) {
        // Switched on whatever the caller asks for, as the tests here need muscle channels.
        options.emg = true;
        MastProbe* view = Open(options);
        if (view) {
            view->Cm3DSkull();
            Repaint(*view);
        }
        return view;
    }

    // Gives null when no skull is open or when the document is of another type, so the callers can
    // check both with one comparison.
    static T3D_Skull_Document* Skull(MastProbe& view) {
        return dynamic_cast<T3D_Skull_Document*>(view.SkullDoc);
    }
    static T3D_Skull_View* SkullView(MastProbe& view) {
        return dynamic_cast<T3D_Skull_View*>(view.SkullView);
    }
    // The recording's frame under the cursor.
    static unsigned CursorFrame(MastProbe& view) {
        // The cursor position gives a sample counted from the left edge of the display. The first
        // sample shown is added to get the frame in the recording.
        return view.SampleNumberFromCursor(view.ZoomCursor->GetPosition()) + view.GetFirstSample();
    }
    // Processes events until `done` holds, for at most ten seconds.
    template <typename Done> static bool WaitFor(Done done) {
        QElapsedTimer waited;
        waited.start();
        // The condition is checked before the time, and once more on return, so a condition that
        // comes true in the very last round still counts as met.
        while (!done() && waited.elapsed() < 10000) {
            docviewtest::ProcessEvents();
        }
        return done();
    }
    // The jaw position the skull should show at `frame` (x lateral, y up,
    // z forward).
    static void ExpectJawAt(MastProbe& view, unsigned frame) {
        // Channel 3 is taken as it is, while channels 1 and 0 change sign: a vertical value of 20
        // puts the jaw at y = -20. The comparison is almost exact, so a position taken from the
        // neighbouring frame would be noticed.
        RawDataFile& recording = *view.Document->GetData();
        const Vec& jaw = SkullView(view)->GetSkullScene().GetJawPosition();
        EXPECT_NEAR(jaw.x, recording.GetEGNChannelValue(3, frame), 1e-9) << frame;
        EXPECT_NEAR(jaw.y, -recording.GetEGNChannelValue(1, frame), 1e-9) << frame;
        EXPECT_NEAR(jaw.z, -recording.GetEGNChannelValue(0, frame), 1e-9) << frame;
    }

    SkullTemplate skullTemplate_{"3D Skull Animation", "SKULL", nullptr, nullptr, OWL::dtHidden};
};

TEST_F(MasticationSkullTest, TheSkullOpensWithAThreeSampleCursorAndTheRecordingsEMGIndicators) {
    MastProbe* view = OpenWithSkull();
    ASSERT_NE(view, nullptr);
    T3D_Skull_Document* skull = Skull(*view);
    ASSERT_NE(skull, nullptr);
    ASSERT_NE(SkullView(*view), nullptr);
    EXPECT_EQ(skull->ParentDocument, view->Document);
    EXPECT_STREQ(skull->GetTitle(), view->Document->GetTitle());

    // One indicator for each EMG channel, at its muscle's place.
    RawDataFile& recording = *view->Document->GetData();
    EXPECT_TRUE(skull->EMGAnimation);
    int listed = 0;
    // Walks the channels in recording order and expects the indicators in that same order. Numbers
    // 4 to 11 are the muscle channels, and subtracting 4 gives the place 0 to 7.
    for (int slot = 0; slot < recording.NumberOfChannels(); ++slot) {
        const int n = recording.GetChannelNumber(slot);
        if (n < 4 || n > 11) {
            continue;
        }
        // Checked before the arrays are read, so a list that is too short ends the test here.
        ASSERT_LT(listed, skull->NumEMGChannels);
        EXPECT_EQ(skull->EMGPositions[listed], n - 4);
        EXPECT_EQ(skull->EMGLabels[listed], recording.ChannelLabel(slot));
        EXPECT_EQ(skull->EMGColors[listed], GlobalGraphColors()[n]);
        ++listed;
    }
    // Without this count the loop would also pass for a recording in which it found no muscle
    // channel.
    EXPECT_EQ(listed, 8);
    EXPECT_EQ(skull->NumEMGChannels, listed);

    // The cursor: 3 samples wide at the graph's left margin.
    ASSERT_NE(view->ZoomCursor, nullptr);
    EXPECT_EQ(view->ZoomCursor->GetRect().left, view->Origin.x);
    EXPECT_EQ(view->ZoomCursor->GetRect().Width(),
              static_cast<int>(view->CursorWidthFromSample(3)));
    chewtest::SavePng(view->GetBackBuffer()->copy(), "mastication-skull-cursor.png");
    viewtest::SaveScreenPng(*SkullView(*view), "mastication-skull.png");

    // The commands follow the state: an open skull cannot be opened again, it can be animated, and
    // there is nothing to stop yet.
    EXPECT_FALSE(Enabled(*view, CM_MAST_3DSKULL));
    EXPECT_TRUE(Enabled(*view, CM_MAST_ANIMATESKULL));
    EXPECT_FALSE(Enabled(*view, CM_MAST_STOPANIMATION));
}

// Follows one animation from its start, through the jump at the end of the display, to its stop
// from the skull's window. The position of the cursor and that of the jaw are compared with the
// recording on the way.
TEST_F(MasticationSkullTest, TheAnimationStepsTheCursorAndTheJawFollowsUntilEscInTheSkull) {
    MastProbe* view = OpenWithSkull();
    ASSERT_NE(view, nullptr);
    T3D_Skull_View* skullView = SkullView(*view);
    ASSERT_NE(skullView, nullptr);
    const unsigned start = view->ZoomCursor->GetPosition();

    view->SendMessage(WM_COMMAND, CM_MAST_ANIMATESKULL, 0);
    ASSERT_NE(view->AnimationTimer, 0u);
    EXPECT_TRUE(Enabled(*view, CM_MAST_STOPANIMATION));
    EXPECT_FALSE(Enabled(*view, CM_MAST_ANIMATESKULL));

    // Each 100 ms tick moves the cursor by 100 ms of the display.
    const RawDataFile& recording = *view->Document->GetData();
    // A display of 5000 samples at 1000 per second lasts 5000 ms. If the traces are 1000 pixels
    // wide, 100 ms take up 20 pixels, which is the step expected for each tick.
    const double displayedMs = view->GetSampleSpan() * 1000.0 / recording.SampleRate();
    const double step = 100.0 * (view->GetClientRect().right - view->Origin.x) / displayedMs;
    ASSERT_TRUE(WaitFor([&] { return view->ZoomCursor->GetPosition() != start; }));
    // The wait ends with the first change, so the cursor has moved by one step. The sum is cut to
    // whole pixels in the same way as a cursor position.
    EXPECT_EQ(view->ZoomCursor->GetPosition(), static_cast<unsigned>(start + step));
    ExpectJawAt(*view, CursorFrame(*view));

    // The jaw opens as the recording does: further on, the skull shows the
    // new frame.
    ASSERT_TRUE(WaitFor([&] { return view->ZoomCursor->GetPosition() > start + 3 * step; }));
    ExpectJawAt(*view, CursorFrame(*view));

    // Past the end of the display the cursor goes back to its start.
    view->ZoomCursor->Move(static_cast<unsigned>(view->GetClientRect().right - 1));
    // The tick is called directly, so the jump back to the left margin is checked without waiting
    // for the timer.
    view->EvTimer(TMasticationView::kAnimationTimerId);
    EXPECT_EQ(view->ZoomCursor->GetPosition(), static_cast<unsigned>(view->Origin.x));

    // Esc in the skull view: the next frame stops the animation.
    skullView->EvKeyDown(VK_ESCAPE, 1, 0);
    ASSERT_TRUE(Skull(*view)->StopRequested);
    ASSERT_TRUE(WaitFor([&] { return view->AnimationTimer == 0; }));
    // The request is cleared when the animation stops; if it stayed set, the next animation would
    // end with its first frame.
    EXPECT_FALSE(Skull(*view)->StopRequested);
    const unsigned stopped = view->ZoomCursor->GetPosition();
    docviewtest::ProcessEvents();
    EXPECT_EQ(view->ZoomCursor->GetPosition(), stopped);
}

// Ends the animation from both sides: first the skull goes while the chewing view stays, then the
// chewing view goes while the skull is still being animated.
TEST_F(MasticationSkullTest, ClosingTheSkullOrTheViewStopsTheAnimation) {
    MastProbe* view = OpenWithSkull();
    ASSERT_NE(view, nullptr);
    view->CmAnimateSkull();
    ASSERT_NE(view->AnimationTimer, 0u);
    // The skull's frame closes: the animation stops with it.
    delete SkullView(*view)->GetParentO();
    EXPECT_TRUE(WaitFor([&] { return view->AnimationTimer == 0; }));
    // No skull is open any more, so the command to animate it has to be disabled too.
    EXPECT_FALSE(Enabled(*view, CM_MAST_ANIMATESKULL));

    // Closing the chewing view while it animates leaves no timer behind.
    view->Cm3DSkull();
    view->CmAnimateSkull();
    ASSERT_NE(view->AnimationTimer, 0u);
    // The pointer is copied out of the view before the document is deleted, and the view is not
    // used afterwards.
    OWL::TDocument* document = view->Document;
    delete document;
    // Gives a timer that was left running the chance to fire while the view is gone; the test
    // passes by getting past this line.
    docviewtest::ProcessEvents();
}

// Computes the levels a second time in a plain way and compares. A level is the mean distance of
// the samples from the channel's resting value, in a window around the cursor.
TEST_F(MasticationSkullTest, TheEMGLevelsAreTheMeanDeviationFromRestAroundTheCursor) {
    MastProbe* view = OpenWithSkull();
    ASSERT_NE(view, nullptr);
    RawDataFile& recording = *view->Document->GetData();
    const unsigned channels = recording.NumberOfChannels();
    // Scales the recorded numbers so that the largest possible value corresponds to 5.
    const double scale = 5.0 / recording.MaximumValue();
    // 32 ms at 1000 Hz: 16 frames either side; at the start only the 16 after.
    const auto expected = [&](unsigned frame, int slot) {
        // Kept from going below zero, as the frames are unsigned: frame 0 uses 0 to 15, frame 1500
        // uses 1484 to 1515. At the last frame the upper limit is cut to the number of samples,
        // which leaves 17 frames, and the sum is divided by that number.
        const unsigned first = frame < 16 ? frame : frame - 16;
        const unsigned last = std::min(frame + 16, recording.SampleCount());
        const int rest = recording.GetAverage(recording.GetChannelNumber(slot));
        double sum = 0;
        for (unsigned f = first; f < last; ++f) {
            // The samples of all channels lie side by side, frame after frame: with 12 channels,
            // slot 5 of frame 3 is at 3 * 12 + 5 = 41.
            sum += std::abs(recording[f * channels + static_cast<unsigned>(slot)] - rest);
        }
        return sum * scale / (last - first);
    };
    // One frame at each end of the recording and one inside it, so the window is checked both cut
    // off and whole.
    const unsigned frames[] = {0u, 1500u, recording.SampleCount() - 1};
    for (unsigned frame : frames) {
        float levels[8] = {};
        ASSERT_TRUE(view->EMGLevelsAt(recording, frame, levels));
        for (int slot = 0; slot < static_cast<int>(channels); ++slot) {
            const int n = recording.GetChannelNumber(slot);
            if (n >= 4 && n <= 11) {
                EXPECT_NEAR(levels[n - 4], expected(frame, slot), 1e-4) << frame << " " << n;
            }
        }
    }

    // At the start of the recording the skull's indicators show them.
    view->AnimateSkullFrame();
    Repaint(*SkullView(*view));
    float levels[8] = {};
    ASSERT_TRUE(view->EMGLevelsAt(recording, CursorFrame(*view), levels));
    const TSkullScene& scene = SkullView(*view)->GetSkullScene();
    for (int muscle = 0; muscle < 8; ++muscle) {
        // Muscles without an indicator in the scene have no level to compare and are passed over.
        if (scene.GetIndicator(muscle)) {
            EXPECT_FLOAT_EQ(scene.GetLevel(muscle), levels[muscle]) << muscle;
        }
    }
}

// The recorded rotations are degrees: the skull turns the mandible by the
// recorded sagittal angle about its hinge, in radians.
TEST_F(MasticationSkullTest, ARecordedOpeningTurnsTheMandibleByTheRecordedAngle) {
    docviewtest::RecordingOptions options;
    options.rotations = true;
    options.emg = false;
    auto* document = new TDataDocument(nullptr);
    document->SetTemplate(&mastTemplate_);
    std::unique_ptr<RawDataFile> made = docviewtest::MakeRecording(options);
    made->ChewingSide(2); // no chewing-side question
    // release() gives up the pointer, so the document is the one to look after the recording from
    // here on. The chewing side has to be set before this line, while `made` still holds it.
    document->AttachData(made.release());
    document->SetDirty(false);
    auto* view =
        dynamic_cast<MastProbe*>(app_->GetDocManager()->CreateView(*document, &mastTemplate_));
    ASSERT_NE(view, nullptr);
    SizeClient(*view, 1200, 500);
    Repaint(*view);
    view->Cm3DSkull();
    ASSERT_NE(SkullView(*view), nullptr);
    ASSERT_TRUE(Skull(*view)->HasRotationData);

    RawDataFile& recording = *document->GetData();
    // A place where the recording turns the jaw by a clear angle.
    unsigned x = static_cast<unsigned>(view->Origin.x);
    // Looks along the display in steps of 5 pixels for an angle of more than 2 degrees, since an
    // angle near zero would pass with or without the conversion. If none is found the check
    // further down fails with its message.
    for (; x < static_cast<unsigned>(view->GetClientRect().right); x += 5) {
        if (std::fabs(recording.GetEGNChannelValue(13, view->SampleNumberFromCursor(x))) > 2.0) {
            break;
        }
    }
    view->MoveCursor(x);
    // The frame is read back from the cursor instead of being worked out from x, so the expected
    // angles belong to the place where the cursor really stands.
    const unsigned frame = CursorFrame(*view);
    const double sagittal = recording.GetEGNChannelValue(13, frame);
    const double horizontal = recording.GetEGNChannelValue(2, frame);
    ASSERT_GT(std::fabs(sagittal), 2.0) << "the recording turns the jaw somewhere";

    const TJawMotion motion = SkullView(*view)->GetSkullScene().ComputeJawMotion();
    // The recording holds degrees and the motion radians, so 10 degrees have to arrive as about
    // 0.1745. Channel 13 is the sagittal angle and channel 2 the horizontal one.
    EXPECT_NEAR(motion.OpeningAngle, sagittal * M_PI / 180.0, 1e-9);
    EXPECT_NEAR(motion.LateralAngle, horizontal * M_PI / 180.0, 1e-9);
    EXPECT_TRUE(motion.Matrix.IsFinite());
}

} // namespace
