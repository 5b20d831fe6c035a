/*
 * Draws a jaw recording as two traces side by side, A/P against lateral and lateral against
 * vertical, either at once or paced by a clock. The view builds a graph for its client size on the
 * first drawing and discards it when the size changes; the graph draws frame, grid and labels, and
 * its data set turns counts into millimetres and plots them. Each drawing has to run Show,
 * InitializeData and DrawData in that order. A paced drawing stops after the points already due,
 * and the view's Replay then calls ContinueData until the samples run out.
 */
#include "views/egn/TScanXYView.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphSymbol.h"
#include "docview/PictureExport.h"
#include "docview/ViewGridSetting.h"
#include "docview/ViewSizing.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using OWL::TColor;
using OWL::TPoint;

namespace {

constexpr int kNotRecorded = 255;
// Grid divisions narrower than this many pixels are not drawn: they would
// be a smear of dots, and a division of 0 (an unknown gain) none at all.
constexpr double kMinimumDivision = 2.0;
// Bounds the dot loops of DrawPlotGrid, whose division counts are derived from scales and gains.
constexpr int kMaximumDivisions = 1000;

int Trunc(double v) {
    return static_cast<int>(v);
}

// A slot of a channel number, or -1 when it is not recorded.
int SlotOf(RawDataFile& data, int number) {
    const int slot = data.GetChannelOrder(number);
    // A result of 0 or more is therefore a valid index into arrays of MaxChannels entries, which
    // the data set relies on when it indexes Baseline and a frame.
    return slot >= 0 && slot < TDataSet::MaxChannels && slot != kNotRecorded ? slot : -1;
}

OWL::TSize ScreenTextSize(const std::string& text) {
    OWL::TScreenDC screen;
    // An empty text is measured as "X" so that the height stays usable for placing labels.
    return screen.GetTextExtent(text.empty() ? "X" : text.c_str());
}

std::string AppText(unsigned id) {
    return clydocvw::LoadAppString(id).substr(0, 40);
}

HWND MdiClientOf(OWL::TWindow* frame) {
    return frame ? frame->GetParent() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// TTScan_XYDataSet

TTScan_XYDataSet::TTScan_XYDataSet(RawDataFile* recording, double* magnifications, TPoint anchor,
                                   TPoint lowerLeft, TPoint upperRight, TColor* colours)
    : TDataSet(recording, magnifications) {
    if (!recording) {
        return;
    }
    RawDataFile& data = *recording;
    VerticalSlot = SlotOf(data, 1);
    APSlot = SlotOf(data, 0);
    LateralSlot = SlotOf(data, 3);
    // The factor is used as millimetres per count. A channel that is not recorded gets 0, which
    // makes its plot scale 0 as well.
    auto factor = [&data](int slot) { return slot >= 0 ? static_cast<float>(data.gain_as_float(slot) * 80.0) : 0.0f; };
    VerticalFactor = factor(VerticalSlot);
    APFactor = factor(APSlot);
    LateralFactor = factor(LateralSlot);
    QuickScanRecording = data.QuickScan() != 0;
    auto magnification = [&](int slot) { return slot >= 0 ? Scales[slot] : 1.0; };
    // Pixels per millimetre along a channel: `extent` pixels for the
    // recording's full range of counts.
    const double full = std::pow(2.0, data.DataWidth());
    // With 12-bit data there are 4096 counts; at 0.01 mm per count the range is 40.96 mm, so an
    // extent of 300 pixels at magnification 2 gives 600 / 40.96, about 14.6 pixels per millimetre.
    // A range of 0 yields a scale of 0 instead of a division by zero.
    auto scale = [&](int slot, float mmPerCount, int extent) {
        const double range = full * mmPerCount;
        return range > 0.0 ? magnification(slot) * extent / range : 0.0;
    };

    // The two plots side by side, each in a half of the graph.
    const int w = upperRight.x - lowerLeft.x;
    const int h = upperRight.y - lowerLeft.y;
    const int half = w / 2;
    // Three quarters of the smaller side of a half: a graph of 800 by 300 has halves of 400 by
    // 300, so s is 225. The lower bound of 0 covers a window smaller than the axis offsets.
    const int s = std::max(0, std::min(half, h) * 3 / 4);
    const int textHeight = ScreenTextSize(AppText(5002)).cy;

    const TPoint o(anchor.x + half / 2, anchor.y + h / 2);
    const std::string horizontalLabel = AppText(5002);
    // The second point is origin plus size, not a size; DrawGrid subtracts the origin again to
    // learn how much room the grid has. A/P runs along the horizontal axis and lateral along the
    // vertical one.
    HorizontalPlot = new TDataChannel(clyegnvw::kTScanXYHorizontal, o, o + TPoint(s, s),
                                      TPoint(o.x - s / 2, o.y + s / 2 + textHeight), horizontalLabel.c_str(),
                                      colours[20], scale(APSlot, APFactor, s), scale(LateralSlot, LateralFactor, s),
                                      true, LeftAligned);
    const std::string right = AppText(5010);
    const std::string left = AppText(5011);
    HorizontalPlot->AddSymbol(new TGraphLabel(o.x - s / 2, o.y + s / 3, colours[20], right.c_str()));
    HorizontalPlot->AddSymbol(new TGraphLabel(o.x - s / 2, o.y - s / 3 + textHeight, colours[20], left.c_str()));
    AddChannel(HorizontalPlot);

    // The frontal plot's grid hangs from its origin: its top level with the
    // horizontal plot's grid top.
    const TPoint f(anchor.x + half + half / 2, o.y + s / 2);
    const std::string frontalLabel = AppText(5003);
    // The vertical channel's full range is given only a quarter of the plot size, so this plot's
    // two axes normally have different scales.
    FrontalPlot = new TDataChannel(clyegnvw::kTScanXYFrontal, f, f + TPoint(s, s),
                                   TPoint(f.x - s / 2, f.y + textHeight), frontalLabel.c_str(), colours[19],
                                   scale(LateralSlot, LateralFactor, s), scale(VerticalSlot, VerticalFactor, s / 4),
                                   true, LeftAligned);
    AddChannel(FrontalPlot);
    SetDataLimits(0, data.SampleCount());
}

TTScan_XYDataSet::~TTScan_XYDataSet() = default;

int TTScan_XYDataSet::StepFrames(unsigned rate) {
    // One point per 0.04 seconds: 500 samples per second give a step of 20 frames. Rates below 25
    // would truncate to 0, so the step is held at 1 or more and reading can advance.
    return std::max(1, Trunc(rate * 0.04));
}

void TTScan_XYDataSet::StartDisplay(OWL::TDC& dc, bool) {
    PacedDivisor = 0;
    SamplesPerPixel = 1.0;
    // Reading starts over at Offset for each drawing. Display rewinds only when it computes the
    // baselines, so without this call a second drawing would carry on from where the last one
    // ended.
    reset();
    skip(Offset);
    const bool paper = IsPrinterDC(dc);
    OWL::TPen pen(paper ? CheckColor(GetGridColor()) : GetGridColor(), 1, PS_SOLID);
    dc.SelectObject(pen);
    for (auto& channel : Channels) {
        channel->StartDisplay(dc);
    }
    // The pen is a local object and has to leave the DC before it is destroyed.
    dc.RestorePen();
}

void TTScan_XYDataSet::Display(OWL::TDC& dc, int quick, int slowFactor) {
    PacedDivisor = 0;
    // Too short a recording draws nothing. The vertical slot is required because DrawPoints
    // indexes with it unchecked, whereas missing A/P or lateral channels are tolerated there.
    if (!Data || Data->SampleCount() < 100 || Data->NumberOfChannels() <= 0 ||
        Data->NumberOfChannels() > MaxChannels || VerticalSlot < 0) {
        return;
    }
    // The baselines are computed once per data set and kept for later drawings. A quick drawing
    // takes them from the first 1000 samples at most.
    if (!Initialized) {
        Initialized = true;
        unsigned n = Data->SampleCount();
        if (quick >= 1) {
            n = std::min(n, 1000u);
        }
        Data->CalculateStatistics(n, false);
        for (int slot = 0; slot < Data->NumberOfChannels(); ++slot) {
            // Baselines are stored by slot but the statistics are asked for by channel number,
            // hence the conversion.
            Baseline[slot] = Data->GetAverage(Data->GetChannelNumber(slot));
        }
        // Vertical is measured from its minimum rather than its average. With a minimum of 2000
        // and 0.01 mm per count, a frame of 2100 comes out as -1 mm, so the frontal trace extends
        // from its origin to one side, where its grid lies.
        Baseline[VerticalSlot] = Data->GetMinimum(1);
        reset();
        skip(Offset);
    }
    const int pace = std::max(0, slowFactor);
    NextStepDue = 0.0;
    // With a pace of 0 the whole trace is drawn here. Otherwise the first point is due at once,
    // and a true result means that more are waiting for the clock.
    if (DrawPoints(dc, pace, 0.0) && pace > 0) {
        PacedDivisor = pace;
    }
}

bool TTScan_XYDataSet::ContinueDisplay(OWL::TDC& dc, double elapsedMs) {
    const int pace = PacedDivisor;
    // Cleared first, so that each way out with false leaves nothing pending; it is set again only
    // while points remain.
    PacedDivisor = 0;
    if (pace <= 0 || !Data) {
        return false;
    }
    if (!DrawPoints(dc, pace, elapsedMs)) {
        return false;
    }
    PacedDivisor = pace;
    return true;
}

bool TTScan_XYDataSet::DrawPoints(OWL::TDC& dc, int pace, double elapsedMs) {
    RawDataFile& data = *Data;
    const int channels = data.NumberOfChannels();
    // A rate of 0 is replaced by 1 to keep the division below defined.
    const double rate = data.SampleRate() > 0 ? data.SampleRate() : 1.0;
    const int step = StepFrames(data.SampleRate());
    const double msPerFrame = 1000.0 / rate;
    auto inFrame = [channels](int slot) { return slot >= 0 && slot < channels; };
    // Without both horizontal channels, or in a quick scan, A/P and lateral stay 0: the horizontal
    // trace remains at its origin and the frontal one becomes a vertical line.
    const bool planar = !QuickScanRecording && inFrame(APSlot) && inFrame(LateralSlot);
    unsigned short frame[MaxChannels];
    // True means the next point is not due yet, false that the samples are used up. A late call
    // draws each point that has fallen due in the meantime, so the trace catches up with the
    // clock.
    for (;;) {
        // The next point's time on the paced clock.
        if (pace > 0 && NextStepDue > elapsedMs) {
            return true;
        }
        if (ReadFrames(channels, step, frame) == 0) {
            return false;
        }
        // The subtraction is reversed compared with the other two channels: a rising vertical
        // count gives a falling value.
        const double vertical = (Baseline[VerticalSlot] - frame[VerticalSlot]) * static_cast<double>(VerticalFactor);
        double ap = 0.0;
        double lateral = 0.0;
        if (planar) {
            ap = (frame[APSlot] - Baseline[APSlot]) * static_cast<double>(APFactor);
            lateral = (frame[LateralSlot] - Baseline[LateralSlot]) * static_cast<double>(LateralFactor);
        }
        // Lateral changes sign here because it serves as this plot's vertical axis; the frontal
        // plot takes it unchanged along its horizontal axis.
        HorizontalPlot->DisplayPoint(dc, ap, -lateral, nullptr);
        FrontalPlot->DisplayPoint(dc, lateral, vertical, nullptr);
        if (pace > 0) {
            // The due time comes from the frame count and not from the previous call, so delays do
            // not add up. A FrameCount of 20 at 500 samples per second is due at 40 ms with pace 1
            // and at 80 ms with pace 2.
            NextStepDue = FrameCount * msPerFrame * pace;
        }
    }
}

// ---------------------------------------------------------------------------
// TTScan_XYGraph

TTScan_XYGraph::TTScan_XYGraph(int x, int y, int axisX, int axisY, int width, int height,
                               RawDataFile* recording, double* magnifications, TColor* colours)
    : TGraph(x, y, axisX, axisY, width, height, magnifications), Recording(recording),
      DataSet(new TTScan_XYDataSet(recording, magnifications, TPoint(axisX, axisY),
                                   TPoint(x + axisX, y + axisY), TPoint(width, height), colours)) {}

TTScan_XYGraph::~TTScan_XYGraph() {
    // The graph owns the data set its constructor made.
    delete DataSet;
}

TDataChannel* TTScan_XYGraph::GetDataChannel(int number) {
    if (number == clyegnvw::kTScanXYFrontal) {
        return DataSet->FrontalPlot;
    }
    if (number == clyegnvw::kTScanXYHorizontal) {
        return DataSet->HorizontalPlot;
    }
    return nullptr;
}

void TTScan_XYGraph::InitializeData(OWL::TDC& dc, bool recompute) {
    DataSet->StartDisplay(dc, recompute);
}

void TTScan_XYGraph::DrawData(OWL::TDC& dc, int quick, int slowFactor) {
    DataSet->Display(dc, quick, slowFactor);
}

bool TTScan_XYGraph::ContinueData(OWL::TDC& dc, double elapsedMs) {
    // Returns false when nothing is pending, which also covers a drawing that was never paced.
    return DataSet->DisplayPending() && DataSet->ContinueDisplay(dc, elapsedMs);
}

bool TTScan_XYGraph::DataPending() const {
    return DataSet->DisplayPending();
}

void TTScan_XYGraph::DrawPlotGrid(OWL::TDC& dc, int x0, int top, double dx, double dy, int columns, int rows) {
    // The finiteness tests are needed besides the comparisons: a NaN passes each "less than" test,
    // and converting a non-finite value to int is undefined.
    if (!std::isfinite(dx) || !std::isfinite(dy) || dx < kMinimumDivision || dy < kMinimumDivision ||
        columns <= 0 || rows <= 0 || columns > kMaximumDivisions || rows > kMaximumDivisions) {
        return;
    }
    const bool paper = IsPrinterDC(dc);
    TColor colour = paper ? CheckColor(GridClr) : GridClr;
    // Each line is a row of dots, five to a division: with dx 20 they are 4 pixels apart, and 6
    // columns take 31 dots. Positions are computed from the index instead of being summed, so
    // truncation never accumulates. Rows run from top towards smaller y.
    for (int k = 0; k <= rows; ++k) {
        const int y = Trunc(top - k * dy);
        for (int i = 0; i <= 5 * columns; ++i) {
            DrawDot(dc, Trunc(x0 + i * dx / 5), y, colour, paper);
        }
    }
    for (int k = 0; k <= columns; ++k) {
        const int x = Trunc(x0 + k * dx);
        for (int i = 0; i <= 5 * rows; ++i) {
            DrawDot(dc, x, Trunc(top - i * dy / 5), colour, paper);
        }
    }
}

void TTScan_XYGraph::DrawGrid(OWL::TDC& dc) {
    if (!Recording) {
        return;
    }
    RawDataFile& data = *Recording;
    const bool paper = IsPrinterDC(dc);
    OWL::TFont regular(FontName(), FontSize() + 2, 0, 0, 0, 400);
    OWL::TFont bold(FontName(), FontSize() + 2, 0, 0, 0, 700);
    const TColor oldText = dc.SetTextColor(paper ? TColor::Black : GridClr);
    const TColor gridColour = paper ? CheckColor(GridClr) : GridClr;
    OWL::TPen pen(gridColour, 1, PS_SOLID);
    OWL::TBrush brush(gridColour);
    dc.SelectObject(pen);
    dc.SelectObject(brush);
    dc.SelectObject(bold);

    auto magnification = [&](int number) {
        const int slot = SlotOf(data, number);
        const int m = slot >= 0 ? data.ChannelMagnification(slot) : 0;
        // An unrecorded channel or a magnification of 0 counts as 1, since the results are used as
        // divisors.
        return m != 0 ? static_cast<double>(m) : 1.0;
    };
    const double magV = magnification(1);
    const double magLat = magnification(3);
    const double magAP = magnification(0);
    auto mm = [&data](int number) { return static_cast<double>(data.GainInMM(number)); };

    const int y = 2 * dc.GetTextExtent("Text").cy;
    int x = 10;
    const std::string format = AppText(5054);
    // Writes a bold label and its value in the regular font, then moves x past both plus a gap of
    // 5, so successive entries line up on one row. String 5054 is the printf format of the value
    // and has to take exactly one double.
    auto entry = [&](unsigned labelId, double value) {
        const std::string label = AppText(labelId) + ":";
        dc.SelectObject(bold);
        dc.TextOut(x, y, label);
        x += dc.GetTextExtent(label).cx;
        dc.SelectObject(regular);
        char text[80];
        std::snprintf(text, sizeof text, format.c_str(), value);
        dc.TextOut(x, y, text);
        x += dc.GetTextExtent(text).cx + 5;
    };
    entry(5012, mm(1) / magV);

    if (TDataChannel* plot = DataSet->HorizontalPlot) {
        const TPoint o = plot->Origin();
        const TPoint size = plot->Extent() - o;
        // Pixels per millimetre times millimetres per division: a scale of 10 with a gain of 4 mm
        // at magnification 2 gives divisions of 20 pixels.
        const double dx = plot->HorizontalScale() * mm(0) / magAP;
        const double dy = plot->VerticalScale() * mm(3) / magLat;
        // Both steps are divisors in the next lines, and a channel without a scale gives 0.
        if (dx > 0.0 && dy > 0.0) {
            const int columns = Trunc(std::fabs(size.x / dx));
            const int rows = Trunc(std::fabs(size.y / dy));
            // The grid is centred on the origin in whole divisions so that a line passes through
            // it. With a size of 225 and 20-pixel divisions there are 11 rows: the grid starts 5
            // divisions beyond the origin, and its 10 drawn rows end 5 divisions on the other
            // side.
            DrawPlotGrid(dc, Trunc(o.x - Trunc(columns / 2) * dx), Trunc(o.y + Trunc(rows / 2) * dy), dx, dy,
                         columns, rows - 1);
        }
    }
    if (TDataChannel* plot = DataSet->FrontalPlot) {
        const TPoint o = plot->Origin();
        const double dx = plot->HorizontalScale() * mm(3) / magLat;
        const double dy = plot->VerticalScale() * mm(1) / magV;
        // Six columns, three on each side of the origin, and seven rows that begin at the origin
        // and run only towards smaller y, matching vertical values measured from their minimum.
        DrawPlotGrid(dc, Trunc(o.x - 3 * dx), o.y, dx, dy, 6, 7);
        entry(5014, mm(3) / magLat);
    }
    // The stock objects go back before the local fonts, brush and pen are destroyed at the end of
    // the function.
    dc.RestoreFont();
    dc.RestoreBrush();
    dc.RestorePen();
    dc.SetTextColor(oldText);
}

void TTScan_XYGraph::Show(OWL::TDC& dc) {
    const bool paper = IsPrinterDC(dc);
    const TColor oldText = dc.GetTextColor();
    const TColor oldBack = dc.GetBkColor();
    // These colours are set for Erase alone and put back straight after it, before the grid and
    // labels choose their own.
    dc.SetBkColor(paper ? TColor::White : BackgroundClr);
    dc.SetTextColor(paper ? TColor::Black : GridClr);
    Erase(dc);
    dc.SetBkColor(oldBack);
    dc.SetTextColor(oldText);
    if (GridOn) {
        DrawGrid(dc);
    }
    {
        // The block limits the font's life: it is taken out of the DC by RestoreFont before its
        // destructor runs. The two blocks below follow the same pattern.
        OWL::TFont bold(FontName(), FontSize(), 0, 0, 0, 700);
        dc.SelectObject(bold);
        DrawLabels(dc);
        DataSet->ShowLabels(dc);
        dc.RestoreFont();
    }
    if (!Recording) {
        return;
    }
    const TColor labelColour = paper ? CheckColor(LabelClr) : LabelClr;
    dc.SetTextColor(labelColour);
    {
        OWL::TFont bold(FontName(), FontSize(), 0, 0, 0, 700);
        dc.SelectObject(bold);
        const char* description = Recording->Description();
        const std::string text = description ? description : "";
        dc.TextOut(0, dc.GetTextExtent(text.empty() ? "X" : text.c_str()).cy, text);
        dc.RestoreFont();
    }
    {
        OWL::TFont regular(FontName(), FontSize() + 4, 0, 0, 0, 400);
        dc.SelectObject(regular);
        const char* date = Recording->Date();
        dc.TextOut(0, GraphHeight, date ? date : "");
        dc.RestoreFont();
    }
    dc.SetTextColor(oldText);
}

// ---------------------------------------------------------------------------
// TTScan_XYView

const OWL::TResponseTable<TTScan_XYView> TTScan_XYView::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {
        OWL::OnCommand(clydocvw::CM_SAVEASIMAGE, &TTScan_XYView::CmSaveAsImage),
        OWL::OnCommand(clyegnvw::CM_TSCANXY_SLOWMOTION, &TTScan_XYView::CmSlowMotion),
        OWL::OnCommand(clyegnvw::CM_XY_SHOWGRID, &TTScan_XYView::CmGrid),
        OWL::OnCommandEnable(clyegnvw::CM_XY_SHOWGRID, &TTScan_XYView::CmEnableGrid),
        OWL::OnCommand(clydocvw::CM_EDITCOPY, &TTScan_XYView::CmCopy),
        OWL::OnCommandEnable(clydocvw::CM_EDITCOPY, &TTScan_XYView::CmEnableCopy),
        OWL::OnViewNotify(vnDataChanged, &TTScan_XYView::VnDataChanged),
        OWL::OnViewNotify(OWL::vnCommit, &TTScan_XYView::VnCommit),
        OWL::OnViewNotify(OWL::vnRevert, &TTScan_XYView::VnRevert),
    }};

TTScan_XYView::TTScan_XYView(TDataDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), Document(&doc) {}

TTScan_XYView::~TTScan_XYView() {
    // The replay callback holds a bare pointer to the graph, so it has to be stopped before the
    // graph is deleted.
    Replay.Stop();
    delete Graph;
}

const char* TTScan_XYView::StaticName() {
    return "TScan XY";
}

const char* TTScan_XYView::GetViewName() {
    return StaticName();
}

void TTScan_XYView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    GetGridSetting();
}

