// The EMG sweep view and its zoomed view on a generated clenching
// recording: the zoom widths a recording allows, the zoom group, marking
// (noise-busted at high rates), what both views draw, the keys, the
// commands and their enablers, the noise test and cutoff dialogs, and
// recordings that hold little or nothing to analyse.

#include "views/emg/EMGSweepView.h"
#include "views/emg/ActivityArtwork.h"
#include "views/emg/ActivityView.h"
#include "views/emg/ActivityWindow.h"
#include "views/emg/EMGAverageDocument.h"
#include "views/emg/EMGAverageView.h"
#include "views/emg/EMGFrequencyView.h"
#include "views/emg/EMGHiLoLevelView.h"
#include "views/emg/EMGNarrativeView.h"
#include "views/emg/EMGSummaryView.h"
#include "views/emg/EMGNoiseDialogs.h"
#include "views/emg/EMGNoiseRemoval.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGZoomView.h"

#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/InputDialogs.h"
#include "docview/ScreenLayout.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"
#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/emg/EmgTestRecordings.h"
#include "tests/views/emg/EmgViewTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace clyemgvw;
using OWL::TColor;

namespace {

using viewtest::OpenView;
using viewtest::TraceDocument;
using viewtest::Enabled;
// A using-declaration in the public part lifts each protected member of the view to public, so the
// tests read and call the real view's state without friends or accessors. The probe adds no
// behaviour; a member newly needed by a test only has to be listed here.
class SweepProbe : public TEMGSweepView {
public:
    explicit SweepProbe(TDataDocument& doc) : TEMGSweepView(doc) {}
    static const char* StaticName() { return TEMGSweepView::StaticName(); }
    using TEMGSweepView::ChannelMask;
    using TEMGSweepView::Graph;
    using TEMGSweepView::HighRate;
    using TEMGSweepView::Layout;
    using TEMGSweepView::MaxZoomWidth;
    using TEMGSweepView::MinZoomWidth;
    using TEMGSweepView::Origin;
    using TEMGSweepView::SingleChannel;
    using TEMGSweepView::ZoomCursor;
    using TEMGSweepView::ZoomRequest;
    using TEMGSweepView::ZoomView;
    using TEMGSweepView::ZoomWidth;
    using TEMGSweepView::Animating;
    using TEMGSweepView::CursorCentreSample;
    using TEMGSweepView::EMGChannelCount;
    using TEMGSweepView::LevelWindow;
};

// The same lifting for the zoomed view. The object must be created through the fixture's own zoom
// template to be a ZoomProbe; a plain TEMGZoomView would make the cast in ZoomOf give null.
class ZoomProbe : public TEMGZoomView {
public:
    explicit ZoomProbe(TDataDocument& doc) : TEMGZoomView(doc) {}
    static const char* StaticName() { return TEMGZoomView::StaticName(); }
    using TEMGZoomView::Graph;
    using TEMGZoomView::ShownFirstSample;
    using TEMGZoomView::ShownWidth;
};

// Two clenches, at 1.5 s to 2.5 s and 4.5 s to 5.5 s.
emgtest::ClenchSignal Clenches(unsigned short rate = 1000) {
    emgtest::ClenchSignal signal;
    signal.Rate = rate;
    // The bounds are in samples, so they move with the rate while the seconds stay. At 1000 per
    // second they are 1500 to 2500 and 4500 to 5500, at 500 they are 750 to 1250 and 2250 to 2750.
    // At rate 0 both clenches shrink to nothing at sample 0.
    signal.Clenches = {{rate * 3u / 2u, rate * 5u / 2u}, {rate * 9u / 2u, rate * 11u / 2u}};
    return signal;
}

// Common ground of the sweep tests: it attaches templates that create the probes in place of the
// plain views, so that both Open and the view's own zooming hand out objects whose members the
// tests can reach. The fixtures below derive from it and attach the templates of the further views
// they need.
class EMGSweepViewTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        // The base SetUp has to run first, because app_ belongs to it. A view opens only if a
        // template for it is attached, which the tests also use the other way round: leaving a
        // template out keeps that view from opening.
        app_->GetDocManager()->AttachTemplate(emgSweep_);
        app_->GetDocManager()->AttachTemplate(emgZoom_);
    }

    // Takes over the recording, wraps it in a document and opens the probe on it at the given
    // client size. The document is kept in the fixture, where Document() finds it; a second call
    // puts a new document in its place.
    SweepProbe* Open(std::unique_ptr<RawDataFile> recording, int width = 1000, int height = 600) {
        document_ = TraceDocument(std::move(recording), emgSweep_);
        return OpenView<SweepProbe>(*app_, *document_, emgSweep_, width, height);
    }
    // Looks the view up afresh at each call and gives null while no zoom is open, since casting a
    // null pointer gives null. Callers have to begin the zoom first.
    static ZoomProbe* ZoomOf(SweepProbe& view) { return dynamic_cast<ZoomProbe*>(view.ZoomView); }
    // Puts the zoom cursor's left edge on a sample.
    static void CursorTo(SweepProbe& view, unsigned sample) {
        // MoveZoom takes a position in pixels, and with 8000 samples on a window 1000 pixels wide
        // one pixel stands for eight samples or more. The window can therefore begin a few samples
        // off the one asked for, which is why tests needing the exact start read
        // ZoomRequest.FirstSample back.
        view.MoveZoom(view.CursorPositionFromSample(sample));
    }
    // Pixels unlike the background in a device rectangle.
    static int Drawn(const OWL::TWindow& window, const QRect& area) {
        const int all = area.width() * area.height();
        // Counts the background and subtracts, so trace, grid, outlines and text all count as
        // drawn. A 60 by 520 area holds 31200 pixels; with 30000 of them in the background colour
        // the result is 1200.
        return all - Count(window, GetBackgroundColor(), area);
    }

    using EMGSweepTemplate = OWL::TDocTemplateT<TDataDocument, SweepProbe>;
    using EMGZoomTemplate = OWL::TDocTemplateT<TDataDocument, ZoomProbe>;
    EMGSweepTemplate emgSweep_{"EMGSweep", "EMGSWP", nullptr, nullptr, OWL::dtHidden};
    EMGZoomTemplate emgZoom_{"EMG Zoom", "ZOOMEM", nullptr, nullptr, OWL::dtHidden};
};

// The sweep view with the frequency view of the summary for the spectra of
// a marked window.
class EMGSpectraTest : public EMGSweepViewTest {
protected:
    // Without this template a marked window's spectra would have no view to open in, and
    // SpectraViews would stay empty.
    void SetUp() override {
        EMGSweepViewTest::SetUp();
        app_->GetDocManager()->AttachTemplate(emgFft_);
    }
    // The frequency views on the summary document.
    static std::vector<TEMGFrequencyView*> SpectraViews(TEMGSummaryDocument& summary) {
        // Other views can hang on the same summary, so the list is filtered by type. The result
        // keeps the order of the document's list and holds plain pointers that are good only while
        // the views stay open.
        std::vector<TEMGFrequencyView*> views;
        for (OWL::TView* v = summary.GetViewList(); v; v = summary.NextView(v))
            if (auto* f = dynamic_cast<TEMGFrequencyView*>(v))
                views.push_back(f);
        return views;
    }
    using EMGFftTemplate = OWL::TDocTemplateT<TEMGSummaryDocument, TEMGFrequencyView>;
    EMGFftTemplate emgFft_{"EMG Frequency Spectra", "EMGFFT", nullptr, nullptr, OWL::dtHidden};
};

