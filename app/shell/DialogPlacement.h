#pragma once

// Placing the program's own dialogs: centred over their parent window's
// outer rectangle; a dialog as large as its parent or larger, in one
// direction, starts at the parent's edge in that direction.

#include "platform/owl/Window.h"

void CentreOverParent(OWL::TWindow& dialog);
