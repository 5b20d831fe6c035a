/*
 * Draws the average chewing cycle as three curves against time and prints their values at a cursor
 * time. The graph's constructor takes the mean times from the analysis and hands the cycle time to
 * its data set, which stretches the curves over it. Show lays down the base sweep, then the time
 * axis, the curves and the two time lines. A cycle time that is not positive suppresses ticks,
 * curves and lines alike. ShowMeasurements works apart from Show on its own client DC and
 * remembers the box of its last text so that the next call can erase it.
 */
#include "views/mastication/ACPSweepGraph.h"

#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "docview/GraphSymbol.h"
#include "docview/Statistics.h"
#include "platform/owl/DC.h"
#include "platform/owl/Window.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/ValueText.h"
#include "views/mastication/analysis/Cycle.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using OWL::TColor;
using OWL::TPoint;

namespace {

// The jaw-tracking channels: anteroposterior, vertical and lateral.
constexpr unsigned short kJawChannelMask = (1u << 0) | (1u << 1) | (1u << 3);
constexpr double kMultiplier = 4.0;
// The tick step of the time axis.
constexpr double kTickMs = 25.0;
// Millimetres per band height: a band spans 80 mm of the pattern.
constexpr double kBandPerMm = 0.0125;
// The most ticks an axis draws, however short the step.
constexpr int kMaxTicks = 4000;

const TColor kOpeningLineColour(0, 255, 255);
const TColor kOcclusionLineColour(255, 64, 64);

// NaN and infinity fail along with zero and negatives, so one test keeps unusable cycle times out
// of the divisions.
bool Positive(double value) {
    return std::isfinite(value) && value > 0.0;
}

// A missing series counts as 0 ms; for the cycle time that means nothing timed is drawn.
double MeanOf(const TNumericArray* series) {
    return series ? series->Mean() : 0.0;
}

} // namespace

// ---- Data set --------------------------------------------------------------------------------

TACPSweepDataSet::TACPSweepDataSet(TMasticationDocument* doc, double* scales, TPoint p1, TPoint p2,
                                   TPoint p3, TColor* colors)
    : TSweepDataSet(doc->GetData(), scales, p1, p2, p3, colors, kJawChannelMask, kMultiplier),
      Doc(doc) {}

// Nothing to prepare: Display reads the means from the analysis on every call.
void TACPSweepDataSet::StartDisplay(OWL::TDC&, bool) {}

// Each curve is scaled to its own band: time by band width over cycle time, position by one
// eightieth of the band height per millimetre. In a band 400 pixels wide and 160 high, with an 800
// ms cycle, a mean of 20 mm at 200 ms lands 100 pixels right of the band's origin and 40 below it.
void TACPSweepDataSet::Display(OWL::TDC& dc, int, int) {
    if (!Doc || !Doc->HasACP() || !Positive(CycleTime))
        return;
    const TCycleStats* time = Doc->ACPTime();
    struct Curve {
        int channel;
        const TCycleStats* values;
    };
    const Curve curves[] = {
        {1, Doc->ACPVertical()}, {0, Doc->ACPAntPost()}, {3, Doc->ACPLateral()}};
    for (const Curve& curve : curves) {
        TDataChannel* channel = GetDataChannelFromChannelNumber(curve.channel);
        if (!channel)
            return;
        if (!time || !curve.values)
            continue;
        // The two series may differ in length; only indices present in both are read.
        const int points = std::min(time->NumberOfPoints(), curve.values->NumberOfPoints());
        if (points < 1)
            continue;
        const TPoint o = channel->Origin();
        const TPoint e = channel->Extent();
        const double hx = (e.x - o.x) / CycleTime;
        // Opening (a positive vertical position) runs down the band, as
        // the recording's vertical channel does in the sweep.
        const double vy = -(e.y - o.y) * kBandPerMm;
        OWL::TPen pen(IsPrinterDC(dc) ? CheckColor(channel->PlotColor()) : channel->PlotColor(), 2,
                      PS_SOLID);
        dc.SelectObject(pen);
        for (int i = 0; i < points; ++i) {
            const double t = time->Mean(i);
            const double v = curve.values->Mean(i);
            // A point in mid-curve without a finite mean is left out, and the line joins its
            // neighbours.
            if (!std::isfinite(t) || !std::isfinite(v))
                continue;
            const int x = o.x + static_cast<int>(t * hx);
            const int y = static_cast<int>(o.y + v * vy);
            if (i == 0)
                dc.MoveTo(x, y);
            else
                dc.LineTo(x, y);
        }
        const double first = curve.values->Mean(0);
        if (std::isfinite(first))
            dc.LineTo(e.x, static_cast<int>(o.y + first * vy));
        // The pen lives for one pass of the loop and must leave the DC before it is destroyed.
        dc.RestorePen();
    }
}

