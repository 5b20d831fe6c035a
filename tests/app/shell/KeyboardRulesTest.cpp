// The global keys: which rule a key meets in which state, and what the
// application's message filter does with the keys, F1 and the context-help
// mode.

#include "app/shell/KeyboardRules.h"

#include "app/shell/CALYRAApp.h"
#include "platform/help/Help.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Keyboard.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using calyra::FindKeyRule;
using calyra::TKeyAction;
using calyra::TKeyPress;
using calyra::TKeyState;

namespace {

// This is the base for the states outside the live modes. Nothing is switched on, so a case adds
// just the fields its rule depends on; the record and review mode cases also start here and set
// Mode to 1 or 2.
TKeyState PatientMenu() {
    return {};
}

// Mode 3 is the live mode of the table. With nothing else set, S gives StartRecording in this
// state, so a case that adds one flag and expects None shows that this flag blocks the recording.
TKeyState LiveMode() {
    TKeyState state;
    state.Mode = 3;
    return state;
}

// Both flags are on because Space needs ZQV mode together with the live trace. Cases that clear
// LiveTrace tell the rules apart: V still saves without it, while Space gives None.
TKeyState ZQVLive() {
    TKeyState state = LiveMode();
    state.ZQVMode = true;
    state.LiveTrace = true;
    return state;
}

// The caller has to say whether the program is acquiring, because the rules split on it: C gives
// MarkClosePosition with `acquiring` true and None with it false. `zqv` likewise turns S from None
// into EditShimbashiMeasurements.
TKeyState BiteRegistration(bool acquiring, bool zqv = false) {
    TKeyState state = LiveMode();
    state.BiteRegistration = true;
    state.Acquiring = acquiring;
    state.ZQVMode = zqv;
    return state;
}

// The state is taken by value, so `change` edits a copy and the result can stand directly in a row
// of the constant table. With(LiveMode(), ...) setting Acquiring, for instance, yields Mode 3 plus
// Acquiring.
template <class F> TKeyState With(TKeyState state, F change) {
    change(state);
    return state;
}

// The three flags after the key are control, alt and shift, in that order. All are bool, so a
// swapped pair would still compile and would quietly test another key combination.
TKeyPress Key(UINT key) {
    return {key, false, false, false};
}
TKeyPress Ctrl(UINT key) {
    return {key, true, false, false};
}
TKeyPress CtrlAlt(UINT key) {
    return {key, true, true, false};
}
TKeyPress Shift(UINT key) {
    return {key, false, false, true};
}

// The rows are filled by position, so the order of the fields matters. `what` takes no part in the
// check; it names the row when the check fails.
struct RuleCase {
    const char* what;
    TKeyState state;
    TKeyPress press;
    TKeyAction action;
};

// FindKeyRule is called here with plain values, without a window or a running application. Where
// two rules fit, the rows fix which one wins: Esc in bite registration gives LeaveHelpCursor while
// the help mode is on, and StopBiteRegistration otherwise.
TEST(KeyboardRulesTest, EachKeyMeetsTheFirstRuleThatFitsItsState) {
    // A function key does not stand for the same letter in all states. F4 and S both start the
    // recording in a live mode, but in bite registration F4 sets the target point as T does, while
    // S gives None. Change an alias with both groups of rows in view.
    const std::vector<RuleCase> cases = {
        // Help.
        {"F1 shows the index", PatientMenu(), Key(VK_F1), TKeyAction::HelpIndex},
        {"Ctrl+F1 is F1", LiveMode(), Ctrl(VK_F1), TKeyAction::HelpIndex},
        {"Shift+F1 starts the help mode", LiveMode(), Shift(VK_F1), TKeyAction::HelpCursor},
        {"F1 in bite registration is still help", BiteRegistration(true), Key(VK_F1),
         TKeyAction::HelpIndex},
        {"Esc leaves the help mode",
         With(PatientMenu(), [](TKeyState& s) { s.HelpCursorMode = true; }), Key(VK_ESCAPE),
         TKeyAction::LeaveHelpCursor},
        {"Esc outside the help mode", PatientMenu(), Key(VK_ESCAPE), TKeyAction::None},
        // Keys of every mode.
        {"Ctrl+I pastes with a patient",
         With(PatientMenu(), [](TKeyState& s) { s.PatientSelected = true; }), Ctrl('I'),
         TKeyAction::PasteImage},
        {"Ctrl+keypad 9 pastes too",
         With(PatientMenu(), [](TKeyState& s) { s.PatientSelected = true; }), Ctrl(0x69),
         TKeyAction::PasteImage},
        {"Ctrl+I without a patient", PatientMenu(), Ctrl('I'), TKeyAction::None},
        {"Ctrl+Alt+K discards all", PatientMenu(), CtrlAlt('K'), TKeyAction::DiscardAll},
        {"Ctrl+Alt+keypad + discards all", With(PatientMenu(), [](TKeyState& s) { s.Mode = 2; }),
         CtrlAlt(VK_ADD), TKeyAction::DiscardAll},
        {"Ctrl+Alt+K in a live mode does nothing", LiveMode(), CtrlAlt('K'), TKeyAction::None},
        {"Ctrl+K alone is no discard", PatientMenu(), Ctrl('K'), TKeyAction::None},
        {"Ctrl+P prints", LiveMode(), Ctrl('P'), TKeyAction::Print},
        {"P alone", PatientMenu(), Key('P'), TKeyAction::None},
        {"Ctrl+W opens the wizard", PatientMenu(), Ctrl('W'), TKeyAction::DatabaseWizard},
        {"Ctrl+F8 opens the wizard", PatientMenu(), Ctrl(VK_F8), TKeyAction::DatabaseWizard},
        {"Ctrl+W in review mode", With(PatientMenu(), [](TKeyState& s) { s.Mode = 2; }), Ctrl('W'),
         TKeyAction::None},
        {"F12 opens the game", PatientMenu(), Key(VK_F12), TKeyAction::Game},
        {"F12 in record mode", With(PatientMenu(), [](TKeyState& s) { s.Mode = 1; }), Key(VK_F12),
         TKeyAction::None},
        // Live modes without bite registration.
        {"S in an edit box is typed", With(LiveMode(), [](TKeyState& s) { s.FocusInEdit = true; }),
         Key('S'), TKeyAction::LeaveToWindow},
        {"F9 in an edit box is typed", With(LiveMode(), [](TKeyState& s) { s.FocusInEdit = true; }),
         Key(VK_F9), TKeyAction::LeaveToWindow},
        {"Ctrl+P in an edit box still prints",
         With(LiveMode(), [](TKeyState& s) { s.FocusInEdit = true; }), Ctrl('P'),
         TKeyAction::Print},
        {"F8 previous preset", LiveMode(), Key(VK_F8), TKeyAction::PreviousPreset},
        {"F9 next preset", LiveMode(), Key(VK_F9), TKeyAction::NextPreset},
        {"S starts the recording", LiveMode(), Key('S'), TKeyAction::StartRecording},
        {"F4 starts the recording", LiveMode(), Key(VK_F4), TKeyAction::StartRecording},
        {"S while streaming", With(LiveMode(), [](TKeyState& s) { s.Acquiring = true; }), Key('S'),
         TKeyAction::None},
        {"S with a recording window",
         With(LiveMode(), [](TKeyState& s) { s.RecordingWindow = true; }), Key('S'),
         TKeyAction::None},
        {"S with the T-Scan link", With(LiveMode(), [](TKeyState& s) { s.LinkKind = 1; }), Key('S'),
         TKeyAction::None},
        {"S during 3D calibration", With(LiveMode(), [](TKeyState& s) { s.Calibrating3D = true; }),
         Key('S'), TKeyAction::None},
        {"S during the demonstration",
         With(LiveMode(), [](TKeyState& s) { s.Demonstration = true; }), Key('S'),
         TKeyAction::None},
        {"S outside a live mode", With(PatientMenu(), [](TKeyState& s) { s.Mode = 1; }), Key('S'),
         TKeyAction::None},
        {"V saves in ZQV mode", With(ZQVLive(), [](TKeyState& s) { s.LiveTrace = false; }),
         Key('V'), TKeyAction::Save},
        {"F7 saves in ZQV mode", ZQVLive(), Key(VK_F7), TKeyAction::Save},
        {"V outside ZQV mode", LiveMode(), Key('V'), TKeyAction::None},
        {"Space recalibrates the live trace", ZQVLive(), Key(VK_SPACE),
         TKeyAction::RecalibrateAndRestart},
        {"keypad + recalibrates", ZQVLive(), Key(VK_ADD), TKeyAction::RecalibrateAndRestart},
        {"Space without the live trace", With(ZQVLive(), [](TKeyState& s) { s.LiveTrace = false; }),
         Key(VK_SPACE), TKeyAction::None},
        {"C restarts keeping the zero", ZQVLive(), Key('C'), TKeyAction::RestartKeepingZero},
        {"keypad 3 restarts keeping the zero", ZQVLive(), Key(0x63),
         TKeyAction::RestartKeepingZero},
        // Bite registration.
        {"Esc stops bite registration", BiteRegistration(false), Key(VK_ESCAPE),
         TKeyAction::StopBiteRegistration},
        {"Esc in the help mode leaves it first",
         With(BiteRegistration(false), [](TKeyState& s) { s.HelpCursorMode = true; }),
         Key(VK_ESCAPE), TKeyAction::LeaveHelpCursor},
        {"Space calibrates", BiteRegistration(false), Key(VK_SPACE), TKeyAction::RunEGNCalibration},
        {"keypad - refreshes", BiteRegistration(false), Key(VK_SUBTRACT),
         TKeyAction::RefreshBiteRegView},
        {"F4 sets the target", BiteRegistration(false), Key(VK_F4),
         TKeyAction::SetBiteRegTargetPoint},
        {"F5 marks the user position", BiteRegistration(false), Key(VK_F5),
         TKeyAction::MarkUserPosition},
        {"R refreshes", BiteRegistration(false), Key('R'), TKeyAction::RefreshBiteRegView},
        {"F3 counts as R", BiteRegistration(false), Key(VK_F3), TKeyAction::RefreshBiteRegView},
        {"T sets the target", BiteRegistration(false), Key('T'), TKeyAction::SetBiteRegTargetPoint},
        {"S does not record during bite registration", BiteRegistration(false), Key('S'),
         TKeyAction::None},
        {"S edits the Shimbashi numbers in ZQV mode", BiteRegistration(false, true), Key('S'),
         TKeyAction::EditShimbashiMeasurements},
        {"G toggles the golden vertical in ZQV mode", BiteRegistration(false, true), Key('G'),
         TKeyAction::ToggleZQVGoldenVertical},
        {"G outside ZQV mode", BiteRegistration(true), Key('G'), TKeyAction::None},
        {"F7 counts as V and saves in ZQV mode", BiteRegistration(false, true), Key(VK_F7),
         TKeyAction::Save},
        {"C marks the close position while acquiring", BiteRegistration(true), Key('C'),
         TKeyAction::MarkClosePosition},
        {"keypad 3 counts as C", BiteRegistration(true), Key(0x63), TKeyAction::MarkClosePosition},
        {"C without acquiring", BiteRegistration(false), Key('C'), TKeyAction::None},
        {"O marks open", BiteRegistration(true), Key('O'), TKeyAction::MarkOpenPosition},
        {"F marks forward", BiteRegistration(true), Key('F'), TKeyAction::MarkForwardPosition},
        {"K marks the ZQV position", BiteRegistration(true), Key('K'), TKeyAction::MarkZQVPosition},
        {"Ctrl+K edits the ZQV markers", BiteRegistration(true), Ctrl('K'),
         TKeyAction::EditZQVMarkers},
        {"E marks the edge position", BiteRegistration(true), Key('E'),
         TKeyAction::MarkZQVEdgePosition},
        {"Ctrl+E zeroes to the edge", BiteRegistration(true), Ctrl('E'),
         TKeyAction::ZeroToZQVEdgePosition},
        {"M marks the user position", BiteRegistration(true), Key('M'),
         TKeyAction::MarkUserPosition},
        {"Z is no pause in bite registration", BiteRegistration(true), Key('Z'), TKeyAction::None},
        // Pauses.
        {"Z deletes the last pause while acquiring",
         With(LiveMode(), [](TKeyState& s) { s.Acquiring = true; }), Key('Z'),
         TKeyAction::DeleteLastPause},
        {"F11 counts as Z", With(LiveMode(), [](TKeyState& s) { s.Acquiring = true; }), Key(VK_F11),
         TKeyAction::DeleteLastPause},
        {"Z in an edit box is typed",
         With(LiveMode(),
              [](TKeyState& s) {
                  // Acquiring alone would make Z delete the last pause, as the first row of this
                  // group shows. The focus in the edit box is what turns the result into
                  // LeaveToWindow.
                  s.Acquiring = true;
                  s.FocusInEdit = true;
              }),
         Key('Z'), TKeyAction::LeaveToWindow},
        {"Z without acquiring", LiveMode(), Key('Z'), TKeyAction::None},
        {"Z typed into an edit box in record mode while the monitor acquires",
         With(PatientMenu(),
              [](TKeyState& s) {
                  // Mode 1 is not a live mode, so the result is None and not LeaveToWindow. The
                  // row still matters: Acquiring is on, and without regard to the focus Z would
                  // delete a pause while the user is typing.
                  s.Mode = 1;
                  s.Acquiring = true;
                  s.FocusInEdit = true;
              }),
         Key('Z'), TKeyAction::None},
    };
    // EXPECT_EQ lets the loop go on after a failing row, so one run reports all rows that are
    // wrong.
    for (const RuleCase& c : cases) {
        EXPECT_EQ(FindKeyRule(c.state, c.press), c.action) << c.what;
    }
}

// The application's message filter on a started program.
class KeyFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before any widget is made, so this comes ahead of the
        // program's start.
        docviewtest::EnsureQtApp();
        // The trace has to be written before the application is built, because its path is handed
        // over as a program argument.
        const auto trace = docviewtest::WriteTestTrace("key-filter");
        app_ = std::make_unique<CALYRAApp>(shelltest::Arguments({trace.string()}));
        app_->InitInstance();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so Press and the tests can
        // use the main window without checking it again.
        ASSERT_NE(app_->GetMainWindow(), nullptr);
        // A fixed path gives the F1 test a known value to compare with the File of the recorded
        // request.
        app_->HelpFile = "/opt/calyra/help/calyra.htm";
    }
    void TearDown() override {
        // The key states are recorded through a free function and do not belong to the fixture.
        // The test of the posted commands ends with F1 still down and relies on this call;
        // otherwise the key would stay down for the next test.
        ReleaseModifiers();
        // The cursor is put back as well, so a test that stops halfway in the help mode does not
        // leave its cursor behind.
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        // From here on app_ is null. A derived TearDown that still needs the application must do
        // its work before calling this one.
        app_.reset();
    }

    // The message goes straight to the filter, without an event loop. True means that the filter
    // took the key, false that it goes on to the windows. The message carries no modifiers, so a
    // test records Shift, Ctrl or Alt as down beforehand; the 1 is the repeat count in lParam.
    bool Press(UINT key, UINT message = WM_KEYDOWN) {
        MSG msg{app_->GetMainWindow()->GetHandle(), message, key, 1, 0, {}};
        return app_->ProcessAppMsg(msg);
    }
    // F1 is released along with the modifiers although it is not one, because a held F1 makes
    // commands show their help topic instead of running.
    static void ReleaseModifiers() {
        for (UINT key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_F1}) {
            win::detail::RecordKeyEvent(key, false);
        }
    }

    // Members are destroyed in reverse order, so the environment and the two recorders, declared
    // ahead of app_, outlive the application.
    shelltest::ProgramEnvironment environment_{"key-filter"};
    win::MessageBoxRecorder boxes_;
    HelpRecorder help_;
    std::unique_ptr<CALYRAApp> app_;
};

