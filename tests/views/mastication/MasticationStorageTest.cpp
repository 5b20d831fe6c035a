// A mastication analysis stored in and reopened from a real embedded
// database: the rows it writes, the analysis a new commit replaces in the
// same transaction, a failed commit that leaves the tables as they were,
// and what opening accepts (this recording's analyses only, cycles in
// order, none outside the recording).

#include "tests/docview/core/TestRecordings.h"
#include "tests/docview/summary/StoredAnalysisTest.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/StoredChewingChecks.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/InputDialog.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// The number of a second trace, which lets a test store an analysis that belongs to another
// recording than the one under test.
constexpr int kOtherTrace = 8;

// The fixture puts a synthetic chewing recording into the test database as a trace and keeps it in
// data_, on which the tests build their documents. Analysed() gives a document ready to commit and
// Empty() one for Open() to fill, so a round trip uses both on the same recording. Results are
// checked through SQL as well as through the document, because a document that merely remembered
// its values would otherwise pass.
class MasticationStorageTest : public docviewtest::StoredAnalysisTest {
protected:
    void SetUp() override {
        StoredAnalysisTest::SetUp();
        AddTrace(kOtherTrace, 1, "T2");
        chewrec::ChewingOptions options;
        options.cycles = 10;
        // Side 2 is the right: the tests read it back as CHEWSIDE "R" and as LeftSide() being
        // false. It also makes the lateral positions change sign when they are stored.
        options.chewingSide = 2;
        chewing_ = chewrec::MakeChewingRecording(options);
        // The bolus name has to be set before the recording is moved into StoredTrace below, since
        // chewing_ no longer holds it afterwards.
        char bolus[] = "Gum";
        chewing_.recording->BolusType(bolus);
        data_ = StoredTrace(std::move(chewing_.recording));
    }
    void TearDown() override {
        // Members are destroyed only after TearDown has finished, so the data document is released
        // by hand while what the base fixture set up is still there.
        data_.reset();
        StoredAnalysisTest::TearDown();
    }

    // An analysed document with its pattern, classes and narrative.
    TMasticationDocument* Analysed(const char* title = "Gum, right side") {
        // The analysis and its pattern come first, then the title, classes and narrative. The
        // horizontal and opening velocity classes are left unset, so the tests cover classified
        // and unclassified families together.
        auto* doc = new TMasticationDocument(data_.get());
        doc->Analyze();
        doc->CalculateACP();
        doc->SetTitle(title);
        doc->FrontalClass(ClassF2);
        doc->SagittalClass(ClassS1);
        doc->ClosingVelocityClass(ClassCV3);
        doc->SetNarrativeText("Chewing on the right.");
        return doc;
    }
    // Built on the same recording but not analysed, so whatever it holds after Open() came from
    // the database or was found again in the recording.
    TMasticationDocument* Empty() { return new TMasticationDocument(data_.get()); }

    // Row counts of the five tables.
    std::vector<int> Counts() {
        // Comparing the whole vector catches a change in any of the five tables. Equal counts do
        // not prove that the rows are the same ones, so the tests also compare analysis numbers or
        // titles.
        return {Count("ANALYSIS"), Count("CHEWSUMMARY"), Count("CHEWCYCLE"), Count("ACP"),
                Count("CHEWNUMERIC")};
    }
    double Float(const std::string& sql) {
        // The result is fetched as text, so the figure is cast to double precision and then to a
        // string for std::stod. The query is used as a scalar subquery and must therefore yield a
        // single value; RDB$DATABASE is Firebird's one-row table, which keeps the outer select to
        // one row.
        return std::stod(QueryText("select cast(cast((" + sql +
                                   ") as double precision) as varchar(40)) "
                                   "from RDB$DATABASE"));
    }

    chewrec::ChewingRecording chewing_;
    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
    // Documents receive a plain pointer to this object, so it has to exist for as long as they use
    // it.
    std::unique_ptr<TDataDocument> data_;
};

