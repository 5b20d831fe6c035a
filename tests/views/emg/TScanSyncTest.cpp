// The EMG sweep view and the T-Scan level view beside the occlusion
// scanner: the scanner's times to samples and back (by table, with the
// times before the start, the offset below zero and the times past 4.29
// million milliseconds), the synchronisation and line messages, the areas
// between lines C and D, the clenches and onsets, the messages posted to
// the main frame, and what both views draw.

#include "views/emg/EMGSummaryDocument.h"
#include "views/emg/EMGSweepView.h"
#include "views/emg/TScanSync.h"
#include "views/emg/TScanView.h"

#include "docview/DisplaySettings.h"
#include "docview/EMGIndicator.h"
#include "docview/SweepGraph.h"
#include "platform/win/Registry.h"
#include "platform/win/WinMessages.h"
#include "shared/RegistryPaths.h"
#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/emg/EmgTestRecordings.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace clyemgvw;

namespace {

using viewtest::OpenView;
using viewtest::TraceDocument;
// A start time with both halves in use (a date in 2024).
constexpr std::uint64_t kStart = 133598778000000000ull;

// A main window that keeps the time messages posted to it.
class RecordingFrame : public OWL::TMDIFrame {
public:
    RecordingFrame() : OWL::TMDIFrame("Calyra", 0) {}
    struct Message {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_TSCANSYNC || msg == WM_TSCANCLENCH) {
            Received.push_back({msg, wParam, lParam});
            return 0;
        }
        return OWL::TMDIFrame::WindowProc(msg, wParam, lParam);
    }
    std::vector<std::uint64_t> Times(UINT msg) const {
        std::vector<std::uint64_t> times;
        for (const Message& m : Received) {
            if (m.msg == msg) {
                times.push_back(TimeFromParams(m.wParam, m.lParam));
            }
        }
        return times;
    }
    std::vector<Message> Received;
};

class SweepProbe : public TEMGSweepView {
public:
    explicit SweepProbe(TDataDocument& doc) : TEMGSweepView(doc) {}
    using TEMGSweepView::CreateZoomCursor;
    using TEMGSweepView::CursorCentreSample;
    using TEMGSweepView::Graph;
    using TEMGSweepView::Origin;
    using TEMGSweepView::RepaintTimer;
    using TEMGSweepView::ZoomCursor;
    using TEMGSweepView::ZoomWidth;
};

void Stamp(RawDataFile& recording, std::uint64_t start) {
    FILETIME time{static_cast<DWORD>(start & 0xFFFFFFFFu), static_cast<DWORD>(start >> 32)};
    recording.SetTime(time);
    recording.SamplePeriod(recording.SampleCount() * 1000u / recording.SampleRate());
}

// Four elevators (4 to 7) and one channel 8 at 1000 frames per second,
// 7000 frames: a quiet baseline of +-2 counts; the first clench has muscle
// 4 start at frame 1000, 5 at 1050, 6 at 1100 and 7 at 1200, all ending at
// 2000; the second clench has all four from 4000 to 5000 and channel 8
// joins in both. Amplitude `counts` on a square wave of 125 Hz.
// The clench amplitude: 100 µV in counts of the generated recordings.
int ClenchCounts() {
    static const int counts = [] {
        auto probe = emgtest::MakeEmgRecording({{4, "TA-R"}}, 1, 1000, [](int, unsigned) { return 32768; });
        return static_cast<int>(std::lround(100.0 / emgtest::MicrovoltsPerCount(*probe)));
    }();
    return counts;
}
std::unique_ptr<RawDataFile> StaggeredClenches(unsigned frames = 7000, int counts = ClenchCounts()) {
    std::vector<emgtest::Muscle> muscles = {{4, "TA-R"}, {5, "TA-L"}, {6, "MM-R"}, {7, "MM-L"}, {8, "DA-R"}};
    auto recording = emgtest::MakeEmgRecording(muscles, frames, 1000, [counts](int m, unsigned f) {
        static const unsigned onsets[5] = {1000, 1050, 1100, 1200, 1000};
        int a = 2;
        if ((f >= onsets[m] && f < 2000) || (f >= 4000 && f < 5000)) {
            a = counts;
        }
        return static_cast<unsigned short>((f / 4) % 2 ? 32768 + a : 32768 - a);
    });
    Stamp(*recording, kStart);
    return recording;
}

