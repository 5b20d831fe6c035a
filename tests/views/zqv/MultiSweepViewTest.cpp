// The multi-sweep view on a recording with jaw tracking and eight muscles:
// the default arrangement of its companions (with and without the
// jaw-tracking sweep), the zoom width and the functional EMG question,
// marks kept in step, the "COMBO" screen layout, the activity picture, and
// the keys.

#include "tests/views/zqv/MultiSweepTestSupport.h"

#include "views/emg/ActivityArtwork.h"
#include "views/emg/ActivityView.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGSummaryView.h"
#include "views/emg/EMGZoomView.h"
#include "views/zqv/MultiSummaryDocument.h"

#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/ScreenLayout.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>

using namespace zqvtest;

namespace {

using viewtest::TraceDocument;
// A window's place as (x, y, width, height) in its MDI client.
using Place = std::tuple<int, int, int, int>;

// An activity view whose picture never comes up.
class BrokenActivityView : public TActivityView {
public:
    explicit BrokenActivityView(TEMGSummaryDocument& doc) : TActivityView(doc) {}
    // Reports a failed creation without needing a damaged picture file, so a test can tell this
    // failure apart from a missing picture.
    bool CreationOK() override { return false; }
};

class MultiSweepTest : public viewtest::ViewTest {
protected:
    // The jaw-tracking sweep and the two activity templates are left out on purpose. A test that
    // wants one attaches it before the step that opens it, and a test that does not can check what
    // the view does without it.
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        OWL::TDocManager& manager = *app_->GetDocManager();
        for (OWL::TDocTemplate* tpl : std::initializer_list<OWL::TDocTemplate*>{
                 &multi_, &emgZoom_, &emgSummary_, &xy_, &levels_, &jawSummary_, &skull_}) {
            manager.AttachTemplate(*tpl);
        }
        // The places expected in the tests are worked out from this client size; another size
        // would change nearly every number in them.
        UseClientSize(1400, 900);
    }
    // The picture file is deleted last, after the picture name has been cleared and the base
    // fixture has taken the views down, so no view of the test is still using it. picture_ stays
    // empty in tests that made no picture.
    void TearDown() override {
        OWL::SetDialogDriver(previousDriver_);
        EMGActivityImage("");
        viewtest::ViewTest::TearDown();
        if (!picture_.empty()) {
            std::filesystem::remove(picture_);
        }
    }

    OWL::TMDIClient& Client() { return *frame_->GetClientWindow(); }
    // The main frame as the screen shows it, in test-output/zqv/.
    void SaveScreen(const std::string& name) {
        docviewtest::SavePngIn("zqv", frame_->GetWidget()->grab().toImage(), name);
    }

    // Sizes the main frame so that its MDI client gets this size.
    void UseClientSize(int width, int height) {
        // Adds the client area's shortfall to the outer size and measures again. With a client of
        // 1380 x 850 the frame grows by 20 and 50. One pass may not be enough, because resizing
        // can change the space the frame's own parts take, so it tries up to four times and stops
        // as soon as the size fits. It does not report a miss; the first test asserts the size
        // itself.
        const OWL::TRect outer = frame_->GetWindowRect();
        int w = outer.Width();
        int h = outer.Height();
        for (int i = 0; i < 4; ++i) {
            const OWL::TRect client = Client().GetClientRect();
            if (client.Width() == width && client.Height() == height) {
                break;
            }
            w += width - client.Width();
            h += height - client.Height();
            frame_->SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            docviewtest::ProcessEvents();
        }
    }
    // Call this before BeginZoom: the zoom is what opens the jaw-tracking sweep, and without this
    // template GetJawSweepView() stays null.
    void WithJawSweep() { app_->GetDocManager()->AttachTemplate(jawSweep_); }
    void WithActivityPicture() {
        // The process number in the name keeps test processes running side by side from
        // overwriting or deleting each other's picture.
        picture_ =
            (docviewtest::OutputFolder("zqv") / ("multi-face-" + std::to_string(getpid()) + ".bmp"))
                .string();
        ASSERT_TRUE(clyemgvw::WriteActivityPicture(picture_, false));
        EMGActivityImage(picture_);
    }

    // Keeps the document in document_, where the tests reach it for notices and sample counts.
    // Tests that open several recordings delete it and set it to null between them.
    MultiProbe* Open(std::unique_ptr<RawDataFile> recording) {
        document_ = TraceDocument(std::move(recording), multi_);
        auto* view =
            dynamic_cast<MultiProbe*>(app_->GetDocManager()->CreateView(*document_, &multi_));
        EXPECT_NE(view, nullptr);
        docviewtest::ProcessEvents();
        return view;
    }

