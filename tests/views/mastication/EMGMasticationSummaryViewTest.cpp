// The EMG mastication summary page on analyses of generated chewing with
// muscles of known relative strength: the table of measures, the bar chart
// of the muscles' shares (pixel probes), the silent-period line, the RMS
// parameters, the page on paper, every row copy, and the pages of an
// analysis without an average, without muscles, with one muscle and with
// silent muscles.

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/support/PdfPages.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/AnalysisViewSupport.h"
#include "tests/views/mastication/MasticationTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/NarrativeView.h"
#include "image/WindowButton.h"
#include "platform/help/Help.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/Menu.h"
#include "platform/owl/Scroller.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/MessageBox.h"
#include "views/mastication/EMGMasticationSummaryView.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/analysis/EMGMasticationDocument.h"
#include "views/mastication/analysis/MasticationDocument.h"
#include "views/mastication/analysis/RMSDocument.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using viewtest::OpenView;
using viewtest::Redraw;
using viewtest::Enabled;
using viewtest::ClipboardText;
using viewtest::PutClipboardText;
using OWL::TColor;
using namespace clychwvw;

// SetUp hands kSummary and kGrid to the display settings. Nothing here sets kPurple or kRed, so
// those two must equal the colours the view itself draws with. The pixel probes compare exactly,
// so a shade that is one step off does not count.
const TColor kSummary(255, 250, 205);
const TColor kGrid(0, 128, 0);
const TColor kPurple(128, 64, 255);
const TColor kRed(255, 0, 0);

// The format must take exactly one double. Padding blanks are kept, because the copied rows are
// compared with them: 1.5 with "%6.3f" gives " 1.500". Text beyond 63 characters is cut by
// snprintf.
std::string Fixed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A value as printed, without the blanks that pad it.
std::string Trimmed(const char* format, double value) {
    // " 12.5" becomes "12.5". A text of blanks alone, or an empty one, is returned as it is, since
    // substr(npos) would throw.
    const std::string text = Fixed(format, value);
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? text : text.substr(first);
}

// The alpha value is dropped, so the result compares directly with the colour constants. The point
// must lie inside the image; CountColour clips its area first, other callers see to it themselves.
TColor At(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return TColor(qRed(p), qGreen(p), qBlue(p));
}

int CountColour(const QImage& image, const TColor& colour, const QRect& area) {
    int n = 0;
    // An area that reaches beyond the image is clipped, and one wholly outside gives an empty
    // rectangle and the count 0. An expectation of 0 therefore holds for a misplaced area too, so
    // check the coordinates when changing such a probe.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += At(image, x, y) == colour ? 1 : 0;
    return n;
}

// Mean and sample standard deviation of a muscle's per-cycle values.
struct MeanSD {
    double mean = 0.0;
    double sd = 0.0;
};
// Works out the statistics apart from the view, as the expected values of its rows. Cycles count
// from 0 here. The values 2, 4 and 6 give the mean 4 and the SD sqrt(8 / 2) = 2. A series without
// cycles gives 0 for both.
MeanSD PerCycle(const TCycleAverage& series) {
    const int n = series.NumberOfCycles();
    MeanSD m;
    for (int c = 0; c < n; ++c)
        m.mean += series.Value(0, c) / n;
    // A single cycle has no sample deviation: n - 1 would be 0 and the quotient nan, so sd stays
    // 0.
    if (n > 1) {
        double sum = 0.0;
        for (int c = 0; c < n; ++c)
            sum += (series.Value(0, c) - m.mean) * (series.Value(0, c) - m.mean);
        m.sd = std::sqrt(sum / (n - 1));
    }
    return m;
}

// How the EMG channels of the generated chewing are changed.
struct Muscles {
    // Labels of the EMG channels 4, 5, ... (empty: all eight, TA-R .. SCM-L;
    // none with `emg` false).
    std::vector<const char*> labels;
    // With false the recording has no EMG channels, and the analysis then lists no muscles.
    bool emg = true;
    // Each channel's swing around its level times this (by channel number).
    std::map<int, double> gains;
    // A channel silent while the jaw closes: its only burst is the clench
    // after contact, so its peak lies after occlusion.
    int lateChannel = 0;
    // Handed to the analysis before the average is computed. A value above every curve leaves all
    // areas 0.
    double threshold = 0.0; // µV
    // With false the average is still asked for, but the analysis ends up without one.
    bool link = true;       // the jaw analysis linked
    bool compute = true;    // the average computed
    int cycles = 12;        // chewing cycles generated
    int maxCycles = 0;      // most cycles averaged (0: the jaw analysis's default)
};

