/*
 * Measures the chewing muscles' RMS bursts in a section of the trace, draws them and copies them
 * as text. SetDataLimits, SetAnalysis and the release of a dragged cursor all end in Measure,
 * which fills one array per quantity, indexed by muscle. Show, DrawMarkers and CopyText only read
 * those arrays, and Measured tells whether they hold results. Show also builds the graph when
 * needed and starts again when the document's trace has been replaced. Positions exist both as
 * window x (FirstX, SecondX) and as trace samples (MeasureStart, MeasureEnd), and ShownFirstSample
 * links the two.
 */
#include "views/mastication/RMSZoomView.h"

#include "data/RawDataFile.h"
#include "docview/ClipboardText.h"
#include "docview/DataChannel.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphDrawing.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/RMSSweepGraph.h"
#include "views/mastication/analysis/EMGMasticationDocument.h"
#include "views/mastication/analysis/RMSDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

using namespace clychwvw;

namespace {

constexpr unsigned short kEMGChannelMask = 0x0FF0; // channels 4 to 11
constexpr double kMultiplier = 4.0;
// Characters of a muscle label in the copied texts.
constexpr std::size_t kLabelCharacters = 10;
// Half the length of the onset and offset ticks, and of the peak diamond.
constexpr int kTickHalf = 20;
constexpr int kDiamondHalf = 3;

// A count of milliseconds as the view keeps it: truncated, 0 when the
// recording gives no finite time.
int WholeMilliseconds(double ms) {
    // The limit lies below the largest int, so the cast is always defined; 12.9 gives 12, and a
    // NaN or 3.0e9 gives 0.
    if (!std::isfinite(ms) || std::fabs(ms) > 2.0e9) {
        return 0;
    }
    return static_cast<int>(ms);
}

// Formats with a single %s ignore `extra`. The others receive "%" through it, so "%s 50%s Inc.
// Time" with the label "A" gives "A 50% Inc. Time".
std::string Printf(const char* format, const char* text, const char* extra = nullptr) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, text, extra);
    return buffer;
}

std::string PrintfInt(const char* format, int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

} // namespace

// Lists only the two copy commands this class adds; everything else is left to TZoomView's table,
// named first.
const OWL::TResponseTable<TRMSZoomView> TRMSZoomView::ResponseTable{
    {&TZoomView::ResponseTable},
    {
        OWL::OnCommand(CM_RMSZOOM_COPYLABELS, &TRMSZoomView::CmCopyLabels),
        OWL::OnCommand(CM_RMSZOOM_COPYNUMERICS, &TRMSZoomView::CmCopyNumerics),
    }};

// Width 0 makes an empty section, which Measure refuses until a real one arrives. ChannelMask has
// to be set before the first Show, which hands it to the graph. The grid setting read here is
// written back by the destructor.
TRMSZoomView::TRMSZoomView(TEMG_RMSDocument& doc, OWL::TWindow* parent)
    : TZoomView(doc, parent), RMSDoc(&doc) {
    ShownFirstSample = 0;
    ShownWidth = 0;
    Horizontal4X = false;
    ChannelMask = kEMGChannelMask;
    SetViewMenu(new OWL::TMenuDescr(kRMSZoomViewMenu, 0, 0, 1, 0, 0, 0, &clychwvw::Module()));
    GetGridSetting();
}

TRMSZoomView::~TRMSZoomView() {
    SaveGridSetting();
}

const char* TRMSZoomView::StaticName() {
    static char name[80];
    const std::string text = clydocvw::LoadAppString(IDS_RMS_ZOOMED_VIEW_NAME);
    // The static buffer starts zeroed and its last byte is never written, so even a text cut at 79
    // characters stays terminated.
    std::strncpy(name, text.c_str(), sizeof(name) - 1);
    return name;
}

const char* TRMSZoomView::GetViewName() {
    return StaticName();
}

void TRMSZoomView::SetAnalysis(TEMGMasticationDocument* analysis) {
    Analysis = analysis;
    // Replaces the previous analysis's figures at once; with null, Measure stops after clearing
    // them, so the repaint shows no markers.
    Measure();
    Invalidate(false);
}

// ---- Measuring -------------------------------------------------------------------------------

void TRMSZoomView::SetDataLimits() {
    TZoomView::SetDataLimits();
    // Read after the base class has run, so that any change it makes to the section counts. First
    // sample 1000 and width 500 give a measured section from 1000 to 1500, and bounds set earlier
    // by the cursors are lost.
    MeasureStart = ShownFirstSample;
    MeasureEnd = ShownFirstSample + ShownWidth;
    Measure();
}

