// Jaw-tracker zeroing, the magnet check and strength, the loopback test, the
// scaling form and the interface's service function, driven against the
// simulated board with injected per-axis results.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/EGNTestDialog.h"
#include "app/acquisition/JTScalingForm.h"
#include "app/acquisition/MagnetForm.h"
#include "app/shell/MessageDialogs.h"
#include "platform/help/Help.h"
#include "platform/hw/SimulatedBoard.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Gadgets.h"
#include "platform/owl/StatusBar.h"
#include "platform/win/MessageBox.h"
#include "tests/app/acquisition/JawTrackerTestSupport.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/EnvironmentScope.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace OWL;

namespace {

// Caption shared by the boxes for a missing tracker, for axes that fail to zero and for a failed
// magnet check.
constexpr const char* kCalibrationError = "EGN Calibration Error";

// Builds a program with a simulated board in place of its acquisition interface, in real-time mode
// with jaw tracking on. Tests inject axis results or channel readings through Board, run a method
// or command of App, then read the outcome from App, from the board and from the recorded message
// boxes. Dialogs and forms are answered by drivers, so nobody has to click.
class JawTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before the first widget is constructed, so this comes
        // before the program.
        docviewtest::EnsureQtApp();
        App = std::make_unique<CALYRAApp>(shelltest::Arguments());
        App->InitInstance();
        ASSERT_NE(App->GetMainWindow(), nullptr);
        SimulatedBoard::Setup setup;
        setup.ManualClock = true;
        setup.Resolution = 12;
        auto board = std::make_unique<SimulatedBoard>(&App->WaveTable, setup);
        // Taken before the move, which leaves the local pointer empty. App owns the board; Board
        // stays valid only while this interface is installed.
        Board = board.get();
        App->AcquisitionInterface = std::move(board);
        // The magnet scale is this value divided by the strength: 350 / 100 = 3.5 and 350 / 175 =
        // 2.0 in the tests below. It also has to be nonzero for the magnet command to be enabled.
        App->CalibrationValue = 350;
        // Record mode's targets of a 12-bit board: 2048, the vertical 1024
        // with the teeth together.
        App->ZeroTargets[0] = {1024, 2048, 2048, 2048, 2048, 2048};
        // Row 0 applies while ZeroTeethTogether is true, row 1 while it is false. They differ only
        // in the vertical target, the first entry.
        App->ZeroTargets[1] = {2048, 2048, 2048, 2048, 2048, 2048};
        // Real-time mode and jaw tracking are both required: without either one, the calibration
        // loop returns without a prompt.
        App->Mode = CALYRAApp::mdRealTime;
        App->RecordJawTracking = true;
        // Channel number 255 marks an unused slot, so the three records set next are the only ones
        // that count.
        App->Channels.fill(ChannelRecord(255, 0, 1, ""));
        // Axis and channel numbers differ: axis 0 (vertical) is channel 1, axis 1 (A/P) is channel
        // 0 and axis 2 (lateral) is channel 3. InjectAxis takes the axis, InjectChannelValue the
        // channel.
        App->Channels[0] = ChannelRecord(1, 0, 1, "Vert");
        App->Channels[1] = ChannelRecord(0, 0, 1, "A/P");
        App->Channels[2] = ChannelRecord(3, 0, 1, "Lat");
    }
    void TearDown() override { OWL::SetDialogDriver(PreviousDialogDriver); }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : Boxes.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    // Presses OK on the calibration prompt `oks` times, then Cancel.
    void AnswerPrompts(int oks) {
        PreviousDialogDriver = OWL::SetDialogDriver([this, oks](TDialog& dialog) {
            auto* prompt = dynamic_cast<TEGNCalibrationDlg*>(&dialog);
            // A failed ASSERT returns from this lambda only, not from the test, and for that the
            // lambda must return void.
            ASSERT_NE(prompt, nullptr);
            ++Prompts;
            // The count is raised first, so with oks = 3 the prompts 1 to 3 get OK and the fourth
            // is cancelled.
            if (Prompts <= oks) {
                prompt->CmOk();
            } else {
                prompt->CloseWindow(IDCANCEL);
            }
        });
    }

    // Members are destroyed in reverse order, so App goes away while the message-box recorder and
    // the environment it was built in still exist.
    shelltest::ProgramEnvironment Environment{"jawtracker"};
    win::MessageBoxRecorder Boxes;
    std::unique_ptr<CALYRAApp> App;
    SimulatedBoard* Board = nullptr;
    OWL::TDialogDriver PreviousDialogDriver;
    int Prompts = 0;
};

