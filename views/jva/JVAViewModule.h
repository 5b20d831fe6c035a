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

// ---- The JVA summary document: its messages.
constexpr UINT IDS_TOOTH_CONTACT_WARNING = 6041;     // "Tooth Contact Warning"
constexpr UINT IDS_TOOTH_CONTACT_PROBABILITY = 6042; // "You may have marked a tooth contact: ..." (%s, %s)
constexpr UINT IDS_TOOTH_CONTACT_OVERLAP = 6077;     // "You may have marked a tooth contact.\nMark it anyway?"
void AddSummaryResources(win::ResourceModule& r);

// The library's module, made on first use.
CLY_EXPORT OWL::TModule& Module();

} // namespace clyjvavw