// Builds the view directly on a document, without a window, because the widths and the channel
// mask are already settled by the constructor.
TEST_F(EMGSweepViewTest, ZoomWidthsFollowTheRecordingsLength) {
    struct Case {
        unsigned frames;
        unsigned short rate;
        unsigned max, min, initial;
    };
    // The largest width is the highest power of two that fits the recording: 3000 frames give
    // 2048, 200 give 128. The smallest is 256 at 1000 per second and 1024 at 4000, both 0.256 s,
    // but is held down to the largest, as in the rows of 200 frames and of one frame. The initial
    // width is not held down yet: 200 frames still start with 1024. A rate of 0 must also end in
    // usable widths.
    const Case cases[] = {
        {3000, 1000, 2048, 256, 1024},
        {200, 1000, 128, 128, 1024},
        {100000, 1000, 65536, 256, 1024},
        {20000, 4000, 16384, 1024, 4096},
        {1, 1000, 1, 1, 1024},
        {3000, 0, 2048, 128, 1024},
    };
    for (const Case& c : cases) {
        TDataDocument doc;
        // release() gives the recording up to the document. The view is declared after the
        // document and so is destroyed before it, an order to keep because the view refers to the
        // document.
        doc.AttachData(emgtest::MakeClenchRecording(c.frames, Clenches(c.rate)).release());
        SweepProbe view(doc);
        EXPECT_EQ(view.MaxZoomWidth, c.max) << c.frames << " at " << c.rate;
        EXPECT_EQ(view.MinZoomWidth, c.min) << c.frames << " at " << c.rate;
        EXPECT_EQ(view.ZoomWidth, c.initial) << c.frames << " at " << c.rate;
        // Bits 4 to 11 are set, one for each of the eight EMG channels.
        EXPECT_EQ(view.ChannelMask, 0x0FF0);
        doc.SetDirty(false);
    }
    // Channels 8 and 11 carry joint vibrations in a vibration recording.
    TDataDocument doc;
    auto recording = emgtest::MakeClenchRecording(3000, Clenches());
    // Has to come before the probe is constructed, since the mask is checked straight after
    // construction. Taking bits 8 and 11, 0x0100 and 0x0800, out of 0x0FF0 leaves 0x06F0.
    recording->EnableVibrationData();
    doc.AttachData(recording.release());
    SweepProbe view(doc);
    EXPECT_EQ(view.ChannelMask, 0x06F0);
    doc.SetDirty(false);
}

TEST_F(EMGSweepViewTest, ZoomingOpensTheGroupAndMarkingCleansTheWindow) {
    SweepProbe* view = Open(emgtest::MakeClenchRecording(8000, Clenches()));
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetViewName(), "EMG Sweep");
    ASSERT_TRUE(view->BeginZoom(true));
    // BeginZoom opens several windows, so their pending events are worked off before the test
    // looks for the zoomed view or measures anything.
    docviewtest::ProcessEvents();
    ZoomProbe* zoom = ZoomOf(*view);
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(view->GetSummaryDocument(), nullptr);
    EXPECT_EQ(zoom->GetSummaryDocument(), view->GetSummaryDocument());
    EXPECT_FALSE(view->BeginZoom(true)); // one zoom group at a time
    EXPECT_EQ(view->ZoomWidth, 1024u);   // 128 doubled while it lasts under a second
    EXPECT_TRUE(view->HighRate);

    // F7 over the first clench marks it, cleaned: 960 samples, 32 later.
    CursorTo(*view, 1500);
    // Taken before the key is pressed and compared with the mark afterwards, so the check does not
    // depend on how the cursor position was rounded to a pixel.
    const unsigned start = view->ZoomRequest.FirstSample;
    PressKey(*view, Qt::Key_F7);
    TEMGSummaryDocument& summary = *view->GetSummaryDocument();
    ASSERT_EQ(summary.NumberOfMarkers(), 1);
    TDataMarker* marker = summary.GetMark(static_cast<short>(0));
    // Cleaning costs 32 samples at either end: a window of 1024 from 1500 is marked from 1532 with
    // 1024 - 64 = 960 samples.
    EXPECT_EQ(marker->GetStart(), start + 32);
    EXPECT_EQ(marker->GetLength(), 960u);
    EXPECT_FALSE(Document().GetDirtyFlag()); // measured on a cleaned copy
    auto* record = dynamic_cast<TEMGRecord*>(marker);
    ASSERT_NE(record, nullptr);
    // Each muscle needs a positive, finite level; a division by zero or an empty window in the
    // measurement would show up here as an infinity or a NaN.
    for (int i = 0; i < summary.NumberOfChannels(); ++i) {
        EXPECT_GT(record->Level(i), 0.0) << i;
        EXPECT_TRUE(std::isfinite(record->Level(i))) << i;
        EXPECT_GT(record->MedianFrequency(i), 50) << i; // broadband activity
    }

    // The sweep: the marked window's outline in its colour, the clenches
    // drawn dense and the quiet parts thin.
    Repaint(*view);
    docviewtest::ProcessEvents();
    // Painted a second time because the events handled in between can change what is shown; the
    // pixel counts below need the picture as it stands after them.
    Repaint(*view);
    emgtest::SavePng(*view->GetBackBuffer(), "emg_sweep_marked.png");
    const int left = static_cast<int>(view->CursorPositionFromSample(marker->GetStart()));
    // The strip is three pixels wide to allow for the outline falling one pixel to either side. A
    // single unbroken vertical line gives 480 pixels in it, so 400 leaves room for the trace or
    // labels crossing it.
    EXPECT_GT(Count(*view, marker->GetColor(), QRect(left - 1, 60, 3, 480)), 400);
    // Sample 4700 lies in the second clench, which is not marked, so no outline adds to the count.
    // Sixty pixels at somewhat over eight samples each reach to about 5200, still before the
    // clench ends at 5500; from 3300 they stay in the pause between 2500 and 4500.
    const int clench = static_cast<int>(view->CursorPositionFromSample(4700));
    const int quiet = static_cast<int>(view->CursorPositionFromSample(3300));
    EXPECT_GT(Drawn(*view, QRect(clench, 40, 60, 520)),
              4 * Drawn(*view, QRect(quiet, 40, 60, 520)));

    // The zoomed view shows the window under the cursor.
    SizeClient(*zoom, 800, 500);
    docviewtest::ProcessEvents();
    Repaint(*zoom);
    // The sweep's request and the zoomed view's own state are compared, so this fails if the
    // zoomed view misses a move of the cursor or the mark shifts its window.
    EXPECT_EQ(zoom->ShownFirstSample, view->ZoomRequest.FirstSample);
    EXPECT_EQ(zoom->ShownWidth, 1024u);
    emgtest::SavePng(*zoom->GetBackBuffer(), "emg_zoom_marked.png");
}

