#pragma once

// Who takes a key before the application's message filter, as the Windows
// message loop decides it:
// - a modal dialog, form or message box runs its own message loop, so the
//   application's filter never sees the keys typed into it;
// - an open menu (a pop-up, or the menu bar put into keyboard mode by Alt)
//   runs the menu loop, which takes the keys that drive it;
// - a text-entry control with the focus is where a typed letter goes; the
//   application's key rules leave such keys alone where they say so.

#include "shared/Export.h"

namespace OWL {

// A modal window (dialog, form or message box) is open.
CLY_EXPORT bool ModalLoopActive();
// A menu has the keyboard: a pop-up menu is open, or the menu bar has the
// focus (keyboard mode).
CLY_EXPORT bool MenuHasKeyboard();
// The keyboard focus is in a text-entry control: a one-line or multi-line
// edit, an editable combo box or a spin box.
CLY_EXPORT bool FocusInTextEntry();

} // namespace OWL
