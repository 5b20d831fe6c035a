// The 3D jaw-tracker set-up on the simulated board: entering with the
// magnet region of the limits, the tutorial driving the positioner
// animation, the live position that settles on what the board reports and
// leaving; the tutorial's skip flag; a board that fails; and the form of
// the region's limits.

#include "tests/app/acquisition/LiveModesTestSupport.h"

#include "app/acquisition/Calibration3DDocument.h"
#include "app/acquisition/JTTutorialForm.h"
#include "app/acquisition/VexaCalibrationForm.h"
#include "app/settings/Preset.h"
#include "app/shell/MDIFrame.h"
#include "platform/owl/Frame.h"
#include "platform/win/WinMessages.h"
#include "tests/app/acquisition/JawTrackerTestSupport.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/platform/ogl/OglTestSupport.h"
#include "views/egn/CalibrationView.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using acqtest::LiveModeApp;

namespace {

constexpr UINT kJawTrackerSetup = 1333;
constexpr UINT kEditLimits = 232;
constexpr UINT kQuit = 109;

// The values the simulated board reports for the jaw tracker's vertical,
// A/P and lateral channel at rest.
constexpr double kBoardVertical = -1.2;
constexpr double kBoardAP = -0.3;
constexpr double kBoardLateral = 0.1;

const char* const kStep1 =
    "This tutorial will help you prepare the jaw tracker for recording. Place the sensor array on "
    "the patient's head and adjust the rear and upper knobs for a snug fit.";
const char* const kStep2 = "Place the magnet positioner in the holes at the bottom of the jaw "
                           "tracker to help align it with the magnet.";
const char* const kStep3 =
    "Loosen the thumbscrews and adjust the upper crossbar until it is parallel to the eyes "
    "(inter-pupillary line) and the sidebars are parallel to the Frankfurt plane. The magnet area "
    "will turn green when the array is aligned with the magnet.";

// Pixels tinted by the translucent region: green over the light grey
// background (red and blue alike, green well above), or red likewise.
int TintedPixels(const QImage& image, bool green) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int main = green ? c.green() : c.red();
            const int a = green ? c.red() : c.green();
            const int b = c.blue();
            count += std::abs(a - b) < 30 && main > a + 40 ? 1 : 0;
        }
    }
    return count;
}

class Calibration3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        live_ = std::make_unique<LiveModeApp>("acq-calibration-3d");
        ASSERT_EQ(App().Mode, CALYRAApp::mdRecord);
    }
    void TearDown() override {
        if (App().CalibrationView) {
            App().Stop3DCalibration();
            App().Close3DCalibration();
        }
        live_.reset();
    }

    CALYRAApp& App() { return live_->App(); }
    SimulatedBoard& Board() { return *live_->Board(); }
    TJTTutorialForm& Tutorial() { return *App().TutorialForm; }

    // Sends a menu command to the main window, as the menu does.
    void Command(UINT id) {
        App().GetMainWindow()->SendMessage(WM_COMMAND, id, 0);
        live_->Process();
    }
    // Continue (or Close) in the tutorial; its posted commands run.
    void Continue() {
        Tutorial().Button1->click();
        live_->Process();
    }
    // Lets events run (the real-time timer's ticks among them) until
    // `done`, for at most five seconds.
    bool WaitFor(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return done();
    }
    // Lets the live position run for `ticks` more ticks of its timer.
    bool RunTicks(int ticks) {
        const std::uint64_t target = ticks_ + static_cast<std::uint64_t>(ticks);
        return WaitFor([&] { return ticks_ >= target; });
    }
    // Counts the live position's ticks by wrapping the mode's tick.
    void CountTicks() {
        auto tick = App().LiveModeTicks[CALYRAApp::lm3DCalibration];
        ASSERT_TRUE(tick);
        App().LiveModeTicks[CALYRAApp::lm3DCalibration] = [this, tick] {
            ++ticks_;
            tick();
        };
    }
    // The live position runs, then the board fails by `fail`: the timer
    // stops with one message, the failed reading is not shown, and the
    // mode is left as usual.
    void FailMidway(const std::function<void(SimulatedBoard&)>& fail) {
        CALYRAApp& app = App();
        Command(kJawTrackerSetup);
        ASSERT_NE(app.CalibrationView, nullptr);
        CountTicks();
        app.Start3DCalibration();
        ASSERT_TRUE(RunTicks(3));
        const Vec before = app.CalibrationView->Scene.GetSensorPosition();

        fail(Board());
        ASSERT_TRUE(WaitFor([&] { return app.RealTimeTimerId == 0; })) << "the live position stops";
        EXPECT_TRUE(Board().IsIdle());
        ASSERT_EQ(live_->Boxes().Count(), 1u);
        EXPECT_EQ(live_->Boxes().Boxes()[0].caption, "EGN Calibration Error");
        const Vec& after = app.CalibrationView->Scene.GetSensorPosition();
        EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.y) && std::isfinite(after.z));
        EXPECT_EQ(after.y, before.y) << "the failed reading is not shown";

        EXPECT_TRUE(acquisitiontest::CommandEnabled(app, kQuit));
        Command(kQuit);
        EXPECT_EQ(app.CalibrationView, nullptr);
        EXPECT_EQ(app.TutorialForm, nullptr);
        EXPECT_EQ(app.Mode, CALYRAApp::mdRecord);
    }
    QImage Picture(const char* name) {
        T3D_Calibration_View& view = *App().CalibrationView;
        view.Invalidate(false);
        view.UpdateWindow();
        QImage image = view.GetBackBuffer()->convertToFormat(QImage::Format_RGB32);
        ogltest::Keep(image, name);
        return image;
    }

    std::unique_ptr<LiveModeApp> live_;
    std::uint64_t ticks_ = 0;
};

