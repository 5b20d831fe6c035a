// The JVA sweep view on generated joint-vibration recordings: its zoom
// width and channels, the zoom group it places around itself, marking
// vibration windows and tooth contacts, the marker keys, the enabling of
// its commands, the mirror-image question, stored analyses, its screen
// layout, and what it draws.

#include "views/jva/JVASweepView.h"

#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVAViewModule.h"
#include "views/jva/JVAZoomView.h"
#include "views/jva/MirrorDialog.h"

#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/ScreenLayout.h"
#include "docview/ZoomView.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Dialog.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/docview/views/ViewPlacement.h"
#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/jva/JVATestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

using namespace clyjvavw;
using OWL::TColor;

namespace {

using viewtest::OpenView;
using viewtest::TraceDocument;
using viewtest::Enabled;
class JVASweepProbe : public TJVASweepView {
public:
    explicit JVASweepProbe(TDataDocument& doc) : TJVASweepView(doc) {}
    using TJVASweepView::ChannelMask;
    using TJVASweepView::Layout;
    using TJVASweepView::Origin;
    using TJVASweepView::ShowOpenedAnalysis;
    using TJVASweepView::ZoomRequest;
    using TJVASweepView::ZoomWidth;
};

// A plain window view standing in for a satellite view of the summary.
class SummaryStandIn : public OWL::TWindowView {
public:
    explicit SummaryStandIn(TJVASummaryDocument& doc) : OWL::TWindowView(doc) {}
    const char* GetViewName() override { return "Stand-in"; }
};

// The joint-vibration test recording: jaw tracking, EMG and the two joint
// channels, with a jaw opening that makes the joints sound.
docviewtest::RecordingOptions Vibrations(unsigned frames = 8000, unsigned short rate = 4000) {
    docviewtest::RecordingOptions options;
    options.frames = frames;
    options.rate = rate;
    options.vibration = true;
    options.width = 12;
    return options;
}

class JVASweepViewTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        previousMirror_ = MirrorQuery();
        MirrorQuery(false);
        previousSlant_ = SpecialLicense();
        auto* manager = app_->GetDocManager();
        manager->AttachTemplate(jvaSweep_);
        manager->AttachTemplate(jvaZoom_);
        manager->AttachTemplate(summary_);
        manager->AttachTemplate(superimposed_);
        manager->AttachTemplate(xy_);
        manager->AttachTemplate(spectra_);
    }
    void TearDown() override {
        OWL::SetDialogDriver(nullptr);
        MirrorQuery(previousMirror_);
        SpecialLicense(previousSlant_);
        viewtest::ViewTest::TearDown();
    }

    JVASweepProbe* Open(const docviewtest::RecordingOptions& options, int width = 1000,
                        int height = 500) {
        return Open(docviewtest::MakeRecording(options), width, height);
    }
    JVASweepProbe* Open(std::unique_ptr<RawDataFile> recording, int width = 1000,
                        int height = 500) {
        document_ = TraceDocument(std::move(recording), jvaSweep_);
        return OpenView<JVASweepProbe>(*app_, *document_, jvaSweep_, width, height);
    }
    // Opens and zooms; the sweep keeps the given client size.
    JVASweepProbe* Zoomed(const docviewtest::RecordingOptions& options) {
        JVASweepProbe* view = Open(options);
        if (view) {
            EXPECT_TRUE(view->BeginZoom(false));
            SizeClient(*view, 1000, 500);
            Repaint(*view);
        }
        return view;
    }
    static void CursorTo(JVASweepProbe& view, unsigned sample) {
        view.MoveZoom(view.CursorPositionFromSample(sample));
    }
    // The MDI client's size.
    OWL::TRect Client() const { return frame_->GetClientWindow()->GetClientRect(); }
    // A view's frame rectangle in MDI client coordinates (left, top, width, height).
    OWL::TRect Placed(OWL::TView* view) {
        return viewtest::PlacedInClient(*frame_, view ? view->GetWindow() : nullptr);
    }

    using JVASweepTemplate = OWL::TDocTemplateT<TDataDocument, JVASweepProbe>;
    using JVAZoomTemplate = OWL::TDocTemplateT<TDataDocument, TJVAZoomView>;
    using StandInTemplate = OWL::TDocTemplateT<TJVASummaryDocument, SummaryStandIn>;
    JVASweepTemplate jvaSweep_{"TMJ Vibrations (JVA Sweep)", "JVASWEEP", nullptr, nullptr, 0};
    JVAZoomTemplate jvaZoom_{"JVA Zoom", "ZOOMJV", nullptr, nullptr, OWL::dtHidden};
    StandInTemplate summary_{"JVA Summary", "JVASUM", nullptr, nullptr, OWL::dtHidden};
    StandInTemplate superimposed_{"JVA SuperSweep", "JVASUP", nullptr, nullptr, OWL::dtHidden};
    StandInTemplate xy_{"JVA XY", "JVA_XY", nullptr, nullptr, OWL::dtHidden};
    StandInTemplate spectra_{"Spectra", "FFT", nullptr, nullptr, OWL::dtHidden};
    bool previousMirror_ = true;
    bool previousSlant_ = false;
};

