// The EMG narrative's sentences for resting, averages, clenching and
// swallowing summaries of recordings with known levels.

#include "views/emg/EMGSummaryDocument.h"

#include "docview/DataDocument.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/emg/EmgTestRecordings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds recordings whose muscles have chosen levels, wraps them in a summary and searches the
// generated narrative for expected and forbidden pieces of text. Summary turns microvolts into
// sample counts, then sets function, display mode and window, which together decide what
// GetNarrative writes. The summary it returns rests on the document held by the fixture, so it is
// good only until the next call.
class EMGNarrativeTest : public ::testing::Test {
protected:
    void SetUp() override { docviewtest::EnsureQtApp(); }
    // A summary with one window over a recording whose muscles have the
    // given levels in microvolts (square bursts).
    TEMGSummaryDocument& Summary(const std::vector<double>& microvolts, int function,
                                 EMGType mode) {
        // A throwaway recording that only yields the scale: the microvolts per count are needed
        // before the real samples can be made.
        auto probe = emgtest::MakeEmgRecording(emgtest::StandardMuscles(), 1, 1000,
                                               [](int, unsigned) { return 0; });
        const double uvPerCount = emgtest::MicrovoltsPerCount(*probe);
        auto recording = emgtest::MakeEmgRecording(
            emgtest::StandardMuscles(), 600, 1000, [&](int m, unsigned f) {
                // Rounded to whole counts. At 0.5 microvolts per count, for example, 200
                // microvolts would become 400 counts and the samples would alternate between 33168
                // and 32368.
                int a = static_cast<int>(std::lround(microvolts[m] / uvPerCount));
                // With the sign changing on each frame, each sample lies the same distance from
                // the middle value 32768, so the level is the same wherever the window is put.
                return static_cast<unsigned short>(f % 2 ? 32768 + a : 32768 - a);
            });
        recording->EMGFunction(static_cast<EMGFunctionType>(function));
        // Replaces the document of the previous call, which ends the use of the summary returned
        // then.
        data_ = std::make_unique<TDataDocument>();
        data_->AttachData(recording.release());
        auto* summary = new TEMGSummaryDocument(data_.get());
        summary->SetDisplayMode(mode);
        // The narrative stays empty without a window. The 600 frames made above are enough for the
        // 512 marked here.
        summary->MarkWindow(0, 512);
        return *summary;
    }
    docviewtest::UserRegistryScope registry_;
    std::unique_ptr<TDataDocument> data_;
};

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// No window is marked here, and the result is wholly empty: not even the heading appears, unlike
// the functional case without a function below.
TEST_F(EMGNarrativeTest, NoWindowNoText) {
    auto recording = emgtest::MakeEmgRecording(emgtest::StandardMuscles(), 100, 1000,
                                               [](int, unsigned) { return 32768; });
    data_ = std::make_unique<TDataDocument>();
    data_->AttachData(recording.release());
    auto* summary = new TEMGSummaryDocument(data_.get());
    EXPECT_EQ(summary->GetNarrative(), "");
}

