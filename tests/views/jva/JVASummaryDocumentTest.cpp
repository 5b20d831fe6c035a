// The JVA summary document: marking windows with their checks and
// questions, averages, masks, noise, tooth contacts, the mirror question
// and the limited flags, its labels, and recordings it cannot measure.

#include "views/jva/JVASummaryDocument.h"

#include "docview/DisplaySettings.h"
#include "platform/win/MessageBox.h"
#include "tests/docview/core/ChangeSpy.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/jva/JVATestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using jvatest::Burst;
using jvatest::JVARecordingOptions;
using jvatest::JVATrace;
using jvatest::MakeJVARecording;

namespace {

// Fixture shared by the summary tests. Marking reads process-wide settings such as the mirror
// query, so each test starts from the same values and puts the query back on afterwards.
class JVASummaryTest : public ::testing::Test {
protected:
    // The scope members below are constructed before SetUp and destroyed after TearDown, so both
    // settings are written while the registry scope is in place.
    void SetUp() override {
        docviewtest::EnsureQtApp();
        MirrorQuery(true);
        SetJVAClipFrequency(1000);
    }
    void TearDown() override { MirrorQuery(true); }

    // Every value of the summary and of its records is a number.
    static void ExpectFinite(const TJVASummaryDocument& summary) {
        // GetMeasurement covers the averaged values and GetRecord the single windows, so a bad
        // number is caught whether it arises in measuring or in averaging.
        for (int side : {JVALeftSide, JVARightSide}) {
            for (short i = 0; i < JVAValueCount; ++i)
                EXPECT_TRUE(std::isfinite(summary.GetMeasurement(side, i))) << side << "/" << i;
            // A side may have no average, in which case there are no bins to look at and only its
            // measurements are checked.
            if (const FFT_Results* average = summary.GetAverage(side)) {
                for (int b = 0; b < average->Count(); ++b) {
                    // The assertion leaves this helper at the first bad bin instead of reporting
                    // hundreds. It does not end the calling test, which goes on after the call.
                    ASSERT_TRUE(std::isfinite((*average)[b]));
                }
            }
        }
        // Marks and records share one index, so record m holds the measurements of mark m.
        for (short m = 0; m < summary.NumberOfMarks(); ++m)
            for (int side : {JVALeftSide, JVARightSide})
                for (int i = 0; i < JVAValueCount; ++i)
                    EXPECT_TRUE(std::isfinite(summary.GetRecord(m)->GetValue(side, i)));
    }