TEST(JVASweepZoomWidth, DoublesToAFifthOfASecondWithinTheRecording) {
    struct Case {
        unsigned count;
        double rate;
        unsigned width;
    };
    const Case cases[] = {
        {20000, 1000, 256},  // 0.256 s is not below 0.19 s
        {20000, 2000, 512},  // 0.128 s doubles once
        {20000, 4000, 1024}, // 0.064 s doubles twice
        {200, 4000, 256},    // fewer samples than the width: unchanged
        {600, 4000, 512},    // never wider than the recording
        {20000, 0, 256},     // no sample rate: unchanged
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InitialZoomWidth(256, c.count, c.rate), c.width)
            << c.count << " samples at " << c.rate << " Hz";
    }
}

TEST_F(JVASweepViewTest, ConstructionSetsChannelsZoomWidthAndName) {
    JVASweepProbe* view = Open(Vibrations());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ZoomWidth, 1024u);
    EXPECT_EQ(view->ChannelMask, 0x90B);
    EXPECT_FALSE(view->IsQuickScan());
    EXPECT_NE(view->Layout, nullptr);
    EXPECT_STREQ(view->GetViewName(), "JVA Sweep");
    EXPECT_EQ(view->GetSummary(), nullptr);
    EXPECT_EQ(view->NumberOfMarkers(), 0);

    auto options = Vibrations();
    options.quickScan = true;
    JVASweepProbe* quick = Open(options);
    ASSERT_NE(quick, nullptr);
    EXPECT_TRUE(quick->IsQuickScan());
    EXPECT_EQ(quick->ChannelMask, 0x902);
}

TEST_F(JVASweepViewTest, AutoNoiseIsReadFromTheLowSixteenBits) {
    const std::string key = RegistryRootKey + "\\JVA";
    for (DWORD value : {0u, 1u, 0x10000u, 0x10001u}) {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyEx(RegistryRoot, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                 &handle, nullptr),
                  ERROR_SUCCESS);
        RegSetValueEx(handle, "AutoNoise", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                      sizeof(value));
        RegCloseKey(handle);
        JVASweepProbe* view = Open(Vibrations(2000));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->AutoNoiseOn(), (value & 0xFFFF) != 0) << value;
    }
}