TEST_F(KeyFilterTest, F1ShowsTheIndexAndShiftF1TheHelpModeWhichEscLeaves) {
    EXPECT_TRUE(Press(VK_F1));
    ASSERT_EQ(help_.Requests().size(), 1u);
    EXPECT_EQ(help_.Requests()[0].File, app_->HelpFile);
    EXPECT_EQ(help_.Requests()[0].Command, HH_DISPLAY_INDEX);
    EXPECT_EQ(help_.Requests()[0].Data, 0u);
    // Plain F1 must leave the help mode off, or the next command would show its topic instead of
    // running.
    EXPECT_FALSE(app_->HelpCursorMode);

    // Shift is recorded as down first, which is what makes the same Press(VK_F1) start the help
    // mode this time.
    win::detail::RecordKeyEvent(VK_SHIFT, true);
    EXPECT_TRUE(Press(VK_F1));
    ReleaseModifiers();
    EXPECT_TRUE(app_->HelpCursorMode);
    // 32651 is the Win32 number of IDC_HELP, the arrow with the question mark.
    EXPECT_EQ(win::CursorId(GetCursor()), 32651);
    // The count is still the 1 from the plain F1: starting the help mode asks for no topic by
    // itself.
    EXPECT_EQ(help_.Requests().size(), 1u);

    EXPECT_TRUE(Press(VK_ESCAPE));
    EXPECT_FALSE(app_->HelpCursorMode);
    // 32512 is IDC_ARROW, so leaving the mode also restores the normal cursor.
    EXPECT_EQ(win::CursorId(GetCursor()), 32512);
    // Esc outside the help mode is the windows'.
    EXPECT_FALSE(Press(VK_ESCAPE));
}