    // Window starts in list order, not sorted by time. The mask test relies on this to see that
    // remeasured windows have moved to the end of the list.
    static std::vector<unsigned> Starts(const TJVASummaryDocument& summary) {
        std::vector<unsigned> starts;
        for (short m = 0; m < summary.NumberOfMarks(); ++m)
            starts.push_back(summary.GetMark(m)->GetStart());
        return starts;
    }

    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
};

// ---------------------------------------------------------------------------
// The mirror question

struct MirrorCase {
    // Also becomes the suffix of the generated test name, so it must be unique and hold only
    // letters and digits.
    const char* name;
    bool query;          // the display setting MirrorQuery
    // 0 is the undetermined state, the one from which the question may still be asked.
    int stateBefore;     // the summary's mirror state before marking
    // Given to the view even in cases that expect no question, so that a question asked by mistake
    // would show in stateAfter.
    int answer;          // what the sweep view's question sets (0: cancelled)
    // Recordings run at 4 frames per millisecond, so 4232 is 8 frames or 2 ms after the left
    // onset.
    unsigned rightStart; // the right joint's burst; the left one starts at 4224
    int questions;
    bool kept;
    int stateAfter;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const MirrorCase& c, std::ostream* os) {
    *os << c.name;
}

class MirrorQuestionTest : public JVASummaryTest,
                           public ::testing::WithParamInterface<MirrorCase> {};

// Marks one window over a burst on both joints and checks the whole chain: whether the view was
// asked, whether its answer kept or refused the window, and which mirror state is left behind. The
// distance between the onsets, the query setting and an earlier answer each decide whether the
// question comes up.
TEST_P(MirrorQuestionTest, OnsetsLessThan10msApartAskTheViews) {
    const MirrorCase& c = GetParam();
    MirrorQuery(c.query);
    JVARecordingOptions options = jvatest::MirroredBurst();
    // Burst 1 is the right joint's. Moving only its start changes the delay between the sides and
    // leaves the left onset at 4224.
    options.Bursts[1].Start = c.rightStart;
    JVATrace trace(MakeJVARecording(options));
    TJVASummaryDocument& summary = trace.Summary();
    summary.SetMirrorVibration(c.stateBefore);
    // The view has to exist before MarkWindow, because the question is put and answered during
    // that call.
    jvatest::MirrorAnswerView view(trace.Trace(), summary, c.answer);
    win::MessageBoxRecorder boxes;

    // The window spans frames 4096 to 4607, so the left onset at 4224 lies 128 frames inside it
    // and the latest right onset, 4264, is inside as well.
    TJVARecord* record = summary.MarkWindow(4096, 512);
    EXPECT_EQ(view.Questions, c.questions);
    EXPECT_EQ(record != nullptr, c.kept);
    EXPECT_EQ(summary.NumberOfMarks(), c.kept ? 1 : 0);
    EXPECT_EQ(summary.GetMirrorVibration(), c.stateAfter);
    // After a refusal MarkWindow returns null, so the record the view was asked about can be
    // compared only when the window was kept.
    if (c.questions > 0 && c.kept) {
        EXPECT_EQ(view.Asked, record);
    }
    if (!c.kept) {
        // The refused window leaves averages of nothing.
        EXPECT_EQ(summary.GetMeasurement(JVALeftSide, JVATotalIntegral), 0.0);
    }
}

// The last two cases bracket the limit: 36 frames are 9 ms and ask, 40 frames are exactly 10 ms
// and do not, so the comparison is strict. Cancelled is the one answer that refuses the window.
// AlreadyAnswered keeps its earlier state although the view would have answered differently.
INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorQuestionTest,
    ::testing::Values(
        MirrorCase{"LeftOriginates", true, 0, JVAMirrorFromLeft, 4232, 1, true, JVAMirrorFromLeft},
        MirrorCase{"NoMirror", true, 0, JVAMirrorNone, 4232, 1, true, JVAMirrorNone},
        MirrorCase{"Cancelled", true, 0, JVAMirrorUndetermined, 4232, 1, false,
                   JVAMirrorUndetermined},
        MirrorCase{"AlreadyAnswered", true, JVAMirrorNone, JVAMirrorFromLeft, 4232, 0, true,
                   JVAMirrorNone},
        MirrorCase{"QueryOff", false, 0, JVAMirrorFromLeft, 4232, 0, true, JVAMirrorUndetermined},
        MirrorCase{"NineMs", true, 0, JVAMirrorFromRight, 4224 + 36, 1, true, JVAMirrorFromRight},
        MirrorCase{"TenMs", true, 0, JVAMirrorFromRight, 4224 + 40, 0, true,
                   JVAMirrorUndetermined}),
    [](const ::testing::TestParamInfo<MirrorCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// Averages

// Three windows with a 250 Hz tone of 8000, 6000 and 4000 counts on the
// left joint (all above the onset threshold of 3276); the right joint is
// silent. The jaw opens one count per frame.
JVARecordingOptions ThreeTones() {
    JVARecordingOptions options;
    // A burst lists channel, start, length, frequency and amplitude; channel 11 is the left joint
    // and 8 the right. 128 + 384 = 512, so each tone runs to the last frame of its window after
    // 128 frames without it. A 512-frame window at 4000 frames per second has bins 7.8125 Hz wide,
    // which puts 250 Hz exactly on bin 32 and lets the peak be compared without a tolerance.
    options.Bursts.push_back({11, 1024 + 128, 384, 250.0, 8000.0});
    options.Bursts.push_back({11, 4096 + 128, 384, 250.0, 6000.0});
    options.Bursts.push_back({11, 12288 + 128, 384, 250.0, 4000.0});
    options.OpeningEnd = 16000;
    // With one count per frame the windows lie at clearly different openings, so their onset
    // distances differ and a wrong mean would show.
    options.OpeningSlope = 1.0;
    return options;
}

// Follows the averages through the life of the list: one window, three windows, then removal down
// to none. Each stage is compared with the records' own spectra and values rather than with stored
// numbers.
TEST_F(JVASummaryTest, AveragesOfOneAndOfThreeWindows) {
    JVATrace trace(MakeJVARecording(ThreeTones()));
    TJVASummaryDocument& summary = trace.Summary();
    win::MessageBoxRecorder boxes;

    TJVARecord* first = summary.MarkWindow(1024, 512);
    ASSERT_NE(first, nullptr);
    // One window: the averages are its spectra and values, undivided.
    for (int side : {JVALeftSide, JVARightSide}) {
        // Dereferenced without a check: once a window is marked, both sides are expected to have
        // an average, the silent right one included.
        const FFT_Results& average = *summary.GetAverage(side);
        const FFT_Results& spectrum = *first->GetSpectrum(side);
        ASSERT_EQ(average.Count(), spectrum.Count());
        // Exact equality is intended. Scaling a single spectrum by anything but 1 could already
        // change the last bits.
        for (int b = 0; b < average.Count(); ++b)
            ASSERT_EQ(average[b], spectrum[b]) << side << " bin " << b;
    }
    for (short i = 0; i < JVAValueCount; ++i)
        EXPECT_DOUBLE_EQ(summary.GetMeasurement(JVALeftSide, i), first->GetValue(JVALeftSide, i))
            << i;

    TJVARecord* second = summary.MarkWindow(4096, 512);
    TJVARecord* third = summary.MarkWindow(12288, 512);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    const FFT_Results& average = *summary.GetLeftAverage();
    for (int b = 0; b < average.Count(); ++b) {
        const double sum = (*first->GetLeftSpectrum())[b] + (*second->GetLeftSpectrum())[b] +
                           (*third->GetLeftSpectrum())[b];
        // Multiplying by 1.0 / 3.0 and dividing by 3 can differ in the last bit. ASSERT_DOUBLE_EQ
        // allows four units in the last place, so either way of averaging passes.
        ASSERT_DOUBLE_EQ(average[b], sum * (1.0 / 3.0)) << b;
    }
    // Onset distance and velocity are the means of the windows'.
    const double distance = (first->GetValue(JVALeftSide, JVAOnsetDistance) +
                             second->GetValue(JVALeftSide, JVAOnsetDistance) +
                             third->GetValue(JVALeftSide, JVAOnsetDistance)) /
                            3.0;
    EXPECT_NEAR(summary.GetMeasurement(JVALeftSide, JVAOnsetDistance), distance, 1e-9);
    // The averaged tone: (8000 + 6000 + 4000) / 3 counts at 250 Hz.
    EXPECT_EQ(summary.GetMeasurement(JVALeftSide, JVAPeakFrequency), 250.0);
    // The silent right joint has no onset: distance -1, velocity 0.
    EXPECT_EQ(summary.GetMeasurement(JVARightSide, JVAOnsetDistance), -1.0);
    EXPECT_EQ(summary.GetMeasurement(JVARightSide, JVAOnsetVelocity), 0.0);

    // Removing windows rebuilds the averages; none left: all 0.
    summary.UnMark(second);
    // The pointer held in second is not used again after its window has been removed.
    EXPECT_EQ(summary.NumberOfMarks(), 2);
    // Record 0 is removed twice because the remaining window moves down to index 0 after the first
    // removal.
    summary.UnMark(summary.GetRecord(0));
    summary.UnMark(summary.GetRecord(0));
    for (short i = 0; i < JVAValueCount; ++i)
        EXPECT_EQ(summary.GetMeasurement(JVALeftSide, i), 0.0) << i;
    // Taking away the last window also clears the dirty flag: an empty summary has nothing to
    // save, even after windows were added and removed.
    EXPECT_FALSE(summary.GetDirtyFlag());
}

// The list holds at most twelve windows. One more is refused with a beep, and the refusal must
// leave the existing averages as they were.
TEST_F(JVASummaryTest, TheThirteenthWindowIsRefused) {
    JVARecordingOptions options;
    // With 40000 frames the window at 20000 fits easily, so the limit on the number of windows is
    // what refuses it, not the end of the recording.
    options.Frames = 40000;
    JVATrace trace(MakeJVARecording(options));
    TJVASummaryDocument& summary = trace.Summary();
    win::MessageBoxRecorder boxes;
    // Starts run from 1000 to 12000 in steps of 1000, so the 512-frame windows do not overlap one
    // another.
    for (unsigned i = 0; i < 12; ++i)
        ASSERT_NE(summary.MarkWindow(1000 + i * 1000, 512), nullptr) << i;
    const double before = summary.GetMeasurement(JVALeftSide, JVATotalIntegral);
    // The beep counter keeps running across calls, so only its growth says anything about this
    // one.
    const unsigned beeps = win::MessageBeepCount();
    EXPECT_EQ(summary.MarkWindow(20000, 512), nullptr);
    EXPECT_GT(win::MessageBeepCount(), beeps);
    EXPECT_EQ(summary.NumberOfMarks(), 12);
    EXPECT_EQ(summary.GetMeasurement(JVALeftSide, JVATotalIntegral), before);
}

using docviewtest::ChangeSpy;

// The spectra view widens the upper frequency to half the sample rate and
// has everything measured again: an 875 Hz tone then gives the peak.
TEST_F(JVASummaryTest, RecalculatingAfterAWiderRangeFindsTheHighTone) {
    JVARecordingOptions options;
    // The louder tone lies above the default upper frequency of 500 Hz, the weaker one below it.
    // 875 and 125 Hz fall exactly on bins 112 and 16, so both peaks can be compared exactly.
    options.Bursts.push_back({11, 4096, 512, 875.0, 8000.0});
    options.Bursts.push_back({11, 4096, 512, 125.0, 1000.0});
    JVATrace trace(MakeJVARecording(options));
    TJVASummaryDocument& summary = trace.Summary();
    // One spy watches the summary and one the trace, since marking a window has to redraw the
    // views of both documents.
    ChangeSpy summaryViews(summary);
    ChangeSpy traceViews(trace.Trace());
    win::MessageBoxRecorder boxes;
    TJVARecord* record = summary.MarkWindow(4096, 512);
    ASSERT_NE(record, nullptr);
    EXPECT_GE(summaryViews.Changes, 1);
    EXPECT_GE(traceViews.Changes, 1);
    // The 875 Hz tone is eight times as strong but lies outside the measured range, so the peak is
    // found at 125 Hz.
    EXPECT_EQ(record->GetValue(JVALeftSide, JVAPeakFrequency), 125.0);

    // Cleared so that the count checked below comes from the new range and the recalculation, not
    // from marking.
    summaryViews.Changes = 0;
    // The range has to be set first, since the recalculation measures with the range in force at
    // that moment.
    summary.SetUpperFrequency(2000);
    summary.RecalculateMeasurements();
    // 2000 Hz divided by 7.8125 Hz per bin gives bin 256, half of the 512-frame window.
    EXPECT_EQ(summary.GetUpperBin(), 256);
    // The record pointer taken before is still used here: recalculating updates the records in
    // place instead of replacing them.
    EXPECT_EQ(record->GetValue(JVALeftSide, JVAPeakFrequency), 875.0);
    EXPECT_EQ(summary.GetMeasurement(JVALeftSide, JVAPeakFrequency), 875.0);
    // The ratio sets the part above the cutoff against the part below it, so the 8000-count tone
    // now outweighs the 1000-count one.
    EXPECT_GT(summary.GetMeasurement(JVALeftSide, JVARatio), 1.0);
    EXPECT_GE(summaryViews.Changes, 1);

    // Declaring a tooth contact notifies the trace's views once, without any window being marked.
    traceViews.Changes = 0;
    summary.MarkToothContact(100, 10);
    EXPECT_EQ(traceViews.Changes, 1);
}

// ---------------------------------------------------------------------------
// Limited windows

TEST_F(JVASummaryTest, AClippedJointIsAskedAboutAndMarksItsSideLimited) {
    JVARecordingOptions options;
    // Ranges are half open: frames 1200 and 1201 are clipped, both inside the window from 1024 to
    // 1535.
    options.Clipped = {{1200, 1202}};
    options.ClippedChannel = 11;
    JVATrace trace(MakeJVARecording(options));
    TJVASummaryDocument& summary = trace.Summary();
    win::MessageBoxRecorder boxes;

    // A queued answer serves the next box. Once the queue is empty the recorder answers Yes.
    boxes.QueueAnswer(IDNO);
    EXPECT_EQ(summary.MarkWindow(1024, 512), nullptr);
    // Asserted rather than expected, because the next checks index the first box.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("limited vibration"), std::string::npos);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Warning");
    EXPECT_EQ(summary.NumberOfMarks(), 0);
    // The side's flag is raised only by windows that stay in the list, so a refused one leaves no
    // trace in it.
    EXPECT_FALSE(summary.LeftLimited());

    boxes.QueueAnswer(IDYES);
    TJVARecord* record = summary.MarkWindow(1024, 512);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->IsLimited(JVALeftSide));
    EXPECT_FALSE(record->IsLimited(JVARightSide));
    EXPECT_TRUE(summary.LeftLimited());
    EXPECT_FALSE(summary.RightLimited());

    // A clean window beside it keeps the side limited; removing the
    // limited window clears it.
    ASSERT_NE(summary.MarkWindow(4096, 512), nullptr);
    // The summary's flag for a side is set as long as at least one of its windows is limited
    // there, so it has to be worked out again on each removal.
    EXPECT_TRUE(summary.LeftLimited());
    summary.UnMark(record);
    EXPECT_FALSE(summary.LeftLimited());

    ASSERT_NE(summary.MarkWindow(1024, 512), nullptr); // Yes by default
    EXPECT_TRUE(summary.LeftLimited());
    summary.UnMarkAll();
    EXPECT_FALSE(summary.LeftLimited());
    EXPECT_FALSE(summary.RightLimited());
}

// The jaw tracker serves both joints, so a railed frame in it limits both sides, unlike a clipped
// joint channel, which limits only its own.
TEST_F(JVASummaryTest, ARailedJawTrackerIsAskedAboutOnlyWhenRecorded) {
    JVARecordingOptions options;
    options.JawRailed = {{1024 + 256, 1024 + 257}}; // the window's middle frame
    {
        JVATrace trace(MakeJVARecording(options));
        win::MessageBoxRecorder boxes;
        boxes.QueueAnswer(IDYES);
        TJVARecord* record = trace.Summary().MarkWindow(1024, 512);
        ASSERT_NE(record, nullptr);
        // At least one box, not exactly one: other checks of the same window may ask too, but the
        // tracker's question has to come first.
        ASSERT_GE(boxes.Count(), 1u);
        EXPECT_NE(boxes.Boxes()[0].text.find("limited Jaw Tracker"), std::string::npos);
        EXPECT_TRUE(record->IsLimited(JVALeftSide));
        EXPECT_TRUE(record->IsLimited(JVARightSide));
        EXPECT_TRUE(trace.Summary().RightLimited());
    }
    // The railed frames stay in the options, but the recording now holds only the two joint
    // channels, so there is no tracker left to ask about.
    options.Channels = {8, 11};
    JVATrace trace(MakeJVARecording(options));
    win::MessageBoxRecorder boxes;
    TJVARecord* record = trace.Summary().MarkWindow(1024, 512);
    ASSERT_NE(record, nullptr);
    for (const auto& box : boxes.Boxes())
        EXPECT_EQ(box.text.find("Jaw Tracker"), std::string::npos);
    EXPECT_FALSE(record->IsLimited(JVALeftSide));
}

// A stored window comes back without questions: clipping only sets its
// limited flags, a declared tooth contact and a mirror image are not asked.
TEST_F(JVASummaryTest, ARestoredWindowAsksNothing) {
    // Sets up three reasons for a question in one window: onsets close together, clipped frames on
    // the right joint, and a tooth contact from 4100 to 4199. MarkWindow would ask about them;
    // RestoreMark must not.
    JVARecordingOptions options = jvatest::MirroredBurst();
    options.Clipped = {{4300, 4302}};
    options.ClippedChannel = 8;
    JVATrace trace(MakeJVARecording(options));
    TJVASummaryDocument& summary = trace.Summary();
    // The view would answer with a cancellation, so a question asked by mistake would also lose
    // the window.
    jvatest::MirrorAnswerView view(trace.Trace(), summary, JVAMirrorUndetermined);
    summary.MarkToothContact(4100, 100);
    win::MessageBoxRecorder boxes;
    TJVARecord* record = summary.RestoreMark(4096, 512);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(view.Questions, 0);
    EXPECT_TRUE(record->IsLimited(JVARightSide));
    EXPECT_FALSE(record->IsLimited(JVALeftSide));
    EXPECT_TRUE(summary.RightLimited());
    // The onset is an absolute frame of the recording, not an offset into the window: the burst
    // starts 128 frames after 4096.
    EXPECT_EQ(record->GetOnset(JVALeftSide), 4224);
    EXPECT_GT(summary.GetMeasurement(JVALeftSide, JVATotalIntegral), 0.0);
    // Windows that cannot be measured are not restored either.
    EXPECT_EQ(summary.RestoreMark(15800, 512), nullptr);
    // 500 is not a power of two. The window before it fails for another reason: 15800 + 512 =
    // 16312 lies past the end of the recording.
    EXPECT_EQ(summary.RestoreMark(4096, 500), nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(summary.NumberOfMarks(), 1);
}

// ---------------------------------------------------------------------------
// Tooth contacts

TEST_F(JVASummaryTest, ToothContactWarningAboveSeventyPercent) {
    struct Case {
        double left, right;
        bool warn;
        const char* leftText;
        const char* rightText;
    };
    // The limit is strict, so exactly 70.0 gives no warning, and one side above it is enough. The
    // text rounds to whole percent (70.5 becomes 71, 99.4 becomes 99) and shows at least 5 %,
    // which is why 3.0 and 0.0 both read 5 %.
    const Case cases[] = {
        {70.0, 12.0, false, "", ""},
        {71.3, 3.0, true, "Left side probability of 71%", "Right side probability of 5%"},
        {0.0, 70.5, true, "Left side probability of 5%", "Right side probability of 71%"},
        {99.6, 99.4, true, "Left side probability of 100%", "Right side probability of 99%"},
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_EQ(TJVASummaryDocument::ToothContactWarning(c.left, c.right, text), c.warn)
            << c.left;
        // Without a warning there is no text to examine.
        if (!c.warn)
            continue;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // beginning of the text without scanning the rest.
        EXPECT_EQ(text.rfind("You may have marked a tooth contact: \n", 0), 0u) << text;
        EXPECT_NE(text.find(c.leftText), std::string::npos) << text;
        EXPECT_NE(text.find(c.rightText), std::string::npos) << text;
        EXPECT_NE(text.find("Mark it anyway?"), std::string::npos) << text;
    }
}

// A short 500 Hz click of 8000 counts on the left joint while the teeth are
// still nearly together (0.3 mm): the network gives 74 %.
JVARecordingOptions ClickNearOcclusion(unsigned window) {
    JVARecordingOptions options;
    // The click begins 128 frames into the given window. For the window at 1024 that is frame
    // 1152, where a slope of 0.2 has opened the jaw by only about 230 counts.
    options.Bursts.push_back({11, window + 128, 60, 500.0, 8000.0});
    options.OpeningEnd = 16000;
    options.OpeningSlope = 0.2;
    return options;
}

TEST_F(JVASummaryTest, AClickNearOcclusionIsAskedAboutAsAToothContact) {
    JVATrace trace(MakeJVARecording(ClickNearOcclusion(1024)));
    TJVASummaryDocument& summary = trace.Summary();
    // Settles the mirror question beforehand, so that the boxes counted below come from the tooth
    // contact checks alone.
    summary.SetMirrorVibration(JVAMirrorNone);
    // Frames 1100 to 1119 lie inside the window, so the declared contact is a second reason to
    // ask, independent of the network's probability.
    summary.MarkToothContact(1100, 20);
    {
        win::MessageBoxRecorder boxes;
        boxes.QueueAnswer(IDNO);
        EXPECT_EQ(summary.MarkWindow(1024, 512), nullptr);
        // The percentage can still be read after the window was refused, although no record
        // remains.
        EXPECT_NEAR(summary.LastToothContactPercentage(JVALeftSide), 74.0, 0.5);
        ASSERT_EQ(boxes.Count(), 1u); // refused: the declared contact is not asked
        EXPECT_EQ(boxes.Boxes()[0].caption, "Tooth Contact Warning");
        EXPECT_NE(boxes.Boxes()[0].text.find("Left side probability of 74%"), std::string::npos);
        EXPECT_NE(boxes.Boxes()[0].text.find("Right side probability of 5%"), std::string::npos);
        EXPECT_EQ(summary.NumberOfMarks(), 0);
    }
    // Yes to the warning still asks about the declared contact.
    win::MessageBoxRecorder boxes;
    // One Yes for each question, in the order they come: first the probability, then the declared
    // contact.
    boxes.QueueAnswer(IDYES);
    boxes.QueueAnswer(IDYES);
    EXPECT_NE(summary.MarkWindow(1024, 512), nullptr);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, "You may have marked a tooth contact.\nMark it anyway?");

    // The same click far from occlusion, or in a quick scan, is not asked about.
    JVARecordingOptions far = ClickNearOcclusion(12288);
    // At frame 12416 a slope of 1.0 has opened the jaw by 12416 counts, against 230 in the case
    // that warns.
    far.OpeningSlope = 1.0;
    JVARecordingOptions quick = ClickNearOcclusion(1024);
    quick.QuickScan = true;
    for (const JVARecordingOptions& options : {far, quick}) {
        JVATrace other(MakeJVARecording(options));
        other.Summary().SetMirrorVibration(JVAMirrorNone);
        win::MessageBoxRecorder none;
        // Subtracting the 128 frames that ClickNearOcclusion added gives back the window start,
        // 12288 for one case and 1024 for the other.
        EXPECT_NE(other.Summary().MarkWindow(options.Bursts[0].Start - 128, 512), nullptr);
        EXPECT_EQ(none.Count(), 0u);
        // Exactly 0, not merely below the limit of 70.
        EXPECT_EQ(other.Summary().LastToothContactPercentage(JVALeftSide), 0.0);
    }
}

TEST_F(JVASummaryTest, AWindowOverADeclaredToothContactIsAskedAbout) {
    JVARecordingOptions options = ThreeTones();
    JVATrace trace(MakeJVARecording(options));
    TJVASummaryDocument& summary = trace.Summary();
    summary.SetMirrorVibration(JVAMirrorNone);
    // The contact covers frames 12200 to 12399 and reaches 112 frames into the window at 12288.
    // Partial overlap is enough for the question.
    TToothContactMarker* contact = summary.MarkToothContact(12200, 200);
    ASSERT_NE(contact, nullptr);
    // Contacts count downwards from -1, which keeps their numbers apart from those of the windows.
    EXPECT_EQ(contact->GetNumber(), -1);
    EXPECT_EQ(contact->GetLabel(), "TC");
    EXPECT_TRUE(summary.GetDirtyFlag());

    // The window starts 15 mm from occlusion: no probability warning, only
    // the declared contact's question, answered No.
    {
        win::MessageBoxRecorder boxes;
        boxes.QueueAnswer(IDNO);
        EXPECT_EQ(summary.MarkWindow(12288, 512), nullptr);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, "You may have marked a tooth contact.\nMark it anyway?");
        EXPECT_EQ(boxes.Boxes()[0].caption, "Tooth Contact Warning");
        EXPECT_EQ(summary.NumberOfMarks(), 0);
    }
    // Yes keeps it; a window beside the contact is not asked about it.
    win::MessageBoxRecorder boxes;
    ASSERT_NE(summary.MarkWindow(12288, 512), nullptr);
    EXPECT_EQ(boxes.Count(), 1u);
    boxes.Clear();
    ASSERT_NE(summary.MarkWindow(4096, 512), nullptr);
    // Other questions about this window are allowed; only the one about a declared contact must
    // not appear.
    for (const auto& box : boxes.Boxes())
        EXPECT_NE(box.text, "You may have marked a tooth contact.\nMark it anyway?");
}

