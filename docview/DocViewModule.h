#pragma once

// CLYDOCVW's module: the library's resources (the sweep, zoom and EMG level
// view menus and accelerators, the label button images, the mask
// patterns and the label bar dialog), the command and message numbers the
// views share, and the main program's shared strings the plot classes load.
//
// Loading the library installs the graph background colour of the display
// settings as the colour masked bitmap buttons paint around their images.

#include "platform/owl/Module.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <string>

namespace clydocvw {

// ---- Resources of the library.
constexpr int kSweepViewMenu = 300;        // popup "&Options" of the sweep view
constexpr int kSweepViewAccelerators = 300; // F5 to F9
constexpr int kZoomViewMenu = 304;         // popup "&Options" of the zoom view
constexpr int kEMGLevelViewMenu = 314;     // popup "&Options" of the EMG level view
constexpr int kEMGLevelViewAccelerators = 314; // Ctrl+C
constexpr int kMaskPatternInverse = 327;   // 8 x 8 monochrome, inverse of 328
constexpr int kMaskPatternDiagonal = 328;  // 8 x 8 monochrome, one diagonal line
constexpr int kLabelButtonNormal = 331;    // 20 x 20 label button image
constexpr int kLabelButtonPressed = 332;
constexpr int kLabelBarDialog = 980;
constexpr int kEditViewMenu = 32581;       // popups "&Edit" and "&Search" of the text views

// ---- Commands of the view menus.
constexpr UINT CM_COMMENTS = 121;          // handled by the main program
constexpr UINT CM_SAVEASIMAGE = 218;
constexpr UINT CM_REDUCEAMPLITUDE = 324;
constexpr UINT CM_LABELBUTTON = 330;       // the label button's id
constexpr UINT CM_STARTTIME = 340;
constexpr UINT CM_HORIZONTALSCALE = 341;
constexpr UINT CM_SLOW1 = 396;             // "Normal Speed"
constexpr UINT CM_SLOW2 = 397;             // "1/2 Speed"
constexpr UINT CM_SLOW4 = 398;             // "1/4 Speed"
constexpr UINT CM_SLOW8 = 399;             // "1/8 Speed"
constexpr UINT CM_VERTICALSCALE1 = 18890;
constexpr UINT CM_VERTICALSCALE2 = 18891;
constexpr UINT CM_VERTICALSCALE5 = 18892;
constexpr UINT CM_VERTICALSCALE10 = 18893;
constexpr UINT CM_VERTICALSCALEPOINT5 = 18894;
constexpr UINT CM_VERTICALSCALE20 = 18895;
constexpr UINT CM_ZOOM = 23550;
constexpr UINT CM_MARKWINDOW = 23551;
constexpr UINT CM_UNMARKWINDOW = 23552;
constexpr UINT CM_UNMARKALL = 23553;
constexpr UINT CM_ENDZOOM = 23554;
constexpr UINT CM_ZOOMWIDTH = 23555;
constexpr UINT CM_VERTICALSCALEMENU = 23557; // the "Vertical &Scale" popup
constexpr UINT CM_GRID = 23577;
constexpr UINT CM_EDITCOPY = 24323;
constexpr UINT CM_ADDVIEW = 24341;         // the main program's "Add &View"

// ---- Window messages between views.
constexpr UINT WM_MOVEZOOM = 0x8001;       // sweep view to zoom view: lParam -> {first, width}
constexpr UINT WM_COPYVIEW = 0x801E;       // copy a view to the clipboard (wParam x lParam size)

// ---- Entries of the main program's string table the plot classes use.
constexpr UINT IDS_SLANT = 5000;           // "Slant"
constexpr UINT IDS_SECONDS = 5001;         // "Seconds"
constexpr UINT IDS_LEFT_PREFIX = 5018;     // "L-"
constexpr UINT IDS_RIGHT_PREFIX = 5019;    // "R-"
constexpr UINT IDS_DOWN = 5020;            // "Dwn"
constexpr UINT IDS_FORWARD = 5022;         // "Fwd"
constexpr UINT IDS_LEFT = 1164;            // "L"
constexpr UINT IDS_RIGHT = 1165;           // "R"
constexpr UINT IDS_POSTERIOR = 1166;       // "P"
constexpr UINT IDS_ANTERIOR = 1167;        // "A"
constexpr UINT IDS_OPEN = 1168;            // "O"
constexpr UINT IDS_CLOSE = 1169;           // "C"
constexpr UINT IDS_MM = 1176;              // "mm"
constexpr UINT IDS_MICROVOLT = 1178;       // "µV" (code page 1252)
constexpr UINT IDS_MUSCLE_LEVELS = 5090;   // "Muscle Levels"
constexpr UINT IDS_MICROVOLT_SCALE = 5099; // "%g µV scale" (code page 1252)
constexpr UINT IDS_TRACE_INFORMATION = 1089; // "Trace Information"
constexpr UINT IDS_PATIENT = 1142;         // "Patient: %s"
constexpr UINT IDS_PRESET = 1143;          // "Preset: %s"
constexpr UINT IDS_SAMPLED_AT = 1144;      // "Sampled at %d Hertz for %4.1f seconds"
constexpr UINT IDS_DESCRIPTION = 1145;     // "Description: "
constexpr UINT IDS_CHANNEL_AMPLIFICATION = 1146; // "Channel\tAmplification"
constexpr UINT IDS_NARRATIVE = 1161;       // "Narrative"
constexpr UINT IDS_MASTICATION = 1206;     // "Mastication"
constexpr UINT IDS_RECORDED_ON = 1221;     // "Recorded on %s"
constexpr UINT IDS_RECORDED_BY = 1222;     // "Recorded by %s."
constexpr UINT IDS_BIT_DATA = 1236;        // "%d-bit data"
constexpr UINT IDS_CHANNEL_MAGNIFICATION = 1237; // "Channel\tMagnification"
constexpr UINT IDS_UNABLE_TO_OPEN = 32504; // "Unable to open data file."
constexpr UINT IDS_FILE_READ_ERROR = 32506; // "File read error."
constexpr UINT IDS_NO_MEMORY_FOR_VIEW = 32511; // "Insufficient memory for view."
constexpr UINT IDS_VALUE_NOT_IN_RANGE = 32524; // "Value is not in the range %lg to %lg."

// The library's module, made on first use.
CLY_EXPORT OWL::TModule& Module();

// String `id` of the main program's string table (the module set with
// SetClyModule); empty when there is no module or no such string.
CLY_EXPORT std::string LoadAppString(UINT id);

// A document's error: string `id` of the main program's string table in a
// message box under the application's name (exclamation icon), owned by
// the window with the keyboard focus. Returns the box's answer.
CLY_EXPORT int PostDocumentError(UINT id, UINT type = MB_OK);

} // namespace clydocvw
