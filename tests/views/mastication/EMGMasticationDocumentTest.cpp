// The EMG mastication analysis on analytic RMS traces: bursts of known
// level, length and position give their curve, onset, offset, peak, area
// and timing; a silent and a clipped muscle; the muscle order; the starting
// cycle and the most cycles averaged; the average's value at a time;
// accepting and rejecting with the notifications; the searches on the
// trace; bad input (no jaw analysis, no muscles, zero-length cycles, cycles
// past the trace); and the silent periods of a generated chewing recording.

#include "tests/views/mastication/AnalysisSpy.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/RMSTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/help/Help.h"
#include "platform/owl/DocView.h"
#include "platform/win/MessageBox.h"
#include "views/mastication/analysis/EMGMasticationDocument.h"
#include "views/mastication/analysis/MasticationDocument.h"
#include "views/mastication/analysis/RMSDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// At 1000 Hz one sample is one millisecond, so the positions here and the times expected below are
// the same numbers.
constexpr unsigned kFirstStart = 1000;
// Ten samples more than a cycle's length, which leaves a gap between neighbours that belongs to no
// cycle.
constexpr unsigned kCycleSpacing = 400;
constexpr unsigned kCycleLength = 390; // 39 steps of 10 samples at 1000 Hz
// This and the occlusion are offsets from the cycle's start, not positions in the recording.
constexpr unsigned kTurningPoint = 150;
constexpr unsigned kOcclusion = 300;

// Cycle numbers count from 1: cycle 1 starts at 1000, cycle 3 at 1000 + 2 * 400 = 1800.
unsigned StartOf(int number) {
    return kFirstStart + static_cast<unsigned>(number - 1) * kCycleSpacing;
}

// `count` cycles of 390 ms: opening 150 ms, closing 150 ms, 90 ms closed.
std::vector<TCycle> RegularCycles(int count) {
    std::vector<TCycle> cycles;
    for (int q = 1; q <= count; ++q) {
        const unsigned s = StartOf(q);
        // TCycle takes the occlusion before the turning point. End and terminal position coincide,
        // as these cycles stay closed until their end.
        cycles.emplace_back(s, s + kOcclusion, s + kTurningPoint, static_cast<short>(q),
                            s + kCycleLength, s + kCycleLength);
    }
    return cycles;
}

// The document pointers are null until Build runs, so a test that uses them calls it first. Build
// leaves the EMG analysis unlinked; Link connects it to the jaw analysis, and CalculateACC then
// makes the average.
class EMGMasticationTest : public ::testing::Test {
protected:
    // A 1000 Hz recording of the channels `numbers` resting at 30000, its
    // RMS trace (all 0 until a test fills it), a jaw analysis with `cycles`
    // regular cycles from cycle 1 on, and the EMG analysis on the trace.
    void Build(const std::vector<int>& numbers, int cycles = 3) {
        // Room for one more cycle and another 1000 samples: three cycles give 2200 + 1000 = 3200
        // frames, while the last cycle ends at 2190.
        const unsigned frames = StartOf(cycles + 1) + 1000;
        Recording.AttachData(
            rmstest::MakeSignalRecording(16, 1000, numbers, frames, [](int, unsigned) {
                return 30000;
            }).release());
        Recording.SetDirty(false);
        RMS = new TEMG_RMSDocument(&Recording);
        Jaw = new TMasticationDocument(&Recording);
        // Starting at cycle 1 with room for 20, the average takes in every regular cycle unless a
        // test narrows it.
        Jaw->StartingCycle(1);
        Jaw->MaxCycles(20);
        SetJawCycles(RegularCycles(cycles));
        EMG = new TEMGMasticationDocument(RMS);
        RMSSpy = new chewtest::AnalysisSpy(*RMS);
        EMGSpy = new chewtest::AnalysisSpy(*EMG);
    }

    // The mean times are derived from the cycles, so they are calculated again after the list is
    // replaced.
    void SetJawCycles(const std::vector<TCycle>& cycles) {
        Jaw->SetCycles(cycles);
        Jaw->CalculateTimes(true);
    }

    // One level serves as onset and offset threshold. The analysis takes its cycles from the jaw
    // analysis when it is linked, so tests that change the jaw analysis call this or SetEGNDoc
    // again before averaging.
    void Link(double thresholdMicrovolts) {
        EMG->RMSThreshold(thresholdMicrovolts);
        EMG->OffsetThreshold(thresholdMicrovolts);
        EMG->SetEGNDoc(Jaw);
    }

    // Fetched anew at each call, because a new time constant replaces the trace and a kept
    // reference would point at the old one.
    RawDataFile& Trace() { return *RMS->RMSData(); }
    // Microvolts per raw RMS count of channel `number`.
    double Factor(int number) {
        return Trace().gain_as_float(Trace().GetChannelOrder(number)) * 1600.0;
    }
    // The slot a channel number has in the trace. The searches and ComputeArea take this slot, not
    // the channel number and not the muscle's index.
    int Position(int number) { return Trace().GetChannelOrder(number); }