TEST_F(JVASummaryTest, ToothContactsAreNumberedAndRemovedByOverlap) {
    JVATrace trace(MakeJVARecording({}));
    TJVASummaryDocument& summary = trace.Summary();
    summary.MarkToothContact(100, 50);
    summary.MarkToothContact(1000, 50);
    summary.MarkToothContact(2000, 50);
    ASSERT_EQ(summary.NumberOfToothContacts(), 3);
    EXPECT_EQ(summary.GetToothContact(2).GetNumber(), -3);
    // The indexes just outside either end of the three contacts. GetToothContact returns a marker
    // by value, so a bad index gives an empty marker with an impossible start instead of a null
    // pointer.
    for (short index : {short(-1), short(3)}) {
        const TToothContactMarker none = summary.GetToothContact(index);
        EXPECT_EQ(none.GetStart(), 0xFFFFFFFFu);
        EXPECT_EQ(none.GetLength(), 0u);
        EXPECT_EQ(none.GetNumber(), 0);
    }
    // A marker takes start and length, so the probe covers 1020 to 3019. It cuts into the contacts
    // at 1000 and 2000 and misses the one from 100 to 149.
    const TDataMarker probe(1020, 2000, 0);
    EXPECT_TRUE(summary.OverlapsToothContact(&probe));
    // Cleared so that the flag checked below can only come from the removal.
    summary.SetDirty(false);
    summary.UnMarkToothContact(&probe);
    ASSERT_EQ(summary.NumberOfToothContacts(), 1);
    EXPECT_EQ(summary.GetToothContact(0).GetStart(), 100u);
    EXPECT_TRUE(summary.GetDirtyFlag());
    EXPECT_FALSE(summary.OverlapsToothContact(&probe));
}

