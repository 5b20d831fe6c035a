// The average chewing cycle graph and view: the muscles' curves, axes,
// threshold, times to peak, phase lines and area ranking drawn where the
// analysis puts them; the cursor with its time label and value readout;
// the cursor time shared with the chewing-pattern sweep; the menu, copies,
// scale and tiling; and analyses that give little to draw (one muscle,
// silent muscles, no average, cycles of no length).

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/mastication/CursorTimeViews.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/AnalysisViewSupport.h"
#include "tests/views/mastication/MasticationTestSupport.h"
#include "tests/views/mastication/PatternTestAnalysis.h"
#include "tests/views/mastication/RMSTestSupport.h"

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Menu.h"
#include "views/mastication/ACCGraph.h"
#include "views/mastication/ChewingCycleView.h"
#include "views/mastication/ChewingPatternSweepView.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/ValueText.h"
#include "views/mastication/analysis/Cycle.h"
#include "views/mastication/analysis/EMGMasticationDocument.h"
#include "views/mastication/analysis/RMSDocument.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using viewtest::OpenView;
using viewtest::Enabled;
using viewtest::Checked;
using viewtest::ClipboardText;
using viewtest::PutClipboardText;
using chewtest::CursorListener;
using chewtest::TestAnalysis;
using OWL::TColor;
using namespace clychwvw;

constexpr int kWidth = 900;
constexpr int kHeight = 600;
constexpr int kLeft = 70;   // x0 of the plot
constexpr int kBottom = 40; // y0 of the plot (up from the bottom edge)
constexpr int kPlotWidth = kWidth - kLeft;
constexpr int kPlotHeight = kHeight - kBottom;
const TColor kGrid(255, 255, 255);
const TColor kBackground(0, 0, 0);
const TColor kOpeningLine(0, 255, 255);
const TColor kOcclusionLine(255, 64, 64);

// Cycles of 390 samples at 1000 Hz (39 steps of 10 samples): opening
// 150 ms, closing 150 ms, 90 ms closed.
constexpr unsigned kFirstStart = 1000;
constexpr unsigned kCycleSpacing = 400;
constexpr unsigned kCycleLength = 390;
constexpr double kCycleMs = 390.0;

struct Muscle {
    int number;
    const char* label;
    int peakPoint;         // the point of the curve's peak (0 .. 39)
    double peakMicrovolts; // its RMS value (one raw count is one microvolt)
};

// The four chewing muscles: the masseters the loudest, each burst a
// triangle eight points wide on either side of its peak.
const std::vector<Muscle> kFourMuscles = {
    {4, "TA-R", 8, 80}, {5, "TA-L", 12, 120}, {6, "MM-R", 20, 200}, {7, "MM-L", 28, 160}};

// A recording of the jaw channels and the given muscles at rest: every
// sample 30000, so the RMS trace is 0 until a test fills it.
std::unique_ptr<RawDataFile> RestingRecording(const std::vector<Muscle>& muscles, int cycles) {
    std::vector<int> numbers = {1, 0, 3};
    std::vector<const char*> labels = {"VERT", "A/P", "LAT"};
    for (const Muscle& m : muscles) {
        numbers.push_back(m.number);
        labels.push_back(m.label);
    }
    const auto channels = static_cast<unsigned>(numbers.size());
    const unsigned frames = kFirstStart + static_cast<unsigned>(cycles) * kCycleSpacing + 1000;
    auto recording = std::make_unique<RawDataFile16>(channels * frames * 2);
    std::vector<ChannelRecord> records;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        records.emplace_back(numbers[i], 0, 1, labels[i]);
    recording->InitializeSampling(channels, records.data(), false);
    recording->SampleRate(1000);
    recording->SetName("Chewing");
    recording->Description("Chewing gum, right side");
    // Amplifier gains that make one raw count one microvolt: the hardware
    // gain (5000 over the amplifier's) times a 16-bit count's 1/65536 is
    // 1/1600.
    double gains[8];
    std::fill(std::begin(gains), std::end(gains), 5000.0 * 1600.0 / 65536.0);
    recording->SetHardwareGains(gains);
    std::vector<unsigned short> frame(channels, 30000);
    for (unsigned f = 0; f < frames; ++f)
        recording->write_sample(frame.data(), static_cast<int>(channels));
    recording->CalculateStatistics(recording->SampleCount(), true);
    return recording;
}

std::vector<TCycle> RegularCycles(int count, unsigned length = kCycleLength) {
    std::vector<TCycle> cycles;
    for (int q = 1; q <= count; ++q) {
        const unsigned s = kFirstStart + static_cast<unsigned>(q - 1) * kCycleSpacing;
        cycles.emplace_back(s, s + 300 * length / kCycleLength, s + 150 * length / kCycleLength,
                            static_cast<short>(q), s + length, s + length);
    }
    return cycles;
}

