#pragma once

// CLYCHWVW's module: the resources of the mastication views (menus, keys,
// command hints, view names and the orientation faces).

#include "platform/owl/Module.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <string>

namespace clychwvw {

// The library's module, made on first use.
CLY_EXPORT OWL::TModule& Module();

// ---- Chewing X-Y view -------------------------------------------------------------------
constexpr int kChewXYViewMenu = 365;         // popup "&Options" with "&Grid"
constexpr int kChewXYViewAccelerators = 314; // Ctrl+C
constexpr UINT IDS_CHEW_XY_VIEW_NAME = 1193; // "Mastication XY"
constexpr UINT CM_CHEWXY_FACES = 305;
constexpr UINT CM_CHEWXY_GRID = 23574;

// ---- Segmented X-Y view and 3D average chewing pattern ---------------------------------
// The segmented X-Y view shares menu 365 ("&Options" with "&Grid") with the
// chewing X-Y view.
constexpr int kSegmentedXYViewMenu = kChewXYViewMenu;
constexpr UINT IDS_SEGMENTED_XY_VIEW_NAME = 1194; // main program's "Segmented X-Y"
constexpr UINT IDS_CYCLE_TITLE = 4025;            // "Cycle %d"
constexpr UINT CM_SEGMENTED_XY_GRID = CM_CHEWXY_GRID;
constexpr UINT CM_SEGMENTED_XY_ACCEPT_REJECT = 353; // "&Accept/Reject Cycle\tF2"
constexpr int kACP3DViewMenu = 362;          // popup "&Options": Animate, Stop Animation
constexpr int kACP3DViewAccelerators = 362;  // F7 animates, Esc stops
constexpr UINT IDS_ACP3D_VIEW_NAME = 1196;   // main program's "3D Average Chewing Pattern"
constexpr UINT CM_ACP3D_ANIMATE = 363;
constexpr UINT CM_ACP3D_STOP_ANIMATION = 364;
// The view title of a cycle: "Cycle 12" (string 4025 with the number).
CLY_EXPORT std::string CycleTitle(int number);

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
// ---- Chewing motion graph and view ------------------------------------------------------
constexpr int kMotionViewMenu = 375;       // popup "&Options"
constexpr int kMotionNumberDialog = 24400; // one number (edit 24401), OK, Cancel
constexpr UINT kMotionScaleUpBitmap = 12;  // arrow up; 13 pressed
constexpr UINT kMotionScaleUpPressedBitmap = 13;
constexpr UINT kMotionScaleDownBitmap = 16; // arrow down; 17 pressed
constexpr UINT kMotionScaleDownPressedBitmap = 17;
constexpr UINT IDS_MOTION_FRONTAL = 4020;      // "R-FRON.-L"
constexpr UINT IDS_MOTION_SAGITTAL_AP = 4021;  // "A-SAG.-P"
constexpr UINT IDS_MOTION_SAGITTAL_PA = 4022;  // "P-SAG.-A"
constexpr UINT IDS_MOTION_VELOCITY = 4023;     // "C-VEL.-O"
constexpr UINT IDS_MOTION_HORIZONTAL = 4024;   // "R-HOR.-L"
constexpr UINT IDS_MOTION_OPEN = 4026;         // "Open"
constexpr UINT IDS_MOTION_CLOSE = 4027;        // "Close"
constexpr UINT IDS_MOTION_SCALE_PROMPT = 4028; // "Enter scale factor for the graph"
constexpr UINT IDS_MOTION_UNITS_PROMPT = 4029; // "Enter units for the graph"
constexpr UINT IDS_MOTION_CYCLE_RANGE = 4097;  // "Chewing cycle range %d to %d"
constexpr UINT CM_MOTION_SCALE_UP = 40;
constexpr UINT CM_MOTION_SCALE_DOWN = 41;
constexpr UINT CM_MOTION_SCALE = 367;
constexpr UINT CM_MOTION_UNITS = 368;
constexpr UINT CM_MOTION_REDRAW = 372;
constexpr UINT CM_MOTION_SLOW_MOTION = 376;
constexpr UINT CM_MOTION_CYCLES = 377;
constexpr UINT CM_MOTION_CLIPPING = 378;
constexpr UINT CM_MOTION_INVERT_AP = 23560;
constexpr UINT CM_MOTION_GRID = 23574;
constexpr UINT CM_MOTION_SPEECH = 23584;

} // namespace clychwvw
