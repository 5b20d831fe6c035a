// The live modes' arithmetic: scales, full scales, filter widths, the
// live EMG renewal cadence and the resting levels.

#include "app/acquisition/LiveLevels.h"

#include <gtest/gtest.h>

using namespace calyra;

// The divisor is two to the power of the resolution: 8 gives 256, 12 gives 4096 and 16 gives
// 65536.
TEST(LiveLevels, EMGScaleIs1600OverTheResolutionsRange) {
    EXPECT_DOUBLE_EQ(EMGScaleForResolution(8), 1600.0 / 256);
    EXPECT_DOUBLE_EQ(EMGScaleForResolution(12), 1600.0 / 4096);
    EXPECT_DOUBLE_EQ(EMGScaleForResolution(16), 1600.0 / 65536);
}

TEST(LiveLevels, JawScaleMatchesTheRecordingToTheInterface) {
    struct Case {
        int resolution;
        int width;
        double scale;
    };
    // The factor is 0.8 times two to the power of width minus resolution: 12 to 16 gives 16 * 0.8,
    // and 12 to 8 gives 1/16 * 0.8. Resolution 8 is the exception, with 1.0 at either width.
    for (const Case& c : {Case{16, 16, 0.8}, Case{12, 16, 16.0 * 0.8}, Case{12, 8, 0.0625 * 0.8},
                          Case{12, 12, 0.8}, Case{8, 8, 1.0}, Case{8, 16, 1.0}}) {
        EXPECT_DOUBLE_EQ(BiteRegJawScale(c.resolution, c.width), c.scale)
            << c.resolution << "/" << c.width;
    }
}

TEST(LiveLevels, BiteRegFullScaleIsFiveOnlyForTheHighestGain) {
    EXPECT_FLOAT_EQ(BiteRegFullScale(true, 48), 5.0f);
    EXPECT_FLOAT_EQ(BiteRegFullScale(true, 32), 10.0f);
    EXPECT_FLOAT_EQ(BiteRegFullScale(false, 48), 10.0f);
}

TEST(LiveLevels, ActivityFullScaleFollowsTheMagnification) {
    // The results are 1023 divided by the magnification with the fraction dropped: 1023 / 5 is 204
    // and 1023 / 10 is 102. The first argument decides SecondThresholds here, while 4095 and 65535
    // share the same base of 1023.
    EXPECT_EQ(ActivityFullScale(4095, 1).FullScale, 1023);
    EXPECT_FALSE(ActivityFullScale(4095, 1).SecondThresholds);
    EXPECT_EQ(ActivityFullScale(4095, 5).FullScale, 204);
    EXPECT_EQ(ActivityFullScale(65535, 10).FullScale, 102);
    EXPECT_TRUE(ActivityFullScale(65535, 10).SecondThresholds);
    // A missing magnification counts as 1 rather than dividing by zero.
    EXPECT_EQ(ActivityFullScale(4095, 0).FullScale, 1023);
}

TEST(LiveLevels, FilterWidthStaysBetweenOneAndAThousand) {
    EXPECT_EQ(BiteRegFilterWidth(0), 1);
    EXPECT_EQ(BiteRegFilterWidth(-5), 1);
    EXPECT_EQ(BiteRegFilterWidth(12), 12);
    EXPECT_EQ(BiteRegFilterWidth(1000), 1000);
    EXPECT_EQ(BiteRegFilterWidth(1500), 1000);
}

TEST(LiveLevels, AveragesRenewAfterMoreThanAQuarterSecond) {
    // 1000 Hz: more than 250 new frames.
    EXPECT_FALSE(LiveAveragesDue(250, 0, 1000));
    EXPECT_TRUE(LiveAveragesDue(251, 0, 1000));
    // The monitor's 250 Hz: more than 62.
    EXPECT_FALSE(LiveAveragesDue(62, 0, 250));
    EXPECT_TRUE(LiveAveragesDue(63, 0, 250));
    // Only 300 - 251 = 49 frames are new, far from the 250 needed, although the file holds more
    // than 250.
    EXPECT_FALSE(LiveAveragesDue(300, 251, 1000));
    // A file emptied since (fewer frames than averaged) waits.
    EXPECT_FALSE(LiveAveragesDue(10, 400, 1000));
}

TEST(LiveLevels, RectifiedDeviationAndBaseline) {
    EXPECT_EQ(RectifiedDeviation(2100, 2048), 52);
    EXPECT_EQ(RectifiedDeviation(2000, 2048), 48);
    // The distance of 70000 does not fit 16 bits and is held at 65535 instead of wrapping round.
    EXPECT_EQ(RectifiedDeviation(0, 70000), 0xFFFF);
    EXPECT_EQ(BaselineFromAverage(2047, false), 2047u);
    // The flag raises the average by a quarter: 2047 * 1.25 is 2558.75, and the fraction is
    // dropped.
    EXPECT_EQ(BaselineFromAverage(2047, true), 2558u);
}