// The RMS value of a muscle's burst at point j.
double BurstAt(const Muscle& m, int j) {
    return std::max(0.0, m.peakMicrovolts * (1.0 - std::abs(j - m.peakPoint) / 8.0));
}

class ChewingCycleViewTest : public chewtest::CursorTimeViewTest {
protected:
    void SetUp() override {
        chewtest::CursorTimeViewTest::SetUp();
        // The muscles in colours of their own, apart from the grid and the
        // phase lines.
        TColor colours[kGraphColorCount];
        std::copy(DefaultGraphColors(), DefaultGraphColors() + kGraphColorCount, colours);
        colours[4] = TColor(255, 128, 0);
        colours[5] = TColor(0, 200, 0);
        colours[6] = TColor(255, 255, 0);
        colours[7] = TColor(255, 0, 255);
        SetColors(colours);
        SetBackgroundColor(kBackground);
        SetGridColor(kGrid);
        app_->GetDocManager()->AttachTemplate(cycleTemplate_);
        app_->GetDocManager()->AttachTemplate(sweepTemplate_);
    }

    // The recording, its jaw analysis (cycles, and a pattern of the same
    // 390 ms cycle), the RMS trace with the muscles' bursts in every cycle,
    // and the EMG analysis on it, linked; the average computed when asked.
    TEMGMasticationDocument& Analysis(const std::vector<Muscle>& muscles = kFourMuscles,
                                      bool average = true, int cycles = 3,
                                      unsigned length = kCycleLength, double threshold = 20.0) {
        recordingDoc_ = docviewtest::NewTraceDocument(RestingRecording(muscles, cycles));
        jaw_ = new TestAnalysis(recordingDoc_);
        jaw_->StartingCycle(1);
        jaw_->MaxCycles(20);
        chewtest::PatternValues pattern;
        pattern.openingMs = 150.0;
        pattern.closingMs = 150.0;
        pattern.occlusalMs = 90.0;
        pattern.spreadMs = 0.0;
        jaw_->SetPattern(pattern);
        // The pattern's made-up cycles give way to the recording's.
        jaw_->SetCycles(RegularCycles(cycles, length));
        rms_ = new TEMG_RMSDocument(recordingDoc_);
        RawDataFile& trace = *rms_->RMSData();
        for (const TCycle& cycle : RegularCycles(cycles, length)) {
            for (const Muscle& m : muscles) {
                for (int j = 0; j < 40; ++j) {
                    const unsigned at = cycle.Start() + static_cast<unsigned>(j) * 10;
                    rmstest::FillTrace(trace, m.number, at > 4 ? at - 4 : 0, at + 6,
                                       static_cast<unsigned short>(BurstAt(m, j)));
                }
            }
        }
        emg_ = new TEMGMasticationDocument(rms_);
        emg_->RMSThreshold(threshold);
        emg_->OffsetThreshold(threshold);
        emg_->SetEGNDoc(jaw_);
        if (average)
            emg_->CalculateACC();
        return *emg_;
    }

    TChewingCycleView* Open(int width = kWidth, int height = kHeight) {
        return OpenView<TChewingCycleView>(*app_, *emg_, cycleTemplate_, width, height);
    }

    TChewingPatternSweepView* OpenSweep() {
        return OpenView<TChewingPatternSweepView>(*app_, *jaw_, sweepTemplate_, 700, 500);
    }

    // Pixels of colour c within `radius` of a logical point.
    static int Near(const OWL::TWindow& view, int x, int y, TColor c, int radius = 2) {
        return Count(view, c,
                     QRect(x - radius, kHeight - y - radius, 2 * radius + 1, 2 * radius + 1));
    }

    // Pixels of a colour below the plot's time axis, and between the
    // muscle names and the amplitude axis.
    static int OutsidePlot(const OWL::TWindow& view, TColor c) {
        return Count(view, c, QRect(0, kHeight - kBottom + 3, kWidth, kBottom - 3)) +
               Count(view, c, QRect(kLeft - 20, 0, 16, kHeight));
    }

    static TColor Colour(int channel) { return GlobalGraphColors()[channel]; }

    using CycleTemplate = OWL::TDocTemplateT<TEMGMasticationDocument, TChewingCycleView>;
    using PatternSweepTemplate = OWL::TDocTemplateT<TMasticationDocument, TChewingPatternSweepView>;
    CycleTemplate cycleTemplate_{"Average Chewing Cycle", "ACC", nullptr, nullptr, 0};
    PatternSweepTemplate sweepTemplate_{"ACP Sweep", "ACPSWP", nullptr, nullptr, 0};
    TDataDocument* recordingDoc_ = nullptr;
    TestAnalysis* jaw_ = nullptr;
    TEMG_RMSDocument* rms_ = nullptr;
    TEMGMasticationDocument* emg_ = nullptr;
};