bool TTScan_XYView::CanClose() {
    Replay.Stop();
    // The grid choice is stored only at this point; toggling it changes just the member.
    SaveGridSetting();
    return true;
}

void TTScan_XYView::GetGridSetting() {
    ShowGrid = clydocvw::ReadViewGridSetting(GetViewName(), false);
}

void TTScan_XYView::SaveGridSetting() {
    clydocvw::SaveViewGridSetting(GetViewName(), ShowGrid);
}

// Each removal of the graph while the view lives goes through here, which keeps the stop ahead of
// the delete. Show builds a new graph at the next drawing.
void TTScan_XYView::DropGraph() {
    Replay.Stop();
    delete Graph;
    Graph = nullptr;
}

void TTScan_XYView::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    if (IsIconic()) {
        return;
    }
    OWL::TRect client = GetClientRect();
    SetupDC(dc, client);
    Show(dc);
}

void TTScan_XYView::Show(OWL::TDC& dc) {
    RawDataFile* recording = Document->GetData();
    // Built on first use because its layout needs the client size. Magnifications and size are
    // taken at this moment and stay until DropGraph.
    if (!Graph && recording) {
        double magnifications[16];
        for (int slot = 0; slot < 16; ++slot) {
            magnifications[slot] = Document->Scale(slot);
        }
        const OWL::TRect client = GetClientRect();
        Graph = new TTScan_XYGraph(0, 0, GraphOrigin.x, GraphOrigin.y, client.right, client.bottom, recording,
                                   magnifications, GlobalGraphColors());
    }
    if (!Graph) {
        return;
    }
    // A new drawing of the window replaces a paced one still running.
    if (dc.GetWindow()) {
        Replay.Stop();
    }
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    Graph->Grid(ShowGrid);
    Graph->Show(dc);
    Graph->InitializeData(dc, true);
    // The request lasts for one drawing. CmSlowMotion sets it together with the factor; an
    // ordinary repaint finds it false, resets the factor and draws the entire trace at once.
    if (!RedrawRequested) {
        SlowFactor = 0;
    }
    // Only the window's own drawing is paced; a copy is drawn at once.
    const int pace = dc.GetWindow() ? SlowFactor : 0;
    Graph->DrawData(dc, 0, pace);
    dc.SetBkMode(oldMode);
    RedrawRequested = false;
    // DrawData has already drawn the points due at time 0; only the remainder is left to the
    // replay.
    if (pace > 0 && Graph->DataPending()) {
        TTScan_XYGraph* graph = Graph;
        // Each call gets a DC that has to be set up again with the same mapping and transparent
        // text as in Show. The result tells whether points remain. The captured graph stays valid
        // because DropGraph and the destructor stop the replay first.
        Replay.Start(GetHandle(), [this, graph](OWL::TDC& client, double elapsedMs) {
            OWL::TRect rect = GetClientRect();
            SetupDC(client, rect);
            client.SetBkMode(TRANSPARENT);
            return graph->ContinueData(client, elapsedMs);
        });
    }
}