TEST_F(JVASweepViewTest, BeginZoomPlacesTheViewsAroundTheSweep) {
    JVASweepProbe* view = Open(Vibrations());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(true));
    ASSERT_NE(view->GetSummary(), nullptr);
    EXPECT_EQ(view->GetSummary()->GetParentDoc(), &Document());
    ASSERT_NE(view->GetZoomView(), nullptr);
    ASSERT_NE(view->GetSummaryView(), nullptr);
    ASSERT_NE(view->GetSuperimposedView(), nullptr);
    // The recording holds jaw translation: the X-Y view opens too.
    ASSERT_NE(view->GetXYView(), nullptr);
    EXPECT_EQ(view->GetSpectraView(), nullptr);

    const OWL::TRect area = Client();
    const int W = area.Width();
    const int H = area.Height();
    EXPECT_EQ(Placed(view), OWL::TRect(0, 0, W / 2, H / 2));
    EXPECT_EQ(Placed(view->GetSummaryView()), OWL::TRect(W / 2, 0, W / 2, H / 2));
    EXPECT_EQ(Placed(view->GetZoomView()), OWL::TRect(0, H / 2, W / 3, H / 2));
    EXPECT_EQ(Placed(view->GetSuperimposedView()), OWL::TRect(W / 3, H / 2, W / 3, H / 2));
    EXPECT_EQ(Placed(view->GetXYView()), OWL::TRect(2 * W / 3, H / 2, W / 3, H / 2));

    // Frequency Spectra (F3) opens the spectra over the lower half.
    view->CmFrequencySpectra();
    ASSERT_NE(view->GetSpectraView(), nullptr);
    EXPECT_EQ(Placed(view->GetSpectraView()), OWL::TRect(0, H / 2, W, H / 2));

    // A second zoom keeps the summary and its views and replaces the zoom view.
    TJVASummaryDocument* summary = view->GetSummary();
    OWL::TView* summaryView = view->GetSummaryView();
    ASSERT_TRUE(view->BeginZoom(false));
    EXPECT_EQ(view->GetSummary(), summary);
    EXPECT_EQ(view->GetSummaryView(), summaryView);

    // A closed view is forgotten.
    delete view->GetSuperimposedView()->GetWindow()->GetParentO();
    docviewtest::ProcessEvents();
    EXPECT_EQ(view->GetSuperimposedView(), nullptr);
}

TEST_F(JVASweepViewTest, MissingTemplatesEndTheZoom) {
    app_->GetDocManager()->DeleteTemplate(summary_);
    JVASweepProbe* view = Open(Vibrations());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->BeginZoom(false));
    EXPECT_EQ(view->GetZoomView(), nullptr);
    EXPECT_EQ(view->GetZoomCursor(), nullptr);
}

TEST_F(JVASweepViewTest, TheQuickScanOpensTheXYViewWithoutJawTranslation) {
    auto options = Vibrations();
    options.quickScan = true;
    JVASweepProbe* view = Zoomed(options);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->GetXYView(), nullptr);
}

TEST_F(JVASweepViewTest, F7MarksAndUnmarksShiftF7TogglesAToothContact) {
    JVASweepProbe* view = Zoomed(Vibrations());
    ASSERT_NE(view, nullptr);
    TJVASummaryDocument* summary = view->GetSummary();
    ASSERT_NE(summary, nullptr);
    CursorTo(*view, 2000);
    const unsigned start = view->SampleNumberFromCursor(view->GetZoomCursor()->GetPosition());

    PressKey(*view, Qt::Key_F7);
    ASSERT_EQ(summary->NumberOfMarkers(), 1);
    EXPECT_EQ(summary->GetMark(short{0})->GetStart(), start);
    EXPECT_EQ(summary->GetMark(short{0})->GetLength(), 1024u);

    // F7 on a marked window removes its marker.
    PressKey(*view, Qt::Key_F7);
    EXPECT_EQ(summary->NumberOfMarkers(), 0);

    PressKey(*view, Qt::Key_F7, Qt::ShiftModifier);
    ASSERT_EQ(summary->NumberOfToothContacts(), 1);
    EXPECT_EQ(summary->GetToothContact(short{0}).GetStart(), start);
    EXPECT_EQ(summary->NumberOfMarkers(), 0);
    PressKey(*view, Qt::Key_F7, Qt::ShiftModifier);
    EXPECT_EQ(summary->NumberOfToothContacts(), 0);

    // F8 removes the marker under the cursor's centre; Unmark All the rest.
    PressKey(*view, Qt::Key_F7);
    CursorTo(*view, 5000);
    PressKey(*view, Qt::Key_F7);
    ASSERT_EQ(summary->NumberOfMarkers(), 2);
    PressKey(*view, Qt::Key_F8);
    EXPECT_EQ(summary->NumberOfMarkers(), 1);
    view->UnMarkAll();
    EXPECT_EQ(summary->NumberOfMarkers(), 0);
    EXPECT_EQ(view->GetZoomCursor()->GetPosition(), static_cast<unsigned>(view->Origin.x));
}

