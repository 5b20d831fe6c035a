// Bite registration on the simulated board: entering on the current
// jaw-tracking recording (a 12-bit one shown as its 16-bit copy), the live
// display fed from the board's direct readings, Esc and leaving the mode,
// and the commands that act only while live.

#include "tests/app/acquisition/LiveModesTestSupport.h"

#include "app/settings/Preset.h"
#include "app/shell/MDIFrame.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "tests/docview/core/TestRecordings.h"
#include "views/egn/BiteRegView.h"

#include <gtest/gtest.h>

using acqtest::LiveModeApp;
using acqtest::ReadingBoard;

namespace {

// Pixels of a filled EMG bar (dark red) in the lower third of the view.
int FilledBarPixels(const QImage& image) {
    int count = 0;
    for (int y = image.height() * 2 / 3; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() >= 120 && c.green() <= 30 && c.blue() <= 30 ? 1 : 0;
        }
    }
    return count;
}

constexpr UINT kStart = 23568;
constexpr UINT kStop = 23570;
constexpr UINT kQuit = 109;
constexpr UINT kPrint = 24337;

class BiteRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        live_ = std::make_unique<LiveModeApp>("acq-bite-registration");
        CALYRAApp& app = live_->App();
        app.BaselineMilliseconds = 300;
        ASSERT_EQ(app.Mode, CALYRAApp::mdRecord);
        // The special preset with two EMG channels; entering adds the jaw.
        app.BiteRegistrationPreset = std::make_unique<TPreset>(23569, "Bite Registration");
        app.BiteRegistrationPreset->SetChannel(0, ChannelRecord(4, 48, 1, "TA-R"));
        app.BiteRegistrationPreset->SetChannel(1, ChannelRecord(5, 48, 1, "MM-R"));
        app.BiteRegistrationPreset->SetMusclesA(true);
    }

    // A 12-bit jaw-tracking recording, shown in an MDI child of its own
    // that is the active one.
    TDataDocument* OpenEGNRecording() {
        docviewtest::RecordingOptions options;
        options.width = 12;
        options.frames = 2000;
        auto* doc = new TDataDocument(nullptr);
        doc->AttachData(docviewtest::MakeRecording(options).release());
        doc->SetDirty(false);
        auto* frame = dynamic_cast<OWL::TMDIFrame*>(live_->App().GetMainWindow());
        OWL::TMDIClient& client = *frame->GetClientWindow();
        auto* view = new OWL::TWindowView(*doc, &client);
        auto* child = new CALYRAMDIChild(client, "EGN", view);
        child->Create();
        client.ActivateChild(child);
        document_.reset(doc);
        return doc;
    }
    // The view as the live display left it (drawn live, not repainted).
    QImage Picture() {
        live_->Process();
        return live_->App().BiteRegView->GetBackBuffer()->copy();
    }

    std::unique_ptr<LiveModeApp> live_;
    std::unique_ptr<TDataDocument> document_;
};

TEST_F(BiteRegistrationTest, LiveJawAndEMGReadingsReachTheViewUntilEscAndLeaving) {
    CALYRAApp& app = live_->App();
    TDataDocument* doc = OpenEGNRecording();
    const bool horizontal = DisplayXYHorizontal();

    app.EnterBiteRegistration();
    ASSERT_NE(app.BiteRegView, nullptr);
    EXPECT_EQ(app.Mode, CALYRAApp::mdRealTime);
    EXPECT_EQ(app.PresetBar, nullptr);
    EXPECT_EQ(doc->GetData()->DataWidth(), 16)
        << "a 16-bit interface shows the recording's 16-bit copy";
    EXPECT_DOUBLE_EQ(app.JawZeroScale, 0.8);
    EXPECT_EQ(app.BiteRegTimerPeriod, 25) << "the simulated board reads channels one at a time";
    EXPECT_EQ(app.BiteRegEMGCount, 2);
    EXPECT_EQ(app.EGNChannels[0].ChannelNumber(), 1);
    EXPECT_EQ(app.EGNChannels[1].ChannelNumber(), 0);
    EXPECT_EQ(app.EGNChannels[2].ChannelNumber(), 3);
    EXPECT_EQ(app.BiteRegistrationPreset->GetSampleRate(), 1000);
    EXPECT_FALSE(DisplayXYHorizontal());
    EXPECT_TRUE(live_->MenuHas(kStart));
    EXPECT_FALSE(live_->MenuHas(kStop));

    // The outlines and labels of the bars alone.
    const int outlines = FilledBarPixels(Picture());

    app.StartBiteRegistration();
    EXPECT_NE(app.RealTimeTimerId, 0u);
    EXPECT_TRUE(app.BiteRegAcquiring);
    EXPECT_TRUE(app.BiteRegView->IsLive());
    EXPECT_TRUE(live_->MenuHas(kStop));
    EXPECT_TRUE(live_->MenuGrayed(kQuit));
    EXPECT_FALSE(live_->MenuHas(kPrint));
    ReadingBoard& board = *live_->Board();
    EXPECT_FALSE(board.IsIdle());
    EXPECT_DOUBLE_EQ(app.JawZeroScale, 0.8)
        << "arming the interface keeps the shown recording's scale";

    // The jaw at one place, channel 4 well above its resting level.
    const int rest4 = static_cast<int>(app.EMGBaseline[0]);
    board.Readings = {{1, 30000},
                      {0, 32000},
                      {3, 33000},
                      {4, rest4 + 4000},
                      {5, static_cast<int>(app.EMGBaseline[1])}};
    for (int tick = 0; tick < 40; ++tick) {
        app.UpdateBiteRegistration();
    }
    EXPECT_NEAR(app.EMGLevels[0], 4000 * 1600.0 / 65536, 0.05);
    EXPECT_FLOAT_EQ(app.EMGLevels[1], 0.0f);
    const QImage first = Picture();
    acqtest::SavePng(first, "bite-registration-live.png");
    // The active muscle's bar is filled (dark red below the plots).
    EXPECT_GT(FilledBarPixels(first), outlines + 1500) << "TA-R shows its level";

    // The jaw moves: the picture follows.
    board.Readings[1] = 20000;
    board.Readings[3] = 38000;
    for (int tick = 0; tick < 40; ++tick) {
        app.UpdateBiteRegistration();
    }
    const QImage second = Picture();
    acqtest::SavePng(second, "bite-registration-moved.png");
    EXPECT_NE(first, second) << "a new jaw position is drawn";

    // Esc stops the live display.
    app.StopBiteRegistration();
    EXPECT_EQ(app.RealTimeTimerId, 0u);
    EXPECT_FALSE(app.BiteRegAcquiring);
    EXPECT_FALSE(app.BiteRegView->IsLive());
    EXPECT_TRUE(board.IsIdle());
    EXPECT_TRUE(live_->MenuHas(kStart));
    EXPECT_FALSE(live_->MenuGrayed(kQuit));
    EXPECT_LE(FilledBarPixels(Picture()), outlines)
        << "the bars fall to zero when the display stops";

    app.ExitCurrentMode();
    EXPECT_EQ(app.BiteRegView, nullptr);
    EXPECT_EQ(app.Mode, CALYRAApp::mdRecord);
    EXPECT_EQ(DisplayXYHorizontal(), horizontal);
}

