// The live skull demonstration on the simulated board: entering makes the
// mode's preset and opens the skull; Start zeroes the tracker through the
// calibration prompt, whose rest position the view takes; the ticks move
// the skull's jaw; Stop, editing the preset and leaving; a board that
// reports a problem keeps the mode closed.

#include "tests/app/acquisition/LiveModesTestSupport.h"

#include "app/acquisition/EGNSlider.h"
#include "app/acquisition/SkullDemoView.h"
#include "app/settings/Preset.h"
#include "app/settings/PresetEditor.h"
#include "app/shell/MDIFrame.h"
#include "app/shell/MessageDialogs.h"
#include "platform/owl/Frame.h"
#include "platform/owl/PropertySheet.h"
#include "platform/vcl/IniFiles.h"
#include "platform/win/Registry.h"
#include "views/egn/SkullDocument.h"
#include "views/egn/SkullScene.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using acqtest::LiveModeApp;
using acqtest::ReadingBoard;

namespace {

// Drives the skull mode through CALYRAApp, by menu commands or direct calls, and checks the view,
// document, timer, menu and board after each step. Jaw positions go in as raw counts: Counts turns
// millimetres into counts, HoldJaw makes them the board's readings, and the UpdateSkullAnimation
// ticks move the jaw relative to the origin taken at the start. The fixture's dialog driver
// answers the calibration prompt and the preset sheet. The mode must be entered before it is
// started, because starting without an open view does nothing.
constexpr UINT kEnter = 23594;
constexpr UINT kStart = 23593;
constexpr UINT kStop = 23595;
constexpr UINT kQuit = 109;
constexpr UINT kPrint = 24337;
// 80 mm over a 16-bit converter's range.
constexpr double kMmPerCount = 80.0 / 65536.0;

// Counts of `mm` millimetres.
int Counts(double mm) {
    // Rounds to the nearest count, so a position is off by at most half a count, about 0.0006 mm.
    // 30, 40 and 50 mm fall on whole counts (30 / 80 * 65536 = 24576), which is why the origin can
    // be compared exactly; 42 mm gives 34406.4 and becomes 34406.
    return static_cast<int>(std::lround(mm / kMmPerCount));
}

class SkullDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        live_ = std::make_unique<LiveModeApp>("acq-skull-demo");
        // The driver captures this fixture's pointer, so TearDown has to put the previous one back
        // before the fixture goes. The prompt is answered with OK and the sheet with sheetAnswer_;
        // any other dialog fails the test, since both casts then give null.
        previousDriver_ = OWL::SetDialogDriver([this](OWL::TDialog& dialog) {
            if (auto* prompt = dynamic_cast<TEGNCalibrationDlg*>(&dialog)) {
                ++prompts_;
                prompt->CmOk();
                return;
            }
            auto* sheet = dynamic_cast<TPresetEditor*>(&dialog);
            ASSERT_NE(sheet, nullptr) << "only the prompt and the preset sheet are expected";
            ++sheets_;
            sheet->PressButton(sheetAnswer_);
        });
        ASSERT_EQ(live_->App().Mode, CALYRAApp::mdRecord);
    }
    // Leaves the mode first if a test ended inside it, while the program still exists. The driver
    // is restored last, so a dialog opened while the program closes still reaches the fixture.
    void TearDown() override {
        if (live_->App().SkullDemoView) {
            live_->App().LeaveSkullAnimation();
        }
        live_.reset();
        OWL::SetDialogDriver(previousDriver_);
    }

    // The jaw at (vertical, antero-posterior, lateral) counts.
    void HoldJaw(int vertical, int antPost, int lateral) {
        // Keyed by channel number as in the mode's preset: 1 vertical, 0 antero-posterior, 3
        // lateral.
        live_->Board()->Readings = {{1, vertical}, {0, antPost}, {3, lateral}};
    }

    std::unique_ptr<LiveModeApp> live_;
    OWL::TDialogDriver previousDriver_;
    int prompts_ = 0;
    int sheets_ = 0;
    int sheetAnswer_ = OWL::PSBTN_CANCEL;
};

void ExpectVec(const Vec& actual, double x, double y, double z, const char* what) {
    EXPECT_NEAR(actual.x, x, 0.01) << what;
    EXPECT_NEAR(actual.y, y, 0.01) << what;
    EXPECT_NEAR(actual.z, z, 0.01) << what;
}

