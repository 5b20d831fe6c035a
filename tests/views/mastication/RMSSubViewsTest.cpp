// The RMS sweep graph, the superimposed RMS view and the RMS zoom view: the
// microvolt scale and the one-point-per-column plot of the graph; the
// superimposed panels for one to eight muscles and the cycles they overlay;
// the zoom view's measurements of a burst of known shape, its measurement
// cursors (dragged, crossed, outside the section), its markers and its two
// copies.

#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/MasticationTestSupport.h"

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/Menu.h"
#include "platform/win/GlobalMemory.h"
#include "views/mastication/MasticationViewModule.h"
#include "views/mastication/RMSSuperView.h"
#include "views/mastication/RMSSweepGraph.h"
#include "views/mastication/RMSZoomView.h"
#include "views/mastication/analysis/EMGMasticationDocument.h"
#include "views/mastication/analysis/MasticationDocument.h"
#include "views/mastication/analysis/RMSDocument.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using viewtest::OpenView;
using viewtest::ClipboardText;
using viewtest::PutClipboardText;
using OWL::TColor;
using namespace clychwvw;

const TColor kBackground(0, 0, 0);
const TColor kGrid(255, 255, 255);

// Plot colours told apart by channel number (4 to 11).
const TColor kChannelColours[8] = {{255, 0, 0},   {0, 255, 0},   {0, 128, 255}, {255, 255, 0},
                                   {255, 0, 255}, {0, 255, 255}, {255, 128, 0}, {160, 160, 255}};

TColor ChannelColour(int number) {
    return kChannelColours[number - 4];
}

// The EMG level every channel of the burst recording rests at.
constexpr unsigned short kBase = 32768;
constexpr unsigned kRate = 1000;
constexpr unsigned kFrames = 4000;

// The burst of channel 4 as its deviation from the resting level: a
// triangle from frame 1100 up to 1000 counts at frame 1300 and down to 0 at
// frame 1500.
int Burst(unsigned frame) {
    if (frame >= 1100 && frame < 1300) {
        return static_cast<int>(frame - 1100) * 5;
    }
    if (frame >= 1300 && frame < 1500) {
        return static_cast<int>(1500 - frame) * 5;
    }
    return 0;
}

struct Channel {
    int number;
    const char* label;
    bool burst;
};

// A recording whose bursting channels rise above their resting level by
// Burst() over frames 1000 to 1999 and fall below it by as much over frames
// 3000 to 3999, so the stored average is exactly the resting level. With a
// one-sample RMS window the RMS trace's sample j is then Burst(j + 1).
std::unique_ptr<RawDataFile> BurstRecording(const std::vector<Channel>& channels) {
    auto recording = std::make_unique<RawDataFile16>(kFrames * channels.size() * 2);
    std::vector<ChannelRecord> records;
    for (const Channel& c : channels) {
        records.emplace_back(c.number, 0, 1, c.label);
    }
    recording->InitializeSampling(static_cast<int>(channels.size()), records.data(), false);
    recording->SampleRate(kRate);
    recording->SamplePeriod(kFrames);
    recording->EnableMusclesA();
    recording->EnableMusclesB();
    std::vector<unsigned short> frame(channels.size());
    for (unsigned f = 0; f < kFrames; ++f) {
        for (std::size_t s = 0; s < channels.size(); ++s) {
            int value = kBase;
            if (channels[s].burst) {
                value += f >= 3000 ? -Burst(f - 2000) : Burst(f);
            }
            frame[s] = static_cast<unsigned short>(value);
        }
        recording->write_sample(frame.data(), static_cast<int>(channels.size()));
    }
    recording->CalculateStatistics(recording->SampleCount(), true);
    return recording;
}

class RMSSubViewsTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        viewtest::ViewTest::SetUp();
        std::copy_n(DefaultGraphColors(), kGraphColorCount, colours_);
        std::copy_n(kChannelColours, 8, colours_ + 4);
        SetColors(colours_);
        SetBackgroundColor(kBackground);
        SetGridColor(kGrid);
        app_->GetDocManager()->AttachTemplate(zoomTemplate_);
        app_->GetDocManager()->AttachTemplate(superTemplate_);
    }

    // The documents of a recording: the RMS trace with `timeConstant` ms
    // and the EMG analysis on it, thresholds in raw RMS units.
    void OpenDocuments(std::unique_ptr<RawDataFile> recording, int timeConstant,
                       double rawThreshold = 0.0) {
        recordingDoc_ = docviewtest::NewTraceDocument(std::move(recording));
        rmsDoc_ = new TEMG_RMSDocument(recordingDoc_, timeConstant);
        analysis_ = new TEMGMasticationDocument(rmsDoc_);
        analysis_->RMSThreshold(rawThreshold * MicrovoltsPerCount(4));
        analysis_->OffsetThreshold(rawThreshold * MicrovoltsPerCount(4));
    }

    RawDataFile& Trace() const { return *rmsDoc_->RMSData(); }
    int Slot(int number) const { return Trace().GetChannelOrder(number); }
    double MicrovoltsPerCount(int number) const {
        return Trace().gain_as_float(Slot(number)) * 1600.0;
    }

    // Display scales of the EMG channels that put `raw` RMS units at
    // `fraction` of a plotting height.
    void FitScales(double raw, double fraction) {
        for (int number = 4; number <= 11; ++number) {
            const int slot = Slot(number);
            if (slot >= 0 && slot < 16) {
                rmsDoc_->Scale(slot, fraction / (Trace().gain_as_float(slot) * 4.0 * raw));
            }
        }
    }

    // The largest RMS value of the EMG channels.
    unsigned LargestRMS() const {
        RawDataFile& trace = Trace();
        const unsigned channels = trace.NumberOfChannels();
        unsigned largest = 1;
        for (unsigned f = 0; f < trace.SampleCount(); ++f) {
            for (int number = 4; number <= 11; ++number) {
                const int slot = Slot(number);
                if (slot >= 0 && slot < static_cast<int>(channels)) {
                    largest = std::max<unsigned>(largest,
                                                 trace[f * channels + static_cast<unsigned>(slot)]);
                }
            }
        }
        return largest;
    }

    template <class View>
    View* Open(OWL::TDocument& doc, OWL::TDocTemplate& tpl, int width, int height) {
        return OpenView<View>(*app_, doc, tpl, width, height);
    }

    static int Ink(const OWL::TWindow& view, TColor c, int left, int top, int width, int height) {
        return Count(view, c, QRect(left, top, width, height));
    }

    TColor colours_[kGraphColorCount] = {};
    using ZoomTemplate = OWL::TDocTemplateT<TEMG_RMSDocument, TRMSZoomView>;
    using SuperTemplate = OWL::TDocTemplateT<TEMGMasticationDocument, TRMSSuperView>;
    ZoomTemplate zoomTemplate_{"RMS Zoomed View", "RMSZM", nullptr, nullptr, OWL::dtHidden};
    SuperTemplate superTemplate_{"RMS Superimposed View", "RMSSUP", nullptr, nullptr,
                                 OWL::dtHidden};
    TDataDocument* recordingDoc_ = nullptr;
    TEMG_RMSDocument* rmsDoc_ = nullptr;
    TEMGMasticationDocument* analysis_ = nullptr;
};

// ---- The graph ---------------------------------------------------------------------------------

// A bare RMS trace of channel 4 with the given gain, filled by `value`.
std::unique_ptr<RawDataFile16> FlatTrace(double gain, unsigned frames,
                                         unsigned short (*value)(unsigned frame)) {
    // Room to spare: a stored trace's write position stays after its data.
    auto trace = std::make_unique<RawDataFile16>(frames * 4);
    ChannelRecord record(4, 0, 1, "MM-R");
    trace->InitializeSampling(1, &record, false);
    trace->SampleRate(kRate);
    // Amplifier gains of channels 4 to 11; channel 4's gives `gain` per count.
    double amplifiers[8];
    std::fill_n(amplifiers, 8, 5000.0);
    amplifiers[0] = 5000.0 * trace->gain_as_float(0) / gain;
    trace->SetHardwareGains(amplifiers);
    for (unsigned f = 0; f < frames; ++f) {
        unsigned short v = value(f);
        trace->write_sample(&v, 1);
    }
    trace->CalculateStatistics(frames, true);
    trace->SampleTotal(frames);
    return trace;
}

