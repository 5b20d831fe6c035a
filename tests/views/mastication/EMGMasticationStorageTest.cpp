// An EMG mastication analysis stored in and reopened from a real embedded
// database: the rows it writes, the thresholds and the long channel label
// coming back, the analysis a new commit replaces, the refusals (no saved
// chewing analysis, a label the database cannot hold, a database error,
// a cancelled title), the RMS trace rebuilt with the stored time constant,
// the cycle ends found again, the cascade from the chewing analysis, and
// reverting.

#include "tests/docview/core/TestRecordings.h"
#include "tests/docview/summary/StoredAnalysisTest.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "tests/views/mastication/StoredChewingChecks.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/InputDialog.h"
#include "views/mastication/analysis/EMGMasticationDocument.h"
#include "views/mastication/analysis/MasticationDocument.h"
#include "views/mastication/analysis/RMSDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A second trace row that SetUp adds so that the database can hold an analysis of another
// recording. OnlyAnEmgAnalysisOfThisRecordingOpens attaches analysis 900 to it.
constexpr int kOtherTrace = 8;
// The longest label a recording's channel holds.
constexpr const char* kLongLabel = "MasseterR";

// The tests keep plain pointers to documents built on data_ and never delete them, so these
// pointers may be used only until TearDown resets data_. rms_ is shared by each document that
// Analysed and Empty make, so a change of its time constant reaches all of them.
class EMGMasticationStorageTest : public docviewtest::StoredAnalysisTest {
protected:
    // The chewing analysis is committed here because an EMG analysis is refused unless the chewing
    // analysis it links to has a stored number. Its title is set first, since a commit without one
    // may stop to ask for it.
    void SetUp() override {
        StoredAnalysisTest::SetUp();
        AddTrace(kOtherTrace, 1, "T2");
        data_ = Recording(true);
        rms_ = new TEMG_RMSDocument(data_.get(), 100);
        jaw_ = new TMasticationDocument(data_.get());
        jaw_->Analyze();
        jaw_->SetTitle("Gum");
        ASSERT_TRUE(jaw_->Commit(true));
        ASSERT_GT(jaw_->GetAnalysisNumber(), 0);
    }
    // The recording goes first, while the base fixture is still set up. Swapping the two calls
    // would leave documents alive after the base has torn down.
    void TearDown() override {
        data_.reset();
        StoredAnalysisTest::TearDown();
    }

    // A chewing recording of this test's trace, with or without EMG.
    std::unique_ptr<TDataDocument> Recording(bool emg) {
        chewrec::ChewingOptions options;
        options.cycles = 10;
        options.emg = emg;
        if (emg) {
            // Label i lands on channel 4 + i, as the stored rows show: index 2, the long label, is
            // read back from channel 6. Moving a label here changes the channel numbers that the
            // tests expect.
            options.emgLabels = {"TA-R", "TA-L", kLongLabel, "MM-L",
                                 "DA-R", "DA-L", "SCM-R",    "SCM-L"};
        }
        return StoredTrace(std::move(chewrec::MakeChewingRecording(options).recording));
    }

    // An analysis of the stored chewing analysis with its average.
    TEMGMasticationDocument* Analysed(const char* title = "Muscles") {
        // The link to jaw_ comes before CalculateACC because the average is taken over the cycles
        // of the chewing analysis. 12.5 and 7.25 are exact in binary, so they survive any
        // floating-point column and can be compared without a tolerance. The document comes back
        // dirty, so even an unforced commit writes it.
        auto* doc = new TEMGMasticationDocument(rms_);
        doc->SetTitle(title);
        doc->RMSThreshold(12.5);
        doc->OffsetThreshold(7.25);
        doc->SetEGNDoc(jaw_);
        doc->CalculateACC();
        doc->SetNarrativeText("Balanced masseters.");
        return doc;
    }
    // A document with no link, title or average, used as the target of Open. It hangs on the same
    // rms_ as the stored analysis, so opening it can also change the trace under the other
    // documents.
    TEMGMasticationDocument* Empty() { return new TEMGMasticationDocument(rms_); }

    // Rows of the EMG analysis's tables; the chewing analysis's cycles are
    // counted apart.
    std::vector<int> Counts() {
        return {Count("ANALYSIS", "ANALYSISTYPE = 'RMS'"), Count("RMSSUMMARY"), Count("RMSNUMERIC"),
                Count("CHEWCYCLE", "CHEWSUMMARYNUM <> " + JawKey())};
    }
    // Read from the document at each call, not cached, because a new commit of jaw_ changes its
    // number. A test that needs the old number has to copy it before that commit.
    std::string JawKey() const { return std::to_string(jaw_->GetAnalysisNumber()); }
    // The statement is wrapped as a scalar subquery, so it must select one column of one row. The
    // inner cast widens the value to double before it becomes text. RDB$DATABASE is Firebird's
    // one-row system table and serves only to make the select yield one row.
    double Float(const std::string& sql) {
        return std::stod(QueryText("select cast(cast((" + sql +
                                   ") as double precision) as varchar(40)) "
                                   "from RDB$DATABASE"));
    }
    // The insert names no columns, so the values must follow the table's column order, which
    // differs from the parameter order: the occlusion start comes right after the leading 0 and
    // the key comes last. A column added to or dropped from CHEWCYCLE breaks this statement.
    void InsertCycle(const std::string& key, int number, unsigned start, unsigned turn,
                     unsigned occlusion, int rejected = 0, int valid = 1) {
        Execute("insert into CHEWCYCLE values (0, " + std::to_string(occlusion) + ", " +
                std::to_string(number) + ", " + std::to_string(rejected) + ", " +
                std::to_string(start) + ", " + std::to_string(turn) + ", " + std::to_string(valid) +
                ", " + key + ")");
    }

    // Both scopes are declared before data_, so they are built before it and destroyed after it,
    // and they cover SetUp and TearDown as well as the test body.
    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
    std::unique_ptr<TDataDocument> data_;
    // Made with a time constant of 100, the value the tests expect in RMSTIMECONSTANT and again
    // after a reopen.
    TEMG_RMSDocument* rms_ = nullptr;
    TMasticationDocument* jaw_ = nullptr;
};

