#pragma once

// The glyphs of the mode toolbars: for each button a normal and a disabled
// picture, each 20 by 20 (small) and 32 by 32 pixels (large), as bitmap
// resources of the program's module. They are drawn here, in code; light
// grey (192, 192, 192) is their transparent colour.

#include "platform/win/Resources.h"

#include <vector>

namespace calyra {

struct TToolbarGlyph {
    UINT SmallNormal;   // the command id of the button that first shows it
    UINT SmallDisabled;
    UINT LargeNormal;
    UINT LargeDisabled; // 0: the glyph has no disabled picture (menu buttons)
};

// Every glyph, by its small normal resource id.
const std::vector<TToolbarGlyph>& ToolbarGlyphs();

// Adds every glyph bitmap to the program's resources.
void AddToolbarGlyphs(win::ResourceModule& resources);

} // namespace calyra
