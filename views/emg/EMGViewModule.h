#pragma once

// CLYEMGVW's module: the library's resources (menus and dialogs of the EMG
// views).

#include "platform/owl/Module.h"
#include "shared/Export.h"

namespace clyemgvw {

// ---- Resources of the library.
constexpr int kEMGInfoDialog = 500; // "Functional EMG Type"

// The averaged-EMG view: its menu, window-length command, prompt and dialog.
constexpr int kEMGAverageViewMenu = 510;
constexpr unsigned CM_FILTERWIDTH = 511;           // "&Filter Width"
constexpr unsigned IDS_FILTER_WIDTH_PROMPT = 385;  // "Enter the filter width (in milliseconds)"

// The library's one-number dialog (edit kNumberEditId), run with a prompt
// as its caption: the sweep view's trigger threshold and the averaged
// view's filter width.
constexpr int kNumberDialog = 24400;
// The EMG sweep and zoom views' menus, keys, hints and noise dialogs.
void AddSweepViewResources(win::ResourceModule& resources);

// The library's module, made on first use.
CLY_EXPORT OWL::TModule& Module();

} // namespace clyemgvw