    // The numbers of the cycles that went into the average, in the order they were taken.
    std::vector<short> ACCNumbers() const {
        std::vector<short> numbers;
        for (const TCycle& c : EMG->ACCCycles()) {
            numbers.push_back(c.Number());
        }
        return numbers;
    }

    // Declared first and so destroyed last: a message box raised while the other members go away
    // is still recorded and not shown.
    win::MessageBoxRecorder Boxes;
    TDataDocument Recording;
    TEMG_RMSDocument* RMS = nullptr;
    TMasticationDocument* Jaw = nullptr;
    TEMGMasticationDocument* EMG = nullptr;
    chewtest::AnalysisSpy* RMSSpy = nullptr;
    chewtest::AnalysisSpy* EMGSpy = nullptr;
};

// The area above `t` of a curve that is `level` over points 10 .. 19 and 0
// elsewhere, in point steps: nine whole steps and the two triangles at the
// edges.
double BurstAreaInSteps(double level, double t) {
    // Each edge runs from 0 to `level` within one step. The part above `t` is a triangle of height
    // level - t and base (level - t) / level, and two halves make the second term. For level 1200
    // and t 250: 9 * 950 + 950 * 950 / 1200 = 8550 + 752.1 = 9302.1. It holds for 0 <= t <= level
    // with level above 0.
    return 9.0 * (level - t) + (level - t) * (level - t) / level;
}