class TScanTest : public viewtest::ViewTest {
protected:
    OWL::TMDIFrame* NewFrame() override { return recorder_ = new RecordingFrame; }
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        app_->GetDocManager()->AttachTemplate(sweep_);
        app_->GetDocManager()->AttachTemplate(tscan_);
    }
    SweepProbe* Open(std::unique_ptr<RawDataFile> recording, int width = 1000, int height = 400) {
        document_ = TraceDocument(std::move(recording), sweep_);
        return OpenView<SweepProbe>(*app_, *document_, sweep_, width, height);
    }
    TTScanView* OpenLevels(std::unique_ptr<RawDataFile> recording, int width = 600, int height = 400) {
        document_ = TraceDocument(std::move(recording), tscan_);
        return OpenView<TTScanView>(*app_, *document_, tscan_, width, height);
    }
    static LRESULT Send(OWL::TWindow& view, int messageIndex, std::uint64_t time) {
        return view.SendMessage(RegisterWindowMessage(TScanMessageName(messageIndex)), LowHalf(time),
                                HighHalf(time));
    }
    // Line 0..3 (A..D) of bite 1..4.
    static void SendLine(OWL::TWindow& view, int line, int bite, std::uint64_t time) {
        EXPECT_EQ(Send(view, 1 + 4 * (bite - 1) + line, time), 1);
    }
    static std::uint64_t At(unsigned ms) { return kStart + ms * kTicksPerMs; }

    using SweepTemplate = OWL::TDocTemplateT<TDataDocument, SweepProbe>;
    using TScanTemplate = OWL::TDocTemplateT<TDataDocument, TTScanView>;
    SweepTemplate sweep_{"EMGSweep", "EMGSWP", nullptr, nullptr, OWL::dtHidden};
    TScanTemplate tscan_{"T-Scan Activity", "TSCAN", nullptr, "TRC", OWL::dtHidden};
    RecordingFrame* recorder_ = nullptr;
};

// ---------------------------------------------------------------------------
// Times

TEST(TScanTimes, FramesToTimesAndBack) {
    const std::uint64_t ms = kTicksPerMs;
    struct ToTime {
        std::int64_t frame, offset;
        unsigned rate;
        std::uint64_t ticks; // after the start
    };
    const ToTime toTime[] = {
        {1500, 0, 1000, 1500 * ms},
        {0, 0, 1000, 0},
        {1500, 100, 1000, 1600 * ms},
        {10, -100, 1000, 0},                       // shifted before the start: the start
        {3, 0, 4000, 0},                           // 0.75 ms: whole milliseconds
        {4294968, 0, 1000, 4294968ull * ms},       // past the 32-bit product's end
        {5000000, 0, 4000, 1250000ull * ms},
        {100000000, 0, 1000, 100000000ull * ms},
        {1500, 0, 0, 0},                           // no rate
    };
    for (const ToTime& c : toTime) {
        EXPECT_EQ(TimeOfFrame(kStart, c.frame, c.offset, c.rate), kStart + c.ticks)
            << c.frame << " + " << c.offset << " at " << c.rate;
    }

    struct ToFrame {
        std::int64_t ticksAfterStart;
        std::int64_t offset;
        unsigned rate, count, frame;
    };
    const unsigned big = 5000000;
    const ToFrame toFrame[] = {
        {-3000 * 10000, 0, 1000, 7000, 0},                     // before the start: the first sample
        {0, 0, 1000, 7000, 0},                                 // at the start
        {1500 * 10000, 0, 1000, 7000, 1500},                   // mid
        {6999 * 10000, 0, 1000, 7000, 6999},
        {9000 * 10000, 0, 1000, 7000, 6999},                   // past the end: the last sample
        {50 * 10000, 100, 1000, 7000, 0},                      // below zero by the offset: the first
        {250 * 10000, 100, 1000, 7000, 150},
        {4300000ll * 10000, 0, 1000, big, 4300000},            // beyond 4.29 M samples
        {4294968ll * 10000 + 5000, 0, 1000, big, 4294968},
        {1250000ll * 10000, 0, 4000, big, big - 1},            // 5 M samples at 4 kHz: the last
        {1000 * 10000, 0, 0, 7000, 0},                         // no rate
        {1000 * 10000, 0, 1000, 0, 0},                         // no frames
    };
    for (const ToFrame& c : toFrame) {
        const std::uint64_t time = static_cast<std::uint64_t>(static_cast<std::int64_t>(kStart) + c.ticksAfterStart);
        EXPECT_EQ(FrameOfTime(time, kStart, c.rate, c.offset, c.count), c.frame)
            << c.ticksAfterStart << " ticks, offset " << c.offset << " at " << c.rate;
    }
}