// Uses the document's own getters as the expected values, so it checks that the rows agree with
// what the open document shows. The same number keys the ANALYSIS row, the summary, the muscle
// rows and the cycle rows.
TEST_F(EMGMasticationStorageTest, AnAnalysisStoresItsRowsUnderOneNumber) {
    TEMGMasticationDocument* doc = Analysed();
    ASSERT_TRUE(doc->HasACC());
    ASSERT_EQ(doc->NumberOfMuscles(), 8);
    ASSERT_GT(doc->NumberOfCycles(), 5);
    // No force is needed: the setters called in Analysed have left the document dirty.
    ASSERT_TRUE(doc->Commit(false));
    EXPECT_EQ(boxes->Count(), 0u);
    const int number = doc->GetAnalysisNumber();
    ASSERT_GT(number, 0);
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_TRUE(doc->IsSaved());
    const std::string key = std::to_string(number);

    const std::string analysis = " from ANALYSIS where ANALYSISNUM = " + key;
    EXPECT_EQ(QueryText("select ANALYSISTYPE" + analysis), "RMS");
    EXPECT_EQ(QueryText("select ANALYSISTITLE" + analysis), "Muscles");
    EXPECT_EQ(QueryInt("select TRACENUM" + analysis), kTrace);
    EXPECT_EQ(QueryBlob("select NOTES" + analysis), "Balanced masseters.");

    const std::string summary = " from RMSSUMMARY where RMSSUMMARYNUM = " + key;
    EXPECT_EQ(QueryInt("select RMSTIMECONSTANT" + summary), 100);
    EXPECT_EQ(QueryInt("select RMSCYCLELENGTH" + summary), doc->MeanCycleLength());
    EXPECT_GT(doc->MeanCycleLength(), 0);
    // In RMSSUMMARY this column points to the chewing analysis. In CHEWCYCLE the column of the
    // same name holds the number of whichever analysis owns the cycle, here the EMG analysis
    // itself.
    EXPECT_EQ(QueryInt("select CHEWSUMMARYNUM" + summary), jaw_->GetAnalysisNumber());
    EXPECT_EQ(QueryInt("select ANALYSISNUM" + summary), number);
    EXPECT_DOUBLE_EQ(Float("select RMSONSETTHRESHOLD" + summary), 12.5);
    EXPECT_DOUBLE_EQ(Float("select RMSOFFSETTHRESHOLD" + summary), 7.25);

    // Every cycle, accepted or not, with the start of its occlusion.
    EXPECT_EQ(Count("CHEWCYCLE", "CHEWSUMMARYNUM = " + key), doc->NumberOfCycles());
    // GetCycle counts from 1 and so matches CYCLEINDEX; the same cycle is Cycles()[2]. The column
    // CYCLEEND holds the start of the occlusion, not TCycle::End(), which is why the end has to be
    // worked out when the analysis is opened.
    const TCycle third = doc->GetCycle(3);
    EXPECT_EQ(
        QueryInt("select CYCLEEND from CHEWCYCLE where CYCLEINDEX = 3 and CHEWSUMMARYNUM = " + key),
        static_cast<int64_t>(third.OcclusionStart()));

    // One row per muscle in the muscle order, the long label whole.
    ASSERT_EQ(Count("RMSNUMERIC", "RMSSUMMARYNUM = " + key), 8);
    std::vector<int64_t> channels;
    // QueryInt gives one value, so each pass picks one row with "rows i to i", which counts from
    // 1. Sorting by RMSNUMERICNUM makes the order of the rows part of the check.
    for (int i = 1; i <= 8; ++i) {
        channels.push_back(
            QueryInt("select RSMCHANNEL from RMSNUMERIC order by RMSNUMERICNUM rows " +
                     std::to_string(i) + " to " + std::to_string(i)));
    }
    // Muscles 0 and 1 are channels 8 and 9 (DA), 2 to 5 are channels 4 to 7 (TA, then the two
    // masseters), and 6 and 7 are channels 10 and 11 (SCM). Muscle indexes and channel numbers are
    // therefore not interchangeable.
    EXPECT_EQ(channels, (std::vector<int64_t>{8, 9, 4, 5, 6, 7, 10, 11}));
    // The label has 9 characters, so a column of 8 could not hold it whole.
    EXPECT_EQ(QueryText("select RSMCHANNELLABEL from RMSNUMERIC where RSMCHANNEL = 6"), kLongLabel);
    // The column holds labels of the recording's full label field.
    EXPECT_GE(QueryInt("select RDB$CHARACTER_LENGTH from RDB$FIELDS f join RDB$RELATION_FIELDS r "
                       "on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$FIELD_NAME = "
                       "'RSMCHANNELLABEL'"),
              10);
    // Muscle 2 is channel 4.
    const std::string muscle = " from RMSNUMERIC where RSMCHANNEL = 4";
    // The tolerance is a thousandth of the value: a mean of 50 may differ by 0.05. The deviations
    // get 1e-6 on top, since a deviation of 0 would otherwise leave no room at all.
    EXPECT_NEAR(Float("select RMSAREAMEAN" + muscle), doc->MeanArea(2), 1e-3 * doc->MeanArea(2));
    EXPECT_NEAR(Float("select RMSAREASD" + muscle), doc->SDArea(2), 1e-3 * doc->SDArea(2) + 1e-6);
    // A mean of 0 would make the comparison above pass for an empty row, so the area has to be
    // positive.
    EXPECT_GT(doc->MeanArea(2), 0.0);
    const TACC* acc = doc->GetACC(2);
    EXPECT_NEAR(Float("select RMSPEAKMEAN" + muscle), acc->PeakAmplitude().Mean(0),
                1e-3 * acc->PeakAmplitude().Mean(0));
    EXPECT_NEAR(Float("select RMSPEAKSD" + muscle), acc->PeakAmplitude().SD(0),
                1e-3 * acc->PeakAmplitude().SD(0) + 1e-6);
    EXPECT_EQ(QueryInt("select RMSPEAKTIME" + muscle), doc->TimeToPeak(2));
    EXPECT_EQ(QueryInt("select RMSHALFPEAKTIME" + muscle), doc->TimeToHalfPeak(2));
}