TEST_F(ChewingCycleViewTest, TheGraphDrawsEveryMusclesCurveWithItsPeakThresholdAndPhaseLines) {
    TEMGMasticationDocument& emg = Analysis();
    ASSERT_TRUE(emg.HasACC());
    ASSERT_EQ(emg.MeanCycleLength(), 390);
    TChewingCycleView* view = Open();
    ASSERT_NE(view, nullptr);
    chewtest::SavePng(*view->GetBackBuffer(), "chewing-cycle.png");
    EXPECT_STREQ(view->GetViewName(), "Average Chewing Cycle");
    TACCGraph* graph = view->GetACCGraph();
    ASSERT_NE(graph, nullptr);

    // Amplitude: the plot height is 400 µV over the muscles' display scale.
    RawDataFile& trace = *rms_->RMSData();
    const int slot = emg.ChannelIndex(0);
    const double s = rms_->Scale(slot) / RawDataFile::GainToMagnification(trace.ChannelGain(slot));
    ASSERT_DOUBLE_EQ(s, 1.0);
    const double V = kPlotHeight * s / 400.0;
    EXPECT_DOUBLE_EQ(graph->UnitsPerMicrovolt(), V);
    EXPECT_DOUBLE_EQ(graph->MicrovoltsPerTick(), 50.0 / s);
    const double U = kPlotWidth / kCycleMs;

    // Each curve peaks where its burst does, in its channel's colour.
    for (const Muscle& m : kFourMuscles) {
        ASSERT_DOUBLE_EQ(trace.gain_as_float(trace.GetChannelOrder(m.number)) * 1600, 1.0);
        const double microvolts = m.peakMicrovolts;
        const int x = static_cast<int>(kLeft + m.peakPoint * kPlotWidth / 39.0 + 0.5);
        const int y = static_cast<int>(kBottom + microvolts * V);
        EXPECT_GT(Near(*view, x, y, Colour(m.number)), 2) << m.label;
        // Half way down the burst's rising side, one point before the peak.
        const int xr = static_cast<int>(kLeft + (m.peakPoint - 4) * kPlotWidth / 39.0 + 0.5);
        EXPECT_GT(
            Near(*view, xr, static_cast<int>(kBottom + microvolts * V / 2), Colour(m.number), 3), 0)
            << m.label;
        // The dotted time-to-peak line runs from the axis up to the peak.
        const int tx = static_cast<int>(10 * m.peakPoint * U + 0.5 + kLeft);
        EXPECT_GT(Count(*view, Colour(m.number),
                        QRect(tx, kHeight - y + 6, 1, static_cast<int>(microvolts * V) - 12)),
                  static_cast<int>(microvolts * V) / 5)
            << m.label;
    }
    // The threshold (20 µV) as a dotted grid line across the plot.
    const int thresholdRow = kHeight - static_cast<int>(kBottom + 20 * V + 0.5);
    EXPECT_GT(Count(*view, kGrid, QRect(kLeft + 1, thresholdRow, kPlotWidth - 2, 1)),
              kPlotWidth / 4);
    // Mean opening (150 ms, dotted cyan) and mean time to occlusion (300 ms,
    // solid red) from the axis to the top.
    const int opening = static_cast<int>(150 * U + 0.5 + kLeft);
    const int occlusion = static_cast<int>(300 * U + 0.5 + kLeft);
    EXPECT_GT(Count(*view, kOpeningLine, QRect(opening, 0, 1, kPlotHeight)), kPlotHeight / 4);
    EXPECT_GT(Count(*view, kOcclusionLine, QRect(occlusion, 0, 1, kPlotHeight)),
              kPlotHeight * 9 / 10);
    // Amplitude ticks every eighth of the height left of the axis, time
    // ticks every 25 ms below it.
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(LogicalPixel(*view, kLeft - 3, kBottom + k * (kPlotHeight / 8)), kGrid) << k;
    for (int k = 0; k * 25 <= 390; ++k)
        EXPECT_EQ(LogicalPixel(*view, static_cast<int>(kLeft + k * 25 * U + 0.5), kBottom - 3),
                  kGrid)
            << k;
    // The muscle names at the left in their colours, the description and
    // the time unit at the bottom.
    for (std::size_t i = 0; i < kFourMuscles.size(); ++i)
        EXPECT_GT(Count(*view, Colour(kFourMuscles[i].number), QRect(0, 0, kLeft - 20, kHeight)),
                  10);
    EXPECT_GT(Count(*view, kGrid, QRect(0, kHeight - 16, 120, 16)), 20);
    EXPECT_GT(Count(*view, kGrid, QRect(kWidth - 20, kHeight - 16, 20, 16)), 5);
    // The units: this library's "ms" on the time axis, the main program's
    // "µV" in the readout.
    EXPECT_EQ(Module().LoadString(IDS_ACPSUM_MS), "ms");
    EXPECT_EQ(clydocvw::LoadAppString(IDS_MICROVOLTS), "\xB5V");
    // Nothing of the curves below the axis.
    for (const Muscle& m : kFourMuscles)
        EXPECT_EQ(Count(*view, Colour(m.number),
                        QRect(kLeft, kHeight - kBottom + 3, kPlotWidth, kBottom - 3)),
                  0);
}