TEST_F(MasticationStorageTest, AnAnalysisStoresItsRowsUnderOneNumber) {
    TMasticationDocument* doc = Analysed();
    ASSERT_GT(doc->NumberOfCycles(), 5);
    ASSERT_TRUE(doc->HasACP());
    // An unforced commit writes here because the document has changes that were not stored yet.
    ASSERT_TRUE(doc->Commit(false));
    const int number = doc->GetAnalysisNumber();
    ASSERT_GT(number, 0);
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_TRUE(doc->IsSaved());
    // The same number keys the ANALYSIS row and, as CHEWSUMMARYNUM, the rows of the summary, the
    // cycles and the pattern.
    const std::string key = std::to_string(number);

    EXPECT_EQ(QueryText("select ANALYSISTYPE from ANALYSIS where ANALYSISNUM = " + key), "MAST");
    EXPECT_EQ(QueryText("select ANALYSISTITLE from ANALYSIS where ANALYSISNUM = " + key),
              "Gum, right side");
    EXPECT_EQ(QueryInt("select TRACENUM from ANALYSIS where ANALYSISNUM = " + key), kTrace);
    EXPECT_EQ(QueryBlob("select NOTES from ANALYSIS where ANALYSISNUM = " + key),
              "Chewing on the right.");

    const std::string summary = " from CHEWSUMMARY where CHEWSUMMARYNUM = " + key;
    EXPECT_EQ(QueryText("select BOLUSTYPE" + summary), "Gum");
    EXPECT_EQ(QueryText("select CHEWSIDE" + summary), "R");
    EXPECT_EQ(QueryText("select CHEWFPATTERN" + summary), "F-2");
    EXPECT_EQ(QueryText("select CHEWSPATTERN" + summary), "S-1");
    EXPECT_EQ(QueryText("select CHEWCVPATTERN" + summary), "CV-3");
    // Unclassified families are empty texts.
    EXPECT_EQ(QueryText("select CHEWHPATTERN" + summary), "");
    EXPECT_EQ(QueryInt("select MAXCYCLES" + summary), doc->MaxCycles());
    EXPECT_EQ(QueryInt("select STARTCYCLE" + summary), doc->StartingCycle());
    EXPECT_EQ(QueryInt("select ANALYSISNUM" + summary), number);
    EXPECT_NEAR(Float("select MAXOPENVEL" + summary), doc->MaxOpeningVelocity(), 1e-3);

    // Every cycle, valid or not, with the end of its closing.
    EXPECT_EQ(Count("CHEWCYCLE", "CHEWSUMMARYNUM = " + key), doc->NumberOfCycles());
    const TCycle second = doc->GetCycle(2);
    // CYCLEEND holds OcclusionStart(), not the cycle's End(). Whoever reads the column as the end
    // of the whole cycle gets a frame that is too early by the occlusal phase.
    EXPECT_EQ(QueryInt("select CYCLEEND from CHEWCYCLE where CYCLEINDEX = 2"),
              static_cast<int64_t>(second.OcclusionStart()));
    EXPECT_EQ(QueryInt("select CYCLETURN from CHEWCYCLE where CYCLEINDEX = 2"),
              static_cast<int64_t>(second.TurningPoint()));

    // 2N pattern points, segments 0 .. 2N - 1.
    const int n = doc->GetACP()->NumberOfPoints();
    EXPECT_EQ(Count("ACP", "CHEWSUMMARYNUM = " + key), 2 * n);
    EXPECT_EQ(QueryInt("select min(ACPSEGMENT) from ACP"), 0);
    EXPECT_EQ(QueryInt("select max(ACPSEGMENT) from ACP"), 2 * n - 1);
    EXPECT_NEAR(Float("select ACPVMEAN from ACP where ACPSEGMENT = " + std::to_string(n)),
                doc->GetACP()->Vertical().Mean(n), 1e-3);

    // The named figures in their order; a right side stores its lateral
    // positions with the sign reversed, the SDs as they are.
    std::vector<std::string> names;
    for (int i = 1; i <= 15; ++i) {
        // The clause "rows i to i" picks the i-th row in NUMERICNUM order, so each query returns
        // one name and the list shows the stored order.
        names.push_back(QueryText("select NUMERICNAME from CHEWNUMERIC order by NUMERICNUM rows " +
                                  std::to_string(i) + " to " + std::to_string(i)));
    }
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Opening Time", "Closing Time", "Occlusal Time", "Cycle Time",
                         "TP Vertical", "TP Ant./Post.", "TP Lateral", "TCP Vertical",
                         "TCP Ant./Post.", "TCP Lateral", "Max. Lateral Width", "Hor. Open Angle",
                         "Hor. Close Angle", "Fron. Open Angle", "Fron. Close Angle"}));
    const TCycleAverage& lateral = doc->GetACP()->Lateral();
    // The turning point figures come from point n of the pattern. A lateral mean of 2.5 is
    // expected in the table as -2.5, while an SD of 0.4 stays 0.4, since mirroring does not change
    // the spread.
    EXPECT_NEAR(Float("select NUMERICMEAN from CHEWNUMERIC where NUMERICNAME = 'TP Lateral'"),
                -lateral.Mean(n), 1e-3);
    EXPECT_NEAR(Float("select NUMERICSD from CHEWNUMERIC where NUMERICNAME = 'TP Lateral'"),
                lateral.SD(n), 1e-3);
    EXPECT_NEAR(Float("select NUMERICMEAN from CHEWNUMERIC where NUMERICNAME = 'TCP Lateral'"),
                -doc->TCPLateral()->Mean(), 1e-2);
    // A successful commit shows no message box.
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(MasticationStorageTest, AStoredAnalysisReopensWithItsCyclesAndTheirEndsFoundAgain) {
    TMasticationDocument* stored = Analysed();
    ASSERT_TRUE(stored->Commit(true));
    // This is a copy, so the comparison below does not depend on what happens to the stored
    // document later.
    const std::vector<TCycle> cycles = stored->Cycles();

    TMasticationDocument* reopened = Empty();
    // Open() takes the analysis number as text.
    EXPECT_TRUE(reopened->Open(0, std::to_string(stored->GetAnalysisNumber()).c_str()));
    EXPECT_EQ(reopened->GetTitle(), "Gum, right side");
    EXPECT_EQ(reopened->GetNarrative(), "Chewing on the right.");
    EXPECT_EQ(reopened->GetAnalysisNumber(), stored->GetAnalysisNumber());
    EXPECT_TRUE(reopened->IsSaved());
    EXPECT_FALSE(reopened->IsDirty());
    EXPECT_FALSE(reopened->LeftSide());
    EXPECT_EQ(reopened->MaxCycles(), stored->MaxCycles());
    EXPECT_EQ(reopened->StartingCycle(), stored->StartingCycle());
    EXPECT_NEAR(reopened->OcclusalThreshold(), stored->OcclusalThreshold(), 1e-6);
    EXPECT_NEAR(reopened->StandardDeviationLimit(), stored->StandardDeviationLimit(), 1e-6);
    EXPECT_EQ(reopened->FrontalClass(), ClassF2);
    EXPECT_EQ(reopened->SagittalClass(), ClassS1);
    EXPECT_EQ(reopened->ClosingVelocityClass(), ClassCV3);
    // The empty texts stored for the unclassified families must come back as ClassNone.
    EXPECT_EQ(reopened->HorizontalClass(), ClassNone);
    EXPECT_EQ(reopened->OpeningVelocityClass(), ClassNone);

    // The sizes must agree before the loop indexes both lists with the same i, so a mismatch ends
    // the test here.
    ASSERT_EQ(reopened->NumberOfCycles(), static_cast<int>(cycles.size()));
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const TCycle& was = cycles[i];
        const TCycle is = reopened->Cycles()[i];
        EXPECT_EQ(is.Number(), was.Number());
        EXPECT_EQ(is.Start(), was.Start());
        EXPECT_EQ(is.TurningPoint(), was.TurningPoint());
        EXPECT_EQ(is.OcclusionStart(), was.OcclusionStart());
        EXPECT_EQ(is.Valid(), was.Valid());
        // Not stored: found again from the recording.
        EXPECT_EQ(is.End(), was.End()) << was.Number();
        EXPECT_EQ(is.TerminalPosition(), was.TerminalPosition()) << was.Number();
    }
    // The pattern is not stored; the view computes it again.
    EXPECT_FALSE(reopened->HasACP());
}