TEST_F(EMGMasticationTest, BurstsOfKnownLevelAndPlaceGiveTheirCurveTimesAndAreas) {
    // Channel 1 is no muscle. The other four are taken in the order 8, 9, 4, 5, which are the
    // muscle indices 0 to 3 used below.
    Build({1, 4, 5, 8, 9});
    // Channel 8: a burst over 100 .. 199 ms of each cycle, 1000 counts in
    // cycle 1, 1200 in cycle 2, 1400 in cycle 3. Channel 9: 500 counts over
    // 320 .. 359 ms, after the contact at 300 ms. Channel 4 stays silent;
    // channel 5 is clipped at the converter's top all the time.
    for (int q = 1; q <= 3; ++q) {
        const unsigned s = StartOf(q);
        rmstest::FillTrace(Trace(), 8, s + 100, s + 200,
                           static_cast<unsigned short>(800 + 200 * q));
        rmstest::FillTrace(Trace(), 9, s + 320, s + 360, 500);
    }
    rmstest::FillTrace(Trace(), 5, 0, Trace().SampleCount(), 65535);
    const double f8 = Factor(8);
    // 250 counts lie well between silence and the weakest burst of 1000, so each burst is active
    // over its full width.
    const double threshold = 250.0 * f8;
    Link(threshold);
    // An assertion, since the muscle indices up to 3 are used from here on.
    ASSERT_EQ(EMG->NumberOfMuscles(), 4);
    EXPECT_EQ(EMG->MeanTimeToOcclusion(), 300.0);
    EXPECT_EQ(EMG->MeanOpeningTime(), 150.0);

    EMG->CalculateACC();
    ASSERT_TRUE(EMG->HasACC());
    EXPECT_EQ(EMG->NumberOfACCPoints(), 40);
    EXPECT_EQ(EMG->NumberOfACCCycles(), 3);
    EXPECT_EQ(EMG->MeanCycleLength(), 390);
    EXPECT_TRUE(EMG->IsDirty());
    EXPECT_GE(EMGSpy->Changes, 1);

    // Muscle 0 (channel 8): the 40 points lie 10 samples apart, so points
    // 10 .. 19 fall inside the burst.
    const TACC& burst = *EMG->GetACC(0);
    ASSERT_EQ(burst.NumberOfCycles(), 3);
    // The mean of 1000, 1200 and 1400 counts. Their sample deviation is the root of (40000 + 0 +
    // 40000) / 2, which is 200 counts.
    const double level = 1200.0 * f8;
    for (int j = 0; j < 40; ++j) {
        // Point 10 lies at 100 ms, the first sample of the burst, and point 19 at 190 ms. Point 20
        // at 200 ms is already outside, because the filled range leaves out its end.
        const bool inside = j >= 10 && j <= 19;
        EXPECT_NEAR(burst.Curve().Mean(j), inside ? level : 0.0, 1e-9) << "point " << j;
        EXPECT_NEAR(burst.Curve().SD(j), inside ? 200.0 * f8 : 0.0, 1e-9) << "point " << j;
    }
    EXPECT_NEAR(burst.Curve().Value(12, 0), 1000.0 * f8, 1e-9);
    EXPECT_NEAR(burst.Curve().Value(12, 2), 1400.0 * f8, 1e-9);
    // Times count from the start of the cycle. The onset is the first sample above the threshold
    // and the offset the last one, hence 199 and not 200.
    EXPECT_EQ(burst.OnsetTime().Mean(0), 100.0);
    EXPECT_EQ(burst.OffsetTime().Mean(0), 199.0);
    // The burst is flat, so many samples share the maximum; the first of them is the peak.
    EXPECT_EQ(burst.PeakTime().Mean(0), 100.0);
    // The closest value to half the peak before the step is its first sample.
    EXPECT_EQ(burst.HalfPeakTime().Mean(0), 0.0);
    EXPECT_EQ(burst.PeakToOcclusion().Mean(0), 200.0);
    // The peak stored for a single cycle is cut to whole microvolts, unlike PeakAmplitude() of the
    // analysis below, which keeps its fraction.
    EXPECT_EQ(burst.PeakAmplitude().Value(0, 1), static_cast<int>(1200 * f8));

    EXPECT_NEAR(EMG->PeakAmplitude(0), level, 1e-9);
    EXPECT_EQ(EMG->TimeToPeak(0), 100);
    // This gives 100 although the half peak times of the single cycles average 0 above; the two
    // figures are not interchangeable.
    EXPECT_EQ(EMG->TimeToHalfPeak(0), 100);
    EXPECT_EQ(EMG->PeakToOcclusionTime(0), 200);
    // The time from onset to offset divided by the number of points, in seconds: 99 / 40 = 2.475
    // ms, or 0.002475 s.
    const double dt = (199.0 - 100.0) / 40.0 * 0.001;
    EXPECT_NEAR(EMG->MeanArea(0), BurstAreaInSteps(level, threshold) * dt, 1e-9);
    // Ten points carry a deviation of 200 counts each, and the spread of the area is their sum
    // times the step.
    EXPECT_NEAR(EMG->SDArea(0), 10.0 * 200.0 * f8 * dt, 1e-9);
    EXPECT_NEAR(EMG->CV(0), EMG->SDArea(0) / EMG->MeanArea(0), 1e-12);
    // The area under the trace itself: 100 samples of 1000 counts.
    EXPECT_NEAR(EMG->ComputeArea(StartOf(1), StartOf(1) + kCycleLength, Position(8)),
                100 * 1000.0 * f8 / 1000.0, 1e-9);

    // Muscle 1 (channel 9): the peak comes 20 ms after the contact.
    EXPECT_EQ(EMG->TimeToPeak(1), 320);
    EXPECT_EQ(EMG->PeakToOcclusionTime(1), -20);
    EXPECT_EQ(EMG->GetACC(1)->OffsetTime().Mean(0), 359.0);

    // Muscle 2 (channel 4) never exceeds the threshold: onset, offset and
    // peak at the cycle start, no area.
    const TACC& silent = *EMG->GetACC(2);
    EXPECT_EQ(silent.OnsetTime().Mean(0), 0.0);
    EXPECT_EQ(silent.OffsetTime().Mean(0), 0.0);
    EXPECT_EQ(silent.PeakTime().Mean(0), 0.0);
    EXPECT_EQ(EMG->PeakAmplitude(2), 0.0);
    EXPECT_EQ(EMG->TimeToPeak(2), 0);
    // Mean area and spread are both 0, and the coefficient of variation has to be 0 as well
    // instead of the NaN of 0 / 0.
    EXPECT_EQ(EMG->MeanArea(2), 0.0);
    EXPECT_EQ(EMG->CV(2), 0.0);

    // Muscle 3 (channel 5) is clipped: active from start to end, peak at
    // the start, every point at the top.
    const TACC& clipped = *EMG->GetACC(3);
    const double top = 65535.0 * Factor(5);
    // The signal does not fall below the threshold within the cycle, so the offset is the cycle's
    // end at 390 ms.
    EXPECT_EQ(clipped.OffsetTime().Mean(0), 390.0);
    EXPECT_EQ(EMG->TimeToPeak(3), 0);
    EXPECT_NEAR(EMG->PeakAmplitude(3), top, 1e-6);
    // All 40 points lie at the top, so there are 39 whole steps and no triangles at the edges. The
    // active time is the full 390 ms, again divided by 40.
    EXPECT_NEAR(EMG->MeanArea(3), 39.0 * (top - threshold) * 390.0 / 40.0 * 0.001, 1e-6);
    EXPECT_EQ(EMG->CV(3), 0.0);

    // A last pass over all muscles, the silent and the clipped one included, so that a division by
    // zero in any of these figures shows up as infinity or NaN.
    for (int i = 0; i < EMG->NumberOfMuscles(); ++i) {
        EXPECT_TRUE(std::isfinite(EMG->MeanArea(i)) && std::isfinite(EMG->SDArea(i)) &&
                    std::isfinite(EMG->CV(i)))
            << "muscle " << i;
    }
}

TEST_F(EMGMasticationTest, AMeanCurveBelowTheThresholdHasNoAreaAndNoSpread) {
    Build({8});
    for (int q = 1; q <= 3; ++q) {
        rmstest::FillTrace(Trace(), 8, StartOf(q) + 50, StartOf(q) + 250,
                           static_cast<unsigned short>(100 * q));
    }
    // The mean of 100, 200 and 300 counts is 200, far below this threshold of 1000. The peak is
    // still reported, but nothing lies above the threshold to make an area.
    Link(1000.0 * Factor(8));
    EMG->CalculateACC();
    ASSERT_TRUE(EMG->HasACC());
    EXPECT_NEAR(EMG->PeakAmplitude(0), 200.0 * Factor(8), 1e-9);
    EXPECT_EQ(EMG->MeanArea(0), 0.0);
    EXPECT_EQ(EMG->CV(0), 0.0);
}