    // Gives a place that can be compared with the numbers of a layout. After ScreenToClient the
    // right and bottom fields are read as width and height, not as edges, so a window from (700,
    // 450) to (875, 900) gives (700, 450, 175, 450). A null window gives four times -1, which
    // matches no expected place, so a missing view fails a comparison instead of crashing it.
    Place PlaceOf(OWL::TWindow* window) {
        if (!window) {
            return {-1, -1, -1, -1};
        }
        OWL::TRect r = window->GetWindowRect();
        TScreenLayout("probe", "\\Layouts\\probe\\").ScreenToClient(&Client(), r);
        return {r.left, r.top, r.right, r.bottom};
    }
    // The arrangement moves the MDI child around a view, not the view's window itself, so places
    // and icon states are read from the parent. Null is passed through at each step, for a view as
    // well as for its window.
    static OWL::TWindow* FrameOf(OWL::TView* view) {
        OWL::TWindow* window = view ? view->GetWindow() : nullptr;
        return window ? window->GetParentO() : nullptr;
    }
    Place ViewPlace(OWL::TView* view) { return PlaceOf(FrameOf(view)); }
    // Null when no jaw-tracking sweep is open, since the cast of a null pointer is null.
    FakeJawSweep* JawOf(MultiProbe& view) {
        return dynamic_cast<FakeJawSweep*>(view.GetJawSweepView());
    }
    // The jaw and muscles' sweep zoomed, beside the jaw-tracking sweep it
    // opened.
    void OpenZoomedWithJaw(MultiProbe*& view, FakeJawSweep*& jaw) {
        // The results come back through reference parameters because ASSERT macros need a function
        // returning void. A failure here ends just this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        view = Open(JawAndMuscles());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->BeginZoom(true));
        jaw = JawOf(*view);
        ASSERT_NE(jaw, nullptr);
    }
    // Answers every dialog with Cancel, counting them.
    void CancelDialogs() {
        // Call this once in a test, outside any loop: a second call would save this lambda as the
        // previous driver for TearDown. Tests that repeat a case reset dialogs_ instead.
        previousDriver_ = OWL::SetDialogDriver([this](OWL::TDialog& dialog) {
            ++dialogs_;
            dialog.CloseWindow(IDCANCEL);
        });
    }
    // Puts the zoom cursor's left edge on a sample.
    static void CursorTo(MultiProbe& view, unsigned sample) {
        // MoveZoom takes a cursor position, not a sample, so the sample is converted first. Tests
        // that need the exact start read it back from the cursor, as the trip through positions
        // need not return the same sample.
        view.MoveZoom(view.CursorPositionFromSample(sample));
    }

    using MultiTemplate = OWL::TDocTemplateT<TDataDocument, MultiProbe>;
    MultiTemplate multi_{"EMG/EGN Sweep", "MULTI", nullptr, nullptr, OWL::dtHidden};
    OWL::TDocTemplateT<TDataDocument, TEMGZoomView> emgZoom_{"EMG Zoom", "ZOOMEM", nullptr, nullptr,
                                                             OWL::dtHidden};
    OWL::TDocTemplateT<TEMGSummaryDocument, TEMGSummaryView> emgSummary_{
        "EMG Summary", "EMGSUM", nullptr, nullptr, OWL::dtHidden};
    OWL::TDocTemplateT<TEMGSummaryDocument, TActivityView> activity_{
        "EMG Activity", "EMGACT", nullptr, nullptr, OWL::dtHidden};
    // Has the same key, "EMGACT", as activity_, so a test attaches one of the two at a time;
    // otherwise a lookup by key could find the wrong one.
    OWL::TDocTemplateT<TEMGSummaryDocument, BrokenActivityView> brokenActivity_{
        "EMG Activity", "EMGACT", nullptr, nullptr, OWL::dtHidden};
    OWL::TDocTemplateT<TDataDocument, FakeJawSweep> jawSweep_{"EGNSweep", "EGNSWP", nullptr,
                                                              nullptr, OWL::dtHidden};
    OWL::TDocTemplateT<TDataDocument, PlainView> xy_{"X-Y", "XY", nullptr, nullptr, OWL::dtHidden};
    OWL::TDocTemplateT<TDataDocument, TEMGLevelView> levels_{"EMG Levels", "EMGBAR", nullptr,
                                                             nullptr, OWL::dtHidden};
    OWL::TDocTemplateT<JawSummary, PlainView> jawSummary_{"EGN Summary", "EGNSUM", nullptr, nullptr,
                                                          OWL::dtHidden};
    OWL::TDocTemplateT<TDataDocument, PlainView> skull_{"3D Skull Animation", "SKULL", nullptr,
                                                        nullptr, OWL::dtHidden};
    OWL::TDialogDriver previousDriver_;
    int dialogs_ = 0;
    std::string picture_;
    // Collects message boxes, so a test can check their number, text and caption.
    win::MessageBoxRecorder boxes_;
};

