// The global keys and the context help of the application's message
// filter, and the rules that decide what a key does.

#include "app/shell/KeyboardRules.h"

#include "app/shell/CALYRAApp.h"
#include "platform/help/Help.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/Frame.h"
#include "platform/owl/KeyTargets.h"
#include "platform/owl/Keyboard.h"
#include "platform/owl/Menu.h"
#include "platform/win/Focus.h"

#include <cstring>

namespace calyra {

namespace {

// The C library's toupper on the key code: 0x61-0x7A (keypad and function
// keys among them) compare as the letters 0x41-0x5A.
UINT Upper(UINT key) {
    return key >= 0x61 && key <= 0x7A ? key - 0x20 : key;
}

// The keys of a running bite registration, rules in order; None when the
// key is not one of them.
TKeyAction BiteRegistrationKey(const TKeyState& state, const TKeyPress& press) {
    switch (press.Key) {
    case VK_ESCAPE:
        return TKeyAction::StopBiteRegistration;
    case VK_SPACE:
    case VK_ADD:
        return TKeyAction::RunEGNCalibration;
    case VK_SUBTRACT:
        return TKeyAction::RefreshBiteRegView;
    case VK_F4:
        return TKeyAction::SetBiteRegTargetPoint;
    case VK_F5:
        return TKeyAction::MarkUserPosition;
    default:
        break;
    }
    const UINT key = Upper(press.Key);
    if (key == 'R') {
        return TKeyAction::RefreshBiteRegView;
    }
    if (key == 'T') {
        return TKeyAction::SetBiteRegTargetPoint;
    }
    if (state.ZQVMode) {
        switch (key) {
        case 'G':
            return TKeyAction::ToggleZQVGoldenVertical;
        case 'S':
            return TKeyAction::EditShimbashiMeasurements;
        case 'V':
            return TKeyAction::Save;
        default:
            break;
        }
    }
    if (!state.Acquiring) {
        return TKeyAction::None;
    }
    switch (key) {
    case 'C':
        return TKeyAction::MarkClosePosition;
    case 'O':
        return TKeyAction::MarkOpenPosition;
    case 'F':
        return TKeyAction::MarkForwardPosition;
    case 'K':
        return press.Ctrl ? TKeyAction::EditZQVMarkers : TKeyAction::MarkZQVPosition;
    case 'E':
        return press.Ctrl ? TKeyAction::ZeroToZQVEdgePosition : TKeyAction::MarkZQVEdgePosition;
    case 'M':
        return TKeyAction::MarkUserPosition;
    default:
        return TKeyAction::None;
    }
}

// The keys of a live mode without bite registration.
TKeyAction LiveModeKey(const TKeyState& state, const TKeyPress& press) {
    const UINT key = press.Key;
    if (state.FocusInEdit) {
        return TKeyAction::LeaveToWindow;
    }
    if (key == VK_F8) {
        return TKeyAction::PreviousPreset;
    }
    if (key == VK_F9) {
        return TKeyAction::NextPreset;
    }
    const bool idle = !state.Acquiring && state.LinkKind == 0;
    if (idle && !state.RecordingWindow && !state.Calibrating3D && !state.Demonstration &&
        (key == 'S' || key == VK_F4)) {
        return TKeyAction::StartRecording;
    }
    if (state.ZQVMode && idle && (key == 'V' || key == VK_F7)) {
        return TKeyAction::Save;
    }
    if (state.ZQVMode && state.LiveTrace && (key == VK_SPACE || key == VK_ADD)) {
        return TKeyAction::RecalibrateAndRestart;
    }
    if (state.ZQVMode && state.LiveTrace && (key == 'C' || key == VK_NUMPAD0 + 3)) {
        return TKeyAction::RestartKeepingZero;
    }
    return TKeyAction::None;
}

} // namespace

TKeyAction FindKeyRule(const TKeyState& state, const TKeyPress& press) {
    const UINT key = press.Key;
    if (key == VK_F1) {
        return press.Shift ? TKeyAction::HelpCursor : TKeyAction::HelpIndex;
    }
    if (state.HelpCursorMode && key == VK_ESCAPE) {
        return TKeyAction::LeaveHelpCursor;
    }
    if (state.PatientSelected && press.Ctrl && (key == 'I' || key == VK_NUMPAD0 + 9)) {
        return TKeyAction::PasteImage;
    }
    if (state.Mode != 3 && press.Ctrl && press.Alt && (key == 'K' || key == VK_ADD)) {
        return TKeyAction::DiscardAll;
    }
    if (press.Ctrl && key == 'P') {
        return TKeyAction::Print;
    }
    if (state.Mode == 0 && press.Ctrl && (key == 'W' || key == VK_F8)) {
        return TKeyAction::DatabaseWizard;
    }
    if (state.Mode == 0 && key == VK_F12) {
        return TKeyAction::Game;
    }
    if (state.BiteRegistration) {
        return BiteRegistrationKey(state, press);
    }
    if (state.Mode == 3) {
        if (const TKeyAction action = LiveModeKey(state, press); action != TKeyAction::None) {
            return action;
        }
    }
    // A Z typed into an edit box is a letter of its text.
    if (state.Acquiring && !state.FocusInEdit && Upper(key) == 'Z') {
        return TKeyAction::DeleteLastPause;
    }
    return TKeyAction::None;
}

} // namespace calyra

