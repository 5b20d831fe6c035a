// The bite-registration view on a live recording: the EMG bars under the
// plots, marks and their EMG levels, ZQV markers, the reference line, the
// clear-markers dialog, live mode and the scale controls.

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/egn/EgnTestSupport.h"

#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Dialog.h"
#include "views/egn/BiteRegView.h"
#include "views/egn/EGNViewModule.h"

#include <gtest/gtest.h>

namespace {

using viewtest::OpenView;
using viewtest::TraceDocument;
using OWL::TColor;
using OWL::TPoint;

constexpr int kChannels = 4;
// Level at which a bar is full. Levels scale linearly below it, so 100 fills half the bar, and
// larger values stop at the top.
constexpr float kFullScale = 200.0f;

// The array order sets the bar order: entry i becomes Indicator(i) and its label is read back by
// the same index. The first number picks the colour, so bar i is expected in GlobalGraphColors()[4
// + i].
const ChannelRecord kEMGChannels[kChannels] = {
    ChannelRecord(4, 0, 1, "LTA"),
    ChannelRecord(5, 0, 1, "RTA"),
    ChannelRecord(6, 0, 1, "LMM"),
    ChannelRecord(7, 0, 1, "RMM"),
};

// The view as the main program makes it, with four EMG channels.
class BiteProbe : public TBiteRegView {
public:
    // The document template builds a view from a document and a parent, so the channel table, full
    // scale and tick count have to be fixed here.
    explicit BiteProbe(TDataDocument& doc, OWL::TWindow* parent = nullptr)
        : TBiteRegView(doc, kChannels, kEMGChannels, kFullScale, 5, parent) {}
    using TXYView::LastMouse;
};

class BiteRegViewTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        AnteriorToLeft(true);
        FacesOn(false);
        // The circle cursor: every live sample moves it (the plus blinks).
        VorqBiteRegCursor(false);
        // The bar tests recognise an unfilled bar by comparing its pixels with TColor::Black, so
        // the background must be set before a view paints.
        SetBackgroundColor(TColor::Black);
        app_->GetDocManager()->AttachTemplate(biteTemplate_);
    }
    void TearDown() override {
        // The dialog driver is global and would outlive the test, so it is replaced here. In tests
        // that install no driver, previousDriver_ is still default-constructed and that value is
        // what gets set.
        OWL::SetDialogDriver(previousDriver_);
        viewtest::ViewTest::TearDown();
    }

    // The default client size is the one the kBar constants below are worked out for; a test that
    // opens or resizes to another size can't use them.
    BiteProbe* Open(const docviewtest::RecordingOptions& options, int width = 900, int height = 600) {
        auto* document = TraceDocument(docviewtest::MakeRecording(options), biteTemplate_);
        return OpenView<BiteProbe>(*app_, *document, biteTemplate_, width, height);
    }

    static RawDataFile& Recording(BiteProbe& view) {
        // The cast to a reference throws std::bad_cast if the view's document is of another type,
        // so a wrong set-up fails at once.
        return *dynamic_cast<TDataDocument&>(view.GetDocument()).GetData();
    }

    // Live at a jaw position `open` counts below the zero in the vertical.
    static void GoLive(BiteProbe& view, unsigned short open = 0) {
        // The order matters: live mode first, then the zero, then a sample measured against that
        // zero. With open = 400 the sample is 30400, 30000, 30000. The sum is an int, hence the
        // cast back to the 16-bit sample type.
        view.Start_Realtime_Mode();
        view.ZeroPoint(30000, 30000, 30000);
        EXPECT_TRUE(view.UpdateDisplay(static_cast<unsigned short>(30000 + open), 30000, 30000));
    }

    static TColor ChannelColour(int number) { return GlobalGraphColors()[number]; }

    // The vertical values of the stored marks.
    static int UserOpenVertical(const RawDataFile& r) {
        // The getters fill their arguments by reference. The tests read 0 as "no mark stored", so
        // a mark whose vertical value is itself 0 would look cleared; mark from a position away
        // from the zero point.
        int v = 0, ap = 0, lat = 0;
        r.GetUserOpenPoint(v, ap, lat);
        return v;
    }
    static int UserPointVertical(const RawDataFile& r) {
        int v = 0, ap = 0, lat = 0;
        r.GetUserPoint(v, ap, lat);
        return v;
    }
    static int EdgeVertical(const RawDataFile& r) {
        int v = 0, ap = 0, lat = 0;
        r.GetZQVEdgePosition(v, ap, lat);
        return v;
    }

    using BiteTemplate = OWL::TDocTemplateT<TDataDocument, BiteProbe>;
    BiteTemplate biteTemplate_{"Bite Registration", "BITEREG", nullptr, nullptr, 0};
    // Filled by the test that installs its own driver, and handed back in TearDown.
    OWL::TDialogDriver previousDriver_;
};