TEST_F(EMGSweepViewTest, TheZoomedViewDrawsTheOnsetsOfTheOverlappingWindow) {
    SweepProbe* view = Open(emgtest::MakeClenchRecording(8000, Clenches(500)));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    ZoomProbe* zoom = ZoomOf(*view);
    ASSERT_NE(zoom, nullptr);
    SizeClient(*zoom, 800, 500);
    // At 500 per second the window is marked as it is (no noise busting);
    // it starts before the second clench, so each muscle has an onset.
    EXPECT_FALSE(view->HighRate);
    // At 500 per second the second clench begins at sample 2250. The window of 512 samples from
    // about 2000 reaches to about 2511, so the quiet stretch before the onset and the onset itself
    // are both inside.
    CursorTo(*view, 2000);
    view->EvMark();
    docviewtest::ProcessEvents();
    TEMGSummaryDocument& summary = *view->GetSummaryDocument();
    ASSERT_EQ(summary.NumberOfMarkers(), 1);
    auto* record = dynamic_cast<TEMGRecord*>(summary.GetMark(static_cast<short>(0)));
    ASSERT_NE(record, nullptr);
    // 128 samples last 0.256 s at this rate, 256 last 0.512 s and 512 last 1.024 s, where the
    // doubling stops. The length is the full width because the 64 samples of the cleaning are not
    // taken off.
    EXPECT_EQ(record->GetLength(), 512u);
    // A negative onset time means that the muscle has no onset. An onset on the very first shown
    // sample is left out too, and the drawing loop below skips the same ones, so that both loops
    // speak of the same set.
    int onsets = 0;
    for (int i = 0; i < summary.NumberOfChannels(); ++i)
        onsets +=
            record->OnsetTime(i) >= 0.0 && record->OnsetSample(i) > zoom->ShownFirstSample ? 1 : 0;
    // Guards the comparison at the end of the drawing check: with no onsets it would have nothing
    // to measure.
    ASSERT_GT(onsets, 0);

    Repaint(*zoom);
    // Copied, because the next repaint draws the view's back buffer anew and both pictures are
    // needed side by side.
    const QImage marked = zoom->GetBackBuffer()->copy();
    emgtest::SavePng(marked, "emg_zoom_onsets.png");
    // Taking the summary away from the zoomed view removes the marks but leaves the trace, so any
    // pixel that differs between the two pictures was drawn for the marked window. The view has to
    // be invalidated by hand for the change to be painted.
    zoom->SetSummaryDocument(nullptr);
    zoom->Invalidate(false);
    Repaint(*zoom);
    const QImage plain = zoom->GetBackBuffer()->copy();
    int differing = 0;
    for (int i = 0; i < summary.NumberOfChannels(); ++i) {
        if (record->OnsetTime(i) < 0.0 || record->OnsetSample(i) <= zoom->ShownFirstSample)
            continue;
        // The onset is counted from the start of the recording, but the zoomed view converts
        // samples counted from its own left edge. With 2000 shown first, an onset at 2250 is
        // converted as 250.
        const int x = static_cast<int>(
            zoom->CursorPositionFromSample(record->OnsetSample(i) - zoom->ShownFirstSample));
        for (int y = 0; y < marked.height(); ++y)
            differing += marked.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
    }
    // Only the onset columns are compared, over the full height. More than ten changed pixels for
    // each onset on average tells a drawn line from a stray dot; eight onsets need more than 80.
    EXPECT_GT(differing, 10 * onsets);

    // Away from the marked window nothing is drawn over the trace.
    zoom->SetSummaryDocument(&summary);
    // A window from about 6500 ends near 7011 and shares no sample with the marked one at about
    // 2000 to 2511. The whole picture with the summary must then equal the one without it.
    CursorTo(*view, 6500);
    docviewtest::ProcessEvents();
    Repaint(*zoom);
    const QImage away = zoom->GetBackBuffer()->copy();
    zoom->SetSummaryDocument(nullptr);
    zoom->Invalidate(false);
    Repaint(*zoom);
    EXPECT_EQ(away, *zoom->GetBackBuffer());
}

// Runs the keys one after the other on a single view, so each step relies on the state left by the
// one before: the three marks serve the number keys, and F5 then empties the summary for the rest.
TEST_F(EMGSweepViewTest, KeysMarkUnmarkJumpAndCycleTheZoomWidth) {
    SweepProbe* view = Open(emgtest::MakeClenchRecording(16000, Clenches(500)));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    TEMGSummaryDocument& summary = *view->GetSummaryDocument();
    // Marking the same window twice removes it again.
    CursorTo(*view, 1000);
    PressKey(*view, Qt::Key_F7);
    EXPECT_EQ(summary.NumberOfMarkers(), 1);
    PressKey(*view, Qt::Key_F7);
    EXPECT_EQ(summary.NumberOfMarkers(), 0);
    // The starts lie at least 3000 samples apart and the windows are 512 wide, so none overlaps
    // another and each key press adds a mark instead of taking one off.
    for (unsigned sample : {1000u, 4000u, 8000u}) {
        CursorTo(*view, sample);
        PressKey(*view, Qt::Key_F7);
    }
    ASSERT_EQ(summary.NumberOfMarkers(), 3);
    // Key 2 jumps to the second window; 5 with three windows does nothing.
    PressKey(*view, Qt::Key_2);
    // Number keys count from 1 and marks from 0, so key 2 belongs to mark 1.
    const unsigned second = summary.GetMark(static_cast<short>(1))->GetStart();
    EXPECT_EQ(view->ZoomRequest.FirstSample, second);
    // The cursor stands 32 samples before the requested first sample. At 16 samples or a little
    // more to the pixel that is just under two pixels, so the tolerance of one pixel allows for
    // rounding only.
    EXPECT_NEAR(static_cast<double>(view->ZoomCursor->GetPosition()),
                view->CursorPositionFromSample(second - 32), 1.0);
    PressKey(*view, Qt::Key_5);
    EXPECT_EQ(view->ZoomRequest.FirstSample, second);

    // F5 removes the windows and doubles the width; past the largest it
    // wraps to the smallest, and Shift+F5 below the smallest to the largest.
    ASSERT_EQ(view->ZoomWidth, 512u);
    PressKey(*view, Qt::Key_F5);
    EXPECT_EQ(summary.NumberOfMarkers(), 0);
    EXPECT_EQ(view->ZoomWidth, 1024u);
    // Goes to the largest width directly, so that one F5 is enough to wrap. For 16000 samples that
    // is 8192, as 16384 would not fit.
    view->ChangeZoomWidth(view->MaxZoomWidth);
    PressKey(*view, Qt::Key_F5);
    EXPECT_EQ(view->ZoomWidth, view->MinZoomWidth);
    // Shift is set both as a held key and as the modifier of the key press, so the view sees it
    // whichever of the two it looks at. It has to be let go again, or the following keys would be
    // taken with Shift.
    HoldKey(*view, Qt::Key_Shift, true);
    PressKey(*view, Qt::Key_F5, Qt::ShiftModifier);
    HoldKey(*view, Qt::Key_Shift, false);
    EXPECT_EQ(view->ZoomWidth, view->MaxZoomWidth);

    // F8 shows one channel after the other, then all again.
    PressKey(*view, Qt::Key_F8);
    // Single channels go by channel number, and the first EMG channel is 4; the mask is then 1 <<
    // 4, that is 0x0010.
    EXPECT_EQ(view->SingleChannel, 4);
    EXPECT_EQ(view->ChannelMask, 0x0010);
    // Seven more presses go from channel 4 to 11, the last one. The ninth press in all returns to
    // -1, which stands for all channels, and to the full mask.
    for (int i = 0; i < 7; ++i)
        PressKey(*view, Qt::Key_F8);
    EXPECT_EQ(view->SingleChannel, 11);
    PressKey(*view, Qt::Key_F8);
    EXPECT_EQ(view->SingleChannel, -1);
    EXPECT_EQ(view->ChannelMask, 0x0FF0);

    // Ctrl+F7 marks the whole trace: half the power of two above it.
    CursorTo(*view, 0);
    HoldKey(*view, Qt::Key_Control, true);
    PressKey(*view, Qt::Key_F7, Qt::ControlModifier);
    HoldKey(*view, Qt::Key_Control, false);
    // Ctrl cleans the window at a low rate too: 64 samples narrower.
    EXPECT_EQ(view->ZoomWidth, 8192u);
    // F5 emptied the summary before, so no window of another width is in the way and the key marks
    // without a question. The power of two above 16000 is 16384, half of it 8192, and 8192 - 64
    // gives the length of 8128.
    ASSERT_EQ(summary.NumberOfMarkers(), 1);
    EXPECT_EQ(summary.GetMark(static_cast<short>(0))->GetStart(), 32u);
    EXPECT_EQ(summary.GetMark(static_cast<short>(0))->GetLength(), 8128u);
}

