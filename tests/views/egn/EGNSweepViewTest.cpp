// The EGN sweep view on generated jaw-tracking recordings: its channels and
// EMG table, the zoom layout, marking, the zoom width, the CO point and the
// reference, the region filter and its undo, stored analyses, what it
// draws, and recordings that hold little to show.

#include "views/egn/EGNSweepView.h"
#include "views/egn/EGNSummaryDocument.h"
#include "views/egn/EGNSummaryView.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/SkullDocument.h"
#include "views/egn/SkullScene.h"
#include "views/egn/SkullView.h"
#include "views/egn/XYView.h"

#include "docview/DataMarker.h"
#include "docview/DisplaySettings.h"
#include "docview/EMGLevelView.h"
#include "platform/owl/Dialog.h"
#include "platform/win/MessageBox.h"
#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/egn/EgnTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using namespace clyegnvw;
using OWL::TColor;

namespace {

using viewtest::OpenView;
using viewtest::TraceDocument;
using viewtest::Enabled;
// Drives the sweep view through its keys, commands and messages and checks the view's state, the
// recording and the drawn pixels. SweepProbe opens inherited members to the tests with using
// declarations and leaves behaviour as it is. The fixture attaches document templates, Open builds
// a recording and a view on it, Zoom makes the summary, X-Y and zoom panes, and CursorTo picks the
// sample a command works on. Marking needs the summary that Zoom brings; filtering and setting the
// CO point also run on the bare cursor from CreateCursor.
class SweepProbe : public TEGNSweepView {
public:
    explicit SweepProbe(TDataDocument& doc) : TEGNSweepView(doc) {}
    static const char* StaticName() { return TEGNSweepView::StaticName(); }
    using TEGNSweepView::ChannelMask;
    using TEGNSweepView::ChannelMode;
    using TEGNSweepView::ClientRect;
    using TEGNSweepView::CursorCentreSample;
    using TEGNSweepView::EMGBaselines;
    using TEGNSweepView::EMGChannelCount;
    using TEGNSweepView::EMGIndices;
    using TEGNSweepView::FilterRegion;
    using TEGNSweepView::FilterStarted;
    using TEGNSweepView::FilterWidth;
    using TEGNSweepView::Graph;
    using TEGNSweepView::HasEMG;
    using TEGNSweepView::LevelView;
    using TEGNSweepView::LevelWindow;
    using TEGNSweepView::Origin;
    using TEGNSweepView::SummaryDoc;
    using TEGNSweepView::SummaryRect;
    using TEGNSweepView::SummaryView;
    using TEGNSweepView::SkullDoc;
    using TEGNSweepView::SkullView;
    using TEGNSweepView::EMGScale;
    using TEGNSweepView::EMGSlots;
    using TEGNSweepView::XYView;
    using TEGNSweepView::ZoomCursor;
    using TEGNSweepView::ZoomRequest;
    using TEGNSweepView::ZoomView;
    using TEGNSweepView::ZoomWidth;
};

// A summary whose stored analysis holds the given windows: Open marks
// them as the database summary does when it reopens an analysis.
class StoredSummary : public TEGNSummaryDocument {
public:
    // The windows are kept here and marked when Open runs, so the summary has no markers until the
    // view asks for the analysis.
    StoredSummary(OWL::TDocument* parent, std::vector<std::pair<unsigned, unsigned>> windows)
        : TEGNSummaryDocument(parent), Windows(std::move(windows)) {}
    // Marks the windows in the given order, so the first pair becomes marker 0, the one the view
    // jumps to. The number is kept so a test can see which analysis was asked for; a null becomes
    // an empty string.
    bool Open(int, const char* number) override {
        OpenedNumber = number ? number : "";
        for (const auto& [start, length] : Windows) {
            Mark(start, length);
        }
        // The summary is left dirty and the answer is false, so the test shows that the view
        // clears the flag and goes on to the first marker all the same.
        SetDirty(true);
        return false;
    }
    std::vector<std::pair<unsigned, unsigned>> Windows;
    std::string OpenedNumber;
};

// A jaw-tracking recording at 1000 frames per second: 0.25 s zoom windows
// of 250 frames.
docviewtest::RecordingOptions Jaw(unsigned frames = 5000, bool emg = false, bool rotations = true) {
    // The parameters here run frames, EMG, rotations, while JawOptions takes rotations second, so
    // EMG is set on its result.
    docviewtest::RecordingOptions options = egntest::JawOptions(frames, rotations);
    options.emg = emg;
    return options;
}

// The recording's image as a recording file stores it.
std::string Image(RawDataFile& recording) {
    std::ostringstream out;
    recording.save(out);
    return out.str();
}

// Holds the application's templates and the document under test. The templates are members, so the
// references handed to the document manager stay valid while a test runs. A test that opens
// several views deletes document_ between them, since Open overwrites the pointer.
class EGNSweepViewTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        for (OWL::TDocTemplate* tpl : std::initializer_list<OWL::TDocTemplate*>{
                 &sweep_, &summary_, &xy_, &levels_, &skull_}) {
            app_->GetDocManager()->AttachTemplate(*tpl);
        }
    }

    SweepProbe* Open(const docviewtest::RecordingOptions& options, bool typed = true,
                     int width = 1000, int height = 600) {
        auto recording = docviewtest::MakeRecording(options);
        // Type 1 is the range-of-motion recording. With no type set, BeginZoom asks for one in a
        // dialog and leaves the zoom undone if that is cancelled.
        if (typed) {
            recording->EGNFunction(1);
        }
        return Open(std::move(recording), width, height);
    }
    // Takes recordings prepared by the test, such as one with a position marker or with rotations
    // written in. The recording is moved into the new document, so tests reach it later through
    // Recording().
    SweepProbe* Open(std::unique_ptr<RawDataFile> recording, int width = 1000, int height = 600) {
        document_ = TraceDocument(std::move(recording), sweep_);
        return OpenView<SweepProbe>(*app_, *document_, sweep_, width, height);
    }
    // Zooms and puts the zoom cursor's left edge on a sample.
    static void Zoom(SweepProbe& view) {
        // BeginZoom answers false even when it succeeds, so the cursor is checked instead. A
        // failed ASSERT returns from this helper but does not stop the test that called it.
        view.BeginZoom(true);
        ASSERT_NE(view.ZoomCursor, nullptr);
    }
    static void CursorTo(SweepProbe& view, unsigned sample) {
        // The sample is converted to a pixel position, which is coarser: with 5000 samples across
        // at most 1000 pixels, a column covers five or more. Tests that need the exact sample read
        // it back from the cursor.
        view.MoveZoom(view.CursorPositionFromSample(sample));
    }
    RawDataFile& Recording() { return *document_->GetData(); }

    using SweepTemplate = OWL::TDocTemplateT<TDataDocument, SweepProbe>;
    SweepTemplate sweep_{"EGNSweep", "EGNSWP", nullptr, nullptr, 0};
    OWL::TDocTemplateT<TEGNSummaryDocument, TEGNSummaryView> summary_{"EGN Summary", "EGNSUM",
                                                                       nullptr, "EGN", 0};
    OWL::TDocTemplateT<TDataDocument, TXYView> xy_{"X-Y", "XY", nullptr, nullptr, 0};
    OWL::TDocTemplateT<TDataDocument, TEMGLevelView> levels_{"EMG Levels", "EMGBAR", nullptr, "TRC",
                                                            0};
    OWL::TDocTemplateT<T3D_Skull_Document, T3D_Skull_View> skull_{"3D Skull Animation", "SKULL",
                                                                  nullptr, "TRC", 0};
    win::MessageBoxRecorder boxes_;
};