TEST_F(ChewingCycleViewTest, TheRankingNumbersTheMassetersAndTemporalesByAreaOnTheChewingSide) {
    Analysis();
    TChewingCycleView* view = Open();
    ASSERT_NE(view, nullptr);
    TACCGraph* graph = view->GetACCGraph();
    ASSERT_NE(graph, nullptr);
    // Largest area first: MM-R, MM-L, TA-L, TA-R.
    std::vector<std::string> order;
    for (const TACCGraph::CS& record : graph->GetRanking())
        order.push_back(record.Label);
    EXPECT_EQ(order, (std::vector<std::string>{"MM-R", "MM-L", "TA-L", "TA-R"}));
    // Chewing on the right: MM-R is 1, TA-R 2, TA-L 3, MM-L 4, each row in
    // its muscle's colour, rows an eighth of the height apart from the top.
    const int column = static_cast<int>(150 * kPlotWidth / kCycleMs + 0.5 + kLeft) - 20;
    const int rowStep = kHeight / 8;
    for (int row = 0; row < 4; ++row) {
        const int number = row == 0 ? 6 : row == 1 ? 7 : row == 2 ? 5 : 4;
        const QRect cell(column, kHeight - (kHeight - (row + 1) * rowStep), 20, rowStep - 4);
        EXPECT_GT(Count(*view, Colour(number), cell), 10) << row;
    }
    // On the left side the ranks mirror: MM-L would be 1.
    jaw_->LeftSide(true);
    emg_->SetEGNDoc(jaw_);
    emg_->CalculateACC();
    Repaint(*view);
    const QRect first(column, rowStep, 20, rowStep - 4);
    EXPECT_GT(Count(*view, Colour(6), first), 10); // MM-R still the largest, now number 4
}

TEST_F(ChewingCycleViewTest, CurvesOfFewerThanTwoPointsGiveNoLineAndNoPeak) {
    struct Case {
        int points;
        std::size_t vertices;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 2}, Case{40, 40}}) {
        TCycleStats curve(c.points);
        for (int j = 0; j < c.points; ++j)
            curve.Mean(j) = 10.0 * j;
        int peakX = -1;
        int peakY = -1;
        const auto vertices = TACCGraph::CurveVertices(curve, 40, 70, 40, 830, 2.0, peakX, peakY);
        EXPECT_EQ(vertices.size(), c.vertices) << c.points;
        if (c.vertices == 0) {
            EXPECT_EQ(peakX, 0);
            EXPECT_EQ(peakY, 40);
        } else {
            // The last point is the highest: at the right end of the plot.
            EXPECT_EQ(vertices.back().x, 70 + 830);
            EXPECT_EQ(peakX, 900);
            EXPECT_EQ(peakY, 40 + static_cast<int>(std::floor(10.0 * (c.points - 1) * 2.0 + 0.5)));
        }
    }
    // A curve shorter than the analysis says reads only its own points.
    TCycleStats shortCurve(3);
    int peakX = 0;
    int peakY = 0;
    EXPECT_EQ(TACCGraph::CurveVertices(shortCurve, 40, 70, 40, 830, 2.0, peakX, peakY).size(), 3u);
}

