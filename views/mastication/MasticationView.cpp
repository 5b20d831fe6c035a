/*
 * Draws the jaw-tracking traces with the chewing cycles marked on them, and lets the user page
 * through the cycles, pick one, move its boundaries and open further views. The cycles live in
 * MasticationDoc; the view keeps the range on the page, FirstCycle to LastCycle, and a cursor over
 * the current cycle. A selection by mouse or key goes to the document, whose notification returns
 * through VnCurrentCycle and moves the cursor. A press held still becomes a boundary drag, applied
 * when the button is released. An open pattern view freezes the cycle cursor; the skull view
 * replaces it with a narrow sliding one.
 */
#include "views/mastication/MasticationView.h"

#include "views/mastication/ChewCursor.h"
#include "views/mastication/MasticationDialogs.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/RMSView.h"
#include "views/mastication/SubViews.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/ScreenLayout.h"
#include "docview/SubViews.h"
#include "docview/SweepDataSet.h"
#include "docview/SweepGraph.h"
#include "image/BitmapButton.h"
#include "platform/owl/BoundEntries.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "platform/win/WinMessages.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace clychwvw;
using clydocvw::LoadAppString;

namespace {

// The command id is bound as the handler's argument too, so one CmVerticalScale serves the six
// scale commands and tells them apart by that value.
OWL::TResponseTableEntry VerticalScale(UINT id) {
    return OWL::OnCommandWith(id, &TSweepView::CmVerticalScale, id);
}

// The channel masks of the jaw-tracking channels: 0 anteroposterior,
// 1 vertical, 3 lateral.
constexpr unsigned kJawChannels = 0x000B;
// Bit n of a mask selects channel n, so the three single masks add up to kJawChannels: 0x0001 +
// 0x0002 + 0x0008 = 0x000B. CmChannels steps through these masks.
constexpr unsigned kAntPostChannel = 0x0001;
constexpr unsigned kVerticalChannel = 0x0002;
constexpr unsigned kLateralChannel = 0x0008;

// The three line colours Paint uses for a cycle's start, occlusion start and turning point. On a
// printer they pass through CheckColor first.
const OWL::TColor kStartColour(64, 255, 64);
const OWL::TColor kOcclusionColour(255, 64, 64);
const OWL::TColor kTurningPointColour(0, 255, 255);

} // namespace

// Extends the TSweepView table. The paging buttons and the paging menu commands have different ids
// but share handlers, and the step buttons move by one cycle instead of one page. A command listed
// in both halves has its handler in the first and its enabler in the second; keys handled in
// EvKeyDown call the handlers directly and do not consult the enablers.
const OWL::TResponseTable<TMasticationView> TMasticationView::ResponseTable{
    {&TSweepView::ResponseTable},
    {
        OWL::OnMessage(WM_MAST_OPENANALYSIS, &TMasticationView::EvOpenAnalysis),
        OWL::OnMessage(WM_MAST_SHOWVIEWS, &TMasticationView::EvShowViews),
        OWL::OnMessage(WM_MAST_TILEVIEWS, &TMasticationView::EvTileViews),
        OWL::OnViewNotify(OWL::vnViewClosed, &TMasticationView::VnViewClosed),
        OWL::OnViewNotify(vnMastCurrentCycle, &TMasticationView::VnCurrentCycle),
        OWL::OnViewNotify(vnMastCycleToggled, &TMasticationView::VnCycleToggled),
        OWL::OnViewNotify(vnDataChanged, &TMasticationView::VnAnalysisChanged),
        OWL::OnViewNotify(vnSwitchViewGroup, &TMasticationView::VnBringToFront),
        OWL::OnViewNotify(vnSyncSample, &TMasticationView::VnSampleUnderMouse),
        OWL::OnCommand(CM_MAST_SAVELAYOUT, &TMasticationView::CmSaveLayout),
        OWL::OnCommand(CM_MAST_DELETELAYOUT, &TMasticationView::CmDeleteLayout),
        OWL::OnCommand(CM_MAST_PAGERIGHT, &TMasticationView::CmPageRight),
        OWL::OnCommand(CM_MAST_PAGELEFT, &TMasticationView::CmPageLeft),
        OWL::OnCommand(CM_MAST_PAGELEFTBUTTON, &TMasticationView::CmPageLeft),
        OWL::OnCommand(CM_MAST_PAGERIGHTBUTTON, &TMasticationView::CmPageRight),
        OWL::OnCommand(CM_MAST_STEPLEFTBUTTON, &TMasticationView::CmCycleLeft),
        OWL::OnCommand(CM_MAST_STEPRIGHTBUTTON, &TMasticationView::CmCycleRight),
        OWL::OnCommand(CM_MAST_CHEWINGSIDE, &TMasticationView::CmChewingSide),
        OWL::OnCommand(CM_MAST_PARAMETERS, &TMasticationView::CmParameters),
        OWL::OnCommand(CM_MAST_ACCEPTREJECT, &TMasticationView::CmAcceptReject),
        OWL::OnCommand(CM_MAST_CHANNELS, &TMasticationView::CmChannels),
        OWL::OnCommand(CM_MAST_XY, &TMasticationView::CmXY),
        OWL::OnCommand(CM_MAST_COMPUTEACP, &TMasticationView::CmComputeACP),
        OWL::OnCommand(CM_MAST_3DACP, &TMasticationView::Cm3DACP),
        OWL::OnCommand(CM_MAST_3DSKULL, &TMasticationView::Cm3DSkull),
        OWL::OnCommand(CM_MAST_ANIMATESKULL, &TMasticationView::CmAnimateSkull),
        OWL::OnCommand(CM_MAST_STOPANIMATION, &TMasticationView::CmStopAnimation),
        OWL::OnCommand(CM_MAST_CHEWINGMOTION, &TMasticationView::CmChewingMotion),
        OWL::OnCommand(CM_MAST_SWITCHVIEW, &TMasticationView::CmSwitchView),
        OWL::OnCommand(CM_MAST_OPENEMGVIEW, &TMasticationView::CmOpenEMGView),
        OWL::OnCommand(CM_MAST_TILEVIEWS, &TMasticationView::CmTileViews),
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TMasticationView::CmSaveAsImage),
        VerticalScale(clydocvw::CM_VERTICALSCALE1),
        VerticalScale(clydocvw::CM_VERTICALSCALE2),
        VerticalScale(clydocvw::CM_VERTICALSCALE5),
        VerticalScale(clydocvw::CM_VERTICALSCALE10),
        VerticalScale(clydocvw::CM_VERTICALSCALEPOINT5),
        VerticalScale(clydocvw::CM_VERTICALSCALE20),
        OWL::OnCommandEnable(CM_MAST_SAVELAYOUT, &TMasticationView::CeAlways),
        OWL::OnCommandEnable(CM_MAST_DELETELAYOUT, &TMasticationView::CeDeleteLayout),
        OWL::OnCommandEnable(clydocvw::CM_ZOOM, &TMasticationView::CeAnalysis),
        OWL::OnCommandEnable(CM_MAST_PAGERIGHT, &TMasticationView::CePageRight),
        OWL::OnCommandEnable(CM_MAST_PAGELEFT, &TMasticationView::CePageLeft),
        OWL::OnCommandEnable(CM_MAST_CHEWINGSIDE, &TMasticationView::CeAnalysis),
        OWL::OnCommandEnable(CM_MAST_PARAMETERS, &TMasticationView::CeParameters),
        OWL::OnCommandEnable(CM_MAST_ACCEPTREJECT, &TMasticationView::CeAcceptReject),
        OWL::OnCommandEnable(CM_MAST_CHANNELS, &TMasticationView::CeAlways),
        OWL::OnCommandEnable(CM_MAST_XY, &TMasticationView::CeAlways),
        OWL::OnCommandEnable(CM_MAST_COMPUTEACP, &TMasticationView::CeComputeACP),
        OWL::OnCommandEnable(CM_MAST_3DACP, &TMasticationView::Ce3DACP),
        OWL::OnCommandEnable(CM_MAST_3DSKULL, &TMasticationView::Ce3DSkull),
        OWL::OnCommandEnable(CM_MAST_ANIMATESKULL, &TMasticationView::CeAnimateSkull),
        OWL::OnCommandEnable(CM_MAST_STOPANIMATION, &TMasticationView::CeStopAnimation),
        OWL::OnCommandEnable(CM_MAST_CHEWINGMOTION, &TMasticationView::CeChewingMotion),
        OWL::OnCommandEnable(CM_MAST_SWITCHVIEW, &TMasticationView::CeSwitchView),
        OWL::OnCommandEnable(CM_MAST_OPENEMGVIEW, &TMasticationView::CeOpenEMGView),
        OWL::OnCommandEnable(CM_MAST_TILEVIEWS, &TMasticationView::CeTileViews),
        OWL::OnCommandEnable(clydocvw::CM_VERTICALSCALEMENU, &TMasticationView::CeAlways),
    }};

