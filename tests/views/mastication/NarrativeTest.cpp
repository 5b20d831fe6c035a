// Chewing-pattern classes and their texts, and the mastication narrative
// written from the pattern, the phase times and the lateral widths.

#include "tests/views/egn/EgnTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/Statistics.h"
#include "views/mastication/analysis/MasticationDocument.h"
#include "views/mastication/analysis/PatternClass.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace {

// ---------------------------------------------------------------------------
// Classes

TEST(PatternClassTest, EveryClassHasItsTextAndTheTextGivesTheClassBack) {
    LoadClassNames();
    // Indexed by class value: entry 0 is the empty text of ClassNone. A new class needs its text
    // at the matching index, because the loop runs up to kNumberOfClasses and would otherwise read
    // past the 15 entries.
    const char* texts[] = {"",    "F-1",  "F-2",  "F-3",  "F-4",  "S-1",  "S-2", "H-1",
                           "H-2", "OV-1", "OV-2", "OV-3", "CV-1", "CV-2", "CV-3"};
    for (int value = 0; value <= kNumberOfClasses; ++value) {
        SCOPED_TRACE(value);
        // Starts non-empty so that class 0, whose text is empty, shows that the call really
        // overwrites the string.
        std::string text = "left over";
        GetClassAsString(static_cast<TCycleClass>(value), text);
        EXPECT_EQ(text, texts[value]);
        EXPECT_EQ(ClassAsString(static_cast<TCycleClass>(value)), texts[value]);
        EXPECT_EQ(ClassFromString(texts[value]), value);
    }
    // 15 and -1 lie just outside the table's 0 to 14 and have to give the empty text too.
    EXPECT_EQ(ClassAsString(static_cast<TCycleClass>(15)), "");
    EXPECT_EQ(ClassAsString(static_cast<TCycleClass>(-1)), "");
}

TEST(PatternClassTest, OnlyAnExactTextNamesAClass) {
    LoadClassNames();
    // Near misses: wrong case, a number past the last F class, a blank before or after, a missing
    // number, an extra digit. Matching by prefix, for instance, would let CV-33 through as CV-3.
    for (const char* text : {"f-1", "", "F-5", " F-1", "F-1 ", "OV", "CV-33", "4061"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ClassFromString(text), ClassNone);
    }
}

// ---------------------------------------------------------------------------
// Narrative

class NarrativeProbe : public TMasticationDocument {
public:
    explicit NarrativeProbe(OWL::TDocument* parent) : TMasticationDocument(parent) {}
    using TMasticationDocument::ClosingTimesSeries;
    using TMasticationDocument::CycleTimesSeries;
    using TMasticationDocument::Disabled;
    using TMasticationDocument::MaxLateralWidthsSeries;
    using TMasticationDocument::OcclusalTimesSeries;
    using TMasticationDocument::OpeningTimesSeries;
    using TMasticationDocument::Pattern;
};

// Fills the array from index 0 and sets the value count before the mean and SD are computed. The
// SD divides by n - 1: 180, 300 and 420 lie -120, 0 and 120 from their mean, so it is sqrt(28800 /
// 2) = 120.
std::unique_ptr<TNumericArray> Series(std::initializer_list<double> values) {
    auto series = std::make_unique<TNumericArray>(static_cast<int>(values.size()));
    int i = 0;
    for (const double value : values) {
        series->Add(i++, value);
    }
    series->NumberOfValues(i);
    series->ComputeMeanAndSD();
    return series;
}

class NarrativeTest : public ::testing::Test {
protected:
    NarrativeTest() {
        auto data = egntest::MakeJawRecording(true, false, 2000, 30000, 1000);
        char bolus[] = "Gum";
        data->BolusType(bolus);
        data->ChewingSide(1);
        Recording.AttachData(data.release());
        Doc = new NarrativeProbe(&Recording);

        // Twelve cycles, N = 1: the turning point is point 1.
        Doc->Pattern = std::make_unique<TACP>(12, 1);
        // The means exercise rounding and sign: 15.04 prints as 15.0, 3.96 as 4.0, and -2.3 as 2.3
        // without its minus.
        SetTurningPoint(Doc->Pattern->Vertical(), 15.04, 2.6);
        SetTurningPoint(Doc->Pattern->AntPost(), 3.96, 2.0);
        SetTurningPoint(Doc->Pattern->Lateral(), -2.3, 1.2);
        Doc->OpeningTimesSeries = Series({180, 300, 420}); // 300 +/- 120
        Doc->ClosingTimesSeries = Series({150, 250, 350}); // 250 +/- 100
        Doc->OcclusalTimesSeries = Series({100, 100});     // 100 +/- 0
        Doc->CycleTimesSeries = Series({700, 800});        // 750 +/- 70.7
        Doc->MaxLateralWidthsSeries = Series({5, 9});      // 7 +/- 2.83
    }

    static void SetTurningPoint(TCycleAverage& curve, double mean, double sd) {
        curve.Mean(1) = mean;
        curve.SD(1) = sd;
    }

