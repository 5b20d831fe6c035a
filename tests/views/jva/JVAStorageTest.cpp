// A joint-vibration summary stored in and reopened from a real embedded
// database: the rows it writes, the values it reopens with, the analysis it
// replaces, failures that leave the database as it was, and stored windows
// that no longer fit the recording.

#include "views/jva/JVASummaryDocument.h"

#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/InputDialog.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/docview/summary/StoredAnalysisTest.h"
#include "tests/views/jva/JVATestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Both test-wide lengths are in frames. One width serves for the noise window, the vibrations and
// the tooth contacts, because JVASUMMARY stores a single JVAMARKERWIDTH and the marker rows carry
// no width of their own.
constexpr unsigned kWindow = 1024;
constexpr unsigned kFrames = 48000;
// Lies beyond the last window that Analysed marks (34000 + 1024 = 35024), so only a test that aims
// a window here meets the clipping.
constexpr unsigned kClippedStart = 40100;

// Fixture that adds to the stored-analysis base one recording, a fully marked summary and readers
// for row counts, text columns and doubles. Tests commit one document, then check the rows by SQL
// or open a second document on the same recording and compare the two.
class JVAStorageTest : public docviewtest::StoredAnalysisTest {
protected:
    void SetUp() override {
        // No dialog driver is installed at the start, so a test that expects a dialog sets its
        // own.
        previousDriver_ = OWL::SetDialogDriver(nullptr);
        StoredAnalysisTest::SetUp();
        // The base fixture is set up first and the recording is built on it. TearDown goes the
        // other way round and releases the recording before the base.
        data_ = MakeTraceDocument(kTrace);
    }
    void TearDown() override {
        data_.reset();
        StoredAnalysisTest::TearDown();
    }

    // Bursts on the left joint in the three vibration windows (the last
    // one mirrored on the right), the jaw opening throughout, and both
    // joints clipped at kClippedStart.
    std::unique_ptr<TDataDocument> MakeTraceDocument(unsigned traceNumber) {
        jvatest::JVARecordingOptions options;
        options.Frames = kFrames;
        // Each left burst starts 100 frames into its window, for example 8100 in the window 8000
        // to 9024, and its 512 frames end well inside it. The right one starts 8 frames after its
        // left partner and is weaker, 2000 against 7000.
        options.Bursts = {{11, 8100, 512, 250.0, 8000.0},
                          {11, 16100, 512, 180.0, 6000.0},
                          {11, 24100, 512, 320.0, 7000.0},
                          {8, 24108, 512, 320.0, 2000.0}};
        options.OpeningStart = 0;
        options.OpeningEnd = kFrames;
        options.OpeningSlope = 0.5;
        options.Clipped = {{kClippedStart, kClippedStart + 8}};
        return StoredTrace(jvatest::MakeJVARecording(options), traceNumber);
    }

    // A summary with three vibrations, a mask, a noise window, two tooth
    // contacts and every stored setting away from its default.
    TJVASummaryDocument* Analysed(const char* title = "Left click", TDataDocument* data = nullptr) {
        // Without an explicit recording the summary belongs to the fixture's own, which is stored
        // as trace kTrace. Passing another one lets a test try a recording that has no trace
        // number.
        auto* doc = new TJVASummaryDocument(data ? data : data_.get());
        doc->SetTitle(title);
        // No mirror question while marking: the state is known.
        doc->SetMirrorVibration(JVAMirrorNone);
        // The mask covers 9000 to 9300 and so overlaps the last 24 frames of the first vibration
        // window, but not its burst, which ends at 8612. It is set before the windows are marked.
        doc->Mask(9000, 300);
        // Frames 2000 to 3024 lie before the first burst at 8100, so the noise is measured where
        // no vibration is.
        EXPECT_TRUE(doc->MeasureNoise(2000, kWindow));
        // EXPECT rather than ASSERT, here and above: the fatal form returns without a value and
        // does not compile in a function that returns a pointer.
        for (unsigned start : {8000u, 16000u, 24000u})
            EXPECT_NE(doc->MarkWindow(start, kWindow), nullptr) << start;
        doc->MarkToothContact(30000, kWindow);
        doc->MarkToothContact(34000, kWindow);
        doc->SetMaxOpening(41.5);
        doc->SetLateralDeflection(-2.25);
        // Set only after the marking, so the stored state differs from the one that kept the
        // questions away.
        doc->SetMirrorVibration(JVAMirrorFromLeft);
        return doc;
    }