TEST_F(RMSSubViewsTest, TheGraphSpansFourHundredMicrovoltsAndPlotsTheLastSampleOfEachColumn) {
    // Frames alternate between 10 and 0; two frames per pixel column, so
    // after the first column (frame 0) every column reads an odd frame (0)
    // and then an even one (10).
    auto trace = FlatTrace(0.02, 1200,
                           [](unsigned f) { return static_cast<unsigned short>(f % 2 ? 0 : 10); });
    ASSERT_NEAR(trace->gain_as_float(0), 0.02, 1e-9);
    double scales[16];
    std::fill_n(scales, 16, 1.0);
    // 670 x 435 with margins 70 and 35: plotting area 600 x 400.
    TRMSSweepGraph graph(0, 0, 70, 35, 670, 435, trace.get(), scales, colours_, 1u << 4, 4.0);
    TDataChannel* channel = graph.GetDataChannel(4);
    ASSERT_NE(channel, nullptr);
    // 0.02 x 400 x 1600 / 400: 32 pixels per raw unit, so 400 uV (12.5
    // units of 32 uV) fill the height.
    EXPECT_NEAR(channel->VerticalScale(), 32.0, 1e-6);
    EXPECT_EQ(channel->Origin(), OWL::TPoint(70, 35));
    EXPECT_EQ(channel->Extent(), OWL::TPoint(670, 435));

    docviewtest::Canvas canvas(670, 435);
    OWL::TRect client(0, 0, 670, 435);
    SetupDC(canvas.DC(), client);
    graph.Grid(true);
    graph.Show(canvas.DC());
    graph.InitializeData(canvas.DC(), true);
    graph.DrawData(canvas.DC(), 0, 0);
    chewtest::SavePng(canvas.Image(), "rms-sweep-graph.png");

    // Every column shows the last frame it read (10 units: 320 pixels up),
    // with no line down to the other (0): no envelope.
    const int high = 435 - (35 + 320);
    int atTen = 0;
    int below = 0;
    for (int x = 72; x < 668; ++x) {
        atTen += canvas.At(x, high) == ChannelColour(4) ? 1 : 0;
        for (int y = high + 3; y < 435 - 40; ++y) {
            below += canvas.At(x, y) == ChannelColour(4) ? 1 : 0;
        }
    }
    EXPECT_GT(atTen, 590);
    EXPECT_EQ(below, 0);
    // No grid, whatever the grid flag says: nothing of the grid's colour in
    // the middle of the plotting area.
    int grid = 0;
    for (int y = 120; y < 300; ++y) {
        for (int x = 100; x < 650; ++x) {
            grid += canvas.At(x, y) == kGrid ? 1 : 0;
        }
    }
    EXPECT_EQ(grid, 0);
}

TEST_F(RMSSubViewsTest, AShortReadEndsThePlotAtThatColumn) {
    auto trace = FlatTrace(0.02, 1200, [](unsigned) { return static_cast<unsigned short>(5); });
    double scales[16];
    std::fill_n(scales, 16, 1.0);
    TRMSSweepGraph graph(0, 0, 70, 35, 670, 435, trace.get(), scales, colours_, 1u << 4, 4.0);
    // 600 samples asked for from frame 900: only 300 are there, half the width.
    graph.DataLimits(900, 600, true);
    docviewtest::Canvas canvas(670, 435);
    OWL::TRect client(0, 0, 670, 435);
    SetupDC(canvas.DC(), client);
    graph.Show(canvas.DC());
    graph.InitializeData(canvas.DC(), true);
    graph.DrawData(canvas.DC(), 0, 0);
    const int row = 435 - (35 + 160);
    EXPECT_EQ(canvas.At(200, row), ChannelColour(4));
    EXPECT_EQ(canvas.At(360, row), ChannelColour(4));
    for (int x = 375; x < 668; ++x) {
        EXPECT_NE(canvas.At(x, row), ChannelColour(4)) << x;
    }
}

// ---- The superimposed view
// -----------------------------------------------------------------------

class RMSSuperViewTest : public RMSSubViewsTest {
protected:
    // A generated chewing recording with `muscles` EMG channels from 4 on
    // (8: channels 4 to 11), its jaw analysis holding the generated cycles.
    void OpenChewing(int muscles, int cycles = 8) {
        static const char* const labels[] = {"TA-R", "TA-L", "MM-R",  "MM-L",
                                             "DA-R", "DA-L", "SCM-R", "SCM-L"};
        chewrec::ChewingOptions options;
        options.cycles = cycles;
        options.emg = true;
        options.emgLabels.assign(labels, labels + muscles);
        auto chewing = chewrec::MakeChewingRecording(options);
        generated_ = chewing.cycles;
        OpenDocuments(std::move(chewing.recording), 100);
        jaw_ = new TMasticationDocument(recordingDoc_);
        std::vector<TCycle> list;
        short number = 1;
        for (const chewrec::GeneratedCycle& c : generated_) {
            list.emplace_back(
                static_cast<std::uint32_t>(c.start), static_cast<std::uint32_t>(c.occlusionStart),
                static_cast<std::uint32_t>(c.turningPoint), number++,
                static_cast<std::uint32_t>(c.end), static_cast<std::uint32_t>(c.occlusionStart));
        }
        jaw_->SetCycles(list);
        jaw_->StartingCycle(1);
        jaw_->MaxCycles(15);
        analysis_->SetEGNDoc(jaw_);
        FitScales(LargestRMS(), 0.8);
    }

    TRMSSuperView* OpenSuper(int width = 600, int height = 400) {
        return Open<TRMSSuperView>(*analysis_, superTemplate_, width, height);
    }

    std::vector<chewrec::GeneratedCycle> generated_;
    TMasticationDocument* jaw_ = nullptr;
};