class EMGMasticationSummaryViewTest : public viewtest::ViewTest {
protected:
    // Only the summary template is attached. The narrative template is left out on purpose, as the
    // narrative test first checks the command without it.
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        SetSummaryColor(kSummary);
        SetGridColor(kGrid);
        app_->GetDocManager()->AttachTemplate(summaryTemplate_);
    }

    // Tests may change an analysis after Analysis has cleared its dirty flag, for example by a new
    // title or a late calculation. Each one is cleared again here, before the base fixture closes
    // down, so the documents must still exist at this point.
    void TearDown() override {
        for (TEMGMasticationDocument* doc : analyses_)
            doc->SetDirty(false);
        viewtest::ViewTest::TearDown();
    }

    // The jaw analysis, the RMS trace (100 ms) and the muscles' analysis of
    // twelve generated chewing cycles.
    TEMGMasticationDocument& Analysis(const Muscles& m = {}) {
        // Builds the whole chain in a fixed order: generate the recording, rewrite its EMG
        // samples, wrap it in a document, analyse the jaw, then put the RMS and muscle analyses on
        // top. Each step reads the one before it, so a change to the samples belongs ahead of the
        // first document.
        chewrec::ChewingOptions options;
        options.cycles = m.cycles;
        options.emg = m.emg;
        options.emgLabels = m.labels;
        auto chewing = chewrec::MakeChewingRecording(options);
        RawDataFile& rec = *chewing.recording;
        const int channels = rec.NumberOfChannels();
        for (int s = 0; s < channels; ++s) {
            const int number = rec.GetChannelNumber(s);
            // Only the EMG channels 4 to 11 are rewritten. The jaw channels stay as generated, so
            // the cycles found do not depend on the gains.
            if (number < 4 || number > 11)
                continue;
            const auto gain = m.gains.find(number);
            // A channel missing from the map keeps its generated strength.
            const double factor = gain == m.gains.end() ? 1.0 : gain->second;
            for (unsigned f = 0; f < rec.SampleCount(); ++f) {
                // Samples are interleaved, one value per channel in each frame. With 11 channels,
                // frame 2 of slot 3 lies at 2 * 11 + 3 = 25. The slot s is the position in the
                // frame and not the channel number.
                const unsigned index =
                    f * static_cast<unsigned>(channels) + static_cast<unsigned>(s);
                // 32768 is the resting level of the unsigned 16-bit samples, so the gain scales
                // the distance from it. With gain 3, a sample of 33768 has the swing 1000, which
                // becomes 3000 and is stored as 35768. Gain 0 makes the channel flat.
                double swing = (static_cast<double>(rec[index]) - 32768.0) * factor;
                if (number == m.lateChannel) {
                    for (const chewrec::GeneratedCycle& c : chewing.cycles) {
                        // Flattens the channel from the turning point up to and including the
                        // first sample of occlusion. What is left of the cycle's activity lies
                        // after contact, which puts the peak there.
                        if (f >= c.turningPoint && f < c.occlusionStart + 1)
                            swing = 0.0;
                    }
                }
                // A large gain can leave the 16-bit range: a swing of 10000 times 6 would give
                // 92768, which is held at 65535. Without the clamp the cast would wrap round to an
                // unrelated level.
                rec.replace(index, static_cast<unsigned short>(
                                       std::lround(std::clamp(32768.0 + swing, 0.0, 65535.0))));
            }
        }
        rec.Description("Gum, right side");
        // Comes after the rewriting, so that the statistics describe the changed samples.
        rec.CalculateStatistics(rec.SampleCount(), true);
        // The document takes over the recording here. The reference rec is not used after this,
        // and the loop above needed it before the move.
        auto* recordingDoc = docviewtest::NewTraceDocument(std::move(chewing.recording));
        auto* jaw = new TMasticationDocument(recordingDoc);
        // The limit has to be set before Analyze, which picks the cycles by it.
        if (m.maxCycles > 0)
            jaw->MaxCycles(m.maxCycles);
        jaw->Analyze();
        jaw_ = jaw;
        // The RMS trace is built on the same recording document as the jaw analysis, so the cycle
        // times found there fit the muscle curves.
        auto* rms = new TEMG_RMSDocument(recordingDoc);
        auto* emg = new TEMGMasticationDocument(rms);
        analyses_.push_back(emg);
        // Threshold and link are set first, since CalculateACC works from both.
        emg->RMSThreshold(m.threshold);
        if (m.link)
            emg->SetEGNDoc(jaw);
        if (m.compute)
            emg->CalculateACC();
        // Setting up counts as a change to the document, so a fresh analysis is marked unchanged
        // before a test gets it.
        emg->SetDirty(false);
        // Open shows this one. A second call in the same test replaces it, while the earlier
        // analysis and its views stay open.
        analysis_ = emg;
        return *emg;
    }

    // Analysis must have run before, as analysis_ is null until then. The view belongs to the last
    // analysis made.
    TEMGMasticationSummaryView* Open(int width = 1000, int height = 700) {
        return OpenView<TEMGMasticationSummaryView>(*app_, *analysis_, summaryTemplate_, width, height);
    }

    // Repaints first, so the probes see the current state. The saved PNG is for looking at by eye;
    // the tests use the returned image.
    QImage Screen(TEMGMasticationSummaryView& view, const std::string& png) {
        const QImage image = Redraw(view);
        chewtest::SavePng(image, png);
        return image;
    }

    // A non-null text receives the words of the printed page, which is how the tests read numbers
    // that they cannot read from pixels. The width matters only for pages wider than A4.
    QImage Printout(TEMGMasticationSummaryView& view, const std::string& name, std::string* text = nullptr,
                    double pageWidthMm = 210.0) {
        return chewtest::Printout(view, "ACC Summary", name, text, pageWidthMm);
    }

    // The text of a page printed with this name.
    std::string PrintedText(TEMGMasticationSummaryView& view, const std::string& name,
                            double pageWidthMm = 210.0) {
        std::string text;
        Printout(view, name, &text, pageWidthMm);
        return text;
    }

    using SummaryTemplate = OWL::TDocTemplateT<TEMGMasticationDocument, TEMGMasticationSummaryView>;
    SummaryTemplate summaryTemplate_{"ACC Summary", "ACCSUM", nullptr, nullptr, OWL::dtHidden};
    // A member so that it outlives its attachment; the narrative test attaches it halfway through.
    OWL::TDocTemplateT<TEMGMasticationDocument, TNarrativeView> narrativeTemplate_{
        "EMG Mastication Narrative", "EMGCHWNAR", nullptr, nullptr, OWL::dtHidden};
    TEMGMasticationDocument* analysis_ = nullptr;
    TMasticationDocument* jaw_ = nullptr; // the jaw analysis of the last Analysis
    // Every analysis of the test, for TearDown. The pointers do not own the documents.
    std::vector<TEMGMasticationDocument*> analyses_;
    win::MessageBoxRecorder boxes_;
};

