// The spectra view of a joint-vibration summary: every vibration's spectrum
// in its marker colour peaking at its burst's frequency, the shaded and
// outlined average with two or more vibrations, empty graphs without
// vibrations, the sides swapped after the summary reverses them, the
// vertical axis of 8-bit recordings, Expand Range with the summary's new
// measurements, and a printed page.

#include "tests/docview/core/TestRecordings.h"
#include "tests/views/jva/JVATestSupport.h"
#include "tests/views/jva/SpectraTestSupport.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/FFTGraph.h"
#include "platform/owl/DC.h"
#include "platform/owl/Printer.h"
#include "platform/win/MessageBox.h"
#include "tests/support/PdfPages.h"
#include "views/jva/FrequencyView.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVAViewModule.h"

#include <gtest/gtest.h>

#include <cmath>

using jvatest::Burst;
using jvatest::JVARecordingOptions;
using jvatest::JVATrace;
using spectratest::ColourBounds;
using spectratest::CountColour;

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 400;
constexpr unsigned kWindow = 512;
constexpr unsigned kFirstWindow = 4096;
constexpr unsigned kSecondWindow = 8192;
// Whole bins of a 512-frame window at 4000 Hz (7.8125 Hz a bin).
constexpr double kLowHz = 156.25;  // bin 20
constexpr double kHighHz = 343.75; // bin 44

QRgb Rgb(const OWL::TColor& c) {
    return qRgb(c.Red(), c.Green(), c.Blue());
}

// Two windows with a tone on each joint: the first window low on the left
// and high on the right, the second the other way round; the left tones
// are twice as strong.
JVARecordingOptions TwoWindows() {
    JVARecordingOptions options;
    options.Bursts = {
        Burst{11, kFirstWindow, kWindow, kLowHz, 8000.0},
        Burst{8, kFirstWindow, kWindow, kHighHz, 4000.0},
        Burst{11, kSecondWindow, kWindow, kHighHz, 8000.0},
        Burst{8, kSecondWindow, kWindow, kLowHz, 4000.0},
    };
    return options;
}

class FrequencyViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        mirrorQuery_ = MirrorQuery();
        // Marking here is about spectra, not about the mirror question.
        MirrorQuery(false);
        host_ = std::make_unique<spectratest::HostWindow>(kWidth + 40, kHeight + 40);
        ASSERT_TRUE(host_->Create());
    }
    void TearDown() override {
        host_.reset();
        trace_.reset();
        MirrorQuery(mirrorQuery_);
    }
    // The summary of a recording with the given windows marked, shown in
    // the view.
    TFrequencyView& Open(const JVARecordingOptions& options,
                         std::initializer_list<unsigned> windows) {
        host_ = std::make_unique<spectratest::HostWindow>(kWidth + 40, kHeight + 40);
        EXPECT_TRUE(host_->Create());
        trace_ = std::make_unique<JVATrace>(jvatest::MakeJVARecording(options));
        TJVASummaryDocument& summary = trace_->Summary();
        for (unsigned start : windows)
            EXPECT_NE(summary.MarkWindow(start, kWindow), nullptr) << start;
        view_ = new TFrequencyView(summary, host_.get());
        EXPECT_TRUE(view_->Create());
        view_->MoveWindow(0, 0, kWidth, kHeight, true);
        Repaint();
        return *view_;
    }
    TJVASummaryDocument& Summary() const { return trace_->Summary(); }
    void Repaint() {
        view_->Invalidate(false);
        view_->UpdateWindow();
    }
    QImage Image() const { return *view_->GetBackBuffer(); }
    // The device x of a frequency in the left (0) or right (1) graph, where
    // the spectrum's value of that frequency is drawn.
    int XOf(double hertz, int graph) const {
        const TFFTGraph& g = *view_->GetLeftGraph();
        const double binHz = 4000.0 / kWindow;
        const int n = view_->GetValuesDrawn();
        return graph * (kWidth / 2) + g.XOrigin() +
               static_cast<int>(std::lround(hertz / binHz * g.XRange() / (n - 1)));
    }
    // Where the marker's line is highest within a graph: its bounds.
    QRect LineBounds(int marker, int graph) const {
        const OWL::TColor colour = Summary().GetMark(static_cast<short>(marker))->GetColor();
        return ColourBounds(Image(), Rgb(colour),
                            QRect(graph * (kWidth / 2), 0, kWidth / 2, kHeight));
    }
    // The x of the highest pixel of a marker's line in a graph.
    int PeakX(int marker, int graph) const {
        const QImage image = Image();
        const OWL::TColor colour = Summary().GetMark(static_cast<short>(marker))->GetColor();
        const QRect bounds = LineBounds(marker, graph);
        for (int x = bounds.left(); x <= bounds.right(); ++x)
            if ((image.pixel(x, bounds.top()) & 0xFFFFFF) == (Rgb(colour) & 0xFFFFFF))
                return x;
        return -1;
    }
    // Pixels of the grid colour inside a graph's plot area.
    int GridPixels(int graph) const {
        const TFFTGraph& g = *view_->GetLeftGraph();
        const QRect plot(graph * (kWidth / 2) + g.XOrigin() + 2, kHeight - g.PlotTop() + 2,
                         g.XRange() - 4, g.PlotTop() - g.YOrigin() - 4);
        return CountColour(Image(), Rgb(GetGridColor()), plot);
    }

    bool mirrorQuery_ = true;
    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
    win::MessageBoxRecorder boxes_;
    std::unique_ptr<spectratest::HostWindow> host_;
    std::unique_ptr<JVATrace> trace_;
    TFrequencyView* view_ = nullptr;
};