docviewtest::RecordingOptions LiveOptions(unsigned frames = 2000) {
    docviewtest::RecordingOptions options = egntest::JawOptions(frames);
    options.emg = true;
    return options;
}

// With a 900 x 600 client and four channels the bars are 40 wide, one every
// 160 from x 130, from y 72 up to y 147 (a time line 20 high, E = 75).
constexpr int kBarLeft = 130;
// Logical y grows upwards here, so the bottom is the smaller number: 72 + 75 = 147.
constexpr int kBarBottom = 72;
constexpr int kBarTop = 147;

TEST_F(BiteRegViewTest, DrawsThePlotsAndOneEmptyBarPerEMGChannel) {
    BiteProbe* view = Open(LiveOptions());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetBiteRegGraph(), nullptr);
    EXPECT_STREQ(view->GetViewName(), "Bite Registration");
    TBiteRegDataSet* data = view->GetBiteRegGraph()->GetBiteRegDataSet();
    ASSERT_EQ(data->EMGChannelCount(), kChannels);
    // The bite-registration graph has neither the velocity nor the horizontal plot.
    EXPECT_EQ(view->GetGraph()->VelocityChannel(), nullptr);
    EXPECT_EQ(view->GetGraph()->HorizontalChannel(), nullptr);
    ASSERT_NE(view->GetGraph()->SagittalChannel(), nullptr);
    // No reference line is stored: none is drawn.
    EXPECT_EQ(view->GetBiteRegGraph()->GetHorizontalLine(), 0);
    for (int i = 0; i < kChannels; ++i) {
        // For i = 3 the bar runs from x 610 to 650. Row 100 lies between 72 and 147, so the two
        // samples below hit the left edge and the middle of the bar, clear of its top and bottom
        // lines.
        const OWL::TRect bar = data->Indicator(i)->BarRect();
        EXPECT_EQ(bar, OWL::TRect(kBarLeft + 160 * i, kBarTop, kBarLeft + 160 * i + 40, kBarBottom)) << i;
        // The outline in the channel's colour, the inside empty.
        EXPECT_EQ(LogicalPixel(*view, bar.left, 100), ChannelColour(4 + i)) << i;
        EXPECT_EQ(LogicalPixel(*view, bar.left + 20, 100), TColor::Black) << i;
    }
    egntest::SavePng(*view->GetBackBuffer(), "bite-registration-empty.png");
}

TEST_F(BiteRegViewTest, LiveLevelsFillTheBarsUpToTheFullScale) {
    BiteProbe* view = Open(LiveOptions());
    ASSERT_NE(view, nullptr);
    GoLive(*view);
    // Half scale, full scale, above full scale, below zero.
    const float levels[kChannels] = {100.0f, 200.0f, 350.0f, -20.0f};
    view->UpdateEMGDisplay(levels);
    // 72 + 75 / 2 gives 109 in integer arithmetic. The samples at 104 and 114 stand five units
    // either side, so rounding of the half-scale level can't upset the test.
    const int middle = kBarBottom + (kBarTop - kBarBottom) / 2;
    EXPECT_EQ(LogicalPixel(*view, kBarLeft + 20, middle - 5), ChannelColour(4));
    EXPECT_EQ(LogicalPixel(*view, kBarLeft + 20, middle + 5), TColor::Black);
    // Exactly full and over-full must look the same: both bars are filled at y 145, just under the
    // top.
    for (int i : {1, 2}) {
        EXPECT_EQ(LogicalPixel(*view, kBarLeft + 160 * i + 20, kBarTop - 2), ChannelColour(4 + i)) << i;
    }
    // The fourth bar, at x 630. Even three units above its bottom nothing may be filled for a
    // negative level.
    EXPECT_EQ(LogicalPixel(*view, kBarLeft + 480 + 20, kBarBottom + 3), TColor::Black);
    // The limit applies to the drawing; the data set keeps the level as it was delivered.
    EXPECT_FLOAT_EQ(view->GetBiteRegGraph()->GetBiteRegDataSet()->CurrentLevel(2), 350.0f);
    egntest::SavePng(*view->GetBackBuffer(), "bite-registration-live.png");
    view->End_Realtime_Mode();
    EXPECT_FALSE(view->IsLive());
}