// The eight commands that need an average. CM_ACCSUM_COPYLABELS is missing because the labels can
// be copied without one.
constexpr UINT kValueCopies[] = {CM_ACCSUM_COPYAREAS,       CM_ACCSUM_COPYSDS,
                                 CM_ACCSUM_COPYCVS,         CM_ACCSUM_COPYPEAKS,
                                 CM_ACCSUM_COPYPEAKSDS,     CM_ACCSUM_COPYPEAKTIMES,
                                 CM_ACCSUM_COPYRISINGTIMES, CM_ACCSUM_COPYPEAKTOCLOSE};

TEST_F(EMGMasticationSummaryViewTest, ThePageListsEachMusclesMeasuresAndTheRMSParameters) {
    Muscles m;
    m.threshold = 2.5;
    TEMGMasticationDocument& doc = Analysis(m);
    ASSERT_TRUE(doc.HasACC());
    ASSERT_EQ(doc.NumberOfMuscles(), 8);
    TEMGMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    Screen(*view, "acc-summary.png");
    const std::string text = PrintedText(*view, "acc-summary-values");

    std::string cycles;
    // GetACCCycle counts from 1, unlike the muscle index. The numbers are joined as the page
    // prints them, such as "3,4,7" without blanks.
    for (int n = 1; n <= doc.NumberOfACCCycles(); ++n)
        cycles +=
            (n > 1 ? "," : "") + std::to_string(doc.GetACCCycle(static_cast<unsigned>(n)).Number());
    // The micro sign is written as its two UTF-8 bytes. The hex escape ends at the V because that
    // is no hex digit; a letter from A to F there would be swallowed by the escape.
    std::vector<std::string> expected = {"Gum, right side",
                                         "Selected Cycles:",
                                         cycles,
                                         "Mean Area (\xC2\xB5V-S)",
                                         "Peak to Occl. Time (ms)",
                                         "RMS Time Constant (ms) 100",
                                         "RMS Threshold (\xC2\xB5V) 2.5",
                                         std::to_string(doc.MeanCycleLength())};
    // The printed columns are padded, so the expected values are trimmed. The formats have to be
    // the view's own, since one decimal more or less would no longer be found.
    for (int i = 0; i < doc.NumberOfMuscles(); ++i) {
        expected.push_back(doc.ChannelLabel(i));
        expected.push_back(Trimmed("%5.1f", doc.MeanArea(i)));
        expected.push_back(Trimmed("%5.2f", doc.SDArea(i)));
        expected.push_back(Trimmed("%6.2f", doc.CV(i)));
        expected.push_back(Trimmed("%5.1f", doc.PeakAmplitude(i)));
        // The SD of the peak comes from the per-cycle values, while the amplitude above it is
        // asked of the analysis itself.
        expected.push_back(Trimmed("%5.1f", PerCycle(doc.GetACC(i)->PeakAmplitude()).sd));
        expected.push_back(std::to_string(doc.TimeToPeak(i)));
        expected.push_back(std::to_string(doc.TimeToHalfPeak(i)));
        expected.push_back(std::to_string(doc.PeakToOcclusionTime(i)));
    }
    // A value counts wherever it stands on the page. This shows that nothing is left out, not that
    // it stands in the right column.
    for (const std::string& e : expected)
        EXPECT_NE(text.find(e), std::string::npos) << e << "\n" << text;
    // The muscle order: channels 8, 9, 4, 5, 6, 7, 10, 11 as the analysis
    // has them, across the page.
    EXPECT_LT(text.find("DA-R"), text.find("DA-L"));
    // A missing label would give npos, the largest position, and could pass as the right-hand
    // side. The loop above has already checked that each label is there.
    EXPECT_LT(text.find("DA-L"), text.find("TA-R"));
    EXPECT_LT(text.find("TA-R"), text.find("SCM-L"));
    // A division without data would show up as this word.
    EXPECT_EQ(text.find("nan"), std::string::npos);
}

