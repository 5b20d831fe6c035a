#include "views/jva/JVASummaryView.h"

#include "docview/DataDocument.h"
#include "docview/DocViewModule.h"
#include "image/WindowButton.h"
#include "platform/owl/DC.h"
#include "platform/owl/Menu.h"
#include "platform/owl/Scroller.h"
#include "views/jva/JVAViewModule.h"

#include <cstdio>

using clydocvw::LoadAppString;
using namespace clyjvavw;

namespace {

constexpr UINT kViewName = 1083;  // "JVA Summary"
constexpr UINT kNarrative = 1161; // "Narrative"

} // namespace

const OWL::TResponseTable<TJVASummaryView> TJVASummaryView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {
        OWL::OnCommand(CM_JVANARRATIVE, &TJVASummaryView::CmNarrative),
        OWL::OnViewNotify(OWL::vnViewClosed, &TJVASummaryView::VnViewClosed),
    }};

TJVASummaryView::TJVASummaryView(OWL::TDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), SummaryDoc(nullptr) {
    Attr.Style |= WS_HSCROLL | WS_VSCROLL;
    Scroller = new OWL::TScroller(this, 1, 1, 100, 100);
    const std::string caption = LoadAppString(kNarrative).substr(0, 50);
    OWL::TScreenDC screen;
    const OWL::TSize extent = screen.GetTextExtent(caption);
    const int w = static_cast<int>(extent.cx * 1.1);
    const int h = static_cast<int>(extent.cy * 1.25);
    HelpButton = new TWindowButton(this, CM_SUMMARYHELP, "Help", 0, 0, w, h);
    NarrativeButton = new TWindowButton(this, CM_JVANARRATIVE, caption.c_str(), 0, h, w, h);
    SetViewMenu(new OWL::TMenuDescr(kSummaryViewMenu, 0, 0, 1, 0, 0, 0, &clyjvavw::Module()));
}

TJVASummaryView::~TJVASummaryView() = default;

void TJVASummaryView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    NarrativeButton->EnableWindow(false);
}

const char* TJVASummaryView::StaticName() {
    static char name[40];
    std::snprintf(name, sizeof name, "%s", LoadAppString(kViewName).c_str());
    return name;
}

const char* TJVASummaryView::GetViewName() {
    Caption = LoadAppString(kViewName);
    return Caption.c_str();
}

bool TJVASummaryView::CanClose() { return OWL::TWindow::CanClose(); }

void TJVASummaryView::Paint(OWL::TDC&, bool, OWL::TRect&) {}

void TJVASummaryView::EvSize(UINT sizeType, const OWL::TSize& size) { OWL::TWindowView::EvSize(sizeType, size); }

bool TJVASummaryView::EvEraseBkgnd(HDC) { return true; }

void TJVASummaryView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    OWL::TWindowView::EvKeyDown(key, repeatCount, flags);
}

std::string TJVASummaryView::ValuesText() const { return {}; }
std::string TJVASummaryView::LabelsText() const { return {}; }
void TJVASummaryView::CopyText(const std::string&) {}
void TJVASummaryView::CmCopy() {}
void TJVASummaryView::CmCopyLabels() {}

void TJVASummaryView::CmNarrative() {
    if (NarrativeView)
        return;
    OWL::TDocManager& manager = GetDocument().GetDocManager();
    if (OWL::TDocTemplate* tpl = manager.MatchTemplate("JVANAR"))
        NarrativeView = manager.CreateView(GetDocument(), tpl);
}

void TJVASummaryView::CeNarrative(OWL::TCommandEnabler&) {}
void TJVASummaryView::CmReverseSides() {}
void TJVASummaryView::CeReverseSides(OWL::TCommandEnabler&) {}
void TJVASummaryView::CmHelp() {}
LRESULT TJVASummaryView::EvCopyView(WPARAM, LPARAM) { return 0; }
bool TJVASummaryView::VnUpdate(LPARAM) { return true; }
bool TJVASummaryView::VnCommit(LPARAM) { return true; }
bool TJVASummaryView::VnRevert(LPARAM) { return true; }

bool TJVASummaryView::VnViewClosed(LPARAM view) {
    if (NarrativeView && reinterpret_cast<const OWL::TView*>(view) == NarrativeView) {
        NarrativeView = nullptr;
        return false;
    }
    return true;
}

void TJVASummaryView::RefreshCaption() {
    if (Parent)
        Parent->SetCaption(GetViewName());
}
