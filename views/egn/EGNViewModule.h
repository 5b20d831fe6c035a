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

// ---- X-Y graph and views ---------------------------------------------------------------
// Resources.
constexpr UINT kXYViewMenu = 302;       // popup "&Options" of the X-Y view
constexpr UINT kClearMarkerDialog = 520; // "Clear Bite Registration Markers"
constexpr UINT kMaleProfileBitmap = 31; // 200 x 302, head in profile
constexpr UINT kMaleFrontBitmap = 32;   // 200 x 302, head from the front
constexpr UINT kMaleTopBitmap = 33;     // 400 x 400, head seen from above
constexpr UINT kFemaleProfileBitmap = 34;
constexpr UINT kFemaleFrontBitmap = 35;
constexpr UINT kFemaleTopBitmap = 36;
// Strings.
constexpr UINT IDS_LF = 320;
constexpr UINT IDS_RF = 321;
constexpr UINT IDS_LU = 322;
constexpr UINT IDS_RU = 323;
constexpr UINT IDS_HORIZONTAL_ROTATIONS = 324;
constexpr UINT IDS_FRONTAL_ROTATIONS = 325;
constexpr UINT IDS_TARGET_POSITION = 326;
// Commands of the X-Y view's menu and keys.
constexpr UINT CM_XY_COMMENTS = 121; // handled by the main program
constexpr UINT CM_XY_SELECTTYPE = 217;
constexpr UINT CM_XY_FACES = 305;
constexpr UINT CM_XY_HORIZONTAL = 317;
constexpr UINT CM_XY_VELOCITY = 318;
constexpr UINT CM_XY_ROTATIONS = 319;
constexpr UINT CM_XY_PROTRACTOR = 328;
constexpr UINT CM_XY_NUMBERS = 344;
constexpr UINT CM_XY_3DJAWTRACKER = 349;
constexpr UINT CM_XY_EXPORTFRAMES = 445;
constexpr UINT CM_XY_SHIMBASHI = 1310; // handled by the main program
constexpr UINT CM_XY_ZQVMARKERS = 1312;
constexpr UINT CM_XY_GOLDENTRIANGLE = 1315;
constexpr UINT CM_XY_MARKPOSITION = 1321;
constexpr UINT CM_XY_XYSUMMARY = 23550;
constexpr UINT CM_XY_INVERTAP = 23560;
constexpr UINT CM_XY_SHOWGRID = 23574;
constexpr UINT CM_XY_SETCOPOINT = 23579;
constexpr UINT CM_XY_CHANGECURSOR = 23592;
// Messages.
constexpr UINT WM_OPENANALYSIS = 0x8018; // wParam: a stored analysis number
constexpr UINT WM_CHOOSESECONDTRACE =
    0x8014;                             // to the main window: wParam kind, lParam asking window
constexpr UINT WM_SECONDTRACE = 0x8015; // back: lParam the opened TDataDocument* or 0
constexpr int kDualXYViewKind = 16;

// ---- EGN sweep view -----------------------------------------------------------------
constexpr int kEGNSweepViewMenu = 303;     // popup "&Options"
constexpr int kEGNNumberDialog = 24400;    // one whole number, OK and Cancel
constexpr int kEGNNumberEditId = 24401;
constexpr UINT CM_EGN_3DJAWTRACKER = 349;  // "3D Jaw Tracker"
constexpr UINT CM_EGN_SKULL = 354;         // "&3-D Skull"
constexpr UINT CM_EGN_CHANNELS = 379;      // "Channels\tF8"
constexpr UINT CM_EGN_MARKREFERENCE = 23561;
constexpr UINT CM_EGN_INTERMOLAR = 23576;
constexpr UINT CM_EGN_SETCOPOINT = 23579;
constexpr UINT CM_EGN_FILTERSTART = 23581;
constexpr UINT CM_EGN_FILTEREND = 23582;
constexpr UINT CM_EGN_FILTERWIDTH = 23583;
constexpr UINT CM_EGN_UNDOFILTER = 23584;  // "Undo &Filter"
constexpr UINT IDS_FILTER_WIDTH_PROMPT = 9005; // "Enter width of digital filter"
constexpr UINT IDS_FILTER_CONFIRM = 9006;      // the question before smoothing
constexpr UINT IDS_FILTER_CAPTION = 9007;      // "Filter Region"
// Entries of the main program's string table.
constexpr UINT IDS_EGN_SWEEP_NAME = 1032;      // "EGN Sweep"
constexpr UINT IDS_INTERMOLAR_PROMPT = 5051;   // "Enter the inter-molar distance"

// ---- Generated skull, teeth and mandible models ---------------------------------------
// RCDATA resources in the plain-text model format.
constexpr UINT kSimpleSkullModel = 18;   // skull, upper teeth, lower teeth, mandible, magnet
constexpr UINT kDetailedSkullModel = 19; // the same five objects in more detail
constexpr UINT kJawModel = 20;           // lower teeth, mandible (the detailed ones)

// ---- Skull view ---------------------------------------------------------------------
constexpr UINT kSkullViewMenu = 550;          // popup "&Options" of the skull view
constexpr UINT CM_SKULL_SHADED = 551;         // "&Shaded"
constexpr UINT CM_SKULL_VECTOR = 552;         // "&Vector"
constexpr UINT CM_SKULL_PAN = 554;            // "&Pan..."
constexpr UINT CM_SKULL_TILT = 555;           // "&Tilt..."
constexpr UINT CM_SKULL_SIMPLE = 560;         // "Simple"
constexpr UINT CM_SKULL_COMPLEX = 561;        // "Complex"
constexpr UINT IDS_SKULL_TILT_PROMPT = 562;   // "Enter Camera Tilt Angle"
constexpr UINT IDS_SKULL_PAN_PROMPT = 563;    // "Enter Camera Pan Angle"
constexpr int kSkullSliderId = 564;           // the time slider
constexpr UINT CM_SKULL_TILTDOWN = 40;        // camera steps of 10 degrees
constexpr UINT CM_SKULL_TILTUP = 41;
constexpr UINT CM_SKULL_PANLEFT = 42;
constexpr UINT CM_SKULL_PANRIGHT = 43;
constexpr UINT kDegreeDialog = 32514;         // camera angle input: edit 4090, prompt 4091
constexpr int kDegreeEditId = 4090;
constexpr int kDegreePromptId = 4091;

} // namespace clyegnvw