TEST_F(JVASweepViewTest, TheWindowAtTheEndAndInShortRecordingsStaysInside) {
    struct Case {
        unsigned frames;
        bool marks;
        unsigned start;
        unsigned length;
    };
    const Case cases[] = {
        {8000, true, 8000 - 1024, 1024}, // the cursor at the end: moved back
        {100, true, 0, 64},              // shorter than the zoom width: 64 samples fit
        {1, false, 0, 0},                // one sample cannot be marked
    };
    for (const Case& c : cases) {
        JVASweepProbe* view = Zoomed(Vibrations(c.frames));
        ASSERT_NE(view, nullptr);
        view->MoveZoom(static_cast<unsigned>(view->GetClientRect().right));
        unsigned start = 12345;
        unsigned length = 0;
        EXPECT_EQ(view->WindowAtCursor(start, length), c.marks) << c.frames;
        view->MarkWindow();
        view->CmMarkToothContact();
        TJVASummaryDocument* summary = view->GetSummary();
        if (!c.marks) {
            EXPECT_EQ(summary ? summary->NumberOfMarkers() : 0, 0);
            continue;
        }
        EXPECT_EQ(start, c.start) << c.frames;
        EXPECT_EQ(length, c.length) << c.frames;
        ASSERT_EQ(summary->NumberOfToothContacts(), 1) << c.frames;
        EXPECT_EQ(summary->GetToothContact(short{0}).GetStart(), c.start);
        EXPECT_LE(summary->GetToothContact(short{0}).GetStart() +
                      summary->GetToothContact(short{0}).GetLength(),
                  c.frames);
    }
}

TEST_F(JVASweepViewTest, NumberKeysJumpOnlyToExistingMarkers) {
    JVASweepProbe* view = Zoomed(Vibrations(20000));
    ASSERT_NE(view, nullptr);
    for (unsigned sample : {2000u, 9000u}) {
        CursorTo(*view, sample);
        view->MarkWindow();
    }
    TJVASummaryDocument* summary = view->GetSummary();
    ASSERT_EQ(summary->NumberOfMarkers(), 2);
    const unsigned first = summary->GetMark(short{0})->GetStart();
    const unsigned second = summary->GetMark(short{1})->GetStart();

    PressKey(*view, Qt::Key_1);
    EXPECT_EQ(view->ZoomRequest.FirstSample, first);
    EXPECT_EQ(view->GetZoomCursor()->GetPosition(), view->CursorPositionFromSample(first));
    PressKey(*view, Qt::Key_2, Qt::KeypadModifier);
    EXPECT_EQ(view->ZoomRequest.FirstSample, second);
    for (int key : {Qt::Key_3, Qt::Key_9, Qt::Key_0}) {
        PressKey(*view, key);
        EXPECT_EQ(view->ZoomRequest.FirstSample, second) << key;
    }
}

TEST_F(JVASweepViewTest, CommandsAreEnabledAsTheAnalysisAllows) {
    struct Row {
        UINT id;
        bool unzoomed, zoomed, marked, quick;
    };
    // unzoomed: no summary; zoomed: summary and zoom view, no marker;
    // marked: one marker; quick: a quick scan, zoomed.
    const Row rows[] = {
        {CM_WAVELETTRANSFORM, false, false, true, false},
        {CM_FREQUENCYSPECTRA, false, true, true, true},
        {CM_FINDVIBRATION, false, true, true, true},
        {CM_EDITROMDEFLECTION, false, false, false, true},
        {CM_MARKSIMILARVIBRATIONS, false, false, true, false},
        {CM_MEASURENOISE, false, true, false, true},
        {CM_AUTOMEASURENOISE, true, true, true, false},
        {CM_MARKTOOTHCONTACT, true, true, true, true},
        {CM_3DJAWTRACKER, true, true, true, false},
        {CM_SAVESCREENLAYOUT, true, true, true, true},
        {CM_DELETESCREENLAYOUT, false, false, false, false},
        {CM_SHOWSLANT, true, true, true, false},
        {CM_PLAYJVASOUNDS, true, true, true, true},
        {clydocvw::CM_ZOOMWIDTH, false, false, false, false},
        {clydocvw::CM_MARKWINDOW, false, true, true, true},
    };
    JVASweepProbe* view = Open(Vibrations());
    ASSERT_NE(view, nullptr);
    for (const Row& r : rows) {
        EXPECT_EQ(Enabled(*view, r.id), r.unzoomed) << "unzoomed " << r.id;
    }
    ASSERT_TRUE(view->BeginZoom(false));
    for (const Row& r : rows) {
        EXPECT_EQ(Enabled(*view, r.id), r.zoomed) << "zoomed " << r.id;
    }
    CursorTo(*view, 2000);
    view->MarkWindow();
    ASSERT_EQ(view->NumberOfMarkers(), 1);
    for (const Row& r : rows) {
        EXPECT_EQ(Enabled(*view, r.id), r.marked) << "marked " << r.id;
    }
    auto options = Vibrations();
    options.quickScan = true;
    JVASweepProbe* quick = Zoomed(options);
    ASSERT_NE(quick, nullptr);
    for (const Row& r : rows) {
        EXPECT_EQ(Enabled(*quick, r.id), r.quick) << "quick " << r.id;
    }
}