// ---------------------------------------------------------------------------
// Construction

TMasticationView::TMasticationView(TDataDocument& doc, OWL::TWindow* parent)
    : TCycleSweepView(doc, parent, "EGNMastication", EGNMasticationLayoutsSubKey, 1) {
    // Every key goes through EvKeyDown: the menu's key names are hints.
    LoadsViewAccelerators = false;
    // The view starts with the three jaw channels together; CmChannels changes the mask later.
    SetChannelMask(kJawChannels);
    Dragging = false;

    // The document may have no recording. The span is then 0 and the EMG set-up below is skipped.
    RawDataFile* recording = Document->GetData();
    SampleSpan = recording ? recording->SampleCount() : 0;

    // MakePagingButtons returns the four buttons and fills in their sizes, which are kept because
    // MoveButtons needs them again at each resize.
    clychwvw::TPagingButtonSizes sizes;
    const clychwvw::TPagingButtons buttons = clychwvw::MakePagingButtons(this, sizes);
    PageButtonWidth = sizes.PageWidth;
    PageButtonHeight = sizes.PageHeight;
    StepButtonWidth = sizes.StepWidth;
    StepButtonHeight = sizes.StepHeight;
    PageRightButton = buttons.PageRight;
    PageLeftButton = buttons.PageLeft;
    StepLeftButton = buttons.StepLeft;
    StepRightButton = buttons.StepRight;

    // Collects the EMG channels, numbered 4 to 11. When the recording holds vibration data,
    // channels 8 and 11 are not counted as EMG. The slot is the channel's position in the
    // recording and the muscle index is its number less 4: channel 6 found in slot 3 gives
    // EMGIndex 3 and EMGMuscle 2.
    if (recording) {
        for (int slot = 0; slot < recording->NumberOfChannels(); ++slot) {
            const int n = recording->GetChannelNumber(slot);
            if (n >= 4 && n <= 11 && (!recording->VibrationData() || (n != 8 && n != 11))) {
                HasEMG = true;
                // The EMG arrays are filled for at most eight channels; a recording that lists
                // more must not write past that.
                if (EMGCount < 8) {
                    EMGIndex[EMGCount] = slot;
                    EMGMuscle[EMGCount] = n - 4;
                    EMGBaseline[EMGCount] = recording->GetAverage(n);
                    ++EMGCount;
                }
            }
        }
        if (HasEMG) {
            const unsigned short maximum = recording->MaximumValue();
            // Maps the recording's largest sample value to 5.0, so a maximum of 4096 gives about
            // 0.00122 a step. A maximum of 0 gives a scale of 0 instead of a division by zero.
            EMGScale = maximum > 0 ? 5.0 / maximum : 0.0;
            // The number of samples in 32 thousandths of the rate, in whole numbers: a rate of
            // 1000 gives 32, and a rate of 300 gives 9, because 9600 / 1000 is cut down.
            EMGWindow = recording->SampleRate() * 32u / 1000u;
        }
    }

    MasticationDoc = new TMasticationDocument(&doc);
    // Asks for the chewing side when the recording has none set, except for trace type 'O'. The
    // dialog is handed MasticationDoc, so this must come after the document is created, and it
    // runs before the cycle range is read from it.
    if (recording && recording->TraceType() != 'O' && recording->ChewingSide() == 0) {
        CmChewingSide();
    }
    // Cycle numbers start at 1, so a starting cycle of 0 is raised to 1. With no cycles LastCycle
    // is 0, which makes the range empty and disables the chewing motion command.
    FirstCycle = std::max(1, MasticationDoc->StartingCycle());
    LastCycle = MasticationDoc->NumberOfCycles();
    SetViewMenu(new OWL::TMenuDescr(kMasticationViewMenu, 0, 0, 1, 0, 0, 0, &clychwvw::Module()));
}