// Measured is what Show and CopyText test; the zeros matter for Measures, which also answers for
// muscles the analysis does not have.
void TRMSZoomView::ClearMeasurements() {
    Measured = false;
    for (int i = 0; i < kMaxMuscles; ++i) {
        Onset[i] = PeakIndex[i] = PeakValue[i] = Rise50[i] = Fall50[i] = Offset[i] = 0;
        OnsetTime[i] = PeakTime[i] = RiseTime[i] = FallTime[i] = OffsetTime[i] = 0;
        Area[i] = 0.0;
    }
}

TEMGMasticationDocument* TRMSZoomView::CurrentAnalysis() const {
    // An analysis of a trace that a new time constant replaced reads
    // nothing of the trace shown.
    RawDataFile* trace = RMSDoc->RMSData();
    return Analysis && trace && Analysis->GetRMSData() == trace ? Analysis : nullptr;
}

void TRMSZoomView::Measure() {
    ClearMeasurements();
    RawDataFile* trace = RMSDoc->RMSData();
    // A non-null answer also proves that `trace` is not null, so it can be used below without
    // another test.
    if (!CurrentAnalysis()) {
        return;
    }
    // The member arrays hold kMaxMuscles entries, so further muscles are ignored.
    const int muscles = std::clamp(Analysis->NumberOfMuscles(), 0, kMaxMuscles);
    if (muscles == 0) {
        return;
    }
    // The searches stay inside the trace, whatever section the sweep sent.
    const unsigned total = trace->SampleCount();
    // Past the test below, `from` equals MeasureStart: a start beyond the trace becomes `total`,
    // which leaves the section empty. An end before the start is raised to it and also measures
    // nothing.
    const unsigned from = std::min(MeasureStart, total);
    const unsigned to = std::clamp(MeasureEnd, from, total);
    if (to <= from) {
        return; // an empty section has nothing to measure
    }

    unsigned onsets[16] = {};
    unsigned offsets[16] = {};
    Analysis->FindThresholdCrossings(from, to, Analysis->RMSThreshold(), onsets);
    // The swapped bounds make this search run backwards from the section's end.
    Analysis->FindThresholdCrossings(to, from, Analysis->OffsetThreshold(), offsets);
    for (int i = 0; i < muscles; ++i) {
        Onset[i] = onsets[i];
        // The two thresholds can differ, so the offset found may lie before the onset. Raising it
        // keeps the ranges below from running backwards: onset 1200 with offset 1150 gives 1200
        // for both.
        Offset[i] = std::max(offsets[i], onsets[i]);
    }
    for (int i = 0; i < muscles; ++i) {
        // The channel's place within one sample of the interleaved trace, not the channel number
        // by which DrawMarkers finds the graph's channel.
        const int e = Analysis->ChannelIndex(i);
        unsigned short largest = 0;
        PeakIndex[i] = Analysis->FindPeak(Onset[i], Offset[i], e, largest);
        PeakValue[i] = largest;
        // Truncated to a whole raw value: a peak of 301 looks for 150. The rise is searched from
        // onset to peak and the fall from peak to offset, so the peak must be known first.
        const auto half = static_cast<unsigned short>(largest * 0.5);
        Rise50[i] = Analysis->FindClosestValue(Onset[i], PeakIndex[i], e, half);
        Fall50[i] = Analysis->FindClosestValue(PeakIndex[i], Offset[i], e, half);
        const double area = Analysis->ComputeArea(Onset[i], Offset[i], e);
        // Keeps a NaN or infinity out of the copied text.
        Area[i] = std::isfinite(area) ? area : 0.0;
        auto ms = [this](unsigned sample) {
            // Times count from the measured section's start, so dropping the first cursor
            // elsewhere shifts all of them.
            return WholeMilliseconds(Analysis->SamplesToMilliseconds(MeasureStart, sample));
        };
        OnsetTime[i] = ms(Onset[i]);
        PeakTime[i] = ms(PeakIndex[i]);
        RiseTime[i] = ms(Rise50[i]);
        FallTime[i] = ms(Fall50[i]);
        OffsetTime[i] = ms(Offset[i]);
    }
    Measured = true;
}