void TTScan_XYView::EvSize(UINT sizeType, const OWL::TSize& size) {
    if (!clydocvw::PassSize(*this, sizeType, size)) {
        return;
    }
    // An unchanged size keeps the graph, and with it the computed baselines and any replay in
    // progress.
    if (size.cx != ClientRect.right || size.cy != ClientRect.bottom) {
        DropGraph();
        ClientRect = GetClientRect();
        InvalidateRect(ClientRect, false);
    }
}

void TTScan_XYView::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    if (key == VK_ESCAPE) {
        Replay.Stop(); // what is drawn stays
        return;
    }
    // The view has no menu of its own: the context-menu key shows nothing.
    OWL::TWindowView::EvKeyDown(key, repeatCount, flags);
}

void TTScan_XYView::EvRButtonUp(UINT, const OWL::TPoint&) {
    if (Parent) {
        Parent->SendMessage(WM_COMMAND, clydocvw::CM_ADDVIEW, 0);
    }
}

void TTScan_XYView::CmSaveAsImage() {
    SaveAsImage(MdiClientOf(Parent), this, GetViewName());
}

void TTScan_XYView::CmSlowMotion() {
    RedrawRequested = true;
    SlowFactor = 1; // the recorded speed
    // No background erase is requested, since the graph's Show erases the area itself.
    Invalidate(false);
}