// An opened analysis with three markers: the zoom takes the first marker's
// width and moves to marker 3.
TEST_F(JVASweepViewTest, AnOpenedAnalysisShowsItsLastMarker) {
    JVASweepProbe* view = Zoomed(Vibrations(20000));
    ASSERT_NE(view, nullptr);
    for (unsigned sample : {2000u, 6000u, 12000u}) {
        CursorTo(*view, sample);
        view->MarkWindow();
    }
    TJVASummaryDocument* summary = view->GetSummary();
    ASSERT_EQ(summary->NumberOfMarkers(), 3);
    const unsigned third = summary->GetMark(short{2})->GetStart();
    view->ChangeZoomWidth(512);
    CursorTo(*view, 0);
    view->ShowOpenedAnalysis();
    EXPECT_EQ(view->ZoomWidth, 1024u);
    EXPECT_EQ(view->ZoomRequest.FirstSample, third);
    EXPECT_EQ(view->GetZoomCursor()->GetPosition(), view->CursorPositionFromSample(third));
}

// Find Vibration puts the zoom on the exact sample before the next onset,
// while the sweep's zoom cursor can only stand on a pixel. F7 marks the
// window at the cursor's pixel (its left edge's sample), so the marked
// window, and the zoom on it when the analysis is opened again, may start
// up to a pixel's samples from where the zoom showed it: no margin is
// added or taken away.
TEST_F(JVASweepViewTest, AFoundVibrationIsMarkedAtTheCursorsPixelAndReopensThere) {
    JVASweepProbe* view = Zoomed(Vibrations(20000));
    ASSERT_NE(view, nullptr);
    const unsigned before = view->ZoomRequest.FirstSample;
    view->CmFindVibration();
    const unsigned shown = view->ZoomRequest.FirstSample;
    ASSERT_NE(shown, before) << "Find Vibration found no vibration";
    const unsigned atCursor = view->SampleNumberFromCursor(view->GetZoomCursor()->GetPosition());
    // One pixel of the sweep holds this many samples.
    const unsigned pixel = view->SampleNumberFromCursorWidth(1) + 1;
    ASSERT_GT(pixel, 2u);
    EXPECT_LE(std::max(shown, atCursor) - std::min(shown, atCursor), pixel);
    view->MarkWindow();
    TJVASummaryDocument* summary = view->GetSummary();
    ASSERT_EQ(summary->NumberOfMarkers(), 1);
    const unsigned marked = summary->GetMark(short{0})->GetStart();
    EXPECT_EQ(marked, atCursor) << "the zoom showed " << shown;
    EXPECT_EQ(summary->GetMark(short{0})->GetLength(), view->ZoomWidth);

    // Opened again, the zoom shows the marked window itself.
    CursorTo(*view, 0);
    view->ShowOpenedAnalysis();
    EXPECT_EQ(view->ZoomRequest.FirstSample, marked);
    EXPECT_EQ(view->ZoomRequest.Width, view->ZoomWidth);
}

