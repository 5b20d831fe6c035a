// The jaw-tracking narrative: which builder the recording type chooses, and
// the sentences each writes from the recording's stored results.

#include "tests/views/egn/EgnTestSupport.h"

#include "data/RecordingHeader.h"
#include "views/egn/EGNNarrative.h"

#include <gtest/gtest.h>

using namespace egntest;
using clyegnvw::BuildEGNNarrative;
using clyegnvw::NarrativeSwitches;
using H = RecordingHeader;

namespace {

// Compares whole narrative strings with the text expected for a recording type, so a changed space
// or rounding fails a case. SetUp stores one set of results in a 20-frame recording, a case
// overrides what it needs, and Build sets the type and runs the builder on that shared recording.
// Values set in a case stay for later Build calls in the same case; gtest makes a new fixture for
// the next one.
class EGNNarrativeTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        recording_ = MakeJawRecording(true, false, 20);
        // The opening sentence prints this slant, not the 40 mm vertical part set below. 42.25 is
        // exact in binary and lies halfway, and it prints as 42.2.
        SetFloat(*recording_, H::MaximumSlant, 42.25f);
        // The arguments run vertical, A/P, lateral. In the sentences positive A/P reads as
        // posterior and positive lateral as left; zero falls to anterior and right.
        SetPosition(*recording_, H::MaxOpenPosition, 40.0f, 5.0f, 0.0f);
        SetFloat(*recording_, H::MaxOpeningVelocity, 212.4f);
        SetFloat(*recording_, H::MaxClosingVelocity, -180.6f);
        SetFloat(*recording_, H::LateralToLeft, 9.5f);
        SetFloat(*recording_, H::LateralToRight, 8.25f);
    }
    std::string Build(int function, NarrativeSwitches switches = {}) {
        recording_->EGNFunction(static_cast<EGNFunctionType>(function));
        // The builder must replace the text, not append to it: the empty TENS result would
        // otherwise still read "left over".
        std::string text = "left over";
        BuildEGNNarrative(text, *recording_, switches);
        return text;
    }
    std::unique_ptr<RawDataFile> recording_;
};

TEST_F(EGNNarrativeTest, RangeOfMotionWritesTheOpeningAndTheAskedSentences) {
    EXPECT_EQ(Build(1), "The patient's maximum opening was 42.2 mm. ");
    // The first switch puts the velocity sentence ahead of the opening, the second adds the
    // lateral excursions after it. Velocities round to whole numbers and keep their sign: -180.6
    // becomes -181.
    EXPECT_EQ(Build(1, {true, true}),
              "The patient's maximum mandibular velocity was 212 mm per second during opening and -181 mm "
              "per second during closing. The patient's maximum opening was 42.2 mm. The patient performed "
              "lateral excursions of  9.5 mm to the left and 8.2 mm to the right. ");
    SetFlag(*recording_, H::ProtrusionPresent, true);
    SetFloat(*recording_, H::ProtrusionLength, 6.0f);
    EXPECT_EQ(Build(1), "The patient's maximum opening was 42.2 mm. The patient protruded the mandible 6.0 mm "
                        "from centric occlusion. ");
}

TEST_F(EGNNarrativeTest, DeflectionNeedsMoreThanAQuarterMillimetre) {
    // The threshold is strict and applies to the magnitude: 0.25, exact as a float, adds nothing,
    // 0.26 is printed as 0.3, and -1.5 becomes 1.5 to the right.
    struct Case {
        float lateral;
        const char* text;
    } cases[] = {
        {0.25f, "The patient's maximum opening was 42.2 mm. "},
        {0.26f, "The patient's maximum opening was 42.2 mm with a 0.3 mm deflection to the left side. "},
        {-1.5f, "The patient's maximum opening was 42.2 mm with a 1.5 mm deflection to the right side. "},
    };
    for (const Case& c : cases) {
        SetPosition(*recording_, H::MaxOpenPosition, 40.0f, 5.0f, c.lateral);
        EXPECT_EQ(Build(1), c.text) << c.lateral;
    }
}

