// The EGN and X-Y summaries stored in and reopened from a real embedded
// database: the rows they write, the analysis they replace, the title
// prompt and the failures they report.

#include "tests/docview/summary/StoredAnalysisTest.h"
#include "tests/views/egn/EgnTestSupport.h"

#include "data/RecordingHeader.h"
#include "docview/DataDocument.h"
#include "docview/InputDialogs.h"
#include "platform/owl/ComboBox.h"
#include "platform/owl/Dialog.h"
#include "views/egn/EGNSummaryDocument.h"
#include "views/egn/XYSummaryDocument.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

using namespace egntest;
using H = RecordingHeader;

namespace {

// Runs the summary documents' commit and open paths against a real database and reads the result
// back with plain SQL. The fixture builds one jaw recording with known results, wraps it in a data
// document tied to a stored trace, and hands that document to the summaries the tests create. A
// commit writes the analysis, its detail rows and the recording's X-Y rows under one number; later
// tests store again, reopen, cancel the title prompt or make an insert fail, then compare row
// counts and the document's dirty state.
class SummaryStoreTest : public docviewtest::StoredAnalysisTest {
protected:
    void SetUp() override {
        StoredAnalysisTest::SetUp();
        auto recording = MakeJawRecording(true, false, 400);
        // Comes back as EGNTRACETYPE 1 in the stored summary row.
        recording->EGNFunction(1);
        SetFloat(*recording, H::MaximumSlant, 38.5f);
        // The order is vertical, A/P, lateral. The lateral -1.0 is what the generated narrative
        // words as a 1.0 mm deflection to the right side.
        SetPosition(*recording, H::MaxOpenPosition, 36.0f, 4.0f, -1.0f);
        SetFloat(*recording, H::LateralToLeft, 9.0f);
        data_ = StoredTrace(std::move(recording));
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the document refers to the stored trace, so it goes before the
        // base fixture takes its own state down.
        data_.reset();
        StoredAnalysisTest::TearDown();
    }

    // An EGN summary of the trace with three windows.
    TEGNSummaryDocument* MarkedSummary(const char* title = "Open and close") {
        auto* doc = new TEGNSummaryDocument(data_.get());
        doc->SetTitle(title);
        doc->Mark(20, 40);
        // Narrower than the first window on purpose: only the first width is stored, so this
        // window shows the difference on reopening.
        doc->Mark(120, 30);
        doc->Mark(220, 40);
        return doc;
    }
    // Answers the title dialog with `text` (OK), or cancels it when null.
    void AnswerTitleDialog(const char* text) {
        // The driver keeps the pointer, not a copy of the text, so the text must outlive every
        // dialog; the tests pass literals. The driver replaced here is kept in previousDriver_,
        // and a second call overwrites that value.
        previousDriver_ = OWL::SetDialogDriver([this, text](OWL::TDialog& dialog) {
            ++titleDialogs_;
            if (!text) {
                dialog.CloseWindow(IDCANCEL);
                return;
            }
            // A dialog of another type is still counted and closed with OK, only without text.
            if (auto* choice = dynamic_cast<TStringDialog*>(&dialog)) {
                choice->GetComboBox()->SetText(text);
            }
            dialog.CloseWindow(IDOK);
        });
    }

