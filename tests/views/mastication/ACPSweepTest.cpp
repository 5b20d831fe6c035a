// The average chewing pattern sweep: the curves in the jaw channels'
// bands, the millisecond ticks and labels, the mean opening and occlusion
// lines, the cursor with its time label and position readout, the cursor
// time shared between views of the recording, size changes, a changed or
// missing pattern, and recordings lacking a jaw channel.

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/mastication/CursorTimeViews.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/AnalysisViewSupport.h"
#include "tests/views/mastication/MasticationTestSupport.h"
#include "tests/views/mastication/PatternTestAnalysis.h"

#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "views/mastication/ACPSweepGraph.h"
#include "views/mastication/ChewingPatternSweepView.h"
#include "views/mastication/MasticationViewModule.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <string>
#include <vector>

namespace {

using viewtest::OpenView;
using viewtest::Enabled;
using chewtest::PatternValues;
using chewtest::CursorListener;
using chewtest::TestAnalysis;
using OWL::TColor;
using namespace clychwvw;

constexpr int kWidth = 900;
constexpr int kHeight = 600;
constexpr int kLeft = 70;   // the graph origin's x
constexpr int kBottom = 40; // and its y (up from the bottom edge)
const TColor kOpeningLine(0, 255, 255);
const TColor kOcclusionLine(255, 64, 64);
const TColor kGrid(255, 255, 255);
const TColor kBackground(0, 0, 0);

class ACPSweepTest : public chewtest::CursorTimeViewTest {
protected:
    void SetUp() override {
        chewtest::CursorTimeViewTest::SetUp();
        SetBackgroundColor(kBackground);
        SetGridColor(kGrid);
        SetColors(const_cast<TColor*>(DefaultGraphColors()));
        SetBackgroundColor(kBackground);
        SetGridColor(kGrid);
        app_->GetDocManager()->AttachTemplate(sweepTemplate_);
    }

    // A 200 ms average cycle: 80 ms opening, 70 ms closing, 50 ms occlusal.
    static PatternValues TwoHundredMs() {
        PatternValues v;
        v.openingMs = 80.0;
        v.closingMs = 70.0;
        v.occlusalMs = 50.0;
        v.spreadMs = 0.0;
        return v;
    }

    TestAnalysis& Analysis(const PatternValues& values = TwoHundredMs(), bool withPattern = true,
                           std::vector<int> jawChannels = {1, 0, 3}) {
        chewrec::ChewingOptions options;
        options.cycles = 6;
        options.jawChannels = std::move(jawChannels);
        auto chewing = chewrec::MakeChewingRecording(options);
        recordingDoc_ = docviewtest::NewTraceDocument(std::move(chewing.recording));
        analysis_ = new TestAnalysis(recordingDoc_);
        if (withPattern)
            analysis_->SetPattern(values);
        return *analysis_;
    }

    TChewingPatternSweepView* Open(int width = kWidth, int height = kHeight) {
        return OpenView<TChewingPatternSweepView>(*app_, *analysis_, sweepTemplate_, width, height);
    }

    // Pixels of colour c in the column x of the graph, from the time axis
    // to the top (device rows).
    static int ColumnCount(const OWL::TWindow& view, int x, TColor c) {
        return Count(view, c, QRect(x, 5, 1, kHeight - kBottom - 10));
    }

    // Pixels other than the background in a device rectangle.
    static int Ink(const OWL::TWindow& view, const QRect& area) {
        const QImage* image = view.GetBackBuffer();
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image->pixel(x, y) != qRgb(0, 0, 0) ? 1 : 0;
        return n;
    }

