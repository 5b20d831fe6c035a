// Chewing-cycle detection on generated chewing recordings.

#include "tests/views/mastication/ChewingRecording.h"

#include "views/mastication/analysis/CycleDetection.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The generator itself: cycles where it says they are, closed between them,
// open by the stated height at the turning point.
TEST(ChewingRecording, CyclesLieWhereTheGeneratorSaysInTheSamples) {
    chewrec::ChewingOptions options;
    options.outlierCycle = 5;
    const chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(options);
    RawDataFile& recording = *chewing.recording;
    ASSERT_EQ(chewing.cycles.size(), 12u);
    ASSERT_GT(chewing.countsPerMm, 0.0);
    const int channels = recording.NumberOfChannels();
    const int vertical = recording.GetChannelOrder(1);
    auto at = [&](double frame) {
        return static_cast<int>(
            recording[static_cast<unsigned>(std::lround(frame)) * channels + vertical]);
    };
    EXPECT_EQ(recording.GetMinimum(1), chewing.closedLevel);
    for (const chewrec::GeneratedCycle& c : chewing.cycles) {
        EXPECT_EQ(at(c.start - 2), chewing.closedLevel);
        EXPECT_NEAR(at(c.turningPoint), chewing.closedLevel + c.openingMm * chewing.countsPerMm,
                    2.0);
        EXPECT_EQ(at(c.occlusionStart + 2), chewing.closedLevel);
    }
    const chewrec::GeneratedCycle& outlier = chewing.cycles[4];
    EXPECT_TRUE(outlier.outlier);
    EXPECT_GT(outlier.turningPoint - outlier.start,
              2.5 * (chewing.cycles[3].turningPoint - chewing.cycles[3].start));
}

TEST(ChewingRecording, LengthInMinutesAndChannelSets) {
    chewrec::ChewingOptions options;
    options.cycles = chewrec::CyclesForMinutes(options, 1.0);
    options.sixteenChannels = true;
    const chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(options);
    EXPECT_EQ(chewing.recording->NumberOfChannels(), 16);
    EXPECT_NEAR(chewing.recording->SampleCount(), 60000.0, 1000.0);

    chewrec::ChewingOptions missing;
    missing.jawChannels = {1, 3};
    EXPECT_FALSE(chewrec::MakeChewingRecording(missing).recording->ChannelPresent(0));

    chewrec::ChewingOptions zeros;
    zeros.allZeros = true;
    const chewrec::ChewingRecording flat = chewrec::MakeChewingRecording(zeros);
    EXPECT_EQ(flat.recording->GetMaximum(1), 0);
    EXPECT_TRUE(flat.cycles.empty());

    chewrec::ChewingOptions clipped;
    clipped.clipped = true;
    const chewrec::ChewingRecording cut = chewrec::MakeChewingRecording(clipped);
    EXPECT_EQ(cut.recording->GetMaximum(1), cut.recording->MaximumValue());
}

// Found cycles against the generated ones: the start a little after the
// true start (where the jaw is the occlusal threshold up), the turning
// point at the top, the occlusion start a little before contact, all
// within 15 ms and a frame (the slow outlier reaches the threshold last);
// each cycle ends where the next begins.
void ExpectCyclesMatch(const chewrec::ChewingRecording& chewing,
                       const std::vector<TCycle>& cycles) {
    ASSERT_EQ(cycles.size(), chewing.cycles.size());
    const double tolerance = 0.015 * chewing.options.rate + 1.0;
    for (std::size_t j = 0; j < cycles.size(); ++j) {
        const TCycle& c = cycles[j];
        const chewrec::GeneratedCycle& g = chewing.cycles[j];
        EXPECT_EQ(c.Number(), static_cast<short>(j + 1));
        EXPECT_GE(c.Start(), g.start - 1) << j;
        EXPECT_LE(c.Start(), g.start + tolerance) << j;
        EXPECT_NEAR(c.TurningPoint(), g.turningPoint, tolerance) << j;
        EXPECT_LE(c.OcclusionStart(), g.occlusionStart + 1) << j;
        EXPECT_GE(c.OcclusionStart(), g.occlusionStart - tolerance) << j;
        if (j + 1 < cycles.size()) {
            EXPECT_EQ(c.End(), cycles[j + 1].Start() - 1);
            // The lowest point after contact: the jaw is closed there.
            EXPECT_GE(c.TerminalPosition(), c.OcclusionStart());
            EXPECT_LE(c.TerminalPosition(), g.occlusionStart + 2);
        } else {
            EXPECT_EQ(c.End(), c.OcclusionStart() + 1);
            EXPECT_EQ(c.TerminalPosition(), c.OcclusionStart() + 1);
        }
    }
}

TEST(CycleDetection, FindsTheGeneratedCyclesAndTheirPhases) {
    chewrec::ChewingOptions options;
    options.outlierCycle = 5;
    const chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(options);
    ExpectCyclesMatch(chewing, DetectChewingCycles(*chewing.recording, 0.3));
}

