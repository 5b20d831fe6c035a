#pragma once

// Pieces the view libraries build their own menus and commands from: the
// slow-redraw and vertical-scale pop-ups, their status-line hints, and the
// scale each vertical-scale command sets.

#include "platform/win/Resources.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

namespace clydocvw {

// The "S&low Redraw" popup of the slow-redraw commands (normal, 1/2, 1/4 and
// 1/8 speed).
CLY_EXPORT win::MenuItemTemplate SlowRedrawPopup();

// The "Vertical &Scale" popup from 0.5X to 10X, and to 20X with `withTwenty`.
CLY_EXPORT win::MenuItemTemplate VerticalScalePopup(bool withTwenty);

// The display scale a vertical scale command sets (0.5 to 20); 0 for any
// other command.
CLY_EXPORT double VerticalScaleOfCommand(UINT id);

// The status-line hints of the vertical scale commands 0.5X to 20X.
CLY_EXPORT void AddVerticalScaleHints(win::ResourceModule& r);

} // namespace clydocvw
