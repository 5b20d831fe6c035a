// Bite registration on the simulated board: entering on the current
// jaw-tracking recording (a 12-bit one shown as its 16-bit copy), the
// jaw-tracker zeroing as the live display starts, the live display fed
// from the board's direct readings (set ones, and the simulated patient's
// own), the filter slider, Esc and leaving the mode, and the commands that
// act only while live.

#include "tests/app/acquisition/LiveModesTestSupport.h"

#include "app/acquisition/EGNSlider.h"
#include "app/settings/Preset.h"
#include "app/shell/MDIFrame.h"
#include "app/shell/MessageDialogs.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Controls.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Frame.h"
#include "tests/app/acquisition/JawTrackerTestSupport.h"
#include "tests/docview/core/TestRecordings.h"
#include "views/egn/BiteRegView.h"

#include <QLabel>
#include <QSlider>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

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
    void SetUp() override { StartApp({}); }
    void TearDown() override {
        document_.reset();
        live_.reset();
        OWL::SetDialogDriver(previousDriver_);
    }

    // The application in record mode on a board of `setup`. The jaw-tracker
    // calibration prompt that starting the live display shows is answered
    // from `answers_` in turn, Cancel once they run out.
    void StartApp(const SimulatedBoard::Setup& setup) {
        document_.reset();
        live_.reset();
        prompts_.clear();
        live_ = std::make_unique<LiveModeApp>("acq-bite-registration", setup);
        const auto previous = OWL::SetDialogDriver([this](OWL::TDialog& dialog) {
            auto* prompt = dynamic_cast<TEGNCalibrationDlg*>(&dialog);
            ASSERT_NE(prompt, nullptr) << "only the calibration prompt is expected";
            const std::size_t turn = prompts_.size();
            prompts_.push_back(prompt->GetText());
            if (turn < answers_.size() && answers_[turn] == IDOK) {
                prompt->CmOk();
            } else {
                prompt->CloseWindow(IDCANCEL);
            }
        });
        if (!driverSet_) {
            previousDriver_ = previous;
            driverSet_ = true;
        }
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
    std::vector<int> answers_;
    std::vector<std::string> prompts_;
    OWL::TDialogDriver previousDriver_;
    bool driverSet_ = false;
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

TEST_F(BiteRegistrationTest, LeavingWaitsUntilTheLiveDisplayStops) {
    CALYRAApp& app = live_->App();
    OpenEGNRecording();
    app.EnterBiteRegistration();
    ASSERT_NE(app.BiteRegView, nullptr);
    app.StartBiteRegistration();
    ASSERT_TRUE(app.BiteRegAcquiring);
    // While the display is live the hardware counts as acquiring: leaving
    // the mode does nothing.
    EXPECT_TRUE(app.IsAcquiring());
    app.ExitCurrentMode();
    EXPECT_NE(app.BiteRegView, nullptr);
    EXPECT_TRUE(app.BiteRegAcquiring);
    EXPECT_EQ(app.Mode, CALYRAApp::mdRealTime);

    app.StopBiteRegistration();
    EXPECT_FALSE(app.IsAcquiring());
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

// ---- The jaw-tracker zeroing as the live display starts ----------------------

struct ZeroingCase {
    const char* name;
    std::vector<int> answers;
    bool failingAxis;     // the vertical axis fails to zero (and says so)
    std::size_t prompts;  // calibration prompts shown
    bool zeroed;          // CALYRAApp::JawTrackerZeroed afterwards
    std::size_t messages; // message boxes shown
};

TEST_F(BiteRegistrationTest, StartingTheLiveDisplayZeroesTheJawTrackerWhateverTheOutcome) {
    const std::vector<ZeroingCase> cases{
        {"OK zeroes the tracker", {IDOK}, false, 1, true, 0},
        {"a failed zero asks again until Cancel", {IDOK, IDCANCEL}, true, 2, false, 1},
        {"Cancel leaves the tracker as it was", {IDCANCEL}, false, 1, false, 0},
    };
    for (const ZeroingCase& c : cases) {
        SCOPED_TRACE(c.name);
        answers_ = c.answers;
        StartApp({});
        CALYRAApp& app = live_->App();
        OpenEGNRecording();
        app.EnterBiteRegistration();
        ASSERT_NE(app.BiteRegView, nullptr);
        ReadingBoard& board = *live_->Board();
        const int untouched = board.AxisZero(0);
        if (c.failingAxis) {
            board.InjectAxis(0, {true, SimulatedBoard::ZeroOutcome::FailsAndFlags, true});
        }
        EXPECT_TRUE(prompts_.empty()) << "entering the mode zeroes nothing";

        app.StartBiteRegistration();
        ASSERT_EQ(prompts_.size(), c.prompts);
        EXPECT_EQ(prompts_[0], "with teeth together.");
        EXPECT_EQ(app.JawTrackerZeroed, c.zeroed);
        const auto boxes = live_->Boxes().Boxes();
        ASSERT_EQ(boxes.size(), c.messages);
        if (c.messages > 0) {
            EXPECT_EQ(boxes[0].caption, "EGN Calibration Error");
            EXPECT_EQ(boxes[0].text.rfind("Check magnet alignment:\n\n ", 0), 0u) << boxes[0].text;
        }
        if (c.zeroed) {
            // The axes went to record mode's targets of a 16-bit board, the
            // vertical one for the teeth together.
            EXPECT_EQ(board.AxisZero(0), app.ZeroTargets[0][0]);
            EXPECT_EQ(board.AxisZero(0), 16384);
            EXPECT_EQ(board.AxisZero(1), 32768);
        } else {
            EXPECT_EQ(board.AxisZero(0), untouched);
        }
        // Zeroed or not, the display runs.
        EXPECT_NE(app.RealTimeTimerId, 0u);
        EXPECT_TRUE(app.BiteRegAcquiring);
        EXPECT_TRUE(app.BiteRegView->IsLive());
        EXPECT_FALSE(board.IsIdle());
        app.ExitCurrentMode();
    }
}

// ---- The filter slider ---------------------------------------------------------

// The slider as the user moves it: the action reaches the main window as
// scroll notifications, as a key or a drag would.
void MoveSlider(TEGNSlider& slider, QAbstractSlider::SliderAction action) {
    auto* widget = qobject_cast<QSlider*>(slider.GetWidget());
    ASSERT_NE(widget, nullptr);
    widget->triggerAction(action);
}

TEST_F(BiteRegistrationTest, TheFilterSliderAboveTheViewSetsTheJawFilterWidth) {
    CALYRAApp& app = live_->App();
    OpenEGNRecording();
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(app.GetMainWindow());
    const auto rowsBefore = frame->GetWidget()->findChildren<QToolBar*>().size();
    app.EGN12BitBiteRegFilter = 12;
    app.EnterBiteRegistration();
    ASSERT_NE(app.BiteRegSlider, nullptr);
    ASSERT_NE(app.BiteRegSliderLabel, nullptr);
    TEGNSlider& slider = *app.BiteRegSlider;
    EXPECT_EQ(slider.GetId(), 83);
    int minimum = 0;
    int maximum = 0;
    slider.GetRange(minimum, maximum);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 1000);
    EXPECT_EQ(slider.GetPosition(), 12);
    EXPECT_EQ(app.BiteRegSliderLabel->GetText(), "EGN Filter");

    // The label, then the slider, across the frame above the view.
    live_->Process();
    QWidget* window = frame->GetWidget();
    auto placeOf = [window](QWidget* widget) {
        return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    };
    const QRect label = placeOf(app.BiteRegSliderLabel->GetWidget());
    const QRect bar = placeOf(slider.GetWidget());
    const QRect client = placeOf(frame->GetClientWindow()->GetWidget());
    EXPECT_EQ(label.height(), 16);
    EXPECT_EQ(bar.height(), 20);
    EXPECT_LE(label.bottom(), bar.top());
    EXPECT_LE(bar.bottom(), client.top());
    EXPECT_GT(bar.width(), client.width() * 9 / 10) << "the slider spans the frame";
    const QImage picture = window->grab().toImage();
    acqtest::SavePng(picture, "bite-registration-slider.png");
    // The label's text is drawn in dark ink on its row.
    EXPECT_TRUE(
        acquisitiontest::HasColour(picture, label, [](QColor c) { return c.lightness() < 80; }));

    // While the display is not live the slider sets the width only.
    MoveSlider(slider, QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(app.EGN12BitBiteRegFilter, 13);

    // While live the jaw's filters start again at the slider's width.
    app.StartBiteRegistration();
    ASSERT_TRUE(app.BiteRegAcquiring);
    for (int tick = 0; tick < 5; ++tick) {
        app.UpdateBiteRegistration();
    }
    MoveSlider(slider, QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(app.EGN12BitBiteRegFilter, 14);
    ASSERT_EQ(app.EGNFilters.size(), 3u);
    EXPECT_EQ(app.EGNFilters[0]->Width(), 14);
    EXPECT_EQ(app.EGNFilters[0]->Count(), 0) << "new filters, empty";
    EXPECT_NE(app.RealTimeTimerId, 0u);
    EXPECT_TRUE(app.BiteRegAcquiring);
    EXPECT_TRUE(app.BiteRegView->IsLive());
    MoveSlider(slider, QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(app.EGNFilters[0]->Width(), 1000);
    EXPECT_EQ(prompts_.size(), 1u) << "a width change does not zero the tracker again";

    // The filter dialog moves the slider to the width it takes.
    app.StopBiteRegistration();
    const auto previous = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        dialog.SetDlgItemText(1811, "40");
        dialog.CloseWindow(IDOK);
    });
    app.EditBiteRegFilters();
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(slider.GetPosition(), 40);

    // Leaving the mode takes the slider, its label and their rows away.
    app.ExitCurrentMode();
    EXPECT_EQ(app.BiteRegSlider, nullptr);
    EXPECT_EQ(app.BiteRegSliderLabel, nullptr);
    live_->Process();
    EXPECT_EQ(window->findChildren<QToolBar*>().size(), rowsBefore);
    for (QLabel* text : window->findChildren<QLabel*>()) {
        EXPECT_NE(text->text(), "EGN Filter");
    }
}

// ---- The live display on the simulated patient ---------------------------------

class BiteRegSimulatorTest : public BiteRegistrationTest {
protected:
    void SetUp() override {
        SimulatedBoard::Setup setup;
        setup.ManualClock = true;
        StartApp(setup);
    }
};

// The mean of the two EMG levels after `ticks` ticks of 25 ms each.
float TickAndLevel(CALYRAApp& app, SimulatedBoard& board, int ticks) {
    for (int tick = 0; tick < ticks; ++tick) {
        board.AdvanceMilliseconds(25);
        app.UpdateBiteRegistration();
    }
    return (app.EMGLevels[0] + app.EMGLevels[1]) / 2;
}

TEST_F(BiteRegSimulatorTest, TheSimulatedPatientsClenchAndOpeningReachTheView) {
    CALYRAApp& app = live_->App();
    OpenEGNRecording();
    app.EnterBiteRegistration();
    ASSERT_NE(app.BiteRegView, nullptr);
    const int outlines = FilledBarPixels(Picture());
    ReadingBoard& board = *live_->Board();
    {
        // The resting levels are measured while the board's time runs.
        acqtest::BoardClockDriver clock(board, 5);
        answers_ = {IDOK};
        app.StartBiteRegistration();
    }
    ASSERT_TRUE(app.BiteRegAcquiring);
    ASSERT_TRUE(app.JawTrackerZeroed);
    app.StopRealTimeTimer(); // the test ticks by the board's clock

    // The patient rests from 0 s to 2.5 s of every 4 s and opens and closes
    // every 3 s. Rest with the jaw closed: the display's last 0.8 s up to
    // 6 s (1.2 s to 2 s of the clench cycle, closed at 6 s).
    acqtest::AdvanceToPhase(board, 12000, 5200);
    const float rest = TickAndLevel(app, board, 32);
    const QImage closed = Picture();
    acqtest::SavePng(closed, "bite-registration-simulated-rest.png");

    // Clenching with the jaw wide open: up to 7.5 s (2.7 s to 3.5 s of the
    // clench cycle, half the opening cycle at 7.5 s).
    acqtest::AdvanceToPhase(board, 12000, 6700);
    const float clench = TickAndLevel(app, board, 32);
    const QImage clenched = Picture();
    acqtest::SavePng(clenched, "bite-registration-simulated-clench.png");

    EXPECT_GT(clench, 5 * rest) << "rest " << rest << ", clench " << clench;
    EXPECT_GT(FilledBarPixels(clenched), outlines + 1500) << "the bars fill while clenching";
    EXPECT_LT(FilledBarPixels(closed), FilledBarPixels(clenched));
    EXPECT_NE(closed, clenched) << "the jaw moved";
    app.StopBiteRegistration();
}

// A board that only streams: the live display reads the special preset's
// recording as the board fills it.
class BiteRegStreamingTest : public BiteRegistrationTest {
protected:
    void SetUp() override {
        SimulatedBoard::Setup setup;
        setup.ManualClock = true;
        setup.DirectRead = false;
        StartApp(setup);
    }
};

TEST_F(BiteRegStreamingTest, TheStreamedDisplayRunsOnPastTheTenSecondsOfItsFile) {
    CALYRAApp& app = live_->App();
    // A stored special preset may have its wrap-round switched off.
    app.BiteRegistrationPreset->SetWrap(false);
    OpenEGNRecording();
    app.EnterBiteRegistration();
    ASSERT_NE(app.BiteRegView, nullptr);
    ReadingBoard& board = *live_->Board();
    ASSERT_FALSE(board.SupportsDirectRead());
    EXPECT_EQ(app.BiteRegTimerPeriod, 100);
    {
        acqtest::BoardClockDriver clock(board, 5);
        app.StartBiteRegistration();
    }
    ASSERT_TRUE(app.BiteRegAcquiring);
    ASSERT_NE(app.RecordingFile, nullptr);
    app.StopRealTimeTimer(); // the test ticks by the board's clock
    EXPECT_TRUE(board.IsAcquiring());
    EXPECT_TRUE(app.RecordingFile->Continuous()) << "the 10 s file wraps round";

    // 15 s of ticks; the patient opens and closes every 3 s. The vertical
    // jaw value follows in the first 10 s and after them alike.
    std::vector<int> vertical;
    for (int tick = 0; tick < 150; ++tick) {
        board.AdvanceMilliseconds(100);
        app.UpdateBiteRegistration();
        ASSERT_TRUE(app.BiteRegAcquiring) << "tick " << tick;
        vertical.push_back(app.EGNFilters[0]->Output());
    }
    const auto range = [&](int from, int to) {
        const auto [low, high] =
            std::minmax_element(vertical.begin() + from, vertical.begin() + to);
        return *high - *low;
    };
    const int early = range(40, 100);
    const int late = range(110, 150);
    EXPECT_GT(early, 100) << "the jaw moves in the first 10 s";
    EXPECT_GT(late, early / 2) << "and goes on moving after them (" << late << ")";
    acqtest::SavePng(Picture(), "bite-registration-streamed.png");
    app.StopBiteRegistration();
    EXPECT_FALSE(board.IsAcquiring());
}

} // namespace