TEST_F(MultiSweepTest, TheDefaultArrangementTilesA1400By900Client) {
    WithJawSweep();
    MultiProbe* view = Open(JawAndMuscles());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Client().GetClientRect().Width(), 1400);
    ASSERT_EQ(Client().GetClientRect().Height(), 900);
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    FakeJawSweep* jaw = JawOf(*view);
    ASSERT_NE(jaw, nullptr);
    EXPECT_EQ(jaw->Zooms, 1);

    // The numbers tile the client without gaps. Each half is 700 wide and 450 high. Below, the
    // levels take an eighth of 1400, which is 175, and the summary the remaining 525 from 875 on.
    // Above, the X-Y view takes two thirds of 700, truncated to 466, and the jaw summary the
    // remaining 234 from 1166 on.
    EXPECT_EQ(PlaceOf(view->GetParentO()), Place(0, 450, 700, 450));
    EXPECT_EQ(ViewPlace(jaw), Place(0, 0, 700, 450));
    EXPECT_EQ(ViewPlace(jaw->Levels), Place(700, 450, 175, 450));
    EXPECT_EQ(ViewPlace(view->SummaryView), Place(875, 450, 525, 450));
    EXPECT_EQ(ViewPlace(jaw->XY), Place(700, 0, 466, 450));
    EXPECT_EQ(ViewPlace(jaw->SummaryView), Place(1166, 0, 234, 450));
    // The jaw-tracking sweep is also told where its summary belongs, in the same numbers as the
    // window's real place.
    const OWL::TRect handed = jaw->JawSummaryRect();
    EXPECT_EQ(Place(handed.left, handed.top, handed.Width(), handed.Height()),
              Place(1166, 0, 234, 450));
    const OWL::TRect summary = view->GetSummaryRect();
    EXPECT_EQ(Place(summary.left, summary.top, summary.Width(), summary.Height()),
              Place(875, 450, 525, 450));
    EXPECT_EQ(view->LevelPaneWidth, 175);

    // Both zoom views wait as icons; the companions are the jaw sweep's.
    EXPECT_TRUE(view->ZoomView->GetParentO()->IsIconic());
    EXPECT_TRUE(FrameOf(jaw->JawZoomView())->IsIconic());
    EXPECT_EQ(view->EGNZoomView, jaw->JawZoomView());
    EXPECT_EQ(view->EMGLevelView, jaw->Levels);
    EXPECT_EQ(view->XYView, jaw->XY);
    EXPECT_EQ(view->GetJawSummaryDocument(), jaw->Summary);
    // The combined view turns this off, so marks set in step with the EMG marks do not make the
    // jaw summary count as changed.
    EXPECT_FALSE(jaw->Summary->GetMarkingMakesDirty());
    // The EMG summary is the combined one, showing its marks in the zoom view.
    ASSERT_NE(dynamic_cast<TMultiSummaryDocument*>(view->SummaryDoc), nullptr);
    EXPECT_EQ(view->SummaryDoc->DisplayMode(), EMGTypeNone);
    EXPECT_EQ(dynamic_cast<TEMGZoomView*>(view->ZoomView)->GetSummaryDocument(), view->SummaryDoc);
    ASSERT_NE(view->ZoomCursor, nullptr);
    // A new zoom starts with the cursor's left edge at the origin, which is where the pixel check
    // below looks for it.
    EXPECT_EQ(view->ZoomCursor->GetPosition(), static_cast<unsigned>(view->Origin.x));
    EXPECT_FALSE(view->BeginZoom(true)); // one zoom at a time

    // The screen as the user sees it, and the zoom cursor on the sweep: its
    // left edge is drawn over the first samples.
    Repaint(*view);
    SaveScreen("multi-sweep-arrangement.png");
    const int x = view->Origin.x;
    int drawn = 0;
    const int height = view->GetClientRect().Height();
    // Compares the column under the cursor's edge with one 40 pixels to its right, over the middle
    // half of the view. At a height of 400 that is 200 rows, of which more than 100 must differ,
    // so a few trace pixels in either column cannot decide the result.
    for (int y = height / 4; y < height * 3 / 4; ++y) {
        drawn += Pixel(*view, x, y) != Pixel(*view, x + 40, y) ? 1 : 0;
    }
    EXPECT_GT(drawn, height / 4);
}

TEST_F(MultiSweepTest, WithoutTheJawSweepTheArrangementLeavesItsPlacesEmpty) {
    MultiProbe* view = Open(JawAndMuscles());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    EXPECT_EQ(view->GetJawSweepView(), nullptr);
    EXPECT_EQ(view->GetJawSummaryDocument(), nullptr);
    EXPECT_EQ(view->EMGLevelView, nullptr);
    EXPECT_EQ(view->XYView, nullptr);
    // The sweep and the summary keep the places they have beside a jaw-tracking sweep: the upper
    // half stays free, and so do the 175 pixels from 700 to 875 where the levels would be.
    EXPECT_EQ(PlaceOf(view->GetParentO()), Place(0, 450, 700, 450));
    EXPECT_EQ(ViewPlace(view->SummaryView), Place(875, 450, 525, 450));
    // Marking touches only the EMG summary.
    CursorTo(*view, 2000);
    view->MarkWindow();
    ASSERT_EQ(view->SummaryDoc->NumberOfMarkers(), 1);
    view->UnMarkAll();
    EXPECT_EQ(view->SummaryDoc->NumberOfMarkers(), 0);
    Repaint(*view);
    SaveScreen("multi-sweep-without-jaw.png");
}