struct LayoutCase {
    int muscles;
    // Panel order by channel number, with each panel's place (x, bottom y).
    std::vector<int> channels;
    std::vector<OWL::TPoint> places;
    int width;
    int height;
};

TEST_F(RMSSuperViewTest, EveryPanelIsOnScreenForOneToEightMuscles) {
    const LayoutCase cases[] = {
        {1, {4}, {{0, 0}}, 600, 400},
        {2, {5, 4}, {{0, 0}, {300, 0}}, 300, 401},
        {3, {5, 6, 4}, {{0, 0}, {300, 0}, {0, 201}}, 300, 201},
        {4, {5, 6, 4, 7}, {{0, 0}, {300, 0}, {0, 201}, {300, 201}}, 300, 201},
        {8,
         {9, 10, 8, 11, 5, 6, 4, 7},
         {{0, 0}, {300, 0}, {0, 101}, {300, 101}, {0, 202}, {300, 202}, {0, 303}, {300, 303}},
         300,
         101},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.muscles);
        OpenChewing(c.muscles);
        TRMSSuperView* view = OpenSuper();
        ASSERT_NE(view, nullptr);
        chewtest::SavePng(*view->GetBackBuffer(),
                          "rms-super-" + std::to_string(c.muscles) + ".png");
        for (std::size_t k = 0; k < c.channels.size(); ++k) {
            SCOPED_TRACE(c.channels[k]);
            TRMSSweepGraph* graph = view->MuscleGraph(static_cast<int>(k));
            ASSERT_NE(graph, nullptr);
            ASSERT_NE(graph->GetDataChannel(c.channels[k]), nullptr);
            EXPECT_EQ(graph->XPosition(), c.places[k].x);
            EXPECT_EQ(graph->YPosition(), c.places[k].y);
            EXPECT_EQ(graph->Width(), c.width);
            // The top row keeps within the client area.
            EXPECT_LE(graph->YPosition() + graph->Height(), 400);
            EXPECT_GE(graph->Height(), c.height - 4);
            // The panel's curves in the channel's colour inside its panel.
            const int top = 400 - (graph->YPosition() + graph->Height());
            EXPECT_GT(Ink(*view, ChannelColour(c.channels[k]), graph->XPosition() + 71, top,
                          graph->Width() - 72, graph->Height() - 36),
                      40);
        }
        EXPECT_EQ(view->MuscleGraph(static_cast<int>(c.channels.size())), nullptr);
        view->GetParentO()->Destroy();
        delete recordingDoc_;
        recordingDoc_ = nullptr;
    }
}

TEST_F(RMSSuperViewTest, PanelsOverlayTheAcceptedCyclesFromTheStartingCycleUpToMaxCycles) {
    OpenChewing(2, 12);
    jaw_->StartingCycle(3);
    jaw_->MaxCycles(5);
    analysis_->SetEGNDoc(jaw_);
    std::vector<TCycle> cycles = analysis_->Cycles();
    cycles[3].SetRejected(1); // cycle 4
    analysis_->SetCycles(cycles);
    TRMSSuperView* view = OpenSuper(800, 400);
    ASSERT_NE(view, nullptr);
    chewtest::SavePng(*view->GetBackBuffer(), "rms-super-cycles.png");
    EXPECT_EQ(view->DrawnCycles(), (std::vector<int>{3, 5, 6, 7, 8}));

    // Each curve spreads its cycle over the panel: the time axis is that of
    // the longest accepted cycle, and every curve reaches the right edge.
    TRMSSweepGraph* graph = view->MuscleGraph(0);
    ASSERT_NE(graph, nullptr);
    const int right = graph->XPosition() + graph->Width();
    EXPECT_GT(Ink(*view, ChannelColour(5), right - 12, 0, 10, 400), 0);

    // Toggling a cycle in the analysis repaints with the new choice.
    cycles[3].SetValid(1);
    analysis_->SetCycles(cycles);
    rmsDoc_->NotifyViews(TEMGMasticationDocument::kCycleToggled, 0);
    Repaint(*view);
    EXPECT_EQ(view->DrawnCycles(), (std::vector<int>{3, 4, 5, 6, 7}));
}

