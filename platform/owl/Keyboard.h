#pragma once

// The keyboard state as the Windows call reports it: whether a key is down
// at the time of the message being handled. The window layer records every
// key press and release that reaches one of the program's windows, and every
// release anywhere in the program (a key pressed over a window of ours may be
// let go over a Qt dialog); held keys are forgotten when the program loses
// the keyboard. The
// modifier keys (Shift, Control, Alt) also count as down while Qt's state
// of the modifiers says so, which covers keys pressed while another window
// (a menu, a dialog of another toolkit) had the focus.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

// The high bit (the value is negative) while the key is down; the low bit
// toggles with every press (as for Caps Lock).
CLY_EXPORT SHORT GetKeyState(int virtKey);
// The state of all 256 virtual keys at once: a byte per key, its high bit
// (0x80) set while the key is down, its low bit toggling with every press.
CLY_EXPORT BOOL GetKeyboardState(BYTE* keyState);

namespace win::detail {
// Called by the window layer for every key press and release it dispatches.
CLY_EXPORT void RecordKeyEvent(UINT virtKey, bool down);
} // namespace win::detail
