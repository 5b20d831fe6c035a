// The narrative of a joint-vibration summary, sentence by sentence, from
// known averages.

#include "views/jva/JVANarrative.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using clyjvavw::JVANarrativeFacts;
using clyjvavw::JVANarrativeText;

// Left joint with an onset during opening, right joint without one.
JVANarrativeFacts TwoVibrations() {
    // QuickScan is not set here; the "average distance" wording expected below relies on it
    // starting out false.
    JVANarrativeFacts facts;
    // Slots as the sentences use them: 0 total integral, 1 energy below the cutoff, 2 energy above
    // it, 3 their ratio (20 / 30), 4 peak amplitude, 5 peak frequency, 6 median frequency, 7 onset
    // distance, 8 mandible velocity. The fractions expose the formatting: a median of 180.7 is
    // expected as 180, so it is truncated, while a ratio of 0.6667 rounds to 0.67.
    const double left[9] = {50, 30, 20, 0.6667, 2.5, 120, 180.7, 12.34, 55.5};
    // The -1 in slot 7 alone marks the side as having no vibration; the other values stay filled
    // in to show that they are then not reported.
    const double right[9] = {12.5, 10, 2.5, 0.25, 0.8, 90, 140, -1, 0};
    std::copy(left, left + 9, facts.Left);
    std::copy(right, right + 9, facts.Right);
    facts.Vibrations = 3;
    // State 1 reports both joints; 2 and 3, used further down, report only the right or only the
    // left one.
    facts.MirrorState = 1;
    facts.LateralDeflection = -3.4;
    facts.MaxOpening = 44.6;
    facts.CutoffFrequency = 300;
    return facts;
}

// The match is exact, including double spaces and \r\n. An empty narrative contains no part, so a
// check that text is absent also passes on one; the tests therefore pair it with a check for text
// that must be present.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(JVANarrativeTest, WritesEverySentenceOfBothSides) {
    const std::string expected =
        "Joint Vibration Analysis Results\r\n\r\n"
        "The patient's mandible deflected  3 mm to the right (from midline) at the maximum "
        "opening of 45 mm.  "
        "(Numerical values calculated by averaging 3 vibrations.)\r\n"
        "\r\nLeft Side:\r\n"
        "The onset of the vibration occurred at an average distance of 12.3 mm from C.O. during "
        "opening, with the mandible moving at 55.5 mm/sec.  "
        "Analysis shows the average total integral (energy) was 50.0 with a peak amplitude of "
        "2.5, indicating a medium amplitude vibration. "
        "The peak frequency was 120 Hz and the median frequency was 180 Hz.  "
        "The ratio of energy above 300 Hz (20.0) to the energy below 300 Hz (30.0) was 0.67.  "
        "\r\n"
        "\r\nRight Side:\r\n"
        "No vibration was found. ";
    EXPECT_EQ(JVANarrativeText(TwoVibrations()), expected);
}

TEST(JVANarrativeTest, FewerThanTwoVibrationsGiveNoNarrative) {
    // The facts are otherwise complete, so the count alone suppresses everything, heading
    // included.
    for (int count : {0, 1}) {
        JVANarrativeFacts facts = TwoVibrations();
        facts.Vibrations = count;
        EXPECT_EQ(JVANarrativeText(facts), "") << count;
    }
}

TEST(JVANarrativeTest, SizeWordFollowsTheTotalIntegral) {
    // Each bound belongs to the higher class: 19.99 is small and 20 is medium, 299.9 is large and
    // 300 is very large.
    struct Case {
        double energy;
        const char* word;
    } cases[] = {{19.99, "small"}, {20, "medium"},   {79.99, "medium"},
                 {80, "large"},    {299.9, "large"}, {300, "very large"}};
    for (const Case& c : cases) {
        JVANarrativeFacts facts = TwoVibrations();
        // Only the total changes; the energies of 30 and 20 around the cutoff stay, so the word
        // cannot come from their sum.
        facts.Left[0] = c.energy;
        EXPECT_TRUE(Has(JVANarrativeText(facts),
                        std::string("indicating a ") + c.word + " amplitude vibration."))
            << c.energy;
    }
}

// The ratio sentence names the frequency the integrals were split at.
TEST(JVANarrativeTest, RatioSentenceNamesTheCutoffFrequency) {
    JVANarrativeFacts facts = TwoVibrations();
    // Only the label moves: the energies are taken as given and are still printed as 20.0 and
    // 30.0.
    facts.CutoffFrequency = 250;
    const std::string text = JVANarrativeText(facts);
    EXPECT_TRUE(Has(text, "The ratio of energy above 250 Hz (20.0) to the energy below 250 Hz "
                          "(30.0) was 0.67.  "));
    // Holds only while no other figure of the fixture prints as 300 Hz; the peak and median are
    // 120 and 180.
    EXPECT_FALSE(Has(text, "300 Hz"));
}