    // The row counts of ANALYSIS and the four JVA tables.
    std::vector<int> Counts() {
        // The order matters: tests compare the result with literal lists such as 1, 1, 6, 1, 2.
        return {Count("ANALYSIS"), Count("JVASUMMARY"), Count("JVAMARKER"), Count("JVAMASK"),
                Count("JVACHANNEL")};
    }
    // Every row of a one-column query, as text.
    std::vector<std::string> Column(const std::string& sql) {
        std::vector<std::string> values;
        IBPP::Database db = database->GetDatabase();
        // Each call runs in a transaction of its own, started after the store under test has
        // finished, so it reads what was committed and not what an earlier query saw.
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Execute(sql);
        while (st->Fetch()) {
            std::string value;
            // Get returns true for a null column. The marker text keeps a null apart from an empty
            // string in the comparisons.
            if (st->Get(1, value))
                value = "<null>";
            values.push_back(value);
        }
        tr->Commit();
        return values;
    }
    // A stored double, exactly.
    double QueryDouble(const std::string& sql) {
        IBPP::Database db = database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Execute(sql);
        // Stays in place when the query finds no row, so a missing row fails the comparison
        // instead of passing for a measured 0.
        double value = -12345;
        if (st->Fetch())
            st->Get(1, value);
        tr->Commit();
        return value;
    }

    docviewtest::UserRegistryScope registry_;
    docviewtest::AppStringsScope strings_;
    // The recording the summaries are built on by default. It is reset in TearDown, while the base
    // fixture is still up.
    std::unique_ptr<TDataDocument> data_;
};

TEST_F(JVAStorageTest, StoresEveryRowOfTheSummary) {
    TJVASummaryDocument* doc = Analysed();
    // The edited text holds a line break, so the check of NOTES below also shows that carriage
    // return and line feed are stored unchanged.
    doc->SetNarrativeText("Edited narrative.\r\nSecond line.");
    ASSERT_TRUE(doc->Commit(true));
    const int number = doc->GetAnalysisNumber();
    ASSERT_GT(number, 0);
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_TRUE(doc->IsSaved());
    // The summary has a title and its recording has a trace number, so storing has nothing to ask
    // or to report.
    EXPECT_EQ(boxes->Count(), 0u);

    const std::string n = std::to_string(number);
    EXPECT_EQ(QueryText("select ANALYSISTITLE from ANALYSIS where ANALYSISNUM = " + n),
              "Left click");
    EXPECT_EQ(QueryText("select ANALYSISTYPE from ANALYSIS where ANALYSISNUM = " + n), "JVA");
    EXPECT_EQ(QueryInt("select TRACENUM from ANALYSIS where ANALYSISNUM = " + n), kTrace);
    EXPECT_EQ(QueryBlob("select NOTES from ANALYSIS where ANALYSISNUM = " + n),
              "Edited narrative.\r\nSecond line.");

    // The summary row carries the same number as its analysis, which is why the queries below can
    // use the analysis number as JVASUMMARYNUM.
    EXPECT_EQ(QueryInt("select ANALYSISNUM from JVASUMMARY where JVASUMMARYNUM = " + n), number);
    // Both -2.25 and 41.5 are exact in binary, so a plain equality check holds after the way
    // through a double column.
    EXPECT_EQ(QueryDouble("select JVALATDEFL from JVASUMMARY"), -2.25);
    EXPECT_EQ(QueryInt("select JVAMARKERWIDTH from JVASUMMARY"), kWindow);
    // The column JVAMAXSLANT holds the maximum opening given to SetMaxOpening.
    EXPECT_EQ(QueryDouble("select JVAMAXSLANT from JVASUMMARY"), 41.5);
    EXPECT_EQ(QueryInt("select JVAVIBRATION from JVASUMMARY"), JVAMirrorFromLeft);

    // The noise window, the vibrations, then the tooth contacts.
    EXPECT_EQ(Column("select JVAMARKERINDEX || ':' || JVAMARKEROFFSET from JVAMARKER where "
                     "JVASUMMARYNUM = " +
                     n + " order by JVAMARKERNUM"),
              (std::vector<std::string>{"0:2000", "1:8000", "2:16000", "3:24000", "-1:30000",
                                        "-2:34000"}));
    // A mask is stored as start and length, not start and end: 9000:300 covers the frames up to
    // 9300.
    EXPECT_EQ(Column("select JVAMASKOFFSET || ':' || JVAMASKWIDTH from JVAMASK"),
              (std::vector<std::string>{"9000:300"}));

    // The averages per side, left then right.
    EXPECT_EQ(Column("select JVASIDE from JVACHANNEL order by JVACHANNELNUM"),
              (std::vector<std::string>{"L", "R"}));
    // Pairs each column with the index GetMeasurement takes for it. The pairing is the point of
    // the check: two swapped columns would still hold plausible numbers, but not the right ones.
    struct Stored {
        const char* column;
        short index;
    } columns[] = {{"JVATOTALINTEGRAL", 0}, {"JVALOWINTEGRAL", 1}, {"JVAHIGHINTEGRAL", 2},
                   {"JVARATIO", 3},         {"JVAPEAKAMP", 4},     {"JVAPEAKFREQ", 5},
                   {"JVAMEDIANFREQ", 6},    {"JVASLANT", 7},       {"JVAVELOCITY", 8}};
    for (int side = 0; side < 2; ++side) {
        const std::string where =
            std::string(" from JVACHANNEL where JVASIDE = '") + (side == 0 ? "L" : "R") + "'";
        // The comparison is exact, without a tolerance, because a double column must give back the
        // very value that was written.
        for (const Stored& c : columns)
            EXPECT_EQ(QueryDouble(std::string("select ") + c.column + where),
                      doc->GetMeasurement(side, c.index))
                << c.column << " side " << side;
        // The limited flag has no boolean column; it is stored as 1 or 0 in a smallint.
        EXPECT_EQ(QueryInt("select JVALIMIT" + where), doc->Limited(side) ? 1 : 0);
    }
}

