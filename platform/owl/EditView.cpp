/*
 * Runs a multi-line edit control as a document view: menu commands reach the inherited edit
 * operations through the response table, and enablers grey out those that cannot act. Find and
 * find next share the last search text; both end in one search that starts at the current
 * selection's end and moves the selection to the match. Questions from the document arrive through
 * the same table, where the view tells whether a window is its own and whether its text was
 * modified.
 */
#include "platform/owl/EditView.h"

#include "platform/owl/Clipboard.h"
#include "platform/owl/Frame.h"
#include "platform/owl/InputDialog.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <cctype>

namespace OWL {

namespace {

// Changes case byte by byte, so the length stays the same and an offset found in the lowered copy
// also fits the original text.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

const TResponseTable<TEditView> TEditView::ResponseTable{
    {&TEdit::ResponseTable},
    {OnViewNotify(vnIsWindow, &TEditView::VnIsWindow),
     OnViewNotify(vnIsDirty, &TEditView::VnIsDirty), OnCommand(CM_EDITUNDO, &TEditView::CmEditUndo),
     OnCommand(CM_EDITCUT, &TEditView::CmEditCut), OnCommand(CM_EDITCOPY, &TEditView::CmEditCopy),
     OnCommand(CM_EDITPASTE, &TEditView::CmEditPaste),
     OnCommand(CM_EDITDELETE, &TEditView::CmEditDelete),
     OnCommand(CM_EDITCLEAR, &TEditView::CmEditClear),
     OnCommand(CM_EDITFIND, &TEditView::CmEditFind),
     OnCommand(CM_EDITFINDNEXT, &TEditView::CmEditFindNext),
     OnCommandEnable(CM_EDITUNDO, &TEditView::CeEditUndo),
     OnCommandEnable(CM_EDITCUT, &TEditView::CeSelection),
     OnCommandEnable(CM_EDITCOPY, &TEditView::CeSelection),
     OnCommandEnable(CM_EDITDELETE, &TEditView::CeSelection),
     OnCommandEnable(CM_EDITPASTE, &TEditView::CeEditPaste),
     OnCommandEnable(CM_EDITFINDNEXT, &TEditView::CeEditFindNext)}};

TEditView::TEditView(TDocument& doc, TWindow* parent)
    : TEdit(parent, 0, nullptr, 0, 0, 0, 0, 0, true,
            doc.GetTemplate() ? doc.GetTemplate()->GetModule() : nullptr),
      TView(doc) {
    Attr.Style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                 WS_VSCROLL | WS_HSCROLL;
    // The view's text reaches the document through the view, not through a
    // dialog's transfer buffer.
    DisableTransfer();
}

TEditView::~TEditView() = default;

// Passes the title on only when the parent is a frame window; the cast yields null for another
// kind of parent or for none, and the answer is then false.
bool TEditView::SetDocTitle(const char* docName, int index) {
    if (auto* frame = dynamic_cast<TFrameWindow*>(GetParentO())) {
        return frame->SetDocTitle(docName, index);
    }
    return false;
}

bool TEditView::CanClose() {
    // The edit is asked first, so its refusal ends the close before the document can ask about
    // saving.
    if (!TEdit::CanClose()) {
        return false;
    }
    const TDocument& doc = GetDocument();
    // True only when this view heads the list and nothing follows it; with other views left, the
    // document is not asked.
    const bool lastView = doc.GetViewList() == this && !doc.NextView(this);
    return !lastView || GetDocument().CanClose();
}

bool TEditView::VnIsWindow(LPARAM hwnd) {
    return reinterpret_cast<HWND>(hwnd) == GetHandle();
}

bool TEditView::VnIsDirty(LPARAM) {
    return IsWindow() && IsModified();
}

void TEditView::CmEditUndo() {
    Undo();
}
void TEditView::CmEditCut() {
    Cut();
}
void TEditView::CmEditCopy() {
    Copy();
}
void TEditView::CmEditPaste() {
    Paste();
}
void TEditView::CmEditDelete() {
    DeleteSelection();
}
void TEditView::CmEditClear() {
    Clear();
}

void TEditView::CmEditFind() {
    char buffer[128] = {};
    // Copies at most 127 characters; copy adds no terminator, so the zero-filled buffer supplies
    // it.
    SearchText.copy(buffer, sizeof buffer - 1);
    TInputDialog dialog(this, "Find", "Find what:", buffer, sizeof buffer);
    // Cancelling or entering nothing keeps the previous search text.
    if (dialog.Execute() != IDOK || buffer[0] == '\0') {
        return;
    }
    SearchText = buffer;
    FindNext(SearchText);
}

void TEditView::CmEditFindNext() {
    if (SearchText.empty()) {
        CmEditFind();
        return;
    }
    FindNext(SearchText);
}

bool TEditView::FindNext(const std::string& text) {
    if (text.empty() || !IsWindow()) {
        return false;
    }
    int start = 0;
    int end = 0;
    GetSelection(start, end);
    const std::string haystack = Lower(GetText());
    // With "one two One", selection 0 to 3 and text "one", the search starts at 3, finds 8 and
    // selects 8 to 11. Repeating it starts at 11 and fails, as it does not wrap round.
    const std::size_t found = haystack.find(Lower(text), static_cast<std::size_t>(end));
    if (found == std::string::npos) {
        const std::string message = "Cannot find \"" + text + "\".";
        ::MessageBox(GetHandle(), message.c_str(), "Find", MB_ICONINFORMATION | MB_OK);
        return false;
    }
    SetSelection(static_cast<int>(found), static_cast<int>(found + text.size()));
    return true;
}

void TEditView::CeEditUndo(TCommandEnabler& ce) {
    ce.Enable(CanUndo());
}

void TEditView::CeSelection(TCommandEnabler& ce) {
    // A bare caret has equal start and end, which disables cut, copy and delete alike.
    int start = 0;
    int end = 0;
    GetSelection(start, end);
    ce.Enable(start != end);
}

void TEditView::CeEditPaste(TCommandEnabler& ce) {
    ce.Enable(::IsClipboardFormatAvailable(CF_TEXT) != FALSE);
}

void TEditView::CeEditFindNext(TCommandEnabler& ce) {
    ce.Enable(!SearchText.empty());
}

} // namespace OWL