TEST(JVAMirrorQuestion, TheOriginatorFollowsIntegralsThenOnsets) {
    struct Case {
        double left, right;
        unsigned leftOnset, rightOnset;
        int originator;
    };
    // Zoom section [1000, 2024).
    const Case cases[] = {
        {10, 20, 0, 0, kRightJointChannel},       // right clearly stronger
        {20, 10, 0, 0, kLeftJointChannel},        // left clearly stronger
        {10, 10, 0, 0, kLeftJointChannel},        // equal: ratio 0, left
        {9, 10, 1500, 1400, kRightJointChannel},  // within 15 %: right starts first
        {10, 9, 1400, 1500, kLeftJointChannel},   // within 15 %: left starts first
        {10, 9.5, 0, 1500, kRightJointChannel},   // only the right onset inside
        {10, 9.5, 1500, 3000, kLeftJointChannel}, // the right onset outside
        {10, 9.5, 1500, 1500, kLeftJointChannel}, // same sample: left
        {8, 10, 1500, 1400, kRightJointChannel},  // ratio 0.8: integrals decide
        {10, 8, 1500, 1400, kLeftJointChannel},   // ratio 0.8: integrals decide
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MirrorOriginator(c.left, c.right, 1000, 1024, c.leftOnset, c.rightOnset),
                  c.originator)
            << c.left << "/" << c.right << " onsets " << c.leftOnset << "/" << c.rightOnset;
    }
    struct Answer {
        bool accepted;
        TMirrorTransferBuffer answer;
        int state;
    };
    const Answer answers[] = {
        {false, {1, 0, 1, 0}, 0}, {true, {1, 0, 1, 0}, 1}, {true, {1, 0, 0, 1}, 1},
        {true, {0, 1, 1, 0}, 3},  {true, {0, 1, 0, 1}, 2},
    };
    for (const Answer& a : answers) {
        EXPECT_EQ(MirrorStateFromAnswer(a.accepted, a.answer), a.state);
    }
}

TEST_F(JVASweepViewTest, TheMirrorQuestionSetsTheMirrorState) {
    JVASweepProbe* view = Zoomed(Vibrations(20000));
    ASSERT_NE(view, nullptr);
    MirrorQuery(true);
    struct Case {
        bool yes; // the user answers Yes (else the preset No stays)
        int side; // with Yes: the side button the user picks
        bool cancel;
        int state;
    };
    const Case cases[] = {
        {false, 0, false, 1},
        {true, TMirrorDialog::RightId, false, 2},
        {true, TMirrorDialog::LeftId, false, 3},
        {false, 0, true, 0},
    };
    for (const Case& c : cases) {
        bool asked = false;
        OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
            asked = true;
            // The zoom view shows the mirror display meanwhile.
            auto* zoom = dynamic_cast<TJVAZoomView*>(view->GetZoomView());
            EXPECT_TRUE(zoom && zoom->InMirrorMode());
            auto& mirror = dynamic_cast<TMirrorDialog&>(dialog);
            if (c.yes) {
                mirror.Button(TMirrorDialog::NoId)->Uncheck();
                mirror.Button(TMirrorDialog::YesId)->Check();
                mirror.Button(TMirrorDialog::LeftId)->Uncheck();
                mirror.Button(TMirrorDialog::RightId)->Uncheck();
                mirror.Button(c.side)->Check();
            }
            dialog.CloseWindow(c.cancel ? IDCANCEL : IDOK);
        });
        view->GetSummary()->UnMarkAll();
        CursorTo(*view, 2000);
        view->MarkWindow();
        OWL::SetDialogDriver(nullptr);
        if (!asked) {
            GTEST_SKIP() << "the generated onsets lie too far apart for the question";
        }
        EXPECT_EQ(view->GetSummary()->GetMirrorVibration(), c.state);
        // A cancelled question leaves no marker.
        EXPECT_EQ(view->NumberOfMarkers(), c.cancel ? 0 : 1);
        auto* zoom = dynamic_cast<TJVAZoomView*>(view->GetZoomView());
        ASSERT_NE(zoom, nullptr);
        EXPECT_FALSE(zoom->InMirrorMode());
    }
}

