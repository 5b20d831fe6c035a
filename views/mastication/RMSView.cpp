/*
 * Draws the RMS traces with the chewing cycles marked over them, and steers the zoom,
 * superimposed, ACC and summary views opened beside it. The view builds an analysis over the RMS
 * document, and OpenEGNDoc attaches the chewing analysis that sets the range of cycles shown. The
 * mouse and the cycle keys do not move the cursor themselves: they set the analysis's current
 * cycle, whose notification comes back to VnCurrentCycle, which rebuilds the cursor and posts the
 * new section to the zoom view. Graph and ZoomCursor hold pixel geometry, so a change of trace,
 * scale or size deletes what has gone stale and a later paint builds it again. BeginZoom and
 * RestoreLayout open the sub-views and set SubViewsOpen, without which no cursor is made.
 */
#include "views/mastication/RMSView.h"

#include "views/mastication/ChewCursor.h"
#include "views/mastication/MasticationView.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/RMSParametersDialog.h"
#include "views/mastication/RMSSettings.h"
#include "views/mastication/RMSSweepGraph.h"
#include "views/mastication/RMSZoomView.h"
#include "views/mastication/SubViews.h"
#include "views/mastication/analysis/DocumentTree.h"
#include "views/mastication/analysis/EMGMasticationDocument.h"
#include "views/mastication/analysis/MasticationDocument.h"
#include "views/mastication/analysis/RMSDocument.h"

#include "data/RawDataFile.h"
#include "docview/ClipboardText.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphSymbol.h"
#include "docview/ScreenLayout.h"
#include "docview/SubViews.h"
#include "docview/ZoomView.h"
#include "image/BitmapButton.h"
#include "platform/owl/Application.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "platform/win/WinMessages.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

using namespace clychwvw;
using clydocvw::LoadAppString;

namespace {

// The RMS view draws the EMG channels 4 to 11.
constexpr unsigned kEMGChannels = 0x0FF0;
// The view group the main program's "Switch to the RMS Mastication Views"
// brings forward (notification 105).
constexpr LPARAM kRMSViewGroup = 6;
// The widths the zoom cursor width command cycles through: it starts over
// at this width once the next doubling is too wide.
constexpr unsigned kSmallestZoomWidth = 32;
// Half the height of a silent period's tick.
constexpr int kSilenceTick = 15;

// A time in ms of a frame of a recording at `rate` frames per second.
long FrameMilliseconds(unsigned frame, unsigned rate) {
    // Adding 0.5 before the cast rounds to the nearest millisecond: frame 333 at 2000 frames per
    // second gives 166.5 + 0.5, so 167. The product is formed in double, so a late frame cannot
    // overflow 32 bits. A rate of 0 gives 0 instead of a division by zero.
    return rate > 0 ? static_cast<long>(static_cast<double>(frame) * 1000.0 / rate + 0.5) : 0;
}

} // namespace

// Green, red and cyan on the screen; DrawCycleMarks passes them through CheckColor when it draws
// to a printer.
const OWL::TColor TRMSView::kStartColour(64, 255, 64);
const OWL::TColor TRMSView::kOcclusionColour(255, 64, 64);
const OWL::TColor TRMSView::kTurningPointColour(0, 255, 255);

// The sweep view's table is chained in, so what is not listed here can still be handled there.
// Paging buttons and menu entries have separate command ids but share a handler, as
// CM_MAST_PAGELEFTBUTTON and CM_RMS_PAGELEFT both reach CmPageLeft. CM_RMS_CHANNELS has an enabler
// here but no handler, and stays disabled.
const OWL::TResponseTable<TRMSView> TRMSView::ResponseTable{
    {&TSweepView::ResponseTable},
    {
        OWL::OnMessage(WM_MAST_OPENANALYSIS, &TRMSView::EvOpenAnalysis),
        OWL::OnMessage(WM_MAST_SHOWVIEWS, &TRMSView::EvShowViews),
        OWL::OnMessage(WM_TILEPATTERNVIEWS, &TRMSView::EvTileViews),
        OWL::OnViewNotify(vnScaleChanged, &TRMSView::VnScaleChanged),
        OWL::OnViewNotify(OWL::vnViewClosed, &TRMSView::VnViewClosed),
        OWL::OnViewNotify(TEMGMasticationDocument::kCurrentCycleChanged, &TRMSView::VnCurrentCycle),
        OWL::OnViewNotify(TEMGMasticationDocument::kCycleToggled, &TRMSView::VnCycleToggled),
        OWL::OnViewNotify(TEMGMasticationDocument::kAnalysisChanged, &TRMSView::VnAnalysisChanged),
        OWL::OnViewNotify(vnSwitchViewGroup, &TRMSView::VnBringToFront),
        OWL::OnViewNotify(vnSyncSample, &TRMSView::VnSampleUnderMouse),
        OWL::OnCommand(CM_RMS_ACCEPTREJECT, &TRMSView::CmAcceptReject),
        OWL::OnCommand(CM_RMS_COMPUTEACC, &TRMSView::CmComputeACC),
        OWL::OnCommand(CM_RMS_PARAMETERS, &TRMSView::CmRMSParameters),
        OWL::OnCommand(CM_RMS_ZOOMCURSORWIDTH, &TRMSView::CmZoomWidth),
        OWL::OnCommand(clydocvw::CM_EDITCOPY, &TRMSView::CmCopy),
        OWL::OnCommand(CM_RMS_SAVELAYOUT, &TRMSView::CmSaveLayout),
        OWL::OnCommand(CM_RMS_DELETELAYOUT, &TRMSView::CmDeleteLayout),
        OWL::OnCommand(CM_RMS_SWITCHVIEW, &TRMSView::CmSwitchView),
        OWL::OnCommand(CM_RMS_TILEVIEWS, &TRMSView::CmTileViews),
        OWL::OnCommand(CM_MAST_PAGELEFTBUTTON, &TRMSView::CmPageLeft),
        OWL::OnCommand(CM_RMS_PAGELEFT, &TRMSView::CmPageLeft),
        OWL::OnCommand(CM_MAST_PAGERIGHTBUTTON, &TRMSView::CmPageRight),
        OWL::OnCommand(CM_RMS_PAGERIGHT, &TRMSView::CmPageRight),
        OWL::OnCommand(CM_MAST_STEPLEFTBUTTON, &TRMSView::CmCycleLeft),
        OWL::OnCommand(CM_MAST_STEPRIGHTBUTTON, &TRMSView::CmCycleRight),
        OWL::OnCommandEnable(CM_RMS_ACCEPTREJECT, &TRMSView::CeCursor),
        OWL::OnCommandEnable(CM_RMS_COMPUTEACC, &TRMSView::CeAlways),
        OWL::OnCommandEnable(CM_RMS_PARAMETERS, &TRMSView::CeAlways),
        OWL::OnCommandEnable(CM_RMS_ZOOMCURSORWIDTH, &TRMSView::CeZoomWidth),
        OWL::OnCommandEnable(clydocvw::CM_EDITCOPY, &TRMSView::CeCopy),
        OWL::OnCommandEnable(clydocvw::CM_ZOOM, &TRMSView::CeZoom),
        OWL::OnCommandEnable(CM_RMS_SAVELAYOUT, &TRMSView::CeAlways),
        OWL::OnCommandEnable(CM_RMS_DELETELAYOUT, &TRMSView::CeDeleteLayout),
        OWL::OnCommandEnable(CM_RMS_SWITCHVIEW, &TRMSView::CeSwitchView),
        OWL::OnCommandEnable(CM_RMS_CHANNELS, &TRMSView::CeNever),
        OWL::OnCommandEnable(CM_RMS_PAGELEFT, &TRMSView::CePageLeft),
        OWL::OnCommandEnable(CM_RMS_PAGERIGHT, &TRMSView::CePageRight),
        OWL::OnCommandEnable(CM_RMS_TILEVIEWS, &TRMSView::CeTileViews),
    }};

