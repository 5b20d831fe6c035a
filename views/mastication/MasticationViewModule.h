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
// ---- Chewing motion graph and view ------------------------------------------------------
constexpr int kMotionViewMenu = 375;       // popup "&Options"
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

// ---- Chewing pattern view, its graph and classification tiles ------------------------
constexpr int kChewingPatternViewMenu = 366; // popup "&Options" with "Copy to Clipboard"
constexpr int kTileDialog = 360;             // "Classifications", no controls of its own
constexpr int kNumberDialog = 24400;         // one number (edit 24401), OK and Cancel; the motion view's too
constexpr UINT IDS_CHEWING_PATTERN_VIEW_NAME = 1197; // "Average Chewing Pattern", program's
// Channel labels, legend and dialog prompts of the pattern graph and view.
constexpr UINT IDS_ACP_FRONTAL_LABEL = 4020;         // "R-FRON.-L"
constexpr UINT IDS_ACP_SAGITTAL_LABEL = 4021;        // "A-SAG.-P"
constexpr UINT IDS_ACP_SAGITTAL_MIRRORED_LABEL = 4022; // "P-SAG.-A"
constexpr UINT IDS_ACP_VELOCITY_LABEL = 4023;        // "C-VEL.-O"
constexpr UINT IDS_ACP_HORIZONTAL_LABEL = 4024;      // "R-HOR.-L"
constexpr UINT IDS_ACP_OPEN = 4026;                  // "Open"
constexpr UINT IDS_ACP_CLOSE = 4027;                 // "Close"
constexpr UINT IDS_ACP_SCALE_PROMPT = 4028;
constexpr UINT IDS_ACP_UNITS_PROMPT = 4029;
// Commands.
constexpr UINT CM_ACP_SCALEUP = 40;   // the up-arrow button
constexpr UINT CM_ACP_SCALEDOWN = 41; // the down-arrow button
constexpr UINT CM_ACP_REDRAWNORMAL = 363;
constexpr UINT CM_ACP_SCALE = 367;
constexpr UINT CM_ACP_UNITS = 368;
constexpr UINT CM_ACP_TOGGLESD = 394;
constexpr UINT CM_ACP_INVERTAP = 23560;
constexpr UINT CM_ACP_COPYLABELS = 4200;
constexpr UINT CM_ACP_COPYVERTICALAVE = 4201;
constexpr UINT CM_ACP_COPYVERTICALSD = 4202;
constexpr UINT CM_ACP_COPYAPAVE = 4203;
constexpr UINT CM_ACP_COPYAPSD = 4204;
constexpr UINT CM_ACP_COPYLATERALAVE = 4205;
constexpr UINT CM_ACP_COPYLATERALSD = 4206;
constexpr UINT CM_ACP_COPYTIMEAVE = 4207;
constexpr UINT CM_ACP_COPYTIMESD = 4208;
constexpr UINT CM_ACP_COPYVELOCITYAVE = 4214;
constexpr UINT CM_ACP_COPYVELOCITYSD = 4215;
// The scale arrows (20 x 20) of the pattern and motion views: up raised
// and sunk, down raised and sunk.
constexpr UINT kScaleUpBitmap = 12;
constexpr UINT kScaleUpPressedBitmap = 13;
constexpr UINT kScaleDownBitmap = 16;
constexpr UINT kScaleDownPressedBitmap = 17;
// The classification tiles (150 x 162), by class family. The first set is
// drawn for a left-side chewer (anterior to the left for the sagittal
// tiles), the second mirrored.
constexpr UINT kFrontalTiles[4] = {4037, 4038, 4039, 4040};
constexpr UINT kFrontalMirroredTiles[4] = {4051, 4052, 4053, 4054};
constexpr UINT kSagittalTiles[2] = {4041, 4042};
constexpr UINT kSagittalMirroredTiles[2] = {4085, 4086};
constexpr UINT kHorizontalTiles[2] = {4043, 4044};
constexpr UINT kHorizontalMirroredTiles[2] = {4055, 4056};
constexpr UINT kOpeningVelocityTiles[3] = {4045, 4046, 4047};
constexpr UINT kClosingVelocityTiles[3] = {4048, 4049, 4050};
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
// "... has no %s jaw-tracking channel (channel %d) ..." with the channel's
// direction and number.
constexpr UINT IDS_MISSING_JAW_CHANNEL = 4126;