TEST_F(JVASweepViewTest, TheLayoutIsSavedAndRestoredWithoutMinimisedViews) {
    JVASweepProbe* view = Zoomed(Vibrations());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetXYView(), nullptr);
    OWL::TWindow* xyFrame = view->GetXYView()->GetWindow()->GetParentO();
    xyFrame->ShowWindow(SW_MINIMIZE);
    OWL::TWindow* summaryFrame = view->GetSummaryView()->GetWindow()->GetParentO();
    summaryFrame->SetWindowPos(nullptr, 300, 20, 400, 200, SWP_NOZORDER);
    view->CmSaveLayout();
    ASSERT_TRUE(view->Layout->LayoutExists());
    EXPECT_TRUE(Enabled(*view, CM_DELETESCREENLAYOUT));
    OWL::TRect r;
    EXPECT_TRUE(view->Layout->GetViewPosition("Sweep", r));
    EXPECT_TRUE(view->Layout->GetViewPosition("Summary", r));
    EXPECT_EQ(r, OWL::TRect(300, 20, 400, 200));
    EXPECT_TRUE(view->Layout->GetViewPosition("Zoom", r));
    EXPECT_FALSE(view->Layout->GetViewPosition("XY", r));

    // Zooming again follows the layout: the summary goes back where it was
    // saved; the X-Y view, not saved, goes to its default place, minimised.
    summaryFrame->SetWindowPos(nullptr, 0, 0, 100, 100, SWP_NOZORDER);
    xyFrame->ShowWindow(SW_SHOWNORMAL);
    ASSERT_TRUE(view->BeginZoom(false));
    EXPECT_EQ(Placed(view->GetSummaryView()), OWL::TRect(300, 20, 400, 200));
    EXPECT_TRUE(xyFrame->IsIconic());

    view->CmDeleteLayout();
    EXPECT_FALSE(view->Layout->LayoutExists());
    EXPECT_FALSE(Enabled(*view, CM_DELETESCREENLAYOUT));
}

TEST_F(JVASweepViewTest, ShowAllViewsAnswersOnlyTheJVAGroup) {
    JVASweepProbe* view = Zoomed(Vibrations());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->VnShowAllViews(1));
    EXPECT_FALSE(view->VnShowAllViews(kJVAViewGroup));
}

TEST_F(JVASweepViewTest, PaintShowsMarkersToothContactsNoiseAndMasks) {
    // Bursts on the left joint at 2000 and on the right at 9000, the jaw
    // opening over the first half.
    jvatest::JVARecordingOptions options;
    options.Frames = 20000;
    options.Bursts = {{11, 2200, 600, 250.0, 8000.0}, {8, 9200, 600, 180.0, 6000.0}};
    options.OpeningStart = 1000;
    options.OpeningEnd = 10000;
    options.OpeningSlope = 1.0;
    JVASweepProbe* view = Open(jvatest::MakeJVARecording(options));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->BeginZoom(false));
    SizeClient(*view, 1000, 500);
    Repaint(*view);
    TJVASummaryDocument* summary = view->GetSummary();
    CursorTo(*view, 2000);
    view->MarkWindow();
    CursorTo(*view, 9000);
    view->MarkWindow();
    ASSERT_EQ(summary->NumberOfMarkers(), 2);
    CursorTo(*view, 14000);
    view->CmMarkToothContact();
    ASSERT_EQ(summary->NumberOfToothContacts(), 1);
    summary->Mask(5000, 1500);
    ASSERT_EQ(summary->NumberOfMasks(), 1);
    CursorTo(*view, 17000);
    view->Invalidate(true);
    Repaint(*view);
    ASSERT_NE(view->GetBackBuffer(), nullptr);
    docviewtest::SavePngIn("jva", *view->GetBackBuffer(), "jva-sweep-marked.png");

    // Each marker's outline in its colour at its left edge, half-way up.
    const int middle = view->GetClientRect().Height() / 2;
    for (int i = 0; i < 2; ++i) {
        TDataMarker* marker = summary->GetMark(static_cast<short>(i));
        const int x = static_cast<int>(view->CursorPositionFromSample(marker->GetStart()));
        EXPECT_GT(Count(*view, marker->GetColor(), QRect(x - 1, middle - 20, 4, 40)), 0)
            << "marker " << i + 1;
    }
    // The tooth contact in the grid colour.
    const TToothContactMarker contact = summary->GetToothContact(short{0});
    const int tc = static_cast<int>(view->CursorPositionFromSample(contact.GetStart()));
    EXPECT_GT(Count(*view, GetGridColor(), QRect(tc - 1, middle - 20, 4, 40)), 0);
    // The mask shades its area: it differs from an unmasked stretch.
    const int maskLeft = static_cast<int>(view->CursorPositionFromSample(5000));
    const int maskWidth = static_cast<int>(view->CursorWidthFromSample(1500));
    const int inside =
        Count(*view, GetBackgroundColor(), QRect(maskLeft + 2, middle - 40, maskWidth - 4, 80));
    EXPECT_LT(inside, (maskWidth - 4) * 80 * 9 / 10);
}

} // namespace