TEST_F(JawTrackerTest, ZeroingDrivesEachAxisToItsTargetAndMeasuresTheJawZero) {
    App->ZeroTeethTogether = true;
    App->CalibrateEGN();
    EXPECT_TRUE(App->JawTrackerZeroed);
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Board->AxisZero(0), 1024);
    EXPECT_EQ(Board->AxisZero(1), 2048);
    EXPECT_EQ(Board->AxisZero(2), 2048);
    // Twenty raw readings of each axis, times 0.8 and 0.05: the direct path
    // reads 1.25 times the zero, so the jaw zero is the target itself.
    EXPECT_EQ(App->JawZero[0], 1024); // 1280 x 0.8
    // Here the raw reading is 2560: twenty of them add up to 51200, times 0.05 is 2560, times 0.8
    // is 2048.
    EXPECT_EQ(App->JawZero[1], 2048);
    EXPECT_EQ(App->JawZero[2], 2048);

    // Switching to the second target row moves the vertical zero from 1024 to 2048. The other two
    // axes have the same target in both rows.
    App->ZeroTeethTogether = false;
    App->CalibrateEGN();
    EXPECT_EQ(Board->AxisZero(0), 2048);
}

TEST_F(JawTrackerTest, ZeroingPausesARunningAcquisitionAndResumesIt) {
    std::vector<ChannelRecord> channels{ChannelRecord(1, 0, 1, "Vert")};
    RawDataFile16 file(2000);
    // The board gets plain pointers to the channel data and the file, so both locals must outlive
    // the acquisition, which Stop ends before the test returns.
    Board->Configure(1000, 1, channels.data(), &file, false, false, false, 30);
    Board->Start();
    App->CalibrateEGN();
    // Zeroing must hand the acquisition back as it found it: still running, and with its pause
    // released.
    EXPECT_TRUE(Board->IsAcquiring());
    EXPECT_FALSE(Board->IsPaused());
    Board->Stop();
}

TEST_F(JawTrackerTest, NoAnsweringAxisIsReportedAndIsNoZero) {
    for (int axis = 0; axis < 3; ++axis) {
        // The three fields say whether the axis answers, how its zeroing ends and whether its
        // loopback test passes. An axis that does not answer is not zeroed, even with Zeroes as
        // its outcome.
        Board->InjectAxis(axis, {false, SimulatedBoard::ZeroOutcome::Zeroes, true});
    }
    // A recognisable old value: a failed calibration must leave the previous jaw zero untouched
    // instead of storing readings from a missing tracker.
    App->JawZero = {7, 7, 7};
    EXPECT_FALSE(App->ZeroEGN(true));
    App->CalibrateEGN();
    EXPECT_FALSE(App->JawTrackerZeroed);
    // Both ZeroEGN and CalibrateEGN have run by now, so the number of boxes is left open and only
    // the first is examined.
    ASSERT_FALSE(Boxes.Boxes().empty());
    EXPECT_EQ(Boxes.Boxes()[0].text, "Unable to detect the EGN. Please check the connection.");
    EXPECT_EQ(Boxes.Boxes()[0].caption, kCalibrationError);
    EXPECT_EQ(App->JawZero, (std::array<unsigned short, 3>{7, 7, 7}));
}