TEST_F(FrequencyViewTest, EachVibrationPeaksAtItsBurstInItsMarkerColour) {
    TFrequencyView& view = Open(TwoWindows(), {kFirstWindow, kSecondWindow});
    jvatest::SavePng(Image(), "jva-spectra.png");
    ASSERT_NE(view.GetLeftGraph(), nullptr);
    ASSERT_NE(view.GetRightGraph(), nullptr);
    EXPECT_STREQ(view.GetViewName(), "Frequency Spectra");
    // 256 bins up to 2000 Hz, drawn up to 500 Hz.
    EXPECT_EQ(view.GetValuesDrawn(), 64);
    EXPECT_FLOAT_EQ(view.GetFrequencyRange(), 500.0f);
    // Left graph, left joint: window 1 low, window 2 high; the right graph
    // the other way round.
    EXPECT_NEAR(PeakX(0, 0), XOf(kLowHz, 0), 3);
    EXPECT_NEAR(PeakX(1, 0), XOf(kHighHz, 0), 3);
    EXPECT_NEAR(PeakX(0, 1), XOf(kHighHz, 1), 3);
    EXPECT_NEAR(PeakX(1, 1), XOf(kLowHz, 1), 3);
    // One scale for all lines: the strongest tones (left) reach the top of
    // the plot, the right ones, half as strong, about half as high.
    const TFFTGraph& g = *view.GetLeftGraph();
    const int top = kHeight - g.PlotTop();
    const int axis = kHeight - g.YOrigin();
    EXPECT_NEAR(LineBounds(0, 0).top(), top, 3);
    const double rightHeight = axis - LineBounds(0, 1).top();
    EXPECT_NEAR(rightHeight / (axis - top), 0.5, 0.08);
    // The cut-off frequency stands as a line in each graph.
    EXPECT_EQ(g.MarkerFrequency(), Summary().GetCutoffFrequency());
}

TEST_F(FrequencyViewTest, TheAverageIsShadedAndOutlinedOnlyWithTwoOrMoreVibrations) {
    Open(TwoWindows(), {kFirstWindow});
    const int one = GridPixels(0);
    Open(TwoWindows(), {kFirstWindow, kSecondWindow});
    const int two = GridPixels(0);
    // The average's area and its 2-pixel outline.
    EXPECT_GT(two, one + 200) << one << " " << two;
    // The outline peaks where both vibrations do, on the lines' scale:
    // the average of two equal tones reaches half the height.
    const QImage image = Image();
    const TFFTGraph& g = *view_->GetLeftGraph();
    const int x = XOf(kLowHz, 0);
    const int axis = kHeight - g.YOrigin();
    const int top = kHeight - g.PlotTop();
    const int half = axis - (axis - top) / 2;
    EXPECT_GT(CountColour(image, Rgb(GetGridColor()), QRect(x - 3, half - 6, 7, 13)), 0);
}