TEST_F(Calibration3DTest, EnteringOpensTheViewOnTheRegionOfTheCOLimitsWithTheTutorial) {
    CALYRAApp& app = App();
    EXPECT_TRUE(acquisitiontest::CommandEnabled(app, kJawTrackerSetup))
        << "offered while an acquisition interface exists";
    // A main window of a working size, as the program's is.
    app.GetMainWindow()->GetWidget()->resize(1200, 860);
    live_->Process();
    Command(kJawTrackerSetup);
    ASSERT_NE(app.CalibrationView, nullptr);
    EXPECT_EQ(app.Mode, CALYRAApp::mdRealTime);
    EXPECT_EQ(app.PresetBar, nullptr);
    ASSERT_NE(app.CalibrationChild, nullptr);
    EXPECT_EQ(std::string(app.CalibrationChild->GetCaption()), "Calibration");
    ASSERT_NE(app.CalibrationDocument, nullptr);
    EXPECT_EQ(app.CalibrationDocument->PropertyCount(), 11);
    EXPECT_EQ(app.CalibrationDocument->GetParentDoc(), nullptr);
    EXPECT_TRUE(app.IsLiveDocument(*app.CalibrationDocument));

    // The special preset: the three jaw channels at 10 Hz for 20 s.
    ASSERT_NE(app.CalibrationPreset, nullptr);
    const TPreset& preset = *app.CalibrationPreset;
    EXPECT_EQ(preset.GetId(), 94);
    EXPECT_EQ(preset.GetName(), "Calibration");
    EXPECT_EQ(preset.GetSampleRate(), 10);
    EXPECT_EQ(preset.GetSampleLength(), 20000);
    EXPECT_TRUE(preset.GetTranslationData());
    EXPECT_TRUE(preset.GetWrap());
    const int numbers[3] = {1, 0, 3};
    const char* labels[3] = {"Vert", "A/P", "Lat"};
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(preset.GetChannel(slot).ChannelNumber(), numbers[slot]);
        EXPECT_STREQ(preset.GetChannel(slot).ChannelLabel(), labels[slot]);
        EXPECT_EQ(app.EGNChannels[static_cast<std::size_t>(slot)].ChannelGain(), 0);
    }

    // Input range 10: scale 8, and the default CO limits' region.
    EXPECT_DOUBLE_EQ(app.JawZeroScale, 8.0);
    const TCalibrationScene& scene = app.CalibrationView->Scene;
    EXPECT_NEAR(scene.GetRegionLow().x, -7.2, 1e-9);
    EXPECT_NEAR(scene.GetRegionLow().y, -6.8, 1e-9);
    EXPECT_NEAR(scene.GetRegionLow().z, -8.4, 1e-9);
    EXPECT_NEAR(scene.GetRegionHigh().x, 7.2, 1e-9);
    EXPECT_NEAR(scene.GetRegionHigh().y, 6.8, 1e-9);
    EXPECT_NEAR(scene.GetRegionHigh().z, 8.4, 1e-9);
    EXPECT_FALSE(scene.ShowMagnetRegion) << "the live position is not running yet";

    // Menu 63: Quit alone.
    EXPECT_TRUE(live_->MenuHas(kQuit));
    EXPECT_FALSE(live_->MenuHas(kJawTrackerSetup));

    // The tutorial on its first step, over the client's lower left corner.
    ASSERT_NE(app.TutorialForm, nullptr);
    TJTTutorialForm& tutorial = Tutorial();
    EXPECT_TRUE(tutorial.IsVisible());
    EXPECT_EQ(tutorial.GetCaption(), "Jaw Tracker Setup Tutorial");
    EXPECT_EQ(tutorial.GetStep(), 1);
    EXPECT_EQ(tutorial.TutorialText->text().toStdString(), kStep1);
    EXPECT_EQ(tutorial.Prompt->text(), "Click Continue when ready.");
    EXPECT_EQ(tutorial.Button1->text(), "Continue");
    EXPECT_EQ(tutorial.Skip->text(), "Skip to end next time");
    EXPECT_FALSE(tutorial.Skip->isChecked());
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(app.GetMainWindow());
    const OWL::TRect client = frame->GetClientWindow()->GetWindowRect();
    const QRect placed = tutorial.GetDialog()->frameGeometry();
    EXPECT_EQ(placed.left(), client.left + 10);
    // 35 pixels below the client's bottom, as far as the screen lets it:
    // the whole form stays on the screen.
    const QRect screen = tutorial.GetDialog()->screen()->availableGeometry();
    EXPECT_EQ(placed.top(), std::min(client.bottom - placed.height() + 35, screen.bottom() + 1 - placed.height()));
    EXPECT_TRUE(screen.contains(placed)) << placed.y() << "+" << placed.height() << " on " << screen.height();
    acquisitiontest::SavePicture(tutorial.GetDialog()->grab().toImage(),
                                 "jaw-tracker-tutorial.png");

    // The view before the live position: the stand, no region.
    const QImage picture = Picture("calibration-entered.png");
    EXPECT_EQ(TintedPixels(picture, true), 0);
    EXPECT_EQ(TintedPixels(picture, false), 0);
}

