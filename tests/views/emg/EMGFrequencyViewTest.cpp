// The EMG frequency view: two spectra side by side on one scale with their
// median lines (pixels of the view's window and of a printed page), nothing
// before the spectra arrive, flat spectra, the smoothed trace that the
// first channel's gain code asks for, the Expand Range command, and the
// graphs rebuilt only by a real size change.

#include "tests/docview/core/TestRecordings.h"
#include "tests/support/PdfPages.h"
#include "tests/views/emg/EmgTestRecordings.h"
#include "tests/views/emg/EmgViewTestSupport.h"

#include "data/ChannelRecord.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/FFTGraph.h"
#include "docview/Spectrum.h"
#include "platform/owl/DC.h"
#include "platform/owl/Printer.h"
#include "views/emg/EMGFrequencyView.h"
#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGSummaryResources.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace clyemgvw;

namespace {

// Feeds synthetic recordings and spectra to a frequency view in a host window and judges the
// outcome mostly by counting pixels of known colours in the view's back buffer. Open stacks
// recording, document, summary and view; SetFFTData hands over the two spectra, and Repaint comes
// before graphs, medians or pixels are read, because the graphs are built while painting. The
// fixture's summary and view pointers belong to the latest Open, which replaces the document
// behind earlier ones.
const QRgb kMagenta = qRgb(255, 0, 255);
const QRgb kMedianGreen = qRgb(0, 160, 0);
constexpr int kWidth = 1000;
constexpr int kHeight = 400;
// Size of the whole transform; the lower 256 bins reach half the sample rate, the rest mirror
// them.
constexpr int kBins = 512;

// A spectrum of 512 bins (1000 samples per second: 1.953 Hz a bin) with a
// peak of the given height at the given frequency.
FFT_Results* Peak(double hertz, double height) {
    // Nothing here deletes the spectrum: the tests pass the raw pointer straight on to SetFFTData.
    auto* spectrum = new FFT_Results(kBins);
    // The centre may fall between bins: 100 Hz gives 51.2, 200 Hz gives 102.4. The divisor 1000
    // assumes that sample rate, so in a recording of 2000 per second the same peak stands at twice
    // the hertz.
    const double centre = hertz * kBins / 1000.0;
    for (int i = 0; i < kBins; ++i)
        spectrum->Values()[i] = height * std::exp(-std::pow((i - centre) / 6.0, 2));
    return spectrum;
}

FFT_Results* Flat() {
    // Every bin is written as zero, so the result does not hang on what the constructor leaves in
    // the values.
    auto* spectrum = new FFT_Results(kBins);
    for (int i = 0; i < kBins; ++i)
        spectrum->Values()[i] = 0.0;
    return spectrum;
}

// An EMG recording with the given gain code on every channel.
std::unique_ptr<RawDataFile> Recording(unsigned char gain, unsigned short rate = 1000) {
    // The size has to cover the 2000 frames of two channels written below; change both together.
    auto recording = std::make_unique<RawDataFile16>(2 * 2 * 2000);
    // Channel numbers 4 and 5 are the ones the tests later name in SetFFTData.
    std::vector<ChannelRecord> records{ChannelRecord(4, gain, 10, "TA-R"), ChannelRecord(5, gain, 10, "TA-L")};
    recording->InitializeSampling(2, records.data(), false);
    recording->SampleRate(rate);
    recording->EnableMusclesA();
    unsigned short frame[2];
    for (unsigned f = 0; f < 2000; ++f) {
        // The samples jump between two levels on each frame. They do not shape the spectra under
        // test, which are passed in separately.
        frame[0] = frame[1] = static_cast<unsigned short>(f % 2 ? 33000 : 32500);
        recording->write_sample(frame, 2);
    }
    // Must follow the loop, since it is given the count of samples written so far.
    recording->CalculateStatistics(recording->SampleCount(), true);
    recording->Description("Spectra test");
    return recording;
}

class EMGFrequencyViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        // The host is 40 pixels larger each way, so that the whole view fits inside it.
        host_ = std::make_unique<emgtest::HostWindow>(kWidth + 40, kHeight + 40);
        ASSERT_TRUE(host_->Create());
    }
    void TearDown() override {
        // The window goes before the document, because the view it parents works on a summary of
        // that document.
        host_.reset();
        data_.reset();
    }
    // Takes over the recording. A second call in one test destroys the former document, so a
    // reference from the earlier call must not be used afterwards.
    TEMGFrequencyView& Open(std::unique_ptr<RawDataFile> recording) {
        data_ = std::make_unique<TDataDocument>();
        data_->AttachData(recording.release());
        summary_ = new TEMGSummaryDocument(data_.get());
        view_ = new TEMGFrequencyView(*summary_, host_.get());
        EXPECT_TRUE(view_->Create());
        // Fixes the size after creation; the column arithmetic of the tests counts on a view
        // exactly kWidth wide.
        view_->MoveWindow(0, 0, kWidth, kHeight, true);
        return *view_;
    }
    // Invalidate only marks the view as stale; UpdateWindow paints it at once, so no message loop
    // has to run before the pixels are read.
    void Repaint() {
        view_->Invalidate(false);
        view_->UpdateWindow();
    }
    QImage Image() const { return *view_->GetBackBuffer(); }
    // Counts over the full height in the columns from left up to, but not including, right.
    int Count(QRgb colour, int left, int right) const {
        const QImage image = Image();
        return emgtest::CountColour(image, colour, QRect(left, 0, right - left, image.height()));
    }
    // The column (device x) holding the most median-line pixels between
    // left and right.
    int MedianColumn(int left, int right) const {
        const QImage image = Image();
        int best = -1;
        int most = 0;
        for (int x = left; x < right; ++x) {
            const int n = emgtest::CountColour(image, kMedianGreen, QRect(x, 0, 1, image.height()));
            // The strict comparison keeps the leftmost of equally filled columns, so a line
            // several pixels wide reports its left edge. Without a green pixel the result stays
            // -1.
            if (n > most) {
                most = n;
                best = x;
            }
        }
        return best;
    }

    // Both scopes are members declared first: they are in force before SetUp runs and end after
    // the document and the host are gone.
    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
    std::unique_ptr<emgtest::HostWindow> host_;
    std::unique_ptr<TDataDocument> data_;
    TEMGSummaryDocument* summary_ = nullptr;
    TEMGFrequencyView* view_ = nullptr;
};

