#pragma once

// The program's global keys: which key does what in which state. The
// application's message filter asks FindKeyRule for every key press before
// a window sees it; the first rule that fires decides, and a key no rule
// takes goes on to the windows.
//
// The rules, in the order they are tried:
//   Shift+F1 context-help mode; F1 help index (F1 never goes further);
//   Esc leaves the context-help mode;
//   Ctrl+I paste an image (patient selected); Ctrl+Alt+K discard all
//   (not in a live mode); Ctrl+P print; Ctrl+W or Ctrl+F8 database wizard
//   and F12 the game (patient menu only);
//   in a live mode without bite registration: keys typed into an edit box
//   are left alone; F8/F9 previous/next preset; S or F4 start recording;
//   in ZQV mode V or F7 save, Space or keypad + recalibrate, C or keypad 3
//   restart keeping the zero;
//   while bite registration runs: its own keys, compared in upper case
//   from R on (so F3, code 0x72, counts as R);
//   while the hardware acquires without bite registration: Z deletes the
//   last pause, unless it is typed into an edit box.
// Keys typed into a modal dialog, form or message box and keys that drive
// an open menu (but F1) never reach the rules: the application's message
// filter leaves them to the dialog or the menu.
// Some rules also take the code of the lower-case letter, which is a
// keypad or function key (Ctrl+0x69 as Ctrl+I, keypad + as Ctrl+Alt+K).

#include "platform/win/WinTypes.h"

namespace calyra {

// What the program is doing when the key comes.
struct TKeyState {
    int Mode = 0; // CALYRAApp::Mode: 0 patient menu, 1 record, 2 review, 3 live
    bool ZQVMode = false;
    bool PatientSelected = false;
    bool HelpCursorMode = false;   // with its cursor loaded
    bool BiteRegistration = false; // bite registration runs
    bool Acquiring = false;        // the acquisition hardware streams
    bool RecordingWindow = false;  // a recording window is open
    int LinkKind = 0;              // 0 no T-Scan or MatScan link
    bool Calibrating3D = false;    // 3D calibration runs
    bool Demonstration = false;    // the demonstration animation runs
    bool LiveTrace = false;        // the ZQV live trace runs
    bool FocusInEdit = false;      // the focus is in an edit box (any text-entry control)
};

// The key and the modifiers held down with it.
struct TKeyPress {
    UINT Key = 0; // virtual-key code
    bool Ctrl = false;
    bool Alt = false;
    bool Shift = false;
};

enum class TKeyAction {
    None,          // no rule fired: the key goes on
    LeaveToWindow, // typing in an edit box: the key goes on, no later rule
    HelpCursor,
    HelpIndex,
    LeaveHelpCursor,
    PasteImage,
    DiscardAll, // posts command 245
    Print,      // posts command 24337
    DatabaseWizard,
    Game,
    PreviousPreset,
    NextPreset,
    StartRecording,
    Save, // posts command 24333
    RecalibrateAndRestart,
    RestartKeepingZero,
    StopBiteRegistration,
    RunEGNCalibration,
    RefreshBiteRegView,
    SetBiteRegTargetPoint,
    MarkUserPosition,
    ToggleZQVGoldenVertical,
    EditShimbashiMeasurements,
    MarkClosePosition,
    MarkOpenPosition,
    MarkForwardPosition,
    EditZQVMarkers,
    MarkZQVPosition,
    ZeroToZQVEdgePosition,
    MarkZQVEdgePosition,
    DeleteLastPause,
};

TKeyAction FindKeyRule(const TKeyState& state, const TKeyPress& key);

// The command posted for DiscardAll, Print, Save and DatabaseWizard.
constexpr UINT kCmDiscardAll = 245;
constexpr UINT kCmPrint = 24337;
constexpr UINT kCmSave = 24333;
constexpr UINT kCmDatabaseWizard = 128;

} // namespace calyra
