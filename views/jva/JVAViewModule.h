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

// ---- The JVA sweep view: its menu, keys and command hints.
constexpr int kJVASweepViewMenu = 331;         // popup "&Options"
constexpr int kJVASweepViewAccelerators = 331; // F3 to F12
void AddSweepViewResources(win::ResourceModule& resources);

// ---- The JVA sweep view's analysis commands: the quick-scan dialog.
constexpr int kQSDialogId = 6080; // "Edit Quickscan Measurements"
void AddSweepCommandResources(win::ResourceModule& resources);

// ---- The JVA summary document: its messages.
constexpr UINT IDS_TOOTH_CONTACT_WARNING = 6041;     // "Tooth Contact Warning"
constexpr UINT IDS_TOOTH_CONTACT_PROBABILITY = 6042; // "You may have marked a tooth contact: ..." (%s, %s)
constexpr UINT IDS_TOOTH_CONTACT_OVERLAP = 6077;     // "You may have marked a tooth contact.\nMark it anyway?"
void AddSummaryResources(win::ResourceModule& r);

// The library's module, made on first use.
CLY_EXPORT OWL::TModule& Module();

} // namespace clyjvavw
