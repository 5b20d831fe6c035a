/*
 * Draws the marked windows of a JVA summary on top of one another in a single sweep graph. The
 * base view works on the trace document taken from the summary, while the markers are read from
 * the summary itself. Show first lets the graph draw itself once over the common time axis, then
 * draws the data again for one marker after another, with the two joint channels borrowing that
 * marker's colour. Change and revert notices only invalidate the window, so the next paint reads
 * the markers afresh.
 */
#include "views/jva/JVASuperSweepView.h"

#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVAViewModule.h"

#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DataDocument.h"
#include "docview/DataMarker.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/SweepGraph.h"
#include "platform/owl/Menu.h"

#include <cstring>
#include <stdexcept>
#include <string>

using namespace clyjvavw;

namespace {

// The trace document whose recording the summary measures.
TDataDocument& TraceOf(TJVASummaryDocument& summary) {
    // Runs while the base class is still being constructed: a summary without a data document, or
    // with one of another type, gives null here and throws before any part of the view exists.
    auto* trace = dynamic_cast<TDataDocument*>(summary.GetDataDocument());
    if (!trace) {
        throw std::invalid_argument("a JVA summary without its trace document");
    }
    return *trace;
}

constexpr unsigned kChannelMask = 0x90B;          // channels 0, 1, 3, 8 and 11
constexpr unsigned kQuickScanChannelMask = 0x902; // channels 1, 8 and 11
constexpr unsigned kWindowWithoutMarker = 256;

} // namespace

const OWL::TResponseTable<TJVASuperSweepView> TJVASuperSweepView::ResponseTable{
    {&TSweepView::ResponseTable},
    {
        OWL::OnViewNotify(vnDataChanged, &TJVASuperSweepView::VnMarkersChanged),
        OWL::OnViewNotify(OWL::vnRevert, &TJVASuperSweepView::VnRevertSummary),
        OWL::OnViewNotify(OWL::vnCommit, &TJVASuperSweepView::VnCommitSummary),
        OWL::OnMessage(clydocvw::WM_COPYVIEW, &TJVASuperSweepView::EvCopySuperView),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TJVASuperSweepView::CmSaveSuperAsImage),
        OWL::OnCommandEnable(clydocvw::CM_ZOOM, &TJVASuperSweepView::CmZoomEnable),
    }};

TJVASuperSweepView::TJVASuperSweepView(TJVASummaryDocument& summary, OWL::TWindow* parent)
    : TSweepView(TraceOf(summary), parent), Summary(&summary) {
    RawDataFile* recording = Document->GetData();
    // Without a recording the full mask applies; a quick scan leaves out channels 0 and 3.
    SetChannelMask(recording && recording->QuickScan() != 0 ? kQuickScanChannelMask : kChannelMask);
    SetViewMenu(new OWL::TMenuDescr(kJVASuperSweepViewMenu, 0, 0, 1, 0, 0, 0, &clyjvavw::Module()));
}

TJVASuperSweepView::~TJVASuperSweepView() = default;

const char* TJVASuperSweepView::StaticName() {
    static char name[64];
    const std::string text = clydocvw::LoadAppString(IDS_SUPERIMPOSED_VIBRATIONS);
    // Copies at most 63 characters. The static buffer starts zeroed and its last byte is never
    // written, so a longer text is cut but still terminated. Later calls refill the same buffer.
    std::strncpy(name, text.c_str(), sizeof(name) - 1);
    return name;
}

const char* TJVASuperSweepView::GetViewName() {
    return StaticName();
}

void TJVASuperSweepView::Show(OWL::TDC& dc) {
    BuildGraph();
    if (!Graph) {
        return;
    }
    const int markers = Summary->NumberOfMarkers();
    // The cast to short selects the lookup by index; an unsigned argument would look for the
    // marker at that sample.
    TDataMarker* first = markers > 0 ? Summary->GetMark(static_cast<short>(0)) : nullptr;
    const unsigned window =
        first && first->GetLength() > 0 ? first->GetLength() : kWindowWithoutMarker;
    Graph->Grid(GridOn);
    Graph->DataLimits(0, window, false);
    Graph->Show(dc);
    TDataChannel* right = Graph->GetDataChannel(kJVARightChannel);
    TDataChannel* left = Graph->GetDataChannel(kJVALeftChannel);
    for (short i = 0; i < markers; ++i) {
        TDataMarker* marker = Summary->GetMark(i);
        if (!marker || marker->GetLength() == 0) {
            continue;
        }
        // Every window from the left edge, its joints in the marker's colour.
        Graph->DataLimits(marker->GetStart(), marker->GetLength(), false);
        // The colours are read anew for each marker, which works only because the pass ends by
        // putting them back. Otherwise the second marker would save the first one's colour as the
        // channel's own.
        const OWL::TColor rightColour = right ? right->PlotColor() : OWL::TColor::Black;
        const OWL::TColor leftColour = left ? left->PlotColor() : OWL::TColor::Black;
        for (TDataChannel* channel : {right, left}) {
            if (channel) {
                channel->PlotColor(marker->GetColor(), 1, PS_SOLID);
            }
        }
        // The limits have just moved, so the data is prepared again before drawing: a marker at
        // 5000 with length 256 covers samples 5000 to 5255.
        Graph->InitializeData(dc, true);
        Graph->DrawData(dc, 0, 0);
        if (right) {
            right->PlotColor(rightColour);
        }
        if (left) {
            left->PlotColor(leftColour);
        }
    }
}

void TJVASuperSweepView::EvKeyDown(UINT key, UINT, UINT) {
    switch (key) {
    case VK_APPS:
        ShowViewMenuPopup();
        return;
    case VK_F5:
        EvChangeMultiplier();
        return;
    // Other keys bypass the base view's key handler.
    default:
        DefaultProcessing();
        return;
    }
}

bool TJVASuperSweepView::VnMarkersChanged(LPARAM) {
    Invalidate(true);
    return true;
}

bool TJVASuperSweepView::VnRevertSummary(LPARAM) {
    Invalidate(true);
    return true;
}

// Accepts the notice without a repaint.
bool TJVASuperSweepView::VnCommitSummary(LPARAM) {
    return true;
}

LRESULT TJVASuperSweepView::EvCopySuperView(WPARAM wParam, LPARAM lParam) {
    return EvCopyView(wParam, lParam);
}

void TJVASuperSweepView::CmSaveSuperAsImage() {
    CmSaveAsImage();
}

void TJVASuperSweepView::CmZoomEnable(OWL::TCommandEnabler& ce) {
    ce.Enable(false);
}
