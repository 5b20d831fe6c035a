/*
 * Lets the user choose from a list of pictures and hands the choice back through the caller's
 * record. The constructor ties the controls to the record and clears the previous choice,
 * SetupWindow shows the record's switch, and CmOk writes the choice before it closes the dialog.
 * The record is held by pointer, so it and its list data must outlive the dialog.
 * AddDialogResource supplies the template that the default resource id names.
 */
#include "app/shell/ImageLibraryDialog.h"

#include "app/shell/DialogPlacement.h"
#include "docview/DisplaySettings.h"
#include "platform/help/Help.h"

#include <cstdint>

using namespace OWL;

namespace calyra {

namespace {

// The longest selected text the dialog hands back.
constexpr std::size_t kSelectedTextLength = 256;

// The help file's window for the topics: none of the program's windows.
HWND NoHelpWindow() {
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
}

} // namespace

// OK and Cancel have no entry here and are left to the chained TDialog table; a double click takes
// the same path as OK.
const TResponseTable<TImageDialog> TImageDialog::ResponseTable{
    {&TDialog::ResponseTable},
    {
        OnChildNotify(kListId, LBN_DBLCLK, &TImageDialog::CmOk),
        OnCommand(kHelpId, &TImageDialog::CmHelp),
        OnCommand(kCharacteristicsId, &TImageDialog::CmCharacteristics),
    }};

void TImageDialog::AddDialogResource(win::ResourceModule& resources) {
    win::DialogTemplate dialog;
    dialog.caption = "Image Library";
    dialog.cx = 250;
    dialog.cy = 180;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.items = {
        {"LISTBOX", "", kListId, 7, 7, 236, 128,
         WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL},
        {"BUTTON", "Include Image Description", kIncludeDescriptionId, 7, 141, 120, 12,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
        {"BUTTON", "Characteristics", kCharacteristicsId, 173, 140, 70, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON},
        {"BUTTON", "OK", IDOK, 7, 159, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 100, 159, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {"BUTTON", "Help", kHelpId, 193, 159, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    };
    resources.AddDialog(kDialogId, dialog);
}

TImageDialog::TImageDialog(TWindow* parent, const char* caption, TImageTransferRecord* record,
                           int helpContext, TResId resId, TModule* module)
    : TDialog(parent, resId, module), IncludeDescription(new TCheckBox(this, kIncludeDescriptionId)),
      List(new TListBox(this, kListId)), Characteristics(new TButton(this, kCharacteristicsId)),
      Record(record), HelpContext(helpContext), Caption(caption ? caption : "") {
    // The transfer buffer is the list data alone. OWL hands the buffer to the transfer-enabled
    // controls in turn, so the check box and the button must stay out of it.
    IncludeDescription->DisableTransfer();
    Characteristics->DisableTransfer();
    List->EnableTransfer();
    // This happens at construction, so the index is -1 after Cancel too.
    Record->SelectedIndex = -1;
    // OWL fills the list from the record's list data when the dialog is set
    // up, and stores the list's selection into it when it closes with OK.
    SetTransferBuffer(&Record->ListData);
}

void TImageDialog::SetupWindow() {
    // The base call comes first because the lines below need the controls' windows to exist.
    TDialog::SetupWindow();
    SetCaption(Caption.c_str());
    if (Record->IncludeDescription != 0) {
        IncludeDescription->Check();
    }
    if (HelpContext != 0) {
        Characteristics->EnableWindow(true);
    }
    CentreOverParent(*this);
}

void TImageDialog::CmOk() {
    // The record is filled while the list still has its window; the text is cut to its first 256
    // characters.
    Record->SelectedIndex = List->GetSelIndex();
    Record->SelectedText = List->GetString(Record->SelectedIndex).substr(0, kSelectedTextLength);
    Record->IncludeDescription = IncludeDescription->GetCheck() == BST_CHECKED ? 1 : 0;
    CloseWindow(IDOK);
}

void TImageDialog::CmHelp() {
    RH_ShowHelp(NoHelpWindow(), WinHelpPath(), HH_HELP_CONTEXT, kHelpTopic);
}

void TImageDialog::CmCharacteristics() {
    RH_ShowHelp(NoHelpWindow(), WinHelpPath(), HH_HELP_CONTEXT, static_cast<DWORD_PTR>(HelpContext));
}

} // namespace calyra