    TDataDocument Recording;
    NarrativeProbe* Doc;
};

// The whole text is compared, so padding counts: times have no decimals, with the mean in four
// characters and the SD in three, while millimeters have one decimal. Mean and SD are judged
// separately: an opening time of 300 is long, and its SD of 120 makes it inconsistent.
TEST_F(NarrativeTest, TheNarrativeDescribesTimesTurningPointAndWidthWithTheirWords) {
    Doc->GenerateNarrative();
    EXPECT_EQ(Doc->NarrativeText(),
              "Mastication Narrative\r\n"
              "The patient chewed a bolus(Gum) on the left side, and 12 chewing cycles were used "
              "to average the chewing pattern. \r\n\r\n"
              "The average opening time was inconsistently long at  300 +/- 120 milliseconds. "
              "The average closing time was inconsistently short at  250 +/- 100 milliseconds. "
              "The average occlusal time was consistently short at  100 +/-   0 milliseconds. "
              "The average cycle time was consistently short at  750 +/-  71 milliseconds. "
              "\r\n\r\n"
              "The average vertical turning point inconsistently occurred at 15.0 +/- 2.6 "
              "millimeters from centric occlusion. "
              "The average anteroposterior turning point consistently occurred at 4.0 +/- 2.0 "
              "millimeters from centric occlusion. "
              "The average lateral turning point consistently occurred at 2.3 +/- 1.2 "
              "millimeters from centric occlusion. \r\n\r\n"
              "The average maximum lateral width of the chewing cycles was inconsistent at 7.0 "
              "+/- 2.8 millimeters. ");
}

TEST_F(NarrativeTest, ThresholdsDecideTheWords) {
    // Right side, a cycle just above its limit, deviations at their limits.
    Doc->LeftSide(false);
    // Equal values give an SD of 0. 751 has to be long where the fixture's 750 is short, so 750
    // itself belongs to the short side.
    Doc->CycleTimesSeries = Series({751, 751});
    Doc->OpeningTimesSeries = Series({250, 250});
    // Mean 6.4 and SD 2.8 / sqrt(2) = 1.98, which is consistent; the fixture's 2.83 is not.
    Doc->MaxLateralWidthsSeries = Series({5, 7.8});
    // An SD of exactly 2.5 still counts as consistent, where the fixture's 2.6 does not.
    SetTurningPoint(Doc->Pattern->Vertical(), 12.0, 2.5);
    // 1.51 has to give "inconsistently" even though the text shows it as 1.5.
    SetTurningPoint(Doc->Pattern->Lateral(), 1.0, 1.51);
    Doc->GenerateNarrative();
    const std::string& text = Doc->NarrativeText();
    EXPECT_NE(text.find("on the right side"), std::string::npos);
    EXPECT_NE(text.find("cycle time was consistently long at  751 +/-   0"), std::string::npos);
    EXPECT_NE(text.find("opening time was consistently short at  250 +/-   0"), std::string::npos);
    EXPECT_NE(text.find("vertical turning point consistently occurred at 12.0 +/- 2.5"),
              std::string::npos);
    EXPECT_NE(text.find("lateral turning point inconsistently occurred at 1.0 +/- 1.5"),
              std::string::npos);
    EXPECT_NE(text.find("was consistent at 6.4 +/- 2.0"), std::string::npos);
}

TEST_F(NarrativeTest, WithoutAPatternOrForSpeechTheNarrativeIsLeftAsItWas) {
    Doc->SetNarrativeText("Stored narrative");
    Doc->Pattern.reset();
    Doc->GenerateNarrative();
    EXPECT_EQ(Doc->NarrativeText(), "Stored narrative");

    // A pattern is back in place, so Disabled alone has to keep the stored text from being
    // replaced.
    Doc->Pattern = std::make_unique<TACP>(3, 1);
    Doc->Disabled = true;
    Doc->GenerateNarrative();
    EXPECT_EQ(Doc->NarrativeText(), "Stored narrative");
}

TEST_F(NarrativeTest, AnEmptyNarrativeIsWrittenWhenAskedFor) {
    EXPECT_TRUE(Doc->NarrativeText().empty());
    // GenerateNarrative is not called first: GetNarrative has to write the missing text itself.
    const std::string& text = Doc->GetNarrative();
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the heading.
    EXPECT_EQ(text.rfind("Mastication Narrative\r\n", 0), 0u);
    EXPECT_NE(text.find("12 chewing cycles"), std::string::npos);
}

TEST_F(NarrativeTest, SentencesOfSeriesNotYetComputedAreLeftOut) {
    // A null series has to drop its own sentence and leave the others standing.
    Doc->OcclusalTimesSeries.reset();
    Doc->MaxLateralWidthsSeries.reset();
    Doc->GenerateNarrative();
    const std::string& text = Doc->NarrativeText();
    EXPECT_EQ(text.find("occlusal time"), std::string::npos);
    EXPECT_EQ(text.find("lateral width"), std::string::npos);
    EXPECT_NE(text.find("The average cycle time"), std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
}

} // namespace