// ---- Graph -----------------------------------------------------------------------------------

TACPSweepGraph::TACPSweepGraph(TMasticationDocument* doc, int xPosition, int yPosition, int xOrigin,
                               int yOrigin, int xEnd, int yEnd, double* scales, TColor* colors)
    : TSweepGraph(xPosition, yPosition, xOrigin, yOrigin, xEnd, yEnd, doc->GetData(), scales,
                  colors, kJawChannelMask, kMultiplier),
      Doc(doc), Left(xOrigin), Bottom(yOrigin), Right(xEnd), Top(yEnd) {
    EnableTimeAxisLabel(false);
    // The times are read once, here, and Show does not refresh them. A mean opening of 300 ms and
    // a mean closing of 280 ms put occlusion at 580 ms from the start of the cycle.
    OpeningTime = MeanOf(doc->OpeningTimes());
    OcclusionTime = OpeningTime + MeanOf(doc->ClosingTimes());
    CycleTime = MeanOf(doc->CycleTimes());
    auto dataSet =
        std::make_unique<TACPSweepDataSet>(doc, Scales, TPoint(xPosition, yPosition),
                                           TPoint(xOrigin, yOrigin), TPoint(xEnd, yEnd), colors);
    // Has to precede the move below, which empties the pointer; with its initial cycle time of 0
    // the data set draws nothing.
    dataSet->SetCycleTime(CycleTime);
    SetDataSet(std::move(dataSet));
}

TACPSweepGraph::~TACPSweepGraph() = default;

// One mean cycle fills the width from XOrg to GraphWidth: 400 pixels for 800 ms give 0.5. A result
// of 0 makes DrawTimeTicks and Show leave out the ticks and time lines.
double TACPSweepGraph::PixelsPerMs() const {
    if (!Positive(CycleTime))
        return 0.0;
    return (GraphWidth - XOrg) / CycleTime;
}

void TACPSweepGraph::ShowNoPattern(OWL::TDC& dc) {
    const bool paper = IsPrinterDC(dc);
    Erase(dc);
    OWL::TFont font(FontName(), -std::max(8, std::abs(FontSize())), 0, 0, 0, FontStyle());
    dc.SelectObject(font);
    const TColor oldText = dc.SetTextColor(paper ? CheckColor(LabelClr) : LabelClr);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const std::string note = clychwvw::Module().LoadString(clychwvw::IDS_ACPSUM_NO_PATTERN);
    const OWL::TSize size = dc.GetTextExtent(note);
    // With y growing upward the text hangs down from the given point, so half its height is added:
    // a 20 pixel note in a graph 200 high starts at 110 and ends at 90.
    dc.TextOut(XPos + (GraphWidth - size.cx) / 2, YPos + (GraphHeight + size.cy) / 2, note);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
    dc.RestoreFont();
}

// Positions are computed from k rather than summed, so rounding does not pile up. At 0.5 pixels
// per ms the ticks stand 12.5 pixels apart, and every second one is labelled: 0, 50, 100.
void TACPSweepGraph::DrawTimeTicks(OWL::TDC& dc, double p) {
    const double step = kTickMs * p;
    if (!(step > 0.0))
        return;
    for (int k = 0; k < kMaxTicks; ++k) {
        const double x = Left + k * step;
        // The last tick may fall on the right end itself.
        if (x > Right + 1e-6)
            break;
        const double xs = x + 0.5;
        dc.MoveTo(static_cast<int>(xs), Bottom - 6);
        dc.LineTo(static_cast<int>(xs), Bottom - 1);
        if (k % 2 != 0)
            continue;
        const std::string label = FormatText("% 4d", static_cast<int>(k * kTickMs));
        const OWL::TSize size = dc.GetTextExtent(label);
        int left = static_cast<int>(xs - size.cx / 2);
        // A centred label that would reach the right end is moved to finish one pixel left of its
        // tick.
        if (xs + size.cx / 2 >= Right)
            left = static_cast<int>(xs) - 1 - size.cx;
        dc.TextOut(left, Bottom - 1 - size.cy / 3, label);
    }
}