TRMSZoomView::TMeasures TRMSZoomView::Measures(int muscle) const {
    TMeasures m;
    if (muscle < 0 || muscle >= kMaxMuscles) {
        return m;
    }
    m.Onset = Onset[muscle];
    m.PeakIndex = PeakIndex[muscle];
    m.PeakValue = PeakValue[muscle];
    m.Rise50 = Rise50[muscle];
    m.Fall50 = Fall50[muscle];
    m.Offset = Offset[muscle];
    m.OnsetTime = OnsetTime[muscle];
    m.PeakTime = PeakTime[muscle];
    m.RiseTime = RiseTime[muscle];
    m.FallTime = FallTime[muscle];
    m.OffsetTime = OffsetTime[muscle];
    m.Area = Area[muscle];
    return m;
}

// ---- Drawing ---------------------------------------------------------------------------------

void TRMSZoomView::Show(OWL::TDC& dc) {
    RawDataFile* trace = RMSDoc->RMSData();
    // Also true when the document no longer has a trace: the old graph goes and nothing is drawn.
    if (Graph && Graph->GetRecording() != trace) {
        // A new time constant replaced the trace the graph was built on.
        delete Graph;
        Graph = nullptr;
    }
    if (!Graph && trace) {
        const OWL::TRect client = GetClientRect();
        double scales[16];
        for (int slot = 0; slot < 16; ++slot) {
            scales[slot] = Document->Scale(slot);
        }
        Graph = new TRMSSweepGraph(0, 0, Origin.x, Origin.y, client.right, client.bottom, trace,
                                   scales, GlobalGraphColors(), ChannelMask, kMultiplier);
        // The arrays may still describe the replaced trace, so the section is measured again. This
        // must come before the cursors are placed, because it resets MeasureStart and MeasureEnd
        // to the whole section shown.
        SetDataLimits();
        if (FirstX == -1) {
            FirstX = Origin.x;
            SecondX = client.right;
        } else {
            // Cursor positions count from the first sample shown, hence the subtraction;
            // EvLButtonUp adds it back.
            FirstX = static_cast<int>(CursorPositionFromSample(MeasureStart - ShownFirstSample));
            SecondX = static_cast<int>(CursorPositionFromSample(MeasureEnd - ShownFirstSample));
        }
    }
    if (!Graph) {
        return;
    }
    DrawWholeGraph(*Graph, dc, GridOn);
    if (Measured && PeakIndex[0] != 0) {
        DrawMarkers(dc);
    }
    // Draw_Cursor draws at CursorX, which is lent to each line in turn. Leaving it at -1 makes any
    // later call draw nothing until a position is set.
    CursorX = FirstX;
    Draw_Cursor(dc);
    CursorX = SecondX;
    Draw_Cursor(dc);
    CursorX = -1;
}

bool TRMSZoomView::SampleX(unsigned sample, int& x) {
    // The subtraction below is unsigned and would wrap for an earlier sample, so that case is
    // refused first.
    if (!Graph || sample < ShownFirstSample) {
        return false;
    }
    x = static_cast<int>(CursorPositionFromSample(sample - ShownFirstSample));
    // A sample exactly on the origin is refused too, so no mark covers the axis. `x` has been
    // written even then; use it only when the answer is true.
    return x > Graph->XOrigin();
}

void TRMSZoomView::DrawMarkers(OWL::TDC& dc) {
    RawDataFile* trace = RMSDoc->RMSData();
    if (!trace || !CurrentAnalysis()) {
        return;
    }
    const unsigned channels = trace->NumberOfChannels();
    const unsigned total = trace->SampleCount();
    const int muscles = std::clamp(Analysis->NumberOfMuscles(), 0, kMaxMuscles);
    const bool paper = IsPrinterDC(dc);
    for (int i = 0; i < muscles; ++i) {
        // Muscles whose channel the graph does not have get no marks.
        TDataChannel* channel = Graph->GetDataChannel(Analysis->ChannelNumber(i));
        if (!channel) {
            continue;
        }
        const int e = Analysis->ChannelIndex(i);
        const OWL::TColor colour = paper ? CheckColor(channel->PlotColor()) : channel->PlotColor();
        const int originY = channel->Origin().y;
        const double scale = channel->VerticalScale();
        OWL::TPen pen(colour, 0, PS_DOT);
        dc.SelectObject(pen);
        for (const unsigned sample : {Onset[i], Offset[i]}) {
            int x = 0;
            // The test against `total` must precede the read of the trace, as must the one for a
            // negative channel index.
            if (!SampleX(sample, x) || sample >= total || e < 0) {
                continue;
            }
            // Samples are stored interleaved: with 8 channels, sample 100 of channel index 2 is
            // element 802.
            const double value = (*trace)[sample * channels + static_cast<unsigned>(e)];
            const int y = static_cast<int>(originY + scale * value);
            dc.MoveTo(x, y - kTickHalf);
            dc.LineTo(x, y + kTickHalf);
        }
        int x = 0;
        if (SampleX(PeakIndex[i], x)) {
            DrawPeakMarker(dc, x, static_cast<int>(originY + scale * PeakValue[i]), colour);
        }
        // The pen is local to this pass of the loop and must be deselected before it is destroyed.
        dc.RestorePen();
    }
}