// Stops both timers the view may have running, so neither outlives it.
TMasticationView::~TMasticationView() {
    StopAnimation();
    KillClickTimer();
}

// The base class sets up the window first. When the analysis is disabled, the chewing motion view
// is opened at once.
void TMasticationView::SetupWindow() {
    TSweepView::SetupWindow();
    if (MasticationDoc && MasticationDoc->AnalysisDisabled()) {
        CmChewingMotion();
    }
}

const char* TMasticationView::StaticName() {
    // The text is copied to a static buffer because the loaded string dies with this call, while
    // the caller keeps the pointer. Later calls write the same buffer, and a name longer than 39
    // characters is cut.
    static char name[40];
    const std::string text = LoadAppString(IDS_MASTICATION_SWEEP);
    std::snprintf(name, sizeof name, "%s", text.c_str());
    return name;
}

const char* TMasticationView::GetViewName() {
    return StaticName();
}

// ---------------------------------------------------------------------------
// State helpers

bool TMasticationView::PatternViewsOpen() const {
    // While either of these views is open, the cycles behind the average must not change: the
    // cycle cursor stays put, a held press starts no boundary drag, and accepting, rejecting, new
    // parameters and a new computation are blocked.
    return ViewAlive(ACPView) || ViewAlive(SummaryView);
}

// This is false without a document too, so an enabler that tests it first may use MasticationDoc
// in the rest of the condition.
bool TMasticationView::AnalysisEnabled() const {
    return MasticationDoc && !MasticationDoc->AnalysisDisabled();
}

// Forgets the pending hold. The system timer can only be killed through a window handle, but the
// id is cleared even without one, so a late timer message is no longer taken for a hold. Calling
// it with no timer set does nothing.
void TMasticationView::KillClickTimer() {
    if (ClickTimer != 0) {
        if (GetHandle()) {
            KillTimer(kClickTimerId);
        }
        ClickTimer = 0;
    }
}

// ---------------------------------------------------------------------------
// Graph and painting

void TMasticationView::Show(OWL::TDC& dc) {
    // A graph built by this call knows neither the sample range nor the occlusal threshold. Both
    // are set before the base class draws; a graph that already existed keeps its settings.
    const bool fresh = Graph == nullptr;
    BuildGraph();
    if (fresh && Graph) {
        Graph->DataLimits(FirstSample, SampleSpan, false);
        if (MasticationDoc && Graph->GetDataSet()) {
            Graph->GetDataSet()->SetCOThreshold(MasticationDoc->OcclusalThreshold());
        }
    }
    TSweepView::Show(dc);
}

void TMasticationView::Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) {
    // The traces first, without the cursor: it goes over the cycle marks.
    TZoomCursor* cursor = ZoomCursor;
    ZoomCursor = nullptr;
    TSweepView::Paint(dc, erase, rect);
    // The cursor is put back before the test for a minimised parent, or the early return would
    // lose it.
    ZoomCursor = cursor;
    if (Parent && Parent->IsIconic()) {
        return;
    }
    OWL::TRect client = GetClientRect();
    // The base class has finished its own drawing, so the DC is set up again for the marks. From
    // here Origin.y is the foot of the plot and client.bottom its upper edge, which is why it is
    // called top.
    SetupDC(dc, client);
    const bool printing = IsPrinter(dc);
    OWL::TColor text = GetGridColor();
    if (printing) {
        text = CheckColor(text);
    }
    const OWL::TColor oldText = dc.SetTextColor(text);
    OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FW_BOLD);
    dc.SelectObject(font);
    const int oldBkMode = dc.SetBkMode(TRANSPARENT);
    const UINT oldAlign = dc.SetTextAlign(TA_CENTER | TA_TOP);

    // Without a document or a graph the count is 0, and the loop below draws no marks.
    const int count = MasticationDoc && Graph ? MasticationDoc->NumberOfCycles() : 0;
    const int top = client.bottom;
    // Draws one upright line over the height of the plot and skips positions left of the axis or
    // past the right edge. RestorePen must come before the local pen is destroyed, since a GDI
    // object must not be deleted while it is selected.
    auto line = [&](int x, const OWL::TColor& colour, int style) {
        if (x < Origin.x || x >= client.right) {
            return;
        }
        OWL::TPen pen(printing ? CheckColor(colour) : colour, 1, style);
        dc.SelectObject(pen);
        dc.MoveTo(x, Origin.y);
        dc.LineTo(x, top);
        dc.RestorePen();
    };
    // The page range is cut to the cycles that exist now, because the document may have fewer than
    // when LastCycle was set. With FirstCycle 4, LastCycle 9 and 7 cycles, cycles 4 to 7 are
    // drawn.
    for (int i = std::max(1, FirstCycle); i <= std::min(count, LastCycle); ++i) {
        const TCycle cycle = MasticationDoc->GetCycle(static_cast<short>(i));
        if (cycle.IsEmpty()) {
            continue;
        }
        const int xStart = XOfFrame(cycle.Start());
        const int xTurn = XOfFrame(cycle.TurningPoint());
        line(xStart, kStartColour, PS_SOLID);
        line(XOfFrame(cycle.OcclusionStart()), kOcclusionColour, PS_SOLID);
        line(xTurn, kTurningPointColour, PS_DOT);
        char number[16];
        std::snprintf(number, sizeof number, "%d", i);
        dc.TextOut(xTurn, top, number);
        // Comes after the cycle's own lines and number, so the marking of a rejected cycle is
        // applied on top of them.
        MaskIfRejected(dc, cycle, xStart, top);
    }
    // Puts the DC back as it was found. The font is a local object and has to be deselected before
    // it goes out of scope.
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldBkMode);
    dc.RestoreFont();
    dc.SetTextColor(oldText);
    // The cursor is a screen aid: it goes over the finished marks and is left out of a printout.
    if (!printing) {
        Draw_Cursor(dc);
    }
}