TEST_F(JawTrackerTest, AxesThatFailToZeroAreNamedAndNothingCountsAsZeroed) {
    struct Case {
        SimulatedBoard::ZeroOutcome apOutcome;
        SimulatedBoard::ZeroOutcome lateralOutcome;
        std::string text;
    };
    const Case cases[] = {
        {SimulatedBoard::ZeroOutcome::FailsAndFlags, SimulatedBoard::ZeroOutcome::Zeroes,
         "Check magnet alignment:\n\n A/P"},
        {SimulatedBoard::ZeroOutcome::FailsAndFlags, SimulatedBoard::ZeroOutcome::FailsAndFlags,
         "Check magnet alignment:\n\n A/P, Lat"},
        // A failure that the interface does not mark is still a failure.
        {SimulatedBoard::ZeroOutcome::FailsUnflagged, SimulatedBoard::ZeroOutcome::Zeroes,
         "Check magnet alignment:\n\n A/P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh recorder for each case, so that exactly one box can be expected whatever earlier
        // cases showed.
        win::MessageBoxRecorder boxes;
        // The same board serves the whole loop, so both outcomes are set again each time. Axis 0
        // is left to zero normally and must not appear in the text.
        Board->InjectAxis(1, {true, c.apOutcome, true});
        Board->InjectAxis(2, {true, c.lateralOutcome, true});
        App->JawTrackerZeroed = false;
        EXPECT_FALSE(App->ZeroEGN(true));
        EXPECT_FALSE(App->JawTrackerZeroed);
        // The in-progress flag has to be cleared on the failure path too.
        EXPECT_FALSE(App->Zeroing);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, c.text);
        EXPECT_EQ(boxes.Boxes()[0].caption, kCalibrationError);
    }
}

TEST_F(JawTrackerTest, AFailedAxisThatIsNotRecordedIsNamedByItsAxis) {
    App->Channels.fill(ChannelRecord(255, 0, 1, ""));
    // No channel in the list carries the label "Vert" now, so the name in the message cannot come
    // from the recorded channels.
    App->Channels[0] = ChannelRecord(4, 0, 1, "TA-R");
    Board->InjectAxis(0, {true, SimulatedBoard::ZeroOutcome::FailsUnflagged, true});
    EXPECT_FALSE(App->ZeroEGN(true));
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].text, "Check magnet alignment:\n\n Vert");
}

TEST_F(JawTrackerTest, TheMagnetCheckReadsTheSensorsAfterZeroing) {
    struct Case {
        double vertical, ap, lateral; // as the board reads them (the check negates them)
        std::string text;             // empty: passes
    };
    // The first and third rows differ only in the sign of the vertical reading, so that sign picks
    // the message: -0.2 negates to 0.2, too weak and blamed on the magnet's position, while 0.2
    // negates to -0.2 and points to the power connection. The last row shows that a negated
    // vertical of exactly 0.5 passes with the other two at zero.
    const Case cases[] = {
        {-0.2, -0.1, -0.3, "Check the magnet position and orientation."},
        {-0.6, 0.5, 0.5, ""},
        {0.2, -0.1, -0.3,
         "Check the interface power connection (is the red light on?) and magnet position."},
        {-0.5, 0.0, 0.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertical);
        win::MessageBoxRecorder boxes;
        // The axes themselves zero normally here, so only these three sensor readings decide
        // whether the calibration succeeds.
        Board->InjectChannelValue(1, c.vertical);
        Board->InjectChannelValue(0, c.ap);
        Board->InjectChannelValue(3, c.lateral);
        App->CalibrateEGN();
        if (c.text.empty()) {
            EXPECT_TRUE(boxes.Boxes().empty());
            EXPECT_TRUE(App->JawTrackerZeroed);
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].text, c.text);
            EXPECT_EQ(boxes.Boxes()[0].caption, kCalibrationError);
            // The third case follows one that passed, so this also shows that a failed check
            // withdraws an earlier success.
            EXPECT_FALSE(App->JawTrackerZeroed);
        }
    }
}

