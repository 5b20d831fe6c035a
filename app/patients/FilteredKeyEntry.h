#pragma once

// Puts what a patient form's keystroke filter made of a typed key into
// the box it was typed in.

class QLineEdit;

namespace calyra {

// A refused key (0) beeps and gives false; a backspace removes the
// character before the cursor; any other character is inserted at the
// cursor.
bool EnterFilteredKey(QLineEdit* box, char accepted);

} // namespace calyra