TEST(CycleDetection, SampleRatesFromFiftyToFourThousand) {
    // Below 100 frames per second the 10 ms step is one frame.
    for (unsigned short rate : {50, 250, 4000}) {
        chewrec::ChewingOptions options;
        options.rate = rate;
        const chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(options);
        SCOPED_TRACE(rate);
        ExpectCyclesMatch(chewing, DetectChewingCycles(*chewing.recording, 0.3));
    }
}

// Recordings the analysis cannot use, or can use only in part: an empty
// list or the cycles that are there, never a read past the samples.
TEST(CycleDetection, BadRecordings) {
    struct Case {
        std::string name;
        chewrec::ChewingOptions options;
        std::size_t cycles;
    };
    std::vector<Case> cases;
    auto add = [&](const std::string& name, auto change, std::size_t cycles) {
        Case c{name, {}, cycles};
        change(c.options);
        cases.push_back(c);
    };
    add(
        "no vertical channel",
        [](chewrec::ChewingOptions& o) {
            o.jawChannels = {0, 3};
        },
        0);
    add(
        "no anteroposterior channel",
        [](chewrec::ChewingOptions& o) {
            o.jawChannels = {1, 3};
        },
        0);
    add(
        "no lateral channel",
        [](chewrec::ChewingOptions& o) {
            o.jawChannels = {1, 0};
        },
        0);
    add(
        "no jaw channels",
        [](chewrec::ChewingOptions& o) {
            o.jawChannels = {};
            o.emg = true;
        },
        0);
    add(
        "all zeros", [](chewrec::ChewingOptions& o) { o.allZeros = true; }, 0);
    // Shorter than two 10 ms steps: nothing to search.
    add(
        "15 frames",
        [](chewrec::ChewingOptions& o) {
            o.cycles = 0;
            o.leadInMs = 0;
            o.tailMs = 15;
        },
        0);
    add(
        "rest only", [](chewrec::ChewingOptions& o) { o.cycles = 0; }, 0);
    add(
        "one cycle", [](chewrec::ChewingOptions& o) { o.cycles = 1; }, 1);
    add(
        "clipped at the converter's top", [](chewrec::ChewingOptions& o) { o.clipped = true; }, 12);
    add(
        "pauses",
        [](chewrec::ChewingOptions& o) {
            o.pauseAfterCycles = {3, 7};
        },
        12);
    add(
        "no rest after the last cycle",
        [](chewrec::ChewingOptions& o) {
            o.cycles = 3;
            o.tailMs = 0;
        },
        3);
    add(
        "500 cycles", [](chewrec::ChewingOptions& o) { o.cycles = 500; }, 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(c.options);
        const std::vector<TCycle> cycles = DetectChewingCycles(*chewing.recording, 0.3);
        ASSERT_EQ(cycles.size(), c.cycles);
        const unsigned frames = chewing.recording->SampleCount();
        for (const TCycle& cycle : cycles) {
            EXPECT_LT(cycle.Start(), cycle.TurningPoint());
            EXPECT_LT(cycle.TurningPoint(), cycle.OcclusionStart());
            EXPECT_LE(cycle.OcclusionStart(), cycle.End());
            EXPECT_LT(cycle.End(), frames);
        }
    }
}

TEST(CycleDetection, AClosingOfThirtyMillisecondsOrLessIsNoCycle) {
    chewrec::ChewingOptions options;
    options.snapCycle = 4;
    const chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(options);
    const std::vector<TCycle> cycles = DetectChewingCycles(*chewing.recording, 0.3);
    ASSERT_EQ(cycles.size(), 11u);
    // The numbers stay consecutive; the fourth found is the fifth made.
    for (std::size_t j = 0; j < cycles.size(); ++j) {
        EXPECT_EQ(cycles[j].Number(), static_cast<short>(j + 1));
    }
    EXPECT_NEAR(cycles[3].Start(), chewing.cycles[4].start, 16.0);
    EXPECT_NEAR(cycles[2].Start(), chewing.cycles[2].start, 16.0);
}

TEST(CycleDetection, PauseLengthensTheOcclusalPhaseBeforeIt) {
    chewrec::ChewingOptions options;
    options.pauseAfterCycles = {3};
    const chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(options);
    const std::vector<TCycle> cycles = DetectChewingCycles(*chewing.recording, 0.3);
    ASSERT_EQ(cycles.size(), 12u);
    EXPECT_GT(cycles[2].End() - cycles[2].OcclusionStart(), 3000u);
    EXPECT_LT(cycles[3].End() - cycles[3].OcclusionStart(), 300u);
}

TEST(CycleDetection, OcclusalThresholdMovesTheStart) {
    // Below half a count the start is the low point itself; a larger
    // threshold starts the cycle higher up the opening.
    const chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording({});
    const std::vector<TCycle> zero = DetectChewingCycles(*chewing.recording, 0.0);
    const std::vector<TCycle> high = DetectChewingCycles(*chewing.recording, 1.5);
    ASSERT_EQ(zero.size(), 12u);
    ASSERT_EQ(high.size(), 12u);
    for (std::size_t j = 0; j < zero.size(); ++j) {
        EXPECT_LE(zero[j].Start(), chewing.cycles[j].start + 1);
        EXPECT_GT(high[j].Start(), zero[j].Start() + 5);
        EXPECT_LT(high[j].OcclusionStart(), zero[j].OcclusionStart());
    }
}