// ---------------------------------------------------------------------------
// Masks

TEST_F(JVASummaryTest, AMaskOverTwoMasksMergesThemAndRemeasuresEachWindowOnce) {
    // Every window holds two clipped frames, so each measurement asks once.
    JVARecordingOptions options;
    // One clipped range for each of the windows at 512, 1536 and 4096, so the number of boxes
    // counts the measurements.
    options.Clipped = {{700, 702}, {1700, 1702}, {4200, 4202}};
    JVATrace trace(MakeJVARecording(options));
    TJVASummaryDocument& summary = trace.Summary();
    summary.SetMirrorVibration(JVAMirrorNone); // clipped joints start together
    win::MessageBoxRecorder boxes;
    ASSERT_NE(summary.MarkWindow(512, 256), nullptr);
    ASSERT_NE(summary.MarkWindow(1536, 256), nullptr);
    ASSERT_NE(summary.MarkWindow(4096, 256), nullptr);
    summary.Mask(600, 100);
    summary.Mask(1500, 100);
    ASSERT_EQ(summary.NumberOfMasks(), 2);
    boxes.Clear(); // each mask remeasured the window under it

    // Covers 650 to 1549, which reaches into the masks at 600 to 699 and 1500 to 1599. The union
    // runs from 600 to 1600, hence the length of 1000.
    summary.Mask(650, 900); // overlaps both masks
    ASSERT_EQ(summary.NumberOfMasks(), 1);
    EXPECT_EQ(summary.GetMask(0)->GetStart(), 600u);
    EXPECT_EQ(summary.GetMask(0)->GetLength(), 1000u);
    EXPECT_EQ(summary.GetMask(0)->GetNumber(), 0);
    EXPECT_EQ(summary.GetMask(1), nullptr);
    // The first window's clipped frames 700 and 701 now lie under the mask and still raise the
    // question, so masking does not hide clipping. The window at 4096 is outside the union and is
    // not measured again.
    EXPECT_EQ(boxes.Count(), 2u); // the two windows under the union, once each
    // Remeasured windows go to the end of the list, so the untouched one at 4096 is now first, and
    // the labels follow the new positions.
    EXPECT_EQ(Starts(summary), (std::vector<unsigned>{4096, 512, 1536}));
    EXPECT_EQ(summary.GetMark(short(0))->GetLabel(), "1");

    // A sample outside every mask changes nothing, not even the dirty flag.
    summary.SetDirty(false);
    boxes.Clear();
    summary.UnMaskAt(3000);
    EXPECT_EQ(summary.NumberOfMasks(), 1);
    EXPECT_FALSE(summary.GetDirtyFlag());
    EXPECT_EQ(boxes.Count(), 0u);

    // Frame 700 was just outside the first mask but lies in the merged one. The whole mask goes,
    // not just the part that was added last, and both windows under it are measured again.
    summary.UnMaskAt(700);
    EXPECT_EQ(summary.NumberOfMasks(), 0);
    EXPECT_TRUE(summary.GetDirtyFlag());
    EXPECT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(summary.NumberOfMarks(), 3);
}