// ---------------------------------------------------------------------------
// Construction

TRMSView::TRMSView(TEMG_RMSDocument& doc, OWL::TWindow* parent)
    : TCycleSweepView(doc, parent, "EMGMastication", EMGMasticationLayoutsSubKey, 0), RMSDoc(&doc) {
    // Every key goes through EvKeyDown, except F3, which the view's own
    // table binds to "Compute ACC": the sweep view's keys do not act here.
    LoadsViewAccelerators = false;
    // Stays false until BeginZoom or RestoreLayout has opened the sub-views; MakeCycleCursor makes
    // no cursor before that.
    SubViewsOpen = false;
    // CmRMSParameters writes the same two settings back with WriteRMSSettings when its dialog is
    // accepted.
    TimeConstant = ReadRMSTimeConstant();
    Threshold = ReadRMSThreshold();
    SetChannelMask(kEMGChannels);

    // With no raw data both values stay 0, the doubling loops below do not run, and the zoom
    // widths keep their starting values.
    RawDataFile* raw = RMSDoc->RawData();
    const unsigned samples = raw ? raw->SampleCount() : 0;
    const double rate = raw ? raw->SampleRate() : 0.0;
    FirstSample = 0;
    SampleSpan = samples;
    // The widest zoom: the first doubling from 2000 samples that spans
    // 3.9 s, or the first beyond the recording.
    MaxZoomWidth = 2000;
    // At 2000 samples per second the widths 2000 and 4000 span 1 s and 2 s, so the loop stops at
    // 8000, which spans 4 s. A recording of 3000 samples stops it at 4000, a width beyond its end,
    // which is why CmZoomWidth also compares with the sample count.
    while (rate > 0.0 && samples >= MaxZoomWidth && MaxZoomWidth / rate < 3.9) {
        MaxZoomWidth *= 2;
    }
    // The first zoom: likewise from 1000 samples to 0.9 s.
    ZoomWidth = 1000;
    // At 2000 samples per second 1000 samples span 0.5 s, so the width doubles once to 2000, which
    // spans 1 s.
    while (rate > 0.0 && samples >= ZoomWidth && ZoomWidth / rate < 0.9) {
        ZoomWidth *= 2;
    }

    // MakePagingButtons fills in the sizes, so they are read after the call. They are kept because
    // MoveButtons needs them again on each resize.
    clychwvw::TPagingButtonSizes sizes;
    const clychwvw::TPagingButtons buttons = clychwvw::MakePagingButtons(this, sizes);
    PageButtonWidth = sizes.PageWidth;
    PageButtonHeight = sizes.PageHeight;
    CycleButtonWidth = sizes.StepWidth;
    CycleButtonHeight = sizes.StepHeight;
    PageRightButton = buttons.PageRight;
    PageLeftButton = buttons.PageLeft;
    CycleLeftButton = buttons.StepLeft;
    CycleRightButton = buttons.StepRight;

    // The analysis starts without a chewing analysis; OpenEGNDoc attaches that later. One setting
    // feeds both the RMS and the offset threshold, and CmRMSParameters must set the same pair when
    // it builds a replacement.
    Analysis = new TEMGMasticationDocument(RMSDoc);
    Analysis->RMSThreshold(Threshold);
    Analysis->OffsetThreshold(Threshold);
    SetViewMenu(new OWL::TMenuDescr(kRMSViewMenu, 0, 0, 1, 0, 0, 0, &clychwvw::Module()));
}

TRMSView::~TRMSView() = default;

void TRMSView::SetupWindow() {
    TSweepView::SetupWindow();
    LoadAcceleratorTable(kRMSViewAccelerators, clychwvw::Module());
}

// The loaded string is a local that dies on return, so its text is copied to a static buffer whose
// address stays valid. Names longer than 39 characters are cut, and a later call writes the same
// buffer again.
const char* TRMSView::StaticName() {
    static char name[40];
    const std::string text = LoadAppString(IDS_RMS_SWEEP_VIEW_NAME);
    std::snprintf(name, sizeof name, "%s", text.c_str());
    return name;
}

const char* TRMSView::GetViewName() {
    return StaticName();
}