TEST_F(ChewingCycleViewTest, TheCursorShowsItsTimeAndEveryMusclesValueAndTellsTheRecording) {
    TEMGMasticationDocument& emg = Analysis();
    TChewingCycleView* view = Open();
    ASSERT_NE(view, nullptr);
    auto* listener = new CursorListener(*recordingDoc_);
    EXPECT_FALSE(Enabled(*view, CM_ACPSWP_COPYACP));
    EXPECT_TRUE(Enabled(*view, clydocvw::CM_EDITCOPY));

    // Left of the axis: no cursor.
    Click(*view, 40);
    EXPECT_FALSE(view->HasCursor());
    EXPECT_LT(view->GetCursorTime(), 0.0);

    const int x = kLeft + 415;
    Click(*view, x);
    ASSERT_TRUE(view->HasCursor());
    EXPECT_EQ(view->CursorX(), x);
    EXPECT_DOUBLE_EQ(view->GetCursorTime(), 415 * kCycleMs / kPlotWidth);
    ASSERT_EQ(listener->Times.size(), 1u);
    EXPECT_DOUBLE_EQ(listener->Times[0], view->GetCursorTime());
    EXPECT_TRUE(Enabled(*view, CM_ACPSWP_COPYACP));
    chewtest::SavePng(*view->GetBackBuffer(), "chewing-cycle-cursor.png");

    // The time label at the top over the cursor.
    const OWL::TRect label = view->GetTimeLabelBox();
    ASSERT_FALSE(label.IsEmpty());
    EXPECT_EQ(label.bottom, kHeight);
    EXPECT_NEAR((label.left + label.right) / 2.0, x, 2.0);
    EXPECT_GT(Count(*view, kGrid, QRect(label.left, 0, label.Width(), label.Height())), 5);
    // The readout: one line per muscle, right-aligned 5 units from the
    // right edge, starting 20 units below the top, in the muscles' colours.
    TACCGraph* graph = view->GetACCGraph();
    const OWL::TRect box = graph->GetReadoutBox();
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_EQ(box.right, kWidth - 5);
    EXPECT_EQ(box.bottom, kHeight - 20);
    const int line = box.Height() / emg.NumberOfMuscles();
    for (int i = 0; i < emg.NumberOfMuscles(); ++i) {
        const QRect row(box.left, 20 + i * line, box.Width(), line);
        EXPECT_GT(Count(*view, Colour(emg.ChannelNumber(i)), row), 20) << i;
    }

    // A drag past the right edge stops at the cycle's end, past the left
    // edge at 0.
    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, 300, 300);
    Mouse(*view, QEvent::MouseMove, Qt::LeftButton, kWidth + 50, 300);
    EXPECT_DOUBLE_EQ(view->GetCursorTime(), kCycleMs);
    Mouse(*view, QEvent::MouseMove, Qt::LeftButton, -30, 300);
    EXPECT_DOUBLE_EQ(view->GetCursorTime(), 0.0);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::LeftButton, -30, 300);

    // The time label and readout of a new cursor replace the old ones.
    Click(*view, kLeft + 100);
    const OWL::TRect second = view->GetTimeLabelBox();
    EXPECT_EQ(Count(*view, kGrid, QRect(label.left, 0, label.Width(), label.Height())), 0);
    EXPECT_NEAR((second.left + second.right) / 2.0, kLeft + 100, 2.0);
}

TEST_F(ChewingCycleViewTest, ThePatternSweepFollowsTheCycleCursorAndTheCycleViewFollowsTheSweeps) {
    Analysis();
    TChewingCycleView* cycle = Open();
    TChewingPatternSweepView* sweep = OpenSweep();
    ASSERT_NE(cycle, nullptr);
    ASSERT_NE(sweep, nullptr);
    ASSERT_DOUBLE_EQ(sweep->GetCycleTime(), kCycleMs);

    // A click in the sweep moves the cycle view's cursor to the same time.
    Click(*sweep, 70 + 300);
    const double time = sweep->GetCursorTime();
    ASSERT_GT(time, 0.0);
    EXPECT_DOUBLE_EQ(cycle->GetCursorTime(), time);
    ASSERT_TRUE(cycle->HasCursor());
    EXPECT_EQ(cycle->CursorX(), kLeft + static_cast<int>(time * kPlotWidth / kCycleMs + 0.5));
    EXPECT_FALSE(cycle->GetACCGraph()->GetReadoutBox().IsEmpty());
    chewtest::SavePng(*cycle->GetBackBuffer(), "chewing-cycle-followed.png");

    // A click in the cycle view moves the sweep's cursor.
    Click(*cycle, kLeft + 600);
    const double back = cycle->GetCursorTime();
    EXPECT_DOUBLE_EQ(sweep->GetCursorTime(), back);
    EXPECT_EQ(sweep->CursorX(), 70 + static_cast<int>(back * (700 - 70) / kCycleMs + 0.5));

    // The view's own time coming back changes nothing and sends nothing.
    auto* listener = new CursorListener(*recordingDoc_);
    double same = back;
    EXPECT_TRUE(cycle->VnCursorTime(reinterpret_cast<LPARAM>(&same)));
    EXPECT_EQ(cycle->CursorX(), kLeft + 600);
    EXPECT_TRUE(listener->Times.empty());

    // "Copy ACP/ACC" of the sweep makes the cycle view copy the time, the
    // jaw's positions and the muscles' values at the cursor.
    sweep->SendMessage(WM_COMMAND, CM_ACPSWP_COPYACP, 0);
    const std::string copied = ClipboardText("");
    EXPECT_EQ(copied, cycle->CursorValuesText());
    EXPECT_EQ(copied.rfind(std::to_string(static_cast<int>(back + 0.5)) + "\t", 0), 0u);
}