TEST_F(Calibration3DTest, TheTutorialDrivesTheSetUpAndTheLivePositionEndsOnTheBoardsZero) {
    CALYRAApp& app = App();
    Command(kJawTrackerSetup);
    ASSERT_NE(app.TutorialForm, nullptr);
    CountTicks();

    // Step 2: the positioner animation.
    Continue();
    EXPECT_EQ(Tutorial().GetStep(), 2);
    EXPECT_EQ(Tutorial().TutorialText->text().toStdString(), kStep2);
    EXPECT_TRUE(app.CalibrationView->IsAnimating());
    EXPECT_EQ(app.RealTimeTimerId, 0u);

    // Step 3: the live position.
    Continue();
    EXPECT_EQ(Tutorial().GetStep(), 3);
    EXPECT_EQ(Tutorial().TutorialText->text().toStdString(), kStep3);
    EXPECT_EQ(Tutorial().Button1->text(), "Close");
    EXPECT_EQ(Tutorial().Prompt->text(), "Click Close when done.");
    EXPECT_NE(app.RealTimeTimerId, 0u);
    EXPECT_FALSE(Board().IsIdle());
    EXPECT_TRUE(app.CalibrationView->Scene.ShowMagnetRegion);
    EXPECT_TRUE(app.IsAcquiring());
    EXPECT_FALSE(acquisitiontest::CommandEnabled(app, kQuit))
        << "Quit waits until the live position stops";

    // The averages settle on the board's values: the sensor stands where
    // the board's reading puts it, inside the region.
    ASSERT_TRUE(RunTicks(12));
    const double s = 8.0;
    const Vec expected(kBoardLateral * s, -((kBoardVertical + 1.5) * s), -((kBoardAP + 0.8) * s));
    const Vec& sensor = app.CalibrationView->Scene.GetSensorPosition();
    EXPECT_NEAR(sensor.x, expected.x, 1e-9);
    EXPECT_NEAR(sensor.y, expected.y, 1e-9);
    EXPECT_NEAR(sensor.z, expected.z, 1e-9);
    EXPECT_TRUE(app.CalibrationView->Scene.IsSensorInRegion());
    const QImage inside = Picture("calibration-live-inside.png");
    EXPECT_GT(TintedPixels(inside, true), 500) << "the region shows green";
    EXPECT_EQ(TintedPixels(inside, false), 0);

    // The array moves off the magnet: once the averages hold only the new
    // reading the sensor is out of the region, which turns red.
    Board().InjectChannelValue(1, 0.5);
    ASSERT_TRUE(RunTicks(12));
    EXPECT_NEAR(app.CalibrationView->Scene.GetSensorPosition().y, -(0.5 + 1.5) * s, 1e-9);
    EXPECT_FALSE(app.CalibrationView->Scene.IsSensorInRegion());
    const QImage outside = Picture("calibration-live-outside.png");
    EXPECT_GT(TintedPixels(outside, false), 500) << "the region shows red";
    EXPECT_EQ(TintedPixels(outside, true), 0);

    // Escape and the window's close button leave the tutorial in place:
    // its Close is the way out while the live position runs.
    QDialog* dialog = Tutorial().GetDialog();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(Tutorial().Button1, &escape);
    dialog->close();
    live_->Process();
    EXPECT_TRUE(Tutorial().IsVisible());
    EXPECT_EQ(Tutorial().GetStep(), 3);

    // Step 4 (Close): the live position stops and the mode is left.
    Continue();
    EXPECT_EQ(app.CalibrationView, nullptr);
    EXPECT_EQ(app.CalibrationDocument, nullptr);
    EXPECT_EQ(app.CalibrationChild, nullptr);
    EXPECT_EQ(app.TutorialForm, nullptr);
    EXPECT_EQ(app.RealTimeTimerId, 0u);
    EXPECT_FALSE(app.LiveModeTicks[CALYRAApp::lm3DCalibration]);
    EXPECT_TRUE(Board().IsIdle());
    EXPECT_EQ(app.Mode, CALYRAApp::mdRecord);
    EXPECT_FALSE(app.SkipTutorial);
    EXPECT_EQ(live_->Boxes().Count(), 0u);
}