// The edits are made on a copy of the cycles that is then handed back with SetCycles; the copy
// stays in the test as the reference for the reopened cycles.
TEST_F(EMGMasticationStorageTest, AStoredAnalysisReopensWithItsThresholdsLabelAndCycles) {
    TEMGMasticationDocument* stored = Analysed();
    // One cycle rejected and one accepted again after a rejection.
    std::vector<TCycle> cycles = stored->Cycles();
    // Index 1 is cycle 2, which stays rejected. Index 2 is cycle 3, which is rejected and then
    // marked valid.
    cycles[1].SetRejected(1);
    cycles[2].SetRejected(1);
    cycles[2].SetValid(1);
    stored->SetCycles(cycles);
    ASSERT_TRUE(stored->Commit(true));

    TEMGMasticationDocument* reopened = Empty();
    // Values unlike the stored 12.5 and 7.25, so that finding the stored ones afterwards proves
    // that Open replaced them.
    reopened->RMSThreshold(40.0);
    reopened->OffsetThreshold(30.0);
    ASSERT_TRUE(reopened->Open(0, std::to_string(stored->GetAnalysisNumber()).c_str()));
    EXPECT_EQ(boxes->Count(), 0u);
    EXPECT_EQ(reopened->GetTitle(), "Muscles");
    EXPECT_EQ(reopened->NarrativeText(), "Balanced masseters.");
    EXPECT_EQ(reopened->GetAnalysisNumber(), stored->GetAnalysisNumber());
    EXPECT_TRUE(reopened->IsSaved());
    EXPECT_FALSE(reopened->IsDirty());
    EXPECT_DOUBLE_EQ(reopened->RMSThreshold(), 12.5);
    EXPECT_DOUBLE_EQ(reopened->OffsetThreshold(), 7.25);
    // Muscle 4 is channel 6.
    EXPECT_STREQ(reopened->ChannelLabel(4), kLongLabel);
    // The average is not stored; the views compute it again.
    EXPECT_FALSE(reopened->HasACC());

    // Fatal on a mismatch, because the loop below indexes the reopened cycles by the size of the
    // reference.
    ASSERT_EQ(reopened->NumberOfCycles(), static_cast<int>(cycles.size()));
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const TCycle& was = cycles[i];
        const TCycle& is = reopened->Cycles()[i];
        EXPECT_EQ(is.Number(), was.Number());
        EXPECT_EQ(is.Start(), was.Start());
        EXPECT_EQ(is.TurningPoint(), was.TurningPoint());
        EXPECT_EQ(is.OcclusionStart(), was.OcclusionStart());
        EXPECT_EQ(is.Valid(), was.Valid()) << was.Number();
        // The cycle accepted again comes back without its rejection.
        EXPECT_EQ(is.Rejected(), was.Valid() != 0 ? 0 : was.Rejected()) << was.Number();
    }
    // Fixed values back up the loop, whose expectation is itself derived from Valid(). If
    // rejecting a cycle left it valid, the loop would accept a lost rejection, but the check of
    // index 1 would not.
    EXPECT_EQ(reopened->Cycles()[2].Rejected(), 0);
    EXPECT_EQ(reopened->Cycles()[1].Rejected(), 1);
}

// A repeated save replaces the analysis: it gets a new number and the rows of the old number go.
// Equal totals before and after show that nothing was left behind, and the counts by key show that
// the remaining rows belong to the second save.
TEST_F(EMGMasticationStorageTest, SavingTwiceLeavesOnlyTheSecondAnalysisWithAllItsRows) {
    TEMGMasticationDocument* doc = Analysed();
    ASSERT_TRUE(doc->Commit(true));
    const int first = doc->GetAnalysisNumber();
    const std::vector<int> once = Counts();
    EXPECT_EQ(once, (std::vector<int>{1, 1, 8, doc->NumberOfCycles()}));

    // Clean and not forced: nothing happens.
    ASSERT_TRUE(doc->Commit(false));
    // A save that wrote anything would have given a new number, so an unchanged number shows that
    // the commit was skipped although it returned true.
    EXPECT_EQ(doc->GetAnalysisNumber(), first);

    ASSERT_TRUE(doc->Commit(true));
    const int second = doc->GetAnalysisNumber();
    EXPECT_NE(second, first);
    EXPECT_EQ(Counts(), once);
    const std::string key = std::to_string(second);
    EXPECT_EQ(Count("ANALYSIS", "ANALYSISNUM = " + key), 1);
    EXPECT_EQ(Count("RMSSUMMARY", "RMSSUMMARYNUM = " + key), 1);
    EXPECT_EQ(Count("RMSNUMERIC", "RMSSUMMARYNUM = " + key), 8);
    EXPECT_EQ(Count("CHEWCYCLE", "CHEWSUMMARYNUM = " + key), doc->NumberOfCycles());
    // The chewing analysis's own rows are untouched.
    EXPECT_EQ(Count("CHEWCYCLE", "CHEWSUMMARYNUM = " + JawKey()), jaw_->NumberOfCycles());
}