void TRMSZoomView::DrawPeakMarker(OWL::TDC& dc, int x, int y, const OWL::TColor& colour) {
    OWL::TBrush brush(colour);
    dc.SelectObject(brush);
    // Around (100, 50) the corners are (100, 53), (97, 50), (100, 47) and (103, 50). The outline
    // uses the muscle's pen, still selected by the caller.
    const OWL::TPoint corners[4] = {
        OWL::TPoint(x, y + kDiamondHalf), OWL::TPoint(x - kDiamondHalf, y),
        OWL::TPoint(x, y - kDiamondHalf), OWL::TPoint(x + kDiamondHalf, y)};
    dc.Polygon(corners, 4);
    dc.RestoreBrush();
}

void TRMSZoomView::Draw_Cursor(OWL::TDC& dc) {
    if (CursorX < 0) {
        return;
    }
    const bool printer = IsPrinter(dc);
    OWL::TPen pen(printer ? OWL::TColor::Black : OWL::TColor::White, 1, PS_SOLID);
    // With XOR, drawing the same line twice restores the picture, which is how MoveCursor moves
    // it. On a printer the modes are only read, so restoring them below changes nothing.
    const int oldRop = printer ? dc.GetROP2() : dc.SetROP2(R2_XORPEN);
    const int oldBkMode = printer ? dc.GetBkMode() : dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(pen);
    dc.MoveTo(CursorX, ClientRect.top + Origin.y);
    dc.LineTo(CursorX, ClientRect.bottom + Origin.y);
    dc.RestorePen();
    dc.SetROP2(oldRop);
    dc.SetBkMode(oldBkMode);
}

// ---- The measurement cursors -----------------------------------------------------------------

void TRMSZoomView::MoveCursor(unsigned x) {
    // std::clamp needs ordered bounds, so a client narrower than the left margin must not put the
    // right one below Origin.x.
    const int right = std::max(Origin.x, static_cast<int>(ClientRect.right));
    const int position =
        std::clamp(static_cast<int>(std::min<unsigned>(x, 0x7FFFFFFF)), Origin.x, right);
    // A reference, so the assignments below update the member of the cursor being dragged.
    int& cursor = FirstCursorDragged ? FirstX : SecondX;
    if (!DragDC) {
        cursor = position;
        return;
    }
    CursorX = cursor;
    Draw_Cursor(*DragDC); // XOR: removes the line at the old place
    cursor = position;
    CursorX = cursor;
    Draw_Cursor(*DragDC);
    CursorX = -1;
}

namespace {
// A mouse x as a window position: left of the window counts as 0.
unsigned MouseX(const OWL::TPoint& point) {
    return static_cast<unsigned>(std::max(0, static_cast<int>(point.x)));
}
} // namespace

void TRMSZoomView::EvLButtonDown(UINT, const OWL::TPoint& point) {
    if (Dragging) {
        return;
    }
    Dragging = true;
    StartDrag();
    const int x = static_cast<int>(MouseX(point));
    // The nearer cursor is taken, and a tie goes to the second. With cursors at 100 and 300, a
    // press at 180 moves the first and one at 200 the second. MoveCursor depends on this choice,
    // so it is made first.
    FirstCursorDragged = std::abs(x - FirstX) < std::abs(x - SecondX);
    MoveCursor(MouseX(point));
}

void TRMSZoomView::EvMouseMove(UINT, const OWL::TPoint& point) {
    LastMousePoint = point;
    if (Dragging) {
        MoveCursor(MouseX(point));
    }
}

// Ends the drag, puts the cursors in order and turns their places into samples. A release without
// a press is ignored, so it cannot change the measured section.
void TRMSZoomView::EvLButtonUp(UINT, const OWL::TPoint&) {
    if (!Dragging) {
        return;
    }
    Dragging = false;
    EndDrag();
    if (SecondX < FirstX) {
        std::swap(FirstX, SecondX);
    }
    MeasureStart =
        SampleNumberFromCursor(static_cast<unsigned>(std::max(0, FirstX))) + ShownFirstSample;
    MeasureEnd =
        SampleNumberFromCursor(static_cast<unsigned>(std::max(0, SecondX))) + ShownFirstSample;
    // Calls Measure directly, since SetDataLimits would widen the section back to all that is
    // shown.
    Measure();
    // Erases the background, so the markers of the previous measurement disappear.
    Invalidate(true);
}