TEST(JVANarrativeTest, OnsetSentenceByDistanceDirectionAndRecordingKind) {
    // Only a velocity above zero reads as opening; zero counts as closing. The speed is printed
    // without its sign, and 31.25, an exact tie, comes out as 31.2. A distance of 0 drops just the
    // onset sentence, unlike -1, which replaces the whole side.
    struct Case {
        double distance;
        double velocity;
        bool quickScan;
        const char* sentence; // null: no onset sentence at all
    } cases[] = {
        {12.34, 55.5, false,
         "The onset of the vibration occurred at an average distance of 12.3 mm from C.O. "
         "during opening, with the mandible moving at 55.5 mm/sec.  "},
        {8.0, -31.25, false,
         "The onset of the vibration occurred at an average distance of 8.0 mm from C.O. during "
         "closing, with the mandible moving at 31.2 mm/sec.  "},
        {8.0, 0.0, false,
         "The onset of the vibration occurred at an average distance of 8.0 mm from C.O. during "
         "closing, with the mandible moving at  0.0 mm/sec.  "},
        {5.5, 20.0, true,
         "The onset of the vibration occurred at an estimated 5.5 mm from C.O. during opening, "
         "with the mandible moving at an estimated 20.0 mm/sec.  "},
        {0.0, 20.0, false, nullptr},
    };
    for (const Case& c : cases) {
        JVANarrativeFacts facts = TwoVibrations();
        facts.Left[7] = c.distance;
        facts.Left[8] = c.velocity;
        facts.QuickScan = c.quickScan;
        const std::string text = JVANarrativeText(facts);
        if (c.sentence) {
            EXPECT_TRUE(Has(text, c.sentence)) << c.distance << " " << c.velocity << "\n" << text;
        } else {
            EXPECT_FALSE(Has(text, "The onset")) << text;
            // The energy, frequency and ratio sentences are still written.
            EXPECT_TRUE(Has(text, "Left Side:\r\nAnalysis shows the average total integral"));
            EXPECT_TRUE(Has(text, "The ratio of energy above"));
        }
    }
}

TEST(JVANarrativeTest, DeflectionSentenceBySign) {
    // The sign picks the side, negative being right, and the size is rounded and padded to two
    // places, so 3.4 and 2.6 both give " 3". Without deflection the opening keeps its decimal:
    // 44.6 instead of 45.
    struct Case {
        double deflection;
        const char* sentence;
    } cases[] = {
        {-3.4, "The patient's mandible deflected  3 mm to the right (from midline) at the "
               "maximum opening of 45 mm.  "},
        {2.6, "The patient's mandible deflected  3 mm to the left (from midline) at the maximum "
              "opening of 45 mm.  "},
        {0.0, "The patient's maximum opening was 44.6 mm with no deflection from midline.  "},
    };
    for (const Case& c : cases) {
        JVANarrativeFacts facts = TwoVibrations();
        facts.LateralDeflection = c.deflection;
        EXPECT_TRUE(Has(JVANarrativeText(facts), c.sentence)) << c.deflection;
    }
}

// A mirror-image vibration is reported on its originating side only, with
// the share of its energy the other side carried.
TEST(JVANarrativeTest, MirrorImageReportsTheOriginatorAndTheTransfer) {
    JVANarrativeFacts facts = TwoVibrations();
    // The right joint needs an onset of its own, or its turn as originator below would end in "No
    // vibration was found."
    facts.Right[7] = 10;
    facts.Right[8] = 40;
    facts.MirrorState = 3; // the left joint is the originator
    std::string text = JVANarrativeText(facts);
    EXPECT_TRUE(Has(text, "\r\nLeft Side:\r\n"));
    EXPECT_FALSE(Has(text, "Right Side"));
    const std::string transfer = "25% of the vibration energy was transferred to the right side.";
    // Stops the test on a short narrative, where the unsigned subtraction below would wrap and
    // substr would throw.
    ASSERT_GE(text.size(), transfer.size());
    // Comparing the tail also proves that nothing follows the transfer sentence. The share is the
    // other side's total over the originator's: 12.5 / 50 is 25%.
    EXPECT_EQ(text.substr(text.size() - transfer.size()), transfer);

    // The share is not capped at 100%.
    facts.MirrorState = 2; // the right joint is the originator: 50 / 12.5
    text = JVANarrativeText(facts);
    EXPECT_FALSE(Has(text, "Left Side"));
    EXPECT_TRUE(Has(text, "\r\nRight Side:\r\nThe onset"));
    const std::string back = "400% of the vibration energy was transferred to the left side.";
    EXPECT_EQ(text.substr(text.size() - back.size()), back);

    // Without an onset on the originating side there is nothing to transfer.
    facts.Right[7] = -1;
    text = JVANarrativeText(facts);
    EXPECT_FALSE(Has(text, "transferred"));
    EXPECT_TRUE(Has(text, "\r\nRight Side:\r\nNo vibration was found. "));
}

TEST(JVANarrativeTest, NoOnsetOnTheLeftEndsItsLine) {
    JVANarrativeFacts facts = TwoVibrations();
    // The left side closes its line before the blank line and the next heading, whereas the right
    // side, being last, ends without a line break.
    facts.Left[7] = -1;
    EXPECT_TRUE(Has(JVANarrativeText(facts),
                    "\r\nLeft Side:\r\nNo vibration was found. \r\n\r\nRight Side:\r\n"));
}

} // namespace