// The two halves empty one child table each: without cycles the 8 muscle rows are still written,
// and without muscles the cycle rows are. The summary row is written even when it has no muscle
// rows.
TEST_F(EMGMasticationStorageTest, NoMusclesWriteNoMuscleRowAndNoCyclesNoCycleRow) {
    TEMGMasticationDocument* withoutCycles = Analysed("No cycles");
    // Cleared after Analysed has computed the average, so the muscles still have figures to store.
    withoutCycles->SetCycles({});
    ASSERT_TRUE(withoutCycles->Commit(true));
    const std::string key = std::to_string(withoutCycles->GetAnalysisNumber());
    EXPECT_EQ(Count("CHEWCYCLE", "CHEWSUMMARYNUM = " + key), 0);
    EXPECT_EQ(Count("RMSNUMERIC", "RMSSUMMARYNUM = " + key), 8);

    // A recording without EMG channels: no muscles.
    std::unique_ptr<TDataDocument> jawOnly = Recording(false);
    // This RMS document is built on the local recording, so jawOnly must stay alive until the last
    // use of withoutMuscles.
    auto* rms = new TEMG_RMSDocument(jawOnly.get(), 100);
    auto* withoutMuscles = new TEMGMasticationDocument(rms);
    ASSERT_EQ(withoutMuscles->NumberOfMuscles(), 0);
    withoutMuscles->SetTitle("No muscles");
    // The link is to the chewing analysis of the other recording object. Its cycles are what
    // CalculateACC takes over, which is why the stored cycle count below is compared with jaw_.
    withoutMuscles->SetEGNDoc(jaw_);
    withoutMuscles->CalculateACC();
    ASSERT_TRUE(withoutMuscles->Commit(true));
    const std::string other = std::to_string(withoutMuscles->GetAnalysisNumber());
    EXPECT_EQ(Count("RMSSUMMARY", "RMSSUMMARYNUM = " + other), 1);
    EXPECT_EQ(Count("RMSNUMERIC", "RMSSUMMARYNUM = " + other), 0);
    EXPECT_EQ(Count("CHEWCYCLE", "CHEWSUMMARYNUM = " + other), jaw_->NumberOfCycles());
    EXPECT_EQ(boxes->Count(), 0u);
}

// Opening has to bring the shared rms_ back to the stored time constant, and the reopened document
// must then point to the rebuilt trace. One sample stands for the whole trace.
TEST_F(EMGMasticationStorageTest, AStoredTimeConstantThatDiffersRebuildsTheTraceBeforeTheCycles) {
    TEMGMasticationDocument* stored = Analysed();
    ASSERT_TRUE(stored->Commit(true));
    const unsigned probe = stored->GetCycle(3).OcclusionStart();
    const int position = stored->ChannelIndex(0);
    const int channels = rms_->RMSData()->NumberOfChannels();
    // Samples are interleaved by frame: with 8 channels, frame 100 at position 2 is element 100 *
    // 8 + 2 = 802. The cast widens the product before it can overflow. The trace is a parameter
    // because changing the time constant may replace the object that RMSData() returns.
    auto sample = [&](RawDataFile* trace) {
        return (*trace)[static_cast<std::size_t>(probe) * channels + position];
    };
    const auto at100 = sample(rms_->RMSData());

    rms_->ChangeTimeConstant(20);
    // Guards the test: if the two time constants gave the same sample here, the equality after
    // reopening would prove nothing.
    ASSERT_NE(sample(rms_->RMSData()), at100);
    // Created while the trace has a time constant of 20, so the document starts on the wrong trace
    // and Open has to move it.
    TEMGMasticationDocument* reopened = Empty();
    ASSERT_TRUE(reopened->Open(0, std::to_string(stored->GetAnalysisNumber()).c_str()));
    EXPECT_EQ(rms_->TimeConstant(), 100);
    // The analysis reads the rebuilt trace, not the one it was made on.
    EXPECT_EQ(reopened->GetRMSData(), rms_->RMSData());
    EXPECT_EQ(sample(reopened->GetRMSData()), at100);
    EXPECT_EQ(reopened->NumberOfCycles(), stored->NumberOfCycles());
}

struct EndCase {
    const char* what;
    unsigned occlusion; // of the first cycle; the next one starts at 1000
    unsigned end;       // the first cycle's end found again
};

// The end is not stored, so Open derives it as the later of the occlusion start and the frame
// before the next cycle's start. With the next start at 1000, an occlusion at 950 gives max(950,
// 999) = 999, and one at 1200 gives 1200.
TEST_F(EMGMasticationStorageTest, CycleEndsAreFoundAgainFromTheNextStartAndTheOcclusion) {
    const EndCase cases[] = {
        {"occlusion before the next start", 950, 999},
        {"occlusion after the next start", 1200, 1200},
        {"occlusion at the frame before the next start", 999, 999},
    };
    TEMGMasticationDocument* stored = Analysed();
    ASSERT_TRUE(stored->Commit(true));
    const std::string key = std::to_string(stored->GetAnalysisNumber());
    // The bound for a cycle that fits in the trace. The recording must be longer than the 1501
    // frames used below, or cycle 2 would be left out too.
    const unsigned frames = rms_->RMSData()->SampleCount();
    for (const EndCase& c : cases) {
        // Clears the stored cycles in the first round and the rows of the previous case in the
        // later ones, so each case opens only the rows inserted here.
        Execute("delete from CHEWCYCLE where CHEWSUMMARYNUM = " + key);
        // Written out of order: they open in cycle order.
        InsertCycle(key, 2, 1000, 1300, 1500);
        InsertCycle(key, 1, 500, 700, c.occlusion);
        // Beyond the trace: left out.
        InsertCycle(key, 3, 1600, 1700, frames + 10);
        TEMGMasticationDocument* reopened = Empty();
        ASSERT_TRUE(reopened->Open(0, key.c_str())) << c.what;
        ASSERT_EQ(reopened->NumberOfCycles(), 2) << c.what;
        const TCycle first = reopened->GetCycle(1);
        const TCycle last = reopened->GetCycle(2);
        EXPECT_EQ(first.End(), c.end) << c.what;
        EXPECT_EQ(first.TerminalPosition(), 0u) << c.what;
        // The last cycle has no next start, so it ends one frame after its occlusion: 1500 + 1.
        // This also shows that row 3 is dropped before the ends are found; had it counted as the
        // next cycle, the end would be max(1500, 1599) = 1599.
        EXPECT_EQ(last.End(), 1501u) << c.what;
        EXPECT_EQ(last.TerminalPosition(), 1501u) << c.what;
    }
}