TEST_F(JVASummaryTest, UnMarkAllKeepsToothContactsAndClearsTheRest) {
    JVATrace trace(MakeJVARecording(jvatest::MirroredBurst()));
    TJVASummaryDocument& summary = trace.Summary();
    jvatest::MirrorAnswerView view(trace.Trace(), summary, JVAMirrorFromLeft);
    win::MessageBoxRecorder boxes;
    // The noise window at 8192 lies away from the burst.
    ASSERT_TRUE(summary.MeasureNoise(8192, 512));
    ASSERT_NE(summary.MarkWindow(4096, 512), nullptr);
    summary.Mask(100, 50);
    summary.MarkToothContact(12000, 100);
    summary.UnMarkAll();
    EXPECT_EQ(summary.NumberOfMarks(), 0);
    EXPECT_EQ(summary.NumberOfMasks(), 0);
    EXPECT_EQ(summary.GetNoiseRecord(), nullptr);
    // Back to undetermined, so the next window with close onsets asks again instead of using an
    // answer given for windows that are gone.
    EXPECT_EQ(summary.GetMirrorVibration(), JVAMirrorUndetermined);
    EXPECT_EQ(summary.NumberOfToothContacts(), 1);
    // The flag is cleared even though a tooth contact is still declared.
    EXPECT_FALSE(summary.GetDirtyFlag());
}