TEST_F(FrequencyViewTest, WithoutVibrationsTheGraphsAreEmpty) {
    TFrequencyView& view = Open(TwoWindows(), {});
    jvatest::SavePng(Image(), "jva-spectra-empty.png");
    ASSERT_NE(view.GetLeftGraph(), nullptr);
    EXPECT_EQ(view.GetValuesDrawn(), 0);
    EXPECT_DOUBLE_EQ(view.GetCommonScale(), 1.0);
    for (const OWL::TColor& colour : TSummaryDocument::MarkerColors)
        EXPECT_EQ(CountColour(Image(), Rgb(colour), QRect(0, 0, kWidth, kHeight)), 0);
    EXPECT_LT(GridPixels(0), 50);
    EXPECT_LT(GridPixels(1), 50);
}

TEST_F(FrequencyViewTest, ReversedSidesPutTheRightJointInTheLeftGraph) {
    TFrequencyView& view = Open(TwoWindows(), {kFirstWindow, kSecondWindow});
    Summary().ReverseSides(true);
    Summary().NotifyViews(vnDataChanged, 0);
    EXPECT_EQ(view.GetLeftGraph(), nullptr);
    Repaint();
    jvatest::SavePng(Image(), "jva-spectra-reversed.png");
    EXPECT_NEAR(PeakX(0, 0), XOf(kHighHz, 0), 3);
    EXPECT_NEAR(PeakX(0, 1), XOf(kLowHz, 1), 3);
}

TEST_F(FrequencyViewTest, EightBitGainCodesSetTheVerticalAxis) {
    struct Case {
        int width;
        unsigned char gain;
        double fullScale;
    } cases[] = {{16, 32, 100.0}, {8, 0, 100.0}, {8, 16, 50.0}, {8, 32, 20.0}, {8, 48, 10.0}};
    for (const Case& c : cases) {
        JVARecordingOptions options;
        options.Width = c.width;
        options.GainCode = c.gain;
        TFrequencyView& view = Open(options, {});
        EXPECT_DOUBLE_EQ(view.GetVerticalFullScale(), c.fullScale) << c.width << " " << int(c.gain);
        EXPECT_DOUBLE_EQ(view.GetLeftGraph()->YFullScale(), c.fullScale);
    }
}

TEST_F(FrequencyViewTest, ExpandRangeFollowsTheSampleRate) {
    struct Case {
        unsigned short rate;
        bool enabled;
        int expanded; // upper frequency after the command
    } cases[] = {{1000, false, 500}, {2000, true, 1000}, {4000, true, 2000}};
    for (const Case& c : cases) {
        JVARecordingOptions options;
        options.Rate = c.rate;
        TFrequencyView& view = Open(options, {});
        OWL::TCommandEnabler before(clyjvavw::CM_EXPANDRANGE);
        view.DispatchCommandEnable(before);
        EXPECT_EQ(before.GetEnabled(), c.enabled) << c.rate;
        EXPECT_EQ(before.GetCheck(), 0);
        if (!c.enabled)
            continue;
        ASSERT_TRUE(view.DispatchCommand(clyjvavw::CM_EXPANDRANGE));
        EXPECT_EQ(Summary().GetUpperFrequency(), c.expanded);
        OWL::TCommandEnabler after(clyjvavw::CM_EXPANDRANGE);
        view.DispatchCommandEnable(after);
        EXPECT_EQ(after.GetCheck(), 1) << c.rate;
        Repaint();
        EXPECT_FLOAT_EQ(view.GetFrequencyRange(), static_cast<float>(c.expanded));
        ASSERT_TRUE(view.DispatchCommand(clyjvavw::CM_EXPANDRANGE));
        EXPECT_EQ(Summary().GetUpperFrequency(), 500);
    }
}

