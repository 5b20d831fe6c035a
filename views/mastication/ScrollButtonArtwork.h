#pragma once

// The faces of the mastication view's scroll buttons, drawn in code: a
// raised grey key with a black arrow pointing left or right, two arrows on
// the page buttons (32 x 20) and one on the step buttons (20 x 20); the
// pressed face is sunken, its arrow shifted by a pixel. The masks are
// monochrome and set over the whole key.

#include "platform/win/WinTypes.h"

#include <vector>

namespace clychwvw {

// The bytes of a 16-colour bitmap file.
std::vector<BYTE> ScrollButtonFace(bool page, bool right, bool pressed);
// The bytes of a monochrome bitmap file of the button's size.
std::vector<BYTE> ScrollButtonMask(bool page);

} // namespace clychwvw
