/*
 * Draws a recording's raw data as a TENS sweep at a fixed amplitude. Show builds the graph when
 * there is none and then draws it completely within the same paint. A new size replaces the graph
 * at once, while a scale change deletes it and leaves the rebuilding to the next paint. The
 * vertical scale commands are greyed out, since the multiplier never changes.
 */
#include "views/zqv/ZQVTENSSweepView.h"

#include "views/emg/TENSSweepGraph.h"
#include "views/zqv/ZQVViewModule.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "platform/win/WinMessages.h"

#include <cstring>
#include <string>

using namespace clydocvw;

namespace {

// The TENS sweep's fixed amplitude multiplier.
constexpr double kTENSMultiplier = 4.0;

} // namespace

const OWL::TResponseTable<TZQV_TENS_SweepView> TZQV_TENS_SweepView::ResponseTable{
    {&TSweepView::ResponseTable},
    {
        OWL::OnViewNotify(vnScaleChanged, &TZQV_TENS_SweepView::VnScaleChanged),
        OWL::OnCommand(CM_SAVEASIMAGE, &TZQV_TENS_SweepView::CmSaveImage),
        OWL::OnMessage(WM_COPYVIEW, &TZQV_TENS_SweepView::EvCopyView),
        OWL::OnCommand(clyzqvvw::CM_FILTERWIDTH, &TZQV_TENS_SweepView::CmFilterWidth),
        OWL::OnCommandEnable(CM_VERTICALSCALEPOINT5, &TZQV_TENS_SweepView::CmVerticalScaleEnable),
        OWL::OnCommandEnable(CM_VERTICALSCALE1, &TZQV_TENS_SweepView::CmVerticalScaleEnable),
        OWL::OnCommandEnable(CM_VERTICALSCALE2, &TZQV_TENS_SweepView::CmVerticalScaleEnable),
        OWL::OnCommandEnable(CM_VERTICALSCALE5, &TZQV_TENS_SweepView::CmVerticalScaleEnable),
        OWL::OnCommandEnable(CM_VERTICALSCALE10, &TZQV_TENS_SweepView::CmVerticalScaleEnable),
    }};

TZQV_TENS_SweepView::TZQV_TENS_SweepView(TDataDocument& doc, OWL::TWindow* parent)
    : TSweepView(doc, parent), DataDoc(&doc) {}

TZQV_TENS_SweepView::~TZQV_TENS_SweepView() = default;

const char* TZQV_TENS_SweepView::StaticName() {
    // The buffer starts as zeros and the copy stops at 39 characters, so the name is always
    // terminated. Later calls write to the same buffer.
    static char name[40];
    const std::string text = LoadAppString(clyzqvvw::IDS_TENS_SWEEP_VIEW);
    std::strncpy(name, text.c_str(), sizeof(name) - 1);
    return name;
}

const char* TZQV_TENS_SweepView::GetViewName() {
    return StaticName();
}

// Only the document is asked; unlike the averaged EMG view, this one stores no grid setting here.
bool TZQV_TENS_SweepView::CanClose() {
    return DataDoc->CanClose();
}

// Gives null both before the first graph is built and when Graph is of another type, so callers
// need just one test.
TTENSSweepGraph* TZQV_TENS_SweepView::GetTENSGraph() const {
    return dynamic_cast<TTENSSweepGraph*>(Graph);
}

// Keeps an existing graph and leaves Graph null without a recording. The scales are read from the
// document at this moment, so later changes to them need a new graph.
void TZQV_TENS_SweepView::CreateTENSGraph() {
    if (Graph) {
        return;
    }
    RawDataFile* recording = DataDoc->GetData();
    if (!recording) {
        return;
    }
    const OWL::TRect client = GetClientRect();
    double scales[16];
    for (int slot = 0; slot < 16; ++slot) {
        scales[slot] = DataDoc->Scale(slot);
    }
    Graph = new TTENSSweepGraph(0, 0, Origin.x, Origin.y, client.right, client.bottom, recording,
                                scales, GlobalGraphColors(), ChannelMask, kTENSMultiplier);
    Graph->Grid(GridOn);
}

void TZQV_TENS_SweepView::Show(OWL::TDC& dc) {
    CreateTENSGraph();
    if (!Graph) {
        return;
    }
    // The graph is drawn in order: its frame first, then the grid, then the data, which
    // InitializeData has to prepare before DrawData runs.
    Graph->Show(dc);
    Graph->DrawGrid(dc);
    Graph->InitializeData(dc, true);
    Graph->DrawData(dc, 0, 0);
}

void TZQV_TENS_SweepView::ZeroPoint(unsigned short vertical, unsigned short ap,
                                    unsigned short lateral) {
    // Before the first graph exists the zero point is dropped, not stored for later.
    if (TTENSSweepGraph* graph = GetTENSGraph()) {
        graph->ZeroPoint(vertical, ap, lateral);
    }
}

void TZQV_TENS_SweepView::EvSize(UINT sizeType, const OWL::TSize& size) {
    OWL::TWindowView::EvSize(sizeType, size);
    if (sizeType == SIZE_MINIMIZED || size.cx == 0 || size.cy == 0) {
        return;
    }
    if (size.cx == ClientRect.right && size.cy == ClientRect.bottom) {
        return;
    }
    // The cursor's sample is saved before the graph is replaced, and its pixel position and width
    // are worked out again from the new one.
    const unsigned cursorSample = ZoomRequest.FirstSample;
    ClientRect = OWL::TRect(0, 0, size.cx, size.cy);
    InvalidateRect(ClientRect, false);
    delete Graph;
    Graph = nullptr;
    CreateTENSGraph();
    if (ZoomCursor) {
        ReplaceZoomCursor(static_cast<int>(CursorPositionFromSample(cursorSample)),
                          static_cast<int>(CursorWidthFromSample(ZoomWidth)), ClientRect.bottom);
    }
}

void TZQV_TENS_SweepView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (key == VK_APPS) {
        ShowViewMenuPopup();
        return;
    }
    // Other keys go straight to the window class, so key handling in TSweepView is not used by
    // this view.
    OWL::TWindowView::EvKeyDown(key, repeatCount, flags);
}

void TZQV_TENS_SweepView::CmSaveImage() {
    CmSaveAsImage();
}

LRESULT TZQV_TENS_SweepView::EvCopyView(WPARAM wParam, LPARAM lParam) {
    return TSweepView::EvCopyView(wParam, lParam);
}

// Serves the five vertical scale commands listed in the response table, whatever the state of the
// view.
void TZQV_TENS_SweepView::CmVerticalScaleEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(false);
}

bool TZQV_TENS_SweepView::VnScaleChanged(LPARAM) {
    // Without a graph there is nothing out of date, as the next paint reads the new scales anyway.
    if (Graph) {
        delete Graph;
        Graph = nullptr;
        Invalidate(true);
    }
    return true;
}