TEST_F(Calibration3DTest, SkippingStartsTheLivePositionAtOnceAndTheFlagIsKeptOnClose) {
    CALYRAApp& app = App();
    app.SkipTutorial = true;
    Command(kJawTrackerSetup);
    ASSERT_NE(app.TutorialForm, nullptr);
    EXPECT_EQ(Tutorial().GetStep(), 3);
    EXPECT_TRUE(Tutorial().Skip->isChecked());
    EXPECT_EQ(Tutorial().Button1->text(), "Close");
    EXPECT_NE(app.RealTimeTimerId, 0u) << "the live position runs at once";
    EXPECT_FALSE(app.CalibrationView->IsAnimating()) << "no positioner animation";

    Continue();
    EXPECT_EQ(app.CalibrationView, nullptr);
    EXPECT_TRUE(app.SkipTutorial) << "the flag stays set for the next time";

    // Unticking it on the way out clears the flag.
    Command(kJawTrackerSetup);
    ASSERT_NE(app.TutorialForm, nullptr);
    Tutorial().Skip->setChecked(false);
    Continue();
    EXPECT_EQ(app.CalibrationView, nullptr);
    EXPECT_FALSE(app.SkipTutorial);

    // Ticking it on the first step jumps to the live position.
    Command(kJawTrackerSetup);
    ASSERT_NE(app.TutorialForm, nullptr);
    EXPECT_EQ(Tutorial().GetStep(), 1);
    Tutorial().Skip->setChecked(true);
    Continue();
    EXPECT_EQ(Tutorial().GetStep(), 3);
    EXPECT_TRUE(Tutorial().SkipTutorial);
    EXPECT_NE(app.RealTimeTimerId, 0u);
    EXPECT_FALSE(app.CalibrationView->IsAnimating());
}