// Missing cycle rows are not an error: Open succeeds and loads the rest of the analysis.
TEST_F(EMGMasticationStorageTest, AStoredAnalysisWithoutCycleRowsOpensWithNoCycles) {
    TEMGMasticationDocument* stored = Analysed();
    ASSERT_TRUE(stored->Commit(true));
    const std::string key = std::to_string(stored->GetAnalysisNumber());
    Execute("delete from CHEWCYCLE where CHEWSUMMARYNUM = " + key);
    TEMGMasticationDocument* reopened = Empty();
    // Fills the document first, so that a count of 0 shows that Open removed the old cycles and
    // did not merely leave an empty list alone.
    reopened->SetCycles(stored->Cycles());
    ASSERT_TRUE(reopened->Open(0, key.c_str()));
    EXPECT_EQ(reopened->NumberOfCycles(), 0);
    EXPECT_EQ(reopened->GetTitle(), "Muscles");
}

// The delete goes straight to the database, past both documents, so it is the schema alone that
// removes the dependent rows.
TEST_F(EMGMasticationStorageTest, DeletingTheChewingAnalysisDeletesTheEmgAnalysesMadeFromIt) {
    TEMGMasticationDocument* doc = Analysed();
    ASSERT_TRUE(doc->Commit(true));
    ASSERT_EQ(Counts(), (std::vector<int>{1, 1, 8, doc->NumberOfCycles()}));
    Execute("delete from ANALYSIS where ANALYSISNUM = " + JawKey());
    EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0, 0}));
    // Counts() skips the cycles of the chewing analysis, so the unfiltered counts are needed to
    // show that its own rows went as well.
    EXPECT_EQ(Count("ANALYSIS"), 0);
    EXPECT_EQ(Count("CHEWCYCLE"), 0);
}

// A new commit of jaw_ deletes the row under its old number, and deleting that row normally takes
// the EMG analyses along. The stored EMG summary therefore has to be moved to the new number
// before the old row goes, and it must keep its own number and figures.
TEST_F(EMGMasticationStorageTest, SavingTheChewingAnalysisAgainKeepsTheEmgAnalysesMadeFromIt) {
    TEMGMasticationDocument* doc = Analysed();
    std::vector<TCycle> cycles = doc->Cycles();
    cycles[3].SetRejected(1);
    doc->SetCycles(cycles);
    ASSERT_TRUE(doc->Commit(true));
    const int emg = doc->GetAnalysisNumber();
    const std::string key = std::to_string(emg);
    const std::vector<int> before = Counts();
    ASSERT_EQ(before, (std::vector<int>{1, 1, 8, doc->NumberOfCycles()}));
    // Read from the database before the chewing analysis is saved again. The later comparison is
    // exact, without the 1e-3 tolerance used elsewhere, because the rows must be carried over
    // untouched, not computed anew.
    std::vector<double> areas;
    for (int i = 0; i < doc->NumberOfMuscles(); ++i) {
        areas.push_back(Float("select RMSAREAMEAN from RMSNUMERIC where RMSSUMMARYNUM = " + key +
                              " and RSMCHANNEL = " + std::to_string(doc->ChannelNumber(i))));
    }

    // The user classifies the chewing pattern and saves the jaw analysis
    // again: it gets a new number.
    const int oldJaw = jaw_->GetAnalysisNumber();
    jaw_->FrontalClass(ClassF2);
    ASSERT_TRUE(jaw_->Commit(true));
    ASSERT_NE(jaw_->GetAnalysisNumber(), oldJaw);
    EXPECT_EQ(boxes->Count(), 0u);
    EXPECT_EQ(Count("ANALYSIS", "ANALYSISNUM = " + std::to_string(oldJaw)), 0);

    // The EMG analysis is still there, whole, and points to the new version.
    EXPECT_EQ(Counts(), before);
    EXPECT_EQ(QueryInt("select CHEWSUMMARYNUM from RMSSUMMARY where RMSSUMMARYNUM = " + key),
              jaw_->GetAnalysisNumber());
    for (int i = 0; i < doc->NumberOfMuscles(); ++i) {
        EXPECT_DOUBLE_EQ(Float("select RMSAREAMEAN from RMSNUMERIC where RMSSUMMARYNUM = " + key +
                               " and RSMCHANNEL = " + std::to_string(doc->ChannelNumber(i))),
                         areas[static_cast<std::size_t>(i)]);
    }
    // The open document's row exists, so it rightly counts as saved.
    EXPECT_TRUE(doc->IsSaved());
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_EQ(Count("ANALYSIS", "ANALYSISNUM = " + key + " and ANALYSISTYPE = 'RMS'"), 1);

    // Reopened, it is the analysis the user stored.
    TEMGMasticationDocument* reopened = Empty();
    ASSERT_TRUE(reopened->Open(0, key.c_str()));
    EXPECT_EQ(reopened->GetTitle(), "Muscles");
    EXPECT_EQ(reopened->NarrativeText(), "Balanced masseters.");
    EXPECT_DOUBLE_EQ(reopened->RMSThreshold(), 12.5);
    EXPECT_DOUBLE_EQ(reopened->OffsetThreshold(), 7.25);
    ASSERT_EQ(reopened->NumberOfCycles(), doc->NumberOfCycles());
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const TCycle& was = doc->Cycles()[i];
        const TCycle& is = reopened->Cycles()[i];
        EXPECT_EQ(is.Number(), was.Number());
        EXPECT_EQ(is.Start(), was.Start());
        EXPECT_EQ(is.TurningPoint(), was.TurningPoint());
        EXPECT_EQ(is.OcclusionStart(), was.OcclusionStart());
        EXPECT_EQ(is.Valid(), was.Valid()) << was.Number();
        // Compared directly, because no cycle in this test was accepted again after a rejection.
        EXPECT_EQ(is.Rejected(), was.Rejected()) << was.Number();
    }
    // With the jaw analysis linked, the average and every figure the user
    // sees come back.
    reopened->SetEGNDoc(jaw_);
    // The average is never read from the database, so it has to be computed from the reopened
    // cycles and the linked chewing analysis. Leaving out the link above would leave nothing to
    // average over.
    reopened->CalculateACC();
    ASSERT_TRUE(reopened->HasACC());
    ASSERT_EQ(reopened->NumberOfMuscles(), doc->NumberOfMuscles());
    EXPECT_EQ(reopened->MeanCycleLength(), doc->MeanCycleLength());
    for (int i = 0; i < doc->NumberOfMuscles(); ++i) {
        EXPECT_DOUBLE_EQ(reopened->MeanArea(i), doc->MeanArea(i)) << i;
        EXPECT_DOUBLE_EQ(reopened->SDArea(i), doc->SDArea(i)) << i;
        EXPECT_EQ(reopened->TimeToPeak(i), doc->TimeToPeak(i)) << i;
        EXPECT_EQ(reopened->TimeToHalfPeak(i), doc->TimeToHalfPeak(i)) << i;
        EXPECT_DOUBLE_EQ(reopened->GetACC(i)->PeakAmplitude().Mean(0),
                         doc->GetACC(i)->PeakAmplitude().Mean(0))
            << i;
    }

    // Deleting the new version still takes the EMG analysis along.
    Execute("delete from ANALYSIS where ANALYSISNUM = " + JawKey());
    EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0, 0}));
}