TEST_F(MultiSweepTest, WithoutAnMdiClientNothingIsPlacedAndTheZoomStillOpens) {
    // A view outside the MDI client has a client area of 0 x 0.
    document_ = docviewtest::NewTraceDocument(JawAndMuscles());
    OWL::TWindow host(nullptr, "host");
    host.Attr.W = 800;
    host.Attr.H = 400;
    ASSERT_TRUE(host.Create());
    // Built directly instead of through a template, so no MDI child is put around it and its
    // parent is a plain window.
    auto* view = new MultiProbe(*document_);
    view->SetParent(&host);
    ASSERT_TRUE(view->Create());
    EXPECT_TRUE(view->BeginZoom(true));
    EXPECT_NE(view->ZoomView, nullptr);
    EXPECT_NE(view->SummaryDoc, nullptr);
    // The width of the levels pane is a share of the client's width, and a share of 0 is 0.
    EXPECT_EQ(view->LevelPaneWidth, 0);
    docviewtest::ProcessEvents();
    // The view goes while its parent still exists; host is a local and is destroyed at the end of
    // the test.
    delete view;
}

TEST_F(MultiSweepTest, TheZoomWidthFollowsTheRecordingOrTheFirstMark) {
    struct Case {
        unsigned frames;
        unsigned short rate;
        unsigned width; // 0: no zoom
    };
    // The widths are powers of two. 1000 / 512 is above 1 and 1000 / 1024 is not, which gives
    // 1024; for a rate of 4000 the same step lies between 2048 and 4096. With 100 frames the
    // recording is the limit, and 64 is the largest power of two that fits in it.
    const Case cases[] = {
        {100, 1000, 64},    // cannot grow, halved once
        {5000, 1000, 1024}, // 1000 / 1024 is not above 1
        {12000, 4000, 4096},
        {0, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.rate);
        MultiProbe* view = Open(JawAndMuscles(c.frames, c.rate));
        ASSERT_NE(view, nullptr);
        // Drops boxes from earlier cases, so the counts below belong to this zoom alone.
        boxes_.Clear();
        EXPECT_EQ(view->BeginZoom(true), c.width != 0);
        if (c.width != 0) {
            EXPECT_EQ(view->ZoomWidth, c.width);
            EXPECT_EQ(boxes_.Count(), 0u);
        } else {
            EXPECT_EQ(view->ZoomView, nullptr);
            ASSERT_EQ(boxes_.Count(), 1u);
            EXPECT_EQ(boxes_.Boxes().back().text,
                      "There is not enough data in this trace for the Zoom operation.");
            EXPECT_EQ(boxes_.Boxes().back().caption, "Zoom Operation");
        }
        document_->SetDirty(false);
        delete document_;
        // The pointer is cleared with the document, so neither the next case nor the teardown
        // meets a deleted one.
        document_ = nullptr;
    }
}

TEST_F(MultiSweepTest, AFirstMarkGivesTheWidthAndAnEmptyOneZoomsNothing) {
    MultiProbe* view = Open(JawAndMuscles());
    ASSERT_NE(view, nullptr);
    // Put in place by hand before the zoom, so that BeginZoom finds a summary that already has a
    // mark. Its 512 must win over the 1024 that the rate of 1000 gives in the cases above.
    view->SummaryDoc = new TMultiSummaryDocument(document_);
    ASSERT_TRUE(view->SummaryDoc->Mark(1000, 512));
    EXPECT_TRUE(view->BeginZoom(true));
    EXPECT_EQ(view->ZoomWidth, 512u);
    // Closing the zoom must leave the summary document alive, as the steps below go on using it.
    // The zoom view is gone once the events have run.
    view->EndZoom();
    docviewtest::ProcessEvents();
    ASSERT_EQ(view->ZoomView, nullptr);

    // A mark of no width would give a zoom of no width.
    view->SummaryDoc->UnMarkAll();
    // The qualified call goes straight to the base class with a finished record of length 0, so
    // the width is not checked or changed on the way in.
    ASSERT_TRUE(view->SummaryDoc->TSummaryDocument::Mark(new TEMGRecord(1000, 0, 0)));
    boxes_.Clear();
    EXPECT_FALSE(view->BeginZoom(true));
    EXPECT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(view->ZoomView, nullptr);
}