TEST_F(Calibration3DTest, ABoardReportingAFailureMidwayStopsTheLivePosition) {
    FailMidway([](SimulatedBoard& b) { b.InjectStatus(HardwareInterface::kStatusNoResponse); });
    EXPECT_EQ(live_->Boxes().Boxes()[0].text,
              "The jaw tracker stopped answering. The live position was stopped; check the "
              "interface and its connection.");
}

TEST_F(Calibration3DTest, ABoardAnsweringNoNumberMidwayStopsTheLivePosition) {
    FailMidway([](SimulatedBoard& b) {
        b.InjectChannelValue(0, std::numeric_limits<double>::quiet_NaN());
    });
}

TEST_F(Calibration3DTest, ThePresetKeysDoNotStepAwayFromTheSetUp) {
    CALYRAApp& app = App();
    Command(kJawTrackerSetup);
    ASSERT_NE(app.CalibrationView, nullptr);
    ASSERT_NE(app.CurrentPreset, nullptr);
    for (const UINT step : {117u, 118u}) { // F9 next, F8 previous
        Command(step);
        live_->Process();
        EXPECT_NE(app.CalibrationView, nullptr) << step;
        EXPECT_EQ(app.Mode, CALYRAApp::mdRealTime) << step;
        EXPECT_EQ(app.CurrentPreset->GetId(), 94) << step;
    }
}

TEST_F(Calibration3DTest, ABoardWithAnErrorStatusKeepsTheModeClosed) {
    CALYRAApp& app = App();
    Board().InjectStatus(HardwareInterface::kStatusJawTrackerMissing);
    Command(kJawTrackerSetup);
    EXPECT_EQ(app.CalibrationView, nullptr);
    EXPECT_EQ(app.TutorialForm, nullptr);
    EXPECT_EQ(app.Mode, CALYRAApp::mdRecord);

    // Without an interface the command is not offered.
    app.AcquisitionInterface.reset();
    EXPECT_FALSE(acquisitiontest::CommandEnabled(app, kJawTrackerSetup));
}

TEST_F(Calibration3DTest, ClosingTheProgramClosesTheSetUp) {
    CALYRAApp& app = App();
    app.SkipTutorial = true;
    Command(kJawTrackerSetup);
    ASSERT_NE(app.RealTimeTimerId, 0u);
    EXPECT_TRUE(app.CanClose());
    EXPECT_EQ(app.RealTimeTimerId, 0u);
    EXPECT_EQ(app.CalibrationView, nullptr);
    EXPECT_EQ(app.TutorialForm, nullptr);
    EXPECT_TRUE(app.SkipTutorial);
}

// ---------------------------------------------------------------------------
// The limits form

// Shows the form through the form driver, runs `steps` on it and returns
// the modal result.
int RunForm(TVexaCalibrationForm& form, const std::function<void(TVexaCalibrationForm&)>& steps) {
    const TShellFormDriver previous = SetShellFormDriver(
        [&](TShellForm& shown) { steps(dynamic_cast<TVexaCalibrationForm&>(shown)); });
    const int result = form.ShowModal();
    SetShellFormDriver(previous);
    return result;
}

constexpr std::array<double, 12> kDefaults{3.0, 1.3, 2.1, 0.0, 0.9, -0.9,
                                           2.5, 0.8, 2.1, 0.0, 0.9, -0.9};