// A stored summary keeps one width for all its windows, so Ctrl+F7 over
// windows of another width asks first: No leaves them and the zoom width as
// they are, Yes unmarks them before the whole trace is marked. Over a
// window of its own width it asks nothing.
TEST_F(EMGSweepViewTest, MarkingTheEntireTraceOverWindowsOfAnotherWidthAsksFirst) {
    SweepProbe* view = Open(emgtest::MakeClenchRecording(16000, Clenches(500)));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    TEMGSummaryDocument& summary = *view->GetSummaryDocument();
    // Puts a window of 512 samples far from the start, so that the later mark at sample 32 cannot
    // be mistaken for it.
    CursorTo(*view, 12000);
    PressKey(*view, Qt::Key_F7);
    ASSERT_EQ(summary.NumberOfMarkers(), 1);
    ASSERT_EQ(view->ZoomWidth, 512u);
    // Goes back to sample 0 each time, so that repeated calls mean the same window and the last
    // one can take it off. The key state is released inside, which leaves plain keys plain for
    // what follows.
    auto markEntireTrace = [&] {
        CursorTo(*view, 0);
        HoldKey(*view, Qt::Key_Control, true);
        PressKey(*view, Qt::Key_F7, Qt::ControlModifier);
        HoldKey(*view, Qt::Key_Control, false);
    };

    // Stands in for the user while it lives: it records each message box and answers from the
    // queue. The answer must be queued before the key is pressed, since the box is answered during
    // the key press.
    win::MessageBoxRecorder boxes;
    boxes.QueueAnswer(IDNO);
    markEntireTrace();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Mark Entire Trace");
    EXPECT_EQ(boxes.Boxes()[0].text,
              "The summary holds windows marked at another width, and a summary keeps one width "
              "for all its windows. Unmark them and mark the entire trace?");
    // The second button is the default, so a careless Enter means No and keeps the marked windows.
    EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    ASSERT_EQ(summary.NumberOfMarkers(), 1);
    EXPECT_EQ(summary.GetMark(static_cast<short>(0))->GetLength(), 512u);
    EXPECT_EQ(view->ZoomWidth, 512u);

    // Empties the record, so that the count below covers this round alone.
    boxes.Clear();
    boxes.QueueAnswer(IDYES);
    markEntireTrace();
    EXPECT_EQ(boxes.Count(), 1u);
    ASSERT_EQ(summary.NumberOfMarkers(), 1);
    // The one mark left is the whole trace: the window near 12000 had to go before it was added,
    // or the count would be 2.
    EXPECT_EQ(summary.GetMark(static_cast<short>(0))->GetStart(), 32u);
    EXPECT_EQ(summary.GetMark(static_cast<short>(0))->GetLength(), 8128u);

    // The window of its own width: no question, and the key takes it off
    // again as F7 does.
    boxes.Clear();
    markEntireTrace();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(summary.NumberOfMarkers(), 0);
}

TEST_F(EMGSweepViewTest, CommandsAreEnabledWhenTheirViewsExist) {
    SweepProbe* view = Open(emgtest::MakeClenchRecording(8000, Clenches()));
    ASSERT_NE(view, nullptr);
    struct Row {
        UINT id;
        bool beforeZoom;
        bool zooming;
    };
    // Each row gives a command and whether it is enabled before and during a zoom. Commands that
    // mark or measure need the zoom window; those that only change settings do not. Deleting the
    // layout is off in both columns because none is saved yet, which relies on the test starting
    // with no stored layout.
    const Row rows[] = {
        {CM_EMGAVERAGE, false, true},
        {CM_MARKFFTS, false, true},
        {CM_MARKCUTOFF, false, true},
        {CM_MARKENTIREWINDOW, false, true},
        {clydocvw::CM_MARKWINDOW, false, true},
        {clydocvw::CM_ZOOMWIDTH, false, true},
        {CM_NOISETEST, false, true},
        {CM_SETFREQUENCYCUTOFF, true, true},
        {CM_CHANNELS, true, true},
        {CM_SAVESCREENLAYOUT, true, true},
        {CM_TRIGGERTHRESHOLD, true, true},
        {CM_DELETESCREENLAYOUT, false, false},
        // The activity picture: no template here, so never open.
        {CM_EMGACTIVITY, true, true},
        {CM_ANIMATEEMGACTIVITY, false, false},
        {CM_STOPANIMATEEMGACTIVITY, false, false},
        {CM_EMGAVERAGEACTIVITY, false, false},
    };
    // The command's id is printed on failure, as the loop alone would not tell which row went
    // wrong.
    for (const Row& row : rows)
        EXPECT_EQ(Enabled(*view, row.id), row.beforeZoom) << row.id;
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    for (const Row& row : rows)
        EXPECT_EQ(Enabled(*view, row.id), row.zooming) << row.id;

    // A saved layout can be deleted; the zoomed view never zooms itself.
    view->SendMessage(WM_COMMAND, CM_SAVESCREENLAYOUT);
    // Saving stores the windows under names, and both the sweep's and the zoomed view's must be
    // found. The delete command follows the stored layout: on after saving, off again once it is
    // gone from storage.
    EXPECT_TRUE(view->Layout->LayoutExists());
    OWL::TRect sweep;
    EXPECT_TRUE(view->Layout->GetViewPosition("Sweep", sweep));
    OWL::TRect zoomed;
    EXPECT_TRUE(view->Layout->GetViewPosition("Zoom", zoomed));
    EXPECT_TRUE(Enabled(*view, CM_DELETESCREENLAYOUT));
    view->SendMessage(WM_COMMAND, CM_DELETESCREENLAYOUT);
    EXPECT_FALSE(view->Layout->LayoutExists());
    EXPECT_FALSE(Enabled(*ZoomOf(*view), clydocvw::CM_ZOOM));
}

// The level view of the zoom group follows the zoom window: quiet between
// the clenches, high over one.
class EMGLevelsTest : public EMGSweepViewTest {
protected:
    // Only this fixture has a template for the level view, so in the other sweep tests a zoom
    // opens without it.
    void SetUp() override {
        EMGSweepViewTest::SetUp();
        app_->GetDocManager()->AttachTemplate(levels_);
    }
    OWL::TDocTemplateT<TDataDocument, TEMGHiLoLevelView> levels_{"Muscle Levels", "EMGHILO", nullptr,
                                                                 nullptr, OWL::dtHidden};
};

TEST_F(EMGLevelsTest, TheLevelViewFollowsTheZoomWindow) {
    SweepProbe* view = Open(emgtest::MakeClenchRecording(8000, Clenches()));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    TEMGLevelView* level = nullptr;
    // Goes through the views of the recording's document, not of the summary, and looks for the
    // base class, which the HiLo view from the template also is.
    for (OWL::TView* v = Document().GetViewList(); v; v = Document().NextView(v))
        if (auto* found = dynamic_cast<TEMGLevelView*>(v))
            level = found;
    ASSERT_NE(level, nullptr);
    ASSERT_GT(level->NumberOfIndicators(), 0);

    // Moves the cursor and reads the levels at once, without handling events in between, so the
    // level view has to be updated within MoveZoom itself. The centre sample is returned with the
    // levels to check that both views speak of the same place.
    auto levelsAt = [&](unsigned sample) {
        CursorTo(*view, sample);
        std::vector<float> shown;
        for (int i = 0; i < level->NumberOfIndicators(); ++i)
            shown.push_back(level->GetLevel(i));
        return std::pair{view->CursorCentreSample(), shown};
    };
    // At 1000 per second the window is 1024 wide: from 3000 it stays in the pause up to 4500, and
    // from 4500 it covers the whole second clench. Each muscle must rise more than fourfold, so
    // one indicator stuck at its old value fails the test.
    const auto [quietCentre, quiet] = levelsAt(3000);
    EXPECT_EQ(level->GetCurrentSample(), quietCentre);
    const auto [clenchCentre, clench] = levelsAt(4500);
    EXPECT_EQ(level->GetCurrentSample(), clenchCentre);
    for (std::size_t i = 0; i < quiet.size(); ++i)
        EXPECT_GT(clench[i], 4 * quiet[i]) << "muscle " << i;
}

