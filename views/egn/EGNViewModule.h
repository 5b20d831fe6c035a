#pragma once

// CLYEGNVW's module: the library's resources (menus, accelerators, dialogs
// and pictures of the jaw-tracking views).

#include "platform/owl/Module.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

namespace clyegnvw {

// ---- Summaries, narrative, recording type and frames export.
constexpr int kSummaryViewMenu = 304;        // popup "&Options" of the EGN and X-Y summary views
constexpr int kRecordingTypeDialog = 500;    // "EGN Recording Type"
constexpr int kMandibleDialog = 9100;        // "3-D Mandible Measurements"
constexpr UINT CM_NARRATIVE = 213;           // open the narrative view
constexpr UINT CM_SELECTTYPE = 217;          // the recording type dialog
constexpr UINT CM_COPYVALUES = 24323;        // copy the values to the clipboard
constexpr UINT CM_COPYLABELS = 24329;        // copy the labels to the clipboard
constexpr UINT CM_EXPORTFRAMES = 445;        // the frames export
constexpr UINT IDS_SIDE_LF = 320;            // "LF"
constexpr UINT IDS_SIDE_RF = 321;            // "RF"
constexpr UINT IDS_SIDE_LU = 322;            // "LU"
constexpr UINT IDS_SIDE_RU = 323;            // "RU"

// The library's module, made on first use.
CLY_EXPORT OWL::TModule& Module();

} // namespace clyegnvw