TEST_F(BiteRegViewTest, MarkingAPositionStoresItWithTheEMGLevelsOfThatMoment) {
    BiteProbe* view = Open(LiveOptions());
    ASSERT_NE(view, nullptr);
    // Levels of a closed position the recording held already.
    float earlier[kChannels] = {5.0f, 5.0f, 5.0f, 5.0f};
    // Written straight into the recording, past the view, so the view has not saved this row
    // itself. The last check of the test relies on that.
    Recording(*view).SaveEMGLevels(MarkedClose, earlier, kChannels);
    GoLive(*view, 400);
    view->MarkCurrentPosition(MarkedOpen);
    const float levels[kChannels] = {50.0f, 60.0f, 70.0f, 80.0f};
    // Note the argument order: levels first and row second, the reverse of the recording's own
    // SaveEMGLevels. The call both stores the row and sets the bars' marker levels, as the loop
    // below checks.
    view->SaveEMGLevels(levels, MarkedOpen);
    RawDataFile& recording = Recording(*view);
    const EMGLevelRow stored = recording.GetEMGLevels(MarkedOpen);
    for (int i = 0; i < kChannels; ++i) {
        EXPECT_FLOAT_EQ(stored[i], levels[i]) << i;
        EXPECT_FLOAT_EQ(view->GetBiteRegGraph()->GetBiteRegDataSet()->Indicator(i)->MarkerLevel, levels[i]);
    }
    EXPECT_STREQ(recording.GetBiteRegEMGLabel(2), "LMM");
    EXPECT_TRUE(view->GetDocument().IsDirty());
    // A rebuilt graph carries the levels over.
    view->SendMessage(WM_COMMAND, clydocvw::CM_VERTICALSCALE2, 0);
    Repaint(*view);
    ASSERT_NE(view->GetBiteRegGraph(), nullptr);
    EXPECT_FLOAT_EQ(view->GetBiteRegGraph()->GetBiteRegDataSet()->Indicator(3)->MarkerLevel, 80.0f);
    EXPECT_FLOAT_EQ(view->GetBiteRegGraph()->GetBiteRegDataSet()->LevelRow(MarkedOpen, 3), 80.0f);
    // Rows not saved in this view are not written over.
    EXPECT_FLOAT_EQ(recording.GetEMGLevels(MarkedClose)[0], 5.0f);
}

TEST_F(BiteRegViewTest, EightZQVPositionsAreTakenAndANinthIsRefused) {
    BiteProbe* view = Open(LiveOptions());
    ASSERT_NE(view, nullptr);
    const float levels[kChannels] = {10.0f, 20.0f, 30.0f, 40.0f};
    view->Start_Realtime_Mode();
    view->ZeroPoint(30000, 30000, 30000);
    // Steps of 2000 counts in two of the three values keep the boxes apart. The first position is
    // the zero point itself and counts too; the last sample is 30000 + 16000 = 46000, still within
    // an unsigned short.
    for (int k = 0; k < 9; ++k) {
        view->UpdateDisplay(static_cast<unsigned short>(30000 + 2000 * k), 30000,
                            static_cast<unsigned short>(30000 + 2000 * k));
        view->MarkZQVPosition(levels);
    }
    RawDataFile& recording = Recording(*view);
    EXPECT_EQ(recording.GetNumZQVPositions(), 8);
    // The same position again: its boxes fall on the last one's in both plots.
    TClearMarkerStruct clear;
    // This choice also removes the ZQV positions. The list has to be emptied here: with eight
    // stored, the repeated mark below would be refused for lack of room and would prove nothing
    // about duplicates.
    clear.EMGLevelMarkers = 1;
    view->ApplyClearMarkers(clear);
    EXPECT_EQ(recording.GetNumZQVPositions(), 0);
    view->UpdateDisplay(34000, 30000, 30000);
    view->MarkZQVPosition(levels);
    view->MarkZQVPosition(levels);
    EXPECT_EQ(recording.GetNumZQVPositions(), 1);
}