// The chewing analysis is deleted from the trace list while both analyses
// are open: the schema's trigger takes the stored EMG analysis along. The
// open EMG analysis then says why it cannot be saved (never a raw database
// error); once the chewing analysis is saved again, both are stored as new
// analyses.
TEST_F(EMGMasticationStorageTest, AfterItsChewingAnalysisWasDeletedItIsStoredAsANewAnalysis) {
    TEMGMasticationDocument* doc = Analysed();
    ASSERT_TRUE(doc->Commit(true));
    const int stored = doc->GetAnalysisNumber();
    const int oldJaw = jaw_->GetAnalysisNumber();
    // Neither open document is told of this delete; both still carry numbers whose rows are gone.
    Execute("delete from ANALYSIS where ANALYSISNUM = " + JawKey());
    ASSERT_EQ(Count("ANALYSIS"), 0);

    // Emptied so that Boxes()[0] below is the message of this commit.
    boxes->Clear();
    doc->SetNarrativeText("Balanced masseters, checked again.");
    EXPECT_FALSE(doc->Commit(true));
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Save RMS Mastication Summary");
    EXPECT_EQ(boxes->Boxes()[0].text,
              "The chewing (jaw-tracking) analysis this RMS mastication summary was made from has "
              "been deleted from the database. Save the chewing analysis again before this "
              "summary can be saved.");
    EXPECT_EQ(Count("ANALYSIS"), 0);
    // The open chewing analysis no longer counts as stored.
    EXPECT_EQ(jaw_->GetAnalysisNumber(), 0);
    EXPECT_FALSE(jaw_->IsSaved());
    EXPECT_TRUE(jaw_->IsDirty());

    boxes->Clear();
    // The order matters: the EMG commit is refused until the chewing analysis has a stored row
    // again to point to.
    ASSERT_TRUE(jaw_->Commit(false));
    ASSERT_TRUE(doc->Commit(true));
    EXPECT_EQ(boxes->Count(), 0u);
    EXPECT_NE(jaw_->GetAnalysisNumber(), oldJaw);
    EXPECT_NE(doc->GetAnalysisNumber(), stored);
    EXPECT_EQ(Counts(), (std::vector<int>{1, 1, 8, doc->NumberOfCycles()}));
    const std::string key = std::to_string(doc->GetAnalysisNumber());
    EXPECT_EQ(QueryInt("select CHEWSUMMARYNUM from RMSSUMMARY where RMSSUMMARYNUM = " + key),
              jaw_->GetAnalysisNumber());
    EXPECT_EQ(QueryBlob("select NOTES from ANALYSIS where ANALYSISNUM = " + key),
              "Balanced masseters, checked again.");
}

// Covers two ways of lacking a stored chewing analysis: a link to one that was analysed but never
// committed, and no link at all. Both must end in the same message and leave the document without
// a number.
TEST_F(EMGMasticationStorageTest, WithoutASavedChewingAnalysisTheUserIsToldAndNothingIsWritten) {
    auto* unsaved = new TMasticationDocument(data_.get());
    unsaved->Analyze();
    TEMGMasticationDocument* fromUnsaved = Analysed();
    // Replaces the link to the saved jaw_ that Analysed has set. The average computed from jaw_
    // stays, so only the missing number of the new link can cause the refusal.
    fromUnsaved->SetEGNDoc(unsaved);
    TEMGMasticationDocument* unlinked = Empty();
    // Given a title so that the commit cannot stop at the title question instead of the missing
    // link.
    unlinked->SetTitle("Unlinked");
    unlinked->SetDirty(true);

    for (TEMGMasticationDocument* doc : {fromUnsaved, unlinked}) {
        boxes->Clear();
        EXPECT_FALSE(doc->Commit(true)) << doc->GetTitle();
        ASSERT_EQ(boxes->Count(), 1u) << doc->GetTitle();
        EXPECT_EQ(boxes->Boxes()[0].caption, "Save RMS Mastication Summary");
        EXPECT_NE(boxes->Boxes()[0].text.find("must be saved"), std::string::npos);
        EXPECT_EQ(boxes->Boxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(doc->GetAnalysisNumber(), 0);
        EXPECT_FALSE(doc->IsSaved());
        EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0, 0}));
    }
}

