/*
 * Edits a working copy of the notebook's text with a fresh date line at its end. LoadData builds
 * that copy without touching the document; CommitText writes the edited text back and marks the
 * document changed.
 */
#include "docview/NotebookView.h"

#include "docview/EditViewText.h"
#include "docview/NotebookDocument.h"

#include <cstring>
#include <ctime>

const OWL::TResponseTable<TNotebookView> TNotebookView::ResponseTable{
    {&TTextEditView::ResponseTable}, {}};

TNotebookView::TNotebookView(OWL::TDocument& doc, OWL::TWindow* parent)
    : TTextEditView(doc, parent, false), Notebook(dynamic_cast<TNotebookDocument*>(&doc)) {}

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
    // tm_mon counts from 0 and tm_year from 1900, so 11 and 126 give December 2026.
    return std::string(kMonths[local.tm_mon]) + " " + std::to_string(local.tm_mday) + ", " +
           std::to_string(local.tm_year + 1900);
}

bool TNotebookView::LoadData() {
    if (!IsWindow()) {
        return false;
    }
    Text = (Notebook ? Notebook->GetText() : std::string()) + "\r\n\r\n" + TodayText() + "\r\n";
    if (!clydocvw::PutEditText(*this, Text)) {
        return false;
    }
    // An empty selection at the end places the caret: "Fine" plus two line breaks, "December 13,
    // 2026" and a line break puts it at 4 + 4 + 17 + 2 = 27.
    SetSelection(static_cast<int>(Text.size()), static_cast<int>(Text.size()));
    return true;
}

void TNotebookView::SetText(std::string& text) {
    // Unlike LoadData this adds no date; without a window the text is just kept.
    Text = text;
    if (!IsWindow()) {
        return;
    }
    clydocvw::PutEditText(*this, Text);
}

void TNotebookView::CommitText(const std::string& text) {
    if (Notebook) {
        Notebook->SetText(text);
        Notebook->SetDirty(true);
    }
}

bool TNotebookView::CanClose() {
    // Committing comes first so that the document decides about closing with the edited text and
    // its changed mark in place.
    VnCommit(false);
    return GetDocument().CanClose();
}