TEST_F(BiteRegViewTest, ClearingRemovesOnlyTheCheckedKindsOfMarks) {
    BiteProbe* view = Open(LiveOptions());
    ASSERT_NE(view, nullptr);
    RawDataFile& recording = Recording(*view);
    // The flags in choice and the expectations run in different orders: the second flag clears the
    // user point and the third the open position. The first row checks nothing and must keep
    // everything.
    struct Case {
        TClearMarkerStruct choice;
        bool openKept;
        bool userKept;
        bool edgeKept;
        bool shimbashiKept;
        bool lineKept;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0}, true, true, true, true, true},
        {{0, 1, 0, 0, 0, 0}, true, false, true, true, true},
        {{0, 0, 1, 0, 0, 0}, false, true, true, true, true},
        {{0, 0, 0, 1, 0, 0}, true, true, false, true, true},
        {{0, 0, 0, 0, 1, 0}, true, true, true, false, true},
        {{0, 0, 0, 0, 0, 1}, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        // All five marks are made afresh in each round, so what one case cleared can't affect the
        // next. The offset of 500 counts keeps the stored verticals away from 0, which means
        // "cleared" below.
        GoLive(*view, 500);
        view->MarkCurrentPosition(MarkedOpen);
        view->MarkCurrentPosition(MarkedUserPoint);
        view->MarkZQVEdgePosition();
        view->SetShimbashiMeasurements(3.5f, 8.0f, 4.0f);
        view->EvRButtonUp(0, TPoint(100, 200));
        view->End_Realtime_Mode();
        view->ApplyClearMarkers(c.choice);
        EXPECT_EQ(UserOpenVertical(recording) != 0, c.openKept);
        EXPECT_EQ(UserPointVertical(recording) != 0, c.userKept);
        EXPECT_EQ(EdgeVertical(recording) != 0, c.edgeKept);
        EXPECT_EQ(recording.GetShimbashiNumber() != 0, c.shimbashiKept);
        EXPECT_EQ(recording.GetMarkedVerticalPosition() != 0, c.lineKept);
        // The line on the graph must go together with the stored value, without waiting for a
        // repaint.
        EXPECT_EQ(view->GetBiteRegGraph()->GetHorizontalLine() > 0, c.lineKept);
    }
}

TEST_F(BiteRegViewTest, TheClearDialogActsOnOKOnly) {
    BiteProbe* view = Open(LiveOptions());
    ASSERT_NE(view, nullptr);
    RawDataFile& recording = Recording(*view);
    GoLive(*view, 500);
    view->MarkCurrentPosition(MarkedUserPoint);
    view->End_Realtime_Mode();
    int answer = IDCANCEL;
    // The driver captures answer by reference, so changing the variable makes the same driver
    // cancel the first dialog and accept the second. It must not run after the test body has
    // ended; TearDown replaces it.
    previousDriver_ = OWL::SetDialogDriver([&answer](OWL::TDialog& dialog) {
        EXPECT_STREQ(dialog.GetCaption(), "Clear Bite Registration Markers");
        // If control 522 were missing or not a check box, nothing would be ticked and the final
        // check after OK would fail.
        if (auto* box = dynamic_cast<OWL::TCheckBox*>(dialog.GetDlgItemWindow(522))) {
            box->Check();
        }
        dialog.CloseWindow(answer);
    });
    view->ClearMarkers();
    // The box was ticked, but the dialog was cancelled, so the mark has to survive.
    EXPECT_NE(UserPointVertical(recording), 0);
    answer = IDOK;
    view->ClearMarkers();
    EXPECT_EQ(UserPointVertical(recording), 0);
}

TEST_F(BiteRegViewTest, ARightClickPlacesTheReferenceLineAndTheRecordingKeepsIt) {
    BiteProbe* view = Open(LiveOptions());
    ASSERT_NE(view, nullptr);
    Mouse(*view, QEvent::MouseButtonPress, Qt::RightButton, 200, 250);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::RightButton, 200, 250);
    Repaint(*view);
    EXPECT_EQ(view->GetBiteRegGraph()->GetHorizontalLine(), 250);
    EXPECT_NE(Recording(*view).GetMarkedVerticalPosition(), 0.0f);
    // A dotted line in the grid colour across row 250.
    int dots = 0;
    // Counting grid-coloured pixels tells a dotted line from a solid one, which would give 900,
    // and from a missing one, which would give few.
    for (int x = 0; x < 900; ++x) {
        dots += Pixel(*view, x, 250) == GetGridColor() ? 1 : 0;
    }
    EXPECT_GT(dots, 200);
    EXPECT_LT(dots, 900);
    egntest::SavePng(*view->GetBackBuffer(), "bite-registration-line.png");
    // After a resize the line follows the stored value on the new plot.
    SizeClient(*view, 700, 500);
    Repaint(*view);
    TDataChannel* sagittal = view->GetGraph()->SagittalChannel();
    // The stored value is independent of the window size; the row is derived from the new plot's
    // origin and scale. Rows count downwards, so a positive value lies above the origin. The cast
    // drops the fraction, and the match is exact.
    const int expected = static_cast<int>(sagittal->Origin().y - sagittal->VerticalScale() *
                                                                      Recording(*view).GetMarkedVerticalPosition());
    EXPECT_EQ(view->GetBiteRegGraph()->GetHorizontalLine(), expected);
}

