#pragma once

// The resources of a recording linked with an occlusion partner program:
// the menus of the T-Scan mode (59) and the MatScan mode (60), the
// commands that open the link and enter, start, stop and edit the linked
// mode, and the texts they show.

#include "platform/win/Resources.h"

namespace calyra {

constexpr UINT IDM_TSCAN_MODE = 59;
constexpr UINT IDM_MATSCAN_MODE = 60;

enum : UINT {
    CM_TSCAN_LINK = 201,
    CM_TSCAN_MODE = 202,
    CM_TSCAN_VIEW_FIRST = 203, // a view fills the client area (sent to views)
    CM_EDIT_TSCAN_PRESET = 204,
    CM_TSCAN_START = 205,
    CM_TSCAN_STOP = 206,
    CM_MATSCAN_MODE = 207,
    CM_EDIT_MATSCAN_PRESET = 208,
    CM_MATSCAN_LINK = 209,
};

constexpr UINT IDS_TSCAN = 5087;              // "T-Scan"
constexpr UINT IDS_MATSCAN = 5091;            // "MatScan"
constexpr UINT IDS_CLOSE_LINK = 5102;         // "Close the Tekscan link?"
constexpr UINT IDS_CLOSE_LINK_CAPTION = 5103; // "Confirm"

// Adds the two menus and the texts above.
void AddTScanRecordingResources(win::ResourceModule& resources);

} // namespace calyra