TEST_F(RMSSuperViewTest, AScaleChangeOrAResizeRebuildsThePanels) {
    OpenChewing(3);
    TRMSSuperView* view = OpenSuper();
    ASSERT_NE(view, nullptr);
    const int slot = Slot(5);
    const double before = view->MuscleGraph(0)->GetDataChannel(5)->VerticalScale();
    view->EvCommand(clydocvw::CM_VERTICALSCALE2, nullptr, 0);
    Repaint(*view);
    ASSERT_NE(view->MuscleGraph(0), nullptr);
    EXPECT_DOUBLE_EQ(rmsDoc_->Scale(slot), 2.0);
    const double height = view->MuscleGraph(0)->Height() - 35;
    EXPECT_DOUBLE_EQ(view->MuscleGraph(0)->GetDataChannel(5)->VerticalScale(),
                     Trace().gain_as_float(slot) * height * 4.0 * 2.0);
    EXPECT_NE(before, view->MuscleGraph(0)->GetDataChannel(5)->VerticalScale());

    SizeClient(*view, 900, 500);
    Repaint(*view);
    ASSERT_NE(view->MuscleGraph(2), nullptr);
    EXPECT_EQ(view->MuscleGraph(1)->XPosition(), 450);
    EXPECT_EQ(view->MuscleGraph(2)->YPosition(), 251);
    // The zoom command is never offered here.
    OWL::TCommandEnabler zoom(clydocvw::CM_ZOOM);
    view->EvCommandEnable(zoom);
    EXPECT_FALSE(zoom.GetEnabled());
    EXPECT_STREQ(view->GetViewName(), "RMS Superimposed View");
}

TEST_F(RMSSuperViewTest, ARightChannelWithoutItsLeftPartnerStillGetsAPanel) {
    // Channels 10 and 11 only: their left partners 9 and 8 are missing.
    OpenDocuments(BurstRecording({{10, "SCM-R", true}, {11, "SCM-L", true}}), 1);
    FitScales(1000.0, 0.8);
    analysis_->SetCycles({TCycle(1000, 1400, 1300, 1, 2000, 1400)});
    TRMSSuperView* view = OpenSuper();
    ASSERT_NE(view, nullptr);
    chewtest::SavePng(*view->GetBackBuffer(), "rms-super-right-only.png");
    EXPECT_EQ(view->DrawnCycles(), std::vector<int>{1});
    for (int k = 0; k < 2; ++k) {
        TRMSSweepGraph* graph = view->MuscleGraph(k);
        ASSERT_NE(graph, nullptr) << k;
        const int channel = 10 + k;
        ASSERT_NE(graph->GetDataChannel(channel), nullptr) << k;
        EXPECT_EQ(graph->XPosition(), 300 * k);
        EXPECT_GT(Ink(*view, ChannelColour(channel), graph->XPosition() + 71, 10, 228, 350), 100)
            << k;
    }
}

TEST_F(RMSSuperViewTest, ARecordingWithoutMusclesShowsAnEmptyView) {
    chewrec::ChewingOptions options;
    options.cycles = 4;
    auto chewing = chewrec::MakeChewingRecording(options);
    OpenDocuments(std::move(chewing.recording), 100);
    ASSERT_EQ(analysis_->NumberOfMuscles(), 0);
    TRMSSuperView* view = OpenSuper();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->MuscleGraph(0), nullptr);
    EXPECT_EQ(Ink(*view, kBackground, 0, 0, 600, 400), 600 * 400);
}

// ---- The zoom view
// -------------------------------------------------------------------------------

class RMSZoomViewTest : public RMSSubViewsTest {
protected:
    static constexpr int kWidth = 1070; // one sample per pixel for a 1000-sample section
    static constexpr int kHeight = 500;
    // The threshold, between two steps of the burst (5 counts each).
    static constexpr double kThreshold = 102.5;

    // Channel 4 bursts, channel 5 stays silent; a one-sample RMS window.
    void OpenBurst(const char* label4 = "MM-R") {
        OpenDocuments(BurstRecording({{4, label4, true}, {5, "TA-L", false}}), 1, kThreshold);
        FitScales(1000.0, 0.8);
    }

    TRMSZoomView* OpenZoom(bool withAnalysis = true) {
        auto* view = Open<TRMSZoomView>(*rmsDoc_, zoomTemplate_, kWidth, kHeight);
        if (view && withAnalysis) {
            view->SetAnalysis(analysis_);
        }
        return view;
    }

    static void ShowSection(TRMSZoomView& view, unsigned first, unsigned width) {
        TSweepView::TZoomRequest request;
        request.FirstSample = first;
        request.Width = width;
        view.SendMessage(clydocvw::WM_MOVEZOOM, 0, reinterpret_cast<LPARAM>(&request));
        Repaint(view);
    }

    static void Drag(TRMSZoomView& view, int from, int to) {
        Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, from, 200);
        Mouse(view, QEvent::MouseMove, Qt::NoButton, (from + to) / 2, 200);
        Mouse(view, QEvent::MouseMove, Qt::NoButton, to, 200);
        Mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, to, 200);
        Repaint(view);
    }

    // The area (uV s) under the RMS trace Burst(j + 1) over samples [from, to).
    double BurstArea(unsigned from, unsigned to) const {
        double sum = 0.0;
        for (unsigned j = from; j < to; ++j) {
            sum += Burst(j + 1);
        }
        return sum * MicrovoltsPerCount(4) / kRate;
    }
};

