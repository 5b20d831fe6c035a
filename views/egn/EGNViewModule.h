#pragma once

// CLYEGNVW's module: the library's resources (menus, accelerators, dialogs
// and pictures of the jaw-tracking views).

#include "platform/owl/Module.h"
#include "shared/Export.h"

namespace clyegnvw {

// The library's module, made on first use.
CLY_EXPORT OWL::TModule& Module();

} // namespace clyegnvw