TEST(FindMotionStart, LastStepInsideTheOneMillimetreBand) {
    chewrec::ChewingOptions options;
    options.cycles = 1;
    const chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(options);
    RawDataFile& recording = *chewing.recording;
    const chewrec::GeneratedCycle& g = chewing.cycles[0];
    // From rest: the opening leaves the band 1 mm up: sin(pi/2 u) = 1/15.
    const unsigned from = 100;
    const unsigned found = FindMotionStart(recording, 1, from, recording.SampleCount());
    const double leaves =
        g.start + std::asin(1.0 / g.openingMm) / (std::acos(-1.0) / 2) * (g.turningPoint - g.start);
    EXPECT_LT(found, leaves);
    EXPECT_GT(found + 10, leaves - 10);
    EXPECT_EQ((found - from) % 10, 0u);
    // An empty range gives its end, as does a channel not recorded.
    EXPECT_EQ(FindMotionStart(recording, 1, 500, 500), 500u);
    EXPECT_EQ(FindMotionStart(recording, 1, 600, 500), 500u);
    EXPECT_EQ(FindMotionStart(recording, 7, 0, 500), 500u);
    // A range shorter than two steps holds no step to test.
    EXPECT_EQ(FindMotionStart(recording, 1, 100, 115), 110u);
}

TEST(SilentPeriods, OnePerCycleAtContactWhenBothSidesHaveTwoElevators) {
    struct Case {
        std::string name;
        std::vector<const char*> labels;
        std::size_t periods;
    };
    const Case cases[] = {
        // The last cycle ends one frame after contact: its silence runs to
        // the end of its range and is not reported.
        {"eight muscles", {}, 11},
        {"one balancing elevator", {"TA-R", "TA-L", "MM-R", "DA-L"}, 0},
        {"repeated labels", {"TA-R", "TA-L", "MM-R", "MM-L", "TA-R", "MM-R"}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chewrec::ChewingOptions options;
        options.emg = true;
        options.emgLabels = c.labels;
        const chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(options);
        const std::vector<TCycle> cycles = DetectChewingCycles(*chewing.recording, 0.3);
        ASSERT_EQ(cycles.size(), 12u);
        std::vector<SilentPeriod> periods;
        for (const TCycle& cycle : cycles) {
            FindSilentPeriods(periods, *chewing.recording, cycle.Number(), cycle.Start(),
                              cycle.End());
        }
        ASSERT_EQ(periods.size(), c.periods);
        for (const SilentPeriod& p : periods) {
            const chewrec::GeneratedCycle& g =
                chewing.cycles[static_cast<std::size_t>(p.Cycle - 1)];
            // Silence from the fading closing burst to the clench 40 ms
            // after contact.
            EXPECT_LT(p.Start, g.occlusionStart);
            EXPECT_GT(p.Start, g.occlusionStart - 40);
            EXPECT_GT(p.End, g.occlusionStart + 30);
            EXPECT_LT(p.End, g.occlusionStart + 60);
            EXPECT_EQ(p.Channel, 4);
        }
    }
}

TEST(SilentPeriods, OneMuscleAndItsStatistics) {
    chewrec::ChewingOptions options;
    options.emg = true;
    const chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(options);
    RawDataFile& recording = *chewing.recording;
    const chewrec::GeneratedCycle& g = chewing.cycles[0];
    const auto from = static_cast<unsigned>(g.start);
    const auto to = static_cast<unsigned>(g.end);
    unsigned start = 0;
    unsigned end = 0;
    ASSERT_TRUE(FindSilentPeriod(recording, 5, from, to, start, end));
    EXPECT_LT(start, end);
    EXPECT_NEAR(start, g.occlusionStart, 40);
    // A silence that lasts to the end of the range is not reported; an
    // empty range and a channel not recorded find nothing.
    EXPECT_FALSE(FindSilentPeriod(recording, 5, from, static_cast<unsigned>(g.occlusionStart) + 20,
                                  start, end));
    EXPECT_FALSE(FindSilentPeriod(recording, 5, from, from, start, end));
    EXPECT_FALSE(FindSilentPeriod(recording, 15, from, to, start, end));

    int minimum = 0;
    int maximum = 0;
    int mean = 0;
    EXPECT_EQ(ChannelStatistics(recording, 1, 0, 500, minimum, maximum, mean), chewing.closedLevel);
    EXPECT_EQ(minimum, chewing.closedLevel);
    EXPECT_EQ(maximum, chewing.closedLevel);
    ChannelStatistics(recording, 1, from, to, minimum, maximum, mean);
    EXPECT_NEAR(maximum - minimum, g.openingMm * chewing.countsPerMm, 2.0);
    EXPECT_EQ(ChannelStatistics(recording, 1, 10, 10, minimum, maximum, mean), 0);
}

} // namespace
