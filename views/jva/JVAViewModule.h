#pragma once

// CLYJVAVW's module: the library's resources (view menus, accelerators,
// dialogs, pictures, command hints and the library's own messages). Each
// part of the library adds its resources in a function of its own, called
// from FillResources when the module is first used.

#include "platform/owl/Module.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

namespace win {
class ResourceModule;
}

namespace clyjvavw {

// ---- The JVA sweep view: its menu, keys and command hints.
constexpr int kJVASweepViewMenu = 331;         // popup "&Options"
constexpr int kJVASweepViewAccelerators = 331; // F3 to F12
void AddSweepViewResources(win::ResourceModule& resources);

// ---- The JVA sweep view's analysis commands: the quick-scan dialog.
constexpr int kQSDialogId = 6080; // "Edit Quickscan Measurements"
void AddSweepCommandResources(win::ResourceModule& resources);

// ---- The spectra view and the summary table view.
// View menus, each with one popup "&Options".
constexpr int kFrequencyViewMenu = 305;
constexpr int kSummaryViewMenu = 332;
// Commands.
constexpr UINT CM_SUMMARYHELP = 9;           // the summary view's "Help" button
constexpr UINT CM_JVANARRATIVE = 213;        // "&Narrative" and the narrative button
constexpr UINT CM_FREQUENCYMEANS = 322;      // "&Frequency Means"
constexpr UINT CM_REVERSESIDES = 323;        // "&Reverse Sides"
constexpr UINT CM_EXPANDRANGE = 333;         // "&Expand Range"
constexpr UINT CM_COPYVALUES = 24323;        // "&Copy to Clipboard"
constexpr UINT CM_COPYLABELS = 24329;        // "Copy &Labels to Clipboard"
// Help topic of the summary view.
constexpr DWORD kSummaryViewHelpTopic = 7004;
// The menus and command hints of the two views.
void AddSpectraResources(win::ResourceModule& resources);

// ---- End of the spectra view and the summary table view.

// ---- Zoom, mirror and superimposed views, face animation, metronome ----
constexpr int kJVAZoomViewMenu = 301;          // popup "&Options" of the zoom view
constexpr int kJVAZoomViewAccelerators = 301;  // F2 mask start, F3 mask end, F4 unmask
constexpr int kJVASuperSweepViewMenu = 334;    // popup "&Options" of the superimposed view
constexpr int kMirrorDialog = 1750;            // "Lateral (Mirror) Vibration"
constexpr int kMaleFaceFirst = 500;            // face bitmaps 500-507: mouth closed to open
constexpr int kFemaleFaceFirst = 508;          // face bitmaps 508-515
constexpr int kFaceFrameCount = 8;
constexpr int kFaceBitmapWidth = 200;
constexpr int kFaceBitmapHeight = 240;
constexpr UINT IDS_METRONOME_CLOSED = 516;     // "Closed"
constexpr UINT IDS_METRONOME_OPENED = 517;     // "Opened"
constexpr int kUpArrowIcon = 518;              // 32 x 32: the jaw closes
constexpr int kDownArrowIcon = 519;            // 32 x 32: the jaw opens
constexpr UINT CM_MASK = 334;                  // "&Mask": start of a masked area
constexpr UINT CM_MASKEND = 335;               // end of a masked area
constexpr UINT CM_UNMASK = 336;                // "&Unmask"
constexpr UINT CM_MASKTOEDGE = 337;            // "Mask To &Edge"
constexpr UINT CM_TOGGLEFACE = 338;            // the metronome's Face and Arrow buttons
// Strings of the main program's table.
constexpr UINT IDS_SUPERIMPOSED_VIBRATIONS = 1095; // "Superimposed Vibrations"
// The face view's name.
constexpr const char* kFaceViewName = "Animation";

// The zoom, mirror, superimposed, face and metronome resources.
void AddZoomResources(win::ResourceModule& r);

// ---- end of the zoom, mirror, superimposed, face and metronome block ----

// ---- The JVA summary document: its messages.
constexpr UINT IDS_TOOTH_CONTACT_WARNING = 6041;     // "Tooth Contact Warning"
constexpr UINT IDS_TOOTH_CONTACT_PROBABILITY = 6042; // "You may have marked a tooth contact: ..." (%s, %s)
constexpr UINT IDS_TOOTH_CONTACT_OVERLAP = 6077;     // "You may have marked a tooth contact.\nMark it anyway?"
void AddSummaryResources(win::ResourceModule& r);

// ---- The JVA X-Y view: menu, pictures and commands.
constexpr UINT kJVAXYViewMenu = 335;          // "&Comments...", "&Scale", "&Grid", "S&low Redraw"
constexpr UINT kJVAXYCursorBitmap = 82;       // the X-Y cursor, 32 x 32 monochrome (XOR)
constexpr UINT kJVAXYMaleFaceBitmap = 32;     // the orientation face seen from the front
constexpr UINT kJVAXYFemaleFaceBitmap = 35;
constexpr UINT CM_JVAXY_GRID = 23574;         // "&Grid"
constexpr UINT CM_JVAXY_SHOWSLANT = 302;      // "Show Slant" (the sweep view's menu)


// ---- The doctor's diagnosis dialog and the mean-frequency view.
constexpr UINT kDiagnosisDialog = 6002;
constexpr int IDC_LEFT_CLASSIFICATION = 6003;  // the left classification buttons 6003 to 6014
constexpr int IDC_RIGHT_CLASSIFICATION = 6015; // the right ones 6015 to 6026
constexpr int kClassificationButtons = 12;
constexpr int IDC_LEFT_QC_MESSAGE = 6027;
constexpr int IDC_RIGHT_QC_MESSAGE = 6028;
constexpr int IDC_RIGHT_CLASSIFICATION_GROUP = 6029;
constexpr int IDC_LEFT_CLASSIFICATION_GROUP = 6030;
constexpr int IDC_QUALITY_CONTROL = 6031;
constexpr int IDC_DIAGNOSIS_HELP = 9;
constexpr UINT IDS_DIAGNOSIS_LEFT_SIDE = 6054;       // "Left Side\n"
constexpr UINT IDS_DIAGNOSIS_RIGHT_SIDE = 6055;      // "Right Side\n"
constexpr UINT IDS_DIAGNOSIS_LIMITED = 6056;         // "*** LIMITED ***\n"
constexpr UINT IDS_DIAGNOSIS_VIEW_NAME = 6057;       // "Doctor's Diagnosis"
constexpr UINT IDS_DIAGNOSIS_UNCLASSIFIED = 6058;    // "UNCLASSIFIED\n"
constexpr UINT IDS_CHECK_RANGE_OF_MOTION = 6059;     // "range of motion"
constexpr UINT IDS_CHECK_SEPARATOR = 6060;           // ", "
constexpr UINT IDS_CHECK_TOTAL_INTEGRAL = 6061;      // "total integral"
constexpr UINT IDS_CHECK_HIGH_INTEGRAL = 6062;       // "integral > %d Hz", the cut-off
constexpr UINT IDS_CHECK_PEAK_AMPLITUDE = 6063;      // "peak amplitude"
constexpr UINT IDS_CHECK_NEAR_MAXIMUM_OPENING = 6064; // "vibration near maximum opening"
constexpr UINT IDS_CHECK_MEDIAN_FREQUENCY = 6065;    // "median frequency"
constexpr UINT IDS_CHECK_MIRROR_IMAGE = 6066;        // "Check for a mirror image vibration."
constexpr UINT IDS_CHECK_THE_FOLLOWING = 6073;       // "Check the following:\n"
constexpr UINT IDS_NO_ADVICE = 6074;                 // not in the table: an empty text
constexpr UINT kMeanFrequencyMenu = 309;
constexpr UINT CM_MEANFREQUENCYCOPY = 24323;
constexpr UINT CM_MEANFREQUENCYCOPYLABELS = 24329;
constexpr UINT CM_MEANFREQUENCYINTERVAL = 303;
constexpr UINT kMeanFrequencyIntervalDialog = 24400; // one whole number (edit 24401), OK and Cancel
void AddDiagnosisResources(win::ResourceModule& r);

// ---- Playback of the joint sounds: its dialogs (JVAPlayback.h) and messages.
constexpr UINT IDS_PLAYBACK_CAPTION = 6092;      // "Playback"
constexpr UINT IDS_PLAYBACK_NO_DEVICE = 6093;    // "The joint sounds cannot be played: ..."
constexpr UINT IDS_PLAYBACK_NOT_PREPARED = 6094; // "The joint sounds could not be prepared ..."
void AddPlaybackResources(win::ResourceModule& r);

// The library's module, made on first use.
CLY_EXPORT OWL::TModule& Module();

} // namespace clyjvavw