TEST_F(MasticationStorageTest, ACommitReplacesThePreviousAnalysisAndACleanOneWritesNothing) {
    TMasticationDocument* doc = Analysed();
    ASSERT_TRUE(doc->Commit(true));
    const int first = doc->GetAnalysisNumber();
    // The counts after one commit serve as the reference: neither a skipped commit nor a replacing
    // one may change them.
    const std::vector<int> once = Counts();

    // Clean and not forced: nothing happens.
    ASSERT_TRUE(doc->Commit(false));
    EXPECT_EQ(doc->GetAnalysisNumber(), first);
    EXPECT_EQ(Counts(), once);

    // Forcing writes the analysis although the document is clean, which is how the replacement is
    // provoked here.
    ASSERT_TRUE(doc->Commit(true));
    const int second = doc->GetAnalysisNumber();
    // A replacement gets a new number instead of updating the old rows, so the number held by a
    // document changes with each commit that writes.
    EXPECT_NE(second, first);
    EXPECT_EQ(Counts(), once);
    const std::string old = std::to_string(first);
    // Unchanged totals alone could hide old rows left in one table, so each table is checked for
    // the old number.
    EXPECT_EQ(Count("ANALYSIS", "ANALYSISNUM = " + old), 0);
    EXPECT_EQ(Count("CHEWSUMMARY", "CHEWSUMMARYNUM = " + old), 0);
    EXPECT_EQ(Count("CHEWCYCLE", "CHEWSUMMARYNUM = " + old), 0);
    EXPECT_EQ(Count("ACP", "CHEWSUMMARYNUM = " + old), 0);
    EXPECT_EQ(Count("CHEWNUMERIC", "CHEWSUMMARYNUM = " + old), 0);
}

