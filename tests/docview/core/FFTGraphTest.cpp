// The spectrum graph: axes with ticks and scale notes, titles, a spectrum
// as a line and as a filled area, the marker and median lines.

#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"

#include "docview/DisplaySettings.h"
#include "docview/FFTGraph.h"
#include "docview/Spectrum.h"
#include "platform/owl/DC.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace docviewtest;
using OWL::TColor;

namespace {

const TColor kLine(255, 255, 0);
const TColor kShade(0, 0, 160);
const TColor kGreen(0, 160, 0);

constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr int kLeft = 60;   // x origin
constexpr int kBottom = 40; // y origin

class FFTGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtApp();
        OWL::TRect rect = canvas_.Rect();
        SetupDC(canvas_.DC(), rect);
    }

    std::unique_ptr<TFFTGraph> MakeGraph(double xFull, double yFull, int marker,
                                         const char* xTitle = "Hz") {
        return std::make_unique<TFFTGraph>(0, 0, kLeft, kBottom, kWidth, kHeight, nullptr, xFull,
                                           yFull, "Left", xTitle, "%", "a note", marker);
    }

    // A spectrum of `count` bins, each `value`.
    static FFT_Results Flat(int count, double value) {
        FFT_Results spectrum(count);
        for (int i = 0; i < count; ++i) {
            spectrum[i] = value;
        }
        return spectrum;
    }

    // Pixels of colour c in the column x between logical heights y0 and y1.
    int ColumnCount(int x, int y0, int y1, TColor c) const {
        return canvas_.Count(c, QRect(x, kHeight - y1, 1, y1 - y0 + 1));
    }

    Canvas canvas_{kWidth, kHeight, TColor(9, 9, 9)};
    const TColor axis_ = GetGridColor();
    const TColor background_ = GetBackgroundColor();
};

TEST_F(FFTGraphTest, ShowsAxesTicksAndTitles) {
    auto graph = MakeGraph(500.0, 100.0, 0);
    graph->Show(canvas_.DC());
    // The frame is erased and the axes meet at (59, 39).
    EXPECT_EQ(canvas_.AtLogical(300, 200), background_);
    EXPECT_EQ(canvas_.AtLogical(kLeft - 1, 200), axis_);
    EXPECT_EQ(canvas_.AtLogical(300, kBottom - 1), axis_);
    // Major ticks every 100 (1.08 pixels per unit; their labels' cells
    // reach into their lower end), minor at 50, small at 10.
    const double perUnit = (kWidth - kLeft) / 500.0;
    for (int v : {100, 200, 400}) {
        const int x = kLeft + static_cast<int>(v * perUnit);
        EXPECT_GE(ColumnCount(x, kBottom - 6, kBottom - 2, axis_), 3) << v;
        EXPECT_GT(canvas_.CountOther(background_, QRect(x - 15, kHeight - kBottom + 4, 30, 14)), 10)
            << v;
    }
    EXPECT_EQ(ColumnCount(kLeft + static_cast<int>(150 * perUnit), kBottom - 5, kBottom - 2, axis_),
              4);
    EXPECT_EQ(ColumnCount(kLeft + static_cast<int>(30 * perUnit), kBottom - 6, kBottom - 2, axis_),
              2);
    // Y ticks at every fifth of the full scale, up to the plot top.
    const double perPercent = (graph->PlotTop() - kBottom) / 100.0;
    for (int v : {20, 100}) {
        const int y = kBottom + static_cast<int>(v * perPercent);
        EXPECT_EQ(canvas_.AtLogical(kLeft - 4, y), axis_) << v;
    }
    EXPECT_LT(graph->PlotTop(), kHeight);
    // The title is centred on the top edge.
    EXPECT_GT(
        canvas_.CountOther(
            background_, QRect(200, 0, 140, graph->PlotTop() > 0 ? kHeight - graph->PlotTop() : 1)),
        0);
    canvas_.SavePng("fft_graph_axes.png");
}

TEST_F(FFTGraphTest, WideScalesPrintTheirLabelsInHundredsOrThousands) {
    // The note sits right-aligned at the right edge, in the bottom margin.
    struct Case {
        double xFull;
        bool note;
    } cases[] = {{500.0, false}, {5000.0, true}, {50000.0, true}};
    for (const Case& c : cases) {
        Canvas canvas(kWidth, kHeight, TColor(9, 9, 9));
        OWL::TRect rect = canvas.Rect();
        SetupDC(canvas.DC(), rect);
        TFFTGraph graph(0, 0, kLeft, kBottom, kWidth, kHeight, nullptr, c.xFull, 100.0, "", "", "",
                        "", 0);
        graph.Show(canvas.DC());
        const QRect noteArea(kWidth - 30, kHeight - kBottom / 2, 30, kBottom / 2);
        EXPECT_EQ(canvas.CountOther(background_, noteArea) > 0, c.note) << c.xFull;
    }
}