    using SweepTemplate = OWL::TDocTemplateT<TMasticationDocument, TChewingPatternSweepView>;
    SweepTemplate sweepTemplate_{"ACP Sweep", "ACPSWP", nullptr, nullptr, 0};
    TDataDocument* recordingDoc_ = nullptr;
    TestAnalysis* analysis_ = nullptr;
};

TEST_F(ACPSweepTest, TheGraphDrawsTheCurvesTicksAndPhaseLines) {
    Analysis();
    TChewingPatternSweepView* view = Open();
    ASSERT_NE(view, nullptr);
    chewtest::SavePng(*view->GetBackBuffer(), "acp-sweep.png");
    EXPECT_STREQ(view->GetViewName(), "Average Chewing Pattern Sweep");
    TACPSweepGraph* graph = view->GetPatternGraph();
    ASSERT_NE(graph, nullptr);
    EXPECT_DOUBLE_EQ(graph->GetCycleTime(), 200.0);
    EXPECT_DOUBLE_EQ(graph->GetOpeningTime(), 80.0);
    EXPECT_DOUBLE_EQ(graph->GetOcclusionTime(), 150.0);
    const double p = (kWidth - kLeft) / 200.0;
    EXPECT_DOUBLE_EQ(graph->PixelsPerMs(), p);

    // The phase lines run from the time axis to the top.
    const int opening = static_cast<int>(kLeft + 80.0 * p + 0.5);
    const int occlusion = static_cast<int>(kLeft + 150.0 * p + 0.5);
    EXPECT_GT(ColumnCount(*view, occlusion, kOcclusionLine), (kHeight - kBottom) * 9 / 10);
    EXPECT_GT(ColumnCount(*view, opening, kOpeningLine), (kHeight - kBottom) / 3);
    EXPECT_EQ(ColumnCount(*view, occlusion + 3, kOcclusionLine), 0);

    // The three curves in their channel colours, each in its band.
    const TColor* colours = GlobalGraphColors();
    for (int channel : {1, 0, 3}) {
        TDataChannel* band = graph->GetDataChannel(channel);
        ASSERT_NE(band, nullptr) << channel;
        const int top = kHeight - band->Extent().y;
        const int height = band->Extent().y - band->Origin().y;
        EXPECT_GT(
            Count(*view, colours[channel], QRect(kLeft + 1, top, kWidth - kLeft - 2, 2 * height)),
            300)
            << channel;
    }

    // Ticks every 25 ms from 0 to 200, a 5-pixel mark below the axis.
    const int tickRow = kHeight - (kBottom - 3);
    for (int k = 0; k < 8; ++k) {
        const int x = static_cast<int>(kLeft + k * 25.0 * p + 0.5);
        EXPECT_EQ(Pixel(*view, x, tickRow), kGrid) << k;
        EXPECT_EQ(Pixel(*view, x + 2, tickRow), kBackground) << k;
    }
    // Labels under every other tick: ink below the even ticks only. The
    // last one ends left of its tick at the right edge.
    const int labelTop = kHeight - (kBottom - 8);
    for (int k = 0; k <= 7; ++k) {
        const int x = static_cast<int>(kLeft + k * 25.0 * p + 0.5);
        const int ink = Ink(*view, QRect(x - 20, labelTop, 40, 12));
        if (k % 2 == 0)
            EXPECT_GT(ink, 3) << k;
        else
            EXPECT_EQ(ink, 0) << k;
    }
    EXPECT_GT(Ink(*view, QRect(kWidth - 30, labelTop, 29, 12)), 3);
}

TEST_F(ACPSweepTest, WithoutAPatternTheSweepSaysSoAndOffersNoCopies) {
    Analysis(TwoHundredMs(), false);
    TChewingPatternSweepView* view = Open();
    ASSERT_NE(view, nullptr);
    chewtest::SavePng(*view->GetBackBuffer(), "acp-sweep-empty.png");
    EXPECT_EQ(Count(*view, kOcclusionLine, QRect(0, 0, kWidth, kHeight)), 0);
    EXPECT_EQ(
        Count(*view, GlobalGraphColors()[1], QRect(kLeft + 1, 0, kWidth - kLeft - 1, kHeight)), 0);
    // The note in the middle.
    EXPECT_GT(Count(*view, kGrid, QRect(kWidth / 4, kHeight / 2 - 30, kWidth / 2, 60)), 50);
    EXPECT_FALSE(Enabled(*view, clydocvw::CM_EDITCOPY));
    EXPECT_EQ(view->SendMessage(clydocvw::WM_COPYVIEW, 0, 0), 0);
    // A click gives no cursor time: there is no cycle to measure.
    Click(*view, 400);
    EXPECT_LT(view->GetCursorTime(), 0.0);
    EXPECT_FALSE(Enabled(*view, CM_ACPSWP_COPYACP));
}

TEST_F(ACPSweepTest, TheCursorFollowsTheMouseAlongTheTimeAxis) {
    Analysis();
    TChewingPatternSweepView* view = Open();
    ASSERT_NE(view, nullptr);
    auto* listener = new CursorListener(*recordingDoc_);
    static_cast<void>(listener);
    EXPECT_TRUE(Enabled(*view, clydocvw::CM_EDITCOPY));
    EXPECT_FALSE(Enabled(*view, CM_ACPSWP_COPYACP));

    // Left of the origin: no cursor.
    Click(*view, 30);
    EXPECT_FALSE(view->HasCursor());
    EXPECT_LT(view->GetCursorTime(), 0.0);

    const double axis = kWidth - kLeft;
    Click(*view, kLeft + 435);
    ASSERT_TRUE(view->HasCursor());
    EXPECT_DOUBLE_EQ(view->GetCursorTime(), 435 * 200.0 / axis);
    EXPECT_EQ(view->CursorX(), kLeft + 435);
    EXPECT_TRUE(Enabled(*view, CM_ACPSWP_COPYACP));
    ASSERT_EQ(listener->Times.size(), 1u);
    EXPECT_DOUBLE_EQ(listener->Times[0], view->GetCursorTime());
    // The time label at the top, the readout at the right.
    EXPECT_FALSE(view->GetTimeLabelBox().IsEmpty());
    EXPECT_GT(Count(*view, kGrid, QRect(kLeft + 435 - 20, 0, 40, 20)), 5);
    chewtest::SavePng(*view->GetBackBuffer(), "acp-sweep-cursor.png");

    // A drag past the right edge stops at the cycle time, past the left
    // edge at 0.
    Mouse(*view, QEvent::MouseButtonPress, Qt::LeftButton, 300, 300);
    Mouse(*view, QEvent::MouseMove, Qt::LeftButton, kWidth + 60, 300);
    EXPECT_DOUBLE_EQ(view->GetCursorTime(), 200.0);
    Mouse(*view, QEvent::MouseMove, Qt::LeftButton, -40, 300);
    EXPECT_DOUBLE_EQ(view->GetCursorTime(), 0.0);
    EXPECT_EQ(view->CursorX(), kLeft + 1);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::LeftButton, -40, 300);

