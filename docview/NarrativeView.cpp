/*
 * Shows a summary's narrative in an edit and hands the edited text back to the summary. A change
 * event pulls the new narrative through SetText into the kept copy and on to the edit; committing
 * runs the other way through CommitText. With a document of another type Summary is null, and both
 * directions do nothing.
 */
#include "docview/NarrativeView.h"

#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/EditViewText.h"
#include "docview/SummaryDocument.h"
#include "platform/owl/Frame.h"

#include <cstdlib>
#include <cstring>

using clydocvw::IDS_NARRATIVE;

const OWL::TResponseTable<TNarrativeView> TNarrativeView::ResponseTable{
    {&TTextEditView::ResponseTable},
    {OWL::OnViewNotify(TSummaryDocument::kNarrativeChanged, &TNarrativeView::VnNarrativeChanged)}};

TNarrativeView::TNarrativeView(OWL::TDocument& doc, OWL::TWindow* parent)
    : TTextEditView(doc, parent, true), Summary(dynamic_cast<TSummaryDocument*>(&doc)),
      Font(std::make_unique<OWL::TFont>(NarrativeFontName(), -std::abs(NarrativeFontSize()), 0, 0,
                                        0, NarrativeFontStyle())) {}

TNarrativeView::~TNarrativeView() = default;

const char* TNarrativeView::StaticName() {
    static char name[40];
    std::snprintf(name, sizeof name, "%s", clydocvw::LoadAppString(IDS_NARRATIVE).c_str());
    return name;
}

const char* TNarrativeView::GetViewName() {
    return StaticName();
}

void TNarrativeView::SetupWindow() {
    OWL::TEditView::SetupWindow();
    // The edit only borrows the font handle, so Font has to live as long as the window uses it.
    HandleMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(*Font)), 0);
}

bool TNarrativeView::LoadData() {
    if (!IsWindow()) {
        return false;
    }
    if (!clydocvw::PutEditText(*this, Text)) {
        return false;
    }
    return true;
}

void TNarrativeView::SetText(std::string& text) {
    // Stored before loading, so the text is kept even when there is no window yet and LoadData
    // returns false.
    Text = text;
    LoadData();
}

void TNarrativeView::CommitText(const std::string& text) {
    if (Summary) {
        Summary->SetNarrativeText(text);
    }
}

bool TNarrativeView::CanClose() {
    return VnCommit(false);
}

bool TNarrativeView::VnNarrativeChanged(LPARAM) {
    if (Summary) {
        std::string text = Summary->GetNarrative();
        SetText(text);
    }
    Invalidate(true);
    return true;
}
