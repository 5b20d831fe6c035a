/*
 * Draws the frame of a spectrum plot and then, on separate calls, the spectra over it as lines or
 * filled areas. The constructor measures the titles on a screen DC to fix the plot top below the
 * main title, and the spectra and the y ticks scale to that top. Show erases the background, so
 * spectra drawn before it are lost. Points are spread evenly over the plot width by their count,
 * while ticks, marker and median are placed by the x full scale; a caller must pass a count that
 * covers the same range for the two to agree.
 */
#include "docview/FFTGraph.h"

#include "docview/DisplaySettings.h"
#include "docview/GraphSymbol.h"
#include "docview/Spectrum.h"
#include "platform/owl/DC.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using OWL::TColor;
using OWL::TPoint;

namespace {

const TColor kMedianGreen(0, 160, 0);

// A drawing coordinate from a computed one: truncated toward zero and kept
// far inside the int range (a huge or non-finite value must not overflow).
int Coordinate(double value) {
    // Must come before the clamp, which passes NaN through; converting NaN to int is undefined.
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(value, -1.0e7, 1.0e7));
}

std::string FormatInt(const char* format, int value) {
    // The longest text made here, "Median: " with an eleven-character negative int, takes 20 bytes
    // with its null.
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

TFFTGraph::TFFTGraph(int x, int y, int xOrigin, int yOrigin, int right, int top, double* scales,
                     double xFullScale, double yFullScale, const char* title, const char* xTitle,
                     const char* yTitle, const char* text, int markerFrequency)
    : TGraph(x, y, xOrigin, yOrigin, right, top, scales), XFull(xFullScale), YFull(yFullScale),
      Marker(markerFrequency), FourthText(text ? text : "") {
    // Taking the magnitude makes the heights below negative for sizes above 3, which asks GDI for
    // character height instead of cell height. A size of 12 gives -9 for the axis font and -11 for
    // the label font.
    const int size = std::abs(FontSize());
    AxisFont = std::make_unique<OWL::TFont>(FontName(), 3 - size, 0, 0, 0, FW_BOLD);
    LabelFont = std::make_unique<OWL::TFont>(FontName(), 1 - size, 0, 0, 0, FW_BOLD);

    OWL::TScreenDC screen;
    screen.SelectObject(*AxisFont);
    auto measure = [&screen](const char* s) { return screen.GetTextExtent(s ? s : ""); };
    const OWL::TSize titleSize = measure(title);
    const OWL::TSize xTitleSize = measure(xTitle);
    const OWL::TSize yTitleSize = measure(yTitle);
    screen.RestoreFont();

    // With y upward the title hangs down from the top edge, so the plot ends one title height
    // lower: top 300 and a title 16 high leave 284. A full-scale value then stays under the title.
    PlotTopEdge = top - titleSize.cy;
    AddSymbol(
        new TGraphLabel((right - xOrigin - titleSize.cx) / 2, top, LabelClr, title ? title : ""));
    AddSymbol(
        new TGraphLabel(right - 4 * xTitleSize.cx, yOrigin / 2, LabelClr, xTitle ? xTitle : ""));
    AddSymbol(new TGraphLabel(2, yOrigin + (PlotTopEdge - yOrigin) / 2 + yTitleSize.cy, LabelClr,
                              yTitle ? yTitle : ""));
}

TFFTGraph::~TFFTGraph() = default;

// ---- Geometry -------------------------------------------------------------------------------

double TFFTGraph::XStep(int count) const {
    // The values have count - 1 gaps between them, so the first falls on XOrg and the last on
    // GraphWidth: 101 values over 500 pixels are 5 apart. A single value gets step 0 instead of a
    // division by zero.
    return count > 1 ? static_cast<double>(GraphWidth - XOrg) / (count - 1) : 0.0;
}

// The full scale must not be zero; both drawing methods check it before calling.
double TFFTGraph::YScale(double fullScale) const {
    return static_cast<double>(PlotTopEdge - YOrg) / fullScale;
}

TPoint TFFTGraph::ValuePoint(int i, double value, double xStep, double yScale) const {
    if (!std::isfinite(value)) {
        value = 0.0;
    }
    return TPoint(Coordinate(i * xStep + XOrg), Coordinate(value * yScale + YOrg));
}

// Divides by XFull, so callers first make sure it is positive and finite. With a full scale of
// 1000 over 500 pixels, 250 lands at XOrg + 125.
int TFFTGraph::FrequencyX(double frequency) const {
    return XOrg + Coordinate(std::floor(frequency / XFull * (GraphWidth - XOrg)));
}

void TFFTGraph::VerticalLine(OWL::TDC& dc, int x) const {
    dc.MoveTo(x, YOrg - 5);
    dc.LineTo(x, GraphHeight);
}

// ---- Spectra --------------------------------------------------------------------------------

void TFFTGraph::DrawChannel(OWL::TDC& dc, FFT_Results* results, int count, double fullScale,
                            OWL::TPen& pen, double median) {
    if (!results) {
        return;
    }
    count = std::min(count, results->Count());
    const bool paper = IsPrinterDC(dc);
    // A spectrum needs a usable scale to be drawn; the lines still are.
    if (count > 0 && fullScale > 0.0 && std::isfinite(fullScale)) {
        const double xStep = XStep(count);
        const double yScale = YScale(fullScale);
        std::vector<TPoint> points;
        points.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            points.push_back(ValuePoint(i, (*results)[i], xStep, yScale));
        }
        // Moves only the x of the first point, which starts the line just clear of the vertical
        // axis at XOrg - 1.
        points.front().x = XOrg + 1;
        dc.SelectObject(pen);
        dc.Polyline(points.data(), count);
        dc.RestorePen();
    }

    // The marker and median depend on the x scale alone, so they are drawn even when the spectrum
    // was skipped for its count or full scale.
    const bool scaled = XFull > 0.0 && std::isfinite(XFull);
    if (Marker > 0 && scaled) {
        OWL::TPen dotted(paper ? CheckColor(GridClr) : GridClr, 1, PS_DOT);
        dc.SelectObject(dotted);
        VerticalLine(dc, FrequencyX(Marker));
        dc.RestorePen();
    }

    if (median > 0.0 && scaled && std::isfinite(median)) {
        OWL::TPen green(kMedianGreen, 1, PS_SOLID);
        dc.SelectObject(green);
        const int x = FrequencyX(median);
        VerticalLine(dc, x);
        dc.RestorePen();

        // Both colours are put back afterwards, because the background set by Show also fills the
        // gaps of a dotted marker line drawn by a later call.
        const TColor oldText = dc.SetTextColor(kMedianGreen);
        const TColor oldBackground = dc.SetBkColor(paper ? TColor::White : BackgroundClr);
        const std::string text = FormatInt("Median: %d", Coordinate(std::floor(median)));
        const OWL::TSize size = dc.GetTextExtent(text);
        const int y = GraphHeight * 7 / 8 - size.cy;
        // The label goes right of the line if it fits before the right edge, otherwise left. With
        // a width of 500 and a text 80 wide, a line at 400 puts it at 403, a line at 450 at 367.
        const int textX = x + size.cx < GraphWidth ? x + 3 : x - size.cx - 3;
        dc.TextOut(textX, y, text);
        dc.SetBkColor(oldBackground);
        dc.SetTextColor(oldText);
    }
}

