/*
 * Builds two modal list dialogs from templates made in code and runs the moves and choices made in
 * them. Each constructor ties its list box to the caller's data through a transfer buffer, and
 * SetupWindow finishes the controls once the base class has set them up. After that the response
 * tables route list and button notifications to the handlers. The reordering handlers work on the
 * list box alone, so the caller's strings stay as they were while items are being moved.
 */
#include "app/shell/ListDialogs.h"

#include "app/shell/DialogPlacement.h"

#include <QLabel>
#include <QWidget>

using namespace OWL;

namespace {

// LBS_NOTIFY makes a list box report double clicks to its parent; the LBN_DBLCLK entry of
// TChoiceDialog depends on it.
const DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_NOTIFY;

} // namespace

// ---------------------------------------------------------------------------

const TResponseTable<TChoiceDialog> TChoiceDialog::ResponseTable{
    {&TDialog::ResponseTable},
    {OnChildNotify(kListId, LBN_DBLCLK, &TChoiceDialog::CmListDoubleClick)}};

void TChoiceDialog::AddDialogResource(win::ResourceModule& resources) {
    win::DialogTemplate dialog;
    dialog.cx = 186;
    dialog.cy = 168;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // The two buttons are centred as a pair: 38 units lie left of OK, and Cancel ends at 98 + 50 =
    // 148, leaving 38 of the 186.
    dialog.items = {
        {"LISTBOX", "", kListId, 7, 7, 172, 130, kListStyle | WS_VSCROLL},
        {"BUTTON", "OK", IDOK, 38, 146, 50, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 98, 146, 50, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    };
    resources.AddDialog(kDialogId, dialog);
}

TChoiceDialog::TChoiceDialog(TWindow* parent, TResId resId, const char* caption, TListBoxData& data,
                             bool sorted, TModule* module)
    : TDialog(parent, resId, module), List(new TSearchableListBox(this, kListId)), Sorted(sorted),
      Data(&data) {
    SetCaption(caption);
    List->EnableTransfer();
    // The buffer is the address of the member pointer, not of the list data itself, so the
    // caller's data must outlive the dialog.
    SetTransferBuffer(&Data);
}

void TChoiceDialog::SetupWindow() {
    TDialog::SetupWindow();
    if (Sorted) {
        List->SetSorted(true);
    }
    CentreOverParent(*this);
}

bool TChoiceDialog::HasSelection() const {
    return List->GetSelIndex() >= 0;
}

void TChoiceDialog::CmListDoubleClick() {
    CloseWindow(IDOK);
}

// ---------------------------------------------------------------------------

const TResponseTable<TOrderDialog> TOrderDialog::ResponseTable{
    {&TDialog::ResponseTable},
    {OnCommand(kUpId, &TOrderDialog::CmMoveUp), OnCommand(kDownId, &TOrderDialog::CmMoveDown)}};

void TOrderDialog::AddDialogResource(win::ResourceModule& resources) {
    win::DialogTemplate dialog;
    dialog.cx = 200;
    dialog.cy = 160;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    dialog.items = {
        {"STATIC", "Select an item from the list and move it using the Up and Down buttons.", -1, 7,
         5, 186, 18, WS_CHILD | WS_VISIBLE},
        {"LISTBOX", "", kListId, 7, 26, 136, 126, kListStyle | WS_VSCROLL},
        {"BUTTON", "Up", kUpId, 150, 26, 43, 14, button},
        {"BUTTON", "Down", kDownId, 150, 44, 43, 14, button},
        {"BUTTON", "OK", IDOK, 150, 120, 43, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 150, 138, 43, 14, button},
    };
    resources.AddDialog(kDialogId, dialog);
}

TOrderDialog::TOrderDialog(TWindow* parent, TResId resId, const char* caption, TListBoxData& data,
                           TModule* module)
    : TDialog(parent, resId, module), List(new TSearchableListBox(this, kListId)), Data(&data) {
    SetCaption(caption);
    SetTransferBuffer(&Data);
}

void TOrderDialog::SetupWindow() {
    TDialog::SetupWindow();
    // The instruction wraps onto a second line, as a Windows static does.
    for (QLabel* label : GetWidget()->findChildren<QLabel*>()) {
        label->setWordWrap(true);
    }
    CentreOverParent(*this);
}

void TOrderDialog::CmMoveUp() {
    const int i = List->GetSelIndex();
    // Stops both for the first item (0) and for no selection (negative index).
    if (i < 1) {
        return;
    }
    MoveItem(i, i - 1);
}

void TOrderDialog::CmMoveDown() {
    const int i = List->GetSelIndex();
    // With three items, index 2 is the last and stays; an empty list has no selection and stops at
    // the first test.
    if (i < 0 || i >= List->GetCount() - 1) {
        return;
    }
    MoveItem(i, i + 1);
}

void TOrderDialog::MoveItem(int from, int to) {
    // The whole text moves, however long: a shortened copy would change
    // the caller's item.
    const std::string text = List->GetString(from);
    // `to` counts positions after this removal: moving A down in A, B, C (0 to 1) leaves B, C, and
    // inserting at 1 gives B, A, C.
    List->DeleteString(from);
    List->InsertString(text.c_str(), to);
    // The moved item stays selected, even when an item above it begins
    // with its text.
    List->SetSelIndex(to);
}