TEST_F(RMSZoomViewTest, TheWholeSectionIsMeasuredAndMarked) {
    OpenBurst();
    TRMSZoomView* view = OpenZoom();
    ASSERT_NE(view, nullptr);
    // The one-sample window gives the burst itself, one sample earlier.
    ASSERT_EQ(Trace()[1299 * 2 + static_cast<unsigned>(Slot(4))], 1000);
    ShowSection(*view, 1000, 1000);
    chewtest::SavePng(*view->GetBackBuffer(), "rms-zoom.png");
    EXPECT_EQ(view->GetMeasureStart(), 1000u);
    EXPECT_EQ(view->GetMeasureEnd(), 2000u);
    ASSERT_TRUE(view->HasMeasurements());

    const TRMSZoomView::TMeasures burst = view->Measures(0);
    EXPECT_EQ(burst.Onset, 1120u);     // first RMS value above the threshold: 105
    EXPECT_EQ(burst.Offset, 1478u);    // last one, searched from the end
    EXPECT_EQ(burst.PeakIndex, 1299u); // 1000 counts
    EXPECT_EQ(burst.PeakValue, 1000u);
    EXPECT_EQ(burst.Rise50, 1199u); // 500 counts exactly
    EXPECT_EQ(burst.Fall50, 1399u);
    EXPECT_EQ(burst.OnsetTime, 120);
    EXPECT_EQ(burst.RiseTime, 199);
    EXPECT_EQ(burst.PeakTime, 299);
    EXPECT_EQ(burst.FallTime, 399);
    EXPECT_EQ(burst.OffsetTime, 478);
    EXPECT_NEAR(burst.Area, BurstArea(1120, 1478), 1e-9);

    // The silent muscle: everything at the section start, nothing measured.
    const TRMSZoomView::TMeasures silent = view->Measures(1);
    EXPECT_EQ(silent.Onset, 1000u);
    EXPECT_EQ(silent.Offset, 1000u);
    EXPECT_EQ(silent.PeakValue, 0u);
    EXPECT_EQ(silent.PeakTime, 0);
    EXPECT_EQ(silent.OffsetTime, 0);
    EXPECT_EQ(silent.Area, 0.0);

    // The peak diamond at (70 + 299, 35 + 0.8 x 465) in the burst's colour,
    // seven pixels wide where the curve itself is one.
    const TColor red = ChannelColour(4);
    const int peakY = 35 + static_cast<int>(0.8 * (kHeight - 35));
    for (int dx : {-2, 0, 2}) {
        EXPECT_EQ(LogicalPixel(*view, 369 + dx, peakY), red) << dx;
    }
    // The dotted onset tick: 40 pixels tall at x 70 + 120 around the onset's level.
    const int onsetY = 35 + static_cast<int>(0.8 * (kHeight - 35) / 1000.0 * 105);
    EXPECT_GE(Ink(*view, red, 190, kHeight - (onsetY + 20), 1, 41), 10);
    EXPECT_LE(Ink(*view, red, 190, kHeight - (onsetY + 60), 1, 30), 0);
    // The first measurement cursor: a white line at the left margin.
    EXPECT_GT(Ink(*view, kGrid, 70, 5, 1, kHeight - 45), (kHeight - 45) * 9 / 10);
    EXPECT_STREQ(view->GetViewName(), "EMG RMS Zoomed View");
}

struct DragCase {
    const char* name;
    std::vector<std::pair<int, int>> drags; // mouse x from, to
    unsigned start;
    unsigned end;
    bool measured;
    int onsetTime, riseTime, peakTime, fallTime, offsetTime;
    unsigned peakValue;
};