TEST_F(BiteRegViewTest, ResizingDuringLiveModeEndsIt) {
    BiteProbe* view = Open(LiveOptions());
    ASSERT_NE(view, nullptr);
    GoLive(*view);
    EXPECT_TRUE(view->IsLive());
    SizeClient(*view, 800, 500);
    // Live mode has to end with the resize itself, before any repaint; the graph is checked
    // separately once it has been painted again.
    EXPECT_FALSE(view->IsLive());
    Repaint(*view);
    ASSERT_NE(view->GetGraph(), nullptr);
    EXPECT_FALSE(view->GetGraph()->IsRealtime());
}

TEST_F(BiteRegViewTest, TheScaleControlsAreDisabledWhileLive) {
    BiteProbe* view = Open(LiveOptions());
    ASSERT_NE(view, nullptr);
    struct Case {
        UINT id;
        bool checked; // at the recording's own scale 1
    } cases[] = {
        {clydocvw::CM_VERTICALSCALEMENU, false}, {clydocvw::CM_VERTICALSCALE1, true},
        {clydocvw::CM_VERTICALSCALE2, false},    {clydocvw::CM_VERTICALSCALE5, false},
        {clydocvw::CM_VERTICALSCALE10, false},
    };
    // The idle pass must come first, since GoLive is not undone before the test ends.
    for (bool live : {false, true}) {
        if (live) {
            GoLive(*view);
        }
        for (const Case& c : cases) {
            OWL::TCommandEnabler ce(c.id);
            view->EvCommandEnable(ce);
            EXPECT_TRUE(ce.GetHandled()) << c.id;
            // Going live disables the commands but leaves the check marks alone: scale 1 stays
            // checked in both passes.
            EXPECT_EQ(ce.GetEnabled(), !live) << c.id << " live " << live;
            if (c.id != clydocvw::CM_VERTICALSCALEMENU) {
                EXPECT_EQ(ce.GetCheck() == OWL::TCommandEnabler::Checked, c.checked) << c.id;
            }
        }
    }
}

TEST_F(BiteRegViewTest, TheTargetPointGoesWhereTheMouseRests) {
    BiteProbe* view = Open(LiveOptions());
    ASSERT_NE(view, nullptr);
    TDataChannel* sagittal = view->GetGraph()->SagittalChannel();
    const TPoint o = sagittal->Origin();
    // The mouse position is in client rows, counted downwards, 30 rows below 600 - o.y.
    Mouse(*view, QEvent::MouseMove, Qt::NoButton, o.x + 10, 600 - o.y + 30);
    view->SetTargetPoint();
    const int c = GetSystemMetrics(SM_CYCURSOR);
    // The expected y is flipped to count upwards and corrected by half the cursor height plus one.
    // With a YRange of 600 and a cursor 32 high, for example, it would be 600 + 16 - (630 - o.y) +
    // 1 = o.y - 13.
    EXPECT_EQ(view->GetGraph()->GetSagittalTarget(),
              TPoint(o.x + 10, view->GetGraph()->YRange() + c / 2 - (600 - o.y + 30) + 1));
}

TEST_F(BiteRegViewTest, BadRecordingsDrawWithoutFault) {
    // No jaw-tracking channels: no plots, nothing stored by a right click.
    docviewtest::RecordingOptions noJaw = LiveOptions();
    noJaw.jaw = false;
    BiteProbe* view = Open(noJaw);
    ASSERT_NE(view, nullptr);
    // Without plots there is no scale to turn row 100 into a jaw position, so the stored value
    // must remain exactly 0.
    view->EvRButtonUp(0, TPoint(100, 100));
    EXPECT_EQ(Recording(*view).GetMarkedVerticalPosition(), 0.0f);
    // One frame.
    BiteProbe* single = Open(LiveOptions(1));
    ASSERT_NE(single, nullptr);
    ASSERT_NE(single->GetGraph(), nullptr);
    GoLive(*single, 100);
    single->MarkCurrentPosition(MarkedClose);
    single->End_Realtime_Mode();
    // Nothing is compared after this: the test passes if marking and repainting a one-frame
    // recording run through without a crash.
    Repaint(*single);
}

} // namespace