TEST_F(EMGMasticationStorageTest, ALabelLongerThanTheDatabasesColumnIsRefusedNotCut) {
    // The label column of a database that older versions brought up to date.
    Execute("alter table RMSNUMERIC drop RSMCHANNELLABEL");
    // One character short of the 9 in kLongLabel. The other seven labels would fit, but a single
    // label that does not fit refuses the whole analysis.
    Execute("alter table RMSNUMERIC add RSMCHANNELLABEL Varchar(8) default '0' not null");
    TEMGMasticationDocument* doc = Analysed();
    EXPECT_FALSE(doc->Commit(true));
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Save RMS Mastication Summary");
    EXPECT_NE(boxes->Boxes()[0].text.find(kLongLabel), std::string::npos);
    // The leading space keeps a larger width such as 18 from matching.
    EXPECT_NE(boxes->Boxes()[0].text.find(" 8 characters"), std::string::npos);
    EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(doc->GetAnalysisNumber(), 0);
    EXPECT_TRUE(doc->IsDirty());
}

// The first commit runs before the trigger exists and succeeds; the second fails when it inserts a
// muscle row. Since a save replaces the stored analysis, the old rows survive only if their
// removal and the new rows share one transaction.
TEST_F(EMGMasticationStorageTest, ADatabaseErrorRollsBackAndKeepsTheStoredAnalysis) {
    TEMGMasticationDocument* doc = Analysed();
    ASSERT_TRUE(doc->Commit(true));
    const int stored = doc->GetAnalysisNumber();
    const std::vector<int> before = Counts();
    Execute("create exception ROW_REFUSED 'row refused'");
    Execute("create trigger REFUSE_ROW for RMSNUMERIC active before insert position 0 as "
            "begin exception ROW_REFUSED; end");
    boxes->Clear();
    doc->SetTitle("Changed");
    doc->SetDirty(true);
    EXPECT_FALSE(doc->Commit(false));
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "DB ERROR");
    EXPECT_NE(boxes->Boxes()[0].text.find("row refused"), std::string::npos);
    EXPECT_EQ(boxes->Boxes()[0].type, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(Counts(), before);
    // The old title shows that the surviving row is the first save, not a half-written second one;
    // the row counts alone could not tell them apart.
    EXPECT_EQ(QueryText("select ANALYSISTITLE from ANALYSIS where ANALYSISTYPE = 'RMS'"),
              "Muscles");
    // The document keeps its old number, which still names a real row, and stays dirty so that the
    // edit can be saved later.
    EXPECT_EQ(doc->GetAnalysisNumber(), stored);
    EXPECT_TRUE(doc->IsDirty());
}

TEST_F(EMGMasticationStorageTest, WithoutATitleTheTitleIsAskedAndCancelStoresNothing) {
    TEMGMasticationDocument* doc = Analysed("");
    // The driver answers the dialog in place of a user. The driver that was active before the test
    // is kept in previousDriver_.
    previousDriver_ = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        EXPECT_EQ(dialog.GetCaption(), std::string("Save RMS Mastication Summary"));
        dialog.CloseWindow(IDCANCEL);
    });
    EXPECT_FALSE(doc->Commit(true));
    EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0, 0}));

    // The return value is dropped on purpose of order: storing it would overwrite previousDriver_
    // with the cancelling driver above.
    OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        // The cast is valid only while the title is asked with a TInputDialog. The apostrophes in
        // the answer check that the title reaches the database as text and does not end an SQL
        // string early.
        static_cast<OWL::TInputDialog&>(dialog).GetEdit()->SetText("O'Neil's masseters");
        dialog.CloseWindow(IDOK);
    });
    EXPECT_TRUE(doc->Commit(true));
    EXPECT_EQ(QueryText("select ANALYSISTITLE from ANALYSIS where ANALYSISTYPE = 'RMS'"),
              "O'Neil's masseters");
}

// A threshold that cannot be read, because it is null or its column is absent, leaves the value
// the document had before Open. It is neither reset to 0 nor treated as an error.
TEST_F(EMGMasticationStorageTest, ThresholdsMissingFromTheRowOrTheDatabaseKeepTheCurrentSetting) {
    TEMGMasticationDocument* stored = Analysed();
    ASSERT_TRUE(stored->Commit(true));
    const std::string key = std::to_string(stored->GetAnalysisNumber());
    // A row written before the thresholds were stored.
    Execute("update RMSSUMMARY set RMSONSETTHRESHOLD = null, RMSOFFSETTHRESHOLD = null");
    TEMGMasticationDocument* reopened = Empty();
    reopened->RMSThreshold(40.0);
    reopened->OffsetThreshold(30.0);
    ASSERT_TRUE(reopened->Open(0, key.c_str()));
    EXPECT_DOUBLE_EQ(reopened->RMSThreshold(), 40.0);
    EXPECT_DOUBLE_EQ(reopened->OffsetThreshold(), 30.0);

    // A database whose summary table has no threshold columns still stores
    // and opens analyses.
    Execute("alter table RMSSUMMARY drop RMSONSETTHRESHOLD");
    Execute("alter table RMSSUMMARY drop RMSOFFSETTHRESHOLD");
    // The save must leave the absent columns out of its statement. It also gives the analysis a
    // new number, so key no longer names it and the number is asked for again below.
    ASSERT_TRUE(stored->Commit(true));
    EXPECT_EQ(boxes->Count(), 0u);
    TEMGMasticationDocument* older = Empty();
    older->RMSThreshold(40.0);
    ASSERT_TRUE(older->Open(0, std::to_string(stored->GetAnalysisNumber()).c_str()));
    EXPECT_DOUBLE_EQ(older->RMSThreshold(), 40.0);
    EXPECT_EQ(older->NumberOfCycles(), stored->NumberOfCycles());
}