TEST(TScanTimes, MessageNamesAndHalves) {
    EXPECT_EQ(TScanMessageIndex(RegisterWindowMessage("Tscan_Calyra-SynchRecording")), 0);
    EXPECT_EQ(TScanMessageIndex(RegisterWindowMessage("Tscan_Calyra-CLine")), 3);
    EXPECT_EQ(TScanMessageIndex(RegisterWindowMessage("Tscan_Calyra-ALine-Bite2")), 5);
    EXPECT_EQ(TScanMessageIndex(RegisterWindowMessage("Tscan_Calyra-DLine-Bite4")), 16);
    EXPECT_EQ(TScanMessageIndex(RegisterWindowMessage("Tscan_Calyra-Other")), -1);
    EXPECT_EQ(TScanMessageIndex(WM_PAINT), -1);
    EXPECT_EQ(TScanMessageIndex(0), -1);
    EXPECT_EQ(TimeFromParams(LowHalf(kStart), HighHalf(kStart)), kStart);
    EXPECT_EQ(HighHalf(kStart), static_cast<LPARAM>(kStart >> 32));
}

// ---------------------------------------------------------------------------
// The sweep view

TEST_F(TScanTest, SynchronisationCentresTheZoomWindowInTheTScanLayout) {
    SweepProbe* view = Open(StaggeredClenches());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Send(*view, 0, At(1500)), 1);
    docviewtest::ProcessEvents();
    ASSERT_NE(view->ZoomCursor, nullptr);
    EXPECT_TRUE(view->InTScanMode());
    ASSERT_NE(view->GetTScanView(), nullptr);
    EXPECT_EQ(view->GetTScanView()->GetSummaryDocument(), view->GetSummaryDocument());
    // The registry's defaults were written: a 32 ms zoom window, no offset.
    EXPECT_EQ(view->TScanFilterMilliseconds(), 32);
    EXPECT_EQ(view->ZoomWidth, 32u);
    EXPECT_EQ(ReadTScanSetting("Filter", -1), 32);
    EXPECT_EQ(ReadTScanSetting("Offset(ms)", -1), 0);
    // The sweep above, the level view below, each half the client's height.
    OWL::TWindow* levelsFrame = view->GetTScanView()->GetParentO();
    ASSERT_NE(levelsFrame, nullptr);
    EXPECT_GT(levelsFrame->GetWindowRect().top, view->GetParentO()->GetWindowRect().top);

    const unsigned samplesPerPixel = std::max(1u, 7000u / static_cast<unsigned>(view->GetClientRect().right));
    EXPECT_NEAR(static_cast<double>(view->CursorCentreSample()), 1500.0, 2.0 * samplesPerPixel);
    EXPECT_EQ(view->GetTScanView()->GetCurrentSample(), 1500u);

    struct Case {
        std::int64_t msAfterStart;
        LRESULT result;
        double centre; // -1: unchanged
    };
    const Case cases[] = {
        {5000, 1, 5000.0},
        {-300, 1, 0.0},   // within half a second before the start: the first sample
        {-600, 0, -1.0},  // earlier: ignored
        {7001, 0, -1.0},  // after the end: ignored
        {6990, 1, 7000.0},
    };
    for (const Case& c : cases) {
        const unsigned before = view->CursorCentreSample();
        const std::uint64_t time = static_cast<std::uint64_t>(static_cast<std::int64_t>(kStart) + c.msAfterStart * 10000);
        EXPECT_EQ(Send(*view, 0, time), c.result) << c.msAfterStart;
        const double expected = c.centre < 0 ? before : c.centre;
        // At the ends the window stops at the graph's edge: its centre lies
        // half a window inside.
        const double slack = 2.0 * samplesPerPixel + view->ZoomWidth;
        EXPECT_NEAR(static_cast<double>(view->CursorCentreSample()), expected, slack) << c.msAfterStart;
    }
}