    // "Copy ACP/ACC" asks the views of the recording to copy.
    view->SendMessage(WM_COMMAND, CM_ACPSWP_COPYACP, 0);
    EXPECT_EQ(listener->Copies, 1);
}

TEST_F(ACPSweepTest, TheReadoutListsThePositionsRightAlignedBelowTheVerticalBand) {
    Analysis();
    TChewingPatternSweepView* view = Open();
    ASSERT_NE(view, nullptr);
    Click(*view, 500);
    TACPSweepGraph* graph = view->GetPatternGraph();
    ASSERT_NE(graph, nullptr);
    const OWL::TRect box = graph->GetMeasurementBox();
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_EQ(box.right, kWidth - 5);
    EXPECT_EQ(box.top, graph->GetDataChannel(1)->Origin().y - 20 - box.Height());
    chewtest::SavePng(*view->GetBackBuffer(), "acp-sweep-readout.png");
    // Three lines downward: vertical, anteroposterior, lateral colours.
    const TColor* colours = GlobalGraphColors();
    const int lineHeight = box.Height() / 3;
    const int firstRow = kHeight - box.bottom;
    for (int line = 0; line < 3; ++line) {
        const QRect area(box.left, firstRow + line * lineHeight, box.Width(), lineHeight);
        const int channel = line == 0 ? 1 : line == 1 ? 0 : 3;
        EXPECT_GT(Count(*view, colours[channel], area), 20) << line;
        for (int other : {1, 0, 3}) {
            if (other != channel && colours[other] != colours[channel]) {
                EXPECT_LT(Count(*view, colours[other], area), 5) << line << " " << other;
            }
        }
    }
}