TEST_F(MasticationStorageTest, AFailedCommitLeavesTheTablesAsTheyWere) {
    TMasticationDocument* doc = Analysed();
    ASSERT_TRUE(doc->Commit(true));
    const int stored = doc->GetAnalysisNumber();
    const std::vector<int> before = Counts();
    // The triggers below raise this exception, which makes the database itself refuse a chosen
    // statement in the middle of a commit.
    Execute("create exception ROW_REFUSED 'row refused'");

    // The commit fails at its last rows, and at the removal of the analysis
    // it replaces, after every new row is written.
    const std::pair<const char*, const char*> failures[] = {
        {"the last rows", "for CHEWNUMERIC active before insert"},
        {"the removal of the old analysis", "for ANALYSIS active before delete"},
    };
    for (const auto& [what, when] : failures) {
        Execute(std::string("create trigger REFUSE_ROW ") + when +
                " position 0 as begin exception ROW_REFUSED; end");
        // Boxes from the previous round are dropped so that the count of one below belongs to this
        // commit alone.
        boxes->Clear();
        doc->SetTitle("Changed");
        // An unforced commit does nothing on a clean document, so the test marks it changed to be
        // sure that the trigger is reached.
        doc->SetDirty(true);
        EXPECT_FALSE(doc->Commit(false)) << what;
        EXPECT_EQ(Counts(), before) << what;
        // The query has no condition because one analysis is expected in the table, still under
        // its old title and not "Changed".
        EXPECT_EQ(QueryText("select ANALYSISTITLE from ANALYSIS"), "Gum, right side") << what;
        EXPECT_EQ(QueryInt("select ANALYSISNUM from ANALYSIS"), stored) << what;
        // The document still names the stored analysis and keeps its changes.
        EXPECT_EQ(doc->GetAnalysisNumber(), stored) << what;
        EXPECT_TRUE(doc->IsDirty()) << what;
        ASSERT_EQ(boxes->Count(), 1u) << what;
        EXPECT_EQ(boxes->Boxes()[0].caption, "Database Error") << what;
        // The trigger must go before the next round, which creates another under the same name,
        // and so must the last one before the statement after the loop.
        Execute("drop trigger REFUSE_ROW");
    }

    // A document that was never stored does not count as stored after a
    // failure.
    Execute("create trigger REFUSE_ROW for CHEWNUMERIC active before insert position 0 as "
            "begin exception ROW_REFUSED; end");
    TMasticationDocument* fresh = Analysed("Another");
    EXPECT_FALSE(fresh->Commit(true));
    EXPECT_FALSE(fresh->IsSaved());
    // Number 0 marks a document that has no stored analysis; a number drawn for the failed attempt
    // must not remain in it.
    EXPECT_EQ(fresh->GetAnalysisNumber(), 0);
    EXPECT_EQ(Counts(), before);
}