// ---------------------------------------------------------------------------
// Construction

TEST_F(JVASummaryTest, LabelsFollowTheCutoffAndTheRecording) {
    SetJVACutoffFrequency(250);
    JVATrace trace(MakeJVARecording({}));
    // The document is built by this first call to Summary, so it has to come before the cutoff
    // changes to 300. The labels and the cutoff keep the 250 in force at that moment.
    TJVASummaryDocument& summary = trace.Summary();
    SetJVACutoffFrequency(300);
    const std::vector<std::string> expected = {
        "Total Integral",  "Max. Opening",   "Integral <250Hz", "Integral >250Hz",
        ">250/<250 Ratio", "Peak Amplitude", "Peak Frequency",  "Med. Frequency",
        "Velocity",        "Distance to CO", "Lat. Deflection"};
    ASSERT_EQ(summary.NumberOfLabels(), static_cast<int>(expected.size()));
    for (short i = 0; i < summary.NumberOfLabels(); ++i)
        EXPECT_EQ(summary.GetLabel(i), expected[static_cast<std::size_t>(i)]);
    // Index 11 is one past the eleven labels here and gives null. In a quick scan the same index
    // has a label.
    EXPECT_EQ(summary.GetLabel(11), nullptr);
    EXPECT_EQ(summary.GetCutoffFrequency(), 250);
    EXPECT_EQ(summary.GetUpperFrequency(), 500);
    EXPECT_STREQ(summary.PropertyName(TJVASummaryDocument::kJVASummaryProperty), "JVA Summary");
    EXPECT_EQ(summary.FindProperty("JVA Summary"), TJVASummaryDocument::kJVASummaryProperty);

    JVARecordingOptions quick;
    // A quick scan renames the velocity as an estimate and adds the label for excursions.
    quick.QuickScan = true;
    quick.Channels = {1, 8, 11};
    auto recording = MakeJVARecording(quick);
    recording->LateralDeflection(-3);
    recording->LeftExcursion(9);
    JVATrace scan(std::move(recording));
    EXPECT_STREQ(scan.Summary().GetLabel(8), "Est. Velocity");
    EXPECT_STREQ(scan.Summary().GetLabel(11), "Excursions");
    // The entered deflection keeps its sign.
    EXPECT_EQ(scan.Summary().GetLateralDeflection(), -3.0);
}