TEST_F(ACPSweepTest, TwoViewsShareTheCursorTime) {
    Analysis();
    TChewingPatternSweepView* first = Open();
    TChewingPatternSweepView* second = Open(700, 500);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Click(*first, kLeft + 415);
    const double time = first->GetCursorTime();
    EXPECT_DOUBLE_EQ(second->GetCursorTime(), time);
    ASSERT_TRUE(second->HasCursor());
    EXPECT_EQ(second->CursorX(), kLeft + static_cast<int>(time * (700 - kLeft) / 200.0 + 0.5));
    // The same time again changes nothing; a new one moves the cursor.
    double same = time;
    EXPECT_TRUE(second->VnCursorTime(reinterpret_cast<LPARAM>(&same)));
    EXPECT_EQ(second->CursorX(), kLeft + static_cast<int>(time * (700 - kLeft) / 200.0 + 0.5));
    double later = 150.0;
    recordingDoc_->NotifyViews(vnChewCursorTime, reinterpret_cast<LPARAM>(&later));
    EXPECT_DOUBLE_EQ(first->GetCursorTime(), 150.0);
    EXPECT_EQ(first->CursorX(), kLeft + static_cast<int>(150.0 * (kWidth - kLeft) / 200.0 + 0.5));
    EXPECT_DOUBLE_EQ(second->GetCursorTime(), 150.0);
}

TEST_F(ACPSweepTest, KeysTileTheViewsAndLeaveTheSweepKeysAlone) {
    Analysis();
    TChewingPatternSweepView* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_NO_FATAL_FAILURE(ExpectTileRequests(*view, recordingDoc_));
    // The sweep's marking keys do nothing here.
    Click(*view, 400);
    const double time = view->GetCursorTime();
    PressKey(*view, Qt::Key_F7);
    PressKey(*view, Qt::Key_F8);
    EXPECT_DOUBLE_EQ(view->GetCursorTime(), time);
    EXPECT_TRUE(view->HasCursor());
}

TEST_F(ACPSweepTest, ASizeChangeDropsTheCursorButKeepsItsTime) {
    Analysis();
    TChewingPatternSweepView* view = Open();
    ASSERT_NE(view, nullptr);
    Click(*view, 400);
    const double time = view->GetCursorTime();
    ASSERT_GT(time, 0.0);
    SizeClient(*view, 700, 450);
    EXPECT_FALSE(view->HasCursor());
    EXPECT_DOUBLE_EQ(view->GetCursorTime(), time);
    Repaint(*view);
    ASSERT_NE(view->GetPatternGraph(), nullptr);
    EXPECT_DOUBLE_EQ(view->GetPatternGraph()->PixelsPerMs(), (700 - kLeft) / 200.0);
}

TEST_F(ACPSweepTest, ANewPatternRebuildsTheGraphAndARemovedOneEmptiesIt) {
    TestAnalysis& a = Analysis();
    TChewingPatternSweepView* view = Open();
    ASSERT_NE(view, nullptr);
    PatternValues longer = TwoHundredMs();
    longer.openingMs = 160.0;
    longer.closingMs = 140.0;
    longer.occlusalMs = 100.0;
    // A cycle accepted or rejected: the recording's views hear it, and the
    // pattern is computed again.
    a.SetPattern(longer);
    recordingDoc_->NotifyViews(TMasticationDocument::kCycleToggled, 0);
    Repaint(*view);
    ASSERT_NE(view->GetPatternGraph(), nullptr);
    EXPECT_DOUBLE_EQ(view->GetCycleTime(), 400.0);
    EXPECT_DOUBLE_EQ(view->GetPatternGraph()->GetOcclusionTime(), 300.0);

    a.DropPattern();
    recordingDoc_->NotifyViews(TMasticationDocument::kCycleToggled, 0);
    Repaint(*view);
    chewtest::SavePng(*view->GetBackBuffer(), "acp-sweep-dropped.png");
    EXPECT_EQ(Count(*view, kOcclusionLine, QRect(0, 0, kWidth, kHeight)), 0);
    EXPECT_FALSE(Enabled(*view, clydocvw::CM_EDITCOPY));
}