// The cursor's rectangle is in pixels, so a new size makes it stale and it is rebuilt from the
// current cycle. During a boundary drag it is left alone.
void TMasticationView::EvSize(UINT sizeType, const OWL::TSize& size) {
    TSweepView::EvSize(sizeType, size);
    if (Graph) {
        Graph->DataLimits(FirstSample, SampleSpan, false);
        if (MasticationDoc && Graph->GetDataSet()) {
            Graph->GetDataSet()->SetCOThreshold(MasticationDoc->OcclusalThreshold());
        }
    }
    MoveButtons();
    if (MasticationDoc && !DraggingBoundary) {
        MakeCycleCursor(MasticationDoc->CurrentCycle());
    }
}

void TMasticationView::MoveButtons() {
    // The buttons are passed in the order page left, step left, page right, step right, the same
    // order as in ShowScrollButtons; keep the two lists alike.
    PlacePagingButtons({PageLeftButton, StepLeftButton, PageRightButton, StepRightButton}, GetClientRect(),
                       PageButtonWidth, PageButtonHeight, StepButtonWidth);
}

void TMasticationView::ShowScrollButtons() {
    ShowPagingButtons({PageLeftButton, StepLeftButton, PageRightButton, StepRightButton}, CanScrollLeft,
                      CanScrollRight);
}

// ---------------------------------------------------------------------------
// Paging

void TMasticationView::ShowCycles(int first) {
    if (MasticationDoc) {
        ShowCyclePage(*MasticationDoc, first, Document->GetData());
    }
}

bool TMasticationView::HasCycleAnalysis() const {
    return MasticationDoc != nullptr;
}

int TMasticationView::CyclesAPage() const {
    // This and AnalysisCurrentCycle use the document without a test, so HasCycleAnalysis must be
    // true before they are called.
    return MasticationDoc->MaxCycles();
}

TCycle TMasticationView::AnalysisCurrentCycle() const {
    return MasticationDoc->CurrentCycle();
}

// ---------------------------------------------------------------------------
// The cycle cursor

OWL::TRect TMasticationView::CycleRectangle(const TCycle& cycle) {
    // The width comes from ZoomWidth and not from the cycle, so the caller must set ZoomWidth for
    // this cycle first, as MakeCycleCursor does.
    const OWL::TRect client = GetClientRect();
    const int left = XOfFrame(cycle.Start());
    const int width = static_cast<int>(CursorWidthFromSample(ZoomWidth));
    return OWL::TRect(left, Origin.y, left + width, client.bottom);
}

void TMasticationView::MakeCycleCursor(const TCycle& cycle) {
    // Returns with the existing cursor untouched when a pattern view is open, the analysis is
    // disabled or there is no graph.
    if (PatternViewsOpen() || !AnalysisEnabled() || !Graph) {
        return;
    }
    if (ViewAlive(SkullView)) {
        // The skull's cursor: 3 samples at the graph's left margin.
        ZoomWidth = kSkullCursorSamples;
        const OWL::TRect client = GetClientRect();
        const int width = static_cast<int>(CursorWidthFromSample(ZoomWidth));
        delete ZoomCursor;
        ZoomCursor =
            new TZoomCursor(OWL::TRect(Origin.x, Origin.y, Origin.x + width, client.bottom),
                            static_cast<unsigned>(Origin.x),
                            static_cast<unsigned>(std::max(0, static_cast<int>(client.right))));
        return;
    }
    // The positions are unsigned, so an end at or before the start gives 0 instead of wrapping to
    // a huge width. A cycle from 1200 to 1850 gives 650 samples.
    ZoomWidth = cycle.End() > cycle.Start() ? cycle.End() - cycle.Start() : 0;
    const OWL::TRect rect = CycleRectangle(cycle);
    // The old cursor goes before the range test, so selecting an empty cycle or one that is not on
    // this page leaves no cursor at all.
    delete ZoomCursor;
    ZoomCursor = nullptr;
    if (cycle.IsEmpty() || cycle.Number() < FirstCycle || cycle.Number() > LastCycle) {
        return;
    }
    const OWL::TRect client = GetClientRect();
    // The cursor gets its rectangle, the left and right limits of its movement and the pixel
    // position of the turning point. A right edge below 0 is raised to 0 before the unsigned cast.
    ZoomCursor = new TChewCursor(rect, static_cast<unsigned>(Origin.x),
                                 static_cast<unsigned>(std::max(0, static_cast<int>(client.right))),
                                 XOfFrame(cycle.TurningPoint()));
}

void TMasticationView::SelectCycle(const TCycle& cycle) {
    // With the skull open the cursor follows the mouse and not the current cycle, so a change of
    // cycle must not replace it.
    if (ViewAlive(SkullView)) {
        return;
    }
    ChangeZoomCursor([this, &cycle] { MakeCycleCursor(cycle); });
}