TEST_F(ChewingCycleViewTest, TheCopyCommandsPutOneLineOnTheClipboard) {
    TEMGMasticationDocument& emg = Analysis();
    TChewingCycleView* view = Open();
    ASSERT_NE(view, nullptr);

    view->SendMessage(WM_COMMAND, CM_ACC_COPYLABELS, 0);
    EXPECT_EQ(ClipboardText(), "TA-R\tTA-L\tMM-R\tMM-L");

    // Muscle 2 (MM-R): its 40 means, then its 40 deviations.
    const TCycleStats& curve = emg.GetACC(2)->Curve();
    view->SendMessage(WM_COMMAND, CM_ACC_COPYAVERAGES + 2, 0);
    std::string expected;
    for (int j = 0; j < 40; ++j)
        expected += (j ? "\t" : "") + FormatText("%5.2lf", curve.Mean(j));
    EXPECT_EQ(ClipboardText(), expected);
    view->SendMessage(WM_COMMAND, CM_ACC_COPYSDS + 2, 0);
    expected.clear();
    for (int j = 0; j < 40; ++j)
        expected += (j ? "\t" : "") + FormatText("%5.3lf", curve.SD(j));
    EXPECT_EQ(ClipboardText(), expected);

    // The values at the cursor: time, the jaw's three positions, then each
    // muscle's value, no tab after the last.
    Click(*view, kLeft + kPlotWidth / 2);
    view->SendMessage(WM_COMMAND, CM_ACPSWP_COPYACP, 0);
    const double t = view->GetCursorTime();
    double values[8] = {};
    emg.GetACCValues(t, values);
    double vertical = 0.0;
    double antPost = 0.0;
    double lateral = 0.0;
    jaw_->GetACPMeasurements(t, vertical, antPost, lateral);
    expected = FormatText("%d\t%4.1f\t%4.1f\t%4.1f\t", static_cast<int>(t + 0.5), vertical, antPost,
                          lateral);
    for (int i = 0; i < 4; ++i)
        expected += (i ? "\t" : "") + FormatText("%4.0f", values[i]);
    EXPECT_EQ(ClipboardText(), expected);

    // Muscles the analysis does not have copy nothing and leave the
    // clipboard as it was.
    PutClipboardText("kept");
    view->SendMessage(WM_COMMAND, CM_ACC_COPYAVERAGES + 5, 0);
    view->SendMessage(WM_COMMAND, CM_ACC_COPYSDS + 7, 0);
    EXPECT_EQ(ClipboardText(), "kept");

    // The picture.
    view->SendMessage(WM_COMMAND, clydocvw::CM_EDITCOPY, 0);
    EXPECT_TRUE(OWL::TClipboard(nullptr).IsClipboardFormatAvailable(CF_BITMAP));
}

TEST_F(ChewingCycleViewTest, WithoutAnAverageCopiesLeaveTheClipboardAndTheGraphShowsItsFrame) {
    Analysis(kFourMuscles, false);
    ASSERT_FALSE(emg_->HasACC());
    TChewingCycleView* view = Open();
    ASSERT_NE(view, nullptr);
    chewtest::SavePng(*view->GetBackBuffer(), "chewing-cycle-no-average.png");
    // The axes, names and description only.
    EXPECT_EQ(LogicalPixel(*view, kLeft - 1, kBottom + 100), kGrid);
    EXPECT_EQ(Count(*view, kOcclusionLine, QRect(0, 0, kWidth, kHeight)), 0);
    EXPECT_EQ(Count(*view, kOpeningLine, QRect(0, 0, kWidth, kHeight)), 0);
    for (const Muscle& m : kFourMuscles)
        EXPECT_EQ(Count(*view, Colour(m.number), QRect(kLeft, 0, kPlotWidth, kPlotHeight)), 0);
    EXPECT_GT(Count(*view, Colour(6), QRect(0, 0, kLeft, kHeight)), 10);

    PutClipboardText("kept");
    for (UINT id = CM_ACC_COPYAVERAGES; id < CM_ACC_COPYSDS + 8; ++id)
        view->SendMessage(WM_COMMAND, id, 0);
    // The cursor still works; its readout shows zeros; its copy keeps the
    // clipboard too.
    Click(*view, kLeft + 200);
    EXPECT_GT(view->GetCursorTime(), 0.0);
    EXPECT_FALSE(view->GetACCGraph()->GetReadoutBox().IsEmpty());
    view->SendMessage(WM_COMMAND, CM_ACPSWP_COPYACP, 0);
    EXPECT_EQ(ClipboardText(), "kept");
    // The labels are there without an average.
    view->SendMessage(WM_COMMAND, CM_ACC_COPYLABELS, 0);
    EXPECT_EQ(ClipboardText(), "TA-R\tTA-L\tMM-R\tMM-L");
}