TEST_F(BiteRegistrationTest, LeavingWhileLiveStopsTheDisplayFirst) {
    CALYRAApp& app = live_->App();
    OpenEGNRecording();
    app.EnterBiteRegistration();
    ASSERT_NE(app.BiteRegView, nullptr);
    app.StartBiteRegistration();
    ASSERT_TRUE(app.BiteRegAcquiring);
    app.ExitCurrentMode();
    EXPECT_EQ(app.BiteRegView, nullptr);
    EXPECT_EQ(app.RealTimeTimerId, 0u);
    EXPECT_TRUE(live_->Board()->IsIdle()) << "the jaw-tracker sensors are idle again";
    EXPECT_EQ(app.Mode, CALYRAApp::mdRecord);
}

TEST_F(BiteRegistrationTest, WithoutAJawTrackingRecordingTheModeIsNotEntered) {
    CALYRAApp& app = live_->App();
    live_->Boxes().QueueAnswer(IDCANCEL);
    app.EnterBiteRegistration();
    EXPECT_EQ(app.BiteRegView, nullptr);
    EXPECT_EQ(app.Mode, CALYRAApp::mdRecord);
    const auto boxes = live_->Boxes().Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Select an EGN trace for use in the Bite Registration display.");
    EXPECT_EQ(boxes[1].text, "The selected trace must contain EGN data.");
    EXPECT_EQ(boxes[1].caption, "Bite Registration");
}

TEST_F(BiteRegistrationTest, AFailingInterfaceOrTheVibrationUnitKeepsTheModeClosed) {
    CALYRAApp& app = live_->App();
    OpenEGNRecording();
    live_->Board()->InjectStatus(HardwareInterface::kStatusNoResponse);
    app.EnterBiteRegistration();
    EXPECT_EQ(app.BiteRegView, nullptr);
    ASSERT_EQ(live_->Boxes().Count(), 1u);
    EXPECT_EQ(live_->Boxes().Boxes()[0].caption, "Record Error");
}

TEST_F(BiteRegistrationTest, MarksAndTheFilterDialogs) {
    CALYRAApp& app = live_->App();
    OpenEGNRecording();
    app.EnterBiteRegistration();
    ASSERT_NE(app.BiteRegView, nullptr);

    // The filter dialog shows both widths and takes them back on OK.
    app.EGN12BitBiteRegFilter = 12;
    app.EMGBiteRegFilter = 30;
    const auto previous = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        EXPECT_EQ(dialog.GetDlgItemWindow(1811) != nullptr, true);
        char text[8] = {};
        dialog.GetDlgItemText(1811, text, sizeof text);
        EXPECT_STREQ(text, " 12");
        dialog.SetDlgItemText(1811, "40");
        dialog.SetDlgItemText(1812, "20");
        dialog.CloseWindow(IDOK);
    });
    app.EditBiteRegFilters();
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(app.EGN12BitBiteRegFilter, 40);
    EXPECT_EQ(app.EMGBiteRegFilter, 20);

    app.BuildBiteRegFilters();
    EXPECT_EQ(app.EGNFilters[0]->Width(), 40);
    app.EGN12BitBiteRegFilter = 5000;
    app.BuildBiteRegFilters();
    EXPECT_EQ(app.EGNFilters[0]->Width(), 1000);

    // "Zero to Target" does nothing; marks wait for the live display.
    app.ZeroToTarget();
    app.MarkUserPosition();
    app.MarkOpenPosition();
    EXPECT_EQ(live_->Boxes().Count(), 0u);
    app.ExitCurrentMode();
}

} // namespace