void TMasticationView::MoveCursor(unsigned x) {
    // With the skull open the cursor slides sample by sample and the skull
    // follows it.
    if (ViewAlive(SkullView) && ZoomCursor) {
        TSweepView::MoveCursor(x);
        AnimateSkullFrame();
        return;
    }
    if (!MasticationDoc || !Graph) {
        return;
    }
    // Cursor positions count from the first sample on the page, so FirstSample is added to get a
    // position in the recording: 350 on a page that starts at 4000 is sample 4350.
    const TCycle cycle = MasticationDoc->FindCycle(SampleNumberFromCursor(x) + FirstSample);
    // A position outside the cycles on the page selects nothing, and neither does the cycle that
    // is already current. The second test keeps small mouse movements from sending repeated
    // notifications.
    if (cycle.IsEmpty() || cycle.Number() < FirstCycle || cycle.Number() > LastCycle ||
        cycle.Number() == MasticationDoc->CurrentCycle().Number()) {
        return;
    }
    // Moving on to another cycle means the user is selecting, so the pending hold no longer
    // counts.
    KillClickTimer();
    // The document tells this view (112), which moves the cursor.
    MasticationDoc->CurrentCycle(cycle);
}

void TMasticationView::UpdateZoomWindow(unsigned x, unsigned width) {
    // The request is stored as a position in the recording, not on the page.
    ZoomRequest.FirstSample = SampleNumberFromCursor(x) + FirstSample;
    ZoomRequest.Width = width;
}

// ---------------------------------------------------------------------------
// Mouse: cycle selection and boundary editing

void TMasticationView::EvLButtonDown(UINT, const OWL::TPoint& point) {
    // Recorded before any return, because EvTimer compares the latest position with ClickPoint to
    // tell whether the mouse was held still.
    MousePoint = point;
    const OWL::TRect client = GetClientRect();
    // Ignores presses while another drag runs, on the left margin and on the strip below the plot.
    // Mouse y runs downwards: with a client height of 600 and Origin.y of 40, a press at y 560 or
    // lower down is ignored.
    if (!ZoomCursor || Dragging || DraggingBoundary || point.x <= Origin.x ||
        point.y >= client.bottom - Origin.y) {
        return;
    }
    Dragging = true;
    StartDrag();
    // Selects the cycle under the mouse first. MoveCursor kills the click timer when the cycle
    // changes, so the timer has to be started after it, not before.
    MoveCursor(static_cast<unsigned>(point.x));
    // The hold that leads to a boundary drag is not offered while a pattern view or the skull is
    // open.
    if (!PatternViewsOpen() && !ViewAlive(SkullView)) {
        ClickTimer = SetTimer(kClickTimerId, kHoldMilliseconds);
        ClickPoint = point;
    }
}

void TMasticationView::EvMouseMove(UINT, const OWL::TPoint& point) {
    MousePoint = point;
    // The mouse may go left of the axis during a drag; such positions count as the axis itself,
    // which also keeps the unsigned cast below from wrapping.
    const int x = std::max(point.x, static_cast<int>(Origin.x));
    if (DraggingBoundary) {
        DragBoundary(x);
    } else if (Dragging) {
        MoveCursor(static_cast<unsigned>(x));
    }
}

void TMasticationView::EvTimer(UINT timerId) {
    // Sorts the timers: the animation's own, then the hold timer, and the rest go to the base
    // class. An id whose timer is already cleared also goes to the base class.
    if (timerId == kAnimationTimerId && AnimationTimer != 0) {
        StepAnimation();
        return;
    }
    if (timerId != kClickTimerId || ClickTimer == 0) {
        TSweepView::EvTimer(timerId);
        return;
    }
    // The hold timer is used once. If the mouse moved sideways by kHoldSlack or more, the press
    // stays an ordinary selection drag; otherwise Dragging is cleared and the boundary drag takes
    // over.
    KillClickTimer();
    if (Dragging && std::abs(ClickPoint.x - MousePoint.x) < kHoldSlack) {
        Dragging = false;
        BeginBoundaryDrag(MousePoint);
    }
}

void TMasticationView::BeginBoundaryDrag(const OWL::TPoint& point) {
    const TCycle cycle = MasticationDoc ? MasticationDoc->CurrentCycle() : TCycle();
    if (cycle.IsEmpty() || !Graph) {
        // Dragging is already cleared when this is called, so EvLButtonUp would not end the drag.
        // Each early return must therefore call EndDrag itself.
        EndDrag();
        return;
    }
    const unsigned s =
        SampleNumberFromCursor(static_cast<unsigned>(std::max(0, point.x))) + FirstSample;
    // The press must lie from one sample before the start to ten after the occlusion start. With a
    // start of 500 and an occlusion start of 900 that is 499 to 910. A start of 0 is kept from
    // wrapping.
    const unsigned low = cycle.Start() > 0 ? cycle.Start() - 1 : 0;
    if (s < low || s > cycle.OcclusionStart() + 10) {
        EndDrag();
        return;
    }
    const OWL::TRect client = GetClientRect();
    const auto distance = [](unsigned a, unsigned b) { return a > b ? a - b : b - a; };
    const unsigned b = distance(cycle.TurningPoint(), s);
    const TCycle previous = MasticationDoc->GetCycle(static_cast<short>(cycle.Number() - 1));
    const TCycle next = MasticationDoc->GetCycle(static_cast<short>(cycle.Number() + 1));
    // Picks the boundary nearest to the press, and a tie goes to the turning point. With the start
    // at 500, the turning point at 650 and the occlusion start at 900, sample 560 takes the start
    // (60 against 90), 800 takes the occlusion start (100 against 150), and 575 takes the turning
    // point (75 each).
    if (distance(s, cycle.Start()) < b) {
        DragMode = dmStart;
        // The start may go left as far as one pixel past the previous cycle's occlusion start, or
        // to the axis when that cycle is missing or not on this page.
        DragMin = cycle.Number() - 1 < FirstCycle || previous.IsEmpty()
                      ? Origin.x
                      : XOfFrame(previous.OcclusionStart()) + 1;
        DragMax = XOfFrame(cycle.TurningPoint()) - 1;
    } else if (distance(cycle.OcclusionStart(), s) < b) {
        DragMode = dmOcclusionStart;
        DragMin = XOfFrame(cycle.TurningPoint()) + 1;
        // The occlusion start stays before the next cycle's start, shown or
        // not, and on the recording.
        DragMax = client.right;
        if (!next.IsEmpty()) {
            DragMax = std::min(DragMax, XOfFrame(next.Start()) - 1);
        } else if (RawDataFile* recording = Document->GetData();
                   recording && recording->SampleCount() > 0) {
            DragMax = std::min(DragMax, XOfFrame(recording->SampleCount() - 1));
        }
    } else {
        // The turning point stays at least one pixel inside the cycle's start and occlusion start.
        DragMode = dmTurningPoint;
        DragMin = XOfFrame(cycle.Start()) + 1;
        DragMax = XOfFrame(cycle.OcclusionStart()) - 1;
    }
    // Keeps the range on the plot, then makes sure the upper limit is not below the lower one,
    // which std::clamp requires. Boundaries only a pixel apart would otherwise give a reversed
    // range; they now give a single allowed position.
    DragMin = std::max(DragMin, static_cast<int>(Origin.x));
    DragMax = std::max(DragMax, DragMin);
    DragX = std::clamp(point.x, DragMin, DragMax);
    DraggingBoundary = true;
    // First drawing of the line. DragBoundary and the end of the drag erase it by drawing it once
    // more at DragX.
    if (DragDC) {
        DrawBoundary(*DragDC, DragX);
    }
}