TEST_F(JVAStorageTest, ReopensTheSummaryWithEveryValueAndNoQuestion) {
    TJVASummaryDocument* doc = Analysed();
    // Taken before the store, so the reopened text is compared with what the user saw and not with
    // something the store may have changed.
    const std::string narrative = doc->GetNarrative();
    ASSERT_FALSE(narrative.empty());
    ASSERT_TRUE(doc->Commit(true));
    const int number = doc->GetAnalysisNumber();
    // Boxes shown while marking or storing are dropped, so the count below belongs to Open alone.
    boxes->Clear();

    auto* reopened = new TJVASummaryDocument(data_.get());
    ASSERT_TRUE(reopened->Open(0, std::to_string(number).c_str()));
    // Nothing was asked: the user answered every question when marking.
    EXPECT_EQ(boxes->Count(), 0u);

    EXPECT_EQ(reopened->GetTitle(), "Left click");
    EXPECT_EQ(reopened->NarrativeText(), narrative);
    EXPECT_EQ(reopened->GetAnalysisNumber(), number);
    EXPECT_TRUE(reopened->IsSaved());
    EXPECT_FALSE(reopened->IsDirty());
    EXPECT_EQ(reopened->GetMirrorVibration(), JVAMirrorFromLeft);
    EXPECT_EQ(reopened->GetMaxOpening(), 41.5);
    EXPECT_EQ(reopened->GetLateralDeflection(), -2.25);
    EXPECT_EQ(reopened->LeftLimited(), doc->LeftLimited());
    EXPECT_EQ(reopened->RightLimited(), doc->RightLimited());

    ASSERT_EQ(reopened->NumberOfMarks(), 3);
    // JVAMARKER holds only an index and an offset. The number can come from the index, but values,
    // onsets, limits and colours of a single window have no column, so equality here means that
    // reopening measures the recording again and arrives at the same results.
    for (short i = 0; i < 3; ++i) {
        const TJVARecord* was = doc->GetRecord(i);
        const TJVARecord* is = reopened->GetRecord(i);
        ASSERT_NE(is, nullptr);
        EXPECT_EQ(is->GetStart(), was->GetStart());
        // The length comes back from JVAMARKERWIDTH in the summary row, which all windows share.
        EXPECT_EQ(is->GetLength(), kWindow);
        EXPECT_EQ(is->GetNumber(), was->GetNumber());
        EXPECT_EQ(is->GetColor(), was->GetColor());
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(is->IsLimited(side), was->IsLimited(side));
            EXPECT_EQ(is->GetOnset(side), was->GetOnset(side));
            for (int v = 0; v < JVAValueCount; ++v)
                EXPECT_DOUBLE_EQ(is->GetValue(side, v), was->GetValue(side, v))
                    << "record " << i << " side " << side << " value " << v;
        }
    }
    // These are the averages over the vibrations, which JVACHANNEL also stores per side. They must
    // agree with the first document as the single records do.
    for (int side = 0; side < 2; ++side)
        for (short v = 0; v < JVAValueCount; ++v)
            EXPECT_DOUBLE_EQ(reopened->GetMeasurement(side, v), doc->GetMeasurement(side, v))
                << "side " << side << " value " << v;

    ASSERT_EQ(reopened->NumberOfMasks(), 1);
    EXPECT_EQ(reopened->GetMask(short{0})->GetStart(), 9000u);
    EXPECT_EQ(reopened->GetMask(short{0})->GetLength(), 300u);
    ASSERT_NE(reopened->GetNoiseRecord(), nullptr);
    EXPECT_EQ(reopened->GetNoiseRecord()->GetStart(), 2000u);
    EXPECT_EQ(reopened->GetNoiseRecord()->GetLength(), kWindow);
    EXPECT_EQ(reopened->GetNoiseRecord()->GetColor(), GetGridColor());
    ASSERT_EQ(reopened->NumberOfToothContacts(), 2);
    EXPECT_EQ(reopened->GetToothContact(0).GetStart(), 30000u);
    // Tooth contacts count downwards from -1. These numbers are also their JVAMARKERINDEX, which
    // tells them apart from the noise window at 0 and the vibrations from 1 up.
    EXPECT_EQ(reopened->GetToothContact(0).GetNumber(), -1);
    EXPECT_EQ(reopened->GetToothContact(1).GetStart(), 34000u);
    EXPECT_EQ(reopened->GetToothContact(1).GetNumber(), -2);
    EXPECT_EQ(reopened->GetToothContact(1).GetColor(), GetGridColor());
}

