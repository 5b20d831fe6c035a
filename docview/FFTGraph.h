#pragma once

// TFFTGraph: a graph of magnitude spectra for a DC prepared by SetupDC (y
// upward). The x axis runs from 0 to the x full scale (in the units the
// caller gives, normally hertz or bins) with ticks every 100, 50 and 10 and
// labels in hundreds or thousands when plain numbers would not fit; the y
// axis from 0 to the y full scale with a labelled tick at every fifth. A
// title is centred on the top edge, the x-axis title sits in the bottom
// margin, the y-axis title at mid-height on the left. Spectra are drawn as
// lines (DrawChannel, with an optional median line) or filled areas
// (DrawChannelShaded); a marker frequency above 0 draws a dotted line.

#include "docview/Graph.h"
#include "platform/owl/GdiObjects.h"
#include "shared/Export.h"

#include <memory>
#include <string>

class FFT_Results;

namespace OWL {
class TDC;
class TPen;
} // namespace OWL

class CLY_EXPORT TFFTGraph : public TGraph {
public:
    // Position, margins (xOrigin left, yOrigin bottom), right edge and top
    // edge, the 16 scales; the full scales of both axes; the title, the axis
    // titles, a text kept with the graph (not drawn by it) and the marker
    // frequency (0: none).
    TFFTGraph(int x, int y, int xOrigin, int yOrigin, int right, int top, double* scales,
              double xFullScale, double yFullScale, const char* title, const char* xTitle,
              const char* yTitle, const char* text, int markerFrequency);
    ~TFFTGraph() override;

    // The first `count` values as a line across the plot, `fullScale`
    // reaching the plot top, with the caller's pen; the marker line; and,
    // when median > 0, a green median line with "Median: %d". Nothing for a
    // null spectrum; no more values than the spectrum holds.
    void DrawChannel(OWL::TDC& dc, FFT_Results* results, int count, double fullScale,
                     OWL::TPen& pen, double median);
    // The area under the first `count` values filled with the colour, no
    // outline. Nothing for a null spectrum.
    void DrawChannelShaded(OWL::TDC& dc, FFT_Results* results, int count, double fullScale,
                           OWL::TColor colour);
    // Background, grid and axes, the ticks and their labels, the titles.
    void Show(OWL::TDC& dc) override;

    TDataChannel* GetDataChannel(int) override { return nullptr; }
    void DrawData(OWL::TDC&, int, int) override {}
    void InitializeData(OWL::TDC&, bool) override {}

    double XFullScale() const { return XFull; }
    double YFullScale() const { return YFull; }
    int PlotTop() const { return PlotTopEdge; }
    int MarkerFrequency() const { return Marker; }
    const std::string& Text() const { return FourthText; }

protected:
    // The spectrum's points: x step and y scale for `count` values, and the
    // point of value i (non-finite values count as 0).
    double XStep(int count) const;
    double YScale(double fullScale) const;
    OWL::TPoint ValuePoint(int i, double value, double xStep, double yScale) const;
    // The x of a frequency on the axis.
    int FrequencyX(double frequency) const;
    // A vertical line at x from the axis up to the top edge.
    void VerticalLine(OWL::TDC& dc, int x) const;
    void DrawXAxis(OWL::TDC& dc);
    void DrawYAxis(OWL::TDC& dc);

    double XFull;
    double YFull;
    int PlotTopEdge = 0;
    int Marker;
    std::string FourthText;
    std::unique_ptr<OWL::TFont> AxisFont;
    std::unique_ptr<OWL::TFont> LabelFont;
};
