#pragma once

// The program's icons, drawn in code: the main window's icon and the icon
// of the MDI children that hold the views.

#include "platform/win/Resources.h"

namespace calyra {

// Large (32 x 32) and small (16 x 16) pictures of the main window's icon.
constexpr UINT IDI_PROGRAM = 70;
// The MDI children's large (32 x 32) and small (16 x 16) icons.
constexpr UINT IDI_CHILD = 72;
constexpr UINT IDI_CHILD_SMALL = 73;

void AddProgramIcons(win::ResourceModule& resources);

} // namespace calyra
