/*
 * Turns the activity picture window into a document view with names, a menu and commands. The
 * response table handles the view's own commands and lists TActivityWindow's table as its base for
 * the others. Saving, copying and the context menu work on this same window, and the resting
 * switch rebuilds the indicators through SetupAnimation.
 */
#include "views/emg/ActivityView.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/PictureExport.h"
#include "platform/owl/ContextMenu.h"
#include "platform/owl/Menu.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGSummaryResources.h"
#include "views/emg/EMGViewModule.h"

#include <cstdio>

using clydocvw::LoadAppString;
using namespace clyemgvw;

namespace {

constexpr UINT kActivityName = 1158; // "EMG Activity"
constexpr UINT kAverageName = 1185;  // "Average EMG Activity"

// The MDI client that hosts a view's frame; null outside an MDI frame.
HWND MdiClientOf(OWL::TWindow* frame) { return frame ? frame->GetParent() : nullptr; }

} // namespace

const OWL::TResponseTable<TActivityView> TActivityView::ResponseTable{
    {&TActivityWindow::ResponseTable},
    {
        OWL::OnViewNotify(vnDataChanged, &TActivityView::VnDataChanged),
        OWL::OnViewNotify(OWL::vnIsWindow, &TActivityView::VnIsWindow),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TActivityView::CmSaveAsImage),
        OWL::OnCommand(CM_ACTIVITYRESTING, &TActivityView::CmResting),
        OWL::OnCommandEnable(CM_ACTIVITYRESTING, &TActivityView::CeResting),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TActivityView::EvCopyView),
    }};

TActivityView::TActivityView(TEMGSummaryDocument& document, OWL::TWindow* parent)
    : OWL::TView(document), TActivityWindow(parent, "EMG Activity", EMGActivityImage()) {
    SetViewMenu(new OWL::TMenuDescr(kActivityViewMenu, 0, 0, 1, 0, 0, 0, &clyemgvw::Module()));
}

TActivityView::~TActivityView() = default;

// The text sits in a static buffer that each call refills from the resources, so the pointer stays
// valid after the return; a name longer than 39 characters is cut.
const char* TActivityView::StaticName() {
    static char name[40];
    std::snprintf(name, sizeof name, "%s", LoadAppString(kActivityName).c_str());
    return name;
}

const char* TActivityView::GetViewName() { return StaticName(); }

void TActivityView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    // The context menu key is used up here; other keys go on to the window, which handles Escape.
    if (key == VK_APPS) {
        OWL::TrackContextMenu(*this, clyemgvw::Module(), kActivityViewMenu);
        return;
    }
    TActivityWindow::EvKeyDown(key, repeatCount, flags);
}

bool TActivityView::VnDataChanged(LPARAM) { return true; }

bool TActivityView::VnIsWindow(LPARAM hwnd) { return reinterpret_cast<HWND>(hwnd) == GetHandle(); }

// GetViewName is virtual, so the average view passes its own name.
void TActivityView::CmSaveAsImage() { SaveAsImage(MdiClientOf(Parent), this, GetViewName()); }

void TActivityView::CmResting() {
    // The count, labels and maximum go back in unchanged. Only the flag flips, which makes the new
    // indicators take the other three thresholds.
    SetupAnimation(IndicatorCount(), !IsResting(), const_cast<const char**>(GetLabels()), GetMaxLevel());
    Invalidate(true);
}

void TActivityView::CeResting(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
    ce.SetCheck(IsResting() ? OWL::TCommandEnabler::Checked : OWL::TCommandEnabler::Unchecked);
}

LRESULT TActivityView::EvCopyView(WPARAM width, LPARAM height) {
    return CopyViewToClipboard(MdiClientOf(Parent), this, static_cast<int>(width), static_cast<int>(height));
}

TAverageActivityView::TAverageActivityView(TEMGSummaryDocument& document, OWL::TWindow* parent)
    : TActivityView(document, parent) {}

// The buffer is separate from the base class's, so fetching this name does not overwrite the text
// that TActivityView::StaticName returned.
const char* TAverageActivityView::StaticName() {
    static char name[40];
    std::snprintf(name, sizeof name, "%s", LoadAppString(kAverageName).c_str());
    return name;
}

const char* TAverageActivityView::GetViewName() { return StaticName(); }
