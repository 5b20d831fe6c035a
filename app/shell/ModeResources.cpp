/*
 * Builds the menus and strings that the mode changes and the toolbars look up by number, and hands
 * them to the program's resource module. AddModeResources() is the way in; the menu helpers return
 * templates by value, AddStrings() writes to the module it is given, and no state is kept between
 * calls. Numbers tie the parts together: 24333 is the "&Save" item of review mode, the save button
 * of its toolbar and the key of that button's hint text. The resources must be in place before a
 * mode sets its menu or the review toolbar is built, since both load them by id.
 */
#include "app/shell/ModeResources.h"

#include "app/shell/ToolbarGlyphs.h"

namespace calyra {

namespace {

using Item = win::MenuItemTemplate;

// Record mode: File 1, Edit 1 ("&Presets", sub-menu 1), Object 1, Window 1, Help 1.
win::MenuTemplate RecordModeMenu() {
    // The order of the pop-ups is a contract with Modes.cpp. ShowRecordMode() describes this menu
    // as 1, 1, 0, 1, 1, 1 for the File, Edit, Container, Object, Window and Help groups, which
    // adds up to the five pop-ups here, and it finds "&Presets" by index 1. Item 243 is deleted
    // from that pop-up by command id when ZQVMode is off, so it may move within "&Presets" but not
    // to another pop-up.
    return {{
        Item::Popup("&File", {Item::Item("&Review Mode", 110), Item::Item("Patient &Menu", 115), Item::Separator(),
                              Item::Item("Restore Trace", 236)}),
        Item::Popup("&Presets", {Item::Item("&Create...", 101), Item::Item("&Edit...", 113),
                                 Item::Item("&Delete...", 102), Item::Item("Change &Order...", 136),
                                 Item::Item("Filter Realtime EMG", 243)}),
        Item::Popup("&Modes", {Item::Item("&Bite Registration", 23569), Item::Item("EMG &Activity", 23562),
                               Item::Item("3-D S&kull Demo", 23594), Item::Item("&T-Scan", 202),
                               Item::Item("MatScan", 207), Item::Separator(),
                               Item::Item("Jaw tracker Setup", 1333), Item::Item("Jaw tracker &Limits...", 232),
                               Item::Item("EGN &Filter...", 347),
                               Item::Item("Magnet Strength", 237), Item::Item("EGN Loopback Test...", 135),
                               Item::Item("&Section Labels...", 1319)}),
        Item::Popup("&Window", {Item::Item("&Cascade", 24361), Item::Item("&Tile", 24362)}),
        Item::Popup("&Help", {Item::Item("&Contents", 7001), Item::Item("&Using help", 7002),
                              Item::Item("&Mastication", 7008)}),
    }};
}

// Review mode: File 1, Edit 1, Object 1 ("&Patient"), Window 1, Help 1. The
// mode change inserts "Con&vert..." before position 8 of "&File".
win::MenuTemplate ReviewModeMenu() {
    // EnterReviewMode() inserts "Con&vert..." into "&File" by position, with kConvertPosition =
    // 10. Counted from zero with the separators, "&Open..." is 0, "P&rint Setup..." is 8, the
    // separator after it is 9 and "Cop&y" is 10, so the new item lands just above "Cop&y". Adding
    // or removing an entry before "Cop&y" therefore means changing that constant too. "&File"
    // itself must stay the first pop-up, as it is looked up by index 0.
    return {{
        Item::Popup("&File",
                    {Item::Item("&Open...", 24332), Item::Item("&Save", 24333), Item::Item("Save &All", 24343),
                     Item::Item("&Close", 24339), Item::Item("Close A&ll Views", 24365), Item::Separator(),
                     Item::Item("&Print...", 24337), Item::Item("Page &Layout...", 24342),
                     Item::Item("P&rint Setup...", 24346), Item::Separator(),
                     Item::Popup("Cop&y", {Item::Item("&From...", 105), Item::Item("&To...", 114)}),
                     Item::Popup("&E-Mail Trace", {Item::Item("S&end...", 222), Item::Item("Send &Direct...", 224),
                                                   Item::Item("Lo&g...", 221)}),
                     Item::Item("Move a Trace...", 225), Item::Separator(), Item::Item("&Record Mode", 111),
                     Item::Item("Patient &Menu", 115)}),
        Item::Popup("&Edit", {Item::Item("&Image\tCtrl+I", 24330)}),
        Item::Popup("&Patient", {Item::Item("Patient &Notebook", 211), Item::Item("Patient &Images...", 212),
                                 Item::Item("&Image Library...", 103), Item::Item("Mo&vie Library...", 210),
                                 Item::Item("&Insurance Documents...", 215), Item::Separator(),
                                 Item::Item("&TScan Link", 201), Item::Item("MatScan Link", 209), Item::Separator(),
                                 Item::Item("&Request a Report...", 228)}),
        Item::Popup("&Window", {Item::Item("&Cascade", 24361), Item::Item("&Tile", 24362)}),
        Item::Popup("&Help", {Item::Item("&Contents", 7001), Item::Item("&Using help", 7002),
                              Item::Item("&Mastication", 7008)}),
    }};
}

// The menus the review toolbar's menu buttons drop down.
win::MenuTemplate VerticalScaleMenu() {
    // The entries run by scale, but their ids do not: 0.5X is 18894 while 1X is 18890. A scale
    // can't be worked out from an id by counting up from the first entry, and sorting by id would
    // shuffle the menu.
    return {{Item::Item("0.5X", 18894), Item::Item("1X", 18890), Item::Item("2X", 18891), Item::Item("5X", 18892),
             Item::Item("10X", 18893), Item::Item("20X", 18895)}};
}

// A starting entry: CreateReviewToolbar() takes the handle of the pop-up made from this template,
// calls ClearViewsMenu() at once, and the views of the open trace are listed there later.
win::MenuTemplate SummaryViewsMenu() { return {{Item::Item("EMG", 8020)}}; }

// Two kinds of string share one table, so their numbers must not collide: messages and captions
// under IDS_ names, and hint texts whose key is the command id of the button or menu item they
// describe. A button given a new command id needs its hint moved to the same number.
void AddStrings(win::ResourceModule& r) {
    // IDS_INSTACAL_PROGRAM is not shown as a message: RunInstaCal() searches the PATH folders for
    // a file of that name. IDS_CONVERT becomes menu text and is cut to 20 characters by its user,
    // which its 11 characters fit.
    r.AddStrings({
        {IDS_REVIEW_MODE, "Review Mode"},
        {IDS_RECORD_MODE, "Record Mode"},
        {IDS_INTERFACE_NOT_PRESENT,
         "The data acquisition interface is not present.  You will be unable to record data."},
        {IDS_RECORD_ERROR, "Record Error"},
        {IDS_CONVERT, "Con&vert..."},
        {IDS_INSTACAL_PROGRAM, "inscal32.exe"},
        {IDS_INSTACAL_CHANGED, "The USB interface configuration has changed. Select OK to run the Instacal program."},
        {IDS_INSTACAL_PLUG_IN, "Make sure the interface is plugged in, then select OK to run the Instacal program."},
        {IDS_INSTACAL_NOT_STARTED, "Unable to run the Instacal software. Please re-install it from the Calyra CD."},
        {IDS_INSTACAL_MISSING, "You need to install and run the Instacal software before you can record."},
        {IDS_INSTACAL_TWO_INTERFACES, "There are two incompatible USB interfaces plugged in. Remove one of them, "
                                      "then select OK to run the Instacal program."},
        {IDS_SEARCHING_INTERFACE, "Searching for data acquisition interface..."},
        {IDS_PLUG_IN_INTERFACE, "Make sure the interface is plugged in, then select OK to continue."},
        {IDS_TWO_INTERFACES,
         "There are two incompatible USB interfaces plugged in. Remove one of them, then select OK to continue."},
        // The toolbar buttons: tooltip, a line feed, a short label.
        {115, "Close this patient's files and allow selection of a new patient\nPatient menu"},
        {141, "Find and open an existing patient's file\nSelect patient"},
        {24332, "Open a patient trace\nOpen a file"},
        {24333, "Save the current trace\nSave current file"},
        {24343, "Save all open traces\nSave all files"},
        {24365, "Close all open views\nClose all views"},
        {23550, "Open a magnified zoom view\nZoom"},
        {23551, "Mark the current Zoom cursor position\nMark a window"},
        {23553, "Unmark all the marked Zoom cursor positions\nUnmark all windows"},
        {23557, "Change the graph's vertical scale\nVertical Scale"},
        {240, "Switch between the trace's analysis views\nManage Summary Views"},
        {23558, "Find the next vibration\nFind Vibration"},
        {325, "Play JVA sounds through your speakers\nPlay JVA Sounds"},
        {23559, "Show the Vibrations' Frequency Spectra\nFrequency spectra"},
        {23580, "Display a wavelet transformation of the marked region\nWavelet Transform"},
        {380, "Tile right/left Mastication ACP Summaries\nTile ACPs"},
        {389, "Toggle between EGN and EMG Mastication Views\nACP<->ACC"},
        {326, "Tile ACP Sweep/Summary Views\nTile ACP/ACC Views"},
        {201, "Establish a link with the T-Scan program\nT-Scan Link"},
        {209, "Establish a link with the MatScan program\nMatScan Link"},
        {211, "Open patient notebook\nPatient Notebook"},
        {212, "Select patient images\nPatient Images"},
        {103, "Load images from the Image Library\nDisplay image"},
        {210, "Open the movie folder for selection\nOpen movie"},
        {215, "Open the Insurance document folder for selection\nInsurance Documents"},
        {24337, "Print the open, non-minimized views\nPrint"},
        {24342, "Change layout of the printed pages"},
        {228, "Send a report request for this trace\nRequest a Report"},
        {230, "Open the report list\nView Reports"},
        {234, "Visit the Halvorstead Help Desk web site\nHalvorstead Help Desk"},
        {227, "Open the web document folder for selection\nWeb Documents"},
        {7001, "Help table of contents\nHelp contents"},
        {7007, "Change to the context-sensitive Help cursor\nContext-sensitive Help"},
    });
}

} // namespace

// The menu ids are the ones the mode changes pass to TMenuDescr and the toolbar rows name in their
// Menu field, so a menu registered under another id would not be found by them.
void AddModeResources(win::ResourceModule& resources) {
    resources.AddMenu(IDM_RECORD_MODE, RecordModeMenu());
    resources.AddMenu(IDM_REVIEW_MODE, ReviewModeMenu());
    resources.AddMenu(IDM_VERTICAL_SCALE, VerticalScaleMenu());
    resources.AddMenu(IDM_SUMMARY_VIEWS, SummaryViewsMenu());
    AddToolbarGlyphs(resources);
    AddStrings(resources);
}

} // namespace calyra