TEST_F(TScanTest, StoredOffsetShiftsTheSamples) {
    WriteTScanSetting("Offset(ms)", 100);
    SweepProbe* view = Open(StaggeredClenches());
    ASSERT_NE(view, nullptr);
    view->CmTScanLayout();
    EXPECT_EQ(view->TScanOffsetSamples(), 100);
    EXPECT_EQ(view->TScanSampleOfTime(At(250)), 150u);
    // 50 ms after the start lies before the EMG's first sample: the first,
    // not the last.
    EXPECT_EQ(view->TScanSampleOfTime(At(50)), 0u);
    // The time sent for a sample carries the offset.
    recorder_->Received.clear();
    view->SendTScanSyncMessage(1500);
    docviewtest::ProcessEvents();
    EXPECT_EQ(recorder_->Times(WM_TSCANSYNC), std::vector<std::uint64_t>{At(1600)});
}

// The T-Scan level view follows the zoom window the scanner's offset away
// from its centre, where the synchronisation time the scanner gets carries
// the offset the other way; both only for a recording with a start time.
TEST_F(TScanTest, TheLevelViewFollowsTheZoomWindowLessTheOffset) {
    struct Case {
        int offsetMs;
        unsigned centre;   // the zoom window's centre, sample
        unsigned expected; // the level view's sample
    };
    const Case cases[] = {
        {100, 3000, 2900},
        {0, 3000, 3000},
        {-200, 3000, 3200},
        {400, 200, 0},       // before the first sample: the first
        {-500, 6700, 6999},  // past the last: the last
    };
    for (const Case& c : cases) {
        WriteTScanSetting("Offset(ms)", c.offsetMs);
        SweepProbe* view = Open(StaggeredClenches());
        ASSERT_NE(view, nullptr);
        view->CmTScanLayout();
        docviewtest::ProcessEvents();
        ASSERT_NE(view->GetTScanView(), nullptr);
        ASSERT_EQ(view->TScanOffsetSamples(), c.offsetMs);
        recorder_->Received.clear();
        view->MoveZoom(view->CursorPositionFromSample(c.centre));
        docviewtest::ProcessEvents();
        const unsigned centre = view->CursorCentreSample();
        const unsigned expected = static_cast<unsigned>(
            std::clamp<std::int64_t>(static_cast<std::int64_t>(centre) - c.offsetMs, 0, 6999));
        // (The window's centre lies half the 32-sample window past its left edge.)
        EXPECT_NEAR(static_cast<double>(expected), c.expected, 40.0) << c.offsetMs << " ms at " << c.centre;
        EXPECT_EQ(view->GetTScanView()->GetCurrentSample(), expected) << c.offsetMs << " ms at " << c.centre;
        // The time sent to the scanner carries the offset the other way.
        EXPECT_EQ(recorder_->Times(WM_TSCANSYNC), std::vector<std::uint64_t>{TimeOfFrame(kStart, centre, c.offsetMs, 1000)})
            << c.offsetMs << " ms at " << c.centre;
        document_->SetDirty(false);
        delete document_;
        document_ = nullptr;
        docviewtest::ProcessEvents();
    }

    // Without a start time neither the scanner nor the level view follows.
    WriteTScanSetting("Offset(ms)", 100);
    auto recording = StaggeredClenches();
    Stamp(*recording, 0);
    SweepProbe* view = Open(std::move(recording));
    ASSERT_NE(view, nullptr);
    view->CmTScanLayout();
    docviewtest::ProcessEvents();
    ASSERT_NE(view->GetTScanView(), nullptr);
    view->GetTScanView()->UpdateDisplay(1234, nullptr);
    recorder_->Received.clear();
    view->MoveZoom(view->CursorPositionFromSample(3000));
    docviewtest::ProcessEvents();
    EXPECT_EQ(view->GetTScanView()->GetCurrentSample(), 1234u);
    EXPECT_TRUE(recorder_->Times(WM_TSCANSYNC).empty());
}

TEST_F(TScanTest, SwitchingTheDisplayMode) {
    SweepProbe* view = Open(StaggeredClenches());
    ASSERT_NE(view, nullptr);
    TScanActive(false);
    OWL::TCommandEnabler off(CM_SWITCHDISPLAYMODE);
    view->DispatchCommandEnable(off);
    EXPECT_FALSE(off.GetEnabled());
    TScanActive(true);
    OWL::TCommandEnabler on(CM_SWITCHDISPLAYMODE);
    view->DispatchCommandEnable(on);
    EXPECT_TRUE(on.GetEnabled());
    TScanActive(false);

    view->CmTScanLayout();
    ASSERT_TRUE(view->InTScanMode());
    ASSERT_NE(view->GetTScanView(), nullptr);
    // Out of the T-Scan layout: the level view closes.
    view->CmSwitchDisplayMode();
    docviewtest::ProcessEvents();
    EXPECT_FALSE(view->InTScanMode());
    EXPECT_EQ(view->GetTScanView(), nullptr);
    // Back: the zoom is the T-Scan layout again, made by command 203.
    view->CmSwitchDisplayMode();
    docviewtest::ProcessEvents();
    EXPECT_TRUE(view->InTScanMode());
    EXPECT_NE(view->GetTScanView(), nullptr);
    EXPECT_NE(view->ZoomCursor, nullptr);
}