    // A float column of the table's first row, in hundredths.
    int Hundredths(const std::string& column, const std::string& table) {
        // Scaling to an integer avoids comparing floats: a stored 38.5 is checked as 3850. The
        // names are pasted into the SQL as they stand, and without a where clause the table should
        // hold a single row.
        return static_cast<int>(QueryInt("select cast(" + column + " * 100 as integer) from " + table));
    }

    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
    std::unique_ptr<TDataDocument> data_;
    int titleDialogs_ = 0;
};

TEST_F(SummaryStoreTest, AnEGNSummaryStoresItsRowsUnderOneAnalysis) {
    TEGNSummaryDocument* doc = MarkedSummary();
    // A text set by hand is stored as it is; without one the commit generates a narrative, as the
    // test without windows shows.
    doc->SetNarrativeText("Edited narrative.");
    // Passing false stores only a changed summary, which this one is after the title, the windows
    // and the text.
    ASSERT_TRUE(doc->Commit(false));
    const int number = doc->GetAnalysisNumber();
    ASSERT_GT(number, 0);
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_TRUE(doc->IsSaved());
    // The same number identifies the rows in ANALYSIS, EGNSUMMARY and XYSUMMARY, and the markers
    // point to it through EGNSUMMARYNUM.
    const std::string key = std::to_string(number);

    EXPECT_EQ(QueryText("select ANALYSISTYPE from ANALYSIS where ANALYSISNUM = " + key), "EGN");
    EXPECT_EQ(QueryText("select ANALYSISTITLE from ANALYSIS where ANALYSISNUM = " + key), "Open and close");
    EXPECT_EQ(QueryInt("select TRACENUM from ANALYSIS where ANALYSISNUM = " + key), kTrace);
    EXPECT_EQ(QueryBlob("select NOTES from ANALYSIS where ANALYSISNUM = " + key), "Edited narrative.");
    // One width is kept for the whole summary, that of the first window, although the second is 30
    // wide.
    EXPECT_EQ(QueryInt("select EGNMARKERWIDTH from EGNSUMMARY where EGNSUMMARYNUM = " + key), 40);
    EXPECT_EQ(QueryInt("select EGNTRACETYPE from EGNSUMMARY where ANALYSISNUM = " + key), 1);
    EXPECT_EQ(Count("EGNMARKER", "EGNSUMMARYNUM = " + key), 3);
    // Marker indexes in the table count from 1, so index 2 is the window at 120, while GetMark
    // counts from 0.
    EXPECT_EQ(QueryInt("select EGNMARKOFFSET from EGNMARKER where EGNMARKERINDEX = 2"), 120);
    // Five translation measurements per window, the values of the records.
    EXPECT_EQ(Count("EGNCHANNEL"), 15);
    EXPECT_EQ(QueryText("select EGNCHANNELLABEL from EGNCHANNEL where EGNCHANNUMBER = 6 and EGNMARKERNUM = "
                        "(select EGNMARKERNUM from EGNMARKER where EGNMARKERINDEX = 1)"),
              "Slant");
    // The recording's X-Y rows under the same number, no analysis of their own.
    EXPECT_EQ(Count("XYSUMMARY", "XYSUMMARYNUM = " + key), 1);
    EXPECT_EQ(Count("ANALYSIS"), 1);
    EXPECT_EQ(Hundredths("MAXSLANT", "XYSUMMARY"), 3850);
    EXPECT_EQ(titleDialogs_, 0);
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(SummaryStoreTest, AStoredEGNSummaryReopensWithItsWindowsMeasuredAgain) {
    RawDataFile& recording = *data_->GetData();
    // Raises channel 1 at frame 140 only. That is the middle of a window of 40 from 120 (120 + 40
    // / 2); the middle of the original 30 is 135, so the stored summary's own value misses the
    // peak.
    SetSample(recording, 1, 140, 31000);
    TEGNSummaryDocument* stored = MarkedSummary();
    stored->SetNarrativeText("Kept text.");
    ASSERT_TRUE(stored->Commit(true));

    auto* reopened = new TEGNSummaryDocument(data_.get());
    // The return value is false here although the analysis loads, so the title, text and windows
    // below are what prove the load.
    EXPECT_FALSE(reopened->Open(0, std::to_string(stored->GetAnalysisNumber()).c_str()));
    EXPECT_EQ(reopened->GetTitle(), "Open and close");
    EXPECT_EQ(reopened->GetNarrative(), "Kept text.");
    EXPECT_EQ(reopened->GetAnalysisNumber(), stored->GetAnalysisNumber());
    ASSERT_EQ(reopened->NumberOfMarkers(), 3);
    // Every window gets the first window's width: the second (120, 30)
    // comes back as (120, 40) and is measured at frame 140.
    const auto* second = dynamic_cast<TEGNRecord*>(reopened->GetMark(static_cast<short>(1)));
    EXPECT_EQ(second->GetStart(), 120u);
    EXPECT_EQ(second->GetLength(), 40u);
    EXPECT_FLOAT_EQ(second->Vertical, static_cast<float>(EGNChannelValue(&recording, 140, 1)));
    EXPECT_GT(second->Vertical,
              dynamic_cast<const TEGNRecord*>(stored->GetMark(static_cast<short>(1)))->Vertical);
    EXPECT_TRUE(reopened->IsSaved());
    EXPECT_FALSE(reopened->IsDirty());
}

TEST_F(SummaryStoreTest, StoringAgainReplacesThePreviousAnalysis) {
    TEGNSummaryDocument* doc = MarkedSummary();
    ASSERT_TRUE(doc->Commit(true));
    const int first = doc->GetAnalysisNumber();
    // Passing true stores even though nothing changed since the first commit. The analysis gets a
    // new number and the old rows must go with the old one, so every count stays that of a single
    // summary.
    ASSERT_TRUE(doc->Commit(true));
    EXPECT_NE(doc->GetAnalysisNumber(), first);
    EXPECT_EQ(Count("ANALYSIS"), 1);
    EXPECT_EQ(Count("EGNSUMMARY"), 1);
    EXPECT_EQ(Count("EGNMARKER"), 3);
    EXPECT_EQ(Count("EGNCHANNEL"), 15);
    EXPECT_EQ(Count("XYSUMMARY"), 1);
}

TEST_F(SummaryStoreTest, NoWindowsStillStoresTheSummaryRow) {
    auto* doc = new TEGNSummaryDocument(data_.get());
    doc->SetTitle("Empty");
    ASSERT_TRUE(doc->Commit(true));
    // With no first window to take a width from, the row holds 0.
    EXPECT_EQ(QueryInt("select EGNMARKERWIDTH from EGNSUMMARY"), 0);
    EXPECT_EQ(Count("EGNMARKER"), 0);
    // A range-of-motion narrative was generated for the notes.
    EXPECT_NE(QueryBlob("select NOTES from ANALYSIS")
                  .find("The patient's maximum opening was 38.5 mm with a 1.0 mm deflection to the right side. "),
              std::string::npos);
}

TEST_F(SummaryStoreTest, TheTitleIsAskedForUntilGivenAndCancelStoresNothing) {
    TEGNSummaryDocument* doc = MarkedSummary("");
    AnswerTitleDialog(nullptr);
    // An empty title brings up the prompt; cancelling it makes the commit fail before any analysis
    // row is kept.
    EXPECT_FALSE(doc->Commit(true));
    EXPECT_EQ(titleDialogs_, 1);
    EXPECT_EQ(Count("ANALYSIS"), 0);

    // Puts the original driver back first; otherwise the next call would save the cancelling
    // driver in previousDriver_ as the one to restore.
    OWL::SetDialogDriver(previousDriver_);
    AnswerTitleDialog("Left side");
    ASSERT_TRUE(doc->Commit(true));
    EXPECT_EQ(doc->GetTitle(), "Left side");
    EXPECT_EQ(QueryText("select ANALYSISTITLE from ANALYSIS"), "Left side");
}

TEST_F(SummaryStoreTest, AnUnchangedSummaryIsNotStoredAgain) {
    TEGNSummaryDocument* doc = MarkedSummary();
    ASSERT_TRUE(doc->Commit(true));
    const int number = doc->GetAnalysisNumber();
    // Nothing to store counts as success: the result is true and the number stays the same.
    EXPECT_TRUE(doc->Commit(false));
    EXPECT_EQ(doc->GetAnalysisNumber(), number);
}

TEST_F(SummaryStoreTest, WithoutADatabaseTheSummaryReportsAndStoresNothing) {
    // Takes the database away from the data document before either summary tries to commit.
    data_->SetDatabaseTrace(nullptr, 0);
    TEGNSummaryDocument* doc = MarkedSummary();
    EXPECT_FALSE(doc->Commit(true));
    auto* xy = new TXYSummaryDocument(data_.get());
    xy->SetTitle("X-Y");
    EXPECT_FALSE(xy->Commit(true));
    // One message for each of the two failed commits.
    ASSERT_EQ(boxes->Count(), 2u);
    for (const auto& box : boxes->Boxes()) {
        EXPECT_EQ(box.text, "Could not start database transaction.");
        EXPECT_EQ(box.caption, "Database Error");
    }
    EXPECT_TRUE(doc->IsDirty());
}

// A row the database refuses stores nothing of the summary: the analysis,
// EGN and X-Y rows go in one transaction, the commit reports the failure
// and the summary stays changed. A summary stored before keeps its rows.
TEST_F(SummaryStoreTest, ARefusedRowStoresNothingAndFails) {
    // Makes the commit write an XYRESTSUMMARY row. Without the flag the trigger on that table
    // would never fire and those cases would commit normally.
    SetFlag(*data_->GetData(), H::RestingEGN, true);
    // Created once outside the loop, since every case's trigger raises the same exception.
    Execute("create exception ROW_REFUSED 'row refused'");
    struct Case {
        const char* table;
        bool egn; // an EGN summary, else an X-Y summary
        bool storedBefore;
    } cases[] = {
        {"XYSUMMARY", true, false},     {"XYRESTSUMMARY", true, false},
        {"XYRESTSUMMARY", true, true},  {"XYRESTSUMMARY", false, false},
        {"XYRESTSUMMARY", false, true},
    };
    const char* tables[] = {"ANALYSIS", "EGNSUMMARY", "EGNMARKER", "EGNCHANNEL", "XYSUMMARY",
                            "XYRESTSUMMARY"};
    for (const Case& c : cases) {
        const std::string name = std::string(c.table) + (c.egn ? " of an EGN summary" : " of an X-Y summary") +
                                 (c.storedBefore ? ", stored before" : "");
        // Each case starts without a stored analysis. The checks below compare with counts taken
        // in the same case, so they do not depend on the other tables being empty.
        Execute("delete from ANALYSIS");
        // The cast gives both branches of the conditional one type, the common base.
        TSummaryDocument* doc = c.egn ? static_cast<TSummaryDocument*>(MarkedSummary())
                                      : new TXYSummaryDocument(data_.get());
        doc->SetTitle("Refused");
        int previous = 0;
        if (c.storedBefore) {
            // Has to run before the trigger exists, or this commit would be refused as well.
            ASSERT_TRUE(doc->Commit(true)) << name;
            previous = doc->GetAnalysisNumber();
        }
        // Taken after the earlier commit and before the refused one, so equal counts afterwards
        // mean the failed transaction left nothing behind and removed nothing.
        std::map<std::string, int> rows;
        for (const char* table : tables)
            rows[table] = Count(table);

        Execute(std::string("create trigger REFUSE_ROW for ") + c.table +
                " before insert as begin exception ROW_REFUSED; end");
        // An earlier commit leaves the summary clean; marking it changed makes the IsDirty check
        // below show that the failure did not clear the mark.
        doc->SetDirty(true);
        EXPECT_FALSE(doc->Commit(true)) << name;
        // Dropped in every case because the next one creates a trigger of the same name, and its
        // earlier commit must get through.
        Execute("drop trigger REFUSE_ROW");

        EXPECT_TRUE(doc->IsDirty()) << name;
        // Still 0 for a summary never stored, or the number of the analysis that survived.
        EXPECT_EQ(doc->GetAnalysisNumber(), previous) << name;
        for (const char* table : tables) {
            EXPECT_EQ(Count(table), rows[table]) << name << ": " << table;
        }
        if (c.storedBefore) {
            // Equal counts alone would also fit an analysis replaced by another, so the old number
            // itself is looked up.
            EXPECT_EQ(Count("ANALYSIS", "ANALYSISNUM = " + std::to_string(previous)), 1) << name;
        }
        doc->SetDirty(false);
    }
}

TEST_F(SummaryStoreTest, ALongNarrativeIsStoredWhole) {
    TEGNSummaryDocument* doc = MarkedSummary();
    std::string text;
    // The phrase has 23 characters, so 4348 rounds give 100004, more than a 16-bit length could
    // count.
    while (text.size() < 100000) {
        text += "A long narrative line. ";
    }
    doc->SetNarrativeText(text);
    ASSERT_TRUE(doc->Commit(true));
    EXPECT_EQ(QueryBlob("select NOTES from ANALYSIS"), text);
}

TEST_F(SummaryStoreTest, AnXYSummaryStoresPositionsInColumnOrder) {
    RawDataFile& recording = *data_->GetData();
    SetFlag(recording, H::RestingEGN, false);
    auto* xy = new TXYSummaryDocument(data_.get());
    xy->SetTitle("X-Y");
    ASSERT_TRUE(xy->Commit(true));
    const std::string key = std::to_string(xy->GetAnalysisNumber());
    EXPECT_EQ(QueryText("select ANALYSISTYPE from ANALYSIS where ANALYSISNUM = " + key), "XY");
    EXPECT_EQ(QueryInt("select ANALYSISNUM from XYSUMMARY where XYSUMMARYNUM = " + key), xy->GetAnalysisNumber());
    // Stored A/P, lateral, vertical; the recording keeps vertical, A/P, lateral.
    EXPECT_EQ(Hundredths("MAXOPENPOSAP", "XYSUMMARY"), 400);
    // The recording's lateral -1.0 keeps its sign and lands in the lateral column.
    EXPECT_EQ(Hundredths("MAXOPENPOSLAT", "XYSUMMARY"), -100);
    EXPECT_EQ(Hundredths("MAXOPENPOSVERT", "XYSUMMARY"), 3600);
    EXPECT_EQ(Count("XYRESTSUMMARY"), 0);

    SetFlag(recording, H::RestingEGN, true);
    SetPosition(recording, H::RestPosition, 1.5f, 0.5f, -0.25f);
    // The changes above go straight into the recording, and Commit(false) passes over an unchanged
    // summary, so it is marked here.
    xy->SetDirty(true);
    const int previous = xy->GetAnalysisNumber();
    ASSERT_TRUE(xy->Commit(false));
    EXPECT_NE(xy->GetAnalysisNumber(), previous);
    EXPECT_EQ(Count("ANALYSIS"), 1);
    EXPECT_EQ(Count("XYSUMMARY"), 1);
    EXPECT_EQ(Count("XYRESTSUMMARY"), 1);
    // Rest position 1.5, 0.5, -0.25 is vertical, A/P, lateral, so the columns read 50, -25 and 150
    // in the order checked here.
    EXPECT_EQ(Hundredths("AVERESTAP", "XYRESTSUMMARY"), 50);
    EXPECT_EQ(Hundredths("AVERESTLAT", "XYRESTSUMMARY"), -25);
    EXPECT_EQ(Hundredths("AVERESTVERT", "XYRESTSUMMARY"), 150);

    auto* reopened = new TXYSummaryDocument(data_.get());
    // An X-Y summary returns true here and also below where nothing is loaded, so the result does
    // not tell whether an analysis was found.
    EXPECT_TRUE(reopened->Open(0, std::to_string(xy->GetAnalysisNumber()).c_str()));
    EXPECT_EQ(reopened->GetTitle(), "X-Y");
    EXPECT_EQ(reopened->GetNarrative(), xy->GetNarrative());
    EXPECT_FALSE(reopened->IsDirty());
    // A number that is no analysis, or no number at all, loads nothing.
    auto* other = new TXYSummaryDocument(data_.get());
    EXPECT_TRUE(other->Open(0, "999"));
    // Starts with a digit but is not a number as a whole. The count of 1 below shows that the
    // statement after the semicolon was not run.
    EXPECT_TRUE(other->Open(0, "1; delete from ANALYSIS"));
    EXPECT_EQ(other->GetTitle(), "");
    EXPECT_EQ(Count("ANALYSIS"), 1);
}

} // namespace