TEST_F(EMGMasticationTest, MusclesAreTakenInTheirFixedOrderAsFarAsTheTraceHoldsThem) {
    // `channels` lists the recording's slots in order, `muscles` the channel numbers expected at
    // muscle index 0, 1 and so on.
    struct Case {
        std::string name;
        std::vector<int> channels;
        std::vector<int> muscles;
    };
    // The expected order is 8, 9, 4, 5, 6, 7, 10, 11 whatever the order of the slots; channels 0,
    // 1 and 3 are left out, and absent channels close up without leaving a hole.
    const Case cases[] = {
        {"all eight", {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {8, 9, 4, 5, 6, 7, 10, 11}},
        {"without 8 and 9", {0, 1, 3, 4, 5, 6, 7}, {4, 5, 6, 7}},
        {"reversed slots", {11, 10, 9}, {9, 10, 11}},
        {"one muscle", {1, 6}, {6}},
        {"jaw only", {0, 1, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDataDocument recording;
        recording.AttachData(
            rmstest::MakeSignalRecording(16, 1000, c.channels, 100, [](int, unsigned) {
                return 100;
            }).release());
        auto* rms = new TEMG_RMSDocument(&recording);
        auto* doc = new TEMGMasticationDocument(rms);
        EXPECT_EQ(doc->NumberOfChannels(), static_cast<int>(c.channels.size()));
        ASSERT_EQ(doc->NumberOfMuscles(), static_cast<int>(c.muscles.size()));
        for (int i = 0; i < doc->NumberOfMuscles(); ++i) {
            const int number = c.muscles[static_cast<std::size_t>(i)];
            EXPECT_EQ(doc->ChannelNumber(i), number);
            // ChannelNumber is the recording's number, ChannelIndex the slot in the RMS trace;
            // with reversed slots the two run in opposite directions.
            EXPECT_EQ(doc->ChannelIndex(i), rms->RMSData()->GetChannelOrder(number));
            EXPECT_EQ(std::string(doc->ChannelLabel(i)), "CH" + std::to_string(number));
        }
        // Indices outside the muscles are answered, not refused: -1 for the number and an empty
        // string, not a null pointer, for the label.
        EXPECT_EQ(doc->ChannelNumber(doc->NumberOfMuscles()), -1);
        EXPECT_STREQ(doc->ChannelLabel(-1), "");
    }
}

TEST_F(EMGMasticationTest, AveragingStartsAtTheStartingCycleAndStopsAtMaxCycles) {
    // `starting`, `rejected` and `used` hold cycle numbers counted from 1.
    struct Case {
        std::string name;
        int starting;
        int maxCycles;
        std::vector<int> rejected;
        std::vector<short> used;
    };
    // A rejected cycle does not use up one of the places: from cycle 3 with 4 and 6 rejected and
    // room for five, the average takes 3, 5, 7, 8 and 9. An empty `used` means that no average
    // exists at all.
    const Case cases[] = {
        {"all", 1, 20, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"from 2, at most 10", 2, 10, {}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"a rejected first cycle is passed over", 2, 10, {1}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"rejected cycles are skipped", 3, 5, {4, 6}, {3, 5, 7, 8, 9}},
        {"fewer left than allowed", 14, 10, {15}, {14, 16}},
        {"starting past the list", 20, 10, {}, {}},
        {"no cycle allowed", 1, 0, {}, {}},
    };
    Build({8}, 16);
    for (int q = 1; q <= 16; ++q) {
        rmstest::FillTrace(Trace(), 8, StartOf(q) + 100, StartOf(q) + 200, 1000);
    }
    // The cases share one set of documents. The case that starts past the list follows one that
    // had an average, so CalculateACC has to drop the earlier average even when it cannot make a
    // new one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Jaw->StartingCycle(c.starting);
        Jaw->MaxCycles(c.maxCycles);
        // Linked again for each case, after the starting cycle and the limit were set on the jaw
        // analysis, as the EMG analysis takes them from there.
        Link(100.0);
        // A copy: the marks below take effect once SetCycles hands the list back.
        std::vector<TCycle> cycles = EMG->Cycles();
        for (int q : c.rejected) {
            cycles[static_cast<std::size_t>(q - 1)].SetRejected(1);
        }
        EMG->SetCycles(cycles);
        EMG->CalculateACC();
        EXPECT_EQ(ACCNumbers(), c.used);
        EXPECT_EQ(EMG->HasACC(), !c.used.empty());
        if (EMG->HasACC()) {
            EXPECT_EQ(EMG->GetACC(0)->NumberOfCycles(), static_cast<int>(c.used.size()));
        }
        EXPECT_EQ(EMG->MaxCycles(), c.maxCycles);
    }
}

TEST_F(EMGMasticationTest, TheAverageAtATimeInterpolatesBetweenPointsUpToTheLast) {
    Build({8, 9});
    for (int q = 1; q <= 3; ++q) {
        rmstest::FillTrace(Trace(), 8, StartOf(q) + 100, StartOf(q) + 200, 1000);
    }
    // Eight places for two muscles. Filling them with -1 before a call shows which places it
    // wrote.
    double out[8];
    // No average yet: zeros for every muscle.
    std::fill(std::begin(out), std::end(out), -1.0);
    EMG->GetACCValues(100.0, out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], -1.0);

    Link(100.0);
    EMG->CalculateACC();
    ASSERT_TRUE(EMG->HasACC());
    const double level = 1000.0 * Factor(8);
    // At 95 ms the value lies halfway between point 9, which is 0, and point 10 at the full level.
    // At 197.5 ms it lies three quarters of the way from point 19 down to point 20, which leaves a
    // quarter. The range includes 0 and leaves out 390; outside it, and for NaN, the array stays
    // as it was.
    struct Case {
        double timeMs;
        bool written;
        double muscle0;
    };
    // Points lie 10 ms apart (390 ms / 39).
    const Case cases[] = {
        {0.0, true, 0.0},     {95.0, true, level / 2},  {100.0, true, level},
        {190.0, true, level}, {197.5, true, level / 4}, {389.9, true, 0.0},
        {390.0, false, 0.0},  {1000.0, false, 0.0},     {-1.0, false, 0.0},
        {NAN, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.timeMs) + " ms");
        std::fill(std::begin(out), std::end(out), -1.0);
        EMG->GetACCValues(c.timeMs, out);
        if (c.written) {
            EXPECT_NEAR(out[0], c.muscle0, 1e-9);
            EXPECT_EQ(out[1], 0.0);
        } else {
            EXPECT_EQ(out[0], -1.0);
            EXPECT_EQ(out[1], -1.0);
        }
        // The third place is never written, as there are two muscles.
        EXPECT_EQ(out[2], -1.0);
    }
}