TEST_F(KeyFilterTest, ACommandChosenInTheHelpModeShowsItsTopicInsteadOfRunning) {
    app_->MovieFolder.clear();
    // Command 7007 is a second way into the help mode besides Shift+F1, as the next check
    // confirms.
    app_->RouteCommand(7007);
    ASSERT_TRUE(app_->HelpCursorMode);
    // A menu's command passes the filter first: "Help &Desk".
    MSG command{app_->GetMainWindow()->GetHandle(), WM_COMMAND, 7009, 0, 0, {}};
    // True keeps the command from running. Its id, 7009 in wParam, comes back below as the Data of
    // the help request.
    EXPECT_TRUE(app_->ProcessAppMsg(command));
    ASSERT_EQ(help_.Requests().size(), 1u);
    EXPECT_EQ(help_.Requests()[0].Command, HH_HELP_CONTEXT);
    EXPECT_EQ(help_.Requests()[0].Data, 7009u);
    // The help mode lasts for one command: showing the topic switches it off and brings back the
    // arrow.
    EXPECT_FALSE(app_->HelpCursorMode);
    EXPECT_EQ(win::CursorId(GetCursor()), 32512);
    // The next command runs as usual.
    EXPECT_FALSE(app_->ProcessAppMsg(command));
}

TEST_F(KeyFilterTest, F1OnAHighlightedMenuItemShowsThatCommandsTopic) {
    // The cast gives null if the main window is not a QMainWindow, and the menu bar below is
    // reached through it.
    auto* frame = qobject_cast<QMainWindow*>(app_->GetMainWindow()->GetWidget());
    ASSERT_NE(frame, nullptr);
    QMenu* helpMenu = nullptr;
    // An action's text keeps its mnemonic mark, so the search has to be for "&Help" and not
    // "Help".
    for (QAction* action : frame->menuBar()->actions()) {
        if (action->text() == "&Help") {
            helpMenu = action->menu();
        }
    }
    ASSERT_NE(helpMenu, nullptr);
    // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
    // Processing the events lets it come up.
    helpMenu->popup(QPoint(0, 0));
    QCoreApplication::processEvents();
    QAction* contents = nullptr;
    for (QAction* action : helpMenu->actions()) {
        if (action->text() == "&Contents") {
            contents = action;
        }
    }
    ASSERT_NE(contents, nullptr);
    // This highlights the item without triggering it, which is the state F1 has to recognise.
    helpMenu->setActiveAction(contents);
    ASSERT_EQ(QApplication::activePopupWidget(), helpMenu);

    // The message is addressed to the main window although a menu is open, so the filter has to
    // find the highlighted item by itself.
    EXPECT_TRUE(Press(VK_F1));
    // The item's topic, not the contents themselves, and the menu closed.
    ASSERT_EQ(help_.Requests().size(), 1u);
    EXPECT_EQ(help_.Requests()[0].Command, HH_HELP_CONTEXT);
    EXPECT_EQ(help_.Requests()[0].Data, 7001u);
    EXPECT_FALSE(app_->HelpCursorMode);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(KeyFilterTest, CtrlPCtrlWAndCtrlAltKPostTheirCommandsToTheMainWindow) {
    // The posted commands pass the filter too; caught there in the help mode.
    win::detail::RecordKeyEvent(VK_CONTROL, true);
    // True says that the key was taken, not that its command has run: the command is only posted
    // and waits until the events are processed below. Ctrl stays down for all three keys.
    EXPECT_TRUE(Press('P'));
    EXPECT_TRUE(Press('W')); // the database wizard, while no patient is open
    // Alt joins the Ctrl that is still held, which makes the next key Ctrl+Alt+K. It comes as
    // WM_SYSKEYDOWN, so the filter must apply the rules to system keys as well.
    win::detail::RecordKeyEvent(VK_MENU, true);
    EXPECT_TRUE(Press('K', WM_SYSKEYDOWN));
    ReleaseModifiers();
    // With F1 held down each command shows its topic instead of running.
    win::detail::RecordKeyEvent(VK_F1, true);
    // The three posted commands are delivered here, with F1 recorded as down.
    QCoreApplication::processEvents();
    std::vector<DWORD_PTR> topics;
    for (const HelpRequest& request : help_.Requests()) {
        topics.push_back(request.Data);
    }
    // Comparing the whole vector checks the order and the number of the commands too: 24337 from
    // P, 128 from W and 245 from K. A lost or doubled command would fail.
    EXPECT_EQ(topics, (std::vector<DWORD_PTR>{24337u, 128u, 245u}));
}

TEST_F(KeyFilterTest, KeysWhoseActionsAreNotBuiltGoOnToTheWindows) {
    // Alt with a letter is a system key (menu mnemonics).
    win::detail::RecordKeyEvent(VK_MENU, true);
    // Print needs Ctrl. With Alt alone the filter returns false, and the message goes on to the
    // windows.
    EXPECT_FALSE(Press('P', WM_SYSKEYDOWN));
    ReleaseModifiers();
    EXPECT_TRUE(help_.Requests().empty());
}

// Real key presses through the application's event path: a key typed into
// a text box, a modal dialog or an open menu is theirs, never a global key.

// Counts the key presses that reach a widget.
class KeyPressCounter : public QObject {
public:
    // Returning false lets the event go on to the widget, so counting does not change what the key
    // does. A key taken earlier in the application's event path does not arrive here and is not
    // counted.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            ++Presses;
        }
        return false;
    }
    int Presses = 0;
};

