/*
 * Builds the resources of the EGN view module in code: menus, hint and label strings, cursor and
 * face bitmaps, dialog templates and the 3-D model texts. Module() owns the single TModule and
 * gives it FillResources, which passes one ResourceModule through the Add functions, one or more
 * for each group of views. Each function fills its templates locally and registers them under ids,
 * and these ids are the link to the code that later loads a menu, string or dialog. No Add
 * function reads back what another one registered, so their order carries no meaning, but ids of
 * the same kind have to differ across all of them. The model texts are registered as callbacks
 * instead of bytes, so they cost nothing until they are read.
 */
#include "views/egn/EGNViewModule.h"

#include "docview/DocViewModule.h"
#include "docview/ViewResources.h"
#include "platform/owl/ListBox.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"
#include "docview/GraphArtwork.h"
#include "docview/InputDialogs.h"
#include "views/egn/XYDataSet.h"
#include "views/egn/ZQVMarkerDialog.h"
#include "views/egn/models/SkullModelData.h"

#include <string_view>
#include <vector>

namespace clyegnvw {
namespace {

using win::DialogItemTemplate;
using win::DialogTemplate;
using win::MenuItemTemplate;

// ---- X-Y graph and views ---------------------------------------------------------------
void AddXYResources(win::ResourceModule& r) {
    // Takes the whole bitmap file as bytes and passes its pointer and length on, so both cursor
    // bitmaps are registered in the same way.
    const auto addBitmap = [&r](UINT id, const std::vector<BYTE>& file) {
        r.AddBitmapFile(id, file.data(), file.size());
    };
    addBitmap(kPlusCursorBitmap, clydocvw::PlusCursorFile());
    addBitmap(kCircleCursorBitmap, clydocvw::CircleCursorFile());
    // AddFaceBitmaps is told the first id only and counts on the others following it. A difference
    // of 5 leaves room for six ids, from the male profile to the female top. If an id is inserted
    // or moved so that the distance changes, the build stops here instead of a face appearing
    // under the wrong id.
    static_assert(kFemaleTopBitmap == kMaleProfileBitmap + 5, "the faces' ids follow each other");
    clydocvw::AddFaceBitmaps(r, kMaleProfileBitmap);

    // The text after \t is only drawn at the right of the item; it does not make the key work. A
    // changed key therefore has to be changed both here and where the view handles it. The scale
    // commands come from clydocvw and are the same ids the sweep view's menu uses, while the CM_XY
    // ids belong to this module.
    r.AddMenu(
        kXYViewMenu,
        {{MenuItemTemplate::Popup(
            "&Options",
            {MenuItemTemplate::Item("&Comments...", CM_XY_COMMENTS),
             MenuItemTemplate::Popup(
                 "&Scale", {MenuItemTemplate::Item("&1X", clydocvw::CM_VERTICALSCALE1),
                            MenuItemTemplate::Item("&2X", clydocvw::CM_VERTICALSCALE2),
                            MenuItemTemplate::Item("&5X", clydocvw::CM_VERTICALSCALE5),
                            MenuItemTemplate::Item("&10X", clydocvw::CM_VERTICALSCALE10)}),
             MenuItemTemplate::Item("&Faces", CM_XY_FACES),
             MenuItemTemplate::Item("&Grid", CM_XY_SHOWGRID),
             MenuItemTemplate::Item("&Horizontal", CM_XY_HORIZONTAL),
             MenuItemTemplate::Item("&Invert A/P", CM_XY_INVERTAP),
             MenuItemTemplate::Item("&Numbers", CM_XY_NUMBERS),
             MenuItemTemplate::Item("&Protractor\t'P'", CM_XY_PROTRACTOR),
             MenuItemTemplate::Item("&Rotations", CM_XY_ROTATIONS),
             MenuItemTemplate::Item("&Velocity", CM_XY_VELOCITY),
             MenuItemTemplate::Item("Change Cursor", CM_XY_CHANGECURSOR),
             MenuItemTemplate::Separator(),
             MenuItemTemplate::Item("3D Jaw Tracker", CM_XY_3DJAWTRACKER),
             MenuItemTemplate::Item("Set C&O Point\tF3", CM_XY_SETCOPOINT),
             MenuItemTemplate::Item("Show Markers\t'K'", CM_XY_ZQVMARKERS),
             MenuItemTemplate::Item("Golden &Triangle\t'G'", CM_XY_GOLDENTRIANGLE),
             MenuItemTemplate::Item("Shimbashi Number\t'S'", CM_XY_SHIMBASHI),
             MenuItemTemplate::Item("&Mark Position\t'M'", CM_XY_MARKPOSITION),
             clydocvw::SlowRedrawPopup()})}});

    // OWL shows the string whose id equals a menu command's id as the hint for that command, so
    // those entries must keep the ids used in the menu above. The IDS entries are texts loaded by
    // id. The target position text is a printf format that takes four floating-point values in the
    // order vertical, A/P, lateral, slant. The blank flag keeps a place for the sign: 2.5 gives "
    // 2.5" and -2.5 gives "-2.5", both four characters wide.
    r.AddStrings({
        {CM_XY_FACES, "Draw orientation faces on graph"},
        {CM_XY_HORIZONTAL, "Display the Horizontal Graph"},
        {CM_XY_VELOCITY, "Display the Velocity Graph"},
        {CM_XY_ROTATIONS, "Display Rotations"},
        {CM_XY_NUMBERS, "Display measurements"},
        {CM_XY_3DJAWTRACKER, "Open a 3D EGN view"},
        {clydocvw::CM_VERTICALSCALE1, "Change vertical display scale to 1X"},
        {clydocvw::CM_VERTICALSCALE2, "Change vertical display scale to 2X"},
        {clydocvw::CM_VERTICALSCALE5, "Change vertical display scale to 5X"},
        {clydocvw::CM_VERTICALSCALE10, "Change vertical display scale to 10X"},
        {clydocvw::CM_VERTICALSCALEPOINT5, "Change vertical display scale to 0.5X"},
        {CM_XY_INVERTAP, "Change the sense (left/right) of the A/P channel"},
        {CM_XY_SHOWGRID, "Toggle the graticule (grid) on or off"},
        {304, "Redraw the graph in slow motion"}, // the T-Scan X-Y view's slow motion
        {CM_XY_SETCOPOINT, "Place the CO point reference at the cursor"},
        {clydocvw::CM_EDITCOPY, "Copy window contents to the clipboard."},
        {IDS_LF, "LF"},
        {IDS_RF, "RF"},
        {IDS_LU, "LU"},
        {IDS_RU, "RU"},
        {IDS_HORIZONTAL_ROTATIONS, "Horizontal Rotations"},
        {IDS_FRONTAL_ROTATIONS, "Frontal Rotations"},
        {IDS_TARGET_POSITION,
         "Target Position: Vert % 4.1f mm A/P % 4.1f mm Lat % 4.1f mm, Slant% 4.1f mm"},
    });
}

// "Marked Muscle Levels": the ZQV markers with their EMG levels.
void AddZQVMarkerDialog(win::ResourceModule& r) {
    // Positions and sizes are in dialog units, which scale with the dialog's font, so changing the
    // font size also changes the size on screen. No font name is set here, which leaves the
    // template's own default in force.
    win::DialogTemplate dialog;
    dialog.caption = "Marked Muscle Levels";
    dialog.cx = 320;
    dialog.cy = 160;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.fontPointSize = 10;
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    // The order of the items is also the tab order, so the list comes first and then OK, Delete
    // and Cancel. LBS_NOTIFY makes the list report selection changes and double clicks to the
    // dialog. The heading has an empty text here, so whatever it is to show has to be set at run
    // time through its id.
    dialog.items = {
        {"STATIC", "", kZQVHeadingId, 7, 6, 250, 10, WS_CHILD | WS_VISIBLE},
        {"LISTBOX", "", kZQVListId, 7, 18, 250, 134,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY},
        {"BUTTON", "OK", IDOK, 264, 18, 50, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Delete", kZQVDeleteId, 264, 36, 50, 14, button},
        {"BUTTON", "Cancel", IDCANCEL, 264, 54, 50, 14, button},
    };
    r.AddDialog(kZQVMarkerDialog, dialog);
}

// "Clear Bite Registration Markers": which kinds of marks leave the recording.
void AddClearMarkerDialog(win::ResourceModule& r) {
    win::DialogTemplate dialog;
    dialog.caption = "Clear Bite Registration Markers";
    dialog.cx = 170;
    dialog.cy = 120;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.fontName = "MS Sans Serif";
    dialog.fontPointSize = 10;
    const DWORD box = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    // The six boxes are independent: BS_AUTOCHECKBOX lets each toggle itself on a click, and any
    // combination can be ticked. Their ids 521 to 526 are written as plain numbers, so the code
    // that reads the boxes must use the same values. The rows are 16 units apart, from 8 to 88; a
    // seventh row at 104 would end at 116, just inside the height of 120.
    dialog.items = {
        {"BUTTON", "Target Position", 521, 10, 8, 100, 12, box},
        {"BUTTON", "Marked Position", 522, 10, 24, 100, 12, box},
        {"BUTTON", "EMG Level Markers", 523, 10, 40, 100, 12, box},
        {"BUTTON", "Edge-to-edge Position", 524, 10, 56, 100, 12, box},
        {"BUTTON", "Shimbashi Measurement", 525, 10, 72, 100, 12, box},
        {"BUTTON", "Horizontal Line", 526, 10, 88, 100, 12, box},
        {"BUTTON", "OK", IDOK, 116, 8, 46, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 116, 26, 46, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    };
    r.AddDialog(kClearMarkerDialog, dialog);
}

// ---- Summaries, narrative, recording type and frames export -----------------------

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Shared by the recording type and mandible dialogs below; the dialogs above and the camera angle
// dialog spell out the same flags themselves, so a change here does not reach them.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// Registers the summary view's menu together with its strings, as the command ids in both must
// match for the hints to appear.
void AddSummaryMenus(win::ResourceModule& r) {
    r.AddMenu(kSummaryViewMenu,
              {{MenuItemTemplate::Popup("&Options",
                                        {MenuItemTemplate::Item("&Copy to Clipboard", CM_COPYVALUES),
                                         MenuItemTemplate::Item("Copy &Labels to Clipboard", CM_COPYLABELS),
                                         MenuItemTemplate::Item("&Narrative", CM_NARRATIVE),
                                         MenuItemTemplate::Item("&Select Type...", CM_SELECTTYPE)})}});
    // The side labels have the same texts as those of the X-Y view but ids of their own. All Add
    // functions write into the same module, so reusing an id for a different text would make the
    // two clash.
    r.AddStrings({
        {CM_COPYVALUES, "Copy window contents to the clipboard."},
        {CM_COPYLABELS, "Copy labels to the clipboard."},
        {CM_NARRATIVE, "Open the narrative text view"},
        {CM_SELECTTYPE, "Select the type of recording"},
        {IDS_SIDE_LF, "LF"},
        {IDS_SIDE_RF, "RF"},
        {IDS_SIDE_LU, "LU"},
        {IDS_SIDE_RU, "RU"},
    });
}

// Registers the dialog that selects one of five recording types. It has no Cancel button, but
// standard Windows dialog handling still turns Esc and the close box into IDCANCEL, so the code
// that opens it can get an answer other than OK.
void AddRecordingTypeDialog(win::ResourceModule& r) {
    DialogTemplate d;
    d.caption = "EGN Recording Type";
    d.cx = 143;
    d.cy = 130;
    d.style = kDialogStyle;
    d.fontName = "MS Sans Serif";
    d.fontPointSize = 10;
    constexpr DWORD radio = kChild | WS_TABSTOP | BS_AUTORADIOBUTTON;
    // WS_GROUP on the first radio button opens the group and WS_GROUP on OK ends it, so choosing
    // one type clears the other four. Without the flag on OK the group would run on past the radio
    // buttons. The ids do not follow the order on screen: from top to bottom they are 501, 506,
    // 502, 503 and 504, with 505 taken by the frame. A type must therefore be found by its id, not
    // by its row, and a range of 501 to 504 would miss Velocity.
    d.items = {
        DialogItemTemplate{"BUTTON", "Select the type of recording", 505, 16, 12, 112, 86,
                           kChild | BS_GROUPBOX},
        DialogItemTemplate{"BUTTON", "Range Of Motion", 501, 40, 22, 60, 12, radio | WS_GROUP},
        DialogItemTemplate{"BUTTON", "Velocity", 506, 40, 37, 60, 12, radio},
        DialogItemTemplate{"BUTTON", "JT/TENS", 502, 40, 51, 60, 12, radio},
        DialogItemTemplate{"BUTTON", "Freeway Space", 503, 40, 66, 60, 12, radio},
        DialogItemTemplate{"BUTTON", "Other", 504, 40, 80, 60, 12, radio},
        DialogItemTemplate{"BUTTON", "OK", IDOK, 51, 108, 42, 14,
                           kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
    };
    // The template is not needed after this call, so it is moved; nothing below may read it.
    r.AddDialog(kRecordingTypeDialog, std::move(d));
}

// Registers the dialog for three mandible dimensions and a file path. The template only lays out
// the controls; filling, checking and reading them back is left to the dialog's code.
void AddMandibleDialog(win::ResourceModule& r) {
    DialogTemplate d;
    d.caption = "3-D Mandible Measurements";
    d.cx = 180;
    d.cy = 140;
    d.style = kDialogStyle;
    d.fontName = "MS Sans Serif";
    d.fontPointSize = 10;
    // ES_AUTOHSCROLL lets the text scroll inside the box. Without it typing would stop at the
    // right edge, which comes early in the 20-unit dimension fields and would cut long paths
    // short.
    constexpr DWORD edit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    constexpr DWORD button = kChild | WS_TABSTOP | BS_PUSHBUTTON;
    // The frame and the three dimension labels share the id -1, so they cannot be told apart by
    // id; a label whose text must change at run time needs its own, as the file location label has
    // with 101. The edits have no ES_NUMBER, so a value such as 10.5 can be typed. Browse ends at
    // 128 + 36 = 164, flush with the path field above it at 16 + 148.
    d.items = {
        DialogItemTemplate{"BUTTON", "Mandible dimensions", -1, 15, 12, 149, 60, kChild | BS_GROUPBOX},
        DialogItemTemplate{"STATIC", "Lateral Width", -1, 20, 22, 70, 18, kChild},
        DialogItemTemplate{"EDIT", "", 9101, 96, 22, 20, 12, edit},
        DialogItemTemplate{"STATIC", "A/P Depth", -1, 20, 36, 70, 18, kChild},
        DialogItemTemplate{"EDIT", "", 9102, 96, 36, 20, 12, edit},
        DialogItemTemplate{"STATIC", "Top of condyles to magnet", -1, 20, 50, 70, 18, kChild},
        DialogItemTemplate{"EDIT", "", 9103, 96, 50, 20, 12, edit},
        DialogItemTemplate{"STATIC", "File location", 101, 16, 74, 148, 10, kChild},
        DialogItemTemplate{"EDIT", "", 9104, 16, 84, 148, 12, edit},
        DialogItemTemplate{"BUTTON", "Browse", 4092, 128, 96, 36, 12, button},
        DialogItemTemplate{"BUTTON", "OK", IDOK, 36, 120, 36, 12,
                           kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
        DialogItemTemplate{"BUTTON", "Cancel", IDCANCEL, 108, 120, 36, 12, button},
    };
    r.AddDialog(kMandibleDialog, std::move(d));
}

void AddSummaryResources(win::ResourceModule& r) {
    AddSummaryMenus(r);
    AddRecordingTypeDialog(r);
    AddMandibleDialog(r);
}

// ---- EGN sweep view -----------------------------------------------------------------
void AddSweepViewResources(win::ResourceModule& r) {
    using namespace clydocvw;
    // The zoom, marking and channel items start grayed, as they have no meaning before there is a
    // zoom cursor or zoom view; the view's command enablers decide their state from then on. The
    // filter start and end items both show F2, and the view declares a separate enabler for each.
    // Unqualified ids such as CM_ZOOM come from clydocvw, the CM_EGN ids from this module.
    r.AddMenu(
        kEGNSweepViewMenu,
        {{MenuItemTemplate::Popup(
            "&Options",
            {MenuItemTemplate::Item("&Comments...", CM_COMMENTS),
             MenuItemTemplate::Item("&Grid", CM_GRID),
             MenuItemTemplate::Popup("&Vertical Scale",
                                     {MenuItemTemplate::Item("&1X", CM_VERTICALSCALE1),
                                      MenuItemTemplate::Item("&2X", CM_VERTICALSCALE2),
                                      MenuItemTemplate::Item("&5X", CM_VERTICALSCALE5),
                                      MenuItemTemplate::Item("&10X", CM_VERTICALSCALE10)}),
             clydocvw::SlowRedrawPopup(),
             MenuItemTemplate::Separator(),
             MenuItemTemplate::GrayedItem("Zoom &Width\tF5", CM_ZOOMWIDTH),
             MenuItemTemplate::GrayedItem("&Zoom          \tF6", CM_ZOOM),
             MenuItemTemplate::GrayedItem("&Mark Window\tF7", CM_MARKWINDOW),
             MenuItemTemplate::GrayedItem("&Unmark Window\t", CM_UNMARKWINDOW),
             MenuItemTemplate::GrayedItem("Unmark &All", CM_UNMARKALL),
             MenuItemTemplate::GrayedItem("Channels\tF8", CM_EGN_CHANNELS),
             MenuItemTemplate::GrayedItem("&End Zoom\tF9", CM_ENDZOOM),
             MenuItemTemplate::Separator(),
             MenuItemTemplate::Item("3D Jaw Tracker", CM_EGN_3DJAWTRACKER),
             MenuItemTemplate::Item("&3-D Skull", CM_EGN_SKULL),
             MenuItemTemplate::Item("&Inter-Molar Distance...", CM_EGN_INTERMOLAR),
             MenuItemTemplate::Item("Set C&O Point\tF3", CM_EGN_SETCOPOINT),
             MenuItemTemplate::Item("Mark &Reference\tF4", CM_EGN_MARKREFERENCE),
             MenuItemTemplate::Separator(),
             MenuItemTemplate::Item("Mark Filter &Start\tF2", CM_EGN_FILTERSTART),
             MenuItemTemplate::Item("Mark Filter &End\tF2", CM_EGN_FILTEREND),
             MenuItemTemplate::Item("Undo &Filter", CM_EGN_UNDOFILTER),
             MenuItemTemplate::Item("&Filter Width...", CM_EGN_FILTERWIDTH)})}});
    // Only the module's own commands get hints here; shared ones such as CM_ZOOM are not in this
    // table. The confirmation text makes promises that the sweep view has to keep: it names the
    // three channels that are smoothed and says that undo works until the view closes. If
    // FilterRegion covers other channels, or the kept samples live for a different time, this text
    // must change with it.
    r.AddStrings({
        {CM_EGN_3DJAWTRACKER, "Open a 3D EGN view"},
        {CM_EGN_CHANNELS, "Change the EGN channels displayed"},
        {CM_EGN_INTERMOLAR,
         "Enter distance between molars used in calculating differential distances"},
        {CM_EGN_SETCOPOINT, "Place the CO point reference at the cursor"},
        {CM_EGN_MARKREFERENCE, "Place the measurement reference at the cursor"},
        {CM_EGN_FILTERSTART, "Mark start of region to filter"},
        {CM_EGN_FILTEREND, "Mark end of region to filter"},
        {CM_EGN_UNDOFILTER, "Give the filtered region its recorded samples back"},
        {CM_EGN_FILTERWIDTH, "Set width of digital filter"},
        {IDS_FILTER_WIDTH_PROMPT, "Enter width of digital filter"},
        {IDS_FILTER_CONFIRM,
         "The recorded samples of the vertical, A/P and lateral channels in the marked "
         "region will be replaced by smoothed values.\n\nUndo Filter gives them back until "
         "this view is closed. Filter the region?"},
        {IDS_FILTER_CAPTION, "Filter Region"},
    });

    // One whole number; the caller's prompt becomes the caption.
    AddNumberDialogTemplate(r, kEGNNumberDialog);
}

// ---- Generated skull, teeth and mandible models ---------------------------------------
// Copied out of the library when a 3D view first reads them: a sweep view
// opened at start-up needs none of their few hundred kilobytes.
void AddModelResources(win::ResourceModule& r) {
    for (const UINT id : {kSimpleSkullModel, kDetailedSkullModel, kJawModel}) {
        // The callback runs after this loop has ended, so it captures the id by value; a reference
        // to the loop variable would be dangling by then. Each of the three models gets its own
        // callback and is copied separately.
        r.AddLazyData(10, id, [id] {
            const std::string_view text = BuiltInModelText(id);
            // The copy holds exactly the characters of the text, with no zero added at the end, so
            // a reader has to go by the data's size.
            return std::vector<BYTE>(text.begin(), text.end());
        });
    }
}

// ---- Skull view ---------------------------------------------------------------------
void AddSkullResources(win::ResourceModule& r) {
    // Simple and Complex choose the model, Vector and Shaded the way it is drawn. They are plain
    // items, so the template itself does not make either pair exclusive or set a check mark.
    r.AddMenu(kSkullViewMenu,
              {{MenuItemTemplate::Popup("&Options", {MenuItemTemplate::Item("Simple", CM_SKULL_SIMPLE),
                                                     MenuItemTemplate::Item("Complex", CM_SKULL_COMPLEX),
                                                     MenuItemTemplate::Separator(),
                                                     MenuItemTemplate::Item("&Vector", CM_SKULL_VECTOR),
                                                     MenuItemTemplate::Item("&Shaded", CM_SKULL_SHADED),
                                                     MenuItemTemplate::Separator(),
                                                     MenuItemTemplate::Item("&Pan...", CM_SKULL_PAN),
                                                     MenuItemTemplate::Item("&Tilt...", CM_SKULL_TILT)})}});
    // Pan and tilt each have two texts: the hint under the command id and the prompt under an IDS
    // id for the angle input.
    r.AddStrings({
        {CM_SKULL_SHADED, "Draw using shaded surfaces"},
        {CM_SKULL_VECTOR, "Draw using lines"},
        {CM_SKULL_PAN, "Position camera to left or right"},
        {CM_SKULL_TILT, "Tilt camera up or down."},
        {CM_SKULL_SIMPLE, "Display a simplified model"},
        {CM_SKULL_COMPLEX, "Display a more detailed model"},
        {IDS_SKULL_TILT_PROMPT, "Enter Camera Tilt Angle"},
        {IDS_SKULL_PAN_PROMPT, "Enter Camera Pan Angle"},
    });

    // The camera angle input: the caption carries the prompt.
    win::DialogTemplate dialog;
    // Unlike the other dialogs here, this one sets its own position, 20 units from the origin in
    // both directions.
    dialog.x = 20;
    dialog.y = 20;
    dialog.cx = 150;
    dialog.cy = 62;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // The edit has no ES_NUMBER, so a minus sign or a decimal point can be typed and an angle such
    // as -15 can be entered. Whether the text is a usable number is for the dialog's code to
    // decide.
    dialog.items = {
        {"STATIC", "", kDegreePromptId, 10, 8, 130, 10, WS_CHILD | WS_VISIBLE | SS_LEFT},
        {"EDIT", "", kDegreeEditId, 10, 22, 40, 12,
         WS_CHILD | WS_VISIBLE | ES_LEFT | WS_BORDER | WS_TABSTOP},
        {"BUTTON", "OK", IDOK, 25, 40, 45, 14,
         WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"BUTTON", "Cancel", IDCANCEL, 80, 40, 45, 14,
         WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP},
    };
    r.AddDialog(kDegreeDialog, dialog);
}

// The one list of everything the module contains. A new Add function has to be called from here,
// or its resources never reach the module and loading them by id finds nothing.
void FillResources(win::ResourceModule& r) {
    // X-Y graph and views.
    AddXYResources(r);
    AddZQVMarkerDialog(r);
    AddClearMarkerDialog(r);
    // Summaries, narrative, recording type and frames export.
    AddSummaryResources(r);
    // EGN sweep view.
    AddSweepViewResources(r);
    // Generated skull, teeth and mandible models.
    AddModelResources(r);
    // Skull view.
    AddSkullResources(r);
}

} // namespace

// Gives access to the module's single TModule. The local static is built on the first call, so
// code that runs during static initialisation can already use it, and C++ guarantees that this
// happens once even with several threads. Every caller gets a reference to the same object and
// must not delete it.
OWL::TModule& Module() {
    static OWL::TModule module("CLYEGNVW", FillResources);
    return module;
}

} // namespace clyegnvw
