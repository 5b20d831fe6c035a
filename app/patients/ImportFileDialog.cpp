/*
 * Shows a list in a modal dialog and passes the selection back through the caller's list data,
 * which serves as the transfer buffer.
 */
#include "app/patients/ImportFileDialog.h"

#include "app/shell/DialogPlacement.h"

using namespace OWL;

const TResponseTable<TImportFileDialog> TImportFileDialog::ResponseTable{
    {&TDialog::ResponseTable},
    {OnChildNotify(kListId, LBN_DBLCLK, &TImportFileDialog::CmListDoubleClick)}};

void TImportFileDialog::AddDialogResource(win::ResourceModule& resources) {
    win::DialogTemplate dialog;
    dialog.caption = "Select a Trace";
    dialog.cx = 316;
    dialog.cy = 137;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.fontName = "MS Sans Serif";
    dialog.fontPointSize = 10;
    // LBS_NOTIFY makes the list report the double click that the response table handles. The two
    // selection styles let the user mark several rows.
    dialog.items = {
        {"STATIC", "     Date             Type                    Comments", -1, 7, 4, 302, 9,
         WS_CHILD | WS_VISIBLE},
        {"LISTBOX", "", kListId, 7, 14, 302, 96,
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY |
             LBS_MULTIPLESEL | LBS_EXTENDEDSEL},
        {"BUTTON", "OK", IDOK, 98, 117, 50, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 168, 117, 50, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    };
    resources.AddDialog(kDialogId, dialog);
}

TImportFileDialog::TImportFileDialog(TWindow* parent, TResId resId, TListBoxData& data,
                                     TModule* module)
    : TDialog(parent, resId, module), List(new TListBox(this, kListId)), Data(&data) {
    // The buffer is the address of the member pointer, because a list box transfers through a
    // pointer to its data. The caller owns that data and must keep it alive while the dialog runs.
    SetTransferBuffer(&Data);
}

void TImportFileDialog::SetupWindow() {
    TDialog::SetupWindow();
    CentreOverParent(*this);
    // The base class has set up the controls by now; an empty list has no row to mark.
    if (List->GetCount() > 0) {
        List->SetSel(0, true);
        List->SetSelIndex(0);
    }
}

void TImportFileDialog::CmListDoubleClick() {
    CloseWindow(IDOK);
}