TEST_F(EMGMasticationTest, AReacceptedCycleStaysAcceptedWhenTheRejectionsAreAppliedAgain) {
    Build({8});
    Link(100.0);
    // Choosing a cycle on the EMG analysis is passed on to the RMS document too, so the views of
    // both follow.
    EMG->CurrentCycle(EMG->GetCycle(2));
    ASSERT_EQ(RMSSpy->CurrentCycles.size(), 1u);
    EXPECT_EQ(RMSSpy->CurrentCycles[0].Number(), 2);
    EXPECT_EQ(EMGSpy->CurrentCycles.size(), 1u);

    EMG->ToggleCurrentCycle();
    EXPECT_EQ(EMG->GetCycle(2).Valid(), 0);
    EXPECT_EQ(EMG->GetCycle(2).Rejected(), 1);
    ASSERT_EQ(EMGSpy->ToggledCycles.size(), 1u);
    // The notification carries the cycle after the change, already marked invalid.
    EXPECT_EQ(EMGSpy->ToggledCycles[0].Valid(), 0);
    EXPECT_EQ(RMSSpy->ToggledCycles.size(), 1u);

    // Toggling back sets both flags. Clearing the rejection of a TCycle alone would leave it
    // invalid and out of the average.
    EMG->ToggleCurrentCycle();
    EXPECT_EQ(EMG->GetCycle(2).Valid(), 1);
    EXPECT_EQ(EMG->GetCycle(2).Rejected(), 0);
    // The current cycle is kept apart from the list and has to be updated along with it.
    EXPECT_EQ(EMG->CurrentCycle().Valid(), 1);
    EMG->CalculateACC();
    EXPECT_EQ(ACCNumbers(), (std::vector<short>{1, 2, 3}));

    const int changes = EMGSpy->Changes;
    // One notification, and cycle 2 stays in: its rejection was withdrawn, so there is nothing to
    // apply to it.
    EMG->ApplyRejectedCycles();
    EXPECT_EQ(EMGSpy->Changes, changes + 1);
    EXPECT_EQ(EMG->GetCycle(2).Valid(), 1);
    EMG->CalculateACC();
    EXPECT_EQ(ACCNumbers(), (std::vector<short>{1, 2, 3}));

    // A cycle rejected and not accepted again stays rejected.
    EMG->CurrentCycle(EMG->GetCycle(3));
    EMG->ToggleCurrentCycle();
    EMG->ApplyRejectedCycles();
    EMG->CalculateACC();
    EXPECT_EQ(ACCNumbers(), (std::vector<short>{1, 2}));
    // The analysis was not marked as saved, so none of these changes asked a question.
    EXPECT_TRUE(Boxes.Boxes().empty());
}

TEST_F(EMGMasticationTest, TogglingAnUnlistedCycleChangesNothing) {
    Build({8});
    Link(100.0);
    const std::vector<TCycle> before = EMG->Cycles();
    EMG->ToggleCurrentCycle(); // the empty cycle
    // Number 99 is not in the list of three, although the cycle itself is well formed.
    EMG->CurrentCycle(TCycle(1, 3, 2, 99, 4, 4));
    EMG->ToggleCurrentCycle();
    EXPECT_TRUE(EMGSpy->ToggledCycles.empty());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(EMG->Cycles()[i].Valid(), before[i].Valid());
        EXPECT_EQ(EMG->Cycles()[i].Rejected(), before[i].Rejected());
    }
    // Cycles are looked up by number, here 1 to 3; numbers outside give the empty cycle. The
    // averaged list is empty too, since no average was calculated.
    EXPECT_TRUE(EMG->GetCycle(0).IsEmpty());
    EXPECT_TRUE(EMG->GetCycle(4).IsEmpty());
    EXPECT_TRUE(EMG->GetACCCycle(1).IsEmpty());
    // Sample 1410 lies in cycle 2. Sample 1395 falls into the gap between the end of cycle 1 at
    // 1390 and the start of cycle 2 at 1400.
    EXPECT_EQ(EMG->FindCycle(StartOf(2) + 10).Number(), 2);
    EXPECT_TRUE(EMG->FindCycle(StartOf(2) - 5).IsEmpty());
}