T3D_Skull_View* SkullOf(SweepProbe& view) { return dynamic_cast<T3D_Skull_View*>(view.SkullView); }

// ---------------------------------------------------------------------------
// Channels

TEST_F(EGNSweepViewTest, StartsWithTheTrackerChannelsAndTheRecordingsEMGTable) {
    struct Case {
        bool emg;
        bool vibration;
        int channels;
        std::vector<int> indices;
    };
    const Case cases[] = {
        {false, false, 0, {}},
        {true, false, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
        // Channels 8 and 11 carry joint sounds in a vibration recording.
        {true, true, 6, {0, 1, 2, 3, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "emg " << c.emg << " vibration " << c.vibration);
        docviewtest::RecordingOptions options = Jaw(2000, c.emg);
        options.vibration = c.vibration;
        SweepProbe* view = Open(options);
        ASSERT_NE(view, nullptr);
        // Bits 0 to 3, 12 and 13 are set, 0x000F + 0x3000: the six tracker channels.
        EXPECT_EQ(view->ChannelMask, 0x300F);
        EXPECT_EQ(view->ChannelMode, 4);
        EXPECT_EQ(view->ZoomWidth, 250u);
        EXPECT_EQ(view->LevelWindow, 400u);
        EXPECT_EQ(view->HasEMG, c.channels > 0);
        ASSERT_EQ(view->EMGChannelCount, c.channels);
        // EMG index i stands for channel i + 4, so its baseline is the average of that channel. A
        // vibration recording drops channels 8 and 11, which are indices 4 and 7, and the arrays
        // close up: entry 4 then holds index 5.
        for (int i = 0; i < c.channels; ++i) {
            EXPECT_EQ(view->EMGIndices[i], c.indices[static_cast<std::size_t>(i)]);
            EXPECT_EQ(view->EMGBaselines[i], Recording().GetAverage(c.indices[static_cast<std::size_t>(i)] + 4));
        }
        EXPECT_STREQ(view->GetViewName(), "EGN Sweep");
        delete document_;
    }
}

TEST_F(EGNSweepViewTest, ChannelsCycleThroughTheTrackerChannels) {
    struct Case {
        bool emg;
        std::vector<unsigned> masks;
    };
    // The masks have one bit per channel: 0x02 is channel 1, 0x01 channel 0, 0x08 channel 3, and
    // 0x0B = 8 + 2 + 1 the three together. Channel 2 is a rotation and stays out of that step.
    const Case cases[] = {
        // vertical, A/P, lateral, the translations, and round again.
        {false, {0x02, 0x01, 0x08, 0x0B, 0x02, 0x01}},
        // With EMG the cycle passes through all channels.
        {true, {0x02, 0x01, 0x08, 0x0B, 0xFFFF, 0x02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emg ? "with EMG" : "without EMG");
        SweepProbe* view = Open(Jaw(2000, c.emg));
        ASSERT_NE(view, nullptr);
        for (const unsigned mask : c.masks) {
            // The view starts at 0x300F, which is not in the sequence, so the first press checks
            // the entry into the cycle and the last ones the wrap.
            PressKey(*view, Qt::Key_F8);
            EXPECT_EQ(view->ChannelMask, mask);
            EXPECT_EQ(view->Graph, nullptr); // rebuilt at the next paint
        }
        delete document_;
    }
}

// ---------------------------------------------------------------------------
// Zoom layout

TEST_F(EGNSweepViewTest, ZoomingPlacesTheSummaryXYAndLevelViews) {
    for (const bool emg : {false, true}) {
        SCOPED_TRACE(emg ? "with EMG" : "without EMG");
        SweepProbe* view = Open(Jaw(5000, emg));
        ASSERT_NE(view, nullptr);
        // The zoom is set up in full; the answer is false as the callers expect.
        EXPECT_FALSE(view->BeginZoom(true));
        ASSERT_NE(view->ZoomView, nullptr);
        ASSERT_NE(view->SummaryDoc, nullptr);
        EXPECT_EQ(view->SummaryDoc->GetReferenceFrame(), Recording().Get_CO_Offset());
        ASSERT_NE(view->SummaryView, nullptr);
        ASSERT_NE(view->XYView, nullptr);
        EXPECT_EQ(view->JawSummaryDocument(), view->SummaryDoc);
        EXPECT_EQ(view->JawSummaryView(), view->SummaryView);
        EXPECT_EQ(view->JawXYView(), view->XYView);
        EXPECT_EQ(view->JawZoomView(), view->ZoomView);
        EXPECT_EQ(view->JawSkullView(), nullptr);
        EXPECT_EQ(view->JawLevelView() != nullptr, emg);

        const OWL::TRect area = frame_->GetClientWindow()->GetClientRect();
        const int W = area.Width();
        const int H = area.Height();
        // Written as W / 2 + W / 2 because an odd width loses a pixel: at 985 the pane runs from
        // 492 to 984.
        EXPECT_EQ(view->SummaryRect, OWL::TRect(W / 2, 0, W / 2 + W / 2, H / 2));
        const OWL::TRect summary = view->SummaryView->GetWindow()->GetParentO()->GetWindowRect();
        EXPECT_EQ(summary.Width(), W / 2);
        // The level pane takes a sixth, and the X-Y and zoom panes share the rest: at a width of
        // 900 that is 150, 375 and 375.
        const int levelWidth = emg ? W / 6 : 0;
        const OWL::TRect xy = view->XYView->GetWindow()->GetParentO()->GetWindowRect();
        EXPECT_EQ(xy.Width(), (W - levelWidth) / 2);
        if (emg) {
            const OWL::TRect levels = view->LevelView->GetWindow()->GetParentO()->GetWindowRect();
            EXPECT_EQ(levels.Width(), levelWidth);
            const OWL::TRect zoom = view->ZoomView->GetParentO()->GetWindowRect();
            EXPECT_EQ(zoom.Width(), (W - levelWidth) / 2);
        }
        // The layout's views are shown again, not opened twice.
        OWL::TView* summaryView = view->SummaryView;
        view->EndZoom();
        view->BeginZoom(true);
        EXPECT_EQ(view->SummaryView, summaryView);
        delete document_;
    }
}

TEST_F(EGNSweepViewTest, AnUntypedRecordingZoomsOnlyOnceItsTypeIsChosen) {
    SweepProbe* view = Open(Jaw(), false);
    ASSERT_NE(view, nullptr);
    int dialogs = 0;
    // The driver answers the dialog in the user's place. It refers to the local counter, so the
    // previous driver has to be put back before this function ends.
    const auto previous = OWL::SetDialogDriver([&dialogs](OWL::TDialog& dialog) {
        ++dialogs;
        dialog.CloseWindow(IDCANCEL);
    });
    EXPECT_FALSE(view->BeginZoom(true));
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(view->ZoomView, nullptr);
    EXPECT_EQ(view->SummaryDoc, nullptr);
}

TEST_F(EGNSweepViewTest, ZoomWidthDoublesUpTo2048ThenStartsAt16) {
    struct Case {
        unsigned frames;
        unsigned width;
        unsigned expected;
    };
    const Case cases[] = {
        {10000, 1024, 2048},
        {10000, 1200, 16}, // 2400 is past 2048
        {10000, 2048, 16},
        {1500, 1000, 16},  // 2000 is past the recording's end
        {1500, 500, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, width " << c.width);
        SweepProbe* view = Open(Jaw(c.frames));
        ASSERT_NE(view, nullptr);
        Zoom(*view);
        // Sets the width that F5 starts from. The marker made next has to go, because F5 clears
        // the summary's markers along with the width change.
        view->ChangeZoomWidth(c.width);
        view->SummaryDoc->Mark(100, 200);
        PressKey(*view, Qt::Key_F5);
        // Reaching a limit is allowed, passing it is not: 1024 still gives 2048. The recording's
        // length counts as well, so with 1500 frames 500 goes to 1000, while 1000 starts over at
        // 16.
        EXPECT_EQ(view->ZoomWidth, c.expected);
        EXPECT_EQ(view->SummaryDoc->NumberOfMarkers(), 0);
        delete document_;
    }
}

// ---------------------------------------------------------------------------
// Marking

TEST_F(EGNSweepViewTest, MarkingAddsAWindowAndMarkingInsideItRemovesIt) {
    SweepProbe* view = Open(Jaw());
    ASSERT_NE(view, nullptr);
    Zoom(*view);
    CursorTo(*view, 1000);
    // The start is read back from the cursor because the pixel position rounds 1000 to a nearby
    // sample.
    const unsigned start = view->SampleNumberFromCursor(view->ZoomCursor->GetPosition());
    const unsigned beeps = win::MessageBeepCount();
    PressKey(*view, Qt::Key_F7);
    ASSERT_EQ(view->NumberOfMarkers(), 1);
    EXPECT_EQ(win::MessageBeepCount(), beeps + 1);
    TDataMarker* marker = view->SummaryDoc->GetMark(static_cast<short>(0));
    EXPECT_EQ(marker->GetStart(), start);
    EXPECT_EQ(marker->GetLength(), 250u);

    // A window starting inside the marker removes it.
    CursorTo(*view, start + 100);
    PressKey(*view, Qt::Key_F7);
    EXPECT_EQ(view->NumberOfMarkers(), 0);

    // A window that would run past the end starts one width before it.
    PressKey(*view, Qt::Key_End);
    PressKey(*view, Qt::Key_F7);
    ASSERT_EQ(view->NumberOfMarkers(), 1);
    marker = view->SummaryDoc->GetMark(static_cast<short>(0));
    EXPECT_EQ(marker->GetStart(), 5000u - 250u);

    // Unmark Window removes the marker under the cursor's centre.
    view->UnMarkWindow();
    EXPECT_EQ(view->NumberOfMarkers(), 0);
}

TEST_F(EGNSweepViewTest, TheCOPointAndTheReferenceComeFromTheCursorAndClearTheMarkers) {
    SweepProbe* view = Open(Jaw());
    ASSERT_NE(view, nullptr);
    Zoom(*view);
    CursorTo(*view, 2000);
    // F3 and F4 take the cursor's centre, not its left edge, so half of the 250-sample width is
    // added to the start.
    const unsigned sample = view->SampleNumberFromCursor(view->ZoomCursor->GetPosition()) + 125;
    // A marker is set before either command because its values are relative to the old reference;
    // both commands must clear it.
    view->SummaryDoc->Mark(100, 250);
    PressKey(*view, Qt::Key_F3);
    EXPECT_EQ(Recording().Get_CO_Offset(), sample);
    EXPECT_EQ(view->SummaryDoc->GetReferenceFrame(), sample);
    EXPECT_TRUE(document_->GetDirtyFlag());
    EXPECT_EQ(view->NumberOfMarkers(), 0);

    // F4 moves the summary's reference only.
    CursorTo(*view, 3000);
    const unsigned reference = view->SampleNumberFromCursor(view->ZoomCursor->GetPosition()) + 125;
    view->SummaryDoc->Mark(100, 250);
    PressKey(*view, Qt::Key_F4);
    EXPECT_EQ(view->SummaryDoc->GetReferenceFrame(), reference);
    EXPECT_EQ(Recording().Get_CO_Offset(), sample);
    EXPECT_EQ(view->NumberOfMarkers(), 0);
}

// The skull command makes a zoom cursor without a summary: the commands
// that work on the summary leave it alone then.
TEST_F(EGNSweepViewTest, CommandsWithACursorButNoSummaryChangeOnlyTheRecording) {
    SweepProbe* view = Open(Jaw());
    ASSERT_NE(view, nullptr);
    view->CreateCursor();
    ASSERT_NE(view->ZoomCursor, nullptr);
    ASSERT_EQ(view->SummaryDoc, nullptr);
    CursorTo(*view, 1500);
    const unsigned sample = view->SampleNumberFromCursor(view->ZoomCursor->GetPosition()) + 125;

    EXPECT_TRUE(Enabled(*view, CM_EGN_SETCOPOINT));
    // Setting the CO point needs a cursor; marking a reference also needs a summary to hold it.
    EXPECT_FALSE(Enabled(*view, CM_EGN_MARKREFERENCE));
    view->CmSetCOPoint();
    EXPECT_EQ(Recording().Get_CO_Offset(), sample);
    // The handlers are called directly, past the command enabling, so they have to cope with the
    // absent summary themselves.
    view->CmMarkReference();
    view->MarkWindow();
    view->UnMarkWindow();
    view->UnMarkAll();
    // The answer is queued for the second F2, which ends the region and brings up the question.
    // The first F2 just notes the start.
    boxes_.QueueAnswer(IDYES);
    PressKey(*view, Qt::Key_F2);
    CursorTo(*view, 2500);
    PressKey(*view, Qt::Key_F2);
    EXPECT_EQ(view->NumberOfMarkers(), 0);
    EXPECT_EQ(view->SummaryDoc, nullptr);
    EXPECT_TRUE(Enabled(*view, CM_EGN_UNDOFILTER)); // the filter itself ran
}

// ---------------------------------------------------------------------------
// Region filter

TEST_F(EGNSweepViewTest, FilteringAsksFirstAndUndoGivesTheRecordedSamplesBack) {
    SweepProbe* view = Open(Jaw());
    ASSERT_NE(view, nullptr);
    Zoom(*view);
    const std::string recorded = Image(Recording());
    const unsigned co = Recording().Get_CO_Offset();
    view->SummaryDoc->Mark(100, 250);
    view->SummaryDoc->Mark(3000, 250);
    const unsigned reference = view->SummaryDoc->GetReferenceFrame();

    // No: nothing changes.
    boxes_.QueueAnswer(IDNO);
    view->FilterRegion(500, 2500);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    // MB_TYPEMASK cuts the button set out of the flags, so an icon flag would not disturb the
    // comparison.
    EXPECT_EQ(boxes_.Boxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
    EXPECT_NE(boxes_.Boxes()[0].text.find("replaced by smoothed values"), std::string::npos);
    EXPECT_EQ(Image(Recording()), recorded);
    EXPECT_FALSE(document_->GetDirtyFlag());
    EXPECT_EQ(view->NumberOfMarkers(), 2);
    EXPECT_FALSE(Enabled(*view, CM_EGN_UNDOFILTER));

    // Yes: the region is smoothed, the markers go, the document changes.
    boxes_.QueueAnswer(IDYES);
    // The question comes again because the refusal above does not count as a lasting answer. Once
    // it is answered with yes, the next filter runs without it, so the box count stays at two.
    view->FilterRegion(500, 2500);
    EXPECT_NE(Image(Recording()), recorded);
    EXPECT_TRUE(document_->GetDirtyFlag());
    EXPECT_EQ(view->NumberOfMarkers(), 0);
    EXPECT_TRUE(Enabled(*view, CM_EGN_UNDOFILTER));
    // A second filter does not ask again.
    view->FilterRegion(3000, 3500);
    EXPECT_EQ(boxes_.Boxes().size(), 2u);

    // Undo twice: the recording as recorded, byte for byte, with its
    // statistics, the summary's reference and markers, and not changed.
    view->SendMessage(WM_COMMAND, CM_EGN_UNDOFILTER, 0);
    view->SendMessage(WM_COMMAND, CM_EGN_UNDOFILTER, 0);
    EXPECT_EQ(Image(Recording()), recorded);
    EXPECT_EQ(Recording().Get_CO_Offset(), co);
    // The document was unchanged before the first filter, so undoing back to the recorded samples
    // has to take the dirty flag back too.
    EXPECT_FALSE(document_->GetDirtyFlag());
    EXPECT_EQ(view->SummaryDoc->GetReferenceFrame(), reference);
    ASSERT_EQ(view->NumberOfMarkers(), 2);
    EXPECT_EQ(view->SummaryDoc->GetMark(static_cast<short>(1))->GetStart(), 3000u);
    EXPECT_FALSE(Enabled(*view, CM_EGN_UNDOFILTER));
}

TEST_F(EGNSweepViewTest, AFilterEndLeftOfItsStartFiltersTheSameRegion) {
    std::vector<std::string> images;
    for (const bool reversed : {false, true}) {
        SweepProbe* view = Open(Jaw());
        ASSERT_NE(view, nullptr);
        view->CreateCursor();
        boxes_.QueueAnswer(IDYES);
        CursorTo(*view, reversed ? 3000 : 1000);
        // F2 serves both ends: the first press stores the start, the next one filters. The enabled
        // commands switch over together with FilterStarted.
        PressKey(*view, Qt::Key_F2);
        EXPECT_TRUE(view->FilterStarted);
        EXPECT_TRUE(Enabled(*view, CM_EGN_FILTEREND));
        EXPECT_FALSE(Enabled(*view, CM_EGN_FILTERSTART));
        // The same two positions are used in the opposite order. They round to the same pixels in
        // both runs, so the regions agree exactly once the ends are put in order.
        CursorTo(*view, reversed ? 1000 : 3000);
        PressKey(*view, Qt::Key_F2);
        EXPECT_FALSE(view->FilterStarted);
        images.push_back(Image(Recording()));
        delete document_;
    }
    EXPECT_EQ(images[0], images[1]);
}

TEST_F(EGNSweepViewTest, EscapeForgetsAMarkedFilterStart) {
    SweepProbe* view = Open(Jaw());
    ASSERT_NE(view, nullptr);
    view->CreateCursor();
    PressKey(*view, Qt::Key_F2);
    ASSERT_TRUE(view->FilterStarted);
    PressKey(*view, Qt::Key_Escape);
    EXPECT_FALSE(view->FilterStarted);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

// ---------------------------------------------------------------------------
// Stored analyses

TEST_F(EGNSweepViewTest, OpeningAStoredAnalysisJumpsToItsFirstMarker) {
    const std::vector<std::vector<std::pair<unsigned, unsigned>>> stored = {
        {{2000, 500}},
        {{1200, 128}, {3000, 256}, {4000, 256}},
    };
    for (const auto& windows : stored) {
        SCOPED_TRACE(testing::Message() << windows.size() << " markers");
        SweepProbe* view = Open(Jaw());
        ASSERT_NE(view, nullptr);
        // The layout made, its summary stands for one that holds a stored analysis.
        Zoom(*view);
        // The view's SummaryDoc is replaced after the zoom, since the layout brings a summary of
        // its own. The message below then reaches this Open.
        auto* summary = new StoredSummary(document_, windows);
        view->SummaryDoc = summary;
        view->SendMessage(WM_OPENANALYSIS, 42, 0);
        EXPECT_EQ(summary->OpenedNumber, "42");
        ASSERT_EQ(view->NumberOfMarkers(), static_cast<int>(windows.size()));
        // The zoom takes both place and width from marker 0: 2000 and 500, or 1200 and 128 in the
        // second case, where the later windows are 256 long.
        EXPECT_EQ(view->ZoomWidth, windows[0].second);
        EXPECT_EQ(view->ZoomRequest.FirstSample, windows[0].first);
        EXPECT_EQ(view->ZoomRequest.Width, windows[0].second);
        EXPECT_NEAR(static_cast<double>(view->SampleNumberFromCursor(view->ZoomCursor->GetPosition())),
                    windows[0].first, 10.0);
        // Open left the flag set, so the view must have cleared it: a stored analysis just loaded
        // counts as unchanged.
        EXPECT_FALSE(summary->GetDirtyFlag());
        delete document_;
    }
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(EGNSweepViewTest, DrawsTheReferencePositionMarkersAndMarkedWindows) {
    auto recording = docviewtest::MakeRecording(Jaw());
    recording->EGNFunction(1);
    recording->SavePositionMarker(4000);
    SweepProbe* view = Open(std::move(recording));
    ASSERT_NE(view, nullptr);
    Zoom(*view);
    view->SummaryDoc->SetReferenceFrame(1500);
    view->SummaryDoc->Mark(2500, 500);
    view->Invalidate(true);
    Repaint(*view);
    egntest::SavePng(view->GetBackBuffer()->copy(), "egn-sweep-marked.png");

    const int height = view->ClientRect.Height();
    // Counts the pixels of one colour in a column one pixel wide, from the top of the view down to
    // Origin.y above its bottom, the part the graph takes up.
    auto column = [&](int x, TColor colour) {
        return Count(*view, colour, QRect(x, 0, 1, height - view->Origin.y));
    };
    // The reference: a dotted line the grid colour from the graph's top to its bottom.
    const int reference = static_cast<int>(view->CursorPositionFromSample(1500));
    // A dotted line leaves gaps, so a quarter of the height is asked for, not the whole of it.
    EXPECT_GT(column(reference, GetGridColor()), (height - view->Origin.y) / 4);
    // The position marker: dotted, (0, 128, 255).
    const int position = static_cast<int>(view->CursorPositionFromSample(4000));
    EXPECT_GT(column(position, TColor(0, 128, 255)), (height - view->Origin.y) / 4);
    EXPECT_EQ(column(position + 40, TColor(0, 128, 255)), 0);
    // The marked window's outline in the marker's colour at both of its edges.
    TDataMarker* marker = view->SummaryDoc->GetMark(static_cast<short>(0));
    const int left = static_cast<int>(view->CursorPositionFromSample(2500));
    const int right = left + static_cast<int>(view->CursorWidthFromSample(500));
    // Three pixels wide, to allow for a pixel of rounding on either side of the computed edge.
    const QRect edges[] = {QRect(left - 1, 0, 3, height - view->Origin.y),
                           QRect(right - 1, 0, 3, height - view->Origin.y)};
    for (const QRect& edge : edges) {
        EXPECT_GT(Count(*view, marker->GetColor(), edge), (height - view->Origin.y) / 2);
    }
}

// ---------------------------------------------------------------------------
// The skull

// Before any zoom the skull takes the right half of the client area; the
// zoom layout's summary pane afterwards.
TEST_F(EGNSweepViewTest, TheSkullOpensBesideTheSweepWithItsOwnCursor) {
    SweepProbe* view = Open(Jaw(5000, true));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Enabled(*view, CM_EGN_SKULL));
    view->SendMessage(WM_COMMAND, CM_EGN_SKULL, 0);
    T3D_Skull_View* skull = SkullOf(*view);
    ASSERT_NE(skull, nullptr);
    EXPECT_EQ(view->JawSkullView(), skull);
    ASSERT_NE(view->ZoomCursor, nullptr);
    EXPECT_EQ(view->ZoomCursor->GetPosition(), static_cast<unsigned>(view->Origin.x));
    EXPECT_FALSE(Enabled(*view, CM_EGN_SKULL));
    const OWL::TRect area = frame_->GetClientWindow()->GetClientRect();
    const OWL::TRect place = skull->GetParentO()->GetWindowRect();
    // The skull takes the right half with the odd pixel: a width of 985 gives 985 - 492 = 493.
    EXPECT_EQ(place.Width(), area.Width() - area.Width() / 2);
    EXPECT_EQ(place.Height(), area.Height());
    EXPECT_NEAR(skull->GetEyeDistance(), 3.3, 1e-3);
    // Every EMG channel has its indicator, by channel number.
    ASSERT_NE(view->SkullDoc, nullptr);
    EXPECT_TRUE(view->SkullDoc->EMGAnimation);
    ASSERT_EQ(view->SkullDoc->NumEMGChannels, 8);
    // EMG j is channel j + 4, so its indicator takes the colour of that channel's trace.
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(view->SkullDoc->EMGPositions[j], j);
        EXPECT_EQ(view->SkullDoc->EMGColors[j], GlobalGraphColors()[j + 4]);
    }

    // Closed, it may be opened again; after a zoom it takes the summary's pane.
    delete skull->GetParentO();
    docviewtest::ProcessEvents();
    EXPECT_EQ(view->JawSkullView(), nullptr);
    view->BeginZoom(true);
    view->CmSkull();
    skull = SkullOf(*view);
    ASSERT_NE(skull, nullptr);
    EXPECT_EQ(skull->GetParentO()->GetWindowRect().Width(), view->SummaryRect.Width());
    EXPECT_EQ(skull->GetParentO()->GetWindowRect().Height(), view->SummaryRect.Height());
}

// The recording holds its rotations in degrees: a 10-degree opening about
// the hinge (the sagittal channel 13) turns the mandible by 10 degrees,
// and the horizontal channel 2 turns it about the vertical.
TEST_F(EGNSweepViewTest, AKnownOpeningTurnsTheMandibleByItsAngle) {
    auto recording = docviewtest::MakeRecording(Jaw(5000, false, true));
    recording->EGNFunction(1);
    RawDataFile& r = *recording;
    // Degrees per count of each rotation channel, from the recording itself.
    auto degreesPerCount = [&r](int channel) {
        // Measures the scale by writing frame 0 at 1000 counts above the average and then at the
        // average. The difference cancels a constant offset, and the old sample is put back so
        // that the recording stays as it was. In frame 0 the slot number is also the sample index.
        const unsigned short kept = r[static_cast<unsigned>(r.GetChannelOrder(channel))];
        egntest::SetSample(r, channel, 0, static_cast<unsigned short>(r.GetAverage(channel) + 1000));
        const double high = r.GetEGNChannelValue(channel, 0);
        egntest::SetSample(r, channel, 0, r.GetAverage(channel));
        const double low = r.GetEGNChannelValue(channel, 0);
        egntest::SetSample(r, channel, 0, kept);
        return (high - low) / 1000.0;
    };
    const double sagittal = degreesPerCount(13);
    const double horizontal = degreesPerCount(2);
    const double frontal = degreesPerCount(12);
    ASSERT_GT(std::fabs(sagittal), 0.0);
    auto setDegrees = [&r](int channel, double perCount, double degrees) {
        // Whole counts are stored, so the angle is off by at most half a count; the tolerance of
        // one count used below covers it.
        const int counts = static_cast<int>(std::lround(degrees / perCount));
        for (unsigned f = 2000; f < 3000; ++f) {
            egntest::SetSample(r, channel, f, static_cast<unsigned short>(r.GetAverage(channel) + counts));
        }
    };
    // The turned pose fills frames 2000 to 2999. The frames before it give the closed picture, the
    // frame at the moved cursor the open one.
    setDegrees(13, sagittal, -10.0);
    setDegrees(2, horizontal, 4.0);
    // The angle is large so that a frontal rotation mixed into x or y would exceed the tolerance
    // by far.
    setDegrees(12, frontal, 25.0); // not an angle the jaw turns by
    SweepProbe* view = Open(std::move(recording));
    ASSERT_NE(view, nullptr);
    view->CmSkull();
    T3D_Skull_View* skull = SkullOf(*view);
    ASSERT_NE(skull, nullptr);
    skull->Invalidate(true);
    Repaint(*skull);
    // copy() keeps the pixels of the closed jaw, as the back buffer is drawn over at the next
    // repaint.
    const QImage closed = skull->GetBackBuffer()->copy();
    CursorTo(*view, 2300);
    // The jaw follows the cursor's centre, about 2300 + 125 = 2425. It has to lie within the
    // written frames for the expected angles to hold.
    const unsigned centre = view->CursorCentreSample();
    ASSERT_GE(centre, 2000u);
    ASSERT_LT(centre, 3000u);

    const double radian = std::numbers::pi / 180.0;
    const Vec rotation = skull->GetSkullScene().GetJawRotation();
    const double tolerance = std::fabs(sagittal) * radian; // one count
    EXPECT_NEAR(rotation.x, -10.0 * radian, tolerance);
    EXPECT_NEAR(rotation.y, 4.0 * radian, std::fabs(horizontal) * radian);
    const TJawMotion motion = skull->GetSkullScene().ComputeJawMotion();
    EXPECT_NEAR(motion.OpeningAngle, -10.0 * radian, tolerance);
    EXPECT_NEAR(motion.LateralAngle, 4.0 * radian, std::fabs(horizontal) * radian);
    // The position: lateral, minus vertical, minus A/P, in millimetres.
    const Vec position = skull->GetSkullScene().GetJawPosition();
    // EXPECT_DOUBLE_EQ allows four units in the last place, which is enough because the position
    // is the channel value with at most a change of sign.
    EXPECT_DOUBLE_EQ(position.x, Recording().GetEGNChannelValue(3, centre));
    EXPECT_DOUBLE_EQ(position.y, -Recording().GetEGNChannelValue(1, centre));
    EXPECT_DOUBLE_EQ(position.z, -Recording().GetEGNChannelValue(0, centre));
    skull->Invalidate(true);
    Repaint(*skull);
    const QImage open = skull->GetBackBuffer()->copy();
    egntest::SavePng(open, "egn-sweep-skull-open.png");
    // The picture changes where the jaw is.
    ASSERT_EQ(open.size(), closed.size());
    // Counts the pixels that differ between the two pictures in a band of rows. It reads both at
    // the same coordinates, hence the size check above.
    auto changed = [&](int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < open.width(); ++x) {
                n += open.pixel(x, y) != closed.pixel(x, y) ? 1 : 0;
            }
        }
        return n;
    };
    const int h = open.height();
    EXPECT_GT(changed(h / 2, h), 1000);
}

// Near the start of the recording the EMG window begins at the cursor's
// sample: the loud samples before it do not count.
TEST_F(EGNSweepViewTest, TheSkullsEMGWindowNearTheStartBeginsAtTheCursor) {
    auto recording = docviewtest::MakeRecording(Jaw(5000, true));
    recording->EGNFunction(1);
    SweepProbe* view = Open(std::move(recording));
    ASSERT_NE(view, nullptr);
    view->CmSkull();
    T3D_Skull_View* skull = SkullOf(*view);
    ASSERT_NE(skull, nullptr);
    const unsigned centre = view->CursorCentreSample();
    // The case needs a cursor near the start: with a centre below 200, a window of 400 samples
    // centred on it would reach back past sample 0.
    ASSERT_LT(centre, view->LevelWindow / 2);
    const int baseline = view->EMGBaselines[0];
    // 3000 counts before the centre and 10 from it on. With the centre at 125, a plain average
    // over samples 0 to 399 would be (125 * 3000 + 275 * 10) / 400, about 944, far from the
    // expected 10.
    for (unsigned f = 0; f < 1000; ++f) {
        egntest::SetSample(Recording(), 4, f, static_cast<unsigned short>(baseline + (f < centre ? 3000 : 10)));
    }
    // The samples changed under an open view, so the cursor is set to its own position and taken
    // through a drag without movement to bring the level up to date.
    view->MoveZoom(view->ZoomCursor->GetPosition());
    view->StartDrag();
    view->MoveCursor(view->ZoomCursor->GetPosition());
    view->EndDrag();
    ASSERT_GT(view->EMGScale, 0.0);
    EXPECT_NEAR(skull->GetSkullScene().GetLevel(0), 10.0 * view->EMGScale, 1e-3);
}

TEST_F(EGNSweepViewTest, TheSkullStandsStillForRecordingsWithoutJawChannels) {
    struct Case {
        const char* name;
        docviewtest::RecordingOptions options;
    };
    docviewtest::RecordingOptions noTranslation = Jaw(3000, true, true);
    noTranslation.jaw = false;
    const Case cases[] = {{"no rotations", Jaw(3000, false, false)},
                          {"no translation", noTranslation},
                          {"one frame", Jaw(1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SweepProbe* view = Open(c.options);
        ASSERT_NE(view, nullptr);
        view->CmSkull();
        T3D_Skull_View* skull = SkullOf(*view);
        ASSERT_NE(skull, nullptr);
        PressKey(*view, Qt::Key_Right);
        const Vec rotation = skull->GetSkullScene().GetJawRotation();
        const Vec position = skull->GetSkullScene().GetJawPosition();
        for (const double v : {rotation.x, rotation.y, rotation.z, position.x, position.y, position.z}) {
            EXPECT_TRUE(std::isfinite(v));
        }
        if (!c.options.rotations) {
            EXPECT_EQ(rotation.x, 0.0);
            EXPECT_EQ(rotation.y, 0.0);
        }
        if (!c.options.jaw) {
            // The position's y is the negated vertical value; a result of -0.0 passes too, as it
            // compares equal to 0.0.
            EXPECT_EQ(position.y, 0.0);
        }
        EXPECT_TRUE(skull->GetSkullScene().ComputeJawMotion().Matrix.IsFinite());
        delete document_;
    }
}

// ---------------------------------------------------------------------------
// Recordings with little to show

TEST_F(EGNSweepViewTest, RecordingsWithLittleDataDoNotFail) {
    struct Case {
        const char* name;
        docviewtest::RecordingOptions options;
    };
    std::vector<Case> cases;
    cases.push_back({"one frame", Jaw(1)});
    cases.push_back({"no rotations", Jaw(3000, false, false)});
    docviewtest::RecordingOptions noTranslation = Jaw(3000, true, true);
    noTranslation.jaw = false;
    cases.push_back({"no translation", noTranslation});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SweepProbe* view = Open(c.options);
        ASSERT_NE(view, nullptr);
        // The answer is ignored because it is false on success too. From here the same commands
        // run on all three recordings, and getting through them is much of what is checked.
        view->BeginZoom(true);
        view->CreateCursor();
        PressKey(*view, Qt::Key_Right);
        PressKey(*view, Qt::Key_F7);
        PressKey(*view, Qt::Key_F3);
        PressKey(*view, Qt::Key_F4);
        PressKey(*view, Qt::Key_F5);
        boxes_.QueueAnswer(IDYES);
        // Sample 2000 is past the end of the one-frame recording, so the filter has to limit the
        // region itself.
        view->FilterRegion(0, 2000);
        view->CmUndoFilter();
        // Six presses go past the longest cycle, which has five steps with EMG, and wrap round.
        for (int i = 0; i < 6; ++i) {
            PressKey(*view, Qt::Key_F8);
        }
        view->Invalidate(true);
        Repaint(*view);
        // With one frame, a cursor centre half a zoom width in would fall beyond the end, so the
        // CO point that F3 stores must be held to the sample count.
        EXPECT_LE(Recording().Get_CO_Offset(), Recording().SampleCount());
        // The intermolar command depends on rotation data: it may be off for other reasons, but it
        // must not be on without that data.
        EXPECT_FALSE(Enabled(*view, CM_EGN_INTERMOLAR) && !Recording().RotationData());
        delete document_;
    }
}

} // namespace
