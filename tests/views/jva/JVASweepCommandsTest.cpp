// The JVA sweep view's analysis commands: the still stretches AutoNoise
// measures, where Find Vibration puts the zoom, the quick-scan scaling, the
// wavelet hand-off's signals, slant trace and mask tapers; and the commands
// themselves on a real sweep view.

#include "views/jva/JVASweepAnalysis.h"

#include "tests/views/jva/JVATestSupport.h"
#include "tests/views/jva/SweepCmdsTestSupport.h"

#include "docview/DataMarker.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"
#include "tests/docview/views/ViewTestSteps.h"
#include "tests/docview/views/ViewTestSupport.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVASummaryView.h"
#include "views/jva/JVASweepView.h"
#include "views/jva/JVAZoomView.h"
#include "views/jva/QSDialog.h"
#include "views/wavelet/Wavelet3DDocument.h"
#include "views/wavelet/Wavelet3DView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace clyjvavw;
using namespace sweepcmdstest;

namespace {

using viewtest::TraceDocument;
// ---------------------------------------------------------------------------
// Still stretches

// Channel 1 of a 12-bit recording (threshold 64): closed at 1000 for
// [0, 3000), opening and closing in steps of 100 per sample-run until 8000,
// still at 2000 for [8000, 14000), then moving to the end.
unsigned short StillMovingStill(unsigned frame) {
    if (frame < 3000) {
        return 1000;
    }
    if (frame >= 8000 && frame < 14000) {
        return 2000;
    }
    // A saw that leaves every value within 64 for far fewer than 1024 samples.
    return static_cast<unsigned short>(1500 + (frame % 200) * 10);
}

TEST(StillStretchTest, ACentredWindowInEveryStillStretchOfAZoomWidth) {
    auto recording = MakeJVARecording({20000, 4000, 12, false}, {StillMovingStill});
    const std::vector<unsigned> starts = StillStretchWindows(*recording, 1024);
    // A stretch's first sample is the one that ended the stretch before
    // (the first sample of all differs from the start value 0), so the
    // stretches are [1, 3000) and [8001, 14000).
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], 1 + (2999 - 1024) / 2);
    EXPECT_EQ(starts[1], 8001 + (5999 - 1024) / 2);
}

TEST(StillStretchTest, NoWindowWhenTheJawNeverRestsOrTheRecordingIsShort) {
    auto moving = MakeJVARecording({20000, 4000, 12, false}, {[](unsigned f) {
                                       return static_cast<unsigned short>(500 + (f % 100) * 20);
                                   }});
    EXPECT_TRUE(StillStretchWindows(*moving, 1024).empty());
    // Shorter than the zoom width: nothing to scan, no wrapped end.
    auto shortRecording = MakeJVARecording({600, 4000, 12, false}, {});
    EXPECT_TRUE(StillStretchWindows(*shortRecording, 1024).empty());
    // A stretch that reaches the end of the scan is not taken.
    auto stillToTheEnd = MakeJVARecording({5000, 4000, 12, false}, {});
    EXPECT_TRUE(StillStretchWindows(*stillToTheEnd, 1024).empty());
}

TEST(StillStretchTest, TheThresholdFollowsTheSampleWidth) {
    // Steps of 60 stay still for a 12-bit recording (threshold 64) but not
    // for an 8-bit one (threshold 4).
    auto steps = [](unsigned f) {
        return static_cast<unsigned short>(f < 3000 ? 100 + (f % 2) * 3 : 200);
    };
    auto twelve = MakeJVARecording({9000, 1000, 12, false}, {steps});
    EXPECT_EQ(StillStretchWindows(*twelve, 1024).size(), 1u);
    auto wide = [](unsigned f) {
        return static_cast<unsigned short>(f < 3000 ? 100 + (f % 2) * 60 : 200);
    };
    auto eight = MakeJVARecording({9000, 1000, 8, false}, {wide});
    EXPECT_TRUE(StillStretchWindows(*eight, 1024).empty());
}

// ---------------------------------------------------------------------------
// Find Vibration's zoom

TEST(FindVibrationZoomTest, TheOnsetInTheMiddleKeptInsideTheRecording) {
    struct Case {
        unsigned onset, width, count, start;
    };
    for (const Case& c :
         {Case{5000, 1024, 20000, 4488}, Case{100, 1024, 20000, 0},
          Case{19900, 1024, 20000, 20000 - 1024}, Case{300, 1024, 500, 0}, Case{0, 1024, 0, 0}}) {
        EXPECT_EQ(ZoomStartForOnset(c.onset, c.width, c.count), c.start)
            << c.onset << " " << c.width << " " << c.count;
    }
}

TEST(FindVibrationZoomTest, TheEarlierOnsetTheRightOneOnATie) {
    constexpr unsigned none = 0xFFFFFFFFu;
    EXPECT_EQ(EarlierOnset(500, 700, none), 500u);
    EXPECT_EQ(EarlierOnset(900, 700, none), 700u);
    EXPECT_EQ(EarlierOnset(700, 700, none), 700u);
    EXPECT_EQ(EarlierOnset(none, 700, none), 700u);
    EXPECT_EQ(EarlierOnset(500, none, none), 500u);
    EXPECT_EQ(EarlierOnset(none, none, none), none);
}