TEST_F(RMSZoomViewTest, DroppedCursorsMeasureTheSectionBetweenThem) {
    const DragCase cases[] = {
        // Cursors at samples 150 and 450 of the section.
        {"inside", {{75, 220}, {1060, 520}}, 1150, 1450, true, 0, 49, 149, 249, 300, 1000},
        // The first dragged past the second: they are swapped.
        {"crossed", {{75, 220}, {1060, 520}, {225, 700}}, 1450, 1630, true, 0, 0, 0, 25, 28, 245},
        // Dragged beyond the window: kept at the edges; an empty section.
        {"outside", {{75, 5000}}, 2000, 2000, false, 0, 0, 0, 0, 0, 0},
        {"left of the margin", {{1060, -40}}, 1000, 1000, false, 0, 0, 0, 0, 0, 0},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBurst();
        TRMSZoomView* view = OpenZoom();
        ASSERT_NE(view, nullptr);
        ShowSection(*view, 1000, 1000);
        for (const auto& [from, to] : c.drags) {
            Drag(*view, from, to);
        }
        EXPECT_LE(view->FirstCursorX(), view->SecondCursorX());
        EXPECT_EQ(view->GetMeasureStart(), c.start);
        EXPECT_EQ(view->GetMeasureEnd(), c.end);
        ASSERT_EQ(view->HasMeasurements(), c.measured);
        const TRMSZoomView::TMeasures m = view->Measures(0);
        EXPECT_EQ(m.OnsetTime, c.onsetTime);
        EXPECT_EQ(m.RiseTime, c.riseTime);
        EXPECT_EQ(m.PeakTime, c.peakTime);
        EXPECT_EQ(m.FallTime, c.fallTime);
        EXPECT_EQ(m.OffsetTime, c.offsetTime);
        EXPECT_EQ(m.PeakValue, c.peakValue);
        EXPECT_TRUE(std::isfinite(m.Area));
        if (std::string(c.name) == "crossed") {
            chewtest::SavePng(*view->GetBackBuffer(), "rms-zoom-crossed.png");
            // Both cursor lines where they were dropped.
            EXPECT_GT(Ink(*view, kGrid, 520, 5, 1, kHeight - 45), (kHeight - 45) / 2);
            EXPECT_GT(Ink(*view, kGrid, 700, 5, 1, kHeight - 45), (kHeight - 45) / 2);
        }
        view->GetParentO()->Destroy();
        delete recordingDoc_;
        recordingDoc_ = nullptr;
    }
}

TEST_F(RMSZoomViewTest, ANewSectionIsMeasuredWholeAndARebuildPlacesTheCursorsAtItsEnds) {
    OpenBurst();
    TRMSZoomView* view = OpenZoom();
    ASSERT_NE(view, nullptr);
    ShowSection(*view, 1000, 1000);
    Drag(*view, 75, 220);
    EXPECT_EQ(view->GetMeasureStart(), 1150u);
    // The sweep moves on: the new section is measured whole, the cursor
    // lines stay where they were.
    ShowSection(*view, 1100, 500);
    EXPECT_EQ(view->GetMeasureStart(), 1100u);
    EXPECT_EQ(view->GetMeasureEnd(), 1600u);
    EXPECT_EQ(view->Measures(0).PeakTime, 199);
    EXPECT_EQ(view->FirstCursorX(), 220);
    // A resize rebuilds the graph: the cursors go to the section's ends.
    SizeClient(*view, 570, kHeight);
    Repaint(*view);
    EXPECT_EQ(view->FirstCursorX(), 70);
    EXPECT_EQ(view->SecondCursorX(), 570);
}

TEST_F(RMSZoomViewTest, TheCopiesPutTheLabelsAndTheValuesOnOneLine) {
    // A label as long as the recording keeps.
    OpenBurst("Masseter-RL");
    TRMSZoomView* view = OpenZoom();
    ASSERT_NE(view, nullptr);
    ShowSection(*view, 1000, 1000);
    const std::string m = std::string(analysis_->ChannelLabel(0)).substr(0, 10);
    ASSERT_FALSE(m.empty());
    const std::string t = "TA-L";
    view->EvCommand(CM_RMSZOOM_COPYLABELS, nullptr, 0);
    EXPECT_EQ(ClipboardText(), m + " Peak\t" + t + " Peak\t" + m + " Start Time\t" + t +
                                   " Start Time\t" + m + " 50% Inc. Time\t" + t +
                                   " 50% Inc. Time\t" + m + " Peak Time\t" + t + " Peak Time\t" +
                                   m + " 50% Dec. Time\t" + t + " 50% Dec. Time\t" + m +
                                   " End Time\t" + t + " End Time\t" + m + " Area\t" + t + " Area");

    view->EvCommand(CM_RMSZOOM_COPYNUMERICS, nullptr, 0);
    char area[32];
    std::snprintf(area, sizeof area, "%6.3f", BurstArea(1120, 1478));
    const std::string peak = std::to_string(static_cast<int>(1000 * MicrovoltsPerCount(4)));
    EXPECT_EQ(ClipboardText(),
              peak + "\t0\t120\t0\t199\t0\t299\t0\t399\t0\t478\t0\t" + area + "\t 0.000");
}

