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

// ---- Dialogs of the main view -------------------------------------------------------------
constexpr UINT CM_CHEW_PARAMETERS = 361; // "Chewing &Parameters..."
constexpr UINT CM_CHEWING_SIDE = 358;    // "Chewing Side/&Bolus..."

// Orientation faces: a head from the side facing left, from the front and
// from above with the nose to the left; 31 to 33 a man, 34 to 36 a woman.
constexpr UINT kMaleProfileBitmap = 31; // 200 x 302
constexpr UINT kMaleFrontBitmap = 32;   // 200 x 302
constexpr UINT kMaleTopBitmap = 33;     // 400 x 400
constexpr UINT kFemaleProfileBitmap = 34;
constexpr UINT kFemaleFrontBitmap = 35;
constexpr UINT kFemaleTopBitmap = 36;

// ---- Analysis: the normal pattern table and the pattern class texts --------------------
constexpr UINT kNormalPatternResource = 21;  // raw data: the normal chewing pattern table
constexpr UINT IDS_PATTERN_CLASS_BASE = 4060; // + class 1 .. 14: "F-1" .. "CV-3"
// ---- Mastication main view ---------------------------------------------------------------
constexpr int kMasticationViewMenu = 350; // popup "&Mastication"
// The scroll buttons' faces (up, pressed) and their monochrome masks: page
// buttons 32 x 20 with a double arrow, step buttons 20 x 20 with one arrow.
constexpr UINT kPageRightBitmap = 4030; // 4031 pressed
constexpr UINT kPageLeftBitmap = 4032;  // 4033 pressed
constexpr UINT kStepRightBitmap = 4079; // 4080 pressed
constexpr UINT kStepLeftBitmap = 4081;  // 4082 pressed
constexpr UINT kPageRightMask = 5000;   // 5001 pressed
constexpr UINT kPageLeftMask = 5002;    // 5003 pressed
constexpr UINT kStepRightMask = 5004;   // 5005 pressed
constexpr UINT kStepLeftMask = 5006;    // 5007 pressed
constexpr UINT IDS_MASTICATION_DATA_ERROR = 4018; // "Mastication Data Error"
constexpr UINT IDS_NO_CYCLES_DETECTED = 4019;     // "No chewing cycles detected."

} // namespace clychwvw