void TFFTGraph::DrawChannelShaded(OWL::TDC& dc, FFT_Results* results, int count, double fullScale,
                                  TColor colour) {
    if (!results) {
        return;
    }
    count = std::min(count, results->Count());
    // Written as a negated comparison so that a NaN full scale is rejected too.
    if (count < 1 || !(fullScale > 0.0) || !std::isfinite(fullScale)) {
        return;
    }
    const double xStep = XStep(count);
    const double yScale = YScale(fullScale);
    std::vector<POINT> outline;
    outline.reserve(static_cast<std::size_t>(count) + 2);
    // The outline starts on the axis line, below the values, so that the polygon encloses the area
    // down to the axis.
    outline.push_back({XOrg, YOrg - 1});
    for (int i = 0; i < count; ++i) {
        const TPoint p = ValuePoint(i, (*results)[i], xStep, yScale);
        outline.push_back({p.x, p.y});
    }
    outline.push_back({Coordinate(count * xStep + XOrg), YOrg - 1});
    // AutoDelete makes the region object own the GDI handle and free it on leaving the method.
    OWL::TRegion region(
        ::CreatePolygonRgn(outline.data(), static_cast<int>(outline.size()), WINDING),
        OWL::AutoDelete);
    OWL::TBrush brush(colour);
    dc.FillRgn(region, brush);
}

// ---- Frame ----------------------------------------------------------------------------------