TEST_F(JVASummaryTest, AnEnteredOpeningLargerThanTheMeasuredOneIsOffered) {
    JVARecordingOptions options;
    options.OpeningEnd = 8000;
    // 8000 frames at 2 counts per frame open the jaw to 16000 counts, the figure converted to
    // millimetres below.
    options.OpeningSlope = 2.0;
    auto recording = MakeJVARecording(options);
    const double mm = jvatest::MillimetresPerCount(*recording);
    // Rounds to the nearest whole millimetre, as the question shows it. The 20 mm added to it make
    // the entered value clearly the larger one.
    const int measured = static_cast<int>(std::floor(16000 * mm + 0.5));
    recording->MaximumOpening(static_cast<unsigned short>(measured + 20));
    for (int answer : {IDYES, IDNO}) {
        // A new recording for each answer, because the trace takes ownership of it.
        auto copy = MakeJVARecording(options);
        copy->MaximumOpening(static_cast<unsigned short>(measured + 20));
        JVATrace trace(std::move(copy));
        // The recorder must be in place before Summary is called, since the question is asked
        // while the document is being built.
        win::MessageBoxRecorder boxes;
        boxes.QueueAnswer(answer);
        TJVASummaryDocument& summary = trace.Summary();
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, "JVA Summary");
        EXPECT_NE(boxes.Boxes()[0].text.find("(" + std::to_string(measured + 20) +
                                             " mm) instead of the measured value (" +
                                             std::to_string(measured) + " mm)"),
                  std::string::npos)
            << boxes.Boxes()[0].text;
        // Yes takes the entered whole number. No keeps the measured value unrounded, hence the
        // comparison with a tolerance.
        if (answer == IDYES)
            EXPECT_EQ(summary.GetMaxOpening(), measured + 20);
        else
            EXPECT_NEAR(summary.GetMaxOpening(), 16000 * mm, 1e-9);
    }
}