namespace {

// The system menu's item that keeps the main window above the others.
constexpr UINT kCmStayOnTop = 239;

bool KeyDown(int virtKey) {
    return GetKeyState(virtKey) < 0;
}

// Whether the keyboard focus is in an edit box: an edit window of ours or
// any text-entry control (one-line or multi-line edit, editable combo box,
// spin box).
bool FocusInEdit() {
    if (OWL::FocusInTextEntry()) {
        return true;
    }
    OWL::TWindow* focus = OWL::TWindow::FromHandle(::GetFocus());
    return focus && std::strcmp(focus->GetClassName(), "EDIT") == 0;
}

// Keys that never reach the key rules: those typed into a modal dialog,
// form or message box (it runs its own message loop), and those that drive
// an open menu. F1 in an open menu still shows the highlighted item's
// topic.
bool KeyTakenBeforeRules(UINT key) {
    if (OWL::ModalLoopActive()) {
        return true;
    }
    return OWL::MenuHasKeyboard() && key != VK_F1;
}

} // namespace

bool CALYRAApp::ProcessShellMessage(MSG& msg) {
    switch (msg.message) {
    case WM_COMMAND:
        // A command chosen in the context-help mode, or with F1 held down,
        // shows its help topic instead of being carried out.
        if (HelpCursorMode || KeyDown(VK_F1)) {
            const UINT id = LOWORD(msg.wParam);
            LeaveHelpCursorMode();
            RH_ShowHelp(GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr,
                        ActiveHelpFile().c_str(), HH_HELP_CONTEXT, id);
            return true;
        }
        return false;
    case WM_SYSCOMMAND:
        if (msg.wParam == kCmStayOnTop) {
            CmStayOnTop();
            return true;
        }
        return false;
    case WM_KEYDOWN:
        return !KeyTakenBeforeRules(static_cast<UINT>(msg.wParam)) &&
               ProcessKeyDown(static_cast<UINT>(msg.wParam));
    case WM_SYSKEYDOWN:
        // A key pressed with Ctrl and Alt is an ordinary key press (only
        // Alt alone makes it a system key, a menu's mnemonic).
        if (!KeyDown(VK_CONTROL)) {
            return OpenMenuFromRecordingStrip(msg);
        }
        return !KeyTakenBeforeRules(static_cast<UINT>(msg.wParam)) && ProcessKeyDown(static_cast<UINT>(msg.wParam));
    default:
        return false;
    }
}

