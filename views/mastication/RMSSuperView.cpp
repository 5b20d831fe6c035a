/*
 * Overlays the accepted chewing cycles in one graph per muscle. Show is the centre: it finds the
 * longest accepted cycle, has BuildMuscleGraphs make the graphs if there are none, collects the
 * cycles to overlay and draws them all in every panel. PanelOrder decides which muscle goes where,
 * and PanelPlace turns a panel number into a rectangle. The graphs are a cache of size, scales and
 * trace, so a change to one of these deletes them and the next Show builds them again. The
 * inherited Graph pointer is an alias of the first graph and has to be set and cleared along with
 * it.
 */
#include "views/mastication/RMSSuperView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "platform/owl/DC.h"
#include "platform/win/WinMessages.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/RMSSweepGraph.h"
#include "views/mastication/analysis/Cycle.h"
#include "views/mastication/analysis/EMGMasticationDocument.h"
#include "views/mastication/analysis/MasticationDocument.h"
#include "views/mastication/analysis/RMSDocument.h"

#include <algorithm>

using namespace clychwvw;

namespace {

constexpr UINT vnCycleToggled = 113;
constexpr double kMultiplier = 4.0;

// The channel pairs of the panels, row by row: the left channel of a pair,
// then its right partner.
constexpr int kLeftChannels[4] = {9, 8, 5, 4};
constexpr int kRightChannels[4] = {10, 11, 6, 7};

// The analysis must already have its RMS document, since the base view is constructed on a
// reference to it.
TDataDocument& RMSDocumentOf(TEMGMasticationDocument& analysis) {
    return *analysis.GetRMSDocument();
}

} // namespace

const OWL::TResponseTable<TRMSSuperView> TRMSSuperView::ResponseTable{
    {&TSweepView::ResponseTable},
    {
        OWL::OnViewNotify(vnCycleToggled, &TRMSSuperView::VnCycleToggled),
        OWL::OnViewNotify(vnScaleChanged, &TRMSSuperView::VnScaleChanged),
        OWL::OnCommand(clydocvw::CM_REDUCEAMPLITUDE, &TRMSSuperView::EvChangeMultiplier),
        OWL::OnCommandEnable(clydocvw::CM_REDUCEAMPLITUDE, &TRMSSuperView::CeZoom),
        OWL::OnCommandEnable(clydocvw::CM_ZOOM, &TRMSSuperView::CeZoom),
    }};

TRMSSuperView::TRMSSuperView(TEMGMasticationDocument& analysis, OWL::TWindow* parent)
    : TSweepView(RMSDocumentOf(analysis), parent), Analysis(&analysis) {
    SetViewMenu(new OWL::TMenuDescr(kRMSSuperViewMenu, 0, 0, 1, 0, 0, 0, &clychwvw::Module()));
}

TRMSSuperView::~TRMSSuperView() {
    // The base graph member is the first muscle graph, which this view owns.
    Graph = nullptr;
    DeleteMuscleGraphs();
}

const char* TRMSSuperView::StaticName() {
    return "RMS Superimposed View";
}

const char* TRMSSuperView::GetViewName() {
    return StaticName();
}

TRMSSweepGraph* TRMSSuperView::MuscleGraph(int k) const {
    return k >= 0 && k < kMaxPanels ? MuscleGraphs[k] : nullptr;
}

void TRMSSuperView::DeleteMuscleGraphs() {
    // Cleared before the loop, as it points to the same object as MuscleGraphs[0] and would
    // otherwise dangle.
    Graph = nullptr;
    for (TRMSSweepGraph*& graph : MuscleGraphs) {
        delete graph;
        graph = nullptr;
    }
}

// ---- Layout ----------------------------------------------------------------------------------

TRMSSuperView::TPanel TRMSSuperView::PanelPlace(int k, int count, int width, int height) {
    // For five panels in 400 x 300 there are 2 columns and 3 rows, each panel 200 wide and 101
    // high. Panel 4 then starts at x 0, y 202, and its height is cut to 98 to end at 300.
    TPanel panel;
    if (count < 1 || k < 0 || k >= count) {
        return panel;
    }
    const int columns = count == 1 ? 1 : 2;
    // Rounds up, so an odd panel at the end gets a row of its own.
    const int rows = (count + columns - 1) / columns;
    panel.width = width / columns;
    // One pixel more than the share, as the graphs' frames end one short.
    panel.height = height / rows + 1;
    panel.x = (k % columns) * panel.width;
    panel.y = (k / columns) * panel.height;
    // The top row keeps within the client area.
    panel.height = std::min(panel.height, std::max(0, height - panel.y));
    return panel;
}

std::vector<int> TRMSSuperView::PanelOrder() const {
    std::vector<int> order;
    const int muscles = std::clamp(Analysis->NumberOfMuscles(), 0, kMaxPanels);
    auto find = [this, muscles](int channel) {
        for (int i = 0; i < muscles; ++i) {
            if (Analysis->ChannelNumber(i) == channel) {
                return i;
            }
        }
        return -1;
    };
    // Muscles on channels 8, 9 and 11, in that order, give {1, 0, 2}: channel 9 first, its missing
    // partner 10 passed over, then 8 and 11. A muscle on a channel outside the two tables gets no
    // panel, and with eight channels listed the result never exceeds kMaxPanels.
    for (int j = 0; j < 4; ++j) {
        for (int channel : {kLeftChannels[j], kRightChannels[j]}) {
            const int muscle = find(channel);
            if (muscle >= 0) {
                order.push_back(muscle);
            }
        }
    }
    return order;
}