TEST(VexaCalibrationFormTest, ShowsTheLimitsAndTakesOnlyOrderedNumbers) {
    docviewtest::EnsureQtApp();
    TVexaCalibrationForm defaults(nullptr, kDefaults);
    RunForm(defaults, [](TVexaCalibrationForm& form) {
        EXPECT_EQ(form.GetCaption(), "Vexa Calibration Limits");
        EXPECT_EQ(form.CO_V_Hi_Edit->text(), "3");
        EXPECT_EQ(form.CO_V_Low_Edit->text(), "1.3");
        EXPECT_EQ(form.CO_AP_Hi_Edit->text(), "2.1");
        EXPECT_EQ(form.CO_AP_Low_Edit->text(), "0");
        EXPECT_EQ(form.CO_L_Hi_Edit->text(), "0.9");
        EXPECT_EQ(form.CO_L_Low_Edit->text(), "-0.9");
        EXPECT_EQ(form.R_V_Hi_Edit->text(), "2.5");
        EXPECT_EQ(form.R_V_Low_Edit->text(), "0.8");
        EXPECT_EQ(form.R_L_Low_Edit->text(), "-0.9");
        const QImage picture = form.GetDialog()->grab().toImage();
        acquisitiontest::SavePicture(picture, "vexa-limits-form.png");
        EXPECT_TRUE(
            acquisitiontest::HasColour(picture,
                                       form.CO_L_Low_Edit->geometry()
                                           .translated(form.CO_L_Low_Edit->parentWidget()->pos())
                                           .adjusted(2, 2, -2, -2),
                                       [](QColor c) { return c.lightness() < 80; }))
            << "the limit shows in its edit";
        form.CancelButton->click();
    });

    struct Entry {
        const char* what;
        std::function<void(TVexaCalibrationForm&)> edit;
        bool accepted;
    };
    const std::vector<Entry> entries = {
        {"unchanged", [](TVexaCalibrationForm&) {}, true},
        {"new CO vertical limits",
         [](TVexaCalibrationForm& f) {
             f.CO_V_Hi_Edit->setText("4.5");
             f.CO_V_Low_Edit->setText(" 1 ");
         },
         true},
        {"equal limits", [](TVexaCalibrationForm& f) { f.R_AP_Low_Edit->setText("2.1"); }, true},
        {"CO high below low", [](TVexaCalibrationForm& f) { f.CO_L_Hi_Edit->setText("-1"); },
         false},
        {"Rest high below low", [](TVexaCalibrationForm& f) { f.R_V_Low_Edit->setText("2.6"); },
         false},
        {"no number", [](TVexaCalibrationForm& f) { f.CO_AP_Hi_Edit->setText("abc"); }, false},
        {"empty", [](TVexaCalibrationForm& f) { f.R_L_Hi_Edit->setText(""); }, false},
        {"number with rest", [](TVexaCalibrationForm& f) { f.R_L_Hi_Edit->setText("1x"); }, false},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.what);
        win::MessageBoxRecorder boxes;
        TVexaCalibrationForm form(nullptr, kDefaults);
        bool endedByOK = false;
        const int result = RunForm(form, [&](TVexaCalibrationForm& shown) {
            e.edit(shown);
            shown.OKButton->click();
            endedByOK = shown.GetModalResult() == mrOk;
            if (!endedByOK) {
                shown.CancelButton->click();
            }
        });
        EXPECT_EQ(endedByOK, e.accepted);
        EXPECT_EQ(result, e.accepted ? mrOk : mrCancel);
        if (e.accepted) {
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].text, "Check values");
            EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
            EXPECT_EQ(form.Limits, kDefaults) << "a refused entry keeps the old limits";
        }
    }
}

TEST_F(Calibration3DTest, EditedLimitsReachTheApplicationAndTheNextRegion) {
    CALYRAApp& app = App();
    EXPECT_TRUE(acquisitiontest::CommandEnabled(app, kEditLimits));
    const TShellFormDriver previous = SetShellFormDriver([](TShellForm& shown) {
        auto& form = dynamic_cast<TVexaCalibrationForm&>(shown);
        form.CO_V_Hi_Edit->setText("2.3");
        form.CO_V_Low_Edit->setText("1.3");
        form.OKButton->click();
    });
    Command(kEditLimits);
    SetShellFormDriver(previous);
    EXPECT_DOUBLE_EQ(app.CalibrationLimits[0], 2.3);
    EXPECT_DOUBLE_EQ(app.CalibrationLimits[1], 1.3);

    // Cancel keeps them.
    const TShellFormDriver cancel = SetShellFormDriver([](TShellForm& shown) {
        auto& form = dynamic_cast<TVexaCalibrationForm&>(shown);
        form.CO_V_Hi_Edit->setText("9");
        form.CancelButton->click();
    });
    Command(kEditLimits);
    SetShellFormDriver(cancel);
    EXPECT_DOUBLE_EQ(app.CalibrationLimits[0], 2.3);

    // The region follows: a vertical span of 1.0 x 8.
    Command(kJawTrackerSetup);
    ASSERT_NE(app.CalibrationView, nullptr);
    EXPECT_NEAR(app.CalibrationView->Scene.GetRegionHigh().y, 4.0, 1e-9);
    EXPECT_NEAR(app.CalibrationView->Scene.GetRegionLow().y, -4.0, 1e-9);
}

} // namespace