TEST_F(TScanTest, RecordingWithoutStartTimeNeverEntersTheLayoutByZooming) {
    auto recording = StaggeredClenches();
    Stamp(*recording, 0);
    SweepProbe* view = Open(std::move(recording));
    ASSERT_NE(view, nullptr);
    view->CmSwitchDisplayMode(); // into T-Scan mode: no start time, no layout
    docviewtest::ProcessEvents();
    EXPECT_EQ(view->GetTScanView(), nullptr);
    // And no time goes to the main frame when the cursor moves.
    recorder_->Received.clear();
    view->CreateZoomCursor();
    view->MoveZoom(view->CursorPositionFromSample(3000));
    docviewtest::ProcessEvents();
    EXPECT_TRUE(recorder_->Times(WM_TSCANSYNC).empty());
}

TEST_F(TScanTest, LinesAreStoredAndTheAreasMeasuredBetweenCAndD) {
    SweepProbe* view = Open(StaggeredClenches());
    ASSERT_NE(view, nullptr);
    SendLine(*view, 0, 1, At(900));  // A
    SendLine(*view, 1, 1, At(2100)); // B
    SendLine(*view, 3, 1, At(1700)); // D before C: nothing measured yet
    TEMGSummaryDocument* summary = view->GetSummaryDocument();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->TScanAreas()[0], 0.0);
    SendLine(*view, 2, 1, At(1200)); // C
    const auto& lines = summary->TScanLines();
    EXPECT_EQ(lines[0][0], 900);
    EXPECT_EQ(lines[0][1], 2100);
    EXPECT_EQ(lines[0][2], 1200);
    EXPECT_EQ(lines[0][3], 1700);
    EXPECT_EQ(lines[1][2], -1);
    EXPECT_FALSE(view->IsMultiBite());

    // Mean rectified level x 0.5 s: the muscles clench at ClenchCounts()
    // throughout frames 1200 to 1700.
    RawDataFile* recording = document_->GetData();
    const double microvolts = emgtest::MicrovoltsPerCount(*recording);
    ASSERT_EQ(summary->NumberOfChannels(), 5);
    for (int i = 0; i < 5; ++i) {
        const double expected = ClenchCounts() * microvolts * 0.5;
        EXPECT_NEAR(summary->TScanAreas()[static_cast<std::size_t>(i)], expected, expected * 0.01) << i;
    }

    // A line outside the recording changes nothing.
    SendLine(*view, 2, 1, At(8000));
    EXPECT_EQ(lines[0][2], 1200);
    SendLine(*view, 0, 3, kStart - 10000);
    EXPECT_EQ(lines[2][0], -1);

    // A line of a second bite: several bites, the areas cleared for good.
    SendLine(*view, 2, 2, At(4200));
    EXPECT_TRUE(view->IsMultiBite());
    EXPECT_EQ(lines[1][2], 4200);
    for (double area : summary->TScanAreas()) {
        EXPECT_EQ(area, 0.0);
    }
    SendLine(*view, 3, 1, At(1800));
    for (double area : summary->TScanAreas()) {
        EXPECT_EQ(area, 0.0);
    }
    // The lines repaint the view once, 500 ms after the first of them.
    EXPECT_NE(view->RepaintTimer, 0u);
    view->EvTimer(2);
    EXPECT_EQ(view->RepaintTimer, 0u);
}

TEST_F(TScanTest, LineWithoutSummaryIsIgnored) {
    SweepProbe* view = Open(StaggeredClenches());
    ASSERT_NE(view, nullptr);
    view->CreateZoomCursor(); // a zoom cursor, and no summary made yet
    ASSERT_EQ(view->GetSummaryDocument(), nullptr);
    SendLine(*view, 2, 1, At(1200));
    EXPECT_EQ(view->GetSummaryDocument(), nullptr);
    view->CalculateTScanAreas(); // nothing to measure into
}