// A quiet joint: the user measured the noise and found no vibration and no
// tooth contact. The noise window alone gives the stored width, and the
// summary reopens with it and every noise value, without a message.
TEST_F(JVAStorageTest, AQuietJointReopensWithItsNoiseWindow) {
    auto* doc = new TJVASummaryDocument(data_.get());
    doc->SetTitle("Quiet");
    doc->SetMirrorVibration(JVAMirrorNone);
    ASSERT_TRUE(doc->MeasureNoise(2000, kWindow));
    ASSERT_TRUE(doc->Commit(true));
    const int number = doc->GetAnalysisNumber();
    // With no vibration to take it from, the width 1024 can only come from the noise window. The
    // marker rows have no width, so without it the window could not be rebuilt.
    EXPECT_EQ(QueryInt("select JVAMARKERWIDTH from JVASUMMARY where JVASUMMARYNUM = " +
                       std::to_string(number)),
              static_cast<int64_t>(kWindow));
    boxes->Clear();

    auto* reopened = new TJVASummaryDocument(data_.get());
    ASSERT_TRUE(reopened->Open(0, std::to_string(number).c_str()));
    EXPECT_EQ(boxes->Count(), 0u);
    EXPECT_EQ(reopened->GetTitle(), "Quiet");
    EXPECT_EQ(reopened->NumberOfMarks(), 0);
    EXPECT_EQ(reopened->NumberOfToothContacts(), 0);
    const TJVANoiseRecord* was = doc->GetNoiseRecord();
    const TJVANoiseRecord* is = reopened->GetNoiseRecord();
    ASSERT_NE(is, nullptr);
    EXPECT_EQ(is->GetStart(), 2000u);
    EXPECT_EQ(is->GetLength(), kWindow);
    // The noise values have no columns either and are measured again from the stored offset and
    // width.
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(is->GetOnset(side), was->GetOnset(side));
        for (int v = 0; v < JVAValueCount; ++v)
            EXPECT_DOUBLE_EQ(is->GetValue(side, v), was->GetValue(side, v))
                << "side " << side << " value " << v;
    }
    // The averages are compared even though there is no vibration to average, so the empty case
    // has to come out the same on both sides.
    for (int side = 0; side < 2; ++side)
        for (short v = 0; v < JVAValueCount; ++v)
            EXPECT_DOUBLE_EQ(reopened->GetMeasurement(side, v), doc->GetMeasurement(side, v))
                << "side " << side << " value " << v;
    EXPECT_EQ(reopened->NarrativeText(), doc->NarrativeText());
}