// A null document sets both limits to 0, which DrawCycleMarks takes as nothing to mark. A starting
// cycle below 1 is raised to 1, since cycles are numbered from 1.
void TRMSView::OpenEGNDoc(TMasticationDocument* egnDoc) {
    EGNDoc = egnDoc;
    FirstCycle = egnDoc ? std::max(1, egnDoc->StartingCycle()) : 0;
    LastCycle = egnDoc ? egnDoc->NumberOfCycles() : 0;
    if (Analysis) {
        Analysis->SetEGNDoc(egnDoc);
    }
    Invalidate(false);
}

bool TRMSView::HasACC() const {
    return Analysis && Analysis->HasACC();
}

// ---------------------------------------------------------------------------
// Sub-views

bool TRMSView::OpenRMSZoomView() {
    // A false result means no zoom view was opened, and OpenedZoom is left as it was.
    if (!OpenZoomView("RMSZM")) {
        return false;
    }
    // A second copy of the pointer, so that VnViewClosed can still recognise the zoom view when
    // ZoomView no longer holds its address.
    OpenedZoom = ZoomView;
    if (auto* zoom = dynamic_cast<TRMSZoomView*>(ZoomView)) {
        zoom->SetAnalysis(Analysis);
    }
    return true;
}

// Takes the member pointer by reference, so a newly opened view is stored straight in ACCView or
// SummaryView. A view that is still alive is shown again instead of being opened twice. Without an
// analysis the pointer becomes null.
void TRMSView::OpenOrShow(OWL::TView*& view, const char* key) {
    if (ViewAlive(view)) {
        if (OWL::TWindow* frame = FrameOf(view)) {
            frame->ShowWindow(SW_SHOWNORMAL);
        }
        return;
    }
    view = Analysis ? OpenView(key, *Analysis) : nullptr;
}