TEST_F(EMGFrequencyViewTest, NothingIsDrawnBeforeTheSpectraArrive) {
    TEMGFrequencyView& view = Open(Recording(0));
    Repaint();
    EXPECT_EQ(view.GetLeftGraph(), nullptr);
    EXPECT_EQ(Count(kMagenta, 0, kWidth), 0);
    // This command depends on the spectra: it is refused here and enabled in the next test, where
    // both have been set.
    OWL::TCommandEnabler copy(24323);
    view.DispatchCommandEnable(copy);
    EXPECT_FALSE(copy.GetEnabled());
    EXPECT_STREQ(view.GetViewName(), "EMG Frequency Spectra");
}

TEST_F(EMGFrequencyViewTest, TwoSpectraSideBySideWithTheirMedians) {
    TEMGFrequencyView& view = Open(Recording(32));
    // The heights differ by a factor of two so that the common scale can be measured further down.
    view.SetFFTData(4, "TA-R", Peak(100, 8.0), 5, "TA-L", Peak(200, 4.0));
    Repaint();
    emgtest::SavePng(Image(), "emg-frequency-view.png");
    ASSERT_NE(view.GetLeftGraph(), nullptr);
    ASSERT_NE(view.GetRightGraph(), nullptr);
    // 500 Hz of 1.953 Hz bins: 256 bins.
    EXPECT_EQ(view.GetBinsShown(), 256);
    // Each peak is symmetric, so half of its sum lies on either side of its centre and the median
    // falls there. The tolerance of 2 Hz is about one bin.
    EXPECT_NEAR(view.GetFirstMedian(), 100, 2);
    EXPECT_NEAR(view.GetSecondMedian(), 200, 2);
    const int half = kWidth / 2;
    EXPECT_GT(Count(kMagenta, 0, half), 100);
    EXPECT_GT(Count(kMagenta, half, kWidth), 100);
    // The median lines stand at their frequencies of each half's axis.
    const TFFTGraph& left = *view.GetLeftGraph();
    const int axis = left.XOrigin();
    // The 500 Hz span the width from the axis to the edge of the half. With an axis at column 50
    // this would be 0.9 pixels per hertz: 100 Hz at column 140 on the left, 200 Hz at 500 + 50 +
    // 180 = 730 on the right.
    const double perHertz = (half - axis) / 500.0;
    EXPECT_NEAR(MedianColumn(0, half), axis + view.GetFirstMedian() * perHertz, 3);
    EXPECT_NEAR(MedianColumn(half, kWidth), half + axis + view.GetSecondMedian() * perHertz, 3);
    // One scale: the right peak (half the height) reaches half as high.
    const QImage image = Image();
    // Finds the first row from the top holding magenta in the given columns, or -1. The mask
    // leaves out the alpha byte.
    auto top = [&image](int from, int to) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = from; x < to; ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (kMagenta & 0xFFFFFF))
                    return y;
        return -1;
    };
    // Rows grow downwards while YOrigin is a distance from the bottom edge, so a height is the
    // baseline row minus the top row of the curve.
    const int bottom = kHeight - left.YOrigin();
    const int leftHeight = bottom - top(0, half);
    const int rightHeight = bottom - top(half, kWidth);
    EXPECT_NEAR(rightHeight, leftHeight / 2.0, 3.0);
    OWL::TCommandEnabler copy(24323);
    view.DispatchCommandEnable(copy);
    EXPECT_TRUE(copy.GetEnabled());
}