// ---- Chewing cycle view: the average chewing cycles of the muscles -------------------------
// Its "Copy ACP/ACC" (4211) and "Tile ACP/ACC Views" (326) are the ACP
// sweep's commands; the time unit is string 4013 ("ms") above.
constexpr int kChewingCycleViewMenu = 385; // "&Options": vertical scale, copies, tile
constexpr UINT IDS_CHEWING_CYCLE_VIEW_NAME = 1200; // main program's "Average Chewing Cycle"
constexpr UINT IDS_MICROVOLTS = 1178;              // main program's "\xB5V" (code page 1252)
constexpr UINT CM_ACC_COPYLABELS = 1408;   // "Copy Labels"
constexpr UINT CM_ACC_COPYAVERAGES = 1410; // + muscle 0 .. 7: "Copy %s Averages"
constexpr UINT CM_ACC_COPYSDS = 1418;      // + muscle 0 .. 7: "Copy %s SDs"
// ---- EMG mastication summary view ---------------------------------------------------------
constexpr int kEMGSummaryViewMenu = 387;  // popup "Copy to Clipboard": one row of the page each
constexpr UINT CM_ACCSUM_HELP = 9;        // the page's "Help" button
constexpr UINT CM_ACCSUM_NARRATIVE = 213; // open the narrative of the EMG analysis
constexpr UINT CM_ACCSUM_COPYAREAS = 1401;
constexpr UINT CM_ACCSUM_COPYSDS = 1402;
constexpr UINT CM_ACCSUM_COPYCVS = 1403;
constexpr UINT CM_ACCSUM_COPYPEAKTIMES = 1404;
constexpr UINT CM_ACCSUM_COPYRISINGTIMES = 1405;
constexpr UINT CM_ACCSUM_COPYPEAKS = 1406;
constexpr UINT CM_ACCSUM_COPYPEAKSDS = 1407;
constexpr UINT CM_ACCSUM_COPYLABELS = 1408;
constexpr UINT CM_ACCSUM_COPYPEAKTOCLOSE = 1409;
// Row names of the page, the RMS parameters and the silent-period line.
constexpr UINT IDS_ACCSUM_MEAN_AREA = 163;        // "Mean Area (µV-S)"
constexpr UINT IDS_ACCSUM_SD_AREA = 164;          // "SD Area (µV-S)"
constexpr UINT IDS_ACCSUM_CV = 165;               // "CV (SD/Mean)"
constexpr UINT IDS_ACCSUM_PEAK_AMPLITUDE = 166;   // "Peak Amplitude"
constexpr UINT IDS_ACCSUM_SD_PEAK_AMPLITUDE = 167; // "SD Peak Amplitude"
constexpr UINT IDS_ACCSUM_TIME_TO_PEAK = 168;     // "Time to Peak (ms)"
constexpr UINT IDS_ACCSUM_TIME_TO_HALF_PEAK = 169; // "Time to 50% Peak (ms)"
constexpr UINT IDS_ACCSUM_MEAN_CYCLE_LENGTH = 170; // "Mean Cycle Length (ms)"
constexpr UINT IDS_ACCSUM_TIME_CONSTANT = 171;    // "RMS Time Constant (ms)"
constexpr UINT IDS_ACCSUM_THRESHOLD = 172;        // "RMS Threshold (µV)"
constexpr UINT IDS_ACCSUM_PEAK_TO_OCCLUSION = 173; // "Peak to Occl. Time (ms)"
constexpr UINT IDS_ACCSUM_SELECTED_CYCLES = IDS_ACPSUM_SELECTED_CYCLES; // "Selected Cycles: "
// 4124 holds the jaw-side page's normal heading: the EMG page's texts of
// its own live here.
constexpr UINT IDS_ACCSUM_SILENT_PERIODS = 4150; // "%d of %d cycles have silent periods"
constexpr UINT IDS_ACCSUM_NO_AVERAGE = 4151;     // the line that stands for the values
// ---- RMS sweep view and its "RMS Parameters" dialog ---------------------------------
constexpr int kRMSViewMenu = 384;        // popup "&Options"
constexpr int kRMSViewAccelerators = 384; // F3 computes the ACC
constexpr UINT IDS_RMS_SWEEP_VIEW_NAME = 1271; // main program's "EMG RMS Sweep"
constexpr UINT CM_RMS_ACCEPTREJECT = 353;  // "Accept/&Reject Cycle\tF2"
constexpr UINT CM_RMS_COMPUTEACC = 383;    // "Compute &ACC\tF3"
constexpr UINT CM_RMS_PARAMETERS = 382;    // "RMS &Parameters"
constexpr UINT CM_RMS_SWITCHVIEW = 389;    // "Switch between EMG/EGN Views"
constexpr UINT CM_RMS_CHANNELS = 379;      // never enabled here
constexpr UINT CM_RMS_TILEVIEWS = 326;     // "Tile ACP/ACC Views"
constexpr UINT CM_RMS_ZOOMCURSORWIDTH = 23555;
constexpr UINT CM_RMS_PAGERIGHT = 370;
constexpr UINT CM_RMS_PAGELEFT = 371;
constexpr UINT CM_RMS_SAVELAYOUT = 23590;
constexpr UINT CM_RMS_DELETELAYOUT = 23591;
// Texts of the dialog's refusals and of the view's messages.
constexpr UINT IDS_RMS_PARAMETERS_TITLE = 4170;    // "RMS Parameters"
constexpr UINT IDS_RMS_TIME_CONSTANT_RANGE = 4171; // "... from 1 ms to %d ms ..."
constexpr UINT IDS_RMS_THRESHOLD_RANGE = 4172;     // "... from 0 to %d microvolts."
constexpr UINT IDS_RMS_NO_CHEWING_ANALYSIS = 4173;
constexpr UINT IDS_RMS_NO_EMG_CHANNELS = 4174;
constexpr UINT IDS_RMS_ERROR_TITLE = 4175;         // "EMG Mastication"
constexpr UINT IDS_RMS_NO_ACC = 4176;

// ---- RMS superimposed view and RMS zoom view -------------------------------------------------
constexpr int kRMSSuperViewMenu = 447; // popup "&Options" > "Vertical &Scale"
constexpr int kRMSZoomViewMenu = 310;  // popup "Copy to Clipboard": labels, numerics
constexpr UINT CM_RMSZOOM_COPYNUMERICS = 4212; // "Copy Numerics"
constexpr UINT CM_RMSZOOM_COPYLABELS = 4213;   // "Copy Labels"
constexpr UINT IDS_RMS_ZOOMED_VIEW_NAME = 1272; // main program's "EMG RMS Zoomed View"

} // namespace clychwvw