TEST_F(JawTrackerTest, TheCalibrationLoopRepeatsUntilZeroedOrCancelled) {
    // The first OK finds a weak magnet, the second zeroes.
    Board->InjectChannelValue(1, 0.2);
    int oks = 0;
    PreviousDialogDriver = OWL::SetDialogDriver([&](TDialog& dialog) {
        auto& prompt = dynamic_cast<TEGNCalibrationDlg&>(dialog);
        EXPECT_EQ(prompt.GetText(), "with teeth together.");
        if (++oks == 2) {
            // Removing the injected value lets the board's own reading count again. It has to
            // happen before CmOk, because the next measurement follows from that OK.
            Board->InjectChannelValue(1, std::nullopt);
        }
        prompt.CmOk();
    });
    App->RunEGNCalibration();
    EXPECT_EQ(oks, 2);
    EXPECT_TRUE(App->JawTrackerZeroed);

    // A tracker that never answers brings the prompt back until Cancel.
    for (int axis = 0; axis < 3; ++axis) {
        Board->InjectAxis(axis, {false, SimulatedBoard::ZeroOutcome::Zeroes, true});
    }
    // With no axis answering, OK can never end the loop, so the driver must cancel at some point:
    // three OKs and one Cancel make four prompts.
    AnswerPrompts(3);
    App->RunEGNCalibration();
    EXPECT_EQ(Prompts, 4);
    EXPECT_FALSE(App->JawTrackerZeroed);
}

TEST_F(JawTrackerTest, TheCalibrationLoopOnlyRunsForJawTrackingInARealTimeMode) {
    // Installed although no prompt is expected: one that did appear would be answered and counted.
    AnswerPrompts(1);
    App->RecordJawTracking = false;
    App->RunEGNCalibration();
    App->RecordJawTracking = true;
    // Each condition is broken on its own: first tracking off in real-time mode, now tracking on
    // in record mode. CalibrateEGN called directly is held back by the mode as well.
    App->Mode = CALYRAApp::mdRecord;
    App->RunEGNCalibration();
    App->CalibrateEGN();
    EXPECT_EQ(Prompts, 0);
    EXPECT_FALSE(App->JawTrackerZeroed);
}

TEST_F(JawTrackerTest, CommandsReachTheirHandlersThroughTheResponseTable) {
    TFrameWindow* frame = App->GetMainWindow();
    AnswerPrompts(1);
    // Command 107 starts the calibration loop; a second prompt would mean that the first OK had
    // not zeroed the tracker.
    frame->SendMessage(WM_COMMAND, 107, 0);
    EXPECT_EQ(Prompts, 1); // the first OK zeroed the tracker
    EXPECT_TRUE(App->JawTrackerZeroed);
    EXPECT_TRUE(acquisitiontest::CommandEnabled(*App, 135));
    EXPECT_FALSE(acquisitiontest::CommandEnabled(*App, 348)); // no bite-registration view
}

// ---- Magnet strength ----------------------------------------------------------

struct MagnetCase {
    std::string typed;
    bool accepted;
    // The text left on the form. An empty entry is refused with a beep but without any text, so an
    // empty error does not imply acceptance.
    std::string error;
};

TEST_F(JawTrackerTest, TheMagnetFormAcceptsOnlyStrengthsFrom3To699) {
    const MagnetCase cases[] = {
        {"2", false, "Out of range"},
        {"700", false, "Out of range"},
        {"3", true, ""},
        {"699", true, ""},
        {"", false, ""},
        {"abc", false, "'abc' is not a valid integer value"},
    };
    for (const MagnetCase& c : cases) {
        SCOPED_TRACE(c.typed);
        TMagnetForm form(nullptr, 350);
        // Differs from each accepted entry, so a refused one can be recognised by the value still
        // being 120.
        form.Value = 120;
        // The beep counter runs on across cases, so only the difference is compared.
        const unsigned beeps = win::MessageBeepCount();
        const TShellFormDriver previous = SetShellFormDriver([&](TShellForm&) {
            form.MagnetEdit->setText(QString::fromStdString(c.typed));
            form.OKButton->click();
        });
        // The driver clicks OK and returns. If the entry was refused the form has not closed with
        // OK, and ShowModal reports mrCancel.
        const int result = form.ShowModal();
        SetShellFormDriver(previous);
        EXPECT_EQ(result, c.accepted ? mrOk : mrCancel);
        // The conversion runs only for accepted rows; std::stoi would throw on the empty text and
        // on "abc".
        EXPECT_EQ(form.Value, c.accepted ? std::stoi(c.typed) : 120);
        EXPECT_EQ(form.Error->text().toStdString(), c.error);
        EXPECT_EQ(win::MessageBeepCount() - beeps, c.accepted ? 0u : 1u);
    }
}