void TACPSweepGraph::Show(OWL::TDC& dc) {
    if (!Doc || !Doc->HasACP()) {
        ShowNoPattern(dc);
        return;
    }
    TSweepGraph::Show(dc);
    const bool paper = IsPrinterDC(dc);
    const TColor oldBk = dc.SetBkColor(paper ? TColor::White : BackgroundClr);
    OWL::TFont font(FontName(), std::abs(FontSize()) - 2, 0, 0, 0, FontStyle());
    dc.SelectObject(font);
    const TColor axis = paper ? CheckColor(AxisClr) : AxisClr;
    const TColor oldText = dc.SetTextColor(axis);
    OWL::TPen axisPen(axis, 1, PS_SOLID);
    dc.SelectObject(axisPen);
    const int oldMode = dc.SetBkMode(TRANSPARENT);

    const double p = PixelsPerMs();
    const int W = Right - Left;
    const std::string unit = clychwvw::Module().LoadString(clychwvw::IDS_ACPSUM_MS);
    const OWL::TSize unitSize = dc.GetTextExtent(unit);
    dc.TextOut(Left + W - unitSize.cx, unitSize.cy, unit);
    DrawTimeTicks(dc, p);
    dc.RestorePen();

    GetDataSet()->StartDisplay(dc, false);
    GetDataSet()->Display(dc, 0, 0);

    if (p > 0.0) {
        // The transparent background mode set above is still in force and keeps the gaps of the
        // dotted line from being filled.
        OWL::TPen opening(kOpeningLineColour, 1, PS_DOT);
        dc.SelectObject(opening);
        const int xo = static_cast<int>(Left + OpeningTime * p + 0.5);
        dc.MoveTo(xo, Bottom);
        dc.LineTo(xo, Top);
        dc.RestorePen();
        OWL::TPen occlusion(kOcclusionLineColour, 1, PS_SOLID);
        dc.SelectObject(occlusion);
        const int xc = static_cast<int>(Left + OcclusionTime * p + 0.5);
        dc.MoveTo(xc, Bottom);
        dc.LineTo(xc, Top);
        dc.RestorePen();
    }
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBk);
    dc.RestoreFont();
}

// The old readout is erased before the pattern and `ms` are checked, so a call with a non-finite
// time simply clears it.
void TACPSweepGraph::ShowMeasurements(HWND window, double ms) {
    if (!window)
        return;
    OWL::TClientDC dc(window);
    OWL::TRect client;
    ::GetClientRect(window, &client);
    SetupDC(dc, client);

    OWL::TBrush brush(BackgroundClr);
    if (!MeasurementBox.IsEmpty())
        dc.FillRect(MeasurementBox, brush);
    MeasurementBox = OWL::TRect(0, 0, 0, 0);
    if (!Doc || !Doc->HasACP() || !std::isfinite(ms))
        return;

    const TColor oldBk = dc.SetBkColor(BackgroundClr);
    OWL::TFont font(FontName(), -(std::abs(FontSize()) - 2), 0, 0, 0, FW_BOLD);
    dc.SelectObject(font);
    const UINT oldAlign = dc.SetTextAlign(TA_RIGHT);
    const TColor oldText = dc.GetTextColor();

    double vertical = 0.0;
    double antPost = 0.0;
    double lateral = 0.0;
    Doc->GetACPMeasurements(ms, vertical, antPost, lateral);

    TDataChannel* verticalChannel = GetDataChannel(1);
    // With right alignment, x is the edge where the lines end; y moves down by one text height per
    // line.
    TPoint at(client.right - 5,
              (verticalChannel ? verticalChannel->Origin().y : Bottom + (Top - Bottom) / 2) - 20);
    struct Line {
        const char* format;
        double value;
        int channel;
    };
    const Line lines[] = {{"Vert: %4.1f mm", vertical, 1},
                          {" A/P:  %4.1f mm", antPost, 0},
                          {" Lat:  %4.1f mm", lateral, 3}};
    for (const Line& line : lines) {
        const std::string text = FormatValue(line.format, line.value);
        TDataChannel* channel = GetDataChannel(line.channel);
        dc.SetTextColor(channel ? channel->PlotColor() : LabelClr);
        dc.TextOut(at.x, at.y, text);
        const OWL::TSize size = dc.GetTextExtent(text);
        // The smaller y goes first because the text extends downward from at.y in this mapping.
        const OWL::TRect box(at.x - size.cx, at.y - size.cy, at.x, at.y);
        MeasurementBox = MeasurementBox.IsEmpty() ? box : (MeasurementBox | box);
        at.y -= size.cy;
    }
    dc.SetTextColor(oldText);
    dc.SetTextAlign(oldAlign);
    dc.RestoreFont();
    dc.SetBkColor(oldBk);
}