// The sweep with the summary and narrative views of its summary.
class EMGLayoutTest : public EMGSweepViewTest {
protected:
    // The narrative hangs on the summary, not on the recording, so both templates are for the
    // summary document. The summary view is needed as well, since the test opens the narrative
    // through its command.
    void SetUp() override {
        EMGSweepViewTest::SetUp();
        app_->GetDocManager()->AttachTemplate(summary_);
        app_->GetDocManager()->AttachTemplate(narrative_);
    }
    OWL::TDocTemplateT<TEMGSummaryDocument, TEMGSummaryView> summary_{"EMG Summary", "EMGSUM", nullptr,
                                                                      nullptr, OWL::dtHidden};
    OWL::TDocTemplateT<TEMGSummaryDocument, TEMGNarrativeView> narrative_{"EMG Narrative", "EMGNAR",
                                                                          nullptr, nullptr, OWL::dtHidden};
};

// The saved layout keeps the narrative window's place, and a zoom from the
// layout shows the narrative there again.
TEST_F(EMGLayoutTest, TheSavedLayoutKeepsTheNarrativeWindow) {
    SweepProbe* view = Open(emgtest::MakeClenchRecording(8000, Clenches()));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    CursorTo(*view, 1500);
    view->EvMark();
    TEMGSummaryDocument& summary = *view->GetSummaryDocument();
    TEMGSummaryView* summaryView = nullptr;
    for (OWL::TView* v = summary.GetViewList(); v; v = summary.NextView(v))
        if (auto* found = dynamic_cast<TEMGSummaryView*>(v))
            summaryView = found;
    ASSERT_NE(summaryView, nullptr);
    summaryView->CmNarrative();
    ASSERT_NE(summaryView->GetNarrativeView(), nullptr);
    // The narrative view sits inside a frame, and it is the frame that is moved, minimised and
    // restored, so the test moves the frame and later asks it about its state.
    OWL::TWindow* frame = summaryView->GetNarrativeView()->GetWindow()->GetParentO();
    frame->SetWindowPos(nullptr, 300, 200, 400, 250, SWP_NOZORDER);
    docviewtest::ProcessEvents();

    view->SendMessage(WM_COMMAND, CM_SAVESCREENLAYOUT);
    OWL::TRect saved;
    ASSERT_TRUE(view->Layout->GetViewPosition("Narrative", saved));

    // The zoom ended and begun again from the layout: the other windows
    // are minimised first, the narrative comes back at its place.
    view->EndZoom();
    docviewtest::ProcessEvents();
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    // The summary view found before the zoom ended is used again here: ending the zoom must leave
    // the summary and its views alive, and the narrative must still be known to the summary view.
    ASSERT_NE(summaryView->GetNarrativeView(), nullptr);
    EXPECT_FALSE(frame->IsIconic());
    EXPECT_TRUE(frame->IsWindowVisible());
    // Saves the layout once more and compares the two stored places. That way the check needs no
    // assumption about how a place on the screen is turned into the stored rectangle.
    view->SendMessage(WM_COMMAND, CM_SAVESCREENLAYOUT);
    OWL::TRect again;
    ASSERT_TRUE(view->Layout->GetViewPosition("Narrative", again));
    EXPECT_EQ(again, saved);
    summary.SetDirty(false);
}

TEST_F(EMGSweepViewTest, TheNoiseTestReportsTheHumAndChangesNothing) {
    emgtest::ClenchSignal signal = Clenches();
    // One clench over the whole recording keeps every muscle active wherever the zoom window lies,
    // and the hum is added on top in raw counts.
    signal.Clenches = {{0, 8000}};
    signal.HumCounts = 800.0;
    SweepProbe* view = Open(emgtest::MakeClenchRecording(8000, signal));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    CursorTo(*view, 2000);
    RawDataFile& recording = *Document().GetData();
    std::vector<unsigned short> before;
    // Copies all samples through the flat index, which runs over frames times channels, so that a
    // single changed value in any channel would be found afterwards.
    for (unsigned i = 0; i < recording.SampleCount() * recording.NumberOfChannels(); ++i)
        before.push_back(recording[i]);

    std::vector<std::string> texts;
    // The driver is called in place of a user when a dialog runs. It reads the texts and closes
    // the dialog, as the key press below would otherwise wait for an answer.
    auto previous = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        // Relies on the ids being consecutive: eight labels, then eight amounts. That puts the
        // labels in texts 0 to 7 and the amounts in 8 to 15.
        for (int id = TEMGNoiseDialog::FirstLabelId; id < TEMGNoiseDialog::FirstAmountId + 8; ++id)
            texts.push_back(dynamic_cast<OWL::TStatic*>(dialog.ChildWithId(id))->GetText());
        dialog.CloseWindow(IDOK);
    });
    PressKey(*view, Qt::Key_N);
    // Put back right away, because the lambda refers to locals of this test and must not be called
    // after they are gone.
    OWL::SetDialogDriver(previous);

    ASSERT_EQ(texts.size(), 16u);
    EXPECT_EQ(texts[0], "TA-R");
    EXPECT_EQ(texts[7], "SCM-L");
    for (int k = 0; k < 8; ++k) {
        const std::string& amount = texts[static_cast<std::size_t>(8 + k)];
        // The micro sign is the single byte B5, so the unit takes three bytes with its space. In
        // UTF-8 it would take two and the comparison would fail.
        EXPECT_EQ(amount.substr(amount.size() - 3), " \xB5V") << amount;
        EXPECT_GT(std::atof(amount.c_str()), 0.0) << amount;
    }
    std::vector<unsigned short> after;
    for (unsigned i = 0; i < recording.SampleCount() * recording.NumberOfChannels(); ++i)
        after.push_back(recording[i]);
    EXPECT_EQ(after, before);
    // The noise test works on the window under the cursor without marking it, so the summary must
    // stay empty.
    EXPECT_EQ(view->GetSummaryDocument()->NumberOfMarkers(), 0);
}

TEST_F(EMGSweepViewTest, TheCutoffDialogStoresTheCutoffAndItsChannels) {
    SweepProbe* view = Open(emgtest::MakeClenchRecording(4000, Clenches()));
    ASSERT_NE(view, nullptr);
    std::string shown;
    auto previous = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        auto* edit = dynamic_cast<OWL::TEdit*>(dialog.ChildWithId(TEMGCutoffDialog::CutoffId));
        shown = edit->GetText();
        edit->SetText("40");
        // Ticks the second of the four pairs and leaves the others as the dialog set them; the
        // expectations below rely on those being unticked by default.
        dynamic_cast<OWL::TCheckBox*>(dialog.ChildWithId(TEMGCutoffDialog::FirstPairId + 1))
            ->SetCheck(BST_CHECKED);
        dialog.CloseWindow(IDOK);
    });
    view->SendMessage(WM_COMMAND, CM_SETFREQUENCYCUTOFF);
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(shown, "100"); // the default, written when missing
    const TEMGCutoffSettings settings = TEMGCutoffSettings::Read(false);
    EXPECT_EQ(settings.Cutoff, 40);
    EXPECT_EQ(settings.Pairs, (std::array<bool, 4>{false, true, false, false}));
    // The second pair stands for channels 1 and 2, not 2 and 3: the first four channels are paired
    // from the outside in, 0 with 3 and 1 with 2.
    EXPECT_EQ(settings.Channels,
              (std::array<bool, 8>{false, true, true, false, false, false, false, false}));
}