// A clipped window the user marked anyway, over a declared tooth contact,
// comes back limited on both joints without any question asked again (a
// No would have dropped it).
TEST_F(JVAStorageTest, AClippedWindowComesBackLimitedWithoutAsking) {
    auto* doc = new TJVASummaryDocument(data_.get());
    doc->SetTitle("Clipped");
    doc->SetMirrorVibration(JVAMirrorNone);
    // The contact covers 39700 to 40724 and the window below 39600 to 40624. They overlap, and
    // both contain the clipped frames at 40100, so marking the window meets both warnings.
    doc->MarkToothContact(kClippedStart - 400, kWindow);
    const TJVARecord* marked = doc->MarkWindow(kClippedStart - 500, kWindow);
    ASSERT_NE(marked, nullptr);
    // Only the first and the last box are pinned down. How many others come between them is left
    // open.
    ASSERT_GE(boxes->Count(), 2u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Warning");
    EXPECT_EQ(boxes->Boxes().back().caption, "Tooth Contact Warning");
    ASSERT_TRUE(marked->IsLimited(JVALeftSide));
    ASSERT_TRUE(marked->IsLimited(JVARightSide));
    ASSERT_TRUE(doc->Commit(true));
    // One limited side gives 1, so the sum 2 means that both the left and the right row carry the
    // flag.
    EXPECT_EQ(QueryInt("select sum(JVALIMIT) from JVACHANNEL"), 2);

    boxes->Clear();
    // If Open did ask, it would get No, and the missing mark would show up below as well as the
    // box.
    for (int i = 0; i < 4; ++i)
        boxes->QueueAnswer(IDNO);
    auto* reopened = new TJVASummaryDocument(data_.get());
    ASSERT_TRUE(reopened->Open(0, std::to_string(doc->GetAnalysisNumber()).c_str()));
    EXPECT_EQ(boxes->Count(), 0u);
    EXPECT_EQ(reopened->NumberOfToothContacts(), 1);
    ASSERT_EQ(reopened->NumberOfMarks(), 1);
    EXPECT_TRUE(reopened->GetRecord(0)->IsLimited(JVALeftSide));
    EXPECT_TRUE(reopened->GetRecord(0)->IsLimited(JVARightSide));
    EXPECT_TRUE(reopened->LeftLimited());
    EXPECT_TRUE(reopened->RightLimited());
}

// Opening ends its read transaction: the connection holds no more
// transactions afterwards than before.
TEST_F(JVAStorageTest, OpeningEndsItsTransaction) {
    TJVASummaryDocument* doc = Analysed();
    ASSERT_TRUE(doc->Commit(true));
    // The count includes the transaction the query itself runs in. That adds the same to both
    // readings, so they can be compared directly.
    const std::string active = "select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID = "
                               "CURRENT_CONNECTION";
    const int64_t before = QueryInt(active);
    auto* reopened = new TJVASummaryDocument(data_.get());
    ASSERT_TRUE(reopened->Open(0, std::to_string(doc->GetAnalysisNumber()).c_str()));
    EXPECT_EQ(QueryInt(active), before);
    // A number without rows ends it as well.
    auto* missing = new TJVASummaryDocument(data_.get());
    // The early exit matters as much as the full read: a failed Open that kept its transaction
    // would raise the count by one.
    EXPECT_FALSE(missing->Open(0, "4711"));
    EXPECT_EQ(QueryInt(active), before);
}

TEST_F(JVAStorageTest, StoringAgainReplacesTheOldAnalysis) {
    TJVASummaryDocument* doc = Analysed();
    ASSERT_TRUE(doc->Commit(true));
    const int first = doc->GetAnalysisNumber();
    // Commit(false) writes only a dirty summary, and the first store has cleared the flag.
    doc->SetDirty(true);
    ASSERT_TRUE(doc->Commit(false));
    // Replacing means inserting a new analysis under a new number and removing the old one, not
    // updating rows in place. Callers must read the number again after each store.
    EXPECT_NE(doc->GetAnalysisNumber(), first);
    // The six marker rows are one noise window, three vibrations and two tooth contacts; the two
    // channel rows are the left and the right side. Twice these numbers would mean that the old
    // analysis had stayed.
    EXPECT_EQ(Counts(), (std::vector<int>{1, 1, 6, 1, 2}));
    EXPECT_EQ(QueryInt("select ANALYSISNUM from ANALYSIS"), doc->GetAnalysisNumber());
    EXPECT_EQ(
        QueryInt("select count(*) from JVAMARKER where JVASUMMARYNUM = " + std::to_string(first)),
        0);

    // A summary reopened from the database and stored again replaces it too.
    auto* reopened = new TJVASummaryDocument(data_.get());
    ASSERT_TRUE(reopened->Open(0, std::to_string(doc->GetAnalysisNumber()).c_str()));
    // A freshly opened summary is not dirty, so it takes Commit(true) to store it.
    ASSERT_TRUE(reopened->Commit(true));
    EXPECT_EQ(Counts(), (std::vector<int>{1, 1, 6, 1, 2}));
    EXPECT_EQ(QueryInt("select ANALYSISNUM from ANALYSIS"), reopened->GetAnalysisNumber());
}

TEST_F(JVAStorageTest, CommitOfAnUnchangedSummaryTouchesNothing) {
    TJVASummaryDocument* doc = Analysed();
    // Marking has made the summary dirty. Clearing the flag by hand gives one that has content but
    // nothing to save.
    doc->SetDirty(false);
    EXPECT_TRUE(doc->Commit(false));
    EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0, 0, 0}));
    // Zero is the number of a summary that has no stored analysis.
    EXPECT_EQ(doc->GetAnalysisNumber(), 0);
}