TEST_F(ACPSweepTest, ARecordingWithoutAJawChannelDrawsTheCurvesBeforeIt) {
    struct Case {
        std::vector<int> channels;
        std::vector<int> drawn;
        std::vector<int> missing;
    };
    const TColor* colours = GlobalGraphColors();
    for (const Case& c : {Case{{1, 3}, {1}, {3}}, Case{{0, 3}, {}, {0, 3}},
                          Case{{1, 0}, {1, 0}, {}}, Case{{}, {}, {}}}) {
        Analysis(TwoHundredMs(), true, c.channels);
        TChewingPatternSweepView* view = Open();
        ASSERT_NE(view, nullptr);
        TACPSweepGraph* graph = view->GetPatternGraph();
        ASSERT_NE(graph, nullptr);
        // The curves stay in the data area right of the labels.
        const QRect data(kLeft + 1, 30, kWidth - kLeft - 2, kHeight - kBottom - 40);
        for (int channel : c.drawn)
            EXPECT_GT(Count(*view, colours[channel], data), 300) << channel;
        for (int channel : c.missing) {
            if (graph->GetDataChannel(channel)) {
                EXPECT_LT(Count(*view, colours[channel], data), 50) << channel;
            }
        }
        EXPECT_GT(ColumnCount(*view, static_cast<int>(kLeft + 150.0 * graph->PixelsPerMs() + 0.5),
                              kOcclusionLine),
                  100);
        // The cursor and its readout do without the missing bands.
        Click(*view, 400);
        EXPECT_GT(view->GetCursorTime(), 0.0);
        EXPECT_FALSE(graph->GetMeasurementBox().IsEmpty());
    }
}

TEST_F(ACPSweepTest, OnARealAnalysisTheVerticalCurveFollowsThePatternsPositions) {
    chewrec::ChewingOptions options;
    options.cycles = 12;
    auto* analysis = chewtest::AnalysedChewing(options, recordingDoc_);
    ASSERT_TRUE(analysis->HasACP());
    auto* view = OpenView<TChewingPatternSweepView>(*app_, *analysis, sweepTemplate_, kWidth, kHeight);
    ASSERT_NE(view, nullptr);
    chewtest::SavePng(*view->GetBackBuffer(), "acp-sweep-analysis.png");
    TACPSweepGraph* graph = view->GetPatternGraph();
    ASSERT_NE(graph, nullptr);
    const double cycle = analysis->CycleTimes()->Mean();
    EXPECT_NEAR(graph->GetCycleTime(), cycle, 1e-9);
    TDataChannel* band = graph->GetDataChannel(1);
    ASSERT_NE(band, nullptr);
    const double vy = -(band->Extent().y - band->Origin().y) * 0.0125;
    const TColor green = GlobalGraphColors()[1];
    // Along the opening and closing, the curve passes where the pattern's
    // vertical position at that time puts it.
    const double closed = analysis->OpeningTimes()->Mean() + analysis->ClosingTimes()->Mean();
    for (double t : {0.2 * closed, 0.4 * closed, 0.5 * closed, 0.7 * closed, 0.9 * closed}) {
        double vertical = 0.0;
        double antPost = 0.0;
        double lateral = 0.0;
        analysis->GetACPMeasurements(t, vertical, antPost, lateral);
        const int x = kLeft + static_cast<int>(t * graph->PixelsPerMs());
        const int row = kHeight - static_cast<int>(band->Origin().y + vertical * vy);
        EXPECT_GT(Count(*view, green, QRect(x, row - 4, 1, 9)), 0)
            << t << " ms, " << vertical << " mm";
    }
    // The cursor in the middle of the cycle and its readout.
    Click(*view, kLeft + (kWidth - kLeft) / 2);
    EXPECT_NEAR(view->GetCursorTime(), cycle / 2, cycle / (kWidth - kLeft));
    EXPECT_FALSE(graph->GetMeasurementBox().IsEmpty());
    chewtest::SavePng(*view->GetBackBuffer(), "acp-sweep-analysis-cursor.png");
}

} // namespace