TEST_F(EMGMasticationTest, ChangingAStoredAnalysisAsksFirstAndDropsItsAverage) {
    Build({8});
    for (int q = 1; q <= 3; ++q) {
        rmstest::FillTrace(Trace(), 8, StartOf(q) + 100, StartOf(q) + 200, 1000);
    }
    Link(100.0);
    EMG->CalculateACC();
    ASSERT_TRUE(EMG->HasACC());
    EMG->SetSaved(true);

    // The answer has to be queued before the call, which asks its question while it runs.
    Boxes.QueueAnswer(IDYES);
    EMG->ApplyRejectedCycles();
    ASSERT_EQ(Boxes.Boxes().size(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].text, "Would you like to create a new summary?");
    EXPECT_FALSE(EMG->IsSaved());
    EXPECT_FALSE(EMG->HasACC());

    EMG->SetSaved(true);
    EMG->CurrentCycle(EMG->GetCycle(1));
    // Toggling a saved analysis asks as well. With the answer No the cycle is still rejected.
    Boxes.QueueAnswer(IDNO);
    EMG->ToggleCurrentCycle();
    EXPECT_EQ(Boxes.Boxes().size(), 2u);
    EXPECT_EQ(EMG->GetCycle(1).Rejected(), 1);
}

TEST_F(EMGMasticationTest, TheSearchesStayInsideTheTrace) {
    Build({4, 8});
    const unsigned s = StartOf(1);
    // Channel 8: a ramp up to 900 at s + 90 and back down.
    for (unsigned k = 0; k < 180; ++k) {
        // The ramp gains 10 counts a sample, reaches 900 at k = 90 and falls the same way, so a
        // sample's value tells its place.
        const auto value = static_cast<unsigned short>(k <= 90 ? 10 * k : 10 * (180 - k));
        rmstest::FillTrace(Trace(), 8, s + k, s + k + 1, value);
    }
    const int p = Position(8);
    const double f = Factor(8);
    Link(0.0);

    // Filled by muscle index: 0 is channel 8 and 1 is channel 4, whatever their slots in the
    // trace.
    unsigned crossings[8] = {};
    EMG->FindThresholdCrossings(s, s + 400, 455.0 * f, crossings);
    EXPECT_EQ(crossings[0], s + 46); // 460 > 455
    EXPECT_EQ(crossings[1], s);      // channel 4: nothing, the start
    // Bounds in reverse order search backwards. On the way down k = 134 holds 10 * 46 = 460, the
    // first value above 455 met from the right.
    EMG->FindThresholdCrossings(s + 400, s, 455.0 * f, crossings);
    EXPECT_EQ(crossings[0], s + 134);
    EXPECT_EQ(crossings[1], s); // backwards: the end of the search

    unsigned short max = 0;
    // `max` goes in as the value to beat and comes out as the peak found. When no sample exceeds
    // it, the start of the range is returned.
    EXPECT_EQ(EMG->FindPeak(s, s + 400, p, max), s + 90);
    EXPECT_EQ(max, 900);
    max = 950; // nothing above a running maximum of 950
    EXPECT_EQ(EMG->FindPeak(s, s + 400, p, max), s);
    // Sample 45 holds 450 and sample 46 holds 460; 453 is 3 away from the one and 7 from the
    // other. The next line shows that an empty range gives its start.
    EXPECT_EQ(EMG->FindClosestValue(s, s + 90, p, 453), s + 45);
    EXPECT_EQ(EMG->FindClosestValue(s + 20, s + 20, p, 453), s + 20);
    EXPECT_EQ(EMG->ToMicrovolts(p, 900), static_cast<int>(900 * f));
    EXPECT_EQ(EMG->ToMicrovolts(-1, 900), 0);
    EXPECT_DOUBLE_EQ(EMG->SamplesToMilliseconds(s, s + 250), 250.0);

    // Ranges past the trace's end and positions outside its channels read
    // nothing.
    const unsigned frames = Trace().SampleCount();
    max = 0;
    // The range is cut at the end of the trace. The samples there are 0 and do not exceed the
    // maximum of 0, so the start comes back.
    EXPECT_EQ(EMG->FindPeak(frames - 10, frames + 100000, p, max), frames - 10);
    EXPECT_EQ(EMG->ComputeArea(frames - 10, frames + 100000, p), 0.0);
    EXPECT_EQ(EMG->ComputeArea(s, s + 400, 7), 0.0);
    // The start beyond the end is drawn back to the last sample, from which the search runs
    // backwards.
    EMG->FindThresholdCrossings(frames + 500, frames - 5, -1.0, crossings);
    EXPECT_EQ(crossings[0], frames - 1); // every sample exceeds a negative threshold

    // A new time constant replaces the trace; the searches read the new one.
    RMS->ChangeTimeConstant(50);
    EXPECT_EQ(EMG->GetRMSData(), RMS->RMSData());
    rmstest::FillTrace(Trace(), 8, s + 10, s + 11, 700);
    max = 0;
    // The old trace would have given the ramp's 900 at s + 90.
    EXPECT_EQ(EMG->FindPeak(s, s + 400, p, max), s + 10);
    EXPECT_EQ(max, 700);
}

