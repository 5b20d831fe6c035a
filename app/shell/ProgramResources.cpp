#include "app/shell/ProgramResources.h"

#include "app/acquisition/EGNTestDialog.h"
#include "app/reports/PageSetupDialog.h"
#include "app/reports/TemplateDialog.h"

#include "app/patients/FolderDialogs.h"
#include "app/patients/ImportFileDialog.h"
#include "app/shell/ListDialogs.h"
#include "app/shell/MessageDialogs.h"
#include "app/shell/NotifyForm.h"
#include "app/shell/Reminders.h"
#include "app/shell/ProgramIcons.h"
#include "app/shell/ReferenceImages.h"
#include "app/shell/AboutArtwork.h"
#include "app/shell/SplashDialog.h"
#include "app/shell/game/GameResources.h"

namespace calyra {

namespace {

using Item = win::MenuItemTemplate;

// The patient mode's menu. Its groups are File 1 ("&File"), Container 1
// ("&Setup"), Window 1 and Help 1. Commands whose handlers have not been
// built yet show greyed.
win::MenuTemplate PatientModeMenu() {
    return {{
        Item::Popup("&File", {Item::Item("&Patient List...", 141), Item::Item("&Copy...", 145),
                              Item::Item("&Export...", 149), Item::Separator(),
                              Item::Item("&Image Library...", 103), Item::Item("&Movie Library...", 210),
                              Item::Item("In&surance Documents...", 215)}),
        Item::Popup("&Setup", {Item::Item("&Comments...", 123), Item::Item("&Titles...", 600),
                               Item::Item("&Fonts...", 124), Item::Item("&Graph Colors...", 125),
                               Item::Item("&Preferences...", 126), Item::Item("&Amplifier Gains...", 138),
                               Item::Separator(), Item::Item("&Database Wizard...", 128),
                               Item::Item("Database Character Set...", 233), Item::Item("&E-Mail Address...", 223),
                               Item::Item("Report Account Setup...", 229), Item::Item("&View Reports...", 230),
                               Item::Item("&Updates...", 129), Item::Separator(),
                               Item::Item("&Restore Presets", 127), Item::Item("E&xport Settings...", 241),
                               Item::Item("&Restore All Settings", 246)}),
        Item::Popup("&Window", {Item::Item("&Cascade", 24361), Item::Item("&Tile", 24362)}),
        Item::Popup("&Help", {Item::Item("&Contents", 7001), Item::Item("&Using help", 7002),
                              Item::Item("&Mastication", 7008), Item::Separator(),
                              Item::Item("Halvorstead on the Internet", 214), Item::Item("Help &Desk", 7009),
                              Item::Item("Download InstaCal", 238), Item::Separator(),
                              Item::Item("&About...", 7003)}),
    }};
}

// The text choice dialog the summaries ask their titles with (combo box 2211).
void AddCommentDialog(win::ResourceModule& resources) {
    win::DialogTemplate dialog;
    dialog.caption = "Select a comment";
    dialog.cx = 220;
    dialog.cy = 90;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.items = {
        {"STATIC", "Select a comment from the list or type a new one", -1, 8, 8, 204, 10, WS_CHILD | WS_VISIBLE},
        {"COMBOBOX", "", 2211, 8, 22, 204, 60, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN},
        {"BUTTON", "OK", IDOK, 56, 70, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 114, 70, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    };
    resources.AddDialog(2210, dialog);
}

} // namespace

void AddProgramResources(win::ResourceModule& resources) {
    resources.AddMenu(IDM_PATIENT_MODE, PatientModeMenu());
    AddProgramIcons(resources);
    TSplashDialog::AddDialogResource(resources);
    // The shell's small dialogs.
    TChoiceDialog::AddDialogResource(resources);
    TOrderDialog::AddDialogResource(resources);
    TMessageDialog::AddDialogResource(resources);
    TEGNCalibrationDlg::AddDialogResource(resources);
    EGNTestDialog::AddDialogResource(resources);
    // Printing: the page layout dialog.
    TPageSetupDialog::AddDialogResource(resources);
    // Printing: the print-template editor.
    TTemplateDialog::AddDialogResource(resources);
    // Trace transfer: the folder dialog and the list of an old trace folder.
    TDirectoryDlg::AddDialogResource(resources);
    TImportFileDialog::AddDialogResource(resources);
    AddCommentDialog(resources);
    // Pictures: the reference-image libraries and the About box.
    AddImageLibraryResources(resources);
    AddAboutResources(resources);
    // The hidden game's sounds and pictures (made when first looked up).
    game::AddGameResources(resources);
    // The dated reminders.
    TReminderDialog::AddDialogResource(resources);
    // The sound of the sliding notice.
    AddNoticeSoundResource(resources);
}

} // namespace calyra