TEST_F(EMGMasticationSummaryViewTest, TheBarsShowEachMusclesShareOfTheElevatorMusclesArea) {
    // Elevators TA-R, TA-L, MM-R, MM-L at 3 : 1 : 4 : 2; the others relative
    // to the elevators' total, SCM-L beyond half of it.
    Muscles m;
    // Keys are channel numbers. The elevators 4 to 7 add up to 10, so their shares come to about
    // 0.3, 0.1, 0.4 and 0.2. Channel 11 with 6 comes to about 0.6; it alone passes one half and so
    // reaches the chart's top.
    m.gains = {{4, 3.0}, {5, 1.0}, {6, 4.0}, {7, 2.0}, {8, 2.5}, {9, 1.5}, {10, 0.5}, {11, 6.0}};
    TEMGMasticationDocument& doc = Analysis(m);
    ASSERT_TRUE(doc.HasACC());
    TEMGMasticationSummaryView* view = Open(1100, 760);
    ASSERT_NE(view, nullptr);
    const QImage image = Screen(*view, "acc-summary-bars.png");
    const auto& bars = view->Bars();
    ASSERT_EQ(static_cast<int>(bars.size()), doc.NumberOfMuscles());

    double total = 0.0;
    std::vector<bool> elevator;
    for (int i = 0; i < doc.NumberOfMuscles(); ++i) {
        const std::string label = doc.ChannelLabel(i);
        elevator.push_back(label == "TA-R" || label == "TA-L" || label == "MM-R" ||
                           label == "MM-L");
        // Only the elevators make up the total. The other muscles are measured against it without
        // being part of it, so all the shares together come to more than 1.
        if (elevator.back())
            total += doc.MeanArea(i);
    }
    ASSERT_GT(total, 0.0);

    // A bar's height as the picture shows it: its left outline, from the
    // base up.
    auto drawnHeight = [&image](const OWL::TRect& r, const TColor& c) {
        // Starts at the lowest row inside the rectangle, whose bottom is exclusive, and climbs
        // while the next pixel has the outline's colour. With bottom 500 and the line reaching row
        // 420 the result is 80. The lowest pixel itself is not tested, so the result is at least
        // 1.
        int top = r.bottom - 1;
        while (top > 0 && At(image, r.left, top - 1) == c)
            --top;
        return r.bottom - top;
    };
    // All bars must stand on this one line.
    const int base = bars.front().Rect.bottom;
    int chartHeight = 0; // the height of a bar beyond half the total: the chart's
    std::vector<double> shares;
    for (int i = 0; i < doc.NumberOfMuscles(); ++i) {
        const double share = doc.MeanArea(i) / total;
        shares.push_back(share);
        const auto& bar = bars[static_cast<std::size_t>(i)];
        const TColor outline = elevator[static_cast<std::size_t>(i)] ? kGrid : kPurple;
        EXPECT_EQ(bar.Rect.bottom, base) << i;
        EXPECT_EQ(bar.Elevator, elevator[static_cast<std::size_t>(i)]) << i;
        // Rounds to the nearest whole number by adding one half and cutting: a share of 0.304
        // gives 30 and one of 0.306 gives 31.
        EXPECT_EQ(bar.Percent, static_cast<int>(share * 100.0 + 0.5)) << i;
        // The outline's colour on both sides halfway up, the page's inside.
        const int middle = (bar.Rect.top + bar.Rect.bottom) / 2;
        EXPECT_EQ(At(image, bar.Rect.left, middle), outline) << i;
        EXPECT_EQ(At(image, bar.Rect.right - 1, middle), outline) << i;
        // Low bars are skipped, as they leave little free space inside the outline to probe.
        if (bar.Rect.Height() > 40) {
            EXPECT_EQ(At(image, (bar.Rect.left + bar.Rect.right) / 2, bar.Rect.top + 3), kSummary)
                << i;
        }
        // A bar beyond one half is cut off at the top of the chart, so its drawn height is the
        // full scale for the others.
        if (share > 0.5)
            chartHeight = drawnHeight(bar.Rect, outline);
    }
    // Fails as well when no share passed one half and the height stayed 0, which would make the
    // comparisons below meaningless.
    ASSERT_GT(chartHeight, 50);
    // A second pass, because the full height is known only after all bars have been seen.
    for (int i = 0; i < doc.NumberOfMuscles(); ++i) {
        const auto& bar = bars[static_cast<std::size_t>(i)];
        const TColor outline = elevator[static_cast<std::size_t>(i)] ? kGrid : kPurple;
        // Half of the total fills the chart. A share of 0.4 is drawn at 0.8 of the height, while
        // 0.6 would be 1.2 and is held at 1. Two pixels are allowed for rounding.
        const double expected =
            std::min(1.0, 2.0 * shares[static_cast<std::size_t>(i)]) * chartHeight;
        EXPECT_NEAR(drawnHeight(bar.Rect, outline), expected, 2.0) << doc.ChannelLabel(i);
        // Nothing of the chart above its top.
        EXPECT_EQ(CountColour(image, outline,
                              QRect(bar.Rect.left, base - chartHeight - 30, bar.Rect.Width(), 28)),
                  0)
            << doc.ChannelLabel(i);
    }
    // The percentages under the bars' tops, the labels under the chart.
    const std::string text = PrintedText(*view, "acc-summary-bars");
    for (const auto& bar : bars)
        EXPECT_NE(text.find(std::to_string(bar.Percent) + "%"), std::string::npos) << text;
}