// A database error half-way rolls everything back and is shown; the
// summary stays dirty with the analysis it had, which stays stored.
TEST_F(JVAStorageTest, AFailedStoreLeavesTheTablesAsTheyWere) {
    TJVASummaryDocument* doc = Analysed();
    ASSERT_TRUE(doc->Commit(true));
    const int kept = doc->GetAnalysisNumber();
    // Taken after the first good store, so the comparison after the failure covers the rows of the
    // kept analysis too.
    const std::vector<int> before = Counts();
    // The side rows are refused from now on: the store fails after its
    // analysis, summary, window and mask rows went in.
    Execute("alter table JVACHANNEL add constraint NO_SIDES check (JVACHANNELNUM < 0)");
    boxes->Clear();
    doc->SetDirty(true);
    EXPECT_FALSE(doc->Commit(false));
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].caption, "Database Error");
    EXPECT_NE(boxes->Boxes()[0].text.find("The JVA summary could not be saved."),
              std::string::npos);
    // The message passes on the database's own reason, recognised here by the name of the broken
    // constraint.
    EXPECT_NE(boxes->Boxes()[0].text.find("NO_SIDES"), std::string::npos) << boxes->Boxes()[0].text;
    EXPECT_EQ(Counts(), before);
    EXPECT_EQ(QueryInt("select ANALYSISNUM from ANALYSIS"), kept);
    // The new number must not be taken over before the transaction succeeds. Otherwise the
    // document would point at rows that were rolled back.
    EXPECT_EQ(doc->GetAnalysisNumber(), kept);
    EXPECT_TRUE(doc->IsDirty());

    // A new summary that fails leaves nothing behind either, and is not
    // taken for a stored one.
    TJVASummaryDocument* fresh = Analysed("Second");
    // Unlike the first document this one has no earlier analysis to fall back on, so after the
    // failure its number has to be 0.
    fresh->SetDirty(true);
    EXPECT_FALSE(fresh->Commit(false));
    EXPECT_EQ(Counts(), before);
    EXPECT_EQ(fresh->GetAnalysisNumber(), 0);
    EXPECT_FALSE(fresh->IsSaved());
}

TEST_F(JVAStorageTest, ARecordingNeverStoredIsRefusedWithAMessage) {
    // Trace number 0 stands for a recording without a row in the database, so there is no TRACENUM
    // the analysis could refer to.
    std::unique_ptr<TDataDocument> unsaved = MakeTraceDocument(0);
    TJVASummaryDocument* doc = Analysed("Unsaved", unsaved.get());
    // Marking may have shown boxes; the one counted below has to come from Commit.
    boxes->Clear();
    EXPECT_FALSE(doc->Commit(true));
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_NE(boxes->Boxes()[0].text.find("has not been saved in the database"), std::string::npos);
    EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_TRUE(doc->IsDirty());
    EXPECT_EQ(doc->GetAnalysisNumber(), 0);
}

TEST_F(JVAStorageTest, OpeningTakesOnlyTheNumberOfAJVAAnalysisOfThisTrace) {
    TJVASummaryDocument* stored = Analysed();
    ASSERT_TRUE(stored->Commit(true));
    const std::string number = std::to_string(stored->GetAnalysisNumber());
    AddTrace(8, 1, "T2");
    // Analysis 900 belongs to the right trace but has the type EMG, so only the check of the type
    // can refuse it.
    Execute("insert into ANALYSIS values(900, '2011-03-07', 'EMG one', 'EMG', null, " +
            std::to_string(kTrace) + ")");
    std::unique_ptr<TDataDocument> other = MakeTraceDocument(8);
    boxes->Clear();

    // The cases run from no path and an empty one through text that is not a plain positive number
    // to 99999999999, which exceeds a 32-bit integer. "1 or 1=1" would match every row if it were
    // pasted into the query. The last three are well-formed: 900 has the wrong type, 4711 does not
    // exist, and the stored number is tried on another trace.
    struct Case {
        const char* path;
        TDataDocument* trace;
    } cases[] = {{nullptr, data_.get()},       {"", data_.get()},    {"x", data_.get()},
                 {"1 or 1=1", data_.get()},    {"-4", data_.get()},  {"12abc", data_.get()},
                 {"99999999999", data_.get()}, {"900", data_.get()}, {"4711", data_.get()},
                 {number.c_str(), other.get()}};
    for (const Case& c : cases) {
        // A new document for each case, so that nothing one attempt leaves behind can hide the
        // result of the next.
        auto* doc = new TJVASummaryDocument(c.trace);
        doc->SetTitle("Untouched");
        EXPECT_FALSE(doc->Open(0, c.path)) << (c.path ? c.path : "<null>");
        EXPECT_EQ(doc->NumberOfMarks(), 0);
        EXPECT_EQ(doc->NumberOfToothContacts(), 0);
        EXPECT_EQ(doc->GetAnalysisNumber(), 0);
        // A refused Open must not clear or fill anything: the title set beforehand is still there.
        EXPECT_EQ(doc->GetTitle(), "Untouched");
        EXPECT_FALSE(doc->IsSaved());
    }
    EXPECT_EQ(boxes->Count(), 0u);
    // A revert without clearing asks to open with no number: nothing is read.
    EXPECT_TRUE(stored->Revert(false));
    // The marks in memory stay, but the link to the stored analysis is dropped and the number goes
    // back to 0.
    EXPECT_EQ(stored->NumberOfMarks(), 3);
    EXPECT_EQ(stored->GetAnalysisNumber(), 0);
}