TEST_F(MultiSweepTest, OnlyALowGainRecordingAsksForItsEMGFunction) {
    CancelDialogs();
    struct Case {
        unsigned short rate;
        unsigned char magnification;
        bool asks;
    };
    // A high-rate recording whose first muscle is magnified above 5 is a
    // resting recording; a low rate or a low gain asks.
    const Case cases[] = {{1000, 10, false}, {1000, 1, true}, {500, 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, magnification " << int(c.magnification));
        dialogs_ = 0;
        // The 0 leaves the recording's EMG function unstated. With the default of 1 there would be
        // nothing to ask, whatever the gain.
        MultiProbe* view = Open(JawAndMuscles(12000, c.rate, 0, c.magnification));
        ASSERT_NE(view, nullptr);
        // Cancelling the question leaves the function unknown: no zoom.
        EXPECT_EQ(view->BeginZoom(true), !c.asks);
        EXPECT_EQ(dialogs_, c.asks ? 1 : 0);
        EXPECT_EQ(view->LowGain, c.asks);
        document_->SetDirty(false);
        delete document_;
        document_ = nullptr;
    }
}

TEST_F(MultiSweepTest, ARecordingWithoutMusclesZoomsWithoutAskingAnything) {
    CancelDialogs();
    docviewtest::RecordingOptions options;
    // With no muscles there is no first muscle whose gain could be judged, so the view must not
    // look for one, and LowGain stays false.
    options.emg = false;
    auto recording = docviewtest::MakeRecording(options);
    MultiProbe* view = Open(std::move(recording));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->BeginZoom(true));
    EXPECT_EQ(dialogs_, 0);
    EXPECT_FALSE(view->LowGain);
    // Marking a window measures no muscles and breaks nothing.
    CursorTo(*view, 1000);
    view->MarkWindow();
    EXPECT_EQ(view->SummaryDoc->NumberOfChannels(), 0);
    Repaint(*view);
}

TEST_F(MultiSweepTest, MarkingAWindowTogglesTheJawTrackingMarkInStep) {
    WithJawSweep();
    MultiProbe* view = nullptr;
    FakeJawSweep* jaw = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenZoomedWithJaw(view, jaw));
    TSummaryDocument& jawSummary = *jaw->Summary;
    const unsigned width = view->ZoomWidth;

    CursorTo(*view, 3000);
    // Read back from the cursor instead of taking 3000, since the mark starts at the sample the
    // cursor's position stands for.
    const unsigned start = view->SampleNumberFromCursor(view->ZoomCursor->GetPosition());
    view->MarkWindow();
    ASSERT_EQ(view->SummaryDoc->NumberOfMarkers(), 1);
    ASSERT_EQ(jawSummary.NumberOfMarkers(), 1);
    EXPECT_EQ(jawSummary.GetMark(static_cast<short>(0))->GetStart(), start);
    EXPECT_EQ(jawSummary.GetMark(static_cast<short>(0))->GetLength(), width);
    // Marked again: both marks go.
    view->MarkWindow();
    EXPECT_EQ(view->SummaryDoc->NumberOfMarkers(), 0);
    EXPECT_EQ(jawSummary.NumberOfMarkers(), 0);

    // A jaw-tracking mark over the window's end (but not its start) is
    // removed instead of a new one added.
    jawSummary.Mark(start + width - 10, 100);
    view->MarkWindow();
    EXPECT_EQ(view->SummaryDoc->NumberOfMarkers(), 1);
    EXPECT_EQ(jawSummary.NumberOfMarkers(), 0);
    view->UnMarkAll();

    // At the end of the recording the window starts a width before it.
    const unsigned count = document_->GetData()->SampleCount();
    CursorTo(*view, count);
    view->MarkWindow();
    ASSERT_EQ(jawSummary.NumberOfMarkers(), 1);
    // A window that started at the cursor would run past the data. For 12000 samples and a width
    // of 1024 the start moves back to 10976.
    EXPECT_EQ(jawSummary.GetMark(static_cast<short>(0))->GetStart(), count - width);

    // Another view's mark (107) marks the EMG window alone.
    view->UnMarkAll();
    EXPECT_EQ(jawSummary.NumberOfMarkers(), 0);
    CursorTo(*view, 1000);
    EXPECT_TRUE(view->VnMark(0));
    EXPECT_EQ(view->SummaryDoc->NumberOfMarkers(), 1);
    EXPECT_EQ(jawSummary.NumberOfMarkers(), 0);

    // Unmarking the window under the cursor removes both.
    jawSummary.Mark(view->SampleNumberFromCursor(view->ZoomCursor->GetPosition()), width);
    view->UnMarkWindow();
    EXPECT_EQ(view->SummaryDoc->NumberOfMarkers(), 0);
    EXPECT_EQ(jawSummary.NumberOfMarkers(), 0);
}

