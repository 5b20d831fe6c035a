// The mastication main view opening stored analyses from a real embedded
// database (message 0x8018): only an analysis of the view's own recording
// is opened.

#include "tests/docview/core/TestRecordings.h"
#include "tests/docview/summary/StoredAnalysisTest.h"
#include "tests/views/mastication/ChewingRecording.h"

#include "docview/DataDocument.h"
#include "views/mastication/MasticationView.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Number of a second recording that SetUp adds beside the fixture's own. An analysis stored under
// it belongs to a recording the view does not show.
constexpr int kOtherTrace = 8;

// Runs the view against a database, with the recording's document in data_ and the view on it in
// view_. A test makes the view itself, after it has stored the rows it needs.
class MasticationViewStoredTest : public docviewtest::StoredAnalysisTest {
protected:
    void SetUp() override {
        StoredAnalysisTest::SetUp();
        AddTrace(kOtherTrace, 1, "T2");
        data_ = StoredTrace(std::move(chewrec::MakeChewingRecording().recording));
    }
    void TearDown() override {
        // The view is built on the document, so it goes first; both are gone before the base class
        // takes down the database.
        view_.reset();
        data_.reset();
        StoredAnalysisTest::TearDown();
    }

    // Writes a row straight into the table, without cycles or pattern. `type` is put between
    // quotes as it stands, so it must not contain a quote.
    void AddAnalysis(int number, const char* type, int trace) {
        Execute("insert into ANALYSIS (ANALYSISNUM, ANALYSISDATE, ANALYSISTITLE, ANALYSISTYPE, "
                "TRACENUM) values (" +
                std::to_string(number) + ", '2011-03-07', 'Stored', '" + type + "', " +
                std::to_string(trace) + ")");
    }

    // Declared before view_, so that it is destroyed after it even when TearDown did not reset
    // them.
    std::unique_ptr<TDataDocument> data_;
    std::unique_ptr<TMasticationView> view_;
};

// Tries three numbers: 3 exists but belongs to the other recording, 99 has no row and 0 is the
// number of an unsaved analysis. Opening returns 0 here and also when it succeeds, so the result
// tells nothing; what counts is that the view's analysis stays unsaved and without cycles.
TEST_F(MasticationViewStoredTest, AnAnalysisOfAnotherRecordingIsNotOpened) {
    AddAnalysis(3, "MAST", kOtherTrace);
    view_ = std::make_unique<TMasticationView>(*data_);
    TMasticationDocument* analysis = view_->GetMasticationDocument();
    ASSERT_NE(analysis, nullptr);
    for (const WPARAM number : {WPARAM{3}, WPARAM{99}, WPARAM{0}}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(view_->EvOpenAnalysis(number, 0), 0);
        EXPECT_EQ(analysis->GetAnalysisNumber(), 0);
        EXPECT_FALSE(analysis->IsSaved());
        EXPECT_EQ(analysis->NumberOfCycles(), 0);
    }
    // The read ended: the row can go at once.
    Execute("delete from ANALYSIS where ANALYSISNUM = 3");
    EXPECT_EQ(QueryInt("select count(*) from ANALYSIS"), 0);
}

// Runs an analysis, rejects a cycle, stores it and opens it again in a new view, so that every
// compared value has been through the database. The rejected cycle shows that the user's choice is
// stored along with the computed frames.
TEST_F(MasticationViewStoredTest, AnAnalysisRunInTheViewIsStoredAndReopensInANewView) {
    view_ = std::make_unique<TMasticationView>(*data_);
    ASSERT_TRUE(view_->BeginZoom(true));
    TMasticationDocument* analysed = view_->GetMasticationDocument();
    ASSERT_GE(analysed->NumberOfCycles(), 10);
    // One cycle rejected by the user, then stored.
    analysed->CurrentCycle(analysed->GetCycle(4));
    analysed->ToggleCurrentCycle();
    analysed->SetTitle("Gum");
    ASSERT_TRUE(analysed->Commit(true));
    const int number = analysed->GetAnalysisNumber();
    ASSERT_GT(number, 0);
    // A copy, because the cycles belong to the analysis of the view that is closed on the next
    // line.
    std::vector<TCycle> stored = analysed->Cycles();
    view_.reset();

    // The main program opens the recording again and sends 0x8018.
    auto reopened = std::make_unique<TMasticationView>(*data_);
    EXPECT_EQ(reopened->EvOpenAnalysis(static_cast<WPARAM>(number), 0), 0);
    TMasticationDocument* doc = reopened->GetMasticationDocument();
    EXPECT_TRUE(doc->IsSaved());
    EXPECT_EQ(doc->GetAnalysisNumber(), number);
    EXPECT_EQ(doc->GetTitle(), "Gum");
    ASSERT_EQ(doc->Cycles().size(), stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(doc->Cycles()[i].Number(), stored[i].Number());
        EXPECT_EQ(doc->Cycles()[i].Start(), stored[i].Start());
        EXPECT_EQ(doc->Cycles()[i].OcclusionStart(), stored[i].OcclusionStart());
        // Valid() is a number used as a flag, so both sides are reduced to true or false. The
        // comparison holds even if another non-zero value comes back.
        EXPECT_EQ(doc->Cycles()[i].Valid() != 0, stored[i].Valid() != 0);
    }
    EXPECT_EQ(doc->GetCycle(4).Valid(), 0);
    // The page of the starting cycle is shown.
    EXPECT_EQ(reopened->GetFirstCycle(), doc->StartingCycle());
    EXPECT_GE(reopened->GetLastCycle(), 10);
}

} // namespace