void TFFTGraph::Show(OWL::TDC& dc) {
    const bool paper = IsPrinterDC(dc);
    // The text background stays the graph's: labels, and the gaps of the
    // dotted marker line drawn afterwards, take it.
    dc.SetBkColor(paper ? TColor::White : BackgroundClr);
    Erase(dc);
    if (GridOn) {
        DrawGrid(dc);
    }
    if (AxesOn) {
        DrawAxes(dc);
    }

    // The font has to be selected before the axis methods run, since they measure their labels
    // with the DC's current font to choose divisor and positions.
    dc.SelectObject(*AxisFont);
    const TColor axis = paper ? CheckColor(AxisClr) : AxisClr;
    OWL::TPen pen(axis, 1, PS_SOLID);
    dc.SelectObject(pen);
    const TColor oldText = dc.SetTextColor(axis);
    DrawXAxis(dc);
    DrawYAxis(dc);
    dc.SetTextColor(oldText);
    // The pen is a local object and must be out of the DC before it is destroyed.
    dc.RestorePen();
    dc.RestoreFont();

    dc.SelectObject(*LabelFont);
    DrawLabels(dc);
    dc.RestoreFont();
}

void TFFTGraph::DrawXAxis(OWL::TDC& dc) {
    const int range = GraphWidth - XOrg;
    if (!(XFull > 0.0) || !std::isfinite(XFull) || range <= 0) {
        return;
    }
    const float xScale = static_cast<float>(range) / static_cast<float>(XFull);
    int divisor = 1;
    int step = 100;
    OWL::TSize width = dc.GetTextExtent("2000");
    auto printRight = [&](const char* note) {
        width = dc.GetTextExtent(note);
        dc.TextOut(GraphWidth - width.cx, YOrg / 2, note);
    };
    // Estimates whether a label at every hundred fits. With 500 pixels and "2000" 30 wide, a full
    // scale of 1000 needs 11 * 30 = 330 and keeps plain numbers; 2000 needs 21 * 30 = 630 and
    // switches to hundreds.
    if ((std::ceil(XFull * 0.01) + 1) * width.cx >= range) {
        divisor = 100;
        printRight(" x 100");
    }
    // Can succeed only if the test above did, and then uses the width of the note just printed.
    // Ticks and labels now come every 1000 instead of every 100.
    if ((std::ceil(XFull * 0.001) + 1) * width.cx >= range) {
        divisor = 1000;
        step = 1000;
        printRight("x1000");
    }

    // Ticks up to the full scale (bounded, so an absurd scale cannot run
    // the counters past their range).
    const double full = std::min(XFull, 1.0e6);
    for (int v = step; v <= full; v += step) {
        const int x = XOrg + static_cast<int>(v * xScale);
        dc.MoveTo(x, YOrg - 6);
        dc.LineTo(x, YOrg - 1);
        const std::string label = FormatInt("%d", v / divisor);
        const OWL::TSize size = dc.GetTextExtent(label);
        const int left = x - size.cx / 2;
        // A tick exactly at the full scale is drawn, but its centred label would cross the right
        // edge and is left out.
        if (left + size.cx < GraphWidth) {
            dc.TextOut(left, YOrg - 1 - size.cy / 3, label);
        }
    }
    // Starts at 50 because the hundreds already have their longer ticks.
    for (int v = 50; v < full; v += 100) {
        const int x = XOrg + static_cast<int>(v * xScale);
        dc.MoveTo(x, YOrg - 5);
        dc.LineTo(x, YOrg - 1);
    }
    for (int v = 10; v < full; v += 10) {
        const int x = XOrg + static_cast<int>(v * xScale);
        dc.MoveTo(x, YOrg - 3);
        dc.LineTo(x, YOrg - 1);
    }
}

void TFFTGraph::DrawYAxis(OWL::TDC& dc) {
    if (!(YFull > 0.0) || !std::isfinite(YFull)) {
        return;
    }
    const double yScale = static_cast<double>(PlotTopEdge - YOrg) / YFull;
    const float step = static_cast<float>(0.2 * YFull);
    // A tick at every fifth of the full scale; counted rather than summed so
    // rounding cannot lose the top one.
    for (int k = 1; k <= 5; ++k) {
        const float v = step * static_cast<float>(k);
        const int y = YOrg + Coordinate(v * yScale);
        dc.MoveTo(XOrg - 6, y);
        dc.LineTo(XOrg - 1, y);
        // Labels drop the fraction while the ticks keep their exact height: a full scale of 7 is
        // labelled 1, 2, 4, 5 and 7.
        const std::string label = FormatInt("%d", Coordinate(v));
        const OWL::TSize size = dc.GetTextExtent(label);
        // Adding half the text height centres the label on its tick, as y runs upward. A label too
        // wide for the margin starts at 0 instead of off the left side.
        dc.TextOut(std::max(0, XOrg - size.cx - 7), y + size.cy / 2, label);
    }
}