TEST_F(MultiSweepTest, TheLevelsViewFollowsTheZoomCursor) {
    WithJawSweep();
    MultiProbe* view = nullptr;
    FakeJawSweep* jaw = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenZoomedWithJaw(view, jaw));
    ASSERT_NE(jaw->Levels, nullptr);
    CursorTo(*view, 6000);
    // The levels are shown for the middle of the window, so half the cursor's width is added
    // before the position is turned into a sample.
    const unsigned centre = view->SampleNumberFromCursor(
        view->ZoomCursor->GetPosition() + static_cast<unsigned>(view->ZoomCursor->GetWidth()) / 2);
    EXPECT_EQ(jaw->Levels->GetCurrentSample(), centre);
    // Guards against a cursor of no width, for which the centre would be the left edge and the
    // comparison above would still hold.
    EXPECT_GT(centre, 6000u);
}

TEST_F(MultiSweepTest, ActivatingTheDocumentIconisesTheZoomViewsAndActivatesTheSweep) {
    WithJawSweep();
    MultiProbe* view = nullptr;
    FakeJawSweep* jaw = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenZoomedWithJaw(view, jaw));
    OWL::TWindow* zoom = view->ZoomView->GetParentO();
    OWL::TWindow* jawZoom = FrameOf(jaw->JawZoomView());
    // Both zoom views are restored and another window is activated first, so each check at the end
    // sees a change and not the state the zoom left behind.
    zoom->ShowWindow(SW_RESTORE);
    jawZoom->ShowWindow(SW_RESTORE);
    Client().ActivateChild(dynamic_cast<OWL::TMDIChild*>(FrameOf(jaw->XY)));
    document_->NotifyViews(clyzqvvw::kVnDocumentActivated, 0);
    docviewtest::ProcessEvents();
    EXPECT_TRUE(zoom->IsIconic());
    EXPECT_TRUE(jawZoom->IsIconic());
    EXPECT_EQ(Client().GetActiveMDIChild(), view->GetParentO());
}

TEST_F(MultiSweepTest, ClosedCompanionsAreForgotten) {
    WithJawSweep();
    MultiProbe* view = nullptr;
    FakeJawSweep* jaw = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenZoomedWithJaw(view, jaw));
    // The notice carries the closed view as a pointer in its LPARAM. The result differs: false for
    // the X-Y view, which the jaw-tracking sweep opened, and true for the view's own summary view.
    EXPECT_FALSE(view->VnViewClosed(reinterpret_cast<LPARAM>(jaw->XY)));
    EXPECT_EQ(view->XYView, nullptr);
    EXPECT_TRUE(view->VnViewClosed(reinterpret_cast<LPARAM>(view->SummaryView)));
    // The jaw sweep closes: moving the cursor and marking go on without it.
    delete FrameOf(jaw);
    docviewtest::ProcessEvents();
    EXPECT_EQ(view->GetJawSweepView(), nullptr);
    CursorTo(*view, 2500);
    view->MarkWindow();
    EXPECT_EQ(view->SummaryDoc->NumberOfMarkers(), 1);
}