TEST_F(EMGNarrativeTest, SentencesByModeAndFunction) {
    // Muscles: TA-R, TA-L, MM-R, MM-L, DA-R, DA-L, SCM-R, SCM-L.
    const std::vector<double> clench = {200, 160, 90, 400, 20, 10, 12, 12};
    // Levels are listed in the muscle order above. At rest the limit is 2.0 microvolts, so 1.5 and
    // 2.5 fall on either side of it. The balance percentages are the lower level over the higher,
    // such as 160 / 200 = 80%. In the swallowing case the digastrics average 100, above both the
    // temporalis average of 30 and the masseter average of 70, so both tongue-thrust sentences are
    // due.
    struct Case {
        const char* name;
        std::vector<double> levels;
        int function;
        EMGType mode;
        std::vector<std::string> present;
        // Pieces that must not occur. In the case of function 3, "The " rules out the muscle
        // sentences, which begin with that word, while the heading is still required.
        std::vector<std::string> absent;
    } cases[] = {
        {"resting",
         {1.5, 2.5, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
         0,
         EMGTypeResting,
         {"EMG Analysis Results\r\n\r\n",
          "The Right Anterior Temporalis was not significantly posturing the mandible "
          "upward-backward-rightward with "
          "1.5 microvolts of activity. ",
          "The Left Anterior Temporalis was posturing the mandible upward-backward-leftward with "
          "2.5 microvolts",
          "Note: Values greater than 2.0 microvolts, when recorded with the mandible at rest, are "
          "generally accepted "
          "as indicating muscle posturing.\r\n"},
         {}},
        {"averages",
         {10, 20, 30, 40, 50, 60, 70, 80},
         0,
         EMGTypeNone,
         {"The Right Anterior Temporalis had an average 10.0 microvolts of activity. ",
          "The Left Sternocleidomastoid had an average 80.0 microvolts of activity. "},
         {"Note:"}},
        {"functional without a function",
         clench,
         3,
         EMGTypeFunctional,
         {"EMG Analysis Results"},
         {"The "}},
        {"clenching",
         clench,
         1,
         EMGTypeFunctional,
         {"The Right Anterior Temporalis measured 200.0 microvolts of activity during clenching, "
          "which was within "
          "the expected range. ",
          "The Right Middle Masseter measured 90.0 microvolts of activity during clenching, which "
          "may indicate "
          "weakness. ",
          "The Left Middle Masseter measured 400.0 microvolts of activity during clenching, which "
          "was exceptionally "
          "strong. ",
          "The Right Anterior Digastric measured 20.0 microvolts of activity during clenching, "
          "which may indicate "
          "accommodation. ",
          "The Left Sternocleidomastoid measured 12.0 microvolts of activity during clenching. ",
          // MM-L (channel 7) 400 over TA-R (channel 4) 200: ratio 2.0, fair, 50%.
          "The Middle Masseter bilateral balance was fair at 50% with the right side lower. ",
          // DA-R (channel 8) 20 over SCM-L (channel 11) 12: ratio 1.67, fair, 60%.
          "The Anterior Digastric bilateral balance was fair at 60% with the left side lower. ",
          // TA-R 200 over TA-L 160: ratio 1.25, good, 80%.
          "The Right Anterior Temporalis/Middle Masseter synergy was good at 80% with the masseter "
          "lower. "},
         {}},
        {"swallowing",
         {20, 40, 60, 80, 100, 100, 10, 10},
         2,
         EMGTypeFunctional,
         {"The average TA-R activity was 20.0 microvolts compared to 40.0 microvolts on the TA-L.  "
          "These values are "
          "low in intensity and show",
          "The average MM-R activity was 60.0 microvolts compared to 80.0 microvolts on the MM-L.  "
          "These values are "
          "moderate in intensity",
          "The average DA-R activity was 100.0 microvolts compared to 100.0 microvolts on the "
          "DA-L.  These values "
          "are high in intensity",
          "is greater than the average intensity of the two temporalis channels, which suggests "
          "that the patient "
          "may have a tongue-thrust. ",
          "is greater than the average intensity of the two masseter channels, which supports the "
          "presence of a "
          "tongue thrust. "},
         {}},
    };
    for (const Case& c : cases) {
        // Each case gets its own recording and document; the reference is used only within this
        // pass of the loop.
        auto& summary = Summary(c.levels, c.function, c.mode);
        const std::string text = summary.GetNarrative();
        // Pieces are searched for independently, so their order in the text is not checked. A
        // failure prints the whole narrative.
        for (const std::string& part : c.present)
            EXPECT_TRUE(Has(text, part)) << c.name << ": missing \"" << part << "\" in\n" << text;
        for (const std::string& part : c.absent)
            EXPECT_FALSE(Has(text, part)) << c.name << ": unexpected \"" << part << "\" in\n"
                                          << text;
    }
}

} // namespace