// The line is drawn in XOR mode: drawing at the old DragX erases it and drawing at x shows it
// again. DragX may change only after the erasing, or the old line would stay on the screen.
void TMasticationView::DragBoundary(int x) {
    x = std::clamp(x, DragMin, DragMax);
    if (DragDC) {
        DrawBoundary(*DragDC, DragX);
        DrawBoundary(*DragDC, x);
    }
    DragX = x;
}

// Draws three adjacent lines with an XOR pen, so a second call with the same x and the same
// DragMode restores the pixels. The colour and style depend on DragMode, which must therefore not
// change while a line is showing.
void TMasticationView::DrawBoundary(OWL::TDC& dc, int x) {
    OWL::TColor colour(255, 128, 128);
    int style = PS_DOT;
    if (DragMode == dmStart) {
        colour = OWL::TColor(255, 0, 255);
        style = PS_SOLID;
    } else if (DragMode == dmOcclusionStart) {
        colour = OWL::TColor(0, 255, 255);
        style = PS_SOLID;
    }
    OWL::TPen pen(colour, 1, style);
    dc.SelectObject(pen);
    const int oldRop = dc.SetROP2(R2_XORPEN);
    const int oldBkMode = dc.SetBkMode(TRANSPARENT);
    const int top = GetClientRect().bottom;
    for (int dx = -1; dx <= 1; ++dx) {
        dc.MoveTo(x + dx, Origin.y);
        dc.LineTo(x + dx, top);
    }
    dc.SetBkMode(oldBkMode);
    dc.SetROP2(oldRop);
    dc.RestorePen();
}

void TMasticationView::CancelBoundaryDrag() {
    if (!DraggingBoundary) {
        return;
    }
    // Erases the line while DragMode still gives the pen it was drawn with, and only then clears
    // the mode. The document is not told, so the cycle keeps its boundaries.
    if (DragDC) {
        DrawBoundary(*DragDC, DragX);
    }
    DraggingBoundary = false;
    DragMode = dmNone;
    EndDrag();
}

void TMasticationView::ApplyBoundary(unsigned s) {
    // The boundary belongs to the current cycle, and DragMode says which of its three boundaries
    // moves, so the caller must reset DragMode only afterwards. The argument s is a position in
    // the recording.
    const TCycle cycle = MasticationDoc->CurrentCycle();
    if (cycle.IsEmpty()) {
        return;
    }
    const TCycleBoundary boundary = DragMode == dmStart            ? TCycleBoundary::Start
                                    : DragMode == dmOcclusionStart ? TCycleBoundary::OcclusionStart
                                                                   : TCycleBoundary::TurningPoint;
    // The document keeps the boundary between its neighbours, recomputes
    // the ends and validates the cycles again.
    if (!MasticationDoc->MoveCycleBoundary(cycle.Number(), boundary, s)) {
        return;
    }
    Invalidate(false);
    MasticationDoc->NotifyViews(TMasticationDocument::kAnalysisChanged, 0);
    // The cycle is fetched again by number, because the local copy still holds the boundaries from
    // before the move.
    MakeCycleCursor(MasticationDoc->GetCycle(cycle.Number()));
}

void TMasticationView::EvLButtonUp(UINT, const OWL::TPoint& point) {
    MousePoint = point;
    if (DraggingBoundary) {
        if (DragDC) {
            DrawBoundary(*DragDC, DragX);
        }
        DraggingBoundary = false;
        EndDrag();
        // The line stood at DragX, inside its allowed range: that is where
        // the boundary goes, wherever the button was let go.
        ApplyBoundary(SampleNumberFromCursor(static_cast<unsigned>(DragX)) + FirstSample);
        // Reset only now, since ApplyBoundary reads it to choose the boundary.
        DragMode = dmNone;
        return;
    }
    if (Dragging) {
        Dragging = false;
        EndDrag();
    }
    // A button released before the hold time ends must not turn into a boundary drag later.
    KillClickTimer();
}

