// Chewing-cycle detection on generated chewing recordings.

#include "tests/views/mastication/ChewingRecording.h"

#include <gtest/gtest.h>

#include <cmath>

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
        return static_cast<int>(recording[static_cast<unsigned>(std::lround(frame)) * channels + vertical]);
    };
    EXPECT_EQ(recording.GetMinimum(1), chewing.closedLevel);
    for (const chewrec::GeneratedCycle& c : chewing.cycles) {
        EXPECT_EQ(at(c.start - 2), chewing.closedLevel);
        EXPECT_NEAR(at(c.turningPoint), chewing.closedLevel + c.openingMm * chewing.countsPerMm, 2.0);
        EXPECT_EQ(at(c.occlusionStart + 2), chewing.closedLevel);
    }
    const chewrec::GeneratedCycle& outlier = chewing.cycles[4];
    EXPECT_TRUE(outlier.outlier);
    EXPECT_GT(outlier.turningPoint - outlier.start, 2.5 * (chewing.cycles[3].turningPoint - chewing.cycles[3].start));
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

} // namespace
