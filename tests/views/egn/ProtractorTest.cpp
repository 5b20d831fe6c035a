// The protractor fans: where their lines end and where their upright
// labels go.

#include "tests/views/egn/EgnTestSupport.h"

#include "views/egn/Protractor.h"

#include <gtest/gtest.h>

using namespace egntest;
using OWL::TColor;
using OWL::TPoint;

namespace {

const TColor kGrid(0, 0, 0);

class ProtractorTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        SetupYUp(canvas_);
    }
    // Inked (non-white) pixels in a logical rectangle [x0, x1) x [y0, y1)
    // (logical rows 1 to the height are on the canvas).
    int Ink(int x0, int y0, int x1, int y1) const {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                count += canvas_.AtLogical(x, y) != TColor(255, 255, 255) ? 1 : 0;
            }
        }
        return count;
    }
    docviewtest::Canvas canvas_{420, 400, TColor(255, 255, 255)};
};

TEST_F(ProtractorTest, FrontalLinesEndAtTheirAngles) {
    const TPoint centre(200, 300);
    const int ys[] = {284, 267, 248, 224, 193, 144};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(clyegnvw::FrontalLineEnd(centre, 90, i), TPoint(290, ys[i - 1])) << i;
    }
    DrawFrontalProtractor(canvas_.DC(), centre, 90, kGrid);
    SavePng(canvas_, "protractor-frontal.png");
    // The 30 degree lines end on both sides; their labels sit beside the
    // ends, right of the right end and left of the left end, centred on them.
    EXPECT_GT(Ink(287, 245, 291, 251), 0);
    EXPECT_GT(Ink(109, 245, 113, 251), 0);
    EXPECT_GT(Ink(293, 243, 320, 254), 5);
    EXPECT_GT(Ink(80, 243, 108, 254), 5);
    // Nothing above the horizontal, where a mirrored label would land.
    EXPECT_EQ(Ink(0, 303, 420, 400), 0);
}

TEST_F(ProtractorTest, SagittalLinesEndRBelowTheCentre) {
    const TPoint centre(200, 300);
    const int xs[] = {199, 181, 163, 141};
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(clyegnvw::SagittalLineEnd(centre, 100, j), TPoint(xs[j], 200)) << j;
    }
    DrawSagittalProtractor(canvas_.DC(), centre, 100, kGrid);
    SavePng(canvas_, "protractor-sagittal.png");
    EXPECT_GT(Ink(139, 199, 144, 204), 0);
    // Labels centred under the line ends.
    EXPECT_GT(Ink(130, 180, 152, 199), 5);
    EXPECT_GT(Ink(188, 180, 210, 199), 5);
    EXPECT_EQ(Ink(0, 303, 420, 400), 0);
}

TEST_F(ProtractorTest, AZeroRadiusCollapsesTheFanOnItsCentre) {
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(clyegnvw::FrontalLineEnd(TPoint(200, 300), 0, i), TPoint(200, 300));
    }
    DrawFrontalProtractor(canvas_.DC(), TPoint(200, 300), 0, kGrid);
    EXPECT_EQ(Ink(0, 1, 150, 400), 0);
}

} // namespace
