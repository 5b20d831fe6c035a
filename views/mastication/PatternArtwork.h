#pragma once

// The pictures of the chewing pattern view, drawn in code as bitmap files
// for the library's resources:
//  - the classification tiles (150 x 162, 16 colours): each shows the
//    pattern family of one class as a small plot, the opening half in
//    red and the closing half in blue, with the class name in the lower
//    left corner;
//  - the scale arrows (20 x 20): an up and a down arrow on a button face,
//    raised and sunk.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <vector>

namespace clychwvw {

constexpr int kTileWidth = 150;
constexpr int kTileHeight = 162;
constexpr int kArrowSize = 20;

// The tile of class 1 ("F-1") to 14 ("CV-3"). `mirrored` draws the
// pattern mirrored left to right (a right-side chewer, or anterior to the
// right); the name stays readable. An unknown class gives an empty tile
// with no name.
CLY_EXPORT std::vector<BYTE> ClassTileFile(int patternClass, bool mirrored);
// The scale arrow buttons' faces.
CLY_EXPORT std::vector<BYTE> ArrowButtonFile(bool up, bool pressed);

} // namespace clychwvw