// ---------------------------------------------------------------------------
// Recordings the summary cannot measure

struct BadInput {
    const char* name;
    JVARecordingOptions options;
    unsigned start, length;
    // Whether the window is kept. Missing or useless signals are still marked; a window that does
    // not fit the recording or has an unusable length is refused.
    bool marked;
};

// The first five cases have odd signals in a valid window; the rest have windows that cannot be
// measured. Each refused case breaks one rule, so a failure points to the check responsible.
std::vector<BadInput> BadInputs() {
    std::vector<BadInput> cases;
    JVARecordingOptions noJoints;
    // Neither joint channel, 8 or 11, is among these.
    noJoints.Channels = {1, 0, 3};
    noJoints.Vibration = false;
    cases.push_back({"NoVibrationChannels", noJoints, 1024, 512, true});
    JVARecordingOptions right;
    right.Channels = {1, 0, 3, 8};
    right.Bursts.push_back({8, 1100, 300, 250.0, 8000.0});
    cases.push_back({"OnlyTheRightJoint", right, 1024, 512, true});
    JVARecordingOptions left;
    left.Channels = {1, 0, 3, 11};
    left.Bursts.push_back({11, 1100, 300, 250.0, 8000.0});
    cases.push_back({"OnlyTheLeftJoint", left, 1024, 512, true});
    JVARecordingOptions clipped;
    // The range covers the whole recording, so no window can avoid clipped frames.
    clipped.Clipped = {{0, 16000}};
    cases.push_back({"ClippedThroughout", clipped, 1024, 512, true});
    JVARecordingOptions zeros;
    zeros.AllZero = true;
    cases.push_back({"AllZeros", zeros, 1024, 512, true});
    JVARecordingOptions shortOne;
    shortOne.Frames = 300;
    cases.push_back({"ShorterThanAWindow", shortOne, 0, 512, false});
    cases.push_back({"PastTheEnd", JVARecordingOptions{}, 15800, 512, false});
    cases.push_back({"NotAPowerOfTwo", JVARecordingOptions{}, 1024, 500, false});
    // 1 is a power of two as well, so this length needs its own lower limit to be refused.
    cases.push_back({"OneSample", JVARecordingOptions{}, 1024, 1, false});
    cases.push_back({"Empty", JVARecordingOptions{}, 1024, 0, false});
    JVARecordingOptions noFrames;
    noFrames.Frames = 0;
    // The length of 2 is a power of two, so what refuses this window is the recording having no
    // frames at all.
    cases.push_back({"NoFrames", noFrames, 0, 2, false});
    return cases;
}

void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

class BadInputTest : public JVASummaryTest, public ::testing::WithParamInterface<BadInput> {};

// Runs one unusual recording or window through marking, noise, onset search, masking and
// recalculation, and requires finite numbers after each stage. Silence and missing channels give
// zero sums, where an unguarded division would produce NaN.
TEST_P(BadInputTest, NeverCrashesNorGivesNaN) {
    const BadInput& c = GetParam();
    JVATrace trace(MakeJVARecording(c.options));
    TJVASummaryDocument& summary = trace.Summary();
    // Keeps the mirror question out of the way; here no view is present to answer it.
    summary.SetMirrorVibration(JVAMirrorNone);
    win::MessageBoxRecorder boxes; // every question answered Yes
    TJVARecord* record = summary.MarkWindow(c.start, c.length);
    EXPECT_EQ(record != nullptr, c.marked);
    if (!c.marked) {
        ASSERT_GE(boxes.Count(), 1u); // told why
        EXPECT_EQ(summary.NumberOfMarks(), 0);
        // Measuring noise accepts and refuses the same windows as marking does.
        EXPECT_FALSE(summary.MeasureNoise(c.start, c.length));
    } else {
        EXPECT_TRUE(summary.MeasureNoise(c.start, c.length));
    }
    // Checked after a refusal as well, when the averages are those of an empty list.
    ExpectFinite(summary);
    // The results are ignored. These calls are made with an end far beyond the recording, and on
    // channels some cases lack, to show that the searches stay within the data.
    summary.FindVibrationOnset(0, 100000, 11);
    summary.FindVibrationEnd(0, 100000, 8, 10);
    // Masks everything, so any window in the list is measured again with no signal left in it.
    summary.Mask(0, 100000);
    summary.RecalculateMeasurements();
    ExpectFinite(summary);
}

// The parameters are built when the tests are registered, before any fixture is set up. That is
// why BadInputs holds only options and the recordings are made in the test body.
INSTANTIATE_TEST_SUITE_P(Recordings, BadInputTest, ::testing::ValuesIn(BadInputs()),
                         [](const ::testing::TestParamInfo<BadInput>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