// A top-level window (a modal dialog when asked) holding `control`, shown
// and active with the focus on the control.
class ControlWindow {
public:
    // Adding the control to the layout makes it a child of Window, which then deletes it. Callers
    // pass a fresh widget and must not delete it or use it in a second window.
    ControlWindow(QWidget* control, bool modal) : Control(control) {
        auto* layout = new QVBoxLayout(&Window);
        layout->addWidget(control);
        if (modal) {
            // Qt applies a change of modality when a window is shown, so this has to come before
            // show().
            Window.setWindowModality(Qt::ApplicationModal);
        }
        Window.show();
        Window.activateWindow();
        // The focus counts for the application only once the window is active, hence the wait. The
        // check is an EXPECT because the ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        control->setFocus();
        QCoreApplication::processEvents();
    }
    // The widget that has the focus inside the control.
    QWidget* Focus() const {
        // focusWidget() is null when no window of the application has the focus; the control
        // itself then serves as the target of the key.
        return QApplication::focusWidget() ? QApplication::focusWidget() : Control;
    }

    QDialog Window;
    // Not owned here: it goes when Window is destroyed.
    QWidget* Control;
};

// The state of the program when the key comes.
struct ProgramState {
    // The defaults describe a live mode that is not yet sampling, so a plain ProgramState is the
    // state in which S starts a recording.
    int Mode = 3;
    bool Acquiring = false; // the live EMG monitor samples
};

