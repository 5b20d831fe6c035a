#pragma once

// The resources of the application's modes: the menus of record mode (53)
// and review mode (52), the two menus of the review toolbar's menu buttons
// (48 summary views, 49 vertical scale), the tool-bar glyphs, the hint
// texts of the toolbar buttons ("tooltip\nlabel", by command id) and the
// messages of the mode changes.

#include "platform/win/Resources.h"

namespace calyra {

constexpr UINT IDM_SUMMARY_VIEWS = 48;
constexpr UINT IDM_VERTICAL_SCALE = 49;
constexpr UINT IDM_REVIEW_MODE = 52;
constexpr UINT IDM_RECORD_MODE = 53;

constexpr UINT IDS_REVIEW_MODE = 1262;            // "Review Mode"
constexpr UINT IDS_RECORD_MODE = 1263;            // "Record Mode"
constexpr UINT IDS_INTERFACE_NOT_PRESENT = 1008;  // "The data acquisition interface is not present. ..."
constexpr UINT IDS_RECORD_ERROR = 1025;           // "Record Error"
constexpr UINT IDS_ERROR = 1043;                  // "Error"
constexpr UINT IDS_CONVERT = 1188;                // "Con&vert..."
constexpr UINT IDS_INSTACAL_PROGRAM = 1245;       // "inscal32.exe"
constexpr UINT IDS_INSTACAL_CHANGED = 1246;       // "The USB interface configuration has changed. ..."
constexpr UINT IDS_INSTACAL_PLUG_IN = 1247;       // "Make sure the interface is plugged in, then ... Instacal program."
constexpr UINT IDS_INSTACAL_NOT_STARTED = 1248;   // "Unable to run the Instacal software. ..."
constexpr UINT IDS_INSTACAL_MISSING = 1249;       // "You need to install and run the Instacal software ..."
constexpr UINT IDS_INSTACAL_TWO_INTERFACES = 1256; // "There are two incompatible USB interfaces ... Instacal program."
constexpr UINT IDS_SEARCHING_INTERFACE = 1257;    // "Searching for data acquisition interface..."
constexpr UINT IDS_PLUG_IN_INTERFACE = 1258;      // "Make sure the interface is plugged in, then select OK to continue."
constexpr UINT IDS_TWO_INTERFACES = 1259;         // "There are two incompatible USB interfaces plugged in. ..."

// Adds the menus, glyphs and strings above to the program's resources.
void AddModeResources(win::ResourceModule& resources);

} // namespace calyra