TEST_F(EMGSweepViewTest, RecordingsWithLittleToAnalyseShowMessagesOrEmptyGraphs) {
    {
        // No samples: no zoom, the message of the main program's strings.
        SweepProbe* view = Open(emgtest::MakeClenchRecording(0, Clenches()));
        // The sweep itself must open on a recording without samples; it is only the zoom that is
        // refused, with one message and no zoomed view left behind.
        ASSERT_NE(view, nullptr);
        win::MessageBoxRecorder boxes;
        EXPECT_FALSE(view->BeginZoom(true));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text,
                  "There is not enough data in this trace for the Zoom operation.");
        EXPECT_EQ(boxes.Boxes()[0].caption, "Zoom Operation");
        EXPECT_EQ(view->ZoomView, nullptr);
        Document().SetDirty(false);
    }
    // The sample function gets the muscle and the frame and returns the raw value. The frame count
    // comes last with a default, so only the case that needs another length names it.
    struct Case {
        const char* what;
        std::vector<emgtest::Muscle> muscles;
        std::function<unsigned short(int, unsigned)> sample;
        bool pauses;
        unsigned frames = 4096;
    };
    // Each case takes away something the analysis builds on: any EMG channel, any signal, an
    // unclipped signal, an unbroken window, or a window longer than one sample. The clipped trace
    // repeats every seven frames, four at 65535 and three at 0.
    const Case cases[] = {
        {"no EMG channels",
         {{0, "A/P"}, {1, "Vert"}},
         [](int, unsigned f) { return static_cast<unsigned short>(f); },
         false},
        {"all zeros", emgtest::StandardMuscles(), [](int, unsigned) { return 0; }, false},
        {"clipped", emgtest::StandardMuscles(),
         [](int, unsigned f) { return static_cast<unsigned short>(f % 7 < 4 ? 65535 : 0); }, false},
        {"pauses everywhere", emgtest::StandardMuscles(),
         [](int m, unsigned f) { return Clenches().Sample(m, f); }, true},
        {"one sample", emgtest::StandardMuscles(),
         [](int m, unsigned f) { return Clenches().Sample(m, f); }, false, 1},
    };
    for (const Case& c : cases) {
        auto recording = emgtest::MakeEmgRecording(c.muscles, c.frames, 1000, c.sample);
        // Pauses at 400, 800 and so on to 4000 lie closer together than the 1024 samples of a
        // window, so no window of that width inside the recording is free of them.
        for (int p = 1; c.pauses && p <= 10; ++p)
            recording->AddPause(p * 400);
        SweepProbe* view = Open(std::move(recording));
        ASSERT_NE(view, nullptr) << c.what;
        ASSERT_TRUE(view->BeginZoom(true)) << c.what;
        docviewtest::ProcessEvents();
        // For the case of one sample this position lies far beyond the recording, so the cursor
        // must also cope with a place that does not exist.
        CursorTo(*view, 1000);
        view->EvMark();
        // The noise test can open its dialog, and without a driver to close it the run would stop
        // there.
        auto previous =
            OWL::SetDialogDriver([](OWL::TDialog& dialog) { dialog.CloseWindow(IDOK); });
        view->CmNoiseTest();
        OWL::SetDialogDriver(previous);
        TEMGSummaryDocument& summary = *view->GetSummaryDocument();
        // How many windows get marked is left open, as some of these recordings may give none.
        // Whatever is marked must have finite levels; the loop simply does not run for an empty
        // summary.
        for (int m = 0; m < summary.NumberOfMarkers(); ++m) {
            auto* record = dynamic_cast<TEMGRecord*>(summary.GetMark(static_cast<short>(m)));
            for (int i = 0; i < summary.NumberOfChannels(); ++i)
                EXPECT_TRUE(std::isfinite(record->Level(i))) << c.what;
        }
        Repaint(*view);
        Repaint(*ZoomOf(*view));
        std::string name = std::string("emg_sweep_") + c.what + ".png";
        std::replace(name.begin(), name.end(), ' ', '_');
        emgtest::SavePng(*view->GetBackBuffer(), name);
        Document().SetDirty(false);
        // Ends this round's document before the next Open stores another in the fixture. The view
        // and the summary go with it, so nothing may use them after this line.
        delete &Document();
    }
}

} // namespace

namespace {

TEST_F(EMGSweepViewTest, TheTriggerThresholdIsAskedInMicrovolts) {
    SweepProbe* view = Open(emgtest::MakeClenchRecording(4000, Clenches(500)));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    view->EvMark();
    TEMGSummaryDocument& summary = *view->GetSummaryDocument();
    ASSERT_EQ(summary.NumberOfMarkers(), 1);
    // Read before the dialog opens, so the number offered there can be compared with the threshold
    // in force and not with a fixed default.
    const int before = summary.Normals().Threshold;
    std::string caption;
    std::string shown;
    int resource = 0;
    auto previous = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        resource = dialog.GetResId().GetInt();
        caption = dialog.GetCaption();
        auto* edit = dynamic_cast<OWL::TEdit*>(dialog.ChildWithId(kNumberEditId));
        shown = edit->GetText();
        edit->SetText("25");
        dialog.CloseWindow(IDOK);
    });
    // The driver runs inside this call, so caption, text and resource number are filled in when it
    // returns.
    view->SendMessage(WM_COMMAND, CM_TRIGGERTHRESHOLD);
    OWL::SetDialogDriver(previous);
    // The library's one-number dialog, with the prompt as its caption.
    EXPECT_EQ(resource, 24400);
    EXPECT_EQ(caption, "Enter a new trigger threshold value in microvolts");
    EXPECT_EQ(shown, std::to_string(before));
    EXPECT_EQ(summary.Normals().Threshold, 25);
    // Accepting a new threshold also takes off the window marked under the old one.
    EXPECT_EQ(summary.NumberOfMarkers(), 0);
}

} // namespace

// A recording of four muscles: the two pairs it has are offered under its
// own labels; the two it lacks keep their default names, greyed.
TEST_F(EMGSpectraTest, PairsTheRecordingLacksAreNamedButGreyed) {
    // Only the first four EMG channels, 4 to 7, exist. Their labels differ from the default names,
    // so the check can tell which of the two the dialog shows.
    const std::vector<emgtest::Muscle> four = {{4, "LTA"}, {5, "LMM"}, {6, "RMM"}, {7, "RTA"}};
    SweepProbe* view = Open(emgtest::MakeClenchRecording(8000, Clenches(), four));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    CursorTo(*view, 1500);
    std::vector<std::pair<std::string, bool>> boxes;
    OWL::TDialogDriver previous = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        for (int k = 0; k < 4; ++k) {
            // The four pair boxes have the ids 106 to 109. A failing ASSERT in the driver leaves
            // only the lambda, not the test, so the comparison after the dialog is still made.
            auto* box = dynamic_cast<OWL::TCheckBox*>(dialog.GetDlgItemWindow(106 + k));
            ASSERT_NE(box, nullptr);
            boxes.emplace_back(std::string(box->GetCaption()),
                               box->IsWindowEnabled());
        }
        dialog.CloseWindow(IDCANCEL);
    });
    view->SendMessage(WM_COMMAND, CM_MARKFFTS);
    OWL::SetDialogDriver(previous);
    docviewtest::ProcessEvents();
    EXPECT_EQ(boxes, (std::vector<std::pair<std::string, bool>>{
                         {"LTA\\RTA", true}, {"LMM\\RMM", true}, {"SCM-R\\SCM-L", false}, {"DA-R\\DA-L", false}}));
}