TEST_F(MultiSweepTest, TheLayoutIsSavedUnderComboAndRestored) {
    WithJawSweep();
    MultiProbe* view = Open(JawAndMuscles());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    // Asks the view about a command the way a menu would, and gives back whether the command is
    // enabled. Deleting a layout is possible only while one is stored.
    auto enabled = [view](UINT id) {
        OWL::TCommandEnabler ce(id);
        view->DispatchCommandEnable(ce);
        return ce.GetEnabled();
    };
    EXPECT_FALSE(enabled(clyemgvw::CM_DELETESCREENLAYOUT));
    // The user moves the summary, then saves with the zoom view an icon.
    FrameOf(view->SummaryView)
        ->SetWindowPos(nullptr, 900, 500, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    view->CmSaveLayout();
    EXPECT_TRUE(view->Layout->LayoutExists());
    EXPECT_TRUE(enabled(clyemgvw::CM_DELETESCREENLAYOUT));
    OWL::TRect r;
    ASSERT_TRUE(view->Layout->GetViewPosition("Sweep", r));
    // In a stored place, too, right and bottom hold the width and height.
    EXPECT_EQ(Place(r.left, r.top, r.right, r.bottom), Place(0, 450, 700, 450));
    ASSERT_TRUE(view->Layout->GetViewPosition("Summary", r));
    EXPECT_EQ(Place(r.left, r.top, r.right, r.bottom), Place(900, 500, 400, 300));
    ASSERT_TRUE(view->Layout->GetViewPosition("Bargraph", r));
    EXPECT_EQ(Place(r.left, r.top, r.right, r.bottom), Place(700, 450, 175, 450));
    // The zoom view is an icon and no activity picture is open, so neither has a place worth
    // storing. The missing "Zoom" entry is what makes the next zoom view an icon.
    EXPECT_FALSE(view->Layout->GetViewPosition("Zoom", r));
    EXPECT_FALSE(view->Layout->GetViewPosition("Activity", r));
    // One key: "\Layouts\COMBO" and "\Layouts\Combo\" differ only in case.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER,
                           (RegistryRootKey + "\\Layouts\\COMBO\\Summary").c_str(), 0, KEY_READ,
                           &key),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // The next zoom restores it; without a "Zoom" place the zoom view is an icon.
    view->EndZoom();
    docviewtest::ProcessEvents();
    // Moves the sweep away from its stored place, so that finding it at (0, 450) again proves the
    // layout was applied.
    view->GetParentO()->SetWindowPos(nullptr, 10, 10, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    EXPECT_EQ(PlaceOf(view->GetParentO()), Place(0, 450, 700, 450));
    EXPECT_EQ(ViewPlace(view->SummaryView), Place(900, 500, 400, 300));
    EXPECT_TRUE(view->ZoomView->GetParentO()->IsIconic());
    EXPECT_NE(view->ZoomCursor, nullptr);

    view->CmDeleteLayout();
    EXPECT_FALSE(view->Layout->LayoutExists());
    EXPECT_FALSE(enabled(clyemgvw::CM_DELETESCREENLAYOUT));
}

TEST_F(MultiSweepTest, ALayoutWithoutItsEntriesLeavesTheWindowsWhereTheyAre) {
    MultiProbe* view = Open(JawAndMuscles());
    ASSERT_NE(view, nullptr);
    // A layout that holds only the zoom view's place.
    OWL::TRect zoom(100, 120, 500, 300);
    view->Layout->SaveViewPosition("Zoom", zoom);
    ASSERT_TRUE(view->Layout->LayoutExists());
    // A place that neither the default arrangement nor the layout would give, so the check below
    // shows that the sweep was left alone.
    view->GetParentO()->SetWindowPos(nullptr, 30, 40, 600, 400, SWP_NOZORDER | SWP_NOACTIVATE);
    docviewtest::ProcessEvents();
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    EXPECT_EQ(PlaceOf(view->GetParentO()), Place(30, 40, 600, 400));
    EXPECT_EQ(PlaceOf(view->ZoomView->GetParentO()), Place(100, 120, 500, 300));
    ASSERT_NE(view->SummaryView, nullptr);
    // A companion with no entry in an existing layout is opened as an icon and does not fall back
    // to its default place.
    EXPECT_TRUE(FrameOf(view->SummaryView)->IsIconic());
    EXPECT_NE(view->ZoomCursor, nullptr);
}

TEST_F(MultiSweepTest, TheActivityPictureTakesTheSummarysPlace) {
    WithActivityPicture();
    app_->GetDocManager()->AttachTemplate(activity_);
    MultiProbe* view = Open(JawAndMuscles());
    ASSERT_NE(view, nullptr);
    auto enabled = [view](UINT id) {
        OWL::TCommandEnabler ce(id);
        view->DispatchCommandEnable(ce);
        return ce.GetEnabled();
    };
    EXPECT_FALSE(enabled(clyemgvw::CM_EMGACTIVITY)); // no zoom cursor yet
    ASSERT_TRUE(view->BeginZoom(true));
    EXPECT_TRUE(enabled(clyemgvw::CM_EMGACTIVITY));
    PressKey(*view, Qt::Key_F2);
    docviewtest::ProcessEvents();
    auto* picture = dynamic_cast<TActivityView*>(view->ActivityView);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(enabled(clyemgvw::CM_EMGACTIVITY));
    // The recording's muscles are channels 4 to 11, which makes eight.
    EXPECT_EQ(view->EMGChannelCount, 8);
    EXPECT_EQ(picture->GetMode(), EMGModeDisplay);
    // The same rectangle the summary gets in the default arrangement, so the picture covers it.
    EXPECT_EQ(PlaceOf(FrameOf(picture)), Place(875, 450, 525, 450));
    // F2 again opens no second picture.
    PressKey(*view, Qt::Key_F2);
    int pictures = 0;
    // Counts on the document's own list of views, because ActivityView holds one pointer and would
    // not show a second picture.
    for (OWL::TView* v = view->SummaryDoc->GetViewList(); v; v = view->SummaryDoc->NextView(v)) {
        pictures += dynamic_cast<TActivityView*>(v) ? 1 : 0;
    }
    EXPECT_EQ(pictures, 1);
    Repaint(*view);
    SaveScreen("multi-sweep-activity.png");
}

TEST_F(MultiSweepTest, NoActivityViewWithoutItsPictureOrWhenItFailsToComeUp) {
    MultiProbe* view = Open(JawAndMuscles());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    auto pictures = [view] {
        int n = 0;
        for (OWL::TView* v = view->SummaryDoc->GetViewList(); v;
             v = view->SummaryDoc->NextView(v)) {
            n += dynamic_cast<TActivityView*>(v) ? 1 : 0;
        }
        return n;
    };
    // The picture file is missing.
    app_->GetDocManager()->AttachTemplate(activity_);
    // The template is attached here, so the missing file is the one reason left for the view not
    // to open.
    EMGActivityImage((docviewtest::OutputFolder("zqv") / "no-such-face.bmp").string());
    view->CmEMGActivity();
    EXPECT_EQ(view->ActivityView, nullptr);
    EXPECT_EQ(pictures(), 0);
    // The picture is there but the window cannot show it.
    app_->GetDocManager()->DeleteTemplate(activity_);
    app_->GetDocManager()->AttachTemplate(brokenActivity_);
    WithActivityPicture();
    view->CmEMGActivity();
    docviewtest::ProcessEvents();
    // The failed view must be gone from the view's pointer and from the document's list alike; a
    // view left in the list would still be sent the document's notices.
    EXPECT_EQ(view->ActivityView, nullptr);
    EXPECT_EQ(pictures(), 0);
    app_->GetDocManager()->DeleteTemplate(brokenActivity_);
}

TEST_F(MultiSweepTest, KeyCSetsThePictureTheSkullAndACombinedSweepRightOfTheScreen) {
    WithJawSweep();
    WithActivityPicture();
    app_->GetDocManager()->AttachTemplate(activity_);
    MultiProbe* view = nullptr;
    FakeJawSweep* jaw = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenZoomedWithJaw(view, jaw));
    PressKey(*view, Qt::Key_C);
    docviewtest::ProcessEvents();
    // Scroll bar sizes depend on the system, so the expected places are built from them instead of
    // fixed numbers.
    const int v = GetSystemMetrics(SM_CXVSCROLL);
    const int b = GetSystemMetrics(SM_CYHSCROLL);
    const int third = 297; // a third of 900, as 0.33 x 900 truncated
    ASSERT_NE(view->ActivityView, nullptr);
    // Starts a scroll bar's width past the 1400 wide client and gives that width up again, so it
    // ends at 2100, where the skull view begins. With bars of 16 the place is (1416, 297, 684,
    // 587).
    EXPECT_EQ(PlaceOf(FrameOf(view->ActivityView)),
              Place(1400 + v, third, 700 - v, 900 - third - b));
    ASSERT_NE(jaw->Skull, nullptr);
    EXPECT_EQ(ViewPlace(jaw->Skull), Place(2100, 0, 700, 900 - b));
    // The combined sweep, zoomed, its zoom view an icon.
    viewtest::SweepProbe* combined = nullptr;
    // The combined sweep has no pointer in the view, so it is looked for among the document's
    // views by its type.
    for (OWL::TView* each = document_->GetViewList(); each; each = document_->NextView(each)) {
        if (auto* sweep = dynamic_cast<viewtest::SweepProbe*>(each)) {
            combined = sweep;
        }
    }
    ASSERT_NE(combined, nullptr);
    // Sits directly above the picture: same left edge and width, and as high as the picture's top.
    EXPECT_EQ(ViewPlace(combined), Place(1400 + v, 0, 700 - v, third));
    ASSERT_NE(combined->ZoomView, nullptr);
    EXPECT_TRUE(combined->ZoomView->GetParentO()->IsIconic());
}