TEST_F(MasticationStorageTest, WithoutATitleTheTitleIsAskedAndCancelStoresNothing) {
    TMasticationDocument* doc = Analysed("");
    // The driver answers the dialog in place of a user. The one it replaces is kept from this
    // first call only, since the second call would return this test's own lambda.
    previousDriver_ = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        EXPECT_EQ(dialog.GetCaption(), std::string("Save Mastication Summary"));
        dialog.CloseWindow(IDCANCEL);
    });
    // Even a forced commit needs a title, so cancelling the dialog makes it fail before a row is
    // written.
    EXPECT_FALSE(doc->Commit(true));
    EXPECT_EQ(Count("ANALYSIS"), 0);

    OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        // The cast is unchecked and relies on the title prompt being an input dialog.
        auto& input = static_cast<OWL::TInputDialog&>(dialog);
        input.GetEdit()->SetText("O'Neil's gum");
        dialog.CloseWindow(IDOK);
    });
    EXPECT_TRUE(doc->Commit(true));
    // The quote travels as a value.
    EXPECT_EQ(QueryText("select ANALYSISTITLE from ANALYSIS"), "O'Neil's gum");
    EXPECT_EQ(doc->GetTitle(), "O'Neil's gum");
}

TEST_F(MasticationStorageTest, StoredCyclesOpenInCycleOrderAndThoseOutsideTheRecordingAreDropped) {
    TMasticationDocument* doc = Analysed();
    ASSERT_TRUE(doc->Commit(true));
    const std::string key = std::to_string(doc->GetAnalysisNumber());
    const int count = doc->NumberOfCycles();
    // Cycles 3 and 5 are spoiled below, and with at least six there is still a good cycle after
    // them that has to survive.
    ASSERT_GE(count, 6);
    const unsigned frames = data_->GetData()->SampleCount();

    // The rows written again in reverse order, so the row numbers run
    // against the cycle numbers; cycle 3 now ends beyond the recording and
    // cycle 5 turns before it starts.
    Execute("delete from CHEWCYCLE");
    for (int i = count; i >= 1; --i) {
        const TCycle c = doc->GetCycle(static_cast<short>(i));
        // With 1000 frames, cycle 3 gets its occlusion at frame 1100, past the last valid index of
        // 999.
        const unsigned occlusion = i == 3 ? frames + 100 : c.OcclusionStart();
        // If cycle 5 starts at frame 400 its turning point becomes 399, which breaks the order of
        // start, turn and occlusion.
        const unsigned turn = i == 5 ? c.Start() - 1 : c.TurningPoint();
        // The statement names no columns, so the values must follow the order of the table's
        // columns and a new column would break it.
        Execute("insert into CHEWCYCLE values (0, " + std::to_string(occlusion) + ", " +
                std::to_string(i) + ", 0, " + std::to_string(c.Start()) + ", " +
                std::to_string(turn) + ", 1, " + key + ")");
    }
    TMasticationDocument* reopened = Empty();
    ASSERT_TRUE(reopened->Open(0, key.c_str()));
    std::vector<int> numbers;
    for (const TCycle& c : reopened->Cycles()) {
        numbers.push_back(c.Number());
        EXPECT_LT(c.OcclusionStart(), frames);
    }
    std::vector<int> expected;
    for (int i = 1; i <= count; ++i) {
        // For eight cycles the expected list is 1, 2, 4, 6, 7, 8: ascending although the rows were
        // written from 8 down to 1, and with the gaps kept, not renumbered.
        if (i != 3 && i != 5) {
            expected.push_back(i);
        }
    }
    EXPECT_EQ(numbers, expected);
}