TEST_F(FFTGraphTest, DrawsASpectrumAsLineAndAsFilledArea) {
    auto graph = MakeGraph(500.0, 100.0, 0);
    graph->Show(canvas_.DC());
    FFT_Results spectrum = Flat(64, 50.0);
    graph->DrawChannelShaded(canvas_.DC(), &spectrum, 64, 100.0, kShade);
    OWL::TPen pen(kLine, 1, PS_SOLID);
    graph->DrawChannel(canvas_.DC(), &spectrum, 64, 100.0, pen, 0.0);
    canvas_.SavePng("fft_graph_spectrum.png");

    const int level = kBottom + static_cast<int>(50.0 * (graph->PlotTop() - kBottom) / 100.0);
    // Under the line: the shade; above it: the background; on it: the pen.
    EXPECT_EQ(canvas_.AtLogical(300, level - 20), kShade);
    EXPECT_EQ(canvas_.AtLogical(300, kBottom + 5), kShade);
    EXPECT_EQ(canvas_.AtLogical(300, level + 20), background_);
    EXPECT_EQ(canvas_.AtLogical(300, level), kLine);
    EXPECT_GT(canvas_.Count(kLine, QRect(kLeft + 2, kHeight - level, kWidth - kLeft - 4, 1)),
              kWidth - kLeft - 10);
}

TEST_F(FFTGraphTest, MarkerAndMedianLinesStandAtTheirFrequencies) {
    auto graph = MakeGraph(500.0, 100.0, 300);
    graph->Show(canvas_.DC());
    FFT_Results spectrum = Flat(64, 10.0);
    OWL::TPen pen(kLine, 1, PS_SOLID);
    graph->DrawChannel(canvas_.DC(), &spectrum, 64, 100.0, pen, 120.7);
    canvas_.SavePng("fft_graph_marker_median.png");

    const int markerX = kLeft + 324; // floor(300 / 500 * 540)
    const int medianX = kLeft + 130; // floor(120.7 / 500 * 540)
    // The marker is dotted: some but not all of its column.
    const int dots = ColumnCount(markerX, kBottom + 50, kHeight - 10, axis_);
    EXPECT_GT(dots, 40);
    EXPECT_LT(dots, kHeight - 60 - kBottom);
    EXPECT_GT(ColumnCount(medianX, kBottom + 50, kHeight - 10, kGreen), kHeight - 70 - kBottom);
    // "Median: 120" in green to the right of the line, near 7/8 of the height.
    EXPECT_GT(canvas_.Count(kGreen, QRect(medianX + 3, kHeight / 8, 120, 40)), 20);
    EXPECT_EQ(canvas_.Count(kGreen, QRect(medianX - 100, kHeight / 8, 95, 40)), 0);
}

TEST_F(FFTGraphTest, MissingOrUnusableSpectraDrawNothing) {
    auto graph = MakeGraph(500.0, 100.0, 0);
    graph->Show(canvas_.DC());
    const QImage before = canvas_.Image();
    OWL::TPen pen(kLine, 1, PS_SOLID);
    graph->DrawChannel(canvas_.DC(), nullptr, 64, 100.0, pen, 0.0);
    graph->DrawChannelShaded(canvas_.DC(), nullptr, 64, 100.0, kShade);
    FFT_Results spectrum = Flat(8, 50.0);
    graph->DrawChannelShaded(canvas_.DC(), &spectrum, 8, 0.0, kShade);
    graph->DrawChannel(canvas_.DC(), &spectrum, 8, std::numeric_limits<double>::quiet_NaN(), pen,
                       0.0);
    EXPECT_TRUE(canvas_.Image() == before);

    // More bins asked for than the spectrum has, and values that are not
    // numbers: drawn within the spectrum, no fault.
    spectrum[3] = std::numeric_limits<double>::quiet_NaN();
    spectrum[4] = std::numeric_limits<double>::infinity();
    graph->DrawChannel(canvas_.DC(), &spectrum, 1000, 100.0, pen, 0.0);
    graph->DrawChannelShaded(canvas_.DC(), &spectrum, 1000, 100.0, kShade);
    EXPECT_GT(canvas_.Count(kLine, QRect(0, 0, kWidth, kHeight)), 0);
}

} // namespace