// `control` is a factory and not a widget, because the window of a case deletes its control.
// `reachesControl` says whether the widget gets the key press; false means that a global rule took
// it.
struct TypingCase {
    const char* what;
    ProgramState state;
    std::function<QWidget*()> control;
    bool modal;
    Qt::Key key;
    bool reachesControl;
};

// The started program is the same as in the base class, but the keys are sent to Qt widgets and
// not handed to ProcessAppMsg, so the way from a Qt event to the rules is tested as well.
class KeyEventPathTest : public KeyFilterTest {
protected:
    // The fields are written directly: no live mode is entered and no monitor is started. The
    // rules see just the state that the case asks for.
    void Enter(const ProgramState& state) {
        app_->Mode = state.Mode;
        app_->LiveEMGRunning = state.Acquiring;
    }
    // The fields are reset first because the base class destroys the application. In the other
    // order app_ would already be null here.
    void TearDown() override {
        app_->Mode = 0;
        app_->LiveEMGRunning = false;
        KeyFilterTest::TearDown();
    }
};

TEST_F(KeyEventPathTest, KeysTypedIntoTextBoxesAndDialogsReachThemAndOthersMeetTheRules) {
    const ProgramState live;
    const ProgramState recordModeAcquiring{1, true};
    auto lineEdit = [] { return new QLineEdit; };
    auto editableCombo = [] {
        auto* combo = new QComboBox;
        combo->setEditable(true);
        return combo;
    };
    auto button = [] { return new QPushButton("OK"); };
    // Pairs of rows differ in one thing. The same button in the same state gets S when its window
    // is modal and loses it when it is not, and a combo box gets S when it is editable and loses
    // it otherwise.
    const std::vector<TypingCase> cases = {
        {"S in a line edit in a live mode", live, lineEdit, false, Qt::Key_S, true},
        {"S in a multi-line edit", live, [] { return new QTextEdit; }, false, Qt::Key_S, true},
        {"S in a plain-text edit", live, [] { return new QPlainTextEdit; }, false, Qt::Key_S, true},
        {"S in an editable combo box", live, editableCombo, false, Qt::Key_S, true},
        {"S in a spin box", live, [] { return new QSpinBox; }, false, Qt::Key_S, true},
        {"F9 in a line edit does not step the preset", live, lineEdit, false, Qt::Key_F9, true},
        {"Z in a line edit while the monitor acquires", recordModeAcquiring, lineEdit, false,
         Qt::Key_Z, true},
        {"S on a button of a modal dialog", live, button, true, Qt::Key_S, true},
        {"Z on a button of a modal dialog while acquiring", recordModeAcquiring, button, true,
         Qt::Key_Z, true},
        // The rules still hold outside text boxes and dialogs.
        {"S on a button of a window starts the recording", live, button, false, Qt::Key_S, false},
        {"Z on a button deletes the last pause while acquiring", recordModeAcquiring, button, false,
         Qt::Key_Z, false},
        {"S in a non-editable combo box", live, [] { return new QComboBox; }, false, Qt::Key_S,
         false},
    };
    for (const TypingCase& c : cases) {
        Enter(c.state);
        // The window lives for one pass of the loop, so a modal dialog is gone before the next
        // case opens its own window.
        ControlWindow window(c.control(), c.modal);
        KeyPressCounter counter;
        QWidget* focus = window.Focus();
        // The counter is installed after the window is up and focused, so it sees nothing but the
        // key sent next.
        focus->installEventFilter(&counter);
        // keyClick sends a press and a release; the counter looks at the press alone, so a key
        // that arrives counts once.
        QTest::keyClick(focus, c.key);
        focus->removeEventFilter(&counter);
        EXPECT_EQ(counter.Presses, c.reachesControl ? 1 : 0) << c.what;
    }
}