void TRMSZoomView::EvRButtonDown(UINT, const OWL::TPoint& point) {
    OWL::TMenuDescr* menu = GetViewMenu();
    if (!menu || !menu->GetHandle()) {
        return;
    }
    // The submenu still belongs to the view's menu, so the popup must not destroy it.
    OWL::TPopupMenu popup(::GetSubMenu(menu->GetHandle(), 0), false);
    OWL::TPoint screen = point;
    // TrackPopupMenu expects screen coordinates, while the mouse point is relative to the window.
    ClientToScreen(screen);
    popup.TrackPopupMenu(TPM_RIGHTBUTTON, screen, 0, GetHandle());
}

// The right button belongs to the popup menu: its release sets no time
// reference here.
void TRMSZoomView::EvRButtonUp(UINT, const OWL::TPoint&) {}

void TRMSZoomView::EvKeyDown(UINT key, UINT, UINT) {
    if (key == VK_APPS) {
        ShowViewMenuPopup();
        return;
    }
    DefaultProcessing();
}

void TRMSZoomView::EvSize(UINT sizeType, const OWL::TSize& size) {
    // Goes straight to TWindowView, so TZoomView's own size handling is bypassed. A minimized or
    // empty window then keeps the last client size.
    OWL::TWindowView::EvSize(sizeType, size);
    if (sizeType == SIZE_MINIMIZED || size.cx == 0 || size.cy == 0) {
        return;
    }
    TakeClientSize(size);
}

// ---- Copies ----------------------------------------------------------------------------------

std::string TRMSZoomView::CopyText(unsigned command) const {
    if (!CurrentAnalysis()) {
        return {};
    }
    const int muscles = std::clamp(Analysis->NumberOfMuscles(), 0, kMaxMuscles);
    const bool labels = command == CM_RMSZOOM_COPYLABELS;
    if (muscles == 0 || (!labels && !Measured) || (!labels && command != CM_RMSZOOM_COPYNUMERICS)) {
        return {};
    }
    std::string names[kMaxMuscles];
    for (int i = 0; i < muscles; ++i) {
        names[i] = std::string(Analysis->ChannelLabel(i)).substr(0, kLabelCharacters);
    }
    std::string text;
    if (labels) {
        // This order must match the values below: peak, onset, rise, peak time, fall, offset, then
        // area. Changing one without the other puts figures under the wrong labels.
        const char* formats[] = {"%s Peak\t",      "%s Start Time\t",     "%s 50%s Inc. Time\t",
                                 "%s Peak Time\t", "%s 50%s Dec. Time\t", "%s End Time\t"};
        for (const char* format : formats) {
            for (int i = 0; i < muscles; ++i) {
                text += Printf(format, names[i].c_str(), "%");
            }
        }
        for (int i = 0; i < muscles; ++i) {
            text += Printf("%s Area", names[i].c_str());
            if (i + 1 < muscles) {
                text += "\t";
            }
        }
        return text;
    }
    for (int i = 0; i < muscles; ++i) {
        // Peaks are kept as raw trace values and converted only here.
        text += PrintfInt("%d\t", Analysis->ToMicrovolts(Analysis->ChannelIndex(i), PeakValue[i]));
    }
    for (const int* times : {OnsetTime, RiseTime, PeakTime, FallTime, OffsetTime}) {
        for (int i = 0; i < muscles; ++i) {
            text += PrintfInt("%d\t", times[i]);
        }
    }
    for (int i = 0; i < muscles; ++i) {
        char area[64];
        // Padded to at least six characters: 0.5 becomes " 0.500" and 12.3456 becomes "12.346".
        // The last area takes no tab, so the line ends without an empty column.
        std::snprintf(area, sizeof area, "%6.3f", Area[i]);
        text += area;
        if (i + 1 < muscles) {
            text += "\t";
        }
    }
    return text;
}

void TRMSZoomView::CmCopy(unsigned command) {
    const std::string text = CopyText(command);
    // Nothing to copy leaves the clipboard as it was.
    if (text.empty()) {
        return;
    }
    clydocvw::PutTextOnClipboard(GetHandle(), text);
}

void TRMSZoomView::CmCopyLabels() {
    CmCopy(CM_RMSZOOM_COPYLABELS);
}

void TRMSZoomView::CmCopyNumerics() {
    CmCopy(CM_RMSZOOM_COPYNUMERICS);
}