TEST_F(ChewingCycleViewTest, AnalysesWithLittleToDrawStayInsideThePlot) {
    struct Case {
        const char* name;
        std::vector<Muscle> muscles;
        unsigned length;
        double span; // of the time axis, ms
    };
    const std::vector<Case> cases = {
        {"one-muscle", {{6, "MM-R", 20, 200}}, kCycleLength, kCycleMs},
        {"silent", {{4, "TA-R", 8, 0}, {6, "MM-R", 20, 0}}, kCycleLength, kCycleMs},
        {"loud", {{6, "MM-R", 20, 60000}}, kCycleLength, kCycleMs},
        // A mean cycle length of 0: the axis spans 1000 ms.
        {"zero-length", {{6, "MM-R", 20, 200}, {7, "MM-L", 28, 160}}, 0, 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Analysis(c.muscles, true, 3, c.length);
        TChewingCycleView* view = Open();
        ASSERT_NE(view, nullptr);
        chewtest::SavePng(*view->GetBackBuffer(), std::string("chewing-cycle-") + c.name + ".png");
        TACCGraph* graph = view->GetACCGraph();
        ASSERT_NE(graph, nullptr);
        EXPECT_DOUBLE_EQ(graph->TimeSpan(), c.span);
        for (const Muscle& m : c.muscles)
            EXPECT_EQ(OutsidePlot(*view, Colour(m.number)), 0) << m.label;
        EXPECT_EQ(OutsidePlot(*view, kOpeningLine), 0);
        EXPECT_EQ(OutsidePlot(*view, kOcclusionLine), 0);
        for (const TACCGraph::CS& record : graph->GetRanking()) {
            EXPECT_GE(record.PeakY, kBottom);
            EXPECT_FALSE(std::isnan(record.MeanArea));
        }
        // The cursor and its readout, and a notification from elsewhere.
        Click(*view, kLeft + 300);
        EXPECT_GE(view->GetCursorTime(), 0.0);
        double far = 1e12;
        EXPECT_TRUE(view->VnCursorTime(reinterpret_cast<LPARAM>(&far)));
        EXPECT_LE(view->CursorX(), kWidth);
        const std::string values = view->CursorValuesText();
        EXPECT_EQ(values.find("nan"), std::string::npos);
        docviewtest::DeleteDocuments(*app_);
    }
}

TEST_F(ChewingCycleViewTest, TheMenuOffersEachMusclesCopiesAndTheScaleItsCheckMark) {
    Analysis({{4, "TA-R", 8, 80}, {5, "TA-L", 12, 120}, {6, "MM-R", 20, 200}});
    TChewingCycleView* view = Open();
    ASSERT_NE(view, nullptr);
    OWL::TPopupMenuRecorder recorder;
    PressKey(*view, Qt::Key_Menu);
    ASSERT_EQ(recorder.Count(), 1u);
    const std::vector<OWL::TPopupMenuItem> items = recorder.Menus()[0].Items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Text, "Vertical &Scale");
    EXPECT_EQ(items[2].Text, "Tile ACP/ACC Views\tF4");
    const auto& copies = items[1].Items;
    std::vector<std::pair<std::string, UINT>> got;
    for (const auto& item : copies)
        got.emplace_back(item.Text, item.Id);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, UINT>>{{"Copy ACP/ACC", 4211},
                                                              {"Copy Labels", 1408},
                                                              {"Copy TA-R Averages", 1410},
                                                              {"Copy TA-L Averages", 1411},
                                                              {"Copy MM-R Averages", 1412},
                                                              {"Copy TA-R SDs", 1418},
                                                              {"Copy TA-L SDs", 1419},
                                                              {"Copy MM-R SDs", 1420}}));

    // The scale: a check mark on the current factor only; a new factor
    // rebuilds the graph with it.
    const double before = view->GetACCGraph()->UnitsPerMicrovolt();
    const std::vector<std::pair<UINT, double>> scales = {
        {clydocvw::CM_VERTICALSCALEPOINT5, 0.5}, {clydocvw::CM_VERTICALSCALE1, 1.0},
        {clydocvw::CM_VERTICALSCALE2, 2.0},      {clydocvw::CM_VERTICALSCALE5, 5.0},
        {clydocvw::CM_VERTICALSCALE10, 10.0},    {clydocvw::CM_VERTICALSCALE20, 20.0}};
    const double current = rms_->Scale(emg_->ChannelIndex(0));
    view->SendMessage(WM_COMMAND, clydocvw::CM_VERTICALSCALE20, 0);
    EXPECT_EQ(view->GetACCGraph(), nullptr);
    Repaint(*view);
    ASSERT_NE(view->GetACCGraph(), nullptr);
    EXPECT_NEAR(view->GetACCGraph()->UnitsPerMicrovolt(), before * 20.0 / current, 1e-9);
    for (const auto& [id, factor] : scales)
        EXPECT_EQ(Checked(*view, id), factor == 20.0) << factor;
    EXPECT_TRUE(Enabled(*view, clydocvw::CM_VERTICALSCALEMENU));
    chewtest::SavePng(*view->GetBackBuffer(), "chewing-cycle-20x.png");
}

