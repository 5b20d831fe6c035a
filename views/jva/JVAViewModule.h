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

// ---- The spectra view and the summary table view.
// View menus, each with one popup "&Options".
constexpr int kFrequencyViewMenu = 305;
constexpr int kSummaryViewMenu = 332;
// Commands.
constexpr UINT CM_SUMMARYHELP = 9;           // the summary view's "Help" button
constexpr UINT CM_JVANARRATIVE = 213;        // "&Narrative" and the narrative button
constexpr UINT CM_FREQUENCYMEANS = 322;      // "&Frequency Means"
constexpr UINT CM_REVERSESIDES = 323;        // "&Reverse Sides"
constexpr UINT CM_EXPANDRANGE = 333;         // "&Expand Range"
constexpr UINT CM_COPYVALUES = 24323;        // "&Copy to Clipboard"
constexpr UINT CM_COPYLABELS = 24329;        // "Copy &Labels to Clipboard"
// Help topic of the summary view.
constexpr DWORD kSummaryViewHelpTopic = 7004;
// The menus and command hints of the two views.
void AddSpectraResources(win::ResourceModule& resources);
// ---- End of the spectra view and the summary table view.

// The library's module, made on first use.
CLY_EXPORT OWL::TModule& Module();

} // namespace clyjvavw
