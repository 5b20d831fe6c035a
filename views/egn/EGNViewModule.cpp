#include "views/egn/EGNViewModule.h"

#include "platform/win/MessageBox.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"

namespace clyegnvw {
namespace {

using win::DialogItemTemplate;
using win::DialogTemplate;
using win::MenuItemTemplate;

// ---- Summaries, narrative, recording type and frames export -----------------------

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

void AddSummaryMenus(win::ResourceModule& r) {
    r.AddMenu(kSummaryViewMenu,
              {{MenuItemTemplate::Popup("&Options",
                                        {MenuItemTemplate::Item("&Copy to Clipboard", CM_COPYVALUES),
                                         MenuItemTemplate::Item("Copy &Labels to Clipboard", CM_COPYLABELS),
                                         MenuItemTemplate::Item("&Narrative", CM_NARRATIVE),
                                         MenuItemTemplate::Item("&Select Type...", CM_SELECTTYPE)})}});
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

void AddRecordingTypeDialog(win::ResourceModule& r) {
    DialogTemplate d;
    d.caption = "EGN Recording Type";
    d.cx = 143;
    d.cy = 130;
    d.style = kDialogStyle;
    d.fontName = "MS Sans Serif";
    d.fontPointSize = 10;
    constexpr DWORD radio = kChild | WS_TABSTOP | BS_AUTORADIOBUTTON;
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
    r.AddDialog(kRecordingTypeDialog, std::move(d));
}

void AddMandibleDialog(win::ResourceModule& r) {
    DialogTemplate d;
    d.caption = "3-D Mandible Measurements";
    d.cx = 180;
    d.cy = 140;
    d.style = kDialogStyle;
    d.fontName = "MS Sans Serif";
    d.fontPointSize = 10;
    constexpr DWORD edit = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    constexpr DWORD button = kChild | WS_TABSTOP | BS_PUSHBUTTON;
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

} // namespace

OWL::TModule& Module() {
    static OWL::TModule module("CLYEGNVW", [](win::ResourceModule& r) {
        // Summaries, narrative, recording type and frames export.
        AddSummaryResources(r);
    });
    return module;
}

} // namespace clyegnvw