TEST_F(ChewingCycleViewTest, F4TilesAndAResizeDropsTheCursorButKeepsItsTime) {
    Analysis();
    TChewingCycleView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectTileRequests(*view, recordingDoc_));

    Click(*view, kLeft + 400);
    const double time = view->GetCursorTime();
    SizeClient(*view, 700, 450);
    EXPECT_FALSE(view->HasCursor());
    EXPECT_DOUBLE_EQ(view->GetCursorTime(), time);
    EXPECT_TRUE(Enabled(*view, CM_ACPSWP_COPYACP));
    Repaint(*view);
    ASSERT_NE(view->GetACCGraph(), nullptr);
    EXPECT_DOUBLE_EQ(view->GetACCGraph()->UnitsPerMs(), (700 - kLeft) / kCycleMs);
    // The cursor at the right edge stands at the end of the cycle.
    Click(*view, 700);
    EXPECT_DOUBLE_EQ(view->GetCursorTime(), kCycleMs);
}

TEST_F(ChewingCycleViewTest, OnAGeneratedChewingRecordingTheMassetersFireWhileTheJawCloses) {
    chewrec::ChewingOptions options;
    options.cycles = 12;
    options.emg = true;
    auto* jaw = chewtest::AnalysedChewing(options, recordingDoc_);
    ASSERT_TRUE(jaw->HasACP());
    rms_ = new TEMG_RMSDocument(recordingDoc_);
    emg_ = new TEMGMasticationDocument(rms_);
    emg_->RMSThreshold(20.0);
    emg_->OffsetThreshold(20.0);
    emg_->SetEGNDoc(jaw);
    emg_->CalculateACC();
    ASSERT_TRUE(emg_->HasACC());
    TChewingCycleView* view = Open();
    ASSERT_NE(view, nullptr);
    chewtest::SavePng(*view->GetBackBuffer(), "chewing-cycle-generated.png");
    TACCGraph* graph = view->GetACCGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_NEAR(graph->TimeSpan(), options.openingMs + options.closingMs + options.occlusalMs,
                0.1 * (options.openingMs + options.closingMs + options.occlusalMs));
    // The generated muscles fire alike, so their curves lie on each other:
    // the last one drawn shows along the whole cycle. Every time to peak
    // lies in the cycle.
    const double U = graph->UnitsPerMs();
    const TColor last = Colour(emg_->ChannelNumber(emg_->NumberOfMuscles() - 1));
    EXPECT_GT(Count(*view, last, QRect(kLeft + 1, 0, kPlotWidth - 1, kPlotHeight - 3)), 300);
    for (int i = 0; i < emg_->NumberOfMuscles(); ++i) {
        EXPECT_GE(emg_->TimeToPeak(i), 0);
        EXPECT_LE(emg_->TimeToPeak(i) * U, kPlotWidth + 1);
    }
    // The masseters (MM-R, channel 6) peak between the end of opening and
    // a little after occlusion: their burst comes with the closing.
    int masseter = -1;
    for (int i = 0; i < emg_->NumberOfMuscles(); ++i)
        if (std::string(emg_->ChannelLabel(i)) == "MM-R")
            masseter = i;
    ASSERT_GE(masseter, 0);
    EXPECT_GT(emg_->TimeToPeak(masseter), emg_->MeanOpeningTime() - 20);
    EXPECT_LT(emg_->TimeToPeak(masseter), emg_->MeanTimeToOcclusion() + 200);
    // The cursor at the masseters' peak reads their peak amplitude.
    double peak = emg_->TimeToPeak(masseter);
    view->VnCursorTime(reinterpret_cast<LPARAM>(&peak));
    double values[8] = {};
    emg_->GetACCValues(peak, values);
    EXPECT_NEAR(values[masseter], emg_->PeakAmplitude(masseter),
                0.35 * emg_->PeakAmplitude(masseter));
    chewtest::SavePng(*view->GetBackBuffer(), "chewing-cycle-generated-cursor.png");
}

} // namespace