TEST_F(JawTrackerTest, ChoosingTheMagnetKeepsOnlyAConfirmedStrength) {
    App->Magnet = 100;
    // Typed out of range and then closed without OK: nothing changes.
    TShellFormDriver previous = SetShellFormDriver([](TShellForm& shown) {
        auto& form = dynamic_cast<TMagnetForm&>(shown);
        EXPECT_EQ(form.MagnetEdit->text(), "100");
        EXPECT_EQ(form.JTCalNumber->text(), "350");
        form.MagnetEdit->setText("900");
        form.OKButton->click();
    });
    App->AskMagnet = true;
    App->ChooseMagnet();
    EXPECT_EQ(App->Magnet, 100);
    // The request to ask is used up by showing the form, even when no new strength is confirmed.
    EXPECT_FALSE(App->AskMagnet);
    // The board gets its scale from the strength that was kept: 350 / 100.
    EXPECT_DOUBLE_EQ(Board->MagnetScale(), 3.5);

    // The returned driver is ignored here, since previous already holds the one to restore after
    // both forms.
    SetShellFormDriver([](TShellForm& shown) {
        auto& form = dynamic_cast<TMagnetForm&>(shown);
        form.MagnetEdit->setText("175");
        form.OKButton->click();
    });
    App->ChooseMagnet();
    SetShellFormDriver(previous);
    EXPECT_EQ(App->Magnet, 175);
    // The confirmed strength reaches the board at once, 350 / 175, and the status bar text follows
    // it.
    EXPECT_DOUBLE_EQ(Board->MagnetScale(), 2.0);
    auto* gadget = dynamic_cast<TTextGadget*>(App->StatusBar->GadgetWithId(75));
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(std::string(gadget->GetText()), "Magnet: 175");
}

TEST_F(JawTrackerTest, TheMagnetCommandNeedsACalibrationValue) {
    int forms = 0;
    // Only counts the forms shown. Leaving a form unanswered is enough, because the test does not
    // use its result.
    const TShellFormDriver previous = SetShellFormDriver([&](TShellForm&) { ++forms; });
    App->CalibrationValue = 0;
    App->ChooseMagnet();
    EXPECT_EQ(forms, 0);
    EXPECT_FALSE(acquisitiontest::CommandEnabled(*App, 237));
    App->CalibrationValue = 350;
    EXPECT_TRUE(acquisitiontest::CommandEnabled(*App, 237));
    App->GetMainWindow()->SendMessage(WM_COMMAND, 237, 0);
    SetShellFormDriver(previous);
    EXPECT_EQ(forms, 1);
}

TEST_F(JawTrackerTest, MagnetFormPicture) {
    TMagnetForm form(nullptr, 350);
    // Becomes the text of the edit when the form is shown, so clicking OK without typing already
    // triggers the range error.
    form.Value = 2;
    const TShellFormDriver previous = SetShellFormDriver([&](TShellForm&) {
        form.OKButton->click(); // 2 is out of range: the red error shows
        acquisitiontest::SavePicture(form.GetDialog()->grab().toImage(), "magnet-form.png");
    });
    form.ShowModal();
    SetShellFormDriver(previous);
    // The dialog still exists after ShowModal, so the error can be checked on a second grab.
    const QImage picture = form.GetDialog()->grab().toImage();
    // The red error text lies below the edit.
    EXPECT_TRUE(acquisitiontest::HasColour(picture, QRect(16, 100, 264, 16), [](QColor c) {
        // Limits instead of one exact red, because smoothed text blends into the background at its
        // edges.
        return c.red() > 150 && c.green() < 100 && c.blue() < 100;
    }));
}

