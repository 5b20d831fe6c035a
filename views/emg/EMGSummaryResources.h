#pragma once

// Resources and command ids of the EMG summary, narrative, frequency and
// activity views: their menus, accelerators, dialogs and hint texts.

#include "platform/win/WinTypes.h"

namespace win {
class ResourceModule;
}

namespace clyemgvw {

// ---- Summary view.
constexpr int kSummaryViewMenu = 320;          // popup "&Options"
constexpr int kSummaryViewAccelerators = 320;  // Ctrl+Insert copies
constexpr int kEMGThresholdDialog = 390;       // "EMG Threshold Values"
constexpr int kZQVThresholdDialog = 417;       // "ZQV Thresholds"
constexpr UINT CM_HELP = 9;                    // the Help button
constexpr UINT CM_NARRATIVE = 213;
constexpr UINT CM_SELECTTYPE = 216;
constexpr UINT CM_THRESHOLDS = 314;
constexpr UINT CM_RESTING = 315;
constexpr UINT CM_FUNCTIONAL = 316;
constexpr UINT CM_REVERSEPERCENTAGES = 330;
constexpr UINT CM_EMGNONE = 331;
constexpr UINT CM_ZQVTHRESHOLDS = 515;
constexpr UINT CM_COPYVALUES = 24323;
constexpr UINT CM_COPYLABELS = 24329;

// ---- Frequency view.
constexpr int kFrequencyViewMenu = 305;        // popup "&Options"
constexpr UINT CM_FREQUENCYMEANS = 322;
constexpr UINT CM_EXPANDRANGE = 333;

// ---- Activity picture and views.
constexpr int kActivityViewMenu = 409;         // popup "&Options"
constexpr int kChannelDialog = 100;            // "EMG Frequency Display" (caption replaced by callers)
constexpr int kActivityThresholdDialog = 410;  // "EMG Activity Threshold Values"
constexpr UINT CM_MOVEINDICATORS = 307;
constexpr UINT CM_ACTIVITYTHRESHOLDS = 329;
constexpr UINT CM_ACTIVITYRESTING = 513;
constexpr UINT CM_MUSCLES = 514;
constexpr UINT IDS_ACTIVITY_DISPLAY = 5100;    // "EMG Activity Display"

// Adds the menus, dialogs and texts above to the library's resources.
void AddSummaryViewResources(win::ResourceModule& resources);

} // namespace clyemgvw