TEST_F(TScanTest, MovingTheZoomWindowPostsTheSampleTime) {
    SweepProbe* view = Open(StaggeredClenches());
    ASSERT_NE(view, nullptr);
    view->CmTScanLayout();
    docviewtest::ProcessEvents();
    recorder_->Received.clear();
    view->MoveZoom(view->CursorPositionFromSample(3000));
    docviewtest::ProcessEvents();
    const std::vector<std::uint64_t> times = recorder_->Times(WM_TSCANSYNC);
    ASSERT_FALSE(times.empty());
    const std::uint64_t expected = TimeOfFrame(kStart, view->CursorCentreSample(), 0, 1000);
    EXPECT_EQ(times.back(), expected);
    // Both halves carry the time: the high half is the start's.
    ASSERT_FALSE(recorder_->Received.empty());
    EXPECT_EQ(static_cast<std::uint32_t>(recorder_->Received.back().lParam), static_cast<std::uint32_t>(expected >> 32));
    EXPECT_EQ(static_cast<std::uint32_t>(recorder_->Received.back().wParam), static_cast<std::uint32_t>(expected));

    // A scanner's time moves the window without sending one back.
    recorder_->Received.clear();
    EXPECT_EQ(Send(*view, 0, At(5000)), 1);
    docviewtest::ProcessEvents();
    EXPECT_TRUE(recorder_->Times(WM_TSCANSYNC).empty());
}

TEST_F(TScanTest, TheLinesAndBarsAreDrawnAtTheirSamples) {
    SweepProbe* view = Open(StaggeredClenches(), 1000, 500);
    ASSERT_NE(view, nullptr);
    SendLine(*view, 0, 1, At(1000));
    SendLine(*view, 1, 1, At(2000));
    SendLine(*view, 2, 1, At(4000));
    SendLine(*view, 3, 1, At(5000));
    view->EvTimer(2);
    Repaint(*view);
    ASSERT_NE(view->Graph, nullptr);
    const int top = view->Graph->Height();
    const OWL::TColor grid = GetGridColor();
    auto column = [&](int x) {
        int n = 0;
        for (int y = view->Origin.y; y < top - 6; ++y) {
            n += LogicalPixel(*view, x, y) == grid ? 1 : 0;
        }
        return n;
    };
    for (unsigned sample : {1000u, 2000u, 4000u, 5000u}) {
        const int x = static_cast<int>(view->CursorPositionFromSample(sample));
        EXPECT_GT(column(x), (top - view->Origin.y) / 4) << sample; // a dotted line
    }
    const int xA = static_cast<int>(view->CursorPositionFromSample(1000));
    const int xB = static_cast<int>(view->CursorPositionFromSample(2000));
    const int xC = static_cast<int>(view->CursorPositionFromSample(4000));
    const int xD = static_cast<int>(view->CursorPositionFromSample(5000));
    const OWL::TColor blue(0, 0, 255);
    const OWL::TColor orange(255, 128, 0);
    for (int k = 2; k <= 5; ++k) {
        EXPECT_EQ(LogicalPixel(*view, (xA + xB) / 2, top - k), blue) << k;
        EXPECT_EQ(LogicalPixel(*view, (xC + xD) / 2, top - k), orange) << k;
    }
    EXPECT_NE(LogicalPixel(*view, (xB + xC) / 2, top - 3), blue);
    EXPECT_NE(LogicalPixel(*view, (xB + xC) / 2, top - 3), orange);

    // The picture of the T-Scan layout: the sweep with its lines above the
    // level view at the clench.
    view->GetTScanView()->UpdateDisplay(1500, nullptr);
    docviewtest::ProcessEvents();
    docviewtest::SavePngIn("link", frame_->GetWidget()->grab().toImage(), "tscan-sweep-layout.png");
}

// ---------------------------------------------------------------------------
// The T-Scan level view

