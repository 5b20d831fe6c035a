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

} // namespace clychwvw
