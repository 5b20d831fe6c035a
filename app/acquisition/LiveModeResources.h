#pragma once

// The resources of the live modes: the menus of EMG activity (55), bite
// registration (56), bite registration in ZQV mode (62) and the 3D
// jaw-tracker set-up (63), their
// accelerator tables, the bite-registration filter dialogs (1809, 1810)
// and the texts these modes show.

#include "platform/win/Resources.h"
#include "platform/win/WinGdiTypes.h"

#include <string>

namespace calyra {

constexpr UINT IDM_EMG_ACTIVITY = 55;
constexpr UINT IDM_BITE_REGISTRATION = 56;
constexpr UINT IDM_BITE_REGISTRATION_ZQV = 62;
constexpr UINT IDM_CALIBRATION_3D = 63;

constexpr UINT IDS_SELECT_EGN_TRACE =
    1067; // "Select an EGN trace for use in the Bite Registration display."
constexpr UINT IDS_TRACE_NEEDS_EGN = 1068;   // "The selected trace must contain EGN data."
constexpr UINT IDS_STOP = 1069;              // "&Stop"
constexpr UINT IDS_BITE_REGISTRATION = 1078; // "Bite Registration"
constexpr UINT IDS_EMG_ACTIVITY = 1158;      // "EMG Activity"
constexpr UINT IDS_UNPLUG_VIBREL = 1280;     // "Please unplug the Vibrel and try again."

// Commands of the live modes.
enum : UINT {
    CM_ALIGN_EGN = 107,
    CM_QUIT = 109,
    CM_FILTER_REALTIME_EMG = 243,
    CM_THRESHOLDS = 329,
    CM_BITEREG_FILTERS = 346,
    CM_EGN_FILTER = 347,
    CM_SHIMBASHI = 1310,
    CM_START_3D_CALIBRATION = 1330,
    CM_3D_CALIBRATION_NOTHING = 1331,
    CM_STOP_3D_CALIBRATION = 1332,
    CM_JAW_TRACKER_SETUP = 1333,
    CM_POSITIONER_ANIMATION = 1334,
    CM_EDIT_VEXA_LIMITS = 232,
    CM_ZERO_TO_TARGET = 1311,
    CM_SHOW_ZQV_MARKERS = 1312,
    CM_MARK_EDGE_TO_EDGE = 1313,
    CM_ZERO_TO_EDGE_TO_EDGE = 1314,
    CM_GOLDEN_TRIANGLE = 1315,
    CM_MARK_MUSCLE_LEVELS = 1316,
    CM_CLEAR_MARKINGS = 1317,
    CM_SECTION_LABELS = 1319,
    CM_EMG_ACTIVITY = 23562,
    CM_EMG_ACTIVITY_STOP = 23563,
    CM_MOVE_EMG_INDICATORS = 23564,
    CM_EDIT_EMG_ACTIVITY_PRESET = 23565,
    CM_EMG_ACTIVITY_START = 23566,
    CM_EMG_ACTIVITY_F6 = 23567,
    CM_BITEREG_START = 23568,
    CM_BITE_REGISTRATION = 23569,
    CM_BITEREG_STOP = 23570,
    CM_EDIT_BITEREG_PRESET = 23572,
    CM_MARK_EGN_POSITION = 23573,
    CM_BITEREG_REDRAW = 23575,
    CM_DRAW_TARGET = 23578,
    CM_MARK_CLOSE = 23587,
    CM_MARK_OPEN = 23588,
    CM_MARK_FORWARD = 23589,
    CM_CHANGE_CURSOR = 23592,
    CM_SAVE = 24333,
    CM_PRINT = 24337,
};

// Adds the menus, accelerators, dialogs and strings above.
void AddLiveModeResources(win::ResourceModule& resources);

} // namespace calyra

namespace calyra {

// Menu edits of the live modes' Start/Stop items, on the frame's menu bar
// `bar` (every popup searched). False when `id` is not there.
bool ReplaceMenuCommand(HMENU bar, UINT id, UINT newId, const std::string& text);
bool RemoveMenuCommand(HMENU bar, UINT id);
bool GrayMenuCommand(HMENU bar, UINT id, bool gray);

} // namespace calyra
