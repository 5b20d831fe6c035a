#pragma once

// CLYJVAVW's module: the library's resources (view menus, accelerators,
// dialogs, pictures, command hints and the library's own messages). Each
// part of the library adds its resources in a function of its own, called
// from FillResources when the module is first used.

#include "platform/owl/Module.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

namespace win {
class ResourceModule;
}

namespace clyjvavw {

// ---- The JVA X-Y view: menu, pictures and commands.
constexpr UINT kJVAXYViewMenu = 335;          // "&Comments...", "&Scale", "&Grid", "S&low Redraw"
constexpr UINT kJVAXYCursorBitmap = 82;       // the X-Y cursor, 32 x 32 monochrome (XOR)
constexpr UINT kJVAXYMaleFaceBitmap = 32;     // the orientation face seen from the front
constexpr UINT kJVAXYFemaleFaceBitmap = 35;
constexpr UINT CM_JVAXY_GRID = 23574;         // "&Grid"
constexpr UINT CM_JVAXY_SHOWSLANT = 302;      // "Show Slant" (the sweep view's menu)

// ---- The JVA summary document: its messages.
constexpr UINT IDS_TOOTH_CONTACT_WARNING = 6041;     // "Tooth Contact Warning"
constexpr UINT IDS_TOOTH_CONTACT_PROBABILITY = 6042; // "You may have marked a tooth contact: ..." (%s, %s)
constexpr UINT IDS_TOOTH_CONTACT_OVERLAP = 6077;     // "You may have marked a tooth contact.\nMark it anyway?"
void AddSummaryResources(win::ResourceModule& r);

// The library's module, made on first use.
CLY_EXPORT OWL::TModule& Module();

} // namespace clyjvavw