TEST_F(FrequencyViewTest, ExpandRangeMeasuresTheVibrationsAgain) {
    // An 812.5 Hz tone lies above the normal range (and below the clip
    // frequency): only the expanded range finds its peak and counts it in
    // the integral above the cut-off.
    constexpr double kTone = 812.5; // bin 104
    JVARecordingOptions options;
    options.Bursts = {Burst{11, kFirstWindow, kWindow, kTone, 8000.0},
                      Burst{8, kFirstWindow, kWindow, kTone, 8000.0}};
    TFrequencyView& view = Open(options, {kFirstWindow});
    const TJVARecord& record = *Summary().GetRecord(0);
    const double highBefore = record.GetValue(JVALeftSide, JVAHighIntegral);
    EXPECT_LT(record.GetValue(JVALeftSide, JVAPeakFrequency), 500.0);
    ASSERT_TRUE(view.DispatchCommand(clyjvavw::CM_EXPANDRANGE));
    EXPECT_NEAR(record.GetValue(JVALeftSide, JVAPeakFrequency), kTone, 8.0);
    EXPECT_GT(record.GetValue(JVALeftSide, JVAHighIntegral), 10.0 * highBefore);
    EXPECT_NEAR(Summary().GetMeasurement(JVALeftSide, JVAPeakFrequency), kTone, 8.0);
    // The graphs are built again for the new range.
    EXPECT_EQ(view.GetLeftGraph(), nullptr);
    Repaint();
    jvatest::SavePng(Image(), "jva-spectra-expanded.png");
    EXPECT_EQ(view.GetValuesDrawn(), 256);
    EXPECT_NEAR(PeakX(0, 0), XOf(kTone, 0), 3);
}

TEST_F(FrequencyViewTest, CommandsAskForWhatTheyNeed) {
    TFrequencyView& view = Open(TwoWindows(), {kFirstWindow, kSecondWindow});
    OWL::TCommandEnabler means(clyjvavw::CM_FREQUENCYMEANS);
    view.DispatchCommandEnable(means);
    EXPECT_EQ(means.GetEnabled(), Summary().GetLeftAverage() != nullptr);
    EXPECT_TRUE(means.GetEnabled());
    // Without a mean-frequency template nothing opens.
    EXPECT_TRUE(view.DispatchCommand(clyjvavw::CM_FREQUENCYMEANS));
    OWL::TCommandEnabler copy(24323);
    view.DispatchCommandEnable(copy);
    EXPECT_TRUE(copy.GetEnabled());
}

TEST_F(FrequencyViewTest, APrintedPageShowsBothJoints) {
    TFrequencyView& view = Open(TwoWindows(), {kFirstWindow, kSecondWindow});
    const std::filesystem::path pdf = jvatest::OutputFolder() / "jva-spectra-print.pdf";
    // Printed as the program prints a view: the page's mapping is the
    // printout's, the view paints into it unchanged.
    OWL::TPrinter printer;
    printer.SetOutputFile(pdf.string());
    printer.SetPage(297.0, 210.0, 100);
    OWL::TWindowPrintout printout("Frequency Spectra", &view);
    ASSERT_TRUE(printer.Print(host_.get(), printout));
    const auto pages =
        calytest::RasterisePdf(pdf, 100, jvatest::OutputFolder() / "jva-spectra-print");
    ASSERT_EQ(pages.size(), 1u);
    const QImage& page = pages[0];
    const int half = page.width() / 2;
    // Magenta (the first window) and green (the second) in each half.
    auto ink = [&page](int from, int to, bool magenta) {
        int n = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = from; x < to && x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                const bool match = magenta ? c.red() > 200 && c.blue() > 200 && c.green() < 80
                                           : c.green() > 120 && c.red() < 80 && c.blue() < 80;
                n += match ? 1 : 0;
            }
        return n;
    };
    for (bool magenta : {true, false}) {
        EXPECT_GT(ink(0, half, magenta), 20) << magenta;
        EXPECT_GT(ink(half, page.width(), magenta), 20) << magenta;
    }
    const std::string text = calytest::PdfText(pdf);
    for (const char* expected : {"Left", "Right", "Open and close"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

} // namespace