// ---------------------------------------------------------------------------
// Quick-scan scaling

TEST(OpeningScaleTest, TheRangeReadsTheEnteredOpening) {
    const double perUnit = 0.0125 * 80;
    const double factor = OpeningScaleFactor(40, perUnit, 800);
    EXPECT_NEAR(800 * factor * perUnit, 40.0, 1e-9);
    // A flat channel or no gain cannot be scaled: no factor, no division.
    EXPECT_EQ(OpeningScaleFactor(40, perUnit, 0), 0.0);
    EXPECT_EQ(OpeningScaleFactor(40, 0.0, 800), 0.0);
}

// ---------------------------------------------------------------------------
// Wavelet hand-off

TEST(TaperSignalTest, FadesOutZeroesAndFadesIn) {
    std::vector<float> signal(100, 1.0f);
    // A mask of 40 samples from sample 10 of the vibration.
    TaperSignal(10, 40, 100, signal.data());
    EXPECT_FLOAT_EQ(signal[9], 1.0f);
    EXPECT_FLOAT_EQ(signal[10], 1.0f);
    EXPECT_FLOAT_EQ(signal[11], 15.0f / 16);
    EXPECT_FLOAT_EQ(signal[25], 1.0f / 16);
    EXPECT_FLOAT_EQ(signal[26], 0.0f);
    EXPECT_FLOAT_EQ(signal[33], 0.0f);
    EXPECT_FLOAT_EQ(signal[34], 0.0f); // fade-in starts at 0 at mask end - 16
    EXPECT_FLOAT_EQ(signal[35], 1.0f / 16);
    EXPECT_FLOAT_EQ(signal[49], 15.0f / 16);
    EXPECT_FLOAT_EQ(signal[50], 1.0f);
}

TEST(TaperSignalTest, ShortMasksOverlapTheFadesAndZeroNothing) {
    // 20 samples (< 32): both factors apply to the shared samples.
    std::vector<float> signal(100, 1.0f);
    TaperSignal(40, 20, 100, signal.data());
    for (int i = 44; i < 56; ++i) {
        const float out = (16.0f - (i - 40)) / 16.0f;
        const float in = (i - 44) / 16.0f;
        EXPECT_FLOAT_EQ(signal[i], out * in) << i;
    }
    // 8 samples (< 16): the fade-out runs past the mask end, the fade-in
    // begins before its start (never before the vibration's first sample).
    std::vector<float> early(30, 1.0f);
    TaperSignal(2, 8, 30, early.data());
    EXPECT_FLOAT_EQ(early[0], 1.0f * 6 / 16);       // fade-in only
    EXPECT_FLOAT_EQ(early[2], 1.0f * 8 / 16);       // both: 16/16 x 8/16
    EXPECT_FLOAT_EQ(early[9], 9.0f / 16 * 15 / 16); // both
    EXPECT_FLOAT_EQ(early[10], 8.0f / 16);          // fade-out past the mask
    EXPECT_FLOAT_EQ(early[17], 1.0f / 16);
    EXPECT_FLOAT_EQ(early[18], 1.0f);
    for (float v : early) {
        EXPECT_GT(v, 0.0f);
    }
}

TEST(TaperSignalTest, AMaskPastTheVibrationEndFadesInOverTheLast16Samples) {
    std::vector<float> signal(64, 1.0f);
    TaperSignal(56, 100, 64, signal.data());
    // The mask is cut at the vibration's end; the fade-in then covers the
    // last 16 samples, from before the mask's start.
    EXPECT_FLOAT_EQ(signal[47], 1.0f);
    EXPECT_FLOAT_EQ(signal[48], 0.0f);
    EXPECT_FLOAT_EQ(signal[55], 7.0f / 16);
    EXPECT_FLOAT_EQ(signal[56], 1.0f * 8 / 16); // fade-out 16/16 and fade-in 8/16
    EXPECT_FLOAT_EQ(signal[63], 9.0f / 16 * 15 / 16);
}