TEST_F(KeyEventPathTest, ACommentTypedIntoAModalFormKeepsEveryLetter) {
    // A recording armed and the monitor sampling: S and Z are global keys.
    Enter({3, false});
    auto* comment = new QLineEdit;
    ControlWindow form(comment, true);
    QTest::keyClicks(comment, "first session");
    // The text has four letters s, and in this state S would start a recording. A letter taken by
    // the rules would be missing from the result.
    EXPECT_EQ(comment->text(), "first session");

    // Now Z is the key at risk, since it deletes the last pause while the monitor samples. The
    // sentence uses the whole alphabet, so the other letters are tested with it.
    Enter({1, true});
    comment->clear();
    QTest::keyClicks(comment, "the quick brown fox jumps over the lazy dog");
    EXPECT_EQ(comment->text(), "the quick brown fox jumps over the lazy dog");
}

TEST_F(KeyEventPathTest, AKeyThatDrivesAnOpenMenuIsTheMenus) {
    Enter({3, false});
    QMenu menu;
    // The ampersand makes S the key of this item, the same key that would start a recording in the
    // state set above.
    QAction* save = menu.addAction("&Save");
    int saved = 0;
    QObject::connect(save, &QAction::triggered, [&saved] { ++saved; });
    menu.popup(QPoint(10, 10));
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    // The key goes to the menu as a real press. Had the global rule taken it, the item would not
    // be triggered and `saved` would stay 0.
    QTest::keyClick(&menu, Qt::Key_S);
    QCoreApplication::processEvents();
    EXPECT_EQ(saved, 1);
}

} // namespace