TEST_F(EMGMasticationSummaryViewTest, APeakAfterOcclusionIsDrawnInRed) {
    Muscles m;
    m.lateChannel = 10; // SCM-R
    TEMGMasticationDocument& doc = Analysis(m);
    ASSERT_TRUE(doc.HasACC());
    // The column is looked up by channel number, because the analysis orders the muscles
    // differently from the channels.
    int late = -1;
    for (int i = 0; i < doc.NumberOfMuscles(); ++i) {
        if (doc.ChannelNumber(i) == 10)
            late = i;
        else
            ASSERT_GE(doc.PeakToOcclusionTime(i), 0) << doc.ChannelLabel(i);
    }
    ASSERT_GE(late, 0);
    // The time runs from peak to occlusion, so a peak after contact makes it negative. The other
    // muscles were required to be 0 or more, which leaves one value that may be red.
    ASSERT_LT(doc.PeakToOcclusionTime(late), 0);
    TEMGMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    const QImage image = Screen(*view, "acc-summary-late-peak.png");
    // Red ink only in the late muscle's column, above the chart.
    const auto& bars = view->Bars();
    ASSERT_EQ(static_cast<int>(bars.size()), doc.NumberOfMuscles());
    int inColumn = 0;
    int elsewhere = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (At(image, x, y) != kRed)
                continue;
            const auto& r = bars[static_cast<std::size_t>(late)].Rect;
            // The numbers may begin a little left of the bar, hence the 12 pixels. Everything from
            // the bars' base downwards counts as elsewhere.
            if (x >= r.left - 12 && x <= r.right && y < r.bottom)
                ++inColumn;
            else
                ++elsewhere;
        }
    }
    // A few pixels are enough to show that a number was drawn; the exact count depends on the
    // font.
    EXPECT_GT(inColumn, 5);
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(EMGMasticationSummaryViewTest, EveryRowCopiesOneValuePerMuscleWithTabsBetween) {
    Muscles m;
    // Two muscles are enough to check the separator: one tab between the values and none at the
    // end.
    m.labels = {"TA-R", "TA-L"};
    TEMGMasticationDocument& doc = Analysis(m);
    ASSERT_TRUE(doc.HasACC());
    ASSERT_EQ(doc.NumberOfMuscles(), 2);
    TEMGMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    const TACC& a = *doc.GetACC(0);
    const TACC& b = *doc.GetACC(1);
    // The command with the expected text for each of the two muscles, padding included.
    struct Row {
        UINT command;
        std::string first;
        std::string second;
    };
    const std::vector<Row> rows = {
        {CM_ACCSUM_COPYLABELS, "TA-R", "TA-L"},
        {CM_ACCSUM_COPYAREAS, Fixed("%6.3f", doc.MeanArea(0)), Fixed("%6.3f", doc.MeanArea(1))},
        {CM_ACCSUM_COPYSDS, Fixed("%6.3f", doc.SDArea(0)), Fixed("%6.3f", doc.SDArea(1))},
        {CM_ACCSUM_COPYCVS, Fixed("%6.3f", doc.CV(0)), Fixed("%6.3f", doc.CV(1))},
        // Means of the per-cycle values, not the mean curve's.
        {CM_ACCSUM_COPYPEAKS, Fixed("%5.1f", PerCycle(a.PeakAmplitude()).mean),
         Fixed("%5.1f", PerCycle(b.PeakAmplitude()).mean)},
        {CM_ACCSUM_COPYPEAKSDS, Fixed("%5.1f", PerCycle(a.PeakAmplitude()).sd),
         Fixed("%5.1f", PerCycle(b.PeakAmplitude()).sd)},
        {CM_ACCSUM_COPYPEAKTIMES, Fixed("%4.f", PerCycle(a.PeakTime()).mean),
         Fixed("%4.f", PerCycle(b.PeakTime()).mean)},
        {CM_ACCSUM_COPYRISINGTIMES, Fixed("%4.f", PerCycle(a.HalfPeakTime()).mean),
         Fixed("%4.f", PerCycle(b.HalfPeakTime()).mean)},
        {CM_ACCSUM_COPYPEAKTOCLOSE, std::to_string(doc.PeakToOcclusionTime(0)),
         std::to_string(doc.PeakToOcclusionTime(1))},
    };
    for (const Row& row : rows) {
        // Overwrites the last row's text, so a command that copies nothing cannot pass on an
        // earlier result.
        PutClipboardText("before");
        EXPECT_TRUE(Enabled(*view, row.command)) << row.command;
        view->SendMessage(WM_COMMAND, row.command, 0);
        EXPECT_EQ(ClipboardText(), row.first + "\t" + row.second) << row.command;
    }
    // The per-cycle peak time is not the mean curve's time to peak.
    EXPECT_NE(Fixed("%4.f", PerCycle(a.PeakTime()).mean), Fixed("%4.f", doc.TimeToPeak(0)));
}