TEST_F(TScanTest, ClenchesAndOnsets) {
    TTScanView* view = OpenLevels(StaggeredClenches());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetClenchThreshold(), 10);
    EXPECT_EQ(ReadTScanSetting("Threshold", -1), 10);
    const auto& clenches = view->GetClenches();
    ASSERT_EQ(clenches.size(), 2u);
    EXPECT_GE(clenches[0].Start, 1000u);
    EXPECT_LT(clenches[0].Start, 1050u);
    EXPECT_GT(clenches[0].End, 2000u);
    EXPECT_LT(clenches[0].End, 4000u);
    EXPECT_GE(clenches[1].Start, 4000u);
    // The onsets follow the muscles' own lags (50, 100, 200 ms). Each
    // muscle's average is searched from 250 ms before the clench with a
    // fresh filter, so a later muscle's average holds more quiet samples
    // when its burst comes and crosses a little later: up to a tenth more.
    EXPECT_EQ(clenches[0].Onset[0], 0);
    const int lags[] = {50, 100, 200};
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(clenches[0].Onset[static_cast<std::size_t>(k + 1)], lags[k]) << k;
        EXPECT_LE(clenches[0].Onset[static_cast<std::size_t>(k + 1)], lags[k] + lags[k] / 10 + 5) << k;
    }
    EXPECT_EQ(clenches[0].Onset[4], -1); // channel 8 never counts
    EXPECT_EQ(clenches[1].Onset[3], 0);

    // A higher threshold than the clenches reach: none.
    view->SetClenchThreshold(999);
    EXPECT_TRUE(view->GetClenches().empty());
    EXPECT_EQ(ReadTScanSetting("Threshold", -1), 999);
}

TEST_F(TScanTest, ClenchEdgesByTable) {
    struct Case {
        const char* what;
        std::vector<emgtest::Muscle> muscles;
        unsigned frames, burstFrom, burstTo;
        std::size_t clenches;
        unsigned end; // of the last clench, 0: not checked
    };
    const std::vector<emgtest::Muscle> elevator = {{4, "TA-R"}};
    const std::vector<emgtest::Muscle> others = {{8, "DA-R"}, {9, "DA-L"}, {10, "SCM-R"}, {11, "SCM-L"}};
    const Case cases[] = {
        {"no channel 4 to 7 starts one", others, 4000, 1000, 2000, 0, 0},
        {"open at the end: ends at the last frame", elevator, 4000, 3000, 4000, 1, 3999},
        {"open at the end and shorter than 250 ms", elevator, 4000, 3850, 4000, 0, 0},
        {"closed clench", elevator, 4000, 1000, 1500, 1, 0},
    };
    for (const Case& c : cases) {
        auto recording = emgtest::MakeEmgRecording(c.muscles, c.frames, 1000, [&c](int, unsigned f) {
            const int a = f >= c.burstFrom && f < c.burstTo ? ClenchCounts() : 2;
            return static_cast<unsigned short>((f / 4) % 2 ? 32768 + a : 32768 - a);
        });
        TDataDocument doc;
        doc.AttachData(recording.release());
        TTScanView view(doc);
        EXPECT_EQ(view.GetClenches().size(), c.clenches) << c.what;
        if (c.end != 0 && !view.GetClenches().empty()) {
            EXPECT_EQ(view.GetClenches().back().End, c.end) << c.what;
        }
        doc.SetDirty(false);
    }
}

TEST_F(TScanTest, SilentMuscleHasItsOnsetAtTheClenchEnd) {
    std::vector<emgtest::Muscle> muscles = {{4, "TA-R"}, {5, "TA-L"}};
    auto recording = emgtest::MakeEmgRecording(muscles, 4000, 1000, [](int m, unsigned f) {
        const int a = m == 0 && f >= 1000 && f < 2000 ? ClenchCounts() : 2;
        return static_cast<unsigned short>((f / 4) % 2 ? 32768 + a : 32768 - a);
    });
    TDataDocument doc;
    doc.AttachData(recording.release());
    TTScanView view(doc);
    ASSERT_EQ(view.GetClenches().size(), 1u);
    const ClenchRec& clench = view.GetClenches()[0];
    EXPECT_EQ(clench.Onset[0], 0);
    // Its onset is the clench's end, counted from the earliest onset (which
    // the search from 250 ms before the clench finds a little before the
    // clench's start).
    EXPECT_GE(clench.Onset[1], static_cast<int>(clench.End - clench.Start));
    EXPECT_LE(clench.Onset[1], static_cast<int>(clench.End - clench.Start) + 50);
    doc.SetDirty(false);
}