void TTScan_XYView::CmGrid() {
    ShowGrid = !ShowGrid;
    if (Graph) {
        // Show passes the setting on again at each drawing; a graph that does not exist yet will
        // receive it there.
        Graph->Grid(ShowGrid);
    }
    Invalidate(true);
}

void TTScan_XYView::CmEnableGrid(OWL::TCommandEnabler& ce) {
    ce.SetCheck(ShowGrid ? OWL::TCommandEnabler::Checked : OWL::TCommandEnabler::Unchecked);
}

void TTScan_XYView::CmCopy() {
    Hourglass(true);
    CopyClientToClipboard(*this);
    Hourglass(false);
}

void TTScan_XYView::CmEnableCopy(OWL::TCommandEnabler& ce) {
    // A graph exists once something has been drawn with a recording present; until then there is
    // nothing to copy.
    ce.Enable(Graph != nullptr);
}

bool TTScan_XYView::VnDataChanged(LPARAM) {
    Invalidate(true);
    return true;
}

// The view holds no edits of its own, so a commit succeeds without storing anything.
bool TTScan_XYView::VnCommit(LPARAM) {
    return true;
}

bool TTScan_XYView::VnRevert(LPARAM) {
    // Reverting only calls for a repaint; the existing graph is kept and drawn again.
    Invalidate(true);
    return true;
}