// A spectrum of every bin of the transform mirrors itself above half the
// sample rate; the view counts the lower half only, also when the 500 Hz
// range lies above half the rate.
TEST_F(EMGFrequencyViewTest, TheMedianOfAWhiteSpectrumLiesInTheMiddleOfTheLowerHalf) {
    // All 512 bins are equal, the mirrored ones included. At 1000 per second a median over all of
    // them would be near 500 Hz; over the lower 256 it is 250 Hz.
    auto white = [] {
        auto* spectrum = new FFT_Results(kBins);
        for (int i = 0; i < kBins; ++i)
            spectrum->Values()[i] = 1.0;
        return spectrum;
    };
    // The bins shown are those within 500 Hz, capped at half the transform. At 2000 per second a
    // bin is 3.906 Hz, giving 128 bins and a median of 250 Hz; at 250 per second 500 Hz would take
    // 1024 bins, so 256 remain, reaching 125 Hz with the median at 62.5.
    struct Case {
        unsigned short rate;
        int bins;      // bins shown
        double median; // Hz, within two bins
    } cases[] = {
        {250, kBins / 2, 62.5}, {500, kBins / 2, 125}, {800, kBins / 2, 200},
        {1000, kBins / 2, 250}, {2000, kBins / 4, 250},
    };
    for (const Case& c : cases) {
        TEMGFrequencyView& view = Open(Recording(32, c.rate));
        view.SetFFTData(4, "TA-R", white(), 5, "TA-L", white());
        Repaint();
        // The tolerance grows with the bin: two bins are about 1 Hz at a rate of 250 and 7.8 Hz at
        // 2000.
        const double binWidth = static_cast<double>(c.rate) / kBins;
        EXPECT_EQ(view.GetBinsShown(), c.bins) << c.rate;
        EXPECT_NEAR(view.GetFirstMedian(), c.median, 2 * binWidth) << c.rate;
        EXPECT_NEAR(view.GetSecondMedian(), c.median, 2 * binWidth) << c.rate;
    }
}