// Cuts the title to 79 and the text to 255 characters. Both strings are held in locals so that
// their character pointers stay valid while the message box is open.
void TRMSView::ShowMessage(UINT titleId, UINT textId) {
    const std::string title = clychwvw::Module().LoadString(titleId).substr(0, 79);
    const std::string text = clychwvw::Module().LoadString(textId).substr(0, 255);
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBox(GetHandle(), text.c_str(), title.c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// Tests in order for muscles, a chewing analysis and cycles, and shows the message of the first
// one missing. The user has then been told already, so callers just return on false.
bool TRMSView::CheckAnalysisReady() {
    if (!Analysis || Analysis->NumberOfMuscles() == 0) {
        ShowMessage(IDS_RMS_ERROR_TITLE, IDS_RMS_NO_EMG_CHANNELS);
        return false;
    }
    if (!EGNDoc) {
        ShowMessage(IDS_RMS_ERROR_TITLE, IDS_RMS_NO_CHEWING_ANALYSIS);
        return false;
    }
    if (Analysis->NumberOfCycles() == 0) {
        ShowMessage(IDS_MASTICATION_DATA_ERROR, IDS_NO_CYCLES_DETECTED);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Graph and drawing

void TRMSView::BuildRMSGraph() {
    // An existing graph is kept, so code that wants a new one must delete it and set the pointer
    // to null, as TraceRebuilt and VnScaleChanged do.
    if (Graph) {
        return;
    }
    RawDataFile* trace = RMSDoc->RMSData();
    if (!trace) {
        return;
    }
    // A client rectangle starts at 0,0, so its right and bottom serve below as the graph's width
    // and height.
    const OWL::TRect client = GetClientRect();
    double scales[16];
    for (int slot = 0; slot < 16; ++slot) {
        scales[slot] = RMSDoc->Scale(slot);
    }
    Graph = new TRMSSweepGraph(0, 0, Origin.x, Origin.y, client.right, client.bottom, trace, scales,
                               GlobalGraphColors(), ChannelMask, Multiplier);
    // A new graph shows the whole trace, so the current page has to be applied again after each
    // rebuild.
    Graph->DataLimits(FirstSample, SampleSpan, false);
}

// The graph points at a trace it does not own, so it must go before anything paints from the
// replaced one. Setting the pointer to null at once also makes a second delete in VnScaleChanged
// harmless.
void TRMSView::TraceRebuilt() {
    delete Graph;
    Graph = nullptr;
    // The zoom and superimposed views read the trace too.
    RMSDoc->NotifyViews(vnScaleChanged, 0);
    if (Analysis) {
        Analysis->NotifyViews(vnScaleChanged, 0);
    }
    Invalidate(true);
}

// Builds the graph if there is none, then lets the base draw, then adds the cycle marks, which
// therefore lie over the traces. Without an RMS trace there is no graph and nothing is drawn.
void TRMSView::Show(OWL::TDC& dc) {
    BuildRMSGraph();
    if (!Graph) {
        return;
    }
    TSweepView::Show(dc);
    DrawCycleMarks(dc);
    if (SubViewsOpen && Analysis) {
        // The cursor follows the current cycle at this size; the base's
        // paint draws it.
        MakeCycleCursor(Analysis->CurrentCycle());
    }
}

// Marks the cycles of the current page with a start line, an occlusion line, a dotted
// turning-point line that carries the cycle's number, and ticks for silent periods. It expects a
// DC with its origin at the bottom left and y pointing up. The text settings it changes are put
// back at the end.
void TRMSView::DrawCycleMarks(OWL::TDC& dc) {
    const int count = Analysis ? Analysis->NumberOfCycles() : 0;
    if (count == 0 || FirstCycle < 1) {
        return;
    }
    OWL::TRect client = GetClientRect();
    const bool printing = IsPrinter(dc);
    auto colour = [printing](const OWL::TColor& c) { return printing ? CheckColor(c) : c; };
    const OWL::TColor oldText = dc.SetTextColor(colour(GetGridColor()));
    OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FW_BOLD);
    dc.SelectObject(font);
    const int oldBkMode = dc.SetBkMode(TRANSPARENT);
    const UINT oldAlign = dc.SetTextAlign(TA_CENTER | TA_TOP);
    // With y pointing up, the client height is the upper edge of the plot.
    const int top = client.bottom;
    // RestorePen must run before the lambda returns: the pen is destroyed there, and GDI cannot
    // properly delete a pen that is still selected.
    auto line = [&](int x, const OWL::TColor& c, int style, int from, int to) {
        OWL::TPen pen(colour(c), 1, style);
        dc.SelectObject(pen);
        dc.MoveTo(x, from);
        dc.LineTo(x, to);
        dc.RestorePen();
    };
    const int silences = Analysis->NumberOfSilentPeriods();
    // The page may reach past the last cycle found: with 12 cycles and a page of 9 to 16, cycles 9
    // to 12 are drawn.
    for (int n = std::max(1, FirstCycle); n <= std::min(count, LastCycle); ++n) {
        const TCycle cycle = Analysis->GetCycle(static_cast<short>(n));
        if (cycle.IsEmpty()) {
            continue;
        }
        // A cycle that begins before the page has its start to the left of the plotting area.
        // Clamping holds the line at the edge: an x of 12 with Origin.x at 40 is drawn at 40.
        const int xStart = std::max(XOfFrame(cycle.Start()), static_cast<int>(Origin.x));
        const int xTurn = std::max(XOfFrame(cycle.TurningPoint()), static_cast<int>(Origin.x));
        line(xStart, kStartColour, PS_SOLID, Origin.y, top);
        line(XOfFrame(cycle.OcclusionStart()), kOcclusionColour, PS_SOLID, Origin.y, top);
        line(xTurn, kTurningPointColour, PS_DOT, Origin.y, top);
        char number[16];
        std::snprintf(number, sizeof number, "%d", n);
        dc.TextOut(xTurn, top, number);
        for (int i = 0; i < silences; ++i) {
            const SilentPeriod p = Analysis->GetSilentPeriod(i);
            // Only a silence strictly inside the cycle gets its tick.
            if (cycle.Start() < p.Start && cycle.End() > p.End) {
                // Integer division rounds the middle down: a silence from 1000 to 1041 is marked
                // at frame 1020.
                const unsigned middle = (p.Start + p.End) / 2;
                // The tick straddles the base line: with Origin.y at 20 it runs from 5 to 35.
                line(XOfFrame(middle), GetGridColor(), PS_DOT, Origin.y - kSilenceTick,
                     Origin.y + kSilenceTick);
            }
        }
        // Comes after the cycle's lines, number and ticks, so whatever it paints lies over them.
        MaskIfRejected(dc, cycle, xStart, top);
    }
    // The font is a local object, so it has to be deselected before the function returns and
    // destroys it.
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldBkMode);
    dc.RestoreFont();
    dc.SetTextColor(oldText);
}

void TRMSView::EvSize(UINT sizeType, const OWL::TSize& size) {
    // Not the sweep view's own resizing: it would build a plain sweep graph.
    OWL::TWindowView::EvSize(sizeType, size);
    // Minimising leaves graph and cursor alone, so nothing is laid out for an empty area.
    if (sizeType == SIZE_MINIMIZED || size.cx == 0 || size.cy == 0) {
        return;
    }
    // The cursor's rectangle is in pixels of the old size. It is dropped here, and Show makes a
    // new one from the current cycle while the sub-views are open.
    if (TakeClientSize(size)) {
        delete ZoomCursor;
        ZoomCursor = nullptr;
    }
    MoveButtons();
    MoveLabelButton();
}

void TRMSView::MoveButtons() {
    // The buttons are listed as page left, step left, page right, step right. ShowScrollButtons
    // lists them in the same order, and the two must stay alike.
    PlacePagingButtons({PageLeftButton, CycleLeftButton, PageRightButton, CycleRightButton}, GetClientRect(),
                       PageButtonWidth, PageButtonHeight, CycleButtonWidth);
}

void TRMSView::ShowScrollButtons() {
    ShowPagingButtons({PageLeftButton, CycleLeftButton, PageRightButton, CycleRightButton}, CanScrollLeft,
                      CanScrollRight);
}

// ---------------------------------------------------------------------------
// Paging

void TRMSView::ShowCycles(int first) {
    if (Analysis) {
        ShowCyclePage(*Analysis, first, RMSDoc->RMSData());
    }
}

bool TRMSView::HasCycleAnalysis() const {
    return Analysis != nullptr;
}

// Reads Analysis without a test, as does AnalysisCurrentCycle; HasCycleAnalysis must have returned
// true first.
int TRMSView::CyclesAPage() const {
    return Analysis->MaxCycles();
}

TCycle TRMSView::AnalysisCurrentCycle() const {
    return Analysis->CurrentCycle();
}

// ---------------------------------------------------------------------------
// The cycle cursor

void TRMSView::MakeCycleCursor(const TCycle& cycle) {
    // The old cursor goes before any test, so an empty cycle, one outside the page or closed
    // sub-views leave no cursor at all.
    delete ZoomCursor;
    ZoomCursor = nullptr;
    // After a resize the graph comes back here, not only at the next paint.
    if (IsWindow()) {
        BuildRMSGraph();
    }
    // The cursor shows only while the sub-views it drives are open.
    if (!Graph || !SubViewsOpen || cycle.IsEmpty() || cycle.Number() < FirstCycle ||
        cycle.Number() > LastCycle) {
        return;
    }
    // The zoom width takes the length of the cycle, replacing any width the user had stepped to;
    // CmZoomWidth doubles from this value next time.
    ZoomWidth = cycle.Length();
    const OWL::TRect client = GetClientRect();
    const int left = XOfFrame(cycle.Start());
    const int right = left + static_cast<int>(CursorWidthFromSample(ZoomWidth));
    // The cursor spans the height of the plot and gets the plot's left edge, the client's right
    // edge and the x of the turning point. The right edge is held at 0 or more before the cast,
    // since a negative value would become a huge unsigned one.
    ZoomCursor = new TChewCursor(OWL::TRect(left, Origin.y, right, client.bottom),
                                 static_cast<unsigned>(Origin.x),
                                 static_cast<unsigned>(std::max(0, static_cast<int>(client.right))),
                                 XOfFrame(cycle.TurningPoint()));
    // The zoom view shows the cycle: told only when its section changes, so
    // a repaint of this view does not measure it again.
    if (ZoomView && (ZoomRequest.FirstSample != cycle.Start() ||
                     ZoomRequest.Width != cycle.Length() || PostedZoom != ZoomView)) {
        // The message is posted and read after this method has returned, so the request must live
        // in a member and not in a local. PostedZoom records which view was told: a newly opened
        // zoom view gets the section even when start and width have not changed.
        ZoomRequest.FirstSample = cycle.Start();
        ZoomRequest.Width = cycle.Length();
        PostedZoom = ZoomView;
        ZoomView->PostMessage(clydocvw::WM_MOVEZOOM, 0, reinterpret_cast<LPARAM>(&ZoomRequest));
    }
}

// Converts a cursor position to a sample of the whole recording. The position counts from the
// page's start, so sample 250 on a page that begins at 10000 becomes 10250. Unlike MakeCycleCursor
// it posts without comparing with the last request.
void TRMSView::UpdateZoomWindow(unsigned x, unsigned width) {
    if (!ZoomView) {
        return;
    }
    ZoomRequest.FirstSample = SampleNumberFromCursor(x) + FirstSample;
    ZoomRequest.Width = width;
    PostedZoom = ZoomView;
    ZoomView->PostMessage(clydocvw::WM_MOVEZOOM, 0, reinterpret_cast<LPARAM>(&ZoomRequest));
}

// The cycle is captured by reference, so the callback is valid just for the duration of this call.
void TRMSView::SelectCycle(const TCycle& cycle) {
    ChangeZoomCursor([this, &cycle] { MakeCycleCursor(cycle); });
}

void TRMSView::MoveCursor(unsigned x) {
    if (!Analysis || !Graph) {
        return;
    }
    // Finds the cycle under the mouse. Positions between cycles and cycles outside the page are
    // ignored, and so is the current cycle, which keeps a drag within one cycle from sending a
    // notification for each mouse move.
    const TCycle cycle = Analysis->FindCycle(SampleNumberFromCursor(x) + FirstSample);
    if (cycle.IsEmpty() || cycle.Number() < FirstCycle || cycle.Number() > LastCycle ||
        cycle == Analysis->CurrentCycle()) {
        return;
    }
    // The analysis tells this view (112), which moves the cursor.
    Analysis->CurrentCycle(cycle);
}

// ---------------------------------------------------------------------------
// Mouse and keys

void TRMSView::EvLButtonDown(UINT, const OWL::TPoint& point) {
    // A drag needs a cursor to move, so a press does nothing while the sub-views are closed.
    if (!ZoomCursor || Dragging) {
        return;
    }
    Dragging = true;
    StartDrag();
    // The mouse can be left of the window during a drag, where x is negative. Without the clamp,
    // -5 would turn into a very large unsigned position.
    MoveCursor(static_cast<unsigned>(std::max(0, point.x)));
}

void TRMSView::EvMouseMove(UINT, const OWL::TPoint& point) {
    if (Dragging) {
        MoveCursor(static_cast<unsigned>(std::max(0, point.x)));
    }
}

// Selects the cycle under the mouse and ends the drag at once, so moving with the right button
// held does not go on selecting. Releasing the button then accepts or rejects the cycle that is
// current.
void TRMSView::EvRButtonDown(UINT, const OWL::TPoint& point) {
    if (!ZoomCursor || Dragging) {
        return;
    }
    StartDrag();
    MoveCursor(static_cast<unsigned>(std::max(0, point.x)));
    EndDrag();
}

void TRMSView::EvRButtonUp(UINT, const OWL::TPoint&) {
    CmAcceptReject();
}

void TRMSView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (!Analysis) {
        return;
    }
    const int n = Analysis->CurrentCycle().Number();
    // Numbers without a cycle are ignored, so the callers need not check the range.
    auto select = [this](int number) {
        const TCycle c = Analysis->GetCycle(static_cast<short>(number));
        if (!c.IsEmpty()) {
            Analysis->CurrentCycle(c);
        }
    };
    switch (key) {
    case VK_HOME:
    case VK_END:
        // Home and End go to the first and last cycle of the page, not of the recording.
        if (ZoomCursor) {
            select(key == VK_HOME ? FirstCycle : LastCycle);
        }
        return;
    case VK_LEFT:
        if (ZoomCursor && n > 0) {
            // On the page's first cycle the page is turned back before the previous cycle is
            // selected, because the cursor is made just for cycles on the page. With a page
            // starting at 9, Left on cycle 9 pages and then selects 8. n was read before paging,
            // so the page change does not alter the target.
            if (n > FirstCycle) {
                select(n - 1);
            } else if (n > 1) {
                CmPageLeft();
                select(n - 1);
            }
        }
        return;
    case VK_RIGHT:
        if (ZoomCursor && n > 0) {
            if (n < LastCycle) {
                select(n + 1);
            } else if (n < Analysis->NumberOfCycles()) {
                CmPageRight();
            }
        }
        return;
    case VK_APPS:
        ShowViewMenuPopup();
        return;
    case VK_F2:
        CmAcceptReject();
        return;
    case VK_F3:
        CmComputeACC();
        return;
    case VK_ESCAPE:
        // Ends a slowed drawing at once.
        TSweepView::EvKeyDown(key, repeatCount, flags);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Commands

void TRMSView::CmAcceptReject() {
    // Needs a visible cursor, so that the user can see which cycle is about to change.
    if (!Analysis || !ZoomCursor) {
        return;
    }
    const TCycle current = Analysis->CurrentCycle();
    if (current.IsEmpty() || current.Number() > Analysis->NumberOfCycles()) {
        return;
    }
    // The analysis tells the views of the RMS document and of every
    // document under it (113).
    Analysis->ToggleCurrentCycle();
    // The average is computed again just when the ACC or the summary view is open to show it.
    if (ViewAlive(ACCView) || ViewAlive(SummaryView)) {
        Analysis->CalculateACC();
    }
    Invalidate(false);
}

// Computes the average and arranges the views that show it. CheckAnalysisReady and the HasACC test
// report their own failures and leave the screen as it is. A saved layout takes precedence over
// the default one, in which the sweep lies on top and the ACC and summary views share the space
// below.
void TRMSView::CmComputeACC() {
    if (!CheckAnalysisReady()) {
        return;
    }
    Analysis->CalculateACC();
    if (!Analysis->HasACC()) {
        ShowMessage(IDS_RMS_ERROR_TITLE, IDS_RMS_NO_ACC);
        return;
    }
    if (HasSavedLayout()) {
        RestoreLayout();
        return;
    }
    // With w 1000, h 800 and y 400, the ACC view gets the 500 x 400 area at the lower left and the
    // summary the same size beside it.
    const auto [w, h, y] = PlaceFrameOverTop(0.5);
    // An open ACC view shows the new average itself: it is reused, not
    // opened a second time.
    OpenOrShow(ACCView, "ACC");
    PlaceBehind(ACCView, 0, y, w / 2, h - y);
    OpenOrShow(SummaryView, "ACCSUM");
    if (OWL::TWindow* frame = FrameOf(SummaryView)) {
        frame->SetWindowPos(nullptr, w / 2, y, w / 2, h - y, SWP_NOACTIVATE);
    }
    Invalidate(false);
    ActivateFrame();
}

void TRMSView::CmRMSParameters() {
    TRMSParamBuffer buffer;
    buffer.TimeConstant = TimeConstant;
    buffer.Threshold = Threshold;
    RawDataFile* raw = RMSDoc->RawData();
    // The length of the recording, handed to the dialog: 120000 samples at 2000 per second give
    // 60000 ms. Without raw data or a rate it is 0.
    const std::int32_t recordingMs =
        raw && raw->SampleRate() > 0
            ? static_cast<std::int32_t>(static_cast<double>(raw->SampleCount()) * 1000.0 /
                                        raw->SampleRate())
            : 0;
    OWL::TApplication* app = OWL::TApplication::Current();
    // The main window owns the dialog if there is one, otherwise this view does.
    OWL::TWindow* owner = this;
    if (app && app->GetMainWindow()) {
        owner = app->GetMainWindow();
    }
    TRMSParamDialog dialog(owner, &buffer, recordingMs);
    // Cancelling leaves settings, trace and analysis untouched.
    if (dialog.Execute() != IDOK) {
        return;
    }
    TimeConstant = buffer.TimeConstant;
    Threshold = buffer.Threshold;
    WriteRMSSettings(TimeConstant, Threshold);

    // Copied by value, because the analysis that holds them is deleted further down.
    const std::vector<TCycle> cycles = Analysis ? Analysis->Cycles() : std::vector<TCycle>();
    const TCycle current = Analysis ? Analysis->CurrentCycle() : TCycle();
    // Compares with the document's constant, since the member already holds the new one. When just
    // the threshold changed, the trace is kept.
    if (RMSDoc->TimeConstant() != TimeConstant) {
        RMSDoc->ChangeTimeConstant(TimeConstant);
        TraceRebuilt();
    }

    // The views of the old analysis go before it does; the zoom view reads
    // it too.
    EndZoom();
    CloseSubView(ACCView);
    CloseSubView(SummaryView);
    CloseSubView(SuperView);
    SubViewsOpen = false;
    // The analysis is replaced, not adjusted, so the new one must be given its title, both
    // thresholds and the chewing analysis again before the saved cycles go in.
    delete Analysis;
    Analysis = new TEMGMasticationDocument(RMSDoc);
    Analysis->SetTitle(RMSDoc->GetTitle());
    Analysis->RMSThreshold(Threshold);
    Analysis->OffsetThreshold(Threshold);
    Analysis->SetEGNDoc(EGNDoc);
    // The user's accept and reject choices carry over.
    Analysis->SetCycles(cycles);
    Analysis->CurrentCycle(current);
    Analysis->ApplyRejectedCycles();
    // Without a chewing analysis BeginZoom would do nothing but show an error message, so it is
    // not called.
    if (EGNDoc) {
        BeginZoom(true);
    }
    Invalidate(true);
}

void TRMSView::CmZoomWidth() {
    RawDataFile* trace = RMSDoc->RMSData();
    if (!ZoomView || !trace) {
        return;
    }
    // With a maximum of 8000, a width of 4000 steps to 8000, and the next step, 16000, starts over
    // at 32. A trace shorter than the doubled width starts over too.
    unsigned next = ZoomWidth * 2;
    if (next > MaxZoomWidth || next > trace->SampleCount()) {
        next = kSmallestZoomWidth;
    }
    ChangeZoomWidth(next);
}

// Gives one tab-separated line: number, start, turning point, occlusion start, end and length in
// ms, then the verdict. The length is converted from its own frame count, not taken from the
// rounded times. An empty string means there is no current cycle or no trace, which CmCopy and
// CeCopy both rely on.
std::string TRMSView::CurrentCycleText() const {
    const TCycle c = Analysis ? Analysis->CurrentCycle() : TCycle();
    RawDataFile* trace = RMSDoc->RMSData();
    if (c.IsEmpty() || !trace) {
        return {};
    }
    const unsigned rate = trace->SampleRate();
    char text[160];
    std::snprintf(text, sizeof text, "%d\t%ld\t%ld\t%ld\t%ld\t%ld\t%s", c.Number(),
                  FrameMilliseconds(c.Start(), rate), FrameMilliseconds(c.TurningPoint(), rate),
                  FrameMilliseconds(c.OcclusionStart(), rate), FrameMilliseconds(c.End(), rate),
                  FrameMilliseconds(c.Length(), rate), c.Valid() ? "Accepted" : "Rejected");
    return text;
}

void TRMSView::CmCopy() {
    const std::string text = CurrentCycleText();
    // Nothing to copy: the clipboard keeps what it holds.
    if (text.empty()) {
        return;
    }
    clydocvw::CopyTextToClipboard(*this, text);
}

void TRMSView::CmSwitchView() {
    // The views to bring forward belong to the recording, which is the parent of the chewing
    // analysis.
    OWL::TDocument* recording = EGNDoc ? EGNDoc->GetParentDoc() : nullptr;
    if (!recording) {
        return;
    }
    for (OWL::TView* view = recording->GetViewList(); view; view = recording->NextView(view)) {
        auto* windowView = dynamic_cast<OWL::TWindowView*>(view);
        if (!windowView) {
            break;
        }
        // Posted, so the receiving views act after this loop has finished walking the list.
        windowView->PostMessage(WM_MAST_SHOWVIEWS, 0, 0);
    }
}

LRESULT TRMSView::EvShowViews(WPARAM, LPARAM) {
    // The sub-views belong to the analysis and this view to the RMS document, so both lists have
    // to be restored.
    RestoreViewsOf(RMSDoc);
    RestoreViewsOf(Analysis);
    ActivateFrameLater();
    return 0;
}

void TRMSView::CmTileViews() {
    // This view tiles its own sub-views by a direct call; the message then goes to the others.
    EvTileViews(0, 0);
    AskOthersToTile(WM_TILEPATTERNVIEWS, Analysis);
}

LRESULT TRMSView::EvTileViews(WPARAM sender, LPARAM root) {
    if (!TilesFor(sender, root, Analysis)) {
        return 1;
    }
    const OWL::TRect area = ClientArea();
    const int w = area.Width();
    const int h = area.Height();
    // The ACC and summary views share the lower half: an area of 1000 x 800 gives each 500 x 400,
    // starting at y 400.
    TileView(ACCView, "ACC", *Analysis, 0, h / 2, w / 2, h / 2);
    TileView(SummaryView, "ACCSUM", *Analysis, w / 2, h / 2, w / 2, h / 2);
    return 1;
}

// ---------------------------------------------------------------------------
// Sub-view layout

bool TRMSView::BeginZoom(bool minimizeOthers) {
    // Opens the zoom and superimposed views afresh. Sub-views left from before are closed first,
    // and a saved layout, if there is one, takes over from there.
    if (!CheckAnalysisReady()) {
        return false;
    }
    EndZoom();
    CloseSubView(ACCView);
    CloseSubView(SummaryView);
    // A second superimposed view of the same analysis would only hide the first.
    CloseSubView(SuperView);
    SubViewsOpen = false;
    if (HasSavedLayout()) {
        return RestoreLayout();
    }
    Hourglass(true);
    if (minimizeOthers) {
        MinimiseOthers();
    }
    // The lower part is split one to two: at a width of 1200 the zoom view gets 400 and the
    // superimposed view 800.
    const auto [w, h, cy] = PlaceFrameOverTop(0.5);
    if (OpenRMSZoomView()) {
        if (OWL::TWindow* frame = ZoomView->GetParentO()) {
            frame->SetWindowPos(Parent ? Parent->GetHandle() : nullptr, 0, cy, w / 3, h - cy,
                                SWP_SHOWWINDOW | SWP_NOACTIVATE);
        }
    }
    SuperView = OpenView("RMSSUP", *Analysis);
    PlaceBehind(SuperView, w / 3, cy, 2 * w / 3, h - cy);
    // Must be set before the cursor is made below, because MakeCycleCursor makes none while it is
    // false.
    SubViewsOpen = true;
    const TCycle c = Analysis->GetCycle(static_cast<short>(FirstCycle));
    ShowCycles(EGNDoc->StartingCycle());
    if (!c.IsEmpty()) {
        Analysis->CurrentCycle(c);
    }
    // Called directly because with an empty first cycle nothing was selected above, and so no
    // notification would have made the cursor.
    MakeCycleCursor(Analysis->CurrentCycle());
    ActivateFrame();
    Hourglass(false);
    Invalidate(false);
    return true;
}

// Puts the sweep and its sub-views where the saved layout has them and opens those that are
// missing. It is used both for the first opening and after the average was computed, so views that
// are still open are kept and just moved.
bool TRMSView::RestoreLayout() {
    if (!Layout || !Analysis) {
        return false;
    }
    Hourglass(true);
    const OWL::TRect area = ClientArea();
    const int w = area.Width();
    const int h = area.Height();
    if (Parent) {
        Parent->ShowWindow(SW_RESTORE);
    }
    // The upper half stands in when the layout has no place for the sweep. The bottom of this
    // rectangle decides where the views below it begin, so with a height of 800 and no saved place
    // they start at 400.
    OWL::TRect r(0, 0, w, h / 2);
    if (Layout->GetViewPosition("Sweep", r)) {
        MoveFrame(Parent, nullptr, r, SWP_NOZORDER);
    }
    if (!HasTemplate("RMSZM")) {
        Hourglass(false);
        return false;
    }
    if (!ZoomView || !ZoomView->IsWindow()) {
        OpenRMSZoomView();
    }
    OWL::TRect zoom(0, r.bottom, w / 3, h - r.bottom);
    if (ZoomView) {
        OWL::TView* zoomView = ZoomView;
        // A zoom view without a saved place is minimised, not closed, since the cursor still
        // drives it.
        if (!PlaceFromLayout(zoomView, "Zoom", &zoom)) {
            if (OWL::TWindow* frame = ZoomView->GetParentO()) {
                frame->ShowWindow(SW_MINIMIZE);
            }
        }
    }
    // CloseSubView clears what is left of a view that is no longer alive before the pointer is
    // filled again.
    if (HasTemplate("RMSSUP") && !ViewAlive(SuperView)) {
        CloseSubView(SuperView);
        SuperView = OpenView("RMSSUP", *Analysis);
    }
    // Without an average the superimposed view takes the space to the right of the zoom view. Once
    // there is one, it goes to its saved place, or is minimised if it has none.
    if (!Analysis->HasACC()) {
        PlaceBehind(SuperView, zoom.right, r.bottom, 2 * w / 3, h - r.bottom);
    } else if (!PlaceFromLayout(SuperView, "SuperView")) {
        MinimiseIfOpen(SuperView);
    }
    SubViewsOpen = true;
    ShowCycles(EGNDoc ? EGNDoc->StartingCycle() : FirstCycle);
    const TCycle c = Analysis->GetCycle(static_cast<short>(FirstCycle));
    if (!c.IsEmpty()) {
        Analysis->CurrentCycle(c);
    }
    MakeCycleCursor(Analysis->CurrentCycle());
    if (Analysis->HasACC()) {
        // The tuples hold the addresses of the members, so a view opened in the loop is stored in
        // ACCView or SummaryView itself. Without an average neither is opened.
        for (auto [view, key, name] : {std::tuple{&ACCView, "ACC", "ACCView"},
                                       std::tuple{&SummaryView, "ACCSUM", "Summary"}}) {
            if (!ViewAlive(*view)) {
                CloseSubView(*view);
                *view = OpenView(key, *Analysis);
            }
            if (!PlaceFromLayout(*view, name)) {
                MinimiseIfOpen(*view);
            }
        }
    }
    Hourglass(false);
    ActivateFrame();
    Invalidate(false);
    return true;
}

// ---------------------------------------------------------------------------
// The screen layout

void TRMSView::CmSaveLayout() {
    // If the sweep's own frame is not saved, the sub-views are not saved either.
    if (!SaveSweepFrame()) {
        return;
    }
    // The names are the keys that RestoreLayout looks up, so both places must change together.
    SaveViewFrame(ZoomView, "Zoom");
    SaveViewFrame(SummaryView, "Summary");
    SaveViewFrame(ACCView, "ACCView");
    SaveViewFrame(SuperView, "SuperView");
}

// ---------------------------------------------------------------------------
// Opening a stored analysis

LRESULT TRMSView::EvOpenAnalysis(WPARAM analysis, LPARAM) {
    // The message carries the number of the stored analysis; 0 stands for none.
    if (!Analysis || analysis == 0) {
        return 0;
    }
    if (!SubViewsOpen && !BeginZoom(true)) {
        return 0;
    }
    // Remembers the trace's address: if it differs after opening, the trace was replaced and the
    // graph must not go on using the old one. This is tested before the result, so a failed
    // opening that replaced the trace is covered too.
    RawDataFile* before = RMSDoc->RMSData();
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(analysis));
    const bool opened = Analysis->Open(0, number);
    // A stored analysis may bring its own time constant: the trace is new.
    if (RMSDoc->RMSData() != before) {
        TraceRebuilt();
    }
    if (!opened) {
        return 0;
    }
    ShowCycles(FirstCycle);
    CmComputeACC();
    // Comes last, so that paging and computing the average do not leave a freshly opened analysis
    // marked as changed.
    Analysis->SetDirty(false);
    return 0;
}

// ---------------------------------------------------------------------------
// Notifications

bool TRMSView::VnScaleChanged(LPARAM) {
    // Graph and cursor both depend on the old scale or trace; the repaint builds them again.
    delete Graph;
    Graph = nullptr;
    delete ZoomCursor;
    ZoomCursor = nullptr;
    Invalidate(true);
    return true;
}

// Forgets a sub-view that is closing. The address is just compared here, not followed. The result
// is false for one of this view's sub-views and true for any other view.
bool TRMSView::VnViewClosed(LPARAM view) {
    auto* closed = reinterpret_cast<OWL::TView*>(view);
    if (closed == OpenedZoom || closed == static_cast<OWL::TView*>(ZoomView)) {
        // The zoom view told this view itself; the cursor goes with it.
        TSweepView::VnViewClosed(view);
        OpenedZoom = nullptr;
        // A later zoom view could be created at the same address; with this cleared it still
        // counts as not yet told.
        PostedZoom = nullptr;
        SubViewsOpen = false;
        delete ZoomCursor;
        ZoomCursor = nullptr;
        if (IsWindow()) {
            Invalidate(false);
        }
        return false;
    }
    for (OWL::TView** p : {&ACCView, &SummaryView, &SuperView}) {
        if (*p == closed) {
            *p = nullptr;
            return false;
        }
    }
    return true;
}

bool TRMSView::VnCurrentCycle(LPARAM cycle) {
    // The parameter is the address of a cycle, which is used during this call and not kept; null
    // is ignored.
    if (cycle) {
        SelectCycle(*reinterpret_cast<const TCycle*>(cycle));
    }
    return true;
}

bool TRMSView::VnCycleToggled(LPARAM) {
    Invalidate(false);
    return true;
}

bool TRMSView::VnAnalysisChanged(LPARAM) {
    Invalidate(false);
    return true;
}

bool TRMSView::VnSampleUnderMouse(LPARAM) {
    // The cursor marks a cycle here, not a window that follows other views.
    return true;
}

bool TRMSView::VnBringToFront(LPARAM group) {
    if (group != kRMSViewGroup) {
        return true;
    }
    // This view's frame comes first and the sub-views after it, so they are not left behind it.
    clydocvw::BringAloneToFront(Parent);
    if (ZoomView && ZoomView->GetParentO()) {
        BringToFront(ZoomView->GetParentO());
    }
    for (OWL::TView* view : {ACCView, SummaryView, SuperView}) {
        if (ViewAlive(view)) {
            BringToFront(FrameOf(view));
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Enablers

void TRMSView::CeAlways(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
}

void TRMSView::CeNever(OWL::TCommandEnabler& ce) {
    ce.Enable(false);
}

void TRMSView::CeCursor(OWL::TCommandEnabler& ce) {
    // Matches the test in CmAcceptReject, which does nothing without a cursor.
    ce.Enable(ZoomCursor != nullptr);
}

void TRMSView::CeZoom(OWL::TCommandEnabler& ce) {
    // Offered while no zoom view is open, so that a second one is not requested.
    ce.Enable(ZoomView == nullptr);
}

void TRMSView::CeZoomWidth(OWL::TCommandEnabler& ce) {
    ce.Enable(ZoomView != nullptr && SubViewsOpen);
}

void TRMSView::CeCopy(OWL::TCommandEnabler& ce) {
    // Builds the very text that CmCopy would copy, so the command is enabled exactly when there is
    // something to put on the clipboard.
    ce.Enable(!CurrentCycleText().empty());
}

void TRMSView::CeSwitchView(OWL::TCommandEnabler& ce) {
    ce.Enable(EGNDoc != nullptr);
}

void TRMSView::CePageLeft(OWL::TCommandEnabler& ce) {
    ce.Enable(CanScrollLeft);
}

void TRMSView::CePageRight(OWL::TCommandEnabler& ce) {
    ce.Enable(CanScrollRight);
}

void TRMSView::CeTileViews(OWL::TCommandEnabler& ce) {
    // Tiling arranges the ACC and summary views, which have nothing to show before an average
    // exists.
    ce.Enable(HasACC());
}
