#include "docview/NarrativeView.h"

#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/EditViewText.h"
#include "docview/PictureExport.h"
#include "docview/SummaryDocument.h"
#include "docview/TextLayout.h"
#include "platform/owl/Frame.h"

#include <cstdlib>
#include <cstring>

using clydocvw::IDS_NARRATIVE;
using clydocvw::IDS_NO_MEMORY_FOR_VIEW;
using clydocvw::WM_COPYVIEW;

const OWL::TResponseTable<TNarrativeView> TNarrativeView::ResponseTable{
    {&OWL::TEditView::ResponseTable},
    {OWL::OnViewNotify(TSummaryDocument::kNarrativeChanged, &TNarrativeView::VnNarrativeChanged),
     OWL::OnViewNotify(OWL::vnCommit, &TNarrativeView::VnCommit),
     OWL::OnMessage(WM_COPYVIEW, &TNarrativeView::EvCopyView)}};

TNarrativeView::TNarrativeView(OWL::TDocument& doc, OWL::TWindow* parent)
    : OWL::TEditView(doc, parent), Summary(dynamic_cast<TSummaryDocument*>(&doc)),
      Font(std::make_unique<OWL::TFont>(NarrativeFontName(), -std::abs(NarrativeFontSize()), 0, 0,
                                        0, NarrativeFontStyle())) {
    // Lines wrap at the window's width.
    Attr.Style &= ~(ES_AUTOHSCROLL | WS_HSCROLL);
    SetViewMenu(
        new OWL::TMenuDescr(clydocvw::kEditViewMenu, 0, 2, 0, 0, 0, 0, &clydocvw::Module()));
}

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
    HandleMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(*Font)), 0);
}

bool TNarrativeView::Create() {
    if (clydocvw::CreateEditWindow(*this)) {
        LoadData();
    } else {
        NotOK();
    }
    return true;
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

bool TNarrativeView::SaveData() {
    return clydocvw::TakeEditText(*this, Text);
}

void TNarrativeView::SetText(std::string& text) {
    Text = text;
    LoadData();
}

void TNarrativeView::GetText(std::string& text) {
    SaveData();
    text = Text;
}

bool TNarrativeView::VnCommit(LPARAM force) {
    if (!force && !IsModified()) {
        return true;
    }
    std::string text;
    GetText(text);
    if (Summary) {
        Summary->SetNarrativeText(text);
    }
    ClearModify();
    return true;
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

LRESULT TNarrativeView::EvCopyView(WPARAM width, LPARAM height) {
    return CopyMDIViewToClipboard(*this, static_cast<int>(width), static_cast<int>(height));
}

bool TNarrativeView::FormatText(OWL::TDC& dc, char* text, OWL::TRect rect, bool draw) {
    return FormatNarrativeText(dc, text, rect, draw);
}

void TNarrativeView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    char* buffer = LockBuffer();
    if (!buffer) {
        return;
    }
    PaintNarrativeText(*this, dc, buffer, true);
    UnlockBuffer(buffer);
}