TEST_F(EMGFrequencyViewTest, FlatSpectraHaveNoMedianLine) {
    TEMGFrequencyView& view = Open(Recording(32));
    view.SetFFTData(4, "TA-R", Flat(), 5, "TA-L", Flat());
    Repaint();
    emgtest::SavePng(Image(), "emg-frequency-flat.png");
    // Zero stands for having no median, and the green count below checks that no line is drawn at
    // 0 Hz for it.
    EXPECT_EQ(view.GetFirstMedian(), 0);
    EXPECT_EQ(view.GetSecondMedian(), 0);
    EXPECT_EQ(Count(kMedianGreen, 0, kWidth), 0);
    EXPECT_GT(Count(kMagenta, 0, kWidth), 100); // the flat lines along the axes
}

TEST_F(EMGFrequencyViewTest, TheFirstChannelsGainCodeAddsTheSmoothedTraceToBothHalves) {
    // The smoothed trace shares its colour with the grid, so a count means something only in
    // comparison with a picture that lacks the trace.
    auto gridPixels = [this](unsigned char gain) {
        TEMGFrequencyView& view = Open(Recording(gain));
        view.SetFFTData(4, "TA-R", Peak(100, 8.0), 5, "TA-L", Peak(200, 8.0));
        Repaint();
        emgtest::SavePng(Image(), "emg-frequency-gain-" + std::to_string(gain) + ".png");
        const QRgb grid = static_cast<QRgb>(GetGridColor());
        return std::pair{Count(grid, 0, kWidth / 2), Count(grid, kWidth / 2, kWidth)};
    };
    // Gain code 32 draws no smoothed trace and supplies the baseline; codes 0 and 16 must each add
    // over 100 pixels per half.
    const auto plain = gridPixels(32);
    for (unsigned char gain : {0, 16}) {
        const auto smoothed = gridPixels(gain);
        EXPECT_GT(smoothed.first, plain.first + 100) << int(gain);
        EXPECT_GT(smoothed.second, plain.second + 100) << int(gain);
    }
}

TEST_F(EMGFrequencyViewTest, ExpandRangeSwitchesBetween500HzAndHalfTheRate) {
    struct Case {
        unsigned short rate;
        bool enabled;
    };
    // Half of 1010 is 505 Hz, a little above 500, yet the command stays disabled; half of 2000 is
    // 1000 Hz and enables it.
    for (const Case c : {Case{1000, false}, Case{1010, false}, Case{2000, true}}) {
        TEMGFrequencyView& view = Open(Recording(32, c.rate));
        OWL::TCommandEnabler ce(CM_EXPANDRANGE);
        view.DispatchCommandEnable(ce);
        EXPECT_EQ(ce.GetEnabled(), c.enabled) << c.rate;
        EXPECT_EQ(ce.GetCheck(), 0);
    }
    TEMGFrequencyView& view = Open(Recording(32, 2000));
    // A window has to be marked before the command runs: the marker count of 1 afterwards shows
    // that it was replaced, not joined by a second.
    summary_->MarkWindow(100, 512);
    view.SetFFTData(4, "TA-R", Peak(100, 8.0), 5, "TA-L", Peak(200, 8.0));
    Repaint();
    const TFFTGraph* before = view.GetLeftGraph();
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(view.DispatchCommand(CM_EXPANDRANGE));
    EXPECT_EQ(summary_->SpectrumRange(), 1000);
    EXPECT_EQ(summary_->NumberOfMarkers(), 1); // re-marked with the new range
    // The command drops the graphs at once; they return with the next Repaint, now scaled to 1000
    // Hz.
    EXPECT_EQ(view.GetLeftGraph(), nullptr);
    OWL::TCommandEnabler ce(CM_EXPANDRANGE);
    view.DispatchCommandEnable(ce);
    EXPECT_EQ(ce.GetCheck(), 1);
    Repaint();
    // 512 bins of 3.9 Hz: the whole 1000 Hz are the 256 bins... but never
    // more bins than the spectrum holds.
    EXPECT_LE(view.GetBinsShown(), kBins);
    EXPECT_DOUBLE_EQ(view.GetLeftGraph()->XFullScale(), 1000.0);
    // The same command switches back, so the range returns to 500 Hz.
    view.DispatchCommand(CM_EXPANDRANGE);
    EXPECT_EQ(summary_->SpectrumRange(), 500);
}