bool CALYRAApp::ProcessKeyDown(UINT key) {
    calyra::TKeyState state;
    state.Mode = Mode;
    state.ZQVMode = ZQVMode;
    state.PatientSelected = PatientSelected;
    state.HelpCursorMode = HelpCursorMode && HelpCursor;
    // The live modes say they run through their timer slots.
    state.BiteRegistration = static_cast<bool>(LiveModeTicks[lmBiteRegistration]);
    state.Calibrating3D = static_cast<bool>(LiveModeTicks[lm3DCalibration]);
    state.Demonstration = static_cast<bool>(LiveModeTicks[lmSkullAnimation]);
    state.Acquiring = IsAcquiring();
    // Space and C restart a paused recording of ZQV mode.
    state.LiveTrace = RealTimeRunning && Paused;
    state.RecordingWindow = RecordStatusDialog != nullptr;
    state.LinkKind = TScanLinkKind;
    state.FocusInEdit = FocusInEdit();
    const calyra::TKeyPress press{key, KeyDown(VK_CONTROL), KeyDown(VK_MENU), KeyDown(VK_SHIFT)};

    switch (calyra::FindKeyRule(state, press)) {
    case calyra::TKeyAction::HelpCursor:
        EnterHelpCursorMode();
        return true;
    case calyra::TKeyAction::HelpIndex: {
        // F1 in an open menu chooses the highlighted item in the help mode,
        // which then shows that command's topic instead of carrying it out.
        const bool wasHelpMode = HelpCursorMode;
        HelpCursorMode = true;
        if (OWL::ChooseHighlightedMenuItem()) {
            return true;
        }
        HelpCursorMode = wasHelpMode;
        RH_ShowHelp(GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr,
                    ActiveHelpFile().c_str(), HH_DISPLAY_INDEX, 0);
        return true;
    }
    case calyra::TKeyAction::LeaveHelpCursor:
        LeaveHelpCursorMode();
        return true;
    case calyra::TKeyAction::PasteImage:
        CmPasteImage();
        return true;
    case calyra::TKeyAction::DiscardAll:
        PostCommand(calyra::kCmDiscardAll);
        return true;
    case calyra::TKeyAction::Print:
        PostCommand(calyra::kCmPrint);
        return true;
    case calyra::TKeyAction::Save:
        PostCommand(calyra::kCmSave);
        return true;
    case calyra::TKeyAction::DatabaseWizard:
        PostCommand(calyra::kCmDatabaseWizard);
        return true;
    case calyra::TKeyAction::Game:
        OpenAsteroids();
        return true;
    case calyra::TKeyAction::StartRecording:
        StartRecording();
        return true;
    case calyra::TKeyAction::NextPreset:
        SelectNextPreset();
        return true;
    case calyra::TKeyAction::PreviousPreset:
        SelectPreviousPreset();
        return true;
    case calyra::TKeyAction::DeleteLastPause:
        DeleteLastPause();
        return true;
    // Bite registration and the ZQV keys.
    case calyra::TKeyAction::StopBiteRegistration:
        StopBiteRegistration();
        return true;
    case calyra::TKeyAction::RefreshBiteRegView:
        RefreshBiteRegView();
        return true;
    case calyra::TKeyAction::SetBiteRegTargetPoint:
        SetBiteRegTargetPoint();
        return true;
    case calyra::TKeyAction::MarkUserPosition:
        MarkUserPosition();
        return true;
    case calyra::TKeyAction::MarkClosePosition:
        MarkClosePosition();
        return true;
    case calyra::TKeyAction::MarkOpenPosition:
        MarkOpenPosition();
        return true;
    case calyra::TKeyAction::MarkForwardPosition:
        MarkForwardPosition();
        return true;
    case calyra::TKeyAction::ToggleZQVGoldenVertical:
        ToggleZQVGoldenVertical();
        return true;
    case calyra::TKeyAction::EditShimbashiMeasurements:
        EditShimbashiMeasurements();
        return true;
    case calyra::TKeyAction::EditZQVMarkers:
        EditZQVMarkers();
        return true;
    case calyra::TKeyAction::MarkZQVPosition:
        MarkZQVPosition();
        return true;
    case calyra::TKeyAction::ZeroToZQVEdgePosition:
        ZeroToZQVEdgePosition();
        return true;
    case calyra::TKeyAction::MarkZQVEdgePosition:
        MarkZQVEdgePosition();
        return true;
    case calyra::TKeyAction::RecalibrateAndRestart:
        RecalibrateAndRestart();
        return true;
    case calyra::TKeyAction::RestartKeepingZero:
        RestartKeepingZero();
        return true;
    default:
        // No rule fired, or the key is typed into an edit box: the key
        // goes on to the windows.
        return false;
    }
}

void CALYRAApp::EnterHelpCursorMode() {
    HelpCursorMode = true;
    HelpCursor = ::LoadCursor(nullptr, IDC_HELP);
    ::SetCursor(HelpCursor);
}

void CALYRAApp::LeaveHelpCursorMode() {
    HelpCursorMode = false;
    if (HelpCursor) {
        HelpCursor = nullptr;
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    }
}

void CALYRAApp::PostCommand(UINT id) {
    if (OWL::TFrameWindow* frame = GetMainWindow()) {
        frame->PostMessage(WM_COMMAND, id, 0);
    }
}
