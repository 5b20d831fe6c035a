/*
 * Keeps an edit control and a string copy of its text in step with a document. Create makes the
 * window and calls the derived LoadData to fill it; SaveData takes the control's text back. A
 * commit goes through GetText, which saves first, and passes the result to the derived CommitText.
 * Painting reads the control's buffer directly, not the copy.
 */
#include "docview/TextEditView.h"

#include "docview/DocViewModule.h"
#include "docview/EditViewText.h"
#include "docview/PictureExport.h"
#include "docview/TextLayout.h"

const OWL::TResponseTable<TTextEditView> TTextEditView::ResponseTable{
    {&OWL::TEditView::ResponseTable},
    {OWL::OnViewNotify(OWL::vnCommit, &TTextEditView::VnCommit),
     OWL::OnMessage(clydocvw::WM_COPYVIEW, &TTextEditView::EvCopyView)}};

TTextEditView::TTextEditView(OWL::TDocument& doc, OWL::TWindow* parent, bool whiten)
    : OWL::TEditView(doc, parent), Whiten(whiten) {
    // Lines wrap at the window's width.
    Attr.Style &= ~(ES_AUTOHSCROLL | WS_HSCROLL);
    SetViewMenu(
        new OWL::TMenuDescr(clydocvw::kEditViewMenu, 0, 2, 0, 0, 0, 0, &clydocvw::Module()));
}

TTextEditView::~TTextEditView() = default;

bool TTextEditView::Create() {
    if (clydocvw::CreateEditWindow(*this)) {
        LoadData();
    } else {
        NotOK();
    }
    // True even when the window could not be made; that failure shows only through NotOK.
    return true;
}

bool TTextEditView::SaveData() {
    return clydocvw::TakeEditText(*this, Text);
}

void TTextEditView::GetText(std::string& text) {
    SaveData();
    text = Text;
}

bool TTextEditView::VnCommit(LPARAM force) {
    if (!force && !IsModified()) {
        return true;
    }
    std::string text;
    GetText(text);
    CommitText(text);
    // Once cleared, a later unforced commit returns early until the text is edited again.
    ClearModify();
    return true;
}

LRESULT TTextEditView::EvCopyView(WPARAM width, LPARAM height) {
    return CopyMDIViewToClipboard(*this, static_cast<int>(width), static_cast<int>(height));
}

bool TTextEditView::FormatText(OWL::TDC& dc, char* text, OWL::TRect rect, bool draw) {
    return FormatNarrativeText(dc, text, rect, draw);
}

void TTextEditView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    char* buffer = LockBuffer();
    if (!buffer) {
        return;
    }
    PaintNarrativeText(*this, dc, buffer, Whiten);
    UnlockBuffer(buffer);
}
