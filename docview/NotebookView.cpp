#include "docview/NotebookView.h"

#include "docview/DocViewModule.h"
#include "docview/EditViewText.h"
#include "docview/NotebookDocument.h"
#include "docview/PictureExport.h"
#include "docview/TextLayout.h"

#include <cstring>
#include <ctime>

using clydocvw::IDS_NO_MEMORY_FOR_VIEW;
using clydocvw::WM_COPYVIEW;

const OWL::TResponseTable<TNotebookView> TNotebookView::ResponseTable{
    {&OWL::TEditView::ResponseTable},
    {OWL::OnMessage(WM_COPYVIEW, &TNotebookView::EvCopyView),
     OWL::OnViewNotify(OWL::vnCommit, &TNotebookView::VnCommit)}};

TNotebookView::TNotebookView(OWL::TDocument& doc, OWL::TWindow* parent)
    : OWL::TEditView(doc, parent), Notebook(dynamic_cast<TNotebookDocument*>(&doc)) {
    Attr.Style &= ~(ES_AUTOHSCROLL | WS_HSCROLL);
    SetViewMenu(
        new OWL::TMenuDescr(clydocvw::kEditViewMenu, 0, 2, 0, 0, 0, 0, &clydocvw::Module()));
}

TNotebookView::~TNotebookView() = default;

std::string TNotebookView::TodayText() {
    // The class library's date in its default text form: the month's name,
    // the day and the year ("December 13, 2026").
    static const char* const kMonths[12] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::string(kMonths[local.tm_mon]) + " " + std::to_string(local.tm_mday) + ", " +
           std::to_string(local.tm_year + 1900);
}

bool TNotebookView::Create() {
    if (clydocvw::CreateEditWindow(*this)) {
        LoadData();
    } else {
        NotOK();
    }
    return true;
}

bool TNotebookView::LoadData() {
    if (!IsWindow()) {
        return false;
    }
    Text = (Notebook ? Notebook->GetText() : std::string()) + "\r\n\r\n" + TodayText() + "\r\n";
    if (!clydocvw::PutEditText(*this, Text)) {
        return false;
    }
    SetSelection(static_cast<int>(Text.size()), static_cast<int>(Text.size()));
    return true;
}

bool TNotebookView::SaveData() {
    return clydocvw::TakeEditText(*this, Text);
}

void TNotebookView::SetText(std::string& text) {
    Text = text;
    if (!IsWindow()) {
        return;
    }
    clydocvw::PutEditText(*this, Text);
}

void TNotebookView::GetText(std::string& text) {
    SaveData();
    text = Text;
}

bool TNotebookView::VnCommit(LPARAM force) {
    if (!force && !IsModified()) {
        return true;
    }
    std::string text;
    GetText(text);
    if (Notebook) {
        Notebook->SetText(text);
        Notebook->SetDirty(true);
    }
    ClearModify();
    return true;
}

bool TNotebookView::CanClose() {
    VnCommit(false);
    return GetDocument().CanClose();
}

LRESULT TNotebookView::EvCopyView(WPARAM width, LPARAM height) {
    return CopyMDIViewToClipboard(*this, static_cast<int>(width), static_cast<int>(height));
}

bool TNotebookView::FormatText(OWL::TDC& dc, char* text, OWL::TRect rect, bool draw) {
    return FormatNarrativeText(dc, text, rect, draw);
}

void TNotebookView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    char* buffer = LockBuffer();
    if (!buffer) {
        return;
    }
    PaintNarrativeText(*this, dc, buffer, false);
    UnlockBuffer(buffer);
}
