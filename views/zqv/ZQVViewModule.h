#pragma once

// CLYZQVVW's module: the resources of the ZQV and TENS views (their view
// menus, the command hints of the status bar and the library's messages).
// Each view adds its resources in a function of its own, called from
// Module() when the module is first used.

#include "platform/owl/Module.h"
#include "shared/Export.h"

namespace win {
class ResourceModule;
}

namespace clyzqvvw {

// ---- Resources of the library.
// The view menu of the ZQV EMG sweep view: popup "&Options".
constexpr int kZQVSweepViewMenu = 307;

// ---- Commands of the ZQV views.
constexpr unsigned CM_COMMENTS = 121;    // "&Comments..."
constexpr unsigned CM_FILTERWIDTH = 511; // "&Filter Width"
constexpr unsigned CM_AVERAGED = 1318;   // "Averaged"

// ---- Entries of the library's string table.
constexpr unsigned IDS_FILTER_WIDTH_PROMPT = 385; // "Enter the filter width (in milliseconds)"

// ---- Entries of the main program's string table.
constexpr unsigned IDS_SWEEP = 1076;             // "Sweep"
constexpr unsigned IDS_EMG_AVERAGED_VIEW = 1275; // "EMG Averaged View"
constexpr unsigned IDS_TENS_SWEEP_VIEW = 1276;   // "TENS Sweep View"
constexpr unsigned IDS_EMG_EGN_SWEEP = 1277;     // "EMG/EGN Sweep"

// The main program's one-number dialog (edit 24401, six characters).
constexpr int kIntegerDialog = 24400;

// The accepted range of the filter width in milliseconds.
constexpr int kMinimumFilterWidth = 1;
constexpr int kMaximumFilterWidth = 300;

// The ZQV EMG sweep view's menu 307 and the hints of its commands.
void AddZQVSweepViewResources(win::ResourceModule& resources);

// The library's module, made on first use.
CLY_EXPORT OWL::TModule& Module();

} // namespace clyzqvvw
