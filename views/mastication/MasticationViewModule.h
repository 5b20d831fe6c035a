#pragma once

// CLYCHWVW's module: the resources of the mastication views (menus, keys,
// command hints, view names and the orientation faces).

#include "platform/owl/Module.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

namespace clychwvw {

// The library's module, made on first use.
CLY_EXPORT OWL::TModule& Module();

// ---- Chewing X-Y view -------------------------------------------------------------------
constexpr int kChewXYViewMenu = 365;         // popup "&Options" with "&Grid"
constexpr int kChewXYViewAccelerators = 314; // Ctrl+C
constexpr UINT IDS_CHEW_XY_VIEW_NAME = 1193; // "Mastication XY"
constexpr UINT CM_CHEWXY_FACES = 305;
constexpr UINT CM_CHEWXY_GRID = 23574;

// Orientation faces: a head from the side facing left, from the front and
// from above with the nose to the left; 31 to 33 a man, 34 to 36 a woman.
constexpr UINT kMaleProfileBitmap = 31; // 200 x 302
constexpr UINT kMaleFrontBitmap = 32;   // 200 x 302
constexpr UINT kMaleTopBitmap = 33;     // 400 x 400
constexpr UINT kFemaleProfileBitmap = 34;
constexpr UINT kFemaleFrontBitmap = 35;
constexpr UINT kFemaleTopBitmap = 36;

// ---- Mastication summary and ACP sweep views --------------------------------------------------
constexpr int kACPSummaryViewMenu = 388;  // "Copy to Clipboard": "Copy Labels", "Copy Numerics"
constexpr UINT CM_ACPSUM_HELP = 9;        // the summary's "Help" button
constexpr UINT CM_ACPSUM_NARRATIVE = 213; // the summary's "Narrative" button
constexpr UINT CM_ACPSUM_COPYLABELS = 4209;
constexpr UINT CM_ACPSUM_COPYVALUES = 4210;
constexpr int kACPSweepViewMenu = 446;   // "&Options": "Copy to Clipboard" > "Copy ACP/ACC", tile
constexpr UINT CM_ACPSWP_COPYACP = 4211; // "Copy ACP/ACC"
constexpr UINT CM_ACPSWP_TILE = 326;     // "Tile ACP/ACC Views\tF4"
// View notifications of the mastication views.
constexpr UINT vnChewCursorTime = 114;   // cursor time in ms (item: address of a double)
constexpr UINT vnChewCopyAtCursor = 115; // copy the ACP/ACC values at the cursor
// Tile the pattern and cycle views; wParam: the sender's window, lParam: the root document.
constexpr UINT WM_TILEPATTERNVIEWS = 0x8022;
constexpr UINT IDS_ACPSUM_PLUS_MINUS = 4000; // "\xB1" (code page 1252)
constexpr UINT IDS_ACPSUM_TURNING_POINT = 4001;
constexpr UINT IDS_ACPSUM_TERMINAL_POSITION = 4002;
constexpr UINT IDS_ACPSUM_OPENING_TIME = 4003;
constexpr UINT IDS_ACPSUM_CLOSING_TIME = 4004;
constexpr UINT IDS_ACPSUM_OCCLUSAL_TIME = 4005;
constexpr UINT IDS_ACPSUM_CYCLE_TIME = 4006;
constexpr UINT IDS_ACPSUM_TIMING = 4007;
constexpr UINT IDS_ACPSUM_BOLUS_TYPE = 4008;
constexpr UINT IDS_ACPSUM_CHEWING_SIDE = 4009;
constexpr UINT IDS_ACPSUM_SELECTED_CYCLES = 4010;
constexpr UINT IDS_ACPSUM_RIGHT = 4011;
constexpr UINT IDS_ACPSUM_MS = 4013;
constexpr UINT IDS_ACPSUM_MM = 4014;
constexpr UINT IDS_ACPSUM_VERTICAL = 4015;
constexpr UINT IDS_ACPSUM_ANTPOST = 4016;
constexpr UINT IDS_ACPSUM_LATERAL = 4017;
constexpr UINT IDS_ACPSUM_PATIENT = 4057;
constexpr UINT IDS_ACPSUM_CLASSIFICATION = 4059;
constexpr UINT IDS_ACPSUM_MAX_LATERAL_WIDTH = 4060;
constexpr UINT IDS_ACPSUM_HELP_FRONTAL = 4087; // 4087 to 4091: one per class, frontal first
constexpr UINT IDS_ACPSUM_HELP_TITLE = 4092;
constexpr UINT IDS_ACPSUM_MAX_OPEN_VEL = 4099;
constexpr UINT IDS_ACPSUM_MAX_CLOSE_VEL = 4100;
constexpr UINT IDS_ACPSUM_AVE_OPEN_VEL = 4101;
constexpr UINT IDS_ACPSUM_AVE_CLOSE_VEL = 4102;
constexpr UINT IDS_ACPSUM_MM_PER_SEC = 4103;
constexpr UINT IDS_ACPSUM_DEGREE = 4104; // "\xB0" (code page 1252)
constexpr UINT IDS_ACPSUM_CLOSING_ANGLE_FRONTAL = 4117;
constexpr UINT IDS_ACPSUM_OPENING_ANGLE_FRONTAL = 4118;
constexpr UINT IDS_ACPSUM_CLOSING_ANGLE_HORIZONTAL = 4119;
constexpr UINT IDS_ACPSUM_OPENING_ANGLE_HORIZONTAL = 4120;
constexpr UINT IDS_ACPSUM_OCCLUSION = 4121;
constexpr UINT IDS_ACPSUM_OPENING = 4122;
constexpr UINT IDS_ACPSUM_CLOSING = 4123;
// Texts of the page this library adds: the normal column's heading and
// the line that stands for the values while there is no pattern.
constexpr UINT IDS_ACPSUM_NORMAL_HEADING = 4124;
constexpr UINT IDS_ACPSUM_NO_PATTERN = 4125;

// ---- Analysis: the normal pattern table and the pattern class texts --------------------
constexpr UINT kNormalPatternResource = 21;  // raw data: the normal chewing pattern table
constexpr UINT IDS_PATTERN_CLASS_BASE = 4060; // + class 1 .. 14: "F-1" .. "CV-3"

} // namespace clychwvw