TEST_F(SkullDemoTest, EnteringMakesThePresetAndOpensTheSkullWithItsMenuAndSlider) {
    CALYRAApp& app = live_->App();
    ASSERT_EQ(app.AnimationPreset, nullptr);
    app.EGN12BitBiteRegFilter = 37;
    live_->App().GetMainWindow()->SendMessage(WM_COMMAND, kEnter, 0);
    live_->Process();

    ASSERT_NE(app.SkullDemoView, nullptr);
    ASSERT_NE(app.SkullDocument, nullptr);
    EXPECT_STREQ(app.SkullDemoView->GetViewName(), "DEMO View");
    EXPECT_EQ(app.Mode, CALYRAApp::mdRealTime);
    EXPECT_EQ(app.PresetBar, nullptr);
    EXPECT_TRUE(static_cast<bool>(app.LiveModeTicks[CALYRAApp::lmSkullAnimation]));
    EXPECT_DOUBLE_EQ(app.MillimetresPerCount, kMmPerCount);
    ASSERT_NE(app.SkullDemoChild, nullptr);
    EXPECT_EQ(app.SkullDemoChild->GetCaption(), std::string("3D Skull Animation"));
    ASSERT_NE(app.SkullDemoSlider, nullptr);
    EXPECT_EQ(app.SkullDemoSlider->GetPosition(), 37);
    ASSERT_NE(app.SkullDemoSliderLabel, nullptr);
    EXPECT_TRUE(live_->MenuHas(kStart));
    EXPECT_FALSE(live_->MenuHas(kStop));
    EXPECT_TRUE(live_->MenuHas(kPrint));

    // The mode's preset: the three jaw channels at 100 Hz for 20 s.
    ASSERT_NE(app.AnimationPreset, nullptr);
    const TPreset& preset = *app.AnimationPreset;
    EXPECT_EQ(preset.GetId(), 23594);
    EXPECT_EQ(preset.GetName(), "Animation");
    const struct {
        int number;
        const char* label;
    } channels[] = {{1, "Vert"}, {0, "A/P"}, {3, "Lat"}};
    // Slot order matters: the same channels must stand in EGNChannels at the same indexes, so slot
    // 0 is the vertical axis, slot 1 the antero-posterior and slot 2 the lateral one.
    for (int slot = 0; slot < 3; ++slot) {
        const ChannelRecord& channel = preset.GetChannel(slot);
        EXPECT_EQ(channel.ChannelNumber(), channels[slot].number) << slot;
        EXPECT_EQ(channel.ChannelGain(), 0) << slot;
        EXPECT_STREQ(channel.ChannelLabel(), channels[slot].label) << slot;
        EXPECT_EQ(app.EGNChannels[static_cast<std::size_t>(slot)].ChannelNumber(),
                  channels[slot].number);
    }
    EXPECT_TRUE(preset.GetTranslationData());
    EXPECT_EQ(preset.GetSampleLength(), 20000);
    EXPECT_EQ(preset.GetSampleRate(), 100);
    EXPECT_TRUE(preset.GetWrap());
    EXPECT_TRUE(preset.IsEnabled());

    // Leaving closes everything but the preset.
    app.ExitCurrentMode();
    EXPECT_EQ(app.SkullDemoView, nullptr);
    EXPECT_EQ(app.SkullDocument, nullptr);
    EXPECT_EQ(app.SkullDemoChild, nullptr);
    EXPECT_EQ(app.SkullDemoSlider, nullptr);
    EXPECT_EQ(app.SkullDemoSliderLabel, nullptr);
    EXPECT_FALSE(static_cast<bool>(app.LiveModeTicks[CALYRAApp::lmSkullAnimation]));
    EXPECT_EQ(app.Mode, CALYRAApp::mdRecord);
    EXPECT_NE(app.AnimationPreset, nullptr);
}

