/*
 * Builds the library's resources in code and serves them through one shared module. The first call
 * to Module constructs it with a callback that registers the dialogs, menus and strings, partly
 * from the helpers here and partly from those of the summary and sweep views. Later calls return
 * the same object, so views can pass its address along with a resource number.
 */
#include "views/emg/EMGViewModule.h"

#include "views/emg/EMGInfoDialog.h"
#include "views/emg/EMGSummaryResources.h"

#include "docview/InputDialogs.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"

namespace clyemgvw {
namespace {

using win::DialogItemTemplate;
using win::DialogTemplate;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The control numbers come from TEMGInfoDialog, so the template and the dialog class have to agree
// on them.
void AddInfoDialog(win::ResourceModule& r) {
    DialogTemplate d;
    d.caption = "Functional EMG Type";
    d.cx = 167;
    d.cy = 120;
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    d.fontName = "MS Sans Serif";
    d.fontPointSize = 10;
    // WS_GROUP is added to the first radio button and again to OK. The three choices between them
    // form one group, in which checking one clears the others.
    constexpr DWORD radio = kChild | WS_TABSTOP | BS_AUTORADIOBUTTON;
    d.items = {
        DialogItemTemplate{"BUTTON", "Select the type of recording", TEMGInfoDialog::GroupBoxId, 15,
                           12, 136, 70, kChild | BS_GROUPBOX},
        DialogItemTemplate{"BUTTON", "Clench", TEMGInfoDialog::ClenchId, 40, 28, 60, 12,
                           radio | WS_GROUP},
        DialogItemTemplate{"BUTTON", "Swallow", TEMGInfoDialog::SwallowId, 40, 44, 60, 12, radio},
        DialogItemTemplate{"BUTTON", "Other", TEMGInfoDialog::OtherId, 40, 60, 60, 12, radio},
        DialogItemTemplate{"BUTTON", "OK", IDOK, 59, 96, 50, 14,
                           kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
    };
    r.AddDialog(kEMGInfoDialog, std::move(d));
}

// The averaged-EMG view's menu, its window-length dialog and prompt.
void AddAverageViewResources(win::ResourceModule& r) {
    using win::MenuItemTemplate;
    r.AddMenu(kEMGAverageViewMenu,
              win::MenuTemplate{{MenuItemTemplate::Popup(
                  "&Options", {MenuItemTemplate::Item("&Grid", 23577),
                               MenuItemTemplate::Item("&Copy to Clipboard", 24323),
                               MenuItemTemplate::Item("&Filter Width", CM_FILTERWIDTH)})}});
    // Only the prompt is added here; the dialog it belongs to is the shared number dialog
    // registered in Module.
    r.AddString(IDS_FILTER_WIDTH_PROMPT, "Enter the filter width (in milliseconds)");
}

} // namespace

OWL::TModule& Module() {
    // A function-local static is constructed once, on the first call, and lives until the program
    // ends.
    static OWL::TModule module("CLYEMGVW", [](win::ResourceModule& r) {
        AddInfoDialog(r);
        AddNumberDialogTemplate(r, kNumberDialog);
        AddAverageViewResources(r);
        AddSummaryViewResources(r);
        AddSweepViewResources(r);
    });
    return module;
}

} // namespace clyemgvw