TEST_F(EMGMasticationSummaryViewTest, WithoutAnAverageThePageShowsItsLabelsAndCopiesNoValues) {
    struct Case {
        const char* name;
        Muscles muscles;
    };
    Muscles notComputed;
    notComputed.compute = false;
    Muscles notLinked;
    notLinked.link = false;
    for (const Case& c : {Case{"not-computed", notComputed}, Case{"not-linked", notLinked}}) {
        TEMGMasticationDocument& doc = Analysis(c.muscles);
        ASSERT_FALSE(doc.HasACC()) << c.name;
        TEMGMasticationSummaryView* view = Open();
        ASSERT_NE(view, nullptr);
        const QImage image = Screen(*view, std::string("acc-summary-") + c.name + ".png");
        EXPECT_TRUE(view->Bars().empty());
        // With neither outline colour anywhere on the page, no bar is drawn at all, not even an
        // empty one.
        EXPECT_EQ(CountColour(image, kGrid, image.rect()), 0) << c.name;
        EXPECT_EQ(CountColour(image, kPurple, image.rect()), 0) << c.name;
        const std::string text = PrintedText(*view, std::string("acc-summary-") + c.name);
        for (const char* e :
             {"Gum, right side", "Selected Cycles:", "TA-R", "Time to 50% Peak (ms)",
              "Mean Cycle Length (ms)", "No average chewing cycle"})
            EXPECT_NE(text.find(e), std::string::npos) << c.name << ": " << e << "\n" << text;
        EXPECT_EQ(text.find("RMS Time Constant"), std::string::npos) << c.name;
        // The first percent sign on the page must be the one in the row name "50% Peak", two
        // characters after its start. A percentage printed ahead of it would move the first match.
        EXPECT_EQ(text.find("%"), text.find("50% Peak") + 2) << c.name << " no percentages";

        // The values' copies are off and leave the clipboard alone; the
        // labels are there to copy.
        PutClipboardText("kept");
        for (UINT id : kValueCopies) {
            // The command is sent although it is disabled, so the handler itself must refuse too.
            // A menu alone would never send it.
            EXPECT_FALSE(Enabled(*view, id)) << c.name << " " << id;
            view->SendMessage(WM_COMMAND, id, 0);
            EXPECT_EQ(ClipboardText(), "kept") << c.name << " " << id;
        }
        EXPECT_TRUE(Enabled(*view, CM_ACCSUM_COPYLABELS));
        view->SendMessage(WM_COMMAND, CM_ACCSUM_COPYLABELS, 0);
        // rfind with position 0 can match only at the start, so this asks whether the text begins
        // with these labels, in the analysis's order and not by channel number.
        EXPECT_EQ(ClipboardText().rfind("DA-R\tDA-L\tTA-R\tTA-L\tMM-R", 0), 0u) << ClipboardText();

        // Linked and computed later: the analysis tells the page, which
        // then shows the values and the chart.
        if (!c.muscles.link)
            doc.SetEGNDoc(jaw_);
        doc.CalculateACC();
        ASSERT_TRUE(doc.HasACC()) << c.name;
        // The bars are read after a repaint, since the view was last drawn without an average.
        Repaint(*view);
        EXPECT_EQ(static_cast<int>(view->Bars().size()), doc.NumberOfMuscles()) << c.name;
        EXPECT_TRUE(Enabled(*view, CM_ACCSUM_COPYAREAS)) << c.name;
    }
}

TEST_F(EMGMasticationSummaryViewTest, PagesOfFewOrSilentMusclesShowNoNumberThatIsNone) {
    struct Case {
        const char* name;
        Muscles muscles;
        int bars; // bars drawn
    };
    Muscles none;
    none.emg = false;
    Muscles one;
    one.labels = {"MM-R"};
    Muscles silent; // every muscle without a swing: all areas 0
    // Gain 0 flattens each channel to its resting level. The total to divide by becomes 0, so no
    // bar can be sized.
    silent.gains = {{4, 0.0}, {5, 0.0}, {6, 0.0},  {7, 0.0},
                    {8, 0.0}, {9, 0.0}, {10, 0.0}, {11, 0.0}};
    Muscles aboveEverything; // a threshold over every curve: areas 0, no CV
    aboveEverything.threshold = 1.0e9;
    Muscles noElevators; // areas, but no elevator muscle to share them
    noElevators.labels = {"DA-R", "DA-L"};
    for (const Case& c :
         {Case{"no-muscles", none, 0}, Case{"one-muscle", one, 1},
          Case{"silent-muscles", silent, 0}, Case{"above-threshold", aboveEverything, 0},
          Case{"no-elevators", noElevators, 0}}) {
        TEMGMasticationDocument& doc = Analysis(c.muscles);
        TEMGMasticationSummaryView* view = Open();
        ASSERT_NE(view, nullptr);
        const QImage image = Screen(*view, std::string("acc-summary-") + c.name + ".png");
        // No bars appear when the elevators' total is 0 or when there is no elevator at all, even
        // though the muscles themselves are listed.
        EXPECT_EQ(static_cast<int>(view->Bars().size()), c.bars) << c.name;
        const std::string text = PrintedText(*view, std::string("acc-summary-") + c.name);
        EXPECT_NE(text.find("Mean Area"), std::string::npos) << c.name;
        // The words of a division by zero, and "--", which a doubled sign or a dash in place of a
        // number would leave. No label on the page may contain one of them.
        for (const char* bad : {"nan", "inf", "--"})
            EXPECT_EQ(text.find(bad), std::string::npos) << c.name << ": " << bad << "\n" << text;
        if (c.bars == 1) {
            // A single elevator muscle holds the whole area: its bar stops at
            // the chart's top, however tall its share would make it.
            const auto& bar = view->Bars().front();
            EXPECT_EQ(bar.Percent, 100);
            EXPECT_EQ(At(image, bar.Rect.left, (bar.Rect.top + bar.Rect.bottom) / 2), kGrid);
            // Takes in the full width above the bar. The share of 1 would be drawn at twice the
            // chart's height if it were not held at the top.
            EXPECT_EQ(CountColour(image, kGrid, QRect(0, 0, image.width(), bar.Rect.top)), 0);
        }
        if (doc.NumberOfMuscles() == 0) {
            // Nothing to copy: the clipboard stays as it was.
            PutClipboardText("kept");
            EXPECT_FALSE(Enabled(*view, CM_ACCSUM_COPYLABELS));
            view->SendMessage(WM_COMMAND, CM_ACCSUM_COPYLABELS, 0);
            EXPECT_EQ(ClipboardText(), "kept");
        }
    }
}