TEST_F(SkullDemoTest, StartZeroesTheTrackerAndTheTicksMoveTheJawFromThatRest) {
    CALYRAApp& app = live_->App();
    app.EnterSkullAnimation();
    ASSERT_NE(app.SkullDemoView, nullptr);
    ReadingBoard& board = *live_->Board();

    // The rest position the zeroing reads: 30.0, 40.0 and 50.0 mm.
    const int rest[3] = {Counts(30.0), Counts(40.0), Counts(50.0)};
    // Set before the start, because the zeroing inside StartSkullAnimation reads the board and the
    // view takes its origin from that reading.
    HoldJaw(rest[0], rest[1], rest[2]);
    app.StartSkullAnimation();
    EXPECT_EQ(prompts_, 1) << "the calibration prompt, answered OK once";
    EXPECT_TRUE(app.JawTrackerZeroed);
    EXPECT_NE(app.RealTimeTimerId, 0u);
    EXPECT_TRUE(app.SkullDemoSampling);
    EXPECT_FALSE(board.IsIdle());
    EXPECT_TRUE(live_->MenuHas(kStop));
    EXPECT_FALSE(live_->MenuHas(kStart));
    EXPECT_TRUE(live_->MenuGrayed(kQuit));
    EXPECT_FALSE(live_->MenuHas(kPrint));
    const auto& origin = app.SkullDemoView->GetOrigin();
    EXPECT_DOUBLE_EQ(origin[0], 30.0);
    EXPECT_DOUBLE_EQ(origin[1], 40.0);
    EXPECT_DOUBLE_EQ(origin[2], 50.0);

    // Starting again while it runs changes nothing.
    const UINT timer = app.RealTimeTimerId;
    app.StartSkullAnimation();
    EXPECT_EQ(prompts_, 1);
    EXPECT_EQ(app.RealTimeTimerId, timer);

    // Open 12 mm, 3 mm forward, 4 mm to the left: once the averages hold
    // only the new position the jaw stands there (x lateral, y up, z forward).
    HoldJaw(Counts(42.0), Counts(43.0), Counts(46.0));
    // The ticks are called directly, so their number does not depend on the timer. Ten of them
    // push the rest readings out of the averages; with too few, the jaw would still stand between
    // the old and the new position.
    for (int tick = 0; tick < 10; ++tick) {
        app.UpdateSkullAnimation();
    }
    TSkullScene& scene = app.SkullDemoView->GetSkullScene();
    // Reading minus rest is 42 - 30 = 12 vertical, 43 - 40 = 3 antero-posterior and 46 - 50 = -4
    // lateral. The scene gets these as (lateral, -vertical, -antero-posterior), so opening the jaw
    // lowers y.
    ExpectVec(scene.GetJawPosition(), -4.0, -12.0, -3.0, "jaw position");
    ExpectVec(scene.GetJawRotation(), 0.0, 0.0, 0.0, "no rotation: the scene opens the jaw");
    // The view keeps the widest opening in the order vertical, antero-posterior, lateral and
    // without the scene's sign changes. The document holds the same values with x lateral, y
    // vertical and z antero-posterior.
    const auto& widest = app.SkullDemoView->GetMaxOpening();
    EXPECT_NEAR(widest[0], 12.0, 0.01);
    EXPECT_NEAR(widest[1], 3.0, 0.01);
    EXPECT_NEAR(widest[2], -4.0, 0.01);
    ExpectVec(app.SkullDocument->MaxOpenPosition, -4.0, 12.0, 3.0, "widest opening");

    // A smaller opening moves the jaw but keeps the widest one.
    HoldJaw(Counts(35.0), Counts(40.0), Counts(50.0));
    // 35 - 30 = 5 mm is less than the 12 mm already reached, so the jaw follows to y = -5 while
    // the view's 12 mm and the document's whole position stay.
    for (int tick = 0; tick < 10; ++tick) {
        app.UpdateSkullAnimation();
    }
    ExpectVec(scene.GetJawPosition(), 0.0, -5.0, 0.0, "jaw position");
    EXPECT_NEAR(app.SkullDemoView->GetMaxOpening()[0], 12.0, 0.01);
    ExpectVec(app.SkullDocument->MaxOpenPosition, -4.0, 12.0, 3.0, "widest opening kept");

    // The real-time timer drives the ticks through the event loop.
    HoldJaw(Counts(50.0), Counts(40.0), Counts(50.0));
    const int reads = board.Reads;
    QElapsedTimer waited;
    waited.start();
    // Runs the event loop until the averages reach y = -20 (50 - 30 mm, negated) or ten seconds
    // have passed. The loop itself decides nothing: after a timeout the position check below
    // fails.
    while (waited.elapsed() < 10000 && std::fabs(scene.GetJawPosition().y + 20.0) > 0.01) {
        live_->Process();
    }
    EXPECT_GT(board.Reads, reads);
    ExpectVec(scene.GetJawPosition(), 0.0, -20.0, 0.0, "jaw moved by the timer's ticks");
    EXPECT_NEAR(app.SkullDemoView->GetMaxOpening()[0], 20.0, 0.01);

    app.GetMainWindow()->SendMessage(WM_COMMAND, kStop, 0);
    EXPECT_EQ(app.RealTimeTimerId, 0u);
    EXPECT_FALSE(app.SkullDemoSampling);
    EXPECT_TRUE(board.IsIdle());
    EXPECT_TRUE(live_->MenuHas(kStart));
    EXPECT_FALSE(live_->MenuHas(kStop));
    EXPECT_FALSE(live_->MenuGrayed(kQuit));
    EXPECT_TRUE(live_->MenuHas(kPrint));
}