// The right button has three uses, tried in order: it cancels a running boundary drag, accepts or
// rejects the current cycle while the X-Y view is open, and otherwise sends the parent the command
// to add a view.
void TMasticationView::EvRButtonUp(UINT, const OWL::TPoint&) {
    if (DraggingBoundary) {
        CancelBoundaryDrag();
    } else if (ViewAlive(XYView)) {
        CmAcceptReject();
    } else if (Parent) {
        Parent->SendMessage(WM_COMMAND, clydocvw::CM_ADDVIEW, 0);
    }
}

// ---------------------------------------------------------------------------
// Keys and commands

void TMasticationView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    const TCycle current = MasticationDoc ? MasticationDoc->CurrentCycle() : TCycle();
    const int n = current.Number();
    switch (key) {
    // Return and F9 end here, so the base class never handles them in this view.
    case VK_RETURN:
    case VK_F9:
        return;
    case VK_ESCAPE:
        // During a boundary drag Escape only undoes the drag and the base class does not see the
        // key. The animation is stopped in both cases.
        if (DraggingBoundary) {
            CancelBoundaryDrag();
        } else {
            TSweepView::EvKeyDown(key, repeatCount, flags);
        }
        StopAnimation();
        return;
    case VK_HOME:
    case VK_END:
        // Home and End go to the first and last cycle on the page, not in the recording.
        if (ZoomCursor && MasticationDoc) {
            MasticationDoc->CurrentCycle(MasticationDoc->GetCycle(
                static_cast<short>(key == VK_HOME ? FirstCycle : LastCycle)));
        }
        return;
    case VK_LEFT:
        if (ZoomCursor && n > 0) {
            // On the page's first cycle the view pages left and then selects the cycle before:
            // with cycles 6 to 10 shown and 6 current, the page changes and cycle 5 is selected.
            // On cycle 1 nothing happens.
            if (n > FirstCycle) {
                MasticationDoc->CurrentCycle(MasticationDoc->GetCycle(static_cast<short>(n - 1)));
            } else if (n >= 2) {
                CmPageLeft();
                MasticationDoc->CurrentCycle(MasticationDoc->GetCycle(static_cast<short>(n - 1)));
            }
        }
        return;
    case VK_RIGHT:
        if (ZoomCursor && n > 0) {
            if (n < LastCycle) {
                MasticationDoc->CurrentCycle(MasticationDoc->GetCycle(static_cast<short>(n + 1)));
            } else if (n < MasticationDoc->NumberOfCycles()) {
                CmPageRight();
            }
        }
        return;
    case VK_F2:
        CmAcceptReject();
        return;
    case VK_F3:
        CmComputeACP();
        return;
    case VK_F4:
        Cm3DACP();
        return;
    case VK_F5:
        Cm3DSkull();
        return;
    // F6 opens the chewing motion view, as the menu says; the analysis
    // runs from the menu's "Zoom" and from the main program.
    case VK_F6:
        if (LastCycle > 0) {
            CmChewingMotion();
        }
        return;
    case VK_F7:
        CmAnimateSkull();
        return;
    case VK_F8:
        CmChannels();
        return;
    default:
        TSweepView::EvKeyDown(key, repeatCount, flags);
        return;
    }
}

void TMasticationView::CmAcceptReject() {
    // F2 and the right button call this directly without passing the enabler, so the conditions
    // are tested again here.
    if (!MasticationDoc || PatternViewsOpen() || !ZoomCursor) {
        return;
    }
    const TCycle current = MasticationDoc->CurrentCycle();
    if (current.IsEmpty() || current.Number() > MasticationDoc->NumberOfCycles()) {
        return;
    }
    MasticationDoc->ToggleCurrentCycle();
}

void TMasticationView::CmChannels() {
    // The graph was built for the old channels. With it gone, the next Show builds a new one and
    // sets its limits and threshold as for a first display.
    delete Graph;
    Graph = nullptr;
    unsigned mask = kVerticalChannel;
    // ChannelState names what is shown: 1 vertical, 2 anteroposterior, 0 lateral, 3 the jaw
    // channels together, 4 all channels. Each call moves on one step, 1, 2, 0, 3, 4 and back to 1;
    // without EMG channels state 3 falls through to 1.
    switch (ChannelState) {
    case 0:
        ChannelState = 3;
        mask = kJawChannels;
        break;
    case 1:
        ChannelState = 2;
        mask = kAntPostChannel;
        break;
    case 2:
        ChannelState = 0;
        mask = kLateralChannel;
        break;
    case 3:
        if (HasEMG) {
            ChannelState = 4;
            mask = 0xFFFF;
            break;
        }
        [[fallthrough]];
    default:
        ChannelState = 1;
        mask = kVerticalChannel;
        break;
    }
    SetChannelMask(mask);
    delete ZoomCursor;
    ZoomCursor = nullptr;
    Invalidate(true);
}

void TMasticationView::CmChewingSide() {
    // The constructor calls this as well, so it must work before the window exists and before the
    // cycle range is set.
    RunChewingSideDialog(this, *Document, MasticationDoc);
}

void TMasticationView::CmParameters() {
    if (!MasticationDoc) {
        return;
    }
    const TParameterChoice choice = RunParameterDialog(this, *MasticationDoc);
    if (!choice.Accepted) {
        return;
    }
    // A new page of cycles: the segmented X-Y view is laid out again.
    if (choice.CyclesChanged) {
        CloseSubView(XYView);
    }
    // The dialog may have changed the starting cycle. The cursor is dropped with it, as it was
    // sized for a cycle the new analysis run may change.
    FirstCycle = std::max(1, MasticationDoc->StartingCycle());
    delete ZoomCursor;
    ZoomCursor = nullptr;
    // The analysis run detects and validates the cycles again.
    BeginZoom(true);
    if (Graph && Graph->GetDataSet()) {
        Graph->GetDataSet()->SetCOThreshold(MasticationDoc->OcclusalThreshold());
    }
    Invalidate(false);
}

// ---------------------------------------------------------------------------
// Notifications

