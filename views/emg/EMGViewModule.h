#pragma once

// CLYEMGVW's module: the library's resources (menus and dialogs of the EMG
// views).

#include "platform/owl/Module.h"
#include "shared/Export.h"

namespace clyemgvw {

// ---- Resources of the library.
constexpr int kEMGInfoDialog = 500; // "Functional EMG Type"

// The EMG sweep and zoom views' menus, keys, hints and noise dialogs.
void AddSweepViewResources(win::ResourceModule& resources);

// The library's module, made on first use.
CLY_EXPORT OWL::TModule& Module();

} // namespace clyemgvw