TEST_F(EMGMasticationSummaryViewTest, TheSilentPeriodLineCountsTheAveragedCyclesWithOne) {
    TEMGMasticationDocument& doc = Analysis();
    ASSERT_TRUE(doc.HasACC());
    // Needed so that the line is tested with a real count and not with 0.
    ASSERT_GT(doc.NumberOfSilentPeriods(), 0);
    TEMGMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    const std::string line = std::to_string(doc.NumberOfSilentPeriods()) + " of " +
                             std::to_string(doc.NumberOfACCCycles()) +
                             " cycles have silent periods";
    EXPECT_NE(PrintedText(*view, "acc-summary-silent").find(line), std::string::npos) << line;

    // Without both sides' elevator muscles there is none, and no line.
    Muscles oneSide;
    oneSide.labels = {"TA-R", "TA-L"};
    // Replaces analysis_, so the next Open shows this one. The first view stays open beside it.
    TEMGMasticationDocument& other = Analysis(oneSide);
    ASSERT_TRUE(other.HasACC());
    ASSERT_EQ(other.NumberOfSilentPeriods(), 0);
    TEMGMasticationSummaryView* second = Open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(PrintedText(*second, "acc-summary-no-silent").find("silent periods"),
              std::string::npos);
}

TEST_F(EMGMasticationSummaryViewTest, OnPaperThePageIsWhiteAndStartsAtTheTop) {
    Analysis();
    TEMGMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    const int buttonHeight = view->GetVerticalOffset();
    // The button must have some height, otherwise the comparison of paper and screen below would
    // prove nothing.
    ASSERT_GT(buttonHeight, 5);
    // A fatal failure inside the helper only leaves the helper. The wrapper makes the test stop
    // here as well.
    ASSERT_NO_FATAL_FAILURE(
        chewtest::ExpectPageStartsAtTheTop(Printout(*view, "acc-summary-paper"), buttonHeight));
    // On screen the page starts below the Help button.
    const QImage screen = Screen(*view, "acc-summary-screen.png");
    // Text is black, so black in the button's strip would mean that the page had been drawn under
    // it.
    EXPECT_EQ(CountColour(screen, TColor(0, 0, 0), QRect(0, 0, screen.width(), buttonHeight + 1)),
              0);
    EXPECT_GT(CountColour(screen, TColor(0, 0, 0), QRect(0, buttonHeight, 300, 40)), 0);
    // grab() paints the widget together with its child widgets, so here the button covers the page
    // colour in the strip.
    const QImage window = view->GetWidget()->grab().toImage();
    chewtest::SavePng(window, "acc-summary-window.png");
    EXPECT_NE(At(window, 3, buttonHeight / 2), kSummary);
}

TEST_F(EMGMasticationSummaryViewTest, TheNameFollowsTheTitleAndTheNarrativeOpensOnce) {
    TEMGMasticationDocument& doc = Analysis();
    TEMGMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetViewName(), "ACC Summary");
    doc.SetTitle("After splint");
    EXPECT_STREQ(view->GetViewName(), "ACC Summary - After splint");
    EXPECT_STREQ(view->GetParentO()->GetCaption(), "ACC Summary - After splint");
    // The name would be 14 + 200 = 214 characters long with its prefix; the view must cut it at
    // 119.
    doc.SetTitle(std::string(200, 'x').c_str());
    EXPECT_EQ(std::strlen(view->GetViewName()), 119u);

    // No narrative template: nothing opens.
    EXPECT_TRUE(Enabled(*view, CM_ACCSUM_NARRATIVE));
    // The command stays enabled without a template and must simply do nothing.
    view->SendMessage(WM_COMMAND, CM_ACCSUM_NARRATIVE, 0);
    EXPECT_EQ(view->GetNarrativeView(), nullptr);
    app_->GetDocManager()->AttachTemplate(narrativeTemplate_);
    view->SendMessage(WM_COMMAND, CM_ACCSUM_NARRATIVE, 0);
    OWL::TView* narrative = view->GetNarrativeView();
    ASSERT_NE(narrative, nullptr);
    // A second command must find the open narrative and not create another.
    view->SendMessage(WM_COMMAND, CM_ACCSUM_NARRATIVE, 0);
    EXPECT_EQ(view->GetNarrativeView(), narrative);
    // TView is not a window itself, so a cross cast to the window side of the same object is
    // needed to reach its frame.
    auto* window = dynamic_cast<OWL::TWindow*>(narrative);
    ASSERT_NE(window, nullptr);
    // Closing goes through the parent frame, as a user would do it. The events are processed
    // before the view is asked whether it has forgotten the narrative.
    window->GetParentO()->SendMessage(WM_CLOSE);
    docviewtest::ProcessEvents();
    EXPECT_EQ(view->GetNarrativeView(), nullptr);

    // Help shows the contents of the chewing help.
    HelpRecorder help;
    view->SendMessage(WM_COMMAND, CM_ACCSUM_HELP, 0);
    ASSERT_EQ(help.Requests().size(), 1u);
    EXPECT_EQ(help.Requests()[0].Command, HH_DISPLAY_TOC);
}