TEST_F(EGNNarrativeTest, TENSWithoutAPulseIsEmpty) { EXPECT_EQ(Build(2), ""); }

TEST_F(EGNNarrativeTest, TENSReportsRestPulseTrajectoriesAndMarkedPositions) {
    SetFlag(*recording_, H::TENSPulsePresent, true);
    SetPosition(*recording_, H::RestPosition, 1.5f, 0.0f, 0.5f);
    SetPosition(*recording_, H::PulsePosition, 2.0f, -0.5f, 0.0f);
    SetFloat(*recording_, H::PulseTapFrontalAngle, 12.4f);
    SetFloat(*recording_, H::PulseTapSagittalAngle, 3.6f);
    // The open position with two muscle levels, one labelled; the close
    // position without levels; forward and target unset.
    SetPosition(*recording_, H::MarkedOpenPosition, 20.0f, 1.0f, -2.0f);
    // Index 1 pairs with the label set below. Zero levels are left out, and index 3, which has no
    // label, prints as a bare 3.2.
    float levels[8] = {0, 12.5f, 0, 3.25f, 0, 0, 0, 0};
    recording_->SaveEMGLevels(MarkedOpen, levels, 8);
    recording_->SetBiteRegEMGLabel(1, "LTA");
    SetPosition(*recording_, H::MarkedClosePosition, 0.5f, 0.0f, 0.0f);

    // \xB0 is the degree sign as one byte. The space after it matters in the literal, since a hex
    // escape takes in hex digits that follow.
    EXPECT_EQ(Build(2),
              "The patient's TENS induced rest position was 1.5 mm inferior, 0.5 mm to the left and 0.0 mm "
              "anterior to maximum intercuspation. "
              "The peak of the TENS pulse was 2.0mm inferior, 0.0 mm to the right and 0.5 mm anterior to "
              "maximum intercuspation. "
              "The pulse trajectory was 12\xB0 from the habitual tapping trajectory in the frontal plane. "
              "The pulse trajectory was  4\xB0 from the habitual tapping trajectory in the sagittal plane. "
              "The open position was set 20.0 mm inferior, 2.0 mm to the right, and 1.0 mm posterior to "
              "maximum intercuspation. Muscle values at this position are: LTA:12.5  3.2 . "
              "The close position was set 0.5 mm inferior, 0.0 mm to the right, and 0.0 mm anterior to "
              "maximum intercuspation. ");
}

TEST_F(EGNNarrativeTest, FreewaySpaceFallsBackToTheOpeningNearTheOrigin) {
    // 0.3 mm down and 0.3 mm back counts as no rest position, so the sentence takes
    // MaxOpenPosition from SetUp: 40, 5 and 0.
    SetPosition(*recording_, H::RestPosition, 0.3f, 0.3f, 0.0f);
    EXPECT_EQ(Build(3), "The patient's mandible rested 40.0 mm inferior, 0.0 mm to the right, and 5.0 mm "
                        "posterior to maximum intercuspation. ");
    SetPosition(*recording_, H::RestPosition, 2.5f, -1.0f, 0.75f);
    EXPECT_EQ(Build(3), "The patient's mandible rested 2.5 mm inferior, 0.8 mm to the left, and 1.0 mm "
                        "anterior to maximum intercuspation. ");
}

TEST_F(EGNNarrativeTest, OtherTypesGetTheGeneralText) {
    SetPosition(*recording_, H::MaxOpenPosition, 40.0f, -2.0f, 0.0f);
    const std::string general = "The patient's maximum opening was 42.2 mm. The patient's mandible moved a "
                                "maximum of -2.0 mm posteriorly. ";
    // Types 1 to 3 have texts of their own; these four share the general one, which prints the A/P
    // value with its sign, hence -2.0 mm posteriorly.
    for (int function : {0, 4, 5, 9}) {
        EXPECT_EQ(Build(function), general) << function;
    }
    EXPECT_EQ(Build(4, {false, true}),
              general + "The patient's maximum lateral movements were 9.5 mm to the left and 8.2 mm to the right. ");
}

} // namespace