TEST_F(RMSZoomViewTest, CopiesWithoutMeasurementsLeaveTheClipboardAlone) {
    OpenBurst();
    TRMSZoomView* view = OpenZoom(false);
    ASSERT_NE(view, nullptr);
    ShowSection(*view, 1000, 1000);
    PutClipboardText("kept");
    // No analysis: neither copy has anything to say.
    view->EvCommand(CM_RMSZOOM_COPYLABELS, nullptr, 0);
    view->EvCommand(CM_RMSZOOM_COPYNUMERICS, nullptr, 0);
    EXPECT_EQ(ClipboardText(), "kept");
    // An empty section: no values either, and no markers.
    view->SetAnalysis(analysis_);
    ShowSection(*view, 1500, 0);
    view->EvCommand(CM_RMSZOOM_COPYNUMERICS, nullptr, 0);
    EXPECT_EQ(ClipboardText(), "kept");
    EXPECT_FALSE(view->HasMeasurements());
}

TEST_F(RMSZoomViewTest, ARightClickOffersTheCopies) {
    OpenBurst();
    TRMSZoomView* view = OpenZoom();
    ASSERT_NE(view, nullptr);
    ShowSection(*view, 1000, 1000);
    OWL::TPopupMenuRecorder recorder;
    recorder.QueueChoice(CM_RMSZOOM_COPYLABELS);
    Mouse(*view, QEvent::MouseButtonPress, Qt::RightButton, 400, 100);
    Mouse(*view, QEvent::MouseButtonRelease, Qt::RightButton, 400, 100);
    docviewtest::ProcessEvents();
    ASSERT_EQ(recorder.Count(), 1u);
    const auto menus = recorder.Menus();
    ASSERT_EQ(menus[0].Items.size(), 2u);
    EXPECT_EQ(menus[0].Items[0].Text, "Copy Labels");
    EXPECT_EQ(menus[0].Items[1].Id, CM_RMSZOOM_COPYNUMERICS);
    EXPECT_EQ(ClipboardText().substr(0, 15), "MM-R Peak\tTA-L ");
}

TEST_F(RMSZoomViewTest, ANewTimeConstantIsDrawnAndMeasuredOnTheNewTrace) {
    OpenBurst();
    TRMSZoomView* view = OpenZoom();
    ASSERT_NE(view, nullptr);
    ShowSection(*view, 1000, 1000);
    auto channel4 = [this] {
        std::vector<unsigned short> values;
        for (unsigned f = 0; f < Trace().SampleCount(); ++f) {
            values.push_back(Trace()[f * Trace().NumberOfChannels() + static_cast<unsigned>(Slot(4))]);
        }
        return values;
    };
    const std::vector<unsigned short> before = channel4();
    // A 51-sample window smooths the peak of the triangle. (The new trace
    // object may take the place the old one left in memory: it is told
    // by its samples, not by its address.)
    rmsDoc_->ChangeTimeConstant(51);
    ASSERT_EQ(rmsDoc_->TimeConstant(), 51);
    ASSERT_NE(channel4(), before);
    // As the RMS sweep view does, a new analysis on the new trace.
    Repaint(*view);
    analysis_ = new TEMGMasticationDocument(rmsDoc_);
    analysis_->RMSThreshold(kThreshold * MicrovoltsPerCount(4));
    analysis_->OffsetThreshold(kThreshold * MicrovoltsPerCount(4));
    view->SetAnalysis(analysis_);
    ShowSection(*view, 1000, 1000);
    chewtest::SavePng(*view->GetBackBuffer(), "rms-zoom-51ms.png");
    const TRMSZoomView::TMeasures m = view->Measures(0);
    EXPECT_NEAR(m.PeakTime, 299, 3);
    EXPECT_LT(m.PeakValue, 1000u);
    EXPECT_GT(m.PeakValue, 800u);
    // The diamond sits on the lower peak.
    const int peakX = 70 + m.PeakTime;
    const int peakY = 35 + static_cast<int>(0.8 * (kHeight - 35) / 1000.0 * m.PeakValue);
    EXPECT_EQ(LogicalPixel(*view, peakX - 2, peakY), ChannelColour(4));
    EXPECT_EQ(LogicalPixel(*view, peakX + 2, peakY), ChannelColour(4));
}

TEST_F(RMSZoomViewTest, SilentMusclesGetNoMarkers) {
    OpenDocuments(BurstRecording({{4, "MM-R", false}, {5, "MM-L", false}}), 1, kThreshold);
    TRMSZoomView* view = OpenZoom();
    ASSERT_NE(view, nullptr);
    ShowSection(*view, 1000, 1000);
    chewtest::SavePng(*view->GetBackBuffer(), "rms-zoom-silent.png");
    EXPECT_TRUE(view->HasMeasurements());
    EXPECT_EQ(view->Measures(0).PeakIndex, 1000u);
    EXPECT_EQ(view->Measures(0).Area, 0.0);
    // Only the flat curves along the bottom: no tick or diamond above them.
    EXPECT_EQ(Ink(*view, ChannelColour(4), 71, 5, kWidth - 72, kHeight - 50), 0);
}

} // namespace