// The argument of Revert chooses between reloading the stored analysis (false) and emptying the
// document (true).
TEST_F(EMGMasticationStorageTest, RevertWithoutClearingReloadsTheStoredAnalysis) {
    TEMGMasticationDocument* doc = Analysed();
    ASSERT_TRUE(doc->Commit(true));
    const int number = doc->GetAnalysisNumber();
    const int cycles = doc->NumberOfCycles();
    // Title, threshold and cycles are changed together, so the reload has to restore values from
    // both the analysis and summary rows and the cycle rows.
    doc->SetTitle("Edited");
    doc->RMSThreshold(99.0);
    doc->SetCycles({});
    doc->SetDirty(true);

    EXPECT_TRUE(doc->Revert(false));
    EXPECT_EQ(doc->GetAnalysisNumber(), number);
    EXPECT_EQ(doc->GetTitle(), "Muscles");
    EXPECT_DOUBLE_EQ(doc->RMSThreshold(), 12.5);
    EXPECT_EQ(doc->NumberOfCycles(), cycles);
    EXPECT_TRUE(doc->IsSaved());
    EXPECT_FALSE(doc->IsDirty());

    EXPECT_TRUE(doc->Revert(true));
    // Clearing only detaches the document from its row: the number returns to 0 and the title is
    // emptied, while the row can still be opened by its number.
    EXPECT_EQ(doc->GetAnalysisNumber(), 0);
    EXPECT_FALSE(doc->IsSaved());
    EXPECT_EQ(doc->GetTitle(), "");
    // The stored rows stay in the database.
    EXPECT_EQ(Count("ANALYSIS", "ANALYSISTYPE = 'RMS'"), 1);
}

TEST_F(EMGMasticationStorageTest, OnlyAnEmgAnalysisOfThisRecordingOpens) {
    TEMGMasticationDocument* doc = Analysed();
    ASSERT_TRUE(doc->Commit(true));
    const std::string key = std::to_string(doc->GetAnalysisNumber());
    // Of the right type but on the other trace, so only the trace check can refuse it.
    Execute(
        "insert into ANALYSIS (ANALYSISNUM, ANALYSISDATE, ANALYSISTITLE, ANALYSISTYPE, TRACENUM) "
        "values (900, '2026-01-01', 'Other trace', 'RMS', " +
        std::to_string(kOtherTrace) + ")");

    // In order: another trace's analysis, a number without a row, empty text, text that starts
    // with a digit but is not a plain number, and text without a digit. The number must be checked
    // as a whole, since "1 or 1=1" would alter the condition if it were put into the SQL as it
    // stands.
    const char* refused[] = {"900", "12345", "", "1 or 1=1", "x"};
    // Held in a named string because the vector below keeps only its c_str() pointer. This number
    // belongs to the right trace but is a chewing analysis, so the type has to be checked as well.
    const std::string jaw = JawKey();
    std::vector<const char*> numbers(std::begin(refused), std::end(refused));
    numbers.push_back(jaw.c_str());
    chewtest::ExpectRefused(numbers, [this] { return Empty(); });
    EXPECT_FALSE(Empty()->Open(0, nullptr));
    // The counterpart to the refusals: the valid number opens under the same conditions, so they
    // are not caused by the setup.
    EXPECT_TRUE(Empty()->Open(0, key.c_str()));
    // A number that does not fit is refused silently; a message box is kept for database errors.
    EXPECT_EQ(boxes->Count(), 0u);
}

} // namespace

namespace {

// The analysis and summary rows are still readable and only the cycles fail, so this checks that a
// partial read leaves nothing in the document.
TEST_F(EMGMasticationStorageTest, AnAnalysisThatCannotBeReadIsReportedAndNothingIsLoaded) {
    TEMGMasticationDocument* stored = Analysed();
    ASSERT_TRUE(stored->Commit(true));
    // The cycle rows can no longer be read as stored.
    Execute("alter table CHEWCYCLE drop CYCLETURN");
    TEMGMasticationDocument* reopened = Empty();
    EXPECT_FALSE(reopened->Open(0, std::to_string(stored->GetAnalysisNumber()).c_str()));
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Database Error");
    chewtest::ExpectNothingLoaded(*reopened);
}

// Runs the inherited helpers on a long recording: SetUp points rms_ and jaw_ at new documents, and
// Analysed, Empty and JawKey follow them. The short recording and its stored chewing analysis
// remain, so counts here have to be filtered by key.
class LongEMGStorageTest : public EMGMasticationStorageTest {
protected:
    void SetUp() override {
        EMGMasticationStorageTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the setup would go on with a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        chewrec::ChewingOptions options;
        options.cycles = 500;
        options.emg = true;
        longData_ = StoredTrace(std::move(chewrec::MakeChewingRecording(options).recording));
        rms_ = new TEMG_RMSDocument(longData_.get(), 100);
        jaw_ = new TMasticationDocument(longData_.get());
        jaw_->Analyze();
        jaw_->SetTitle("Long");
        ASSERT_TRUE(jaw_->Commit(true));
    }
    // Released before the base teardown for the same reason as data_: the documents built on it
    // must not outlast the fixture's state.
    void TearDown() override {
        longData_.reset();
        EMGMasticationStorageTest::TearDown();
    }
    std::unique_ptr<TDataDocument> longData_;
};

TEST_F(LongEMGStorageTest, FiveHundredCyclesGoAndComeBackWhole) {
    TEMGMasticationDocument* doc = Analysed("Long muscles");
    // The analysis may find slightly fewer cycles than the 500 generated, so the test sets a lower
    // bound and takes the found number as the reference from here on.
    ASSERT_GE(doc->NumberOfCycles(), 490);
    ASSERT_TRUE(doc->Commit(true));
    const std::string key = std::to_string(doc->GetAnalysisNumber());
    EXPECT_EQ(Count("CHEWCYCLE", "CHEWSUMMARYNUM = " + key), doc->NumberOfCycles());
    TEMGMasticationDocument* reopened = Empty();
    ASSERT_TRUE(reopened->Open(0, key.c_str()));
    ASSERT_EQ(reopened->NumberOfCycles(), doc->NumberOfCycles());
    // With equal counts, a matching last cycle shows that the end of the list was neither cut off
    // nor reordered.
    EXPECT_EQ(reopened->Cycles().back().Number(), doc->Cycles().back().Number());
    EXPECT_EQ(reopened->Cycles().back().OcclusionStart(), doc->Cycles().back().OcclusionStart());
}

} // namespace