TEST_F(MultiSweepTest, TheKeysOfTheView) {
    WithActivityPicture();
    app_->GetDocManager()->AttachTemplate(activity_);
    MultiProbe* view = Open(JawAndMuscles());
    ASSERT_NE(view, nullptr);
    // F2 without a zoom cursor does nothing.
    PressKey(*view, Qt::Key_F2);
    EXPECT_EQ(view->ActivityView, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    PressKey(*view, Qt::Key_F2);
    ASSERT_NE(view->ActivityView, nullptr);
    // F3 animates, Esc stops.
    PressKey(*view, Qt::Key_F3);
    // An enabler carries one answer, so a new one is made for each question. The stop command is
    // enabled while the animation runs and disabled after Esc, which shows the state without
    // waiting for a frame.
    OWL::TCommandEnabler stop(clyemgvw::CM_STOPANIMATEEMGACTIVITY);
    view->DispatchCommandEnable(stop);
    EXPECT_TRUE(stop.GetEnabled());
    PressKey(*view, Qt::Key_Escape);
    OWL::TCommandEnabler again(clyemgvw::CM_STOPANIMATEEMGACTIVITY);
    view->DispatchCommandEnable(again);
    EXPECT_FALSE(again.GetEnabled());
    // F5 doubles the zoom width.
    const unsigned width = view->ZoomWidth;
    // There is room to grow: a recording of 12000 frames at 1000 holds a window of 2048 samples as
    // well as one of 1024.
    PressKey(*view, Qt::Key_F5);
    EXPECT_EQ(view->ZoomWidth, width * 2);
    EXPECT_STREQ(view->GetViewName(), "EMG Averaged View");
}

} // namespace