// ---- Loopback test --------------------------------------------------------------

TEST_F(JawTrackerTest, TheLoopbackTestPassesOnlyWhenEveryAxisPasses) {
    struct Case {
        std::array<bool, 3> passes;
        std::string result;
    };
    const Case cases[] = {
        {{true, true, true}, "PASS"},
        {{true, false, true}, "FAIL"},
        {{false, false, false}, "FAIL"},
    };
    for (const Case& c : cases) {
        for (int axis = 0; axis < 3; ++axis) {
            // Only the loopback field varies; the axes answer and would zero normally in every
            // case.
            Board->InjectAxis(axis, {true, SimulatedBoard::ZeroOutcome::Zeroes,
                                     c.passes[static_cast<std::size_t>(axis)]});
        }
        // Copied out of the dialog by the driver, because the dialog belongs to the command and is
        // not available here afterwards.
        std::string result;
        PreviousDialogDriver = OWL::SetDialogDriver([&](TDialog& dialog) {
            auto& test = dynamic_cast<EGNTestDialog&>(dialog);
            EXPECT_EQ(test.GetCaption(), std::string("Tarvik Loopback Test"));
            test.CmTest();
            result = test.Result->GetText();
            // CmTest has finished the axes when it returns: the progress text is gone and both
            // buttons work again.
            EXPECT_EQ(test.Status->GetText(), "");
            EXPECT_TRUE(test.TestButton->IsWindowEnabled());
            EXPECT_TRUE(test.OkButton->IsWindowEnabled());
            test.CloseWindow(IDOK);
        });
        App->GetMainWindow()->SendMessage(WM_COMMAND, 135, 0);
        // Restored in each round, so that the next round saves the original driver and not this
        // lambda, whose reference to result ends with the round.
        OWL::SetDialogDriver(PreviousDialogDriver);
        EXPECT_EQ(result, c.result);
    }
}

// A board whose loopback test of one axis looks at the dialog while it runs.
class WatchedBoard : public SimulatedBoard {
public:
    using SimulatedBoard::SimulatedBoard;
    // Takes its snapshot before the base class runs the test, which is the moment when the dialog
    // must show the axis name and be locked.
    int TestAxis(int axis) override {
        if (Dialog) {
            Statuses.push_back(Dialog->Status->GetText());
            Closable.push_back(Dialog->CanClose());
            // Joined with "or", so a recorded false proves that both buttons were disabled.
            ButtonsEnabled.push_back(Dialog->TestButton->IsWindowEnabled() ||
                                     Dialog->OkButton->IsWindowEnabled());
        }
        Tested.push_back(axis);
        return SimulatedBoard::TestAxis(axis);
    }
    // Set after construction, since the dialog itself needs the board first. While it is null,
    // only the axis number is noted.
    EGNTestDialog* Dialog = nullptr;
    std::vector<std::string> Statuses;
    std::vector<bool> Closable;
    std::vector<bool> ButtonsEnabled;
    std::vector<int> Tested;
};