// Windows stored beyond the recording's end are left out with one message;
// the rest opens.
TEST_F(JVAStorageTest, StoredWindowsOutsideTheRecordingAreLeftOut) {
    TJVASummaryDocument* doc = Analysed();
    ASSERT_TRUE(doc->Commit(true));
    // The window starts inside the recording at 48000 - 512 = 47488 but would end at 48512, so
    // checking the start alone would let it through. Index 2 is the second vibration.
    Execute("update JVAMARKER set JVAMARKEROFFSET = " + std::to_string(kFrames - kWindow / 2) +
            " where JVAMARKERINDEX = 2");
    // Two thousand million still fits the 32-bit offset column but lies far beyond the last frame.
    // Index -1 is the first tooth contact.
    Execute("update JVAMARKER set JVAMARKEROFFSET = 2000000000 where JVAMARKERINDEX = -1");
    // The offset column is signed while starts in memory are unsigned, so a negative value has to
    // be caught as well.
    Execute("update JVAMASK set JVAMASKOFFSET = -5");
    boxes->Clear();
    auto* reopened = new TJVASummaryDocument(data_.get());
    ASSERT_TRUE(reopened->Open(0, std::to_string(doc->GetAnalysisNumber()).c_str()));
    ASSERT_EQ(boxes->Count(), 1u);
    // The message counts one vibration, one tooth contact and one mask together.
    EXPECT_NE(boxes->Boxes()[0].text.find("3 stored window"), std::string::npos)
        << boxes->Boxes()[0].text;
    ASSERT_EQ(reopened->NumberOfMarks(), 2);
    EXPECT_EQ(reopened->GetMark(short{0})->GetStart(), 8000u);
    // The marks close up: the third vibration now stands at position 1.
    EXPECT_EQ(reopened->GetMark(short{1})->GetStart(), 24000u);
    EXPECT_EQ(reopened->NumberOfToothContacts(), 1);
    EXPECT_EQ(reopened->NumberOfMasks(), 0);
}

// Mask lengths are stored in 16 bits: a longer mask goes in as several
// rows and comes back as one.
TEST_F(JVAStorageTest, AMaskLongerThanAStoredWidthComesBackWhole) {
    auto* doc = new TJVASummaryDocument(data_.get());
    doc->SetTitle("Long mask");
    doc->Mask(100, 40000);
    ASSERT_TRUE(doc->Commit(true));
    // 32767 is the largest value of a smallint. The first row covers 100 to 32867 and the second
    // takes up exactly there with the remaining 40000 - 32767 = 7233 frames.
    EXPECT_EQ(Column("select JVAMASKOFFSET || ':' || JVAMASKWIDTH from JVAMASK order by "
                     "JVAMASKNUM"),
              (std::vector<std::string>{"100:32767", "32867:7233"}));
    auto* reopened = new TJVASummaryDocument(data_.get());
    ASSERT_TRUE(reopened->Open(0, std::to_string(doc->GetAnalysisNumber()).c_str()));
    // The two rows touch without a gap, so they join into a single mask on reading.
    ASSERT_EQ(reopened->NumberOfMasks(), 1);
    EXPECT_EQ(reopened->GetMask(short{0})->GetStart(), 100u);
    EXPECT_EQ(reopened->GetMask(short{0})->GetLength(), 40000u);
}

TEST_F(JVAStorageTest, WithoutATitleTheTitleIsAskedAndCancelStoresNothing) {
    TJVASummaryDocument* doc = Analysed("");
    int asked = 0;
    OWL::SetDialogDriver([&asked](OWL::TDialog& dialog) {
        ++asked;
        EXPECT_EQ(dialog.GetCaption(), std::string("Save JVA Summary"));
        dialog.CloseWindow(IDCANCEL);
    });
    EXPECT_FALSE(doc->Commit(true));
    // Cancel ends the store at once, whereas an empty entry accepted with OK brings the dialog
    // back.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0, 0, 0}));

    // An empty entry is asked again.
    const char* entries[] = {"", "O'Neil; drop table JVAMASK"};
    int entry = 0;
    OWL::SetDialogDriver([&entries, &entry](OWL::TDialog& dialog) {
        auto& input = static_cast<OWL::TInputDialog&>(dialog);
        EXPECT_STREQ(input.GetPrompt(), "Enter a title for this summary");
        input.GetEdit()->SetText(entries[entry++]);
        dialog.CloseWindow(IDOK);
    });
    EXPECT_TRUE(doc->Commit(true));
    // Two dialogs were answered: the empty entry was refused and the second one taken.
    EXPECT_EQ(entry, 2);
    EXPECT_EQ(QueryText("select ANALYSISTITLE from ANALYSIS"), "O'Neil; drop table JVAMASK");
    EXPECT_EQ(doc->GetTitle(), "O'Neil; drop table JVAMASK");
    EXPECT_EQ(Count("JVAMASK"), 1);
}