// Marking with spectra asks for channel pairs and shows each ticked pair's
// two spectra in a frequency view of its own.
TEST_F(EMGSpectraTest, MarkingWithSpectraShowsTheTickedPairs) {
    SweepProbe* view = Open(emgtest::MakeClenchRecording(8000, Clenches()));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    CursorTo(*view, 1500);
    RawDataFile& recording = *Document().GetData();
    const std::array<TEMGSpectrumPair, 4> pairs = EMGSpectrumPairs(recording);
    int asked = 0;
    OWL::TDialogDriver previous = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        ++asked;
        EXPECT_EQ(dialog.GetCaption(), std::string("EMG Frequency Display"));
        for (int k = 0; k < 4; ++k) {
            auto* box = dynamic_cast<OWL::TCheckBox*>(dialog.GetDlgItemWindow(106 + k));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->GetCaption(), pairs[static_cast<std::size_t>(k)].Caption) << k;
            // Sets all four boxes explicitly, so the outcome does not hang on what the dialog
            // ticks by itself: pairs 0 and 1 on, 2 and 3 off.
            box->SetCheck(k < 2 ? BST_CHECKED : BST_UNCHECKED);
        }
        dialog.CloseWindow(IDOK);
    });
    view->SendMessage(WM_COMMAND, CM_MARKFFTS);
    OWL::SetDialogDriver(previous);
    docviewtest::ProcessEvents();
    EXPECT_EQ(asked, 1);
    TEMGSummaryDocument& summary = *view->GetSummaryDocument();
    EXPECT_EQ(summary.NumberOfMarkers(), 1);

    const std::vector<TEMGFrequencyView*> spectra = SpectraViews(summary);
    // One view for each of the two ticked pairs, each with a left and a right graph, makes four
    // spectra from one marked window.
    ASSERT_EQ(spectra.size(), 2u);
    const QRgb magenta = qRgb(255, 0, 255);
    for (std::size_t i = 0; i < spectra.size(); ++i) {
        TEMGFrequencyView& fft = *spectra[i];
        // At 600 by 300 the two halves are 300 pixels wide each, which the rectangles of the
        // colour counts below rely on.
        SizeClient(fft, 600, 300);
        docviewtest::ProcessEvents();
        Repaint(fft);
        const QImage image = *fft.GetBackBuffer();
        emgtest::SavePng(image, "emg_marked_spectra_" + std::to_string(i) + ".png");
        ASSERT_NE(fft.GetLeftGraph(), nullptr) << i;
        ASSERT_NE(fft.GetRightGraph(), nullptr) << i;
        // Each half draws its channel's spectrum.
        EXPECT_GT(emgtest::CountColour(image, magenta, QRect(0, 0, 300, 300)), 100) << i;
        EXPECT_GT(emgtest::CountColour(image, magenta, QRect(300, 0, 300, 300)), 100) << i;
    }

    // Cancelling the pairs still marks, and opens no view.
    CursorTo(*view, 4500);
    // Cancel answers only the question about pairs. The mark is made all the same, so the count
    // goes to 2 while the two views from before stay the only ones.
    previous = OWL::SetDialogDriver([](OWL::TDialog& dialog) { dialog.CloseWindow(IDCANCEL); });
    view->SendMessage(WM_COMMAND, CM_MARKFFTS);
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(summary.NumberOfMarkers(), 2);
    EXPECT_EQ(SpectraViews(summary).size(), 2u);
}

// ---- the activity picture ------------------------------------------------------------

class EMGActivityTest : public EMGSweepViewTest {
protected:
    // Attaches the plain, the averaged and the picture views, so that any of them could open and
    // the tests can tell which did. The process id in the file name keeps test processes running
    // side by side from overwriting or removing each other's picture.
    void SetUp() override {
        EMGSweepViewTest::SetUp();
        app_->GetDocManager()->AttachTemplate(activity_);
        app_->GetDocManager()->AttachTemplate(averageActivity_);
        app_->GetDocManager()->AttachTemplate(average_);
        // A picture of this process's own, as the program finds its face picture.
        picture_ = (emgtest::OutputFolder() / ("sweep-activity-" + std::to_string(getpid()) + ".bmp")).string();
        ASSERT_TRUE(WriteActivityPicture(picture_, true));
        EMGActivityImage(picture_);
    }
    // Undoes SetUp backwards: the image path is reset before the file is removed, so it is not
    // left pointing at a missing file for later tests, and the base comes last.
    void TearDown() override {
        EMGActivityImage("");
        std::filesystem::remove(picture_);
        EMGSweepViewTest::TearDown();
    }
    // The activity view of the summary (of either kind); null without one.
    static TActivityView* ActivityOf(SweepProbe& view) {
        // Both kinds are found by one cast, because the average view derives from the plain one.
        // Before the first zoom there is no summary, hence the early null.
        TEMGSummaryDocument* summary = view.GetSummaryDocument();
        if (!summary)
            return nullptr;
        for (OWL::TView* v = summary->GetViewList(); v; v = summary->NextView(v))
            if (auto* a = dynamic_cast<TActivityView*>(v))
                return a;
        return nullptr;
    }
    // The levels the picture should show around the zoom window's centre.
    std::vector<float> ExpectedLevels(SweepProbe& view) {
        // Works the levels out again from the raw samples, independently of the view, so an error
        // in the view's own arithmetic cannot hide in both results.
        RawDataFile& recording = *Document().GetData();
        const std::vector<EMGChannelSlot> channels = EMGChannels(recording);
        const unsigned c = view.CursorCentreSample();
        const unsigned half = static_cast<unsigned>(view.LevelWindow) / 2;
        // The numbers are unsigned, so c - half would wrap to a huge value near the start. With a
        // centre of 100 and a half of 128 the range begins at 0, and the end is held to the
        // recording in the same way.
        const unsigned first = c > half ? c - half : 0;
        const unsigned end = std::min(c + half, recording.SampleCount());
        std::vector<float> levels;
        for (const EMGChannelSlot& ch : channels) {
            // Slot is the channel's place within a frame and is used for the sample and the gain,
            // while Number is used for the stored average. Mixing them up gives wrong levels as
            // soon as the two differ. The factor is rounded to float first and only then used in
            // double.
            const double g = static_cast<float>(recording.gain_as_float(ch.Slot) * 1600.0);
            double sum = 0.0;
            for (unsigned f = first; f < end; ++f)
                sum += std::abs(static_cast<int>(recording[f * recording.NumberOfChannels() + ch.Slot]) -
                                recording.GetAverage(ch.Number)) * g;
            // Divided by the samples really summed, not by the window width, so a range cut short
            // at either end still gives a true mean.
            levels.push_back(static_cast<float>(sum / (end - first)));
        }
        return levels;
    }
    static void ExpectLevels(const TActivityWindow& picture, const std::vector<float>& expected) {
        // The tolerance grows with the value: about 0.001 near zero and 0.201 at a level of 200,
        // which allows for float rounding in large sums.
        for (std::size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR(picture.GetLastLevels()[k], expected[k], 1e-3 * (1.0 + expected[k])) << k;
    }

    using ActivityTemplate = OWL::TDocTemplateT<TEMGSummaryDocument, TActivityView>;
    using AverageActivityTemplate = OWL::TDocTemplateT<TEMGSummaryDocument, TAverageActivityView>;
    using AverageTemplate = OWL::TDocTemplateT<TEMGAverageDocument, TEMGAverageView>;
    AverageTemplate average_{"EMG Average", "EMGAVE", nullptr, nullptr, OWL::dtHidden};
    ActivityTemplate activity_{"EMG Activity", "EMGACT", nullptr, nullptr, OWL::dtHidden};
    AverageActivityTemplate averageActivity_{"Average EMG Activity", "AVEACT", nullptr, nullptr,
                                             OWL::dtHidden};
    std::string picture_;
};

TEST_F(EMGActivityTest, ThePictureFollowsTheZoomWindowAndTheAnimationRunsItAlong) {
    SweepProbe* view = Open(emgtest::MakeClenchRecording(8000, Clenches()));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Enabled(*view, CM_EMGACTIVITY));
    // Zooming opens the picture in the averaged view's place.
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    TActivityView* activity = ActivityOf(*view);
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(activity->GetMode(), EMGModeDisplay);
    EXPECT_EQ(view->EMGChannelCount, 8);
    EXPECT_EQ(activity->IndicatorCount(), 8);
    EXPECT_TRUE(activity->IsResting());
    EXPECT_FALSE(Enabled(*view, CM_EMGACTIVITY));
    EXPECT_TRUE(Enabled(*view, CM_ANIMATEEMGACTIVITY));
    EXPECT_FALSE(Enabled(*view, CM_STOPANIMATEEMGACTIVITY));
    // The average lives in a child document of the recording, so the children are searched. With
    // its template attached here the averaged view could open, which is what makes its absence
    // worth checking.
    for (const OWL::TDocument* child : Document().GetChildDocs())
        for (OWL::TView* v = child->GetViewList(); v; v = child->NextView(v))
            EXPECT_EQ(dynamic_cast<TEMGAverageView*>(v), nullptr) << "the averaged view stays open";