TEST_F(SkullDemoTest, ZeroingAgainTakesANewRestAndForgetsTheWidestOpening) {
    CALYRAApp& app = live_->App();
    app.EnterSkullAnimation();
    ASSERT_NE(app.SkullDemoView, nullptr);
    HoldJaw(Counts(30.0), Counts(40.0), Counts(50.0));
    app.StartSkullAnimation();
    HoldJaw(Counts(40.0), Counts(40.0), Counts(50.0));
    for (int tick = 0; tick < 10; ++tick) {
        app.UpdateSkullAnimation();
    }
    ASSERT_NEAR(app.SkullDemoView->GetMaxOpening()[0], 10.0, 0.01);

    // The prompt's OK (message 0x8009) while the skull is open.
    app.CalibrateEGN();
    // The jaw is still held at 40 mm, so the vertical origin goes from 30.0 to 40.0. The old 10 mm
    // was measured from the former rest and no longer means anything, so both the view and the
    // document go back to zero.
    EXPECT_DOUBLE_EQ(app.SkullDemoView->GetOrigin()[0], 40.0);
    EXPECT_DOUBLE_EQ(app.SkullDemoView->GetMaxOpening()[0], 0.0);
    ExpectVec(app.SkullDocument->MaxOpenPosition, 0.0, 0.0, 0.0, "widest opening cleared");
}

TEST_F(SkullDemoTest, EditingThePresetKeepsTheAcceptedCopyAndOpensTheModeAgain) {
    CALYRAApp& app = live_->App();
    app.EnterSkullAnimation();
    ASSERT_NE(app.SkullDemoView, nullptr);
    app.StartSkullAnimation();
    ASSERT_TRUE(app.SkullDemoSampling);
    // Kept to compare identity later: the preset object must survive an accepted edit, while the
    // view is compared only after the cancelled one, since accepting opens the mode again.
    TPreset* preset = app.AnimationPreset.get();
    TSkull_Demo_View* view = app.SkullDemoView;

    // Cancelled: sampling stops, the mode stays as it was.
    sheetAnswer_ = OWL::PSBTN_CANCEL;
    app.EditAnimationPreset();
    EXPECT_EQ(sheets_, 1);
    EXPECT_FALSE(app.SkullDemoSampling);
    EXPECT_EQ(app.RealTimeTimerId, 0u);
    EXPECT_EQ(app.SkullDemoView, view);
    EXPECT_EQ(app.AnimationPreset->GetSampleLength(), 20000);

    // Accepted: the edited copy (offered with 10 s) is kept and saved, and
    // the mode opens again.
    sheetAnswer_ = OWL::PSBTN_OK;
    app.EditAnimationPreset();
    EXPECT_EQ(sheets_, 2);
    ASSERT_NE(app.AnimationPreset, nullptr);
    EXPECT_EQ(app.AnimationPreset.get(), preset) << "the held preset takes the copy";
    EXPECT_EQ(app.AnimationPreset->GetSampleLength(), 10000);
    EXPECT_TRUE(app.AnimationPreset->IsEnabled());
    // Saved with the special presets (saving clears its changed mark).
    VCL::TRegistryIniFile store(app.SettingsKey, KEY_READ);
    // Read back from the settings store, not from the object in memory. The default length of 0
    // differs from 10000, so a missing entry fails the check.
    EXPECT_EQ(store.ReadString("AnimationPreset", "Name", ""), "Animation");
    EXPECT_EQ(store.ReadInteger("AnimationPreset", "SampleLength", 0), 10000);
    ASSERT_NE(app.SkullDemoView, nullptr);
    EXPECT_EQ(app.Mode, CALYRAApp::mdRealTime);
    EXPECT_TRUE(live_->MenuHas(kStart));
}

TEST_F(SkullDemoTest, ABoardThatReportsAProblemKeepsTheModeClosed) {
    CALYRAApp& app = live_->App();
    live_->Board()->InjectStatus(HardwareInterface::kStatusNoResponse);
    app.EnterSkullAnimation();
    EXPECT_EQ(app.SkullDemoView, nullptr);
    EXPECT_EQ(app.SkullDocument, nullptr);
    EXPECT_EQ(app.Mode, CALYRAApp::mdRecord);
    EXPECT_FALSE(static_cast<bool>(app.LiveModeTicks[CALYRAApp::lmSkullAnimation]));
    // Exactly one box, carrying the board's own error text; the failed entry leaves the program in
    // record mode with no tick handler set.
    ASSERT_EQ(live_->Boxes().Count(), 1u);
    EXPECT_EQ(live_->Boxes().Boxes()[0].caption, "Record Error");
    EXPECT_EQ(live_->Boxes().Boxes()[0].text, live_->Board()->ErrorText());
    // The commands of the mode do nothing without it.
    app.StartSkullAnimation();
    // No prompt means that the start gave up before zeroing the tracker.
    EXPECT_EQ(prompts_, 0);
    EXPECT_EQ(app.RealTimeTimerId, 0u);
}

} // namespace