TEST_F(EMGMasticationTest, WithoutAJawAnalysisOrMusclesThereIsNoAverageAndNoCrash) {
    Build({8});
    // Not linked yet. The views are still notified, so they can show that there is no average.
    EMG->CalculateACC();
    EXPECT_FALSE(EMG->HasACC());
    EXPECT_GE(EMGSpy->Changes, 1);
    EXPECT_EQ(EMG->NumberOfACCCycles(), 0);

    TDataDocument jawOnly;
    jawOnly.AttachData(rmstest::MakeSignalRecording(16, 1000, {0, 1, 3}, 3000, [](int, unsigned) {
                           return 100;
                       }).release());
    auto* rms = new TEMG_RMSDocument(&jawOnly);
    auto* jaw = new TMasticationDocument(&jawOnly);
    jaw->SetCycles(RegularCycles(3));
    auto* doc = new TEMGMasticationDocument(rms);
    doc->SetEGNDoc(jaw);
    doc->CalculateACC();
    EXPECT_FALSE(doc->HasACC());
    // The marker has to survive: with muscles and no average zeros are written, but with no
    // muscles not even that.
    double out[8] = {-1.0, -1.0};
    doc->GetACCValues(10.0, out);
    EXPECT_EQ(out[0], -1.0); // no muscle: nothing to write

    // A recording without a sample rate: no times, no areas, no average.
    TDataDocument noRate;
    noRate.AttachData(rmstest::MakeSignalRecording(16, 0, {8}, 3000, [](int, unsigned) {
                          return 100;
                      }).release());
    auto* rmsNoRate = new TEMG_RMSDocument(&noRate);
    // The trace is active, so the area of 0 below comes from the missing rate and not from
    // silence.
    rmstest::FillTrace(*rmsNoRate->RMSData(), 8, 0, 3000, 500);
    auto* jawNoRate = new TMasticationDocument(&noRate);
    jawNoRate->SetCycles(RegularCycles(3));
    auto* docNoRate = new TEMGMasticationDocument(rmsNoRate);
    docNoRate->SetEGNDoc(jawNoRate);
    docNoRate->CalculateACC();
    EXPECT_FALSE(docNoRate->HasACC());
    // A rate of 0 gives 0 ms, not a division by zero.
    EXPECT_EQ(docNoRate->SamplesToMilliseconds(0, 1000), 0.0);
    EXPECT_EQ(docNoRate->ComputeArea(0, 1000, 0), 0.0);

    // An analysis on no RMS document at all.
    TEMGMasticationDocument orphan(nullptr);
    // The jaw analysis brings cycles along, so what is missing here is the trace alone.
    orphan.SetEGNDoc(jaw);
    orphan.CalculateACC();
    EXPECT_FALSE(orphan.HasACC());
    EXPECT_EQ(orphan.NumberOfMuscles(), 0);
}

TEST_F(EMGMasticationTest, ZeroLengthCyclesAndCyclesPastTheTraceGiveFiniteFigures) {
    Build({8});
    const unsigned frames = Trace().SampleCount();
    // Start, contact, turning point and end fall on one sample, so the cycles have no length to
    // divide by.
    std::vector<TCycle> cycles = {TCycle(1000, 1000, 1000, 1, 1000, 1000),
                                  TCycle(1200, 1200, 1200, 2, 1200, 1200)};
    SetJawCycles(cycles);
    // The trace is active around both cycles; the zeros below follow from the length, not from a
    // silent signal.
    rmstest::FillTrace(Trace(), 8, 990, 1210, 1000);
    Link(10.0);
    EMG->CalculateACC();
    ASSERT_TRUE(EMG->HasACC());
    EXPECT_EQ(EMG->MeanCycleLength(), 0);
    EXPECT_EQ(EMG->TimeToPeak(0), 0);
    EXPECT_EQ(EMG->MeanArea(0), 0.0);
    EXPECT_EQ(EMG->CV(0), 0.0);
    double out[8] = {-1.0};
    // With a mean length of 0 even the time 0 lies outside the average, and the array is left
    // alone.
    EMG->GetACCValues(0.0, out);
    EXPECT_EQ(out[0], -1.0);

    // The first cycle lies wholly past the trace, the second starts 100 samples before its end and
    // runs over it. Both keep their nominal length of 390.
    SetJawCycles({TCycle(frames + 100, frames + 400, frames + 250, 1, frames + 490, frames + 490),
                  TCycle(frames - 100, frames + 200, frames + 50, 2, frames + 290, frames + 290)});
    EMG->SetEGNDoc(Jaw);
    EMG->CalculateACC();
    ASSERT_TRUE(EMG->HasACC());
    EXPECT_EQ(EMG->MeanCycleLength(), 390);
    for (int j = 0; j < 40; ++j) {
        EXPECT_TRUE(std::isfinite(EMG->GetACC(0)->Curve().Mean(j)));
    }
    EXPECT_TRUE(std::isfinite(EMG->CV(0)));
}