TEST_F(JawTrackerTest, TheLoopbackTestNamesEachAxisTestsAllAndRefusesToClose) {
    WatchedBoard board(&App->WaveTable);
    // The middle axis fails, so finding axis 2 among the tested ones shows that a failure does not
    // end the run early.
    board.InjectAxis(1, {true, SimulatedBoard::ZeroOutcome::Zeroes, false});
    EGNTestDialog dialog(App->GetMainWindow(), &board, EGNTestDialog::kDialogId, App.get());
    board.Dialog = &dialog;
    // Created without a modal loop, so the test can call CmTest itself and no dialog driver is
    // needed.
    dialog.Create();
    dialog.CmTest();
    EXPECT_EQ(board.Tested, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(board.Statuses, (std::vector<std::string>{"Testing Vertical...", "Testing A/P...",
                                                        "Testing Lateral..."}));
    EXPECT_EQ(board.Closable, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(board.ButtonsEnabled, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(dialog.Result->GetText(), "FAIL");
    // The refusal to close lasts only as long as the test runs.
    EXPECT_TRUE(dialog.CanClose());
    const QImage picture = acquisitiontest::SaveWindowPicture(dialog, "loopback-test.png");
    // "FAIL" is drawn in dark ink where the result shows.
    const QRect result = dialog.Result->GetWidget()->geometry();
    EXPECT_TRUE(
        acquisitiontest::HasColour(picture, result, [](QColor c) { return c.lightness() < 80; }));
    dialog.Destroy();
}

TEST_F(JawTrackerTest, LoopbackHelpShowsTopic135) {
    HelpRecorder help;
    App->HelpFile = "calyra.htm";
    EGNTestDialog dialog(App->GetMainWindow(), Board, EGNTestDialog::kDialogId, App.get());
    dialog.HelpFile = App->HelpFile;
    dialog.CmHelp();
    dialog.EvHelp(0, 0);
    // The help button and the help event make one request each; the first is examined for file,
    // command and topic.
    ASSERT_EQ(help.Requests().size(), 2u);
    EXPECT_EQ(help.Requests()[0].File, "calyra.htm");
    EXPECT_EQ(help.Requests()[0].Command, HH_HELP_CONTEXT);
    EXPECT_EQ(help.Requests()[0].Data, 135u);
}

// ---- Service function and scaling ----------------------------------------------------

TEST_F(JawTrackerTest, TheServiceCommandRunsTheBoardsServiceFunction) {
    App->GetMainWindow()->SendMessage(WM_COMMAND, 106, 0);
    EXPECT_EQ(Board->ServiceFunctionRuns(), 1);
}

// Types `text` into `edit` key by key, as the keyboard would.
void Type(QLineEdit* edit, const std::string& text) {
    for (char c : text) {
        // Qt's key codes for letters are those of the capitals, hence toUpper; the event text
        // keeps the character as typed. Backspace has a key code but no text here.
        const int key = c == '\b' ? static_cast<int>(Qt::Key_Backspace)
                                  : static_cast<int>(QChar(c).toUpper().unicode());
        const QString typed = c == '\b' ? QString() : QString(QChar(c));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
        // Delivered straight to the edit and handled before the call returns, so neither focus nor
        // an event loop is needed.
        QCoreApplication::sendEvent(edit, &press);
        QCoreApplication::sendEvent(edit, &release);
    }
}

TEST(JTScalingFormTest, ScaleEditsTakeDigitsPointsAndBackspaceOnly) {
    docviewtest::EnsureQtApp();
    TJTScalingForm form(nullptr, {1, 1, 1, 1, 1, 1});
    QLineEdit* edit = form.Edits[0];
    edit->clear();
    const unsigned beeps = win::MessageBeepCount();
    Type(edit, "1.5");
    EXPECT_EQ(edit->text(), "1.5");
    EXPECT_EQ(win::MessageBeepCount(), beeps);
    // Two refused characters, one beep each, and the text stays as it was.
    Type(edit, "a-");
    EXPECT_EQ(edit->text(), "1.5");
    EXPECT_EQ(win::MessageBeepCount() - beeps, 2u);
    Type(edit, "\b");
    EXPECT_EQ(edit->text(), "1.");
}

TEST_F(JawTrackerTest, TheScalingFormShowsAndReturnsTheSixScales) {
    // Each scale survives being shown with three decimals, such as 1.25 as "1.250", so the exact
    // comparison below holds for the untouched edits.
    App->EGNScale = {1.0, 1.25, 0.5, 2.0, 1.0, 0.75};
    const TShellFormDriver previous = SetShellFormDriver([](TShellForm& shown) {
        auto& form = dynamic_cast<TJTScalingForm&>(shown);
        EXPECT_EQ(form.GetCaption(), "Ondral Scaling");
        EXPECT_EQ(form.Edits[1]->text(), "1.250");
        EXPECT_EQ(form.Edits[5]->text(), "0.750");
        form.Edits[0]->setText("1.1");
        form.Edits[2]->setText("");      // no number: the scale stays
        form.Edits[3]->setText("1.2.3"); // no number either
        const QImage picture = form.GetDialog()->grab().toImage();
        acquisitiontest::SavePicture(picture, "scaling-form.png");
        // The first edit shows its text in dark ink.
        EXPECT_TRUE(acquisitiontest::HasColour(picture,
                                               form.Edits[0]->geometry().adjusted(2, 2, -2, -2),
                                               [](QColor c) { return c.lightness() < 80; }));
        form.OKButton->click();
    });
    App->EditJawTrackerScales();
    SetShellFormDriver(previous);
    // Only the first scale changes. Entries 2 and 3 keep 0.5 and 2.0 because their texts are no
    // numbers, and this does not stop the valid entry from being accepted.
    const std::array<double, 6> expected{1.1, 1.25, 0.5, 2.0, 1.0, 0.75};
    EXPECT_EQ(App->EGNScale, expected);
    // Accepted scales must reach the board as well as the program's own copy.
    EXPECT_EQ(Board->AxisScales(), expected);
}

TEST_F(JawTrackerTest, CancellingTheScalingFormChangesNothing) {
    const TShellFormDriver previous = SetShellFormDriver([](TShellForm& shown) {
        auto& form = dynamic_cast<TJTScalingForm&>(shown);
        form.Edits[0]->setText("9");
        form.CancelButton->click();
    });
    App->EditJawTrackerScales();
    SetShellFormDriver(previous);
    EXPECT_EQ(App->EGNScale[0], 1.0);
    // The board must not have seen the typed 9 either.
    EXPECT_EQ(Board->AxisScales()[0], 1.0);
}

TEST_F(JawTrackerTest, CalibrationPromptPicture) {
    TEGNCalibrationDlg prompt(App->GetMainWindow(), true, App.get());
    // Shown without running it modally, so it needs no answer and no calibration starts.
    prompt.Create();
    const QImage picture = acquisitiontest::SaveWindowPicture(prompt, "calibration-prompt.png");
    EXPECT_TRUE(acquisitiontest::HasColour(picture, prompt.Instruction->GetWidget()->geometry(),
                                           [](QColor c) { return c.lightness() < 80; }));
    EXPECT_EQ(prompt.Instruction->GetText(), "with teeth together.");
    prompt.Destroy();
}

} // namespace

namespace {

// The program chooses the simulated board by the environment or by its
// setting; without either, record mode stays a demonstration.
TEST(AcquisitionBoardChoiceTest, TheEnvironmentGivesRecordModeTheSimulatedBoard) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment{"boardchoice"};
    win::MessageBoxRecorder boxes;
    {
        // The scope lasts for this block only, so the setting can be tested below without it.
        calytest::EnvironmentScope board("CALYRA_ACQUISITION_BOARD", "simulated");
        CALYRAApp app(shelltest::Arguments());
        app.InitInstance();
        ASSERT_TRUE(app.CreateAcquisitionInterface);
        // The interface is made on entering record mode; before that only the means to create it
        // is in place.
        app.EnterRecordMode();
        ASSERT_NE(app.AcquisitionInterface, nullptr);
        EXPECT_NE(dynamic_cast<SimulatedBoard*>(app.AcquisitionInterface.get()), nullptr);
        EXPECT_FALSE(app.DemoMode);
        // The calibration value is filled in along with the board, which lets the magnet command
        // work without further setup.
        EXPECT_EQ(app.CalibrationValue, 350);
    }
    {
        calytest::EnvironmentScope board("CALYRA_ACQUISITION_BOARD", "");
        CALYRAApp app(shelltest::Arguments());
        EXPECT_FALSE(app.CreateAcquisitionInterface);
        app.AcquisitionBoard = "Simulated";
        // Has to run after the setting is changed: it is the step that turns the setting into a
        // way to create the board.
        app.ChooseAcquisitionBoard();
        EXPECT_TRUE(app.CreateAcquisitionInterface);
    }
}

} // namespace