TEST_F(EMGMasticationSummaryViewTest, TheMenuKeyOpensTheCopyMenuAtTheClientOrigin) {
    Muscles m;
    m.labels = {"TA-R", "MM-L"};
    TEMGMasticationDocument& doc = Analysis(m);
    ASSERT_TRUE(doc.HasACC());
    TEMGMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    OWL::TPopupMenuRecorder menus;
    // The choice has to be queued before the key is pressed, since the recorder answers the menu
    // while it is being opened.
    menus.QueueChoice(CM_ACCSUM_COPYAREAS);
    PutClipboardText("before");
    PressKey(*view, Qt::Key_Menu);
    ASSERT_EQ(menus.Count(), 1u);
    const OWL::TPopupMenuRequest request = menus.Menus()[0];
    OWL::TPoint origin(0, 0);
    // A key press has no mouse position, so the menu is expected at the client area's corner,
    // converted to screen coordinates.
    view->ClientToScreen(origin);
    EXPECT_EQ(request.ScreenPoint, origin);
    // Only this flag is checked; others may be set beside it.
    EXPECT_EQ(request.Flags & TPM_RIGHTBUTTON, TPM_RIGHTBUTTON);
    const std::vector<std::pair<std::string, UINT>> items = {
        {"Copy Labels", CM_ACCSUM_COPYLABELS},
        {"Copy Mean Area", CM_ACCSUM_COPYAREAS},
        {"Copy SD Area", CM_ACCSUM_COPYSDS},
        {"Copy CV", CM_ACCSUM_COPYCVS},
        {"Copy Peak Amplitude", CM_ACCSUM_COPYPEAKS},
        {"Copy Peak Amplitude SD", CM_ACCSUM_COPYPEAKSDS},
        {"Copy Time to Peak", CM_ACCSUM_COPYPEAKTIMES},
        {"Copy Time to 50% Peak", CM_ACCSUM_COPYRISINGTIMES},
        {"Copy Peak to Occl. Time", CM_ACCSUM_COPYPEAKTOCLOSE}};
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(request.Items.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(request.Items[i].Text, items[i].first) << i;
        EXPECT_EQ(request.Items[i].Id, items[i].second) << i;
    }
    // The chosen row went to the clipboard.
    docviewtest::ProcessEvents();
    // The text must replace "before", which shows that the menu's choice ran the same copy as the
    // command.
    EXPECT_EQ(ClipboardText(),
              Fixed("%6.3f", doc.MeanArea(0)) + "\t" + Fixed("%6.3f", doc.MeanArea(1)));
    // The hints in the status bar are the library's.
    EXPECT_EQ(Module().LoadString(CM_ACCSUM_COPYCVS), "Copy coefficients of variation (SD/ave)");
}

TEST_F(EMGMasticationSummaryViewTest, ALargePageScrollsAndCopiesAsAPicture) {
    Analysis();
    TEMGMasticationSummaryView* view = Open(300, 200);
    ASSERT_NE(view, nullptr);
    const QImage top = Screen(*view, "acc-summary-small.png");
    // The content must be larger than the window in both directions, or there would be nothing to
    // scroll.
    EXPECT_GT(view->GetContentWidth(), 300);
    EXPECT_GT(view->GetContentHeight(), 200);
    // The first row's name is where the top shows it; scrolled down by 60
    // units it moves up by as much.
    auto firstInkRow = [](const QImage& image, int from) {
        // Looks only at the leftmost 120 pixels, where the row names stand, and gives the first
        // row with a black pixel, or -1 when there is none.
        for (int y = from; y < image.height(); ++y) {
            if (CountColour(image, TColor(0, 0, 0), QRect(0, y, 120, 1)) > 0)
                return y;
        }
        return -1;
    };
    const int offset = view->GetVerticalOffset();
    const int before = firstInkRow(top, 0);
    ASSERT_GE(before, offset);
    view->Scroller->ScrollTo(0, 60);
    const QImage scrolled = Screen(*view, "acc-summary-small-scrolled.png");
    // Starts 30 rows below the first ink, to pick a line further down that is still in the picture
    // after scrolling.
    const int rowBefore = firstInkRow(top, before + 30);
    // Starts 5 rows above the expected place, so that lines higher up are not taken for it. With
    // rowBefore 100 the search begins at 35 and must stop at 40.
    const int rowAfter = firstInkRow(scrolled, rowBefore - 60 - 5);
    EXPECT_EQ(rowAfter, rowBefore - 60);

    // The program's "copy the view" message puts a picture on the clipboard.
    PutClipboardText("before");
    EXPECT_NE(view->SendMessage(clydocvw::WM_COPYVIEW, 400, 300), 0);
    // Either bitmap format will do, as the clipboard can supply a picture as one or the other.
    EXPECT_TRUE(::IsClipboardFormatAvailable(CF_DIB) || ::IsClipboardFormatAvailable(CF_BITMAP));
}

TEST_F(EMGMasticationSummaryViewTest, ALongListOfAveragedCyclesIsShownWhole) {
    Muscles m;
    m.labels = {"TA-R", "TA-L"};
    m.cycles = 80;
    // Above the number of generated cycles, so the limit cuts nothing from the list.
    m.maxCycles = 100;
    TEMGMasticationDocument& doc = Analysis(m);
    ASSERT_TRUE(doc.HasACC());
    std::string cycles;
    for (int n = 1; n <= doc.NumberOfACCCycles(); ++n)
        cycles +=
            (n > 1 ? "," : "") + std::to_string(doc.GetACCCycle(static_cast<unsigned>(n)).Number());
    // Shows that the list really is long. The numbers 1 to 80 with their commas take 151 + 79 =
    // 230 characters, so only a few cycles may be left out of the average.
    ASSERT_GT(cycles.size(), 200u);
    TEMGMasticationSummaryView* view = Open();
    ASSERT_NE(view, nullptr);
    Screen(*view, "acc-summary-long-list.png");
    // The whole list, however long; the page is as wide as it.
    std::string text = PrintedText(*view, "acc-summary-long-list", 600.0);
    // Blanks in the text read from the page are removed, since the expected list has none and the
    // reading may insert some.
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    EXPECT_NE(text.find(cycles), std::string::npos) << cycles << "\n" << text;
    // 1000 is the window width Open uses by default, so the content has grown beyond it to hold
    // the list.
    EXPECT_GT(view->GetContentWidth(), 1000);
}

} // namespace