TEST_F(TScanTest, ClenchOnsetIsPostedOncePerClench) {
    TTScanView* view = OpenLevels(StaggeredClenches());
    ASSERT_NE(view, nullptr);
    auto* summary = new TEMGSummaryDocument(document_);
    view->SetSummaryDocument(summary);
    const auto clenches = view->GetClenches();
    ASSERT_EQ(clenches.size(), 2u);
    recorder_->Received.clear();

    view->UpdateDisplay(1500, nullptr);
    view->UpdateDisplay(1600, nullptr); // the same clench
    docviewtest::ProcessEvents();
    EXPECT_EQ(recorder_->Times(WM_TSCANCLENCH), std::vector<std::uint64_t>{At(clenches[0].Start)});
    EXPECT_EQ(summary->TScanCursor(), static_cast<int>(clenches[0].Start));

    view->UpdateDisplay(4500, nullptr); // the next one
    // Between the clenches and far from both: nothing.
    view->UpdateDisplay(3700, nullptr);
    view->UpdateDisplay(6900, nullptr);
    docviewtest::ProcessEvents();
    EXPECT_EQ(recorder_->Times(WM_TSCANCLENCH),
              (std::vector<std::uint64_t>{At(clenches[0].Start), At(clenches[1].Start)}));
    EXPECT_EQ(view->ClenchAt(6900), nullptr);
    EXPECT_EQ(view->ClenchAt(clenches[1].Start - 49), &view->GetClenches()[1]);
    EXPECT_EQ(view->ClenchAt(clenches[1].End + 50), nullptr);

    // A new threshold reports the same clench again and clears the cursor.
    view->SetClenchThreshold(12);
    EXPECT_EQ(summary->TScanCursor(), -1);
    recorder_->Received.clear();
    view->UpdateDisplay(4500, nullptr);
    docviewtest::ProcessEvents();
    EXPECT_EQ(recorder_->Times(WM_TSCANCLENCH).size(), 1u);
    summary->SetDirty(false);
}

TEST_F(TScanTest, LevelViewDrawsStackedBarsOnsetsAndAreas) {
    TTScanView* view = OpenLevels(StaggeredClenches(), 800, 500);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->NumberOfIndicators(), 5);
    const int a = 500 / (5 + 2);
    for (int i = 0; i < 5; ++i) {
        const OWL::TRect& bar = view->GetIndicator(i)->BarRect();
        EXPECT_EQ(bar.left, 800 / 10 + 10) << i;
        EXPECT_EQ(bar.right, 600) << i;
        EXPECT_EQ(bar.top, a / 4 + i * static_cast<int>(a * 1.25)) << i;
    }
    auto* summary = new TEMGSummaryDocument(document_);
    summary->TScanAreas()[0] = 123.4;
    view->SetSummaryDocument(summary);
    view->UpdateDisplay(1500, nullptr);
    docviewtest::ProcessEvents();

    const OWL::TColor background = GetBackgroundColor();
    for (int i = 0; i < 5; ++i) {
        const TEMGIndicator* indicator = view->GetIndicator(i);
        const OWL::TRect& level = indicator->LevelRect();
        // Bars filled in the channel's colour at the clench.
        EXPECT_EQ(Pixel(*view, level.left + 2, (level.top + level.bottom) / 2), indicator->Colour()) << i;
    }
    // Onset texts beside the bars of 4 to 7, none beside channel 8's; the
    // area beside the first bar only.
    auto inked = [&](const OWL::TRect& bar, int from, int width) {
        const QRect box(bar.right + from, bar.top, width, bar.Height());
        return box.width() * box.height() - Count(*view, background, box);
    };
    const OWL::TSize extent = [&] {
        OWL::TClientDC dc(view->GetHandle());
        return dc.GetTextExtent(" 999.99 ms ");
    }();
    const int step = static_cast<int>(extent.cx * 0.7);
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(inked(view->GetIndicator(i)->BarRect(), step, step), 0) << i;
    }
    EXPECT_EQ(inked(view->GetIndicator(4)->BarRect(), step, step), 0);
    EXPECT_GT(inked(view->GetIndicator(0)->BarRect(), static_cast<int>(step * 2.5), step), 0);
    EXPECT_EQ(inked(view->GetIndicator(1)->BarRect(), static_cast<int>(step * 2.5), step), 0);
    docviewtest::SavePngIn("link", *view->GetBackBuffer(), "tscan-level-view.png");

    // Outside every clench the onsets are cleared.
    view->UpdateDisplay(6900, nullptr);
    EXPECT_EQ(inked(view->GetIndicator(0)->BarRect(), step, step), 0);
    summary->SetDirty(false);
}

} // namespace