bool TMasticationView::VnCurrentCycle(LPARAM cycle) {
    // The notification carries a pointer to the cycle; a null one is ignored.
    if (cycle) {
        SelectCycle(*reinterpret_cast<const TCycle*>(cycle));
    }
    return true;
}

bool TMasticationView::VnCycleToggled(LPARAM) {
    // The average depends on which cycles are accepted, so it is calculated again, but only if it
    // had been computed before.
    if (MasticationDoc && MasticationDoc->HasACP()) {
        MasticationDoc->CalculateACP();
    }
    Invalidate(false);
    return true;
}

bool TMasticationView::VnSampleUnderMouse(LPARAM) {
    // The cursor marks a cycle here, not a window that follows other views.
    return true;
}

bool TMasticationView::VnAnalysisChanged(LPARAM) {
    Invalidate(false);
    return true;
}

bool TMasticationView::VnViewClosed(LPARAM view) {
    // Clears the pointer to the closed view so that nothing uses it again. A view that is not in
    // the list is left to the base class. The result is false when one of this view's own sub
    // views was matched, true otherwise.
    auto* closed = reinterpret_cast<OWL::TView*>(view);
    bool matched = false;
    for (OWL::TView** p : {&XYView, &RawXYView, &ChewingMotionView, &ACPView, &SummaryView,
                           &ACP3DView, &SkullView, &EMGView, &ACPSweepView}) {
        if (*p == closed) {
            // The animation needs the skull. The cursor is deleted too, because it has the skull's
            // fixed width and does not mark a cycle.
            if (p == &SkullView) {
                StopAnimation();
                delete ZoomCursor;
                ZoomCursor = nullptr;
                Invalidate(false);
            }
            *p = nullptr;
            matched = true;
            break;
        }
    }
    if (!matched) {
        TSweepView::VnViewClosed(view);
    }
    ActivateFrame();
    return !matched;
}

bool TMasticationView::VnBringToFront(LPARAM group) {
    // A request for another group is left alone and answered with true. For this group the parent
    // frame is raised first, then the sub views that are open, and the answer is false.
    if (group != kMasticationViewGroup) {
        return true;
    }
    clydocvw::BringAloneToFront(Parent);
    for (OWL::TView* view : {XYView, SummaryView, ChewingMotionView, ACPView, ACP3DView,
                             ACPSweepView, SkullView, RawXYView}) {
        if (ViewAlive(view)) {
            BringToFront(FrameOf(view));
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Enablers

void TMasticationView::CeAlways(OWL::TCommandEnabler& ce) {
    ce.Enable(true);
}

void TMasticationView::CeAnalysis(OWL::TCommandEnabler& ce) {
    ce.Enable(AnalysisEnabled());
}

void TMasticationView::CePageRight(OWL::TCommandEnabler& ce) {
    // The same flags drive ShowScrollButtons, so the menu and the buttons agree.
    ce.Enable(CanScrollRight);
}

void TMasticationView::CePageLeft(OWL::TCommandEnabler& ce) {
    ce.Enable(CanScrollLeft);
}

void TMasticationView::CeParameters(OWL::TCommandEnabler& ce) {
    // AnalysisEnabled stands before the use of MasticationDoc because it also rules out a null
    // document; keep that order.
    ce.Enable(!PatternViewsOpen() && AnalysisEnabled() && MasticationDoc->NumberOfCycles() > 0);
}

void TMasticationView::CeAcceptReject(OWL::TCommandEnabler& ce) {
    ce.Enable(ZoomCursor != nullptr && ViewAlive(XYView));
}

void TMasticationView::CeComputeACP(OWL::TCommandEnabler& ce) {
    ce.Enable(!PatternViewsOpen() && AnalysisEnabled());
}

void TMasticationView::Ce3DACP(OWL::TCommandEnabler& ce) {
    // Needs a computed average and a registered template for the view, and allows one such view at
    // a time.
    ce.Enable(!ViewAlive(ACP3DView) && AnalysisEnabled() && MasticationDoc->HasACP() &&
              HasTemplate("ACP3D"));
}

void TMasticationView::Ce3DSkull(OWL::TCommandEnabler& ce) {
    ce.Enable(!ViewAlive(SkullView) && HasTemplate("SKULL"));
}

void TMasticationView::CeAnimateSkull(OWL::TCommandEnabler& ce) {
    // Starting needs an open skull, a cursor to slide along the traces and no animation already
    // running; a nonzero AnimationTimer means one is running.
    ce.Enable(ViewAlive(SkullView) && AnimationTimer == 0 && ZoomCursor != nullptr);
}

void TMasticationView::CeStopAnimation(OWL::TCommandEnabler& ce) {
    ce.Enable(AnimationTimer != 0);
}

void TMasticationView::CeChewingMotion(OWL::TCommandEnabler& ce) {
    ce.Enable(LastCycle > 0);
}

void TMasticationView::CeSwitchView(OWL::TCommandEnabler& ce) {
    // Needs EMG channels in the recording and an analysis that has been given a number; 0 counts
    // as none.
    ce.Enable(HasEMG && MasticationDoc && MasticationDoc->GetAnalysisNumber() != 0 &&
              HasTemplate("EMGRMS"));
}

void TMasticationView::CeOpenEMGView(OWL::TCommandEnabler& ce) {
    ce.Enable(HasEMG && MasticationDoc && MasticationDoc->GetAnalysisNumber() != 0 &&
              !ViewAlive(EMGView) && HasTemplate("EMGRMS"));
}

void TMasticationView::CeTileViews(OWL::TCommandEnabler& ce) {
    // The pattern views are tiled with the EMG views once their average
    // chewing cycles exist.
    const auto* rmsView = ViewAlive(EMGView) ? dynamic_cast<TRMSView*>(EMGView) : nullptr;
    // The cast gives null when the EMG view is closed or of another class, and the command is then
    // disabled.
    ce.Enable(rmsView && rmsView->HasACC());
}