TEST_F(MasticationStorageTest, ACycleAcceptedAgainOpensAccepted) {
    TMasticationDocument* doc = Analysed();
    ASSERT_TRUE(doc->Commit(true));
    const std::string key = std::to_string(doc->GetAnalysisNumber());
    // Two cycles the analysis keeps.
    std::vector<int> valid;
    for (const TCycle& c : doc->Cycles()) {
        // Cycles before the starting cycle are passed over, as are those already invalid, so that
        // the flags set below are the only reason for a different result.
        if (c.Valid() && c.Number() >= doc->StartingCycle()) {
            valid.push_back(c.Number());
        }
    }
    ASSERT_GE(valid.size(), 2u);
    const std::string accepted = std::to_string(valid[0]);
    const std::string rejected = std::to_string(valid[1]);
    // As an analysis stored by an older version keeps it: rejected, then
    // accepted again; and one the user rejected.
    Execute("update CHEWCYCLE set CYCLEREJECTED = 1, CYCLEVALID = 1 where CYCLEINDEX = " +
            accepted);
    // The two updates differ only in CYCLEVALID: both cycles carry the rejected mark, and the
    // valid flag decides which way each one opens.
    Execute("update CHEWCYCLE set CYCLEREJECTED = 1, CYCLEVALID = 0 where CYCLEINDEX = " +
            rejected);
    TMasticationDocument* reopened = Empty();
    ASSERT_TRUE(reopened->Open(0, key.c_str()));
    const auto a = static_cast<short>(valid[0]);
    const auto r = static_cast<short>(valid[1]);
    EXPECT_EQ(reopened->GetCycle(a).Valid(), 1);
    // The valid flag wins over the stored rejected mark, which is cleared on opening. Had it
    // stayed set, the next validation could drop the cycle again.
    EXPECT_EQ(reopened->GetCycle(a).Rejected(), 0);
    EXPECT_EQ(reopened->GetCycle(r).Valid(), 0);
    EXPECT_NE(reopened->GetCycle(r).Rejected(), 0);
    // Validation keeps the re-accepted cycle and the user's rejection.
    reopened->ProcessCycles();
    EXPECT_NE(reopened->GetCycle(a).Valid(), 0);
    EXPECT_EQ(reopened->GetCycle(r).Valid(), 0);
}