TEST(SmoothSlantTest, SevenPointMeansWithTheEndsHeld) {
    std::vector<float> values{0, 0, 0, 7, 0, 0, 0, 0, 0, 14};
    SmoothSlant(values);
    const std::vector<float> expected{1, 1, 1, 1, 1, 1, 3, 3, 3, 3};
    EXPECT_EQ(values, expected);
    std::vector<float> shortTrace{1, 2, 3, 4, 5, 6};
    SmoothSlant(shortTrace);
    EXPECT_EQ(shortTrace, (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

// Channel 1 at 1000 Hz: closed at 100, open at 2000 over [3000, 5000).
unsigned short OpenFrom3000To5000(unsigned frame) {
    return static_cast<unsigned short>(frame >= 3000 && frame < 5000 ? 2000 : 100);
}

TEST(SlantWindowTest, FromTheLastClosedSampleToTheNextOne) {
    auto recording = MakeJVARecording({10000, 1000, 12, false}, {OpenFrom3000To5000});
    const SlantWindow window = FindSlantWindow(*recording, 3900, 256);
    EXPECT_EQ(window.first, 2999u);
    EXPECT_EQ(window.end, 5000u);
}

TEST(SlantWindowTest, HalfASecondEachSideAndCutAtTheEnd) {
    // Open to the end: no closed sample after the vibration.
    auto toTheEnd = MakeJVARecording({4500, 1000, 12, false}, {[](unsigned f) {
                                         return static_cast<unsigned short>(f >= 3000 ? 2000 : 100);
                                     }});
    SlantWindow window = FindSlantWindow(*toTheEnd, 3900, 256);
    EXPECT_EQ(window.first, 2999u);
    EXPECT_EQ(window.end, 4499u);
    // Closed around the vibration: half a second before, then a second.
    auto closed = MakeJVARecording({10000, 1000, 12, false}, {});
    window = FindSlantWindow(*closed, 4000, 256);
    EXPECT_EQ(window.first, 4128u - 500);
    EXPECT_EQ(window.end, 4128u - 500 + 1000);
    // A recording shorter than the vibration and the seconds around it.
    auto tiny = MakeJVARecording({300, 1000, 12, false}, {});
    window = FindSlantWindow(*tiny, 0, 1024);
    EXPECT_LE(window.first, window.end);
    EXPECT_LT(window.end, 300u);
}

TEST(SlantTraceTest, VerticalAboveItsMinimumPlusAPAboutItsAverage) {
    auto recording = MakeJVARecording(
        {10000, 1000, 12, false},
        {OpenFrom3000To5000, [](unsigned) { return static_cast<unsigned short>(2148); }});
    const double g1 = recording->gain_as_float(recording->GetChannelOrder(1));
    const std::vector<float> slant = SlantTrace(*recording, {3100, 3200});
    ASSERT_EQ(slant.size(), 100u);
    // Channel 0 is constant, so its average equals every sample.
    EXPECT_NEAR(slant[50], g1 * (2000 - 100), 1e-3);
    EXPECT_TRUE(SlantTrace(*recording, {3200, 3200}).empty());
}

TEST(VibrationSignalTest, GainTimesTheDeviationCutAtTheEnd) {
    auto recording =
        MakeJVARecording({1000, 4000, 12, false}, {{}, {}, {}, Burst(100, 64, 16, 400)});
    const double gain = 0.5;
    const int average = recording->GetAverage(11);
    std::vector<float> left = VibrationSignal(*recording, 11, gain, 100, 64);
    ASSERT_EQ(left.size(), 64u);
    EXPECT_NEAR(left[4], gain * (2048 + 400 - average), 1e-3);
    EXPECT_EQ(VibrationSignal(*recording, 11, gain, 990, 64).size(), 10u);
    EXPECT_TRUE(VibrationSignal(*recording, 11, gain, 2000, 64).empty());
}

TEST(FittingWindowTest, TheZoomWidthOrTheLargestPowerOfTwoThatFits) {
    EXPECT_EQ(FittingWindowLength(1024, 5000), 1024u);
    EXPECT_EQ(FittingWindowLength(1024, 1024), 1024u);
    EXPECT_EQ(FittingWindowLength(1024, 600), 512u);
    EXPECT_EQ(FittingWindowLength(1024, 2), 2u);
    EXPECT_EQ(FittingWindowLength(1024, 1), 0u);
}

// ---------------------------------------------------------------------------
// AutoNoise's choice (on a real summary)

// Channel 1 still at 1000 over [0, 8000) with loud joints, moving over
// [8000, 16000), still at 1500 over [16000, 30000) with quiet joints, and
// moving to the end of 40000 frames.
unsigned short TwoRests(unsigned frame) {
    if (frame < 8000) {
        return 1000;
    }
    if (frame >= 16000 && frame < 30000) {
        return 1500;
    }
    return static_cast<unsigned short>(2200 + (frame % 200) * 10);
}

unsigned short JointNoise(unsigned frame) {
    const int amplitude = frame >= 16000 && frame < 30000 ? 20 : (frame < 8000 ? 200 : 400);
    return Noise(amplitude)(frame);
}

TEST(AutoNoiseChoiceTest, ThePickIsTheQuieterStillStretchsCentredWindow) {
    jvatest::JVATrace trace(
        MakeJVARecording({40000, 4000, 12, false}, {TwoRests, {}, {}, JointNoise, JointNoise}));
    TJVASummaryDocument& summary = trace.Summary();
    const std::vector<unsigned> windows = StillStretchWindows(trace.Data(), 1024);
    ASSERT_EQ(windows.size(), 2u);
    const unsigned chosen = QuietestStillWindow(summary, trace.Data(), 1024);
    EXPECT_EQ(chosen, 16001 + (13999 - 1024) / 2);
    // The loud rest came first, so the choice is not the first candidate.
    EXPECT_NE(chosen, windows.front());
}

TEST(AutoNoiseChoiceTest, NoStillStretchChoosesSampleZeroAndMeasuresNothing) {
    jvatest::JVATrace trace(MakeJVARecording(
        {20000, 4000, 12, false},
        {[](unsigned f) { return static_cast<unsigned short>(500 + (f % 100) * 20); }}));
    TJVASummaryDocument& summary = trace.Summary();
    EXPECT_EQ(QuietestStillWindow(summary, trace.Data(), 1024), 0u);
    EXPECT_EQ(summary.GetNoiseRecord(), nullptr);
}

// ---------------------------------------------------------------------------
// The wavelet hand-off's input

TEST(WaveletInputTest, BothJointsScaledByTheLeftGainWithTheMasksTaperedOut) {
    jvatest::JVATrace trace(MakeJVARecording(
        {20000, 4000, 12, false},
        {OpenFrom3000To5000, {}, {}, Burst(8000, 256, 16, 300), Burst(8000, 256, 8, 100)}));
    TJVASummaryDocument& summary = trace.Summary();
    RawDataFile& recording = trace.Data();
    summary.Mask(8100, 64);
    const TDataMarker vibration(8000, 256, 1);
    const WaveletInput input = PrepareWaveletInput(summary, recording, vibration);
    ASSERT_EQ(input.first.size(), 256u);
    ASSERT_EQ(input.second.size(), 256u);
    EXPECT_STREQ(input.firstLabel, "Left");
    EXPECT_STREQ(input.secondLabel, "Right");
    const double gain = recording.gain_as_float(recording.GetChannelOrder(11));
    auto expected = [&](int channel, unsigned i) {
        return gain * (ChannelSample(recording, channel, 8000 + i) - recording.GetAverage(channel));
    };
    EXPECT_NEAR(input.first[4], expected(11, 4), 1e-3);
    EXPECT_NEAR(input.second[4], expected(8, 4), 1e-3);
    // The mask [8100, 8164): faded out from 100, zero from 116 to 148, faded in to 164.
    EXPECT_NEAR(input.first[101], expected(11, 101) * 15 / 16, 1e-3);
    EXPECT_EQ(input.first[120], 0.0f);
    EXPECT_EQ(input.second[147], 0.0f);
    EXPECT_NEAR(input.second[150], expected(8, 150) * 2 / 16, 1e-3);
    EXPECT_NEAR(input.first[170], expected(11, 170), 1e-3);
    // The slant trace spans the recording's 4 s at 4000 Hz around the
    // vibration's centre, and the vibration sits in it where it lies.
    EXPECT_EQ(input.windowEnd - input.windowStart, 256u);
    EXPECT_EQ(input.slant.size(), 4000u);
    EXPECT_FLOAT_EQ(input.samplesPerMillisecond, 4.0f);
}

TEST(WaveletInputTest, ReversedSidesPutTheRightJointFirst) {
    jvatest::JVATrace trace(
        MakeJVARecording({20000, 4000, 12, false},
                         {{}, {}, {}, Burst(8000, 256, 16, 300), Burst(8000, 256, 8, 100)}));
    TJVASummaryDocument& summary = trace.Summary();
    summary.ReverseSides(true);
    const WaveletInput input =
        PrepareWaveletInput(summary, trace.Data(), TDataMarker(8000, 256, 1));
    EXPECT_STREQ(input.firstLabel, "Right");
    EXPECT_STREQ(input.secondLabel, "Left");
    const WaveletInput straight = [&] {
        summary.ReverseSides(false);
        return PrepareWaveletInput(summary, trace.Data(), TDataMarker(8000, 256, 1));
    }();
    EXPECT_EQ(input.first, straight.second);
    EXPECT_EQ(input.second, straight.first);
}

TEST(WaveletInputTest, TheVibrationUnderTheCursorOrElseTheLastMarked) {
    win::MessageBoxRecorder boxes; // questions answered Yes
    jvatest::JVATrace trace(
        MakeJVARecording({20000, 4000, 12, false}, {{}, {}, {}, Noise(30), Noise(30)}));
    TJVASummaryDocument& summary = trace.Summary();
    EXPECT_EQ(WaveletVibration(summary, true, 100), nullptr);
    ASSERT_NE(summary.MarkWindow(2048, 1024), nullptr);
    ASSERT_NE(summary.MarkWindow(8192, 1024), nullptr);
    TDataMarker* first = summary.GetMark(static_cast<short>(0));
    TDataMarker* last = summary.GetMark(static_cast<short>(1));
    EXPECT_EQ(WaveletVibration(summary, true, 2500), first);
    EXPECT_EQ(WaveletVibration(summary, true, 5000), last);
    EXPECT_EQ(WaveletVibration(summary, false, 2500), last);
}

TEST(WaveletInputTest, AVibrationPastTheRecordingsEndIsCut) {
    jvatest::JVATrace trace(MakeJVARecording({1000, 4000, 12, false}, {}));
    const WaveletInput input =
        PrepareWaveletInput(trace.Summary(), trace.Data(), TDataMarker(900, 256, 1));
    EXPECT_EQ(input.first.size(), 100u);
    EXPECT_EQ(input.second.size(), 100u);
    EXPECT_LE(input.windowEnd, input.slant.size() + 1);
}

} // namespace

// ---------------------------------------------------------------------------
// The commands on a real sweep view

namespace {

class JVASweepProbe : public TJVASweepView {
public:
    explicit JVASweepProbe(TDataDocument& doc) : TJVASweepView(doc) {}
    using TSweepView::ClientRect;
    using TSweepView::Origin;
    using TSweepView::ZoomCursor;
    using TSweepView::ZoomRequest;
    using TSweepView::ZoomWidth;
};

using JVASweepTemplate = OWL::TDocTemplateT<TDataDocument, JVASweepProbe>;
using JVASummaryTemplate = OWL::TDocTemplateT<TJVASummaryDocument, TJVASummaryView>;
using JVAZoomTemplate = OWL::TDocTemplateT<TDataDocument, TJVAZoomView>;
using WaveletTemplate = OWL::TDocTemplateT<TWavelet_3D_Document, TWavelet3DView>;

class JVASweepCommandsTest : public viewtest::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        app_->GetDocManager()->AttachTemplate(sweep_);
        app_->GetDocManager()->AttachTemplate(summary_);
        app_->GetDocManager()->AttachTemplate(zoom_);
        mirrorQuery_ = MirrorQuery();
        MirrorQuery(false); // no mirror-image question in these tests
    }
    void TearDown() override {
        MirrorQuery(mirrorQuery_);
        ViewTest::TearDown();
    }

    // The recording in a JVA sweep view, zoomed (summary and zoom view made).
    JVASweepProbe* OpenZoomed(std::unique_ptr<RawDataFile> recording) {
        document_ = TraceDocument(std::move(recording), sweep_);
        auto* view =
            dynamic_cast<JVASweepProbe*>(app_->GetDocManager()->CreateView(*document_, &sweep_));
        EXPECT_NE(view, nullptr);
        if (!view) {
            return nullptr;
        }
        SizeClient(*view, 1200, 400);
        Repaint(*view);
        EXPECT_TRUE(view->BeginZoom(false));
        docviewtest::ProcessEvents();
        return view;
    }

    // The first sample the zoom view shows once it had its message.
    static unsigned ZoomStart(JVASweepProbe& view) {
        docviewtest::ProcessEvents();
        return view.ZoomRequest.FirstSample;
    }

    JVASweepTemplate sweep_{"TMJ Vibrations (JVA Sweep)", "*.TRC", nullptr, nullptr, 0};
    JVASummaryTemplate summary_{"JVA Summary", "JVASUM", nullptr, nullptr, OWL::dtHidden};
    JVAZoomTemplate zoom_{"JVA Zoom", "ZOOMJV", nullptr, nullptr, OWL::dtHidden};
    // Attached by the tests that open a wavelet view.
    WaveletTemplate wavelet_{"Wavelet Transformation", "WAVELET", nullptr, nullptr, OWL::dtHidden};
    bool mirrorQuery_ = true;
    win::MessageBoxRecorder boxes_; // every question answered with its default (Yes)
};

DWORD StoredAutoNoise() {
    HKEY key = nullptr;
    const std::string path = RegistryRootKey + "\\JVA";
    if (RegOpenKeyEx(RegistryRoot, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return 0xFFFFFFFFu;
    }
    DWORD value = 0xFFFFFFFFu;
    DWORD type = 0;
    DWORD size = sizeof value;
    RegQueryValueEx(key, "AutoNoise", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return type == REG_DWORD ? value : 0xFFFFFFFFu;
}

TEST_F(JVASweepCommandsTest, AutoNoiseIsStoredAndMeasuresTheQuieterStillStretch) {
    JVASweepProbe* view = OpenZoomed(
        MakeJVARecording({40000, 4000, 12, false}, {TwoRests, {}, {}, JointNoise, JointNoise}));
    ASSERT_NE(view, nullptr);
    TJVASummaryDocument* summary = view->GetSummary();
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(view->ZoomWidth, 1024u);
    ASSERT_FALSE(view->AutoNoiseOn());

    view->CmAutoMeasureNoise();
    EXPECT_TRUE(view->AutoNoiseOn());
    EXPECT_EQ(StoredAutoNoise(), 1u);
    ASSERT_NE(summary->GetNoiseRecord(), nullptr);
    EXPECT_EQ(summary->GetNoiseRecord()->GetStart(), 16001u + (13999 - 1024) / 2);
    EXPECT_EQ(summary->GetNoiseRecord()->GetLength(), 1024u);
    Repaint(*view);
    docviewtest::SavePngIn("jva", view->GetWidget()->grab().toImage(), "sweepcmds_autonoise.png");

    view->CmAutoMeasureNoise();
    EXPECT_FALSE(view->AutoNoiseOn());
    EXPECT_EQ(StoredAutoNoise(), 0u);
    EXPECT_NE(summary->GetNoiseRecord(), nullptr); // switching off keeps the measured noise
}

TEST_F(JVASweepCommandsTest, MeasureNoiseTakesTheWindowAtTheCursor) {
    JVASweepProbe* view =
        OpenZoomed(MakeJVARecording({20000, 4000, 12, false}, {{}, {}, {}, Noise(30), Noise(30)}));
    ASSERT_NE(view, nullptr);
    view->MoveZoomTo(5000);
    unsigned start = 0;
    unsigned length = 0;
    ASSERT_TRUE(view->WindowAtCursor(start, length));
    view->CmMeasureNoise();
    const TJVANoiseRecord* noise = view->GetSummary()->GetNoiseRecord();
    ASSERT_NE(noise, nullptr);
    EXPECT_EQ(noise->GetStart(), start);
    EXPECT_EQ(noise->GetLength(), length);
    EXPECT_EQ(noise->GetColor(), GetGridColor());
    EXPECT_GT(noise->GetValue(JVALeftSide, JVATotalIntegral), 0.0);

    // The noise window is drawn in the grid colour: its left edge is a
    // line of that colour, its middle is not.
    view->MoveZoomTo(12000);
    Repaint(*view);
    docviewtest::SavePngIn("jva", view->GetWidget()->grab().toImage(), "sweepcmds_noise.png");
    const int left = static_cast<int>(view->CursorPositionFromSample(start));
    const int middle = static_cast<int>(view->CursorPositionFromSample(start + length / 2));
    const int top = view->Origin.y + 40;
    const int height = view->ClientRect.bottom - 10 - top;
    ASSERT_GT(height, 100);
    const int edge = Count(*view, GetGridColor(), QRect(left - 1, top, 3, height));
    const int inside = Count(*view, GetGridColor(), QRect(middle - 1, top, 3, height));
    EXPECT_GT(edge, height);
    EXPECT_LT(inside, height / 4);
}

// Left-joint bursts of 800 counts at 4000 and 12000, a right-joint burst
// at 12000 too, nothing after 20000 frames.
std::unique_ptr<RawDataFile> BurstRecording(unsigned frames = 32000) {
    auto left = [](unsigned f) {
        return f < 8000 ? Burst(4000, 256, 16, 800)(f) : Burst(12000, 256, 16, 800)(f);
    };
    return MakeJVARecording({frames, 4000, 12, false},
                            {{}, {}, {}, left, Burst(12000, 256, 16, 800)});
}

TEST_F(JVASweepCommandsTest, FindVibrationCentresTheNextOnsetAndStaysAfterTheLast) {
    JVASweepProbe* view = OpenZoomed(BurstRecording());
    ASSERT_NE(view, nullptr);
    TJVASummaryDocument* summary = view->GetSummary();
    const unsigned zw = view->ZoomWidth;
    view->MoveZoomTo(0);

    view->CmFindVibration();
    const unsigned first = summary->FindVibrationOnset(1, 32000, 11);
    ASSERT_GE(first, 4000u);
    ASSERT_LT(first, 4100u);
    EXPECT_EQ(ZoomStart(*view), first - zw / 2);

    // On from the zoom window's right edge: both joints start together at
    // 12000, and the right joint's onset is taken on a tie.
    view->CmFindVibration();
    const unsigned second = summary->FindVibrationOnset(first + zw, 32000, 8);
    ASSERT_GE(second, 12000u);
    EXPECT_EQ(ZoomStart(*view), second - zw / 2);

    // Nothing further: the zoom stays.
    view->CmFindVibration();
    EXPECT_EQ(ZoomStart(*view), second - zw / 2);
}

// Channel 1 opens from 100 to 2100 counts over 4000 frames and closes over
// the next 4000, five times. Left-joint bursts while opening at the same
// opening (phase 1000 of cycles 0, 1 and 3), one while closing at that
// opening (phase 7000 of cycle 2) and one while opening much wider (phase
// 3500 of cycle 4).
unsigned short Cycles(unsigned frame) {
    const unsigned phase = frame % 8000;
    const unsigned rise = phase < 4000 ? phase : 8000 - phase;
    return static_cast<unsigned short>(100 + rise / 2);
}

const unsigned kSimilarStarts[] = {1000, 9000, 25000};
constexpr unsigned kClosingStart = 16000 + 7000;
constexpr unsigned kWideStart = 32000 + 3500;

unsigned short CycleBursts(unsigned frame) {
    for (unsigned start :
         {kSimilarStarts[0], kSimilarStarts[1], kSimilarStarts[2], kClosingStart, kWideStart}) {
        if (frame >= start && frame < start + 256) {
            return Burst(start, 256, 16, 800)(frame);
        }
    }
    return 2048;
}

TEST_F(JVASweepCommandsTest, MarkSimilarMarksTheBurstsOfTheSameOpeningAndDirection) {
    JVASweepProbe* view =
        OpenZoomed(MakeJVARecording({40000, 4000, 12, false}, {Cycles, {}, {}, CycleBursts}));
    ASSERT_NE(view, nullptr);
    TJVASummaryDocument* summary = view->GetSummary();
    const unsigned zw = view->ZoomWidth;
    view->MoveZoomTo(kSimilarStarts[0] - zw / 4);
    view->MarkWindow();
    ASSERT_EQ(summary->NumberOfMarks(), 1);
    ASSERT_GT(summary->GetRecord(0)->GetValue(JVALeftSide, JVAOnsetVelocity), 0.0);

    view->CmMarkSimilarVibrations();
    Repaint(*view);
    docviewtest::SavePngIn("jva", view->GetWidget()->grab().toImage(), "sweepcmds_marksimilar.png");
    // The two other opening bursts at the same opening are marked; the one
    // while closing and the one at a wider opening are not.
    ASSERT_EQ(summary->NumberOfMarks(), 3);
    for (unsigned start : kSimilarStarts) {
        EXPECT_NE(summary->GetMark(start + 128), nullptr) << start;
    }
    EXPECT_EQ(summary->GetMark(kClosingStart + 128), nullptr);
    EXPECT_EQ(summary->GetMark(kWideStart + 128), nullptr);
}

// Fourteen equal left-joint bursts, one every 2000 frames from frame 200,
// with the jaw at rest (every one matches the first).
unsigned short FourteenBursts(unsigned frame) {
    const unsigned phase = frame % 2000;
    if (frame < 28000 && phase >= 200 && phase < 456) {
        return Burst(frame - phase + 200, 256, 16, 800)(frame);
    }
    return 2048;
}

TEST_F(JVASweepCommandsTest, MarkSimilarStopsAtTheMostMarkersASummaryHolds) {
    JVASweepProbe* view =
        OpenZoomed(MakeJVARecording({32000, 4000, 12, false}, {{}, {}, {}, FourteenBursts}));
    ASSERT_NE(view, nullptr);
    TJVASummaryDocument* summary = view->GetSummary();
    view->MoveZoomTo(0);
    view->MarkWindow();
    ASSERT_EQ(summary->NumberOfMarks(), 1);

    view->CmMarkSimilarVibrations();
    ASSERT_EQ(summary->NumberOfMarks(), TJVASummaryDocument::kMaxVibrations);
    for (unsigned i = 0; i < 14; ++i) {
        const bool marked = summary->GetMark(200 + 2000 * i + 128) != nullptr;
        EXPECT_EQ(marked, i < 12) << i;
    }
    // The zoom stays at the twelfth vibration.
    const unsigned zoom = ZoomStart(*view);
    EXPECT_LE(zoom, 200 + 2000 * 11);
    EXPECT_GE(zoom + view->ZoomWidth, 200 + 2000 * 11 + 256);
}

bool CommandEnabled(OWL::TWindow& view, UINT id) {
    OWL::TCommandEnabler ce(id);
    view.DispatchCommandEnable(ce);
    return ce.GetEnabled();
}

// The wavelet document the hand-off made: the summary's child.
TWavelet_3D_Document* WaveletChild(TJVASummaryDocument& summary) {
    for (OWL::TDocument* child : summary.GetChildDocs()) {
        if (auto* wavelet = dynamic_cast<TWavelet_3D_Document*>(child)) {
            return wavelet;
        }
    }
    return nullptr;
}

TEST_F(JVASweepCommandsTest, WaveletTransformHandsTheMarkedVibrationToAWaveletView) {
    JVASweepProbe* view =
        OpenZoomed(MakeJVARecording({40000, 4000, 12, false}, {Cycles, {}, {}, CycleBursts}));
    ASSERT_NE(view, nullptr);
    TJVASummaryDocument* summary = view->GetSummary();
    // Nothing marked: nothing to transform.
    EXPECT_FALSE(CommandEnabled(*view, CM_WAVELETTRANSFORM));
    view->MoveZoomTo(kSimilarStarts[0] - view->ZoomWidth / 4);
    view->MarkWindow();
    ASSERT_EQ(summary->NumberOfMarks(), 1);
    ASSERT_TRUE(CommandEnabled(*view, CM_WAVELETTRANSFORM));

    app_->GetDocManager()->AttachTemplate(wavelet_);
    view->CmWaveletTransform();
    TWavelet_3D_Document* document = WaveletChild(*summary);
    ASSERT_NE(document, nullptr);
    const TDataMarker* marker = summary->GetRecord(0);
    // Both joints of the marked window, transformed at 100 scales, with the
    // slant trace around it and the window inside that trace.
    EXPECT_EQ(document->GetSamples(), static_cast<int>(marker->GetLength()));
    EXPECT_EQ(document->GetScales(), 100);
    EXPECT_EQ(document->GetMaximumScales(), 400);
    EXPECT_EQ(document->GetLabel1(), "Left");
    EXPECT_EQ(document->GetLabel2(), "Right");
    EXPECT_FLOAT_EQ(document->GetTimeScale(), 4.0f);
    EXPECT_GT(document->GetSlantCount(), document->GetSamples());
    EXPECT_EQ(document->GetWindowEnd() - document->GetWindowStart(), document->GetSamples());
    EXPECT_NE(document->GetVertices1(), nullptr);
    EXPECT_FALSE(document->GetPolygons1().empty());
    EXPECT_STREQ(document->GetTitle(), view->GetDocument().GetTitle());
    ASSERT_NE(view->GetWaveletView(), nullptr);
    // While the wavelet view is open the command is off.
    EXPECT_FALSE(CommandEnabled(*view, CM_WAVELETTRANSFORM));
}

TEST_F(JVASweepCommandsTest, WaveletTransformWithoutItsTemplateComputesAndOpensNothing) {
    JVASweepProbe* view =
        OpenZoomed(MakeJVARecording({40000, 4000, 12, false}, {Cycles, {}, {}, CycleBursts}));
    ASSERT_NE(view, nullptr);
    view->MoveZoomTo(kSimilarStarts[0] - view->ZoomWidth / 4);
    view->MarkWindow();
    view->CmWaveletTransform();
    TWavelet_3D_Document* document = WaveletChild(*view->GetSummary());
    ASSERT_NE(document, nullptr);
    EXPECT_NE(document->GetVertices1(), nullptr);
    EXPECT_EQ(view->GetWaveletView(), nullptr);
    EXPECT_TRUE(CommandEnabled(*view, CM_WAVELETTRANSFORM));
}

TEST_F(JVASweepCommandsTest, ARecordingShorterThanTheZoomWidthRunsEveryCommandSafely) {
    constexpr unsigned count = 200;
    JVASweepProbe* view = OpenZoomed(MakeJVARecording(
        {count, 4000, 12, false}, {{}, {}, {}, Burst(60, 64, 16, 800), Noise(20)}));
    ASSERT_NE(view, nullptr);
    TJVASummaryDocument* summary = view->GetSummary();
    ASSERT_NE(summary, nullptr);
    ASSERT_GT(view->ZoomWidth, count);

    // AutoNoise finds no still stretch and measures the longest window
    // that fits at sample 0.
    view->CmAutoMeasureNoise();
    ASSERT_NE(summary->GetNoiseRecord(), nullptr);
    EXPECT_EQ(summary->GetNoiseRecord()->GetStart(), 0u);
    EXPECT_EQ(summary->GetNoiseRecord()->GetLength(), 128u);

    view->CmMeasureNoise();
    ASSERT_NE(summary->GetNoiseRecord(), nullptr);
    EXPECT_LE(summary->GetNoiseRecord()->GetStart() + summary->GetNoiseRecord()->GetLength(),
              count);

    // The onset lies in the recording; the zoom starts at its beginning.
    view->MoveZoomTo(0);
    view->CmFindVibration();
    EXPECT_EQ(ZoomStart(*view), 0u);

    view->MarkWindow();
    ASSERT_EQ(summary->NumberOfMarks(), 1);
    view->CmMarkSimilarVibrations();
    for (int i = 0; i < summary->NumberOfMarks(); ++i) {
        const TDataMarker* marker = summary->GetMark(static_cast<short>(i));
        EXPECT_LE(marker->GetStart() + marker->GetLength(), count);
    }
    EXPECT_EQ(ZoomStart(*view), 0u);
}

// The quick-scan dialog answered by the test.
int AnswerQSDialog(const char* opening, const char* deflection, bool right,
                   const std::function<void()>& call) {
    int seen = 0;
    OWL::TDialogDriver previous = OWL::SetDialogDriver([&](OWL::TDialog& d) {
        auto& qs = dynamic_cast<TQSDialog&>(d);
        ++seen;
        qs.OpeningEdit()->SetText(opening);
        qs.DeflectionEdit()->SetText(deflection);
        (right ? qs.RightButton() : qs.LeftButton())->Check();
        (right ? qs.LeftButton() : qs.RightButton())->Uncheck();
        qs.CloseWindow(IDOK);
    });
    call();
    OWL::SetDialogDriver(previous);
    return seen;
}

TEST_F(JVASweepCommandsTest, EditROMDeflectionScalesChannel1ToTheEnteredOpening) {
    auto opening = [](unsigned f) {
        return static_cast<unsigned short>(100 +
                                           (f % 8000 < 4000 ? f % 8000 : 8000 - f % 8000) / 4);
    };
    JVASweepProbe* view = OpenZoomed(MakeJVARecording({16000, 4000, 12, true}, {opening}));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsQuickScan());
    RawDataFile& recording = *Document().GetData();
    const double perUnit = recording.gain_as_float(recording.GetChannelOrder(1)) * 80.0;

    EXPECT_EQ(AnswerQSDialog("40", "6", true, [&] { view->CmEditROMDeflection(); }), 1);
    const unsigned range = recording.GetMaximum(1) - recording.GetMinimum(1);
    EXPECT_NEAR(range * perUnit, 40.0, perUnit * 2);
    EXPECT_EQ(view->GetSummary()->GetMaxOpening(), 40.0);
    // A deflection to the right is stored negative.
    EXPECT_EQ(recording.LateralDeflection(), -6);
    EXPECT_EQ(view->GetSummary()->GetLateralDeflection(), -6.0);
    EXPECT_TRUE(Document().IsDirty());
}

TEST_F(JVASweepCommandsTest, EditROMDeflectionOfAFlatChannelKeepsItsSamples) {
    JVASweepProbe* view = OpenZoomed(MakeJVARecording({8000, 4000, 12, true}, {}));
    ASSERT_NE(view, nullptr);
    RawDataFile& recording = *Document().GetData();
    ASSERT_EQ(recording.GetMaximum(1), recording.GetMinimum(1));
    EXPECT_EQ(AnswerQSDialog("35", "2", false, [&] { view->CmEditROMDeflection(); }), 1);
    EXPECT_EQ(recording.GetMaximum(1), 100);
    EXPECT_EQ(view->GetSummary()->GetMaxOpening(), 35.0);
    EXPECT_EQ(recording.LateralDeflection(), 2);
}

TEST_F(JVASweepCommandsTest, EditROMDeflectionIsOnlyForQuickScans) {
    JVASweepProbe* view = OpenZoomed(MakeJVARecording({8000, 4000, 12, false}, {}));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(AnswerQSDialog("35", "2", false, [&] { view->CmEditROMDeflection(); }), 0);
}

} // namespace