TEST_F(EMGMasticationTest, ItIsAnRMSAnalysisNamedEMGMasticationThatTakesTheJawsSide) {
    Build({8});
    // Set before linking, which is when the EMG analysis takes over the side.
    Jaw->LeftSide(true);
    Link(0.0);
    EXPECT_TRUE(EMG->LeftSide());
    EXPECT_EQ(EMG->GetEGNDoc(), Jaw);
    EXPECT_EQ(EMG->GetRMSDocument(), RMS);
    EXPECT_EQ(EMG->GetRMSData(), RMS->RMSData());
    EXPECT_EQ(EMG->NumberOfCycles(), 3);
    EXPECT_EQ(EMG->PropertyCount(), 12);
    // The analysis's own property is the last, after the eleven it shares with its base. The
    // search wants the whole name, so "Mastication" gives 0, which means not found, and a number
    // past the last gives a null name.
    EXPECT_EQ(EMG->FindProperty("EMG Mastication"), 12);
    EXPECT_EQ(EMG->FindProperty("Mastication"), 0);
    EXPECT_STREQ(EMG->PropertyName(12), "EMG Mastication");
    EXPECT_EQ(EMG->PropertyFlags(12), 1);
    EXPECT_EQ(EMG->PropertyName(13), nullptr);
    EXPECT_STREQ(EMG->PropertyName(11), "Description");
    EXPECT_FALSE(EMG->IsOpen());
    EXPECT_FALSE(EMG->Mark(0, 100));

    // The help path is shared by the whole program, so it is put back right after the call and
    // before the assertion, which may leave the test early.
    const std::string previous = ChewHelpPath();
    ChewHelpPath("/opt/calyra/help/mastication.chm");
    HelpRecorder recorder;
    EMG->Help(4031);
    ChewHelpPath(previous);
    const std::vector<HelpRequest> requests = recorder.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].File, "/opt/calyra/help/mastication.chm");
    EXPECT_EQ(requests[0].Data, 4031u);

    // Unlinking empties the cycles.
    EMG->SetEGNDoc(nullptr);
    EXPECT_EQ(EMG->NumberOfCycles(), 0);
}

TEST(EMGMasticationSilentPeriods, EachAveragedCycleWithASilenceAtContactHasOne) {
    win::MessageBoxRecorder boxes;
    chewrec::ChewingOptions options;
    options.emg = true;
    chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(options);
    // The cycles the generator planned, kept as the reference for the periods found. The recording
    // itself goes over to the document two lines down.
    const std::vector<chewrec::GeneratedCycle> generated = chewing.cycles;
    TDataDocument recording;
    recording.AttachData(chewing.recording.release());
    auto* jaw = new TMasticationDocument(&recording);
    jaw->StartingCycle(1);
    jaw->MaxCycles(20);
    jaw->Analyze();
    // Asserted because the number 12 is used below to leave out the last cycle.
    ASSERT_EQ(jaw->NumberOfCycles(), 12);
    auto* rms = new TEMG_RMSDocument(&recording);
    auto* doc = new TEMGMasticationDocument(rms);
    doc->RMSThreshold(20.0);
    doc->OffsetThreshold(20.0);
    doc->SetEGNDoc(jaw);
    doc->CalculateACC();
    ASSERT_TRUE(doc->HasACC());
    ASSERT_EQ(doc->NumberOfMuscles(), 8);

    // The last cycle's silence runs to the end of its range and does not count.
    std::vector<short> withSilence;
    // Built from the cycles that were averaged, not from the generated ones, since silent periods
    // are expected for averaged cycles.
    for (const TCycle& c : doc->ACCCycles()) {
        if (c.Number() != 12) {
            withSilence.push_back(c.Number());
        }
    }
    // Equal counts are asserted so that the loop cannot index past the end of `withSilence`.
    ASSERT_EQ(doc->NumberOfSilentPeriods(), static_cast<int>(withSilence.size()));
    for (int i = 0; i < doc->NumberOfSilentPeriods(); ++i) {
        const SilentPeriod p = doc->GetSilentPeriod(i);
        EXPECT_EQ(p.Cycle, withSilence[static_cast<std::size_t>(i)]);
        // Cycle numbers count from 1, the generator's list from 0.
        const chewrec::GeneratedCycle& g = generated[static_cast<std::size_t>(p.Cycle - 1)];
        // The silence has to span the contact: it starts less than 40 samples before it and ends
        // between 30 and 60 samples after it.
        EXPECT_LT(p.Start, g.occlusionStart);
        EXPECT_GT(p.Start, g.occlusionStart - 40);
        EXPECT_GT(p.End, g.occlusionStart + 30);
        EXPECT_LT(p.End, g.occlusionStart + 60);
        EXPECT_EQ(p.Channel, 4);
    }
}

} // namespace