    // Quiet, then over the first clench: the levels are the mean rectified
    // deviation from each channel's stored average, in microvolts.
    CursorTo(*view, 300);
    ExpectLevels(*activity, ExpectedLevels(*view));
    // Kept as the reference for the first muscle: over the clench the same indicator must show
    // more than four times this.
    const float quiet = activity->GetLastLevels()[0];
    CursorTo(*view, 1600);
    ExpectLevels(*activity, ExpectedLevels(*view));
    EXPECT_GT(activity->GetLastLevels()[0], 4 * quiet);
    // The clench's indicator is drawn: its square differs from the bare artwork.
    SizeClient(*activity, kActivityPictureWidth, kActivityPictureHeight);
    docviewtest::ProcessEvents();
    Repaint(*activity);
    const QImage shown = *activity->GetBackBuffer();
    emgtest::SavePng(shown, "emg_sweep_activity.png");
    QImage artwork;
    const std::vector<BYTE> file = ActivityPictureFile(true);
    // The bare picture comes from the same source as the file written in SetUp, so differences
    // inside the square can only stem from what the view drew.
    ASSERT_TRUE(artwork.loadFromData(file.data(), static_cast<int>(file.size()), "BMP"));
    const OWL::TRect square = activity->IndicatorSquare(0);
    // The mask drops the alpha byte, so only colours are compared. More than a tenth of the square
    // must have changed; a square of 20 by 20 needs more than 40 pixels.
    int changed = 0;
    for (int y = square.top; y < square.bottom; ++y)
        for (int x = square.left; x < square.right; ++x)
            if ((shown.pixel(x, y) & 0xFFFFFF) != (artwork.scaled(shown.size()).pixel(x, y) & 0xFFFFFF))
                ++changed;
    EXPECT_GT(changed, square.Width() * square.Height() / 10);

    // The animation moves the zoom window 5 pixels a step and starts again
    // at the left at the end; Esc stops it.
    view->SendMessage(WM_COMMAND, CM_ANIMATEEMGACTIVITY);
    EXPECT_TRUE(view->Animating);
    EXPECT_FALSE(Enabled(*view, CM_ANIMATEEMGACTIVITY));
    EXPECT_TRUE(Enabled(*view, CM_STOPANIMATEEMGACTIVITY));
    const unsigned before = view->ZoomCursor->GetPosition();
    // The timer handler is called directly, so each call is one step of the animation and the test
    // does not depend on the clock.
    view->EvTimer(1);
    EXPECT_EQ(view->ZoomCursor->GetPosition(), before + 5);
    ExpectLevels(*activity, ExpectedLevels(*view));
    // Steps until the position falls below the start, which only the jump back to the left does.
    // The 400 steps would cover 2000 pixels, twice the width of the window, so the loop ends by
    // the jump unless it is missing.
    for (int step = 0; step < 400 && view->ZoomCursor->GetPosition() >= before; ++step)
        view->EvTimer(1);
    EXPECT_EQ(view->ZoomCursor->GetPosition(), static_cast<unsigned>(view->Origin.x));
    PressKey(*view, Qt::Key_Escape);
    EXPECT_FALSE(view->Animating);
    const unsigned stopped = view->ZoomCursor->GetPosition();
    // A tick that arrives after the stop must not move the window any more.
    view->EvTimer(1);
    EXPECT_EQ(view->ZoomCursor->GetPosition(), stopped);

    // F2 with the picture open only warns.
    PressKey(*view, Qt::Key_F2);
    // The same pointer as before shows that no second picture was opened and the first was not
    // replaced.
    EXPECT_EQ(ActivityOf(*view), activity);
}

TEST_F(EMGActivityTest, TheAveragePictureShowsTheMarkedWindowsGrandAverages) {
    SweepProbe* view = Open(emgtest::MakeClenchRecording(8000, Clenches()));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(Enabled(*view, CM_EMGAVERAGEACTIVITY));
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    // Marks both clenches, because the averages over windows only mean something with more than
    // one; this also turns the command on.
    CursorTo(*view, 1500);
    PressKey(*view, Qt::Key_F7);
    CursorTo(*view, 4500);
    PressKey(*view, Qt::Key_F7);
    TEMGSummaryDocument& summary = *view->GetSummaryDocument();
    ASSERT_EQ(summary.NumberOfMarkers(), 2);
    EXPECT_TRUE(Enabled(*view, CM_EMGAVERAGEACTIVITY));

    PressKey(*view, Qt::Key_F12);
    docviewtest::ProcessEvents();
    // Opening the average picture ends the zoom, and both pointers must be cleared with it so that
    // later commands do not reach closed windows.
    EXPECT_EQ(view->ZoomView, nullptr);
    EXPECT_EQ(view->ZoomCursor, nullptr);
    TActivityView* average = ActivityOf(*view);
    ASSERT_NE(average, nullptr);
    EXPECT_NE(dynamic_cast<TAverageActivityView*>(average), nullptr);
    for (int k = 0; k < view->EMGChannelCount; ++k) {
        // The indicators are compared with the summary's own means, muscle by muscle; requiring
        // the means to be above zero keeps a picture full of zeros from passing.
        EXPECT_NEAR(average->GetLastLevels()[static_cast<std::size_t>(k)], summary.Mean(k), 1e-3) << k;
        EXPECT_GT(summary.Mean(k), 0.0) << k;
    }
    // Closing the picture forgets it; F2 opens the plain picture again.
    delete average->GetWindow();
    docviewtest::ProcessEvents();
    EXPECT_EQ(ActivityOf(*view), nullptr);
    EXPECT_TRUE(Enabled(*view, CM_EMGACTIVITY));
}

TEST_F(EMGActivityTest, WithoutThePictureFileTheCommandsOpenNothing) {
    // Replaces the path set in SetUp before any view opens. The templates stay attached, so the
    // missing file alone must keep the picture from opening, and TearDown still removes the real
    // one.
    EMGActivityImage((emgtest::OutputFolder() / "no-such-face.bmp").string());
    SweepProbe* view = Open(emgtest::MakeClenchRecording(8000, Clenches()));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    docviewtest::ProcessEvents();
    EXPECT_EQ(ActivityOf(*view), nullptr);
    // The zoom has already gone without the picture; asking for it by key takes another way in and
    // must end the same.
    PressKey(*view, Qt::Key_F2);
    EXPECT_EQ(ActivityOf(*view), nullptr);
    // F3 without a picture only warns.
    PressKey(*view, Qt::Key_F3);
    EXPECT_FALSE(view->Animating);
}