void TRMSSuperView::BuildMuscleGraphs() {
    DeleteMuscleGraphs();
    RawDataFile* trace = Document->GetData();
    if (!trace) {
        return;
    }
    // The scales are read at build time only, which is why VnScaleChanged has to delete the
    // graphs.
    double scales[16];
    for (int slot = 0; slot < 16; ++slot) {
        scales[slot] = Document->Scale(slot);
    }
    const OWL::TRect client = GetClientRect();
    const std::vector<int> order = PanelOrder();
    const int count = static_cast<int>(order.size());
    for (int k = 0; k < count; ++k) {
        const TPanel panel = PanelPlace(k, count, client.Width(), client.Height());
        const int channel = Analysis->ChannelNumber(order[static_cast<std::size_t>(k)]);
        // The mask has a single bit set, so each graph shows one channel: channel 9 gives 1 << 9 =
        // 512.
        MuscleGraphs[k] = new TRMSSweepGraph(
            panel.x, panel.y, Origin.x, Origin.y, panel.width, panel.height, trace, scales,
            GlobalGraphColors(), static_cast<unsigned short>(1u << channel), kMultiplier);
    }
    // Stays null when no muscle found a panel; Show tests the first entry for this case.
    Graph = MuscleGraphs[0];
}

// ---- Drawing ---------------------------------------------------------------------------------

void TRMSSuperView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    if (Parent && Parent->IsIconic()) {
        DefWindowProc(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetHDC()), 0);
        return;
    }
    Show(dc);
}

void TRMSSuperView::Show(OWL::TDC& dc) {
    const int cycles = Analysis->NumberOfCycles();
    // Taken over all accepted cycles, including those before the starting cycle or past MaxCycles,
    // so the time axis can be longer than any cycle drawn.
    unsigned longest = 0;
    for (int n = 1; n <= cycles; ++n) {
        const TCycle cycle = Analysis->GetCycle(static_cast<short>(n));
        if (cycle.Valid() != 0) {
            longest = std::max<unsigned>(longest, cycle.Length());
        }
    }
    OWL::TRect client = GetClientRect();
    SetupDC(dc, client);
    // All graphs are built on the same trace, so checking the first one is enough.
    if (MuscleGraphs[0] && MuscleGraphs[0]->GetRecording() != Document->GetData()) {
        // A new time constant replaced the trace the graphs were built on.
        DeleteMuscleGraphs();
    }
    if (!MuscleGraphs[0]) {
        BuildMuscleGraphs();
    }
    if (!MuscleGraphs[0]) {
        // Nothing to draw on: no muscles or no trace.
        OWL::TBrush background(IsPrinter(dc) ? OWL::TColor::White : GetBackgroundColor());
        dc.FillRect(OWL::TRect(0, 0, client.right + 1, client.bottom + 1), background);
        return;
    }
    // The accepted cycles from the jaw analysis's starting cycle on, at
    // most MaxCycles of them (no limit while the analysis has none).
    TMasticationDocument* jaw = Analysis->GetEGNDoc();
    const int first = jaw ? std::max(1, jaw->StartingCycle()) : 1;
    const int most = Analysis->MaxCycles();
    std::vector<TCycle> overlaid;
    // Rejected and empty cycles do not count towards the limit: with starting cycle 3, a limit of
    // 2 and cycle 4 rejected, cycles 3 and 5 are overlaid.
    for (int n = first; n <= cycles && (most <= 0 || static_cast<int>(overlaid.size()) < most);
         ++n) {
        const TCycle cycle = Analysis->GetCycle(static_cast<short>(n));
        if (cycle.Valid() != 0 && cycle.Length() != 0) {
            overlaid.push_back(cycle);
        }
    }
    Drawn.clear();
    for (const TCycle& cycle : overlaid) {
        Drawn.push_back(cycle.Number());
    }
    for (TRMSSweepGraph* graph : MuscleGraphs) {
        if (!graph) {
            continue;
        }
        // The limits are set twice for a reason. The range 0 to longest serves Show, which draws
        // the panel itself; then each cycle sets its own start and length before its data is
        // initialised and drawn, so cycles of 300 and 450 samples both span the panel.
        graph->DataLimits(0, longest, true);
        graph->Show(dc);
        for (const TCycle& cycle : overlaid) {
            graph->DataLimits(cycle.Start(), cycle.Length(), true);
            graph->InitializeData(dc, true);
            graph->DrawData(dc, 0, 0);
        }
    }
}

// ---- Messages --------------------------------------------------------------------------------

void TRMSSuperView::EvSize(UINT sizeType, const OWL::TSize& size) {
    // Calls TWindowView's handler directly, passing over TSweepView; the graphs are dealt with
    // below. Minimising returns early and keeps them for the restored window.
    OWL::TWindowView::EvSize(sizeType, size);
    if (sizeType == SIZE_MINIMIZED || size.cx == 0 || size.cy == 0) {
        return;
    }
    if (size.cx != ClientRect.right || size.cy != ClientRect.bottom) {
        ClientRect = OWL::TRect(0, 0, size.cx, size.cy);
        InvalidateRect(ClientRect, false);
        DeleteMuscleGraphs();
    }
}

bool TRMSSuperView::VnCycleToggled(LPARAM) {
    // The graphs can stay, because Show asks the analysis for its cycles at every paint.
    Invalidate(false);
    return true;
}

bool TRMSSuperView::VnScaleChanged(LPARAM) {
    DeleteMuscleGraphs();
    Invalidate(false);
    return true;
}

void TRMSSuperView::EvChangeMultiplier() {}

void TRMSSuperView::CeZoom(OWL::TCommandEnabler& ce) {
    // Serves both the amplitude and the zoom command, so both are greyed.
    ce.Enable(false);
}