// The four tables as the storage writes them positionally: columns in
// order with their types and null rules, numbering and deleting triggers,
// and the side check.
TEST_F(JVAStorageTest, TheTablesHaveTheColumnsTheStorageWrites) {
    // Type codes of RDB$FIELDS: 7 smallint, 8 integer, 14 char, 27 double.
    const std::string columns =
        "select trim(rf.RDB$FIELD_NAME) || ' ' || f.RDB$FIELD_TYPE || ' ' || "
        "coalesce(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0) from RDB$RELATION_FIELDS rf join "
        "RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE where rf.RDB$RELATION_NAME = '";
    // Sorted by field position, because an insert without column names depends on exactly this
    // order.
    const std::string order = "' order by rf.RDB$FIELD_POSITION";
    // Each entry reads name, type code, null flag: "JVASUMMARYNUM 8 1" is an integer that must not
    // be null, "JVAMARKERWIDTH 7 0" a smallint that may be.
    EXPECT_EQ(
        Column(columns + "JVASUMMARY" + order),
        (std::vector<std::string>{"JVASUMMARYNUM 8 1", "JVALATDEFL 27 1", "JVAMARKERWIDTH 7 0",
                                  "JVAMAXSLANT 27 1", "JVAVIBRATION 7 0", "ANALYSISNUM 8 1"}));
    EXPECT_EQ(Column(columns + "JVAMARKER" + order),
              (std::vector<std::string>{"JVAMARKERNUM 8 1", "JVAMARKERINDEX 7 1",
                                        "JVAMARKEROFFSET 8 1", "JVASUMMARYNUM 8 1"}));
    // JVAMASKWIDTH is a smallint, which is why a mask of more than 32767 frames needs several
    // rows.
    EXPECT_EQ(Column(columns + "JVAMASK" + order),
              (std::vector<std::string>{"JVAMASKNUM 8 1", "JVAMASKOFFSET 8 1", "JVAMASKWIDTH 7 0",
                                        "JVASUMMARYNUM 8 1"}));
    EXPECT_EQ(Column(columns + "JVACHANNEL" + order),
              (std::vector<std::string>{"JVACHANNELNUM 8 1", "JVAHIGHINTEGRAL 27 0", "JVALIMIT 7 0",
                                        "JVALOWINTEGRAL 27 0", "JVAMEDIANFREQ 27 0",
                                        "JVAPEAKAMP 27 0", "JVAPEAKFREQ 27 0", "JVARATIO 27 0",
                                        "JVASIDE 14 1", "JVASLANT 27 0", "JVATOTALINTEGRAL 27 0",
                                        "JVAVELOCITY 27 0", "JVASUMMARYNUM 8 1"}));

    // The analysis gets 50 and the summary 60, so the delete at the end can reach the summary only
    // through its ANALYSISNUM column and not through equal keys.
    Execute("insert into ANALYSIS values(50, '2011-03-07', 'T', 'JVA', null, " +
            std::to_string(kTrace) + ")");
    Execute("insert into JVASUMMARY values(60, 1.5, 1024, 40, 1, 50)");
    // 9000 is given as the key in these three inserts so that the checks below can see it
    // replaced.
    Execute("insert into JVAMARKER values(9000, 1, 100, 60)");
    Execute("insert into JVAMASK values(9000, 100, 50, 60)");
    Execute("insert into JVACHANNEL values(9000, 1, 0, 1, 1, 1, 1, 1, 'L', 1, 1, 1, 60)");
    // The numbering triggers always number.
    EXPECT_EQ(QueryInt("select count(*) from JVAMARKER where JVAMARKERNUM = 9000"), 0);
    EXPECT_EQ(QueryInt("select count(*) from JVAMASK where JVAMASKNUM = 9000"), 0);
    EXPECT_EQ(QueryInt("select count(*) from JVACHANNEL where JVACHANNELNUM = 9000"), 0);
    // Apart from the key, which the trigger assigns anyway, the row differs from the accepted one
    // only in its side, so the refusal comes from the check on JVASIDE.
    EXPECT_THROW(Execute("insert into JVACHANNEL values(0, 1, 0, 1, 1, 1, 1, 1, 'X', 1, 1, 1, 60)"),
                 IBPP::Exception);
    // Deleting the analysis removes the whole JVA analysis.
    Execute("delete from ANALYSIS where ANALYSISNUM = 50");
    // Only the ANALYSIS row was deleted. The summary goes with it, and the marker, mask and
    // channel rows go with the summary.
    EXPECT_EQ(Counts(), (std::vector<int>{0, 0, 0, 0, 0}));
}

} // namespace
