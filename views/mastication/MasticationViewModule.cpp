/*
 * Builds the resource module "CLYCHWVW" in code, giving the chewing views their menus,
 * accelerators, strings, dialog templates, bitmaps and one data table. Module() creates the module
 * once and hands it FillResources, which calls one Add function per view or group of views, and
 * each of these writes into the same ResourceModule. Since that one store is shared, ids and
 * command hints used by several views are added by just one of the functions. CycleTitle shows the
 * way back: it loads a text from the module and puts a number into it.
 */
#include "views/mastication/MasticationViewModule.h"

#include "docview/DocViewModule.h"
#include "docview/InputDialogs.h"
#include "docview/ViewResources.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"
#include "docview/GraphArtwork.h"
#include "views/mastication/ChewingMotionView.h"
#include "views/mastication/MasticationDialogs.h"
#include "views/mastication/MasticationView.h"
#include "views/mastication/PatternArtwork.h"
#include "views/mastication/RMSParametersDialog.h"
#include "views/mastication/ScrollButtonArtwork.h"
#include "views/mastication/analysis/NormalPattern.h"

#include <vector>

namespace clychwvw {
namespace {

using win::MenuItemTemplate;

// AddFaceBitmaps is told only the first id and numbers the faces upward from there. The assertion
// ties the last named id to the first: with kMaleProfileBitmap at n, kFemaleTopBitmap has to be n
// + 5. If someone inserts or reorders an id in between, the build stops instead of a view loading
// the wrong face.
void AddFaces(win::ResourceModule& r) {
    static_assert(kFemaleTopBitmap == kMaleProfileBitmap + 5, "the faces' ids follow each other");
    clydocvw::AddFaceBitmaps(r, kMaleProfileBitmap);
}

// Adds the menu, copy key and texts of the chewing X-Y view. The hint for CM_SAVEASIMAGE is
// registered here although this menu has no item for it. The command belongs to the shared
// clydocvw set and no other function in this module adds its text, so removing it here removes it
// for the whole module.
void AddChewXYViewResources(win::ResourceModule& r) {
    r.AddMenu(
        kChewXYViewMenu,
        {{MenuItemTemplate::Popup("&Options", {MenuItemTemplate::Item("&Grid", CM_CHEWXY_GRID)})}});
    // With FVIRTKEY the character is a virtual key code, and letter keys have the codes of their
    // capitals. It must stay 'C': a small 'c' is 0x63, which is the code of the numeric keypad's
    // 3, so Ctrl+C would stop copying.
    r.AddAccelerators(kChewXYViewAccelerators, {{static_cast<BYTE>(FVIRTKEY | FCONTROL), 'C',
                                                 static_cast<WORD>(clydocvw::CM_EDITCOPY)}});
    // Strings whose id is a command's id are that command's hint, the text OWL looks up when a
    // menu item is highlighted. A hint therefore follows its command automatically if the constant
    // is renumbered, but two texts must not claim the same id.
    r.AddStrings({
        {IDS_CHEW_XY_VIEW_NAME, "Mastication XY"},
        {CM_CHEWXY_GRID, "Toggle the graticule (grid) on or off"},
        {CM_CHEWXY_FACES, "Draw orientation faces on graph"},
        {clydocvw::CM_SAVEASIMAGE, "Save view as an image file"},
    });
}

// The normal pattern table, shipped as data of the library, and the texts
// of the chewing-pattern classes.
void AddAnalysisResources(win::ResourceModule& r) {
    // A string_view does not own its bytes and need not end in a zero, so the length has to travel
    // with the pointer. Code that reads the resource back should likewise rely on the stored size
    // and not search for a terminator.
    const std::string_view table = ShippedNormalPatternTable();
    r.AddData(10, kNormalPatternResource, table.data(), table.size());
    // The offset from IDS_PATTERN_CLASS_BASE is the class number: 1 to 4 frontal, 5 and 6
    // sagittal, 7 and 8 horizontal, 9 to 11 opening velocity, 12 to 14 closing velocity.
    // AddChewingPatternResources passes the same numbers to ClassTileFile, so class 6 is "S-2"
    // here and the second sagittal tile there. Renumbering one side without the other would put a
    // wrong name beside a tile.
    r.AddStrings({
        {IDS_PATTERN_CLASS_BASE + 1, "F-1"},   {IDS_PATTERN_CLASS_BASE + 2, "F-2"},
        {IDS_PATTERN_CLASS_BASE + 3, "F-3"},   {IDS_PATTERN_CLASS_BASE + 4, "F-4"},
        {IDS_PATTERN_CLASS_BASE + 5, "S-1"},   {IDS_PATTERN_CLASS_BASE + 6, "S-2"},
        {IDS_PATTERN_CLASS_BASE + 7, "H-1"},   {IDS_PATTERN_CLASS_BASE + 8, "H-2"},
        {IDS_PATTERN_CLASS_BASE + 9, "OV-1"},  {IDS_PATTERN_CLASS_BASE + 10, "OV-2"},
        {IDS_PATTERN_CLASS_BASE + 11, "OV-3"}, {IDS_PATTERN_CLASS_BASE + 12, "CV-1"},
        {IDS_PATTERN_CLASS_BASE + 13, "CV-2"}, {IDS_PATTERN_CLASS_BASE + 14, "CV-3"},
    });
}

// ---- Segmented X-Y view and 3D average chewing pattern.
void AddSegmentedXYAndACP3DResources(win::ResourceModule& r) {
    // Both items start out grayed, so neither can be chosen until something enables it. The key
    // names after the tab are display text only.
    r.AddMenu(kACP3DViewMenu,
              {{MenuItemTemplate::Popup(
                  "&Options", {MenuItemTemplate::GrayedItem("A&nimate\tF7", CM_ACP3D_ANIMATE),
                               MenuItemTemplate::GrayedItem("S&top Animation\tEsc",
                                                            CM_ACP3D_STOP_ANIMATION)})}});
    // This table is what makes F7 and Esc work. A change of key has to be made both here and in
    // the menu text above, since nothing links the two.
    r.AddAccelerators(kACP3DViewAccelerators,
                      {{static_cast<BYTE>(FVIRTKEY), VK_F7, static_cast<WORD>(CM_ACP3D_ANIMATE)},
                       {static_cast<BYTE>(FVIRTKEY), VK_ESCAPE,
                        static_cast<WORD>(CM_ACP3D_STOP_ANIMATION)}});
    // "Cycle %d" is read by CycleTitle, which replaces the first "%d" with the cycle number. A
    // translated text may place the "%d" anywhere, or leave it out and get the number at the end.
    r.AddStrings({
        {IDS_CYCLE_TITLE, "Cycle %d"},
        {CM_SEGMENTED_XY_ACCEPT_REJECT,
         "Change the Accept/Reject status of the current chewing cycle"},
    });
}

// ---- Chewing motion view ----------------------------------------------------------------
// Its arrows, number dialog, channel labels and prompts are the pattern
// view's (AddChewingPatternResources).
void AddChewingMotionResources(win::ResourceModule& r) {
    MenuItemTemplate clipping = MenuItemTemplate::Item("C&lipping", CM_MOTION_CLIPPING);
    r.AddMenu(
        kMotionViewMenu,
        {{MenuItemTemplate::Popup(
            "&Options",
            {MenuItemTemplate::Item("&Grid", CM_MOTION_GRID), MenuItemTemplate::Separator(),
             clipping, MenuItemTemplate::Item("&Cycles...", CM_MOTION_CYCLES),
             MenuItemTemplate::Item("&Invert A/P", CM_MOTION_INVERT_AP),
             MenuItemTemplate::GrayedItem("&Scale...", CM_MOTION_SCALE),
             MenuItemTemplate::GrayedItem("&Units...", CM_MOTION_UNITS),
             MenuItemTemplate::Separator(), MenuItemTemplate::Item("&Redraw\tF6", CM_MOTION_REDRAW),
             MenuItemTemplate::Item("Slow &Motion", CM_MOTION_SLOW_MOTION),
             MenuItemTemplate::Item("S&peech", CM_MOTION_SPEECH)})}});
    // The range text takes two numbers, the first cycle before the last. The hint for the shared
    // CM_EDITCOPY is added here for the whole module: the X-Y view binds Ctrl+C to the same
    // command but adds no text for it.
    r.AddStrings({
        {IDS_MOTION_CYCLE_RANGE, "Chewing cycle range %d to %d"},
        {clydocvw::CM_EDITCOPY, "Copy window contents to the clipboard."},
        {CM_MOTION_REDRAW, "Display the patient's chewing/speech motion in real time"},
        {CM_MOTION_INVERT_AP, "Change the sense (left/right) of the A/P channel"},
        {CM_MOTION_SCALE, "Change the scale of the ACP graph"},
        {CM_MOTION_UNITS, "Change the units of the ACP graph axes"},
        {CM_MOTION_CYCLES, "Select a range of cycles for the chewing motion graph"},
        {CM_MOTION_GRID, "Toggle the graticule (grid) on or off"},
    });

    // Positions and sizes are in dialog units, which scale with the dialog's font, so a new font
    // or point size changes the real size of everything. The layout is symmetric in the width of
    // 188: OK starts at 30, and Cancel ends at 108 + 50 = 158, which leaves 30 on the right as
    // well.
    win::DialogTemplate range;
    range.caption = "Select Chewing Cycle Range";
    range.cx = 188;
    range.cy = 110;
    range.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    range.fontName = "MS Sans Serif";
    range.fontPointSize = 10;
    // The order of the items is also the tab order: start, end, OK, Cancel. Controls the dialog
    // class has to reach carry its own constants as ids, and the two plain labels share -1 because
    // nothing can look them up by it. The range line has an id of its own, so its text here can be
    // replaced when the dialog opens.
    range.items = {
        {"STATIC", "Chewing Cycles 1 - 15", TCycleRangeDialog::kRangeStatic, 10, 8, 168, 12,
         SS_CENTER},
        {"STATIC", "Starting Cycle Number", -1, 10, 30, 100, 12, SS_LEFT},
        {"EDIT", "", TCycleRangeDialog::kStartEdit, 118, 28, 50, 14,
         ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {"STATIC", "Ending Cycle Number", -1, 10, 52, 100, 12, SS_LEFT},
        {"EDIT", "", TCycleRangeDialog::kEndEdit, 118, 50, 50, 14,
         ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
        {"BUTTON", "OK", IDOK, 30, 84, 50, 16, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"BUTTON", "Cancel", IDCANCEL, 108, 84, 50, 16, BS_PUSHBUTTON | WS_TABSTOP},
    };
    // The template is moved into the module, so range must not be read or changed after this line.
    // Any further item or style has to be set above it.
    r.AddDialog(TCycleRangeDialog::kResourceId, std::move(range));
}

// The chewing pattern view: its menu, prompts, number dialog, tile dialog,
// scale arrows and classification tiles.
void AddChewingPatternResources(win::ResourceModule& r) {
    // Scale and Units start out grayed while the other items are available at once. The copy
    // commands come in pairs, averages then standard deviations, for each of the vertical, A/P,
    // lateral, cycle time and velocity values.
    r.AddMenu(kChewingPatternViewMenu,
              {{MenuItemTemplate::Popup(
                  "&Options",
                  {MenuItemTemplate::Item("&Invert A/P", CM_ACP_INVERTAP),
                   MenuItemTemplate::Item("Redraw NACP\tF7", CM_ACP_REDRAWNORMAL),
                   MenuItemTemplate::Item("Toggle Std. Dev.\tF8", CM_ACP_TOGGLESD),
                   MenuItemTemplate::GrayedItem("&Scale...", CM_ACP_SCALE),
                   MenuItemTemplate::GrayedItem("&Units...", CM_ACP_UNITS),
                   MenuItemTemplate::Popup(
                       "Copy to Clipboard",
                       {MenuItemTemplate::Item("Copy Labels", CM_ACP_COPYLABELS),
                        MenuItemTemplate::Item("Copy Vertical Ave's", CM_ACP_COPYVERTICALAVE),
                        MenuItemTemplate::Item("Copy Vertical SDs", CM_ACP_COPYVERTICALSD),
                        MenuItemTemplate::Item("Copy A/P Ave's", CM_ACP_COPYAPAVE),
                        MenuItemTemplate::Item("Copy A/P SDs", CM_ACP_COPYAPSD),
                        MenuItemTemplate::Item("Copy Lateral Ave's", CM_ACP_COPYLATERALAVE),
                        MenuItemTemplate::Item("Copy Lateral SDs", CM_ACP_COPYLATERALSD),
                        MenuItemTemplate::Item("Copy Cycle Time Ave's", CM_ACP_COPYTIMEAVE),
                        MenuItemTemplate::Item("Copy Cycle Time SDs", CM_ACP_COPYTIMESD),
                        MenuItemTemplate::Item("Copy Cycle Velocity Ave's", CM_ACP_COPYVELOCITYAVE),
                        MenuItemTemplate::Item("Copy Cycle Veclocity SDs", CM_ACP_COPYVELOCITYSD)})})}});
    // The sagittal label exists in two forms with the ends swapped, "A-SAG.-P" and "P-SAG.-A",
    // because inverting the A/P channel turns that graph round. The frontal, horizontal and
    // velocity labels have one form each, as their axes do not include A/P as the left-right
    // direction.
    r.AddStrings({
        {IDS_ACP_FRONTAL_LABEL, "R-FRON.-L"},
        {IDS_ACP_SAGITTAL_LABEL, "A-SAG.-P"},
        {IDS_ACP_SAGITTAL_MIRRORED_LABEL, "P-SAG.-A"},
        {IDS_ACP_VELOCITY_LABEL, "C-VEL.-O"},
        {IDS_ACP_HORIZONTAL_LABEL, "R-HOR.-L"},
        {IDS_ACP_OPEN, "Open"},
        {IDS_ACP_CLOSE, "Close"},
        {IDS_ACP_SCALE_PROMPT, "Enter scale factor for the graph"},
        {IDS_ACP_UNITS_PROMPT, "Enter units for the graph"},
        {CM_ACP_INVERTAP, "Change the sense (left/right) of the A/P channel"},
        {CM_ACP_REDRAWNORMAL, "Animate the the 3-D ACP display"},
        {CM_ACP_SCALE, "Change the scale of the ACP graph"},
        {CM_ACP_UNITS, "Change the units of the ACP graph axes"},
    });

    // The chewing motion view uses this same number dialog, so the template is added once, here,
    // and a change to it shows in both views.
    AddNumberDialogTemplate(r, kNumberDialog);

    // Only the frame, caption and font are described. The item list stays empty, so the template
    // itself brings no controls, and the 100 by 40 size says nothing about how many tiles are to
    // be shown.
    win::DialogTemplate tiles;
    tiles.cx = 100;
    tiles.cy = 40;
    tiles.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    tiles.caption = "Classifications";
    tiles.fontName = "MS Sans Serif";
    tiles.fontPointSize = 8;
    r.AddDialog(kTileDialog, std::move(tiles));

    // The callers pass a vector that is a temporary and is destroyed at the end of the calling
    // statement. The pointer is valid only during the AddBitmapFile call, so that function has to
    // finish with the bytes, or copy them, before it returns.
    const auto addBitmap = [&r](UINT id, const std::vector<BYTE>& file) {
        r.AddBitmapFile(id, file.data(), file.size());
    };
    // The first flag picks the up arrow and the second the pressed look. Swapping them would still
    // compile, as both are bool, and would exchange the pressed up arrow with the plain down
    // arrow.
    addBitmap(kScaleUpBitmap, ArrowButtonFile(true, false));
    addBitmap(kScaleUpPressedBitmap, ArrowButtonFile(true, true));
    addBitmap(kScaleDownBitmap, ArrowButtonFile(false, false));
    addBitmap(kScaleDownPressedBitmap, ArrowButtonFile(false, true));
    // Turns the array index into a class number, with the frontal classes starting at 1. For i = 2
    // this draws class 3, the one named "F-3", once as it is and once mirrored, under ids taken
    // from two parallel arrays.
    for (int i = 0; i < 4; ++i) {
        addBitmap(kFrontalTiles[i], ClassTileFile(1 + i, false));
        addBitmap(kFrontalMirroredTiles[i], ClassTileFile(1 + i, true));
    }
    // Sagittal classes start at 5 and horizontal ones at 7, two of each. For i = 1 these are
    // classes 6 and 8, named "S-2" and "H-2", and again each has a plain and a mirrored tile.
    for (int i = 0; i < 2; ++i) {
        addBitmap(kSagittalTiles[i], ClassTileFile(5 + i, false));
        addBitmap(kSagittalMirroredTiles[i], ClassTileFile(5 + i, true));
        addBitmap(kHorizontalTiles[i], ClassTileFile(7 + i, false));
        addBitmap(kHorizontalMirroredTiles[i], ClassTileFile(7 + i, true));
    }
    // The velocity classes, three for opening from 9 and three for closing from 12, have no
    // mirrored tiles. The last pass, i = 2, draws classes 11 and 14, "OV-3" and "CV-3", which is
    // where the numbering ends.
    for (int i = 0; i < 3; ++i) {
        addBitmap(kOpeningVelocityTiles[i], ClassTileFile(9 + i, false));
        addBitmap(kClosingVelocityTiles[i], ClassTileFile(12 + i, false));
    }
}

// Adds the menus and texts of the pattern summary page and of the average pattern sweep. The hints
// for CM_ACPSWP_COPYACP and CM_ACPSWP_TILE serve the chewing cycle view too, whose menu has the
// same two commands and whose function adds no text for them.
void AddSummaryAndSweepResources(win::ResourceModule& r) {
    r.AddMenu(kACPSummaryViewMenu,
              {{MenuItemTemplate::Popup(
                  "Copy to Clipboard",
                  {MenuItemTemplate::Item("Copy Labels", CM_ACPSUM_COPYLABELS),
                   MenuItemTemplate::Item("Copy Numerics", CM_ACPSUM_COPYVALUES)})}});
    r.AddMenu(
        kACPSweepViewMenu,
        {{MenuItemTemplate::Popup(
            "&Options",
            {MenuItemTemplate::Popup("Copy to Clipboard",
                                     {MenuItemTemplate::Item("Copy ACP/ACC", CM_ACPSWP_COPYACP)}),
             MenuItemTemplate::Item("Tile ACP/ACC Views\tF4", CM_ACPSWP_TILE)})}});
    // The escapes \xB1 and \xB0 are single bytes, the plus-minus and degree signs of the Western
    // Windows code page, and do not form valid UTF-8. The five help texts occupy consecutive ids
    // from IDS_ACPSUM_HELP_FRONTAL in the order frontal, sagittal, horizontal, opening velocity,
    // closing velocity, the same order as the class numbers. The id for closing velocity is thus
    // the base + 4, and no other string may use the ids in between.
    r.AddStrings({
        {IDS_ACPSUM_PLUS_MINUS, "\xB1"},
        {IDS_ACPSUM_TURNING_POINT, "Turning Point"},
        {IDS_ACPSUM_TERMINAL_POSITION, "Terminal Chewing Position"},
        {IDS_ACPSUM_OPENING_TIME, "Opening Time"},
        {IDS_ACPSUM_CLOSING_TIME, "Closing Time"},
        {IDS_ACPSUM_OCCLUSAL_TIME, "Occlusal Time"},
        {IDS_ACPSUM_CYCLE_TIME, "Cycle Time"},
        {IDS_ACPSUM_TIMING, "Timing"},
        {IDS_ACPSUM_BOLUS_TYPE, "Bolus Type: "},
        {IDS_ACPSUM_CHEWING_SIDE, "Chewing Side: "},
        {IDS_ACPSUM_SELECTED_CYCLES, "Selected Cycles: "},
        {IDS_ACPSUM_RIGHT, "Right"},
        {IDS_ACPSUM_MS, "ms"},
        {IDS_ACPSUM_MM, "mm"},
        {IDS_ACPSUM_VERTICAL, "Vertical"},
        {IDS_ACPSUM_ANTPOST, "Ant./Post."},
        {IDS_ACPSUM_LATERAL, "Lateral"},
        {IDS_ACPSUM_PATIENT, "Patient"},
        {IDS_ACPSUM_CLASSIFICATION, "ACP Classification: "},
        {IDS_ACPSUM_MAX_LATERAL_WIDTH, "Max. Lateral Width"},
        {IDS_ACPSUM_HELP_FRONTAL, "Click on ACP Frontal graph to classify Frontal Pattern."},
        {IDS_ACPSUM_HELP_FRONTAL + 1, "Click on ACP Sagittal graph to classify Sagittal Pattern."},
        {IDS_ACPSUM_HELP_FRONTAL + 2,
         "Click on ACP Horizontal graph to classify Horizontal Pattern."},
        {IDS_ACPSUM_HELP_FRONTAL + 3,
         "Click on ACP Velocity graph to classify Opening Velocity Pattern."},
        {IDS_ACPSUM_HELP_FRONTAL + 4,
         "Click on ACP Velocity graph to classify Closing Velocity Pattern."},
        {IDS_ACPSUM_HELP_TITLE, "ACP Pattern Classification"},
        {IDS_ACPSUM_MAX_OPEN_VEL, "Max. Open Vel."},
        {IDS_ACPSUM_MAX_CLOSE_VEL, "Max. Close Vel."},
        {IDS_ACPSUM_AVE_OPEN_VEL, "Ave. Open Vel."},
        {IDS_ACPSUM_AVE_CLOSE_VEL, "Ave. Close Vel."},
        {IDS_ACPSUM_MM_PER_SEC, "mm/sec"},
        {IDS_ACPSUM_DEGREE, "\xB0"},
        {IDS_ACPSUM_CLOSING_ANGLE_FRONTAL, "Closing Angle (Frontal)"},
        {IDS_ACPSUM_OPENING_ANGLE_FRONTAL, "Opening Angle (Frontal)"},
        {IDS_ACPSUM_CLOSING_ANGLE_HORIZONTAL, "Closing Angle (Horizontal)"},
        {IDS_ACPSUM_OPENING_ANGLE_HORIZONTAL, "Opening Angle (Horizontal)"},
        {IDS_ACPSUM_OCCLUSION, "Occlusion"},
        {IDS_ACPSUM_OPENING, "Opening"},
        {IDS_ACPSUM_CLOSING, "Closing"},
        {IDS_ACPSUM_NORMAL_HEADING, "See References for Normal Values"},
        {IDS_ACPSUM_NO_PATTERN, "No average chewing pattern has been computed for this analysis."},
        {CM_ACPSUM_COPYLABELS, "Copy the summary's labels to the clipboard"},
        {CM_ACPSUM_COPYVALUES, "Copy the summary's values to the clipboard"},
        {CM_ACPSWP_COPYACP, "Copy ACP/ACC values at the cursor"},
        {CM_ACPSWP_TILE, "Tile the pattern and cycle views"},
    });
}

// The parameter dialog and the texts of the two dialog commands.
void AddDialogResources(win::ResourceModule& r) {
    // The dialog class supplies its own template, which keeps the control ids and the code that
    // reads them in one place. Only the hints of the commands that open the dialogs are added
    // here.
    TParameterDialog::AddDialogResource(r);
    r.AddStrings({
        {CM_CHEW_PARAMETERS, "Change the cycle detection parameters"},
        {CM_CHEWING_SIDE, "Change the chewing side or bolus information for the trace"},
    });
}

// Mastication main view: its menu, hints, messages and scroll buttons.
void AddMasticationViewResources(win::ResourceModule& r) {
    using clydocvw::CM_GRID;
    // The key names after the tabs bind nothing, and this function adds no accelerator table for
    // the menu. To move a command to another key, change the place where the key is handled as
    // well as the text here.
    r.AddMenu(
        kMasticationViewMenu,
        {{MenuItemTemplate::Popup(
            "&Mastication",
            {MenuItemTemplate::Item("&Comments...", clydocvw::CM_COMMENTS),
             MenuItemTemplate::Item("&Grid", CM_GRID),
             MenuItemTemplate::Popup("Screen Layout",
                                     {MenuItemTemplate::Item("Save", CM_MAST_SAVELAYOUT),
                                      MenuItemTemplate::Item("Delete", CM_MAST_DELETELAYOUT)}),
             MenuItemTemplate::Popup("Vertical &Scale",
                                     {MenuItemTemplate::Item("&0.5X", clydocvw::CM_VERTICALSCALEPOINT5),
                                      MenuItemTemplate::Item("&1X", clydocvw::CM_VERTICALSCALE1),
                                      MenuItemTemplate::Item("&2X", clydocvw::CM_VERTICALSCALE2),
                                      MenuItemTemplate::Item("&5X", clydocvw::CM_VERTICALSCALE5),
                                      MenuItemTemplate::Item("&10X", clydocvw::CM_VERTICALSCALE10),
                                      MenuItemTemplate::Item("20X", clydocvw::CM_VERTICALSCALE20)}),
             MenuItemTemplate::Separator(),
             MenuItemTemplate::Item("&Zoom", clydocvw::CM_ZOOM),
             MenuItemTemplate::Item("&End Zoom\tF9", clydocvw::CM_ENDZOOM),
             MenuItemTemplate::Item("Scroll &Right", CM_MAST_PAGERIGHT),
             MenuItemTemplate::Item("Scroll &Left", CM_MAST_PAGELEFT),
             MenuItemTemplate::Separator(),
             MenuItemTemplate::Item("Chewing Side/&Bolus...", CM_MAST_CHEWINGSIDE),
             MenuItemTemplate::Item("Chewing &Parameters...", CM_MAST_PARAMETERS),
             MenuItemTemplate::Item("&Accept/Reject Cycle\tF2", CM_MAST_ACCEPTREJECT),
             MenuItemTemplate::Item("Channels\tF8", CM_MAST_CHANNELS),
             MenuItemTemplate::Item("X-Y", CM_MAST_XY),
             MenuItemTemplate::Item("C&ompute ACP\tF3", CM_MAST_COMPUTEACP),
             MenuItemTemplate::Item("3-&D ACP\tF4", CM_MAST_3DACP),
             MenuItemTemplate::Item("&3-D Skull\tF5", CM_MAST_3DSKULL),
             MenuItemTemplate::Item("Chewing &Motion\tF6", CM_MAST_CHEWINGMOTION),
             MenuItemTemplate::Item("A&nimate Skull\tF7", CM_MAST_ANIMATESKULL),
             MenuItemTemplate::Item("S&top Animation\tEsc", CM_MAST_STOPANIMATION),
             MenuItemTemplate::Item("Switch between EMG/EGN Views", CM_MAST_SWITCHVIEW)})}});
    // The missing-channel text takes the channel's name first, as %s, and its number second, as
    // %d. A reworded or translated text must keep both the types and this order, because
    // printf-style arguments are matched by position.
    r.AddStrings({
        {IDS_MASTICATION_DATA_ERROR, "Mastication Data Error"},
        {IDS_NO_CYCLES_DETECTED, "No chewing cycles detected."},
        {IDS_MISSING_JAW_CHANNEL,
         "This recording has no %s jaw-tracking channel (channel %d). The chewing analysis "
         "needs the vertical, anteroposterior and lateral channels."},
        {CM_MAST_COMPUTEACP, "Calculate the average of the selected cycles"},
        {CM_MAST_ACCEPTREJECT, "Change the Accept/Reject status of the current chewing cycle"},
        {CM_MAST_3DSKULL, "Display a 3D visualization of chewing motions"},
        {CM_MAST_ANIMATESKULL, "Animate the 3-D chewing visualization"},
        {CM_MAST_STOPANIMATION, "Stop the 3-D chewing animation"},
        {CM_MAST_3DACP, "Open a 3D ACP view"},
        {CM_MAST_PAGERIGHT, "Scroll displayed cycles to the right"},
        {CM_MAST_PAGELEFT, "Scroll displayed cycles to the left"},
        {CM_MAST_CHEWINGMOTION, "Display the patient's chewing/speech motion in real time"},
        {CM_MAST_CHANNELS, "Change the EGN channels displayed"},
    });
    const auto addBitmap = [&r](UINT id, const std::vector<BYTE>& file) {
        r.AddBitmapFile(id, file.data(), file.size());
    };
    // Each button state has its own id, the pressed one directly after the released one:
    // kPageRightBitmap is the released face and kPageRightBitmap + 1 the pressed face. The two
    // passes add eight bitmaps each, sixteen in all, so the id after each of the eight constants
    // must be kept free for the pressed state.
    for (const bool pressed : {false, true}) {
        const UINT offset = pressed ? 1 : 0;
        addBitmap(kPageRightBitmap + offset, ScrollButtonFace(true, true, pressed));
        addBitmap(kPageLeftBitmap + offset, ScrollButtonFace(true, false, pressed));
        addBitmap(kStepRightBitmap + offset, ScrollButtonFace(false, true, pressed));
        addBitmap(kStepLeftBitmap + offset, ScrollButtonFace(false, false, pressed));
        // The mask depends only on whether the button is a page or a step button, not on direction
        // or state. The same picture is still stored under both ids of a pair, so that code adding
        // the pressed offset to a face's id can do the same with its mask.
        addBitmap(kPageRightMask + offset, ScrollButtonMask(true));
        addBitmap(kPageLeftMask + offset, ScrollButtonMask(true));
        addBitmap(kStepRightMask + offset, ScrollButtonMask(false));
        addBitmap(kStepLeftMask + offset, ScrollButtonMask(false));
    }
}

// ---- Chewing cycle view: its menu and command hints. The constructor adds
// one "Copy %s Averages" and one "Copy %s SDs" item per muscle.
void AddChewingCycleResources(win::ResourceModule& r) {
    using namespace clydocvw;
    // CM_ACPSWP_COPYACP and CM_ACPSWP_TILE are the pattern sweep's commands, reused with their
    // numbers, so a change to either constant affects both menus. The per-muscle copy items are
    // absent from this template because their texts need the muscle names.
    r.AddMenu(
        kChewingCycleViewMenu,
        {{MenuItemTemplate::Popup(
            "&Options",
            {clydocvw::VerticalScalePopup(false),
             MenuItemTemplate::Popup("Copy to Clipboard",
                                     {MenuItemTemplate::Item("Copy ACP/ACC", CM_ACPSWP_COPYACP),
                                      MenuItemTemplate::Item("Copy Labels", CM_ACC_COPYLABELS)}),
             MenuItemTemplate::Item("Tile ACP/ACC Views\tF4", CM_ACPSWP_TILE)})}});
    // "Copy Labels" (1408) is the summary page's command too: its hint is
    // added there once.
    for (UINT muscle = 0; muscle < 8; ++muscle) {
        // Each muscle gets its own pair of command ids, base + muscle, and all eight share the
        // same wording. Muscle 3, for example, uses CM_ACC_COPYAVERAGES + 3 and CM_ACC_COPYSDS +
        // 3. The two bases must lie at least 8 apart, or the last averages would overwrite or
        // collide with the first deviations.
        r.AddStrings({{CM_ACC_COPYAVERAGES + muscle,
                       "Copy the muscle's average chewing cycle to the clipboard"},
                      {CM_ACC_COPYSDS + muscle,
                       "Copy the standard deviations of the muscle's average chewing cycle"}});
    }
}

// ---- EMG mastication summary view: its menu, hints and the texts of its page.
void AddEMGSummaryResources(win::ResourceModule& r) {
    // Every item copies one row of figures or the labels, and each has a matching hint below. A
    // new row needs an entry in both lists, since an item without a hint still works but shows no
    // text.
    r.AddMenu(kEMGSummaryViewMenu,
              {{MenuItemTemplate::Popup(
                  "Copy to Clipboard",
                  {MenuItemTemplate::Item("Copy Labels", CM_ACCSUM_COPYLABELS),
                   MenuItemTemplate::Item("Copy Mean Area", CM_ACCSUM_COPYAREAS),
                   MenuItemTemplate::Item("Copy SD Area", CM_ACCSUM_COPYSDS),
                   MenuItemTemplate::Item("Copy CV", CM_ACCSUM_COPYCVS),
                   MenuItemTemplate::Item("Copy Peak Amplitude", CM_ACCSUM_COPYPEAKS),
                   MenuItemTemplate::Item("Copy Peak Amplitude SD", CM_ACCSUM_COPYPEAKSDS),
                   MenuItemTemplate::Item("Copy Time to Peak", CM_ACCSUM_COPYPEAKTIMES),
                   MenuItemTemplate::Item("Copy Time to 50% Peak", CM_ACCSUM_COPYRISINGTIMES),
                   MenuItemTemplate::Item("Copy Peak to Occl. Time",
                                          CM_ACCSUM_COPYPEAKTOCLOSE)})}});
    // In "\xB5V" the hex escape ends at V because V is not a hex digit; a letter from A to F in
    // its place would be read as part of the number. The texts with "50% Peak" hold a bare percent
    // sign, so they must be shown as they are and not passed as a printf format. "%d of %d" is a
    // format, with the cycles that have silent periods first and the total second.
    r.AddStrings({
        {CM_ACCSUM_COPYLABELS, "Copy Muscle Labels"},
        {CM_ACCSUM_COPYAREAS, "Copy areas beneath average curves"},
        {CM_ACCSUM_COPYSDS, "Copy area standard deviations"},
        {CM_ACCSUM_COPYCVS, "Copy coefficients of variation (SD/ave)"},
        {CM_ACCSUM_COPYPEAKS, "Copy peak values"},
        {CM_ACCSUM_COPYPEAKSDS, "Copy peak standard deviations"},
        {CM_ACCSUM_COPYPEAKTIMES, "Copy times to peak"},
        {CM_ACCSUM_COPYRISINGTIMES, "Copy times to 50% peak"},
        {CM_ACCSUM_COPYPEAKTOCLOSE, "Copy peak to occlusion times"},
        {IDS_ACCSUM_MEAN_AREA, "Mean Area (\xB5V-S)"},
        {IDS_ACCSUM_SD_AREA, "SD Area (\xB5V-S)"},
        {IDS_ACCSUM_CV, "CV (SD/Mean)"},
        {IDS_ACCSUM_PEAK_AMPLITUDE, "Peak Amplitude"},
        {IDS_ACCSUM_SD_PEAK_AMPLITUDE, "SD Peak Amplitude"},
        {IDS_ACCSUM_TIME_TO_PEAK, "Time to Peak (ms)"},
        {IDS_ACCSUM_TIME_TO_HALF_PEAK, "Time to 50% Peak (ms)"},
        {IDS_ACCSUM_MEAN_CYCLE_LENGTH, "Mean Cycle Length (ms)"},
        {IDS_ACCSUM_TIME_CONSTANT, "RMS Time Constant (ms)"},
        {IDS_ACCSUM_THRESHOLD, "RMS Threshold (\xB5V)"},
        {IDS_ACCSUM_PEAK_TO_OCCLUSION, "Peak to Occl. Time (ms)"},
        {IDS_ACCSUM_SILENT_PERIODS, "%d of %d cycles have silent periods"},
        {IDS_ACCSUM_NO_AVERAGE, "No average chewing cycle has been computed for this analysis."},
    });
}

// RMS superimposed view and RMS zoom view: their menus and command hints.
void AddRMSSubViewResources(win::ResourceModule& r) {
    // The superimposed view offers nothing but the shared vertical scale popup, so its menu adds
    // no command ids of its own and needs no hints here.
    r.AddMenu(kRMSSuperViewMenu,
              {{MenuItemTemplate::Popup(
                  "&Options",
                  {clydocvw::VerticalScalePopup(false)})}});
    r.AddMenu(kRMSZoomViewMenu,
              {{MenuItemTemplate::Popup(
                  "Copy to Clipboard",
                  {MenuItemTemplate::Item("Copy Labels", CM_RMSZOOM_COPYLABELS),
                   MenuItemTemplate::Item("Copy Numerics", CM_RMSZOOM_COPYNUMERICS)})}});
    r.AddStrings({
        {CM_RMSZOOM_COPYLABELS, "Copy muscle labels to clipboard"},
        {CM_RMSZOOM_COPYNUMERICS, "Copy muscle numerics to clipboard"},
    });
}

// RMS sweep view: its menu, key, hints and the "RMS Parameters" dialog.
void AddRMSViewResources(win::ResourceModule& r) {
    // The vertical scale popup comes from the same helper as in the other EMG views, so a change
    // to its steps reaches them together. The main mastication menu lists its scale items itself
    // and has to be changed separately.
    r.AddMenu(
        kRMSViewMenu,
        {{MenuItemTemplate::Popup(
            "&Options",
            {MenuItemTemplate::Item("&Comments...", clydocvw::CM_COMMENTS),
             MenuItemTemplate::Popup("Screen Layout",
                                     {MenuItemTemplate::Item("Delete", CM_RMS_DELETELAYOUT),
                                      MenuItemTemplate::Item("Save", CM_RMS_SAVELAYOUT)}),
             clydocvw::VerticalScalePopup(false),
             MenuItemTemplate::Separator(),
             MenuItemTemplate::Item("&Zoom\tF6", clydocvw::CM_ZOOM),
             MenuItemTemplate::Item("&End Zoom\tF9", clydocvw::CM_ENDZOOM),
             MenuItemTemplate::Separator(),
             MenuItemTemplate::Item("RMS &Parameters", CM_RMS_PARAMETERS),
             MenuItemTemplate::Item("Accept/&Reject Cycle\tF2", CM_RMS_ACCEPTREJECT),
             MenuItemTemplate::Item("Compute &ACC\tF3", CM_RMS_COMPUTEACC),
             MenuItemTemplate::Item("Switch between EMG/EGN Views", CM_RMS_SWITCHVIEW)})}});
    // Only F3 is bound by this table. The other keys named in the menu are text as far as these
    // resources go, so adding a name there does not make a key work.
    r.AddAccelerators(kRMSViewAccelerators, {{FVIRTKEY, VK_F3, CM_RMS_COMPUTEACC}});
    r.AddStrings({
        {CM_RMS_COMPUTEACC, "Calculate the Average Chewing Cycle"},
        {CM_RMS_PARAMETERS, "Change the RMS time constant"},
        {IDS_RMS_ERROR_TITLE, "EMG Mastication"},
        {IDS_RMS_NO_CHEWING_ANALYSIS,
         "The EMG analysis needs the chewing analysis of this recording. Open the recording "
         "in the Mastication Sweep, run its analysis and switch to the EMG views from there."},
        {IDS_RMS_NO_EMG_CHANNELS, "This recording has no EMG channels of chewing muscles."},
        {IDS_RMS_NO_ACC,
         "No average chewing cycle: no accepted chewing cycle from the starting cycle on."},
    });
    TRMSParamDialog::AddDialogResource(r);
}

// Runs every Add function on the module's single resource store. A new group of resources has to
// be called from here: one that is left out still compiles, but its menus, texts and bitmaps are
// then missing when a view asks for them.
void FillResources(win::ResourceModule& r) {
    AddFaces(r);
    AddChewXYViewResources(r);
    AddAnalysisResources(r);
    AddSegmentedXYAndACP3DResources(r);
    AddChewingMotionResources(r);
    AddChewingPatternResources(r);
    AddSummaryAndSweepResources(r);
    AddDialogResources(r);
    AddMasticationViewResources(r);
    AddChewingCycleResources(r);
    AddEMGSummaryResources(r);
    AddRMSSubViewResources(r);
    AddRMSViewResources(r);
}

} // namespace

// Gives the title of a cycle from the module's text, with the number in place of the first "%d".
// CycleTitle(12) yields "Cycle 12"; if the text were "Chew" without a "%d", the result would be
// "Chew 12". An empty result from LoadString falls back to the built-in English wording, so the
// title is never blank.
std::string CycleTitle(int number) {
    std::string text = Module().LoadString(IDS_CYCLE_TITLE);
    if (text.empty()) {
        text = "Cycle %d";
    }
    // The number goes where the text asks for it; the text is never used
    // as a format.
    const std::string digits = std::to_string(number);
    // The 2 in the replacement is the length of "%d". Only the first occurrence is replaced, and
    // any other percent sign in the text stays as it is.
    const std::size_t at = text.find("%d");
    return at == std::string::npos ? text + " " + digits : text.replace(at, 2, digits);
}

// The module is a local static, so it is built on the first call and every later call returns the
// same object; this also lets initializers in other source files use it whatever their order. The
// functions under FillResources work on the ResourceModule they are given and should not call
// Module() or CycleTitle, since entering this initialization again before it has finished is
// undefined.
OWL::TModule& Module() {
    static OWL::TModule module("CLYCHWVW", FillResources);
    return module;
}

} // namespace clychwvw