TEST_F(MasticationStorageTest, OnlyAMasticationAnalysisOfThisRecordingOpens) {
    TMasticationDocument* doc = Analysed();
    ASSERT_TRUE(doc->Commit(true));
    const std::string key = std::to_string(doc->GetAnalysisNumber());
    // Number 900 has the right type but the wrong trace, and 901 the right trace but the wrong
    // type, so each fails on one condition alone.
    Execute(
        "insert into ANALYSIS (ANALYSISNUM, ANALYSISDATE, ANALYSISTITLE, ANALYSISTYPE, TRACENUM) "
        "values (900, '2026-01-01', 'Other trace', 'MAST', " +
        std::to_string(kOtherTrace) + ")");
    Execute(
        "insert into ANALYSIS (ANALYSISNUM, ANALYSISDATE, ANALYSISTITLE, ANALYSISTYPE, TRACENUM) "
        "values (901, '2026-01-01', 'EGN of this trace', 'EGN', " +
        std::to_string(kTrace) + ")");

    // After the two stored rows come a number that no analysis has, an empty text, and two texts
    // that are not plain numbers. "1 or 1=1" starts with a digit, so reading only the leading
    // number would not be enough to refuse it.
    const char* refused[] = {"900", "901", "12345", "", "1 or 1=1", "x"};
    // The lambda supplies empty documents on demand, so the check can try a value on a document
    // that no earlier attempt has touched.
    chewtest::ExpectRefused({std::begin(refused), std::end(refused)}, [this] { return Empty(); });
    EXPECT_FALSE(Empty()->Open(0, nullptr));
    // The accepted number shows that the refusals above come from the values and not from a
    // document that could open nothing.
    EXPECT_TRUE(Empty()->Open(0, key.c_str()));
}

TEST_F(MasticationStorageTest, RevertWithClearingForgetsTheStoredAnalysis) {
    TMasticationDocument* doc = Analysed();
    ASSERT_TRUE(doc->Commit(true));
    // Clearing cuts the link between document and database: the number returns to 0 and the title
    // is emptied, but nothing is deleted.
    EXPECT_TRUE(doc->Revert(true));
    EXPECT_EQ(doc->GetAnalysisNumber(), 0);
    EXPECT_FALSE(doc->IsSaved());
    EXPECT_EQ(doc->GetTitle(), "");
    // The stored rows stay in the database.
    EXPECT_EQ(Count("ANALYSIS"), 1);
}

} // namespace

namespace {

// This fixture swaps the ten-cycle recording for one of 500 cycles and inherits the helpers, so
// the same round trip runs on a long list of cycles.
class LongChewingStorageTest : public MasticationStorageTest {
protected:
    void SetUp() override {
        MasticationStorageTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // code below could use a data_ that was never set.
        if (HasFatalFailure()) {
            return;
        }
        chewrec::ChewingOptions options;
        options.cycles = 500;
        // release() gives up ownership of the new recording and passes it on as a plain pointer.
        // Documents are created after this point and so analyse the long recording.
        data_->AttachData(chewrec::MakeChewingRecording(options).recording.release());
        // The swap is part of the setup, so the data document starts the test as unchanged.
        data_->SetDirty(false);
    }
};

TEST_F(LongChewingStorageTest, FiveHundredCyclesGoAndComeBackWhole) {
    TMasticationDocument* doc = Analysed("Long");
    // The analysis need not find all 500 generated cycles, so a small shortfall is allowed here;
    // the comparisons after storing are exact.
    ASSERT_GE(doc->NumberOfCycles(), 490);
    ASSERT_TRUE(doc->Commit(true));
    EXPECT_EQ(Count("CHEWCYCLE"), doc->NumberOfCycles());
    TMasticationDocument* reopened = Empty();
    ASSERT_TRUE(reopened->Open(0, std::to_string(doc->GetAnalysisNumber()).c_str()));
    ASSERT_EQ(reopened->NumberOfCycles(), doc->NumberOfCycles());
    // The last cycle is compared because a list cut short or out of order would show at its end.
    EXPECT_EQ(reopened->Cycles().back().Number(), doc->Cycles().back().Number());
    EXPECT_EQ(reopened->Cycles().back().End(), doc->Cycles().back().End());
}

} // namespace
