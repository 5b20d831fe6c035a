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

// The library's module, made on first use.
CLY_EXPORT OWL::TModule& Module();

} // namespace clyjvavw