TEST_F(EMGFrequencyViewTest, OnlyARealSizeChangeRebuildsTheGraphs) {
    TEMGFrequencyView& view = Open(Recording(32));
    view.SetFFTData(4, "TA-R", Peak(100, 8.0), 5, "TA-L", Peak(200, 8.0));
    Repaint();
    const TFFTGraph* first = view.GetLeftGraph();
    ASSERT_NE(first, nullptr);
    view.MoveWindow(0, 0, kWidth, kHeight, true);
    Repaint();
    // The same pointer proves that moving to an identical size kept the graph object.
    EXPECT_EQ(view.GetLeftGraph(), first);
    view.MoveWindow(0, 0, kWidth - 200, kHeight, true);
    // Checked before any repaint: the resize itself discards the graphs, and painting rebuilds
    // them for the new width.
    EXPECT_EQ(view.GetLeftGraph(), nullptr);
    Repaint();
    ASSERT_NE(view.GetLeftGraph(), nullptr);
    // At 800 pixels the right half starts at column 400, and nothing may be left from column 810
    // on, where the wider picture used to reach.
    EXPECT_GT(Count(kMagenta, (kWidth - 200) / 2, kWidth - 200), 100);
    EXPECT_EQ(Count(kMagenta, kWidth - 190, kWidth), 0);
    // A notification drops them as well.
    summary_->NotifyViews(101, 0);
    EXPECT_EQ(view.GetLeftGraph(), nullptr);
}

TEST_F(EMGFrequencyViewTest, APrintedPageShowsBothHalves) {
    TEMGFrequencyView& view = Open(Recording(32));
    view.SetFFTData(4, "TA-R", Peak(100, 8.0), 5, "TA-L", Peak(200, 8.0));
    const std::filesystem::path pdf = emgtest::OutputFolder() / "emg-frequency-print.pdf";
    // Printed as the program prints a view: the page's mapping is the
    // printout's, the view paints into it unchanged.
    OWL::TPrinter printer;
    printer.SetOutputFile(pdf.string());
    // A4 in landscape; the page is later rasterised at the same 100.
    printer.SetPage(297.0, 210.0, 100);
    OWL::TWindowPrintout printout("EMG Frequency Spectra", &view);
    ASSERT_TRUE(printer.Print(host_.get(), printout));
    const auto pages = calytest::RasterisePdf(pdf, 100, emgtest::OutputFolder() / "emg-frequency-print");
    ASSERT_EQ(pages.size(), 1u);
    const QImage& page = pages[0];
    const int half = page.width() / 2;
    // Accepts a range of magentas instead of the exact colour, because rasterising the page blends
    // the edges of thin lines.
    auto ink = [&page](int from, int to) {
        int n = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = from; x < to && x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                if (c.red() > 200 && c.blue() > 200 && c.green() < 80)
                    ++n;
            }
        return n;
    };
    EXPECT_GT(ink(0, half), 50);
    EXPECT_GT(ink(half, page.width()), 50);
    // The captions are looked for in the text of the PDF, not in its pixels.
    const std::string text = emgtest::PdfText(pdf);
    EXPECT_NE(text.find("TA-R"), std::string::npos) << text;
    EXPECT_NE(text.find("TA-L"), std::string::npos) << text;
}

} // namespace
