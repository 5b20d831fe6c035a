// The EMG summary stored in and reopened from a real embedded database:
// the rows it writes, the analysis it replaces, and a failed store that
// leaves the database as it was.

#include "views/emg/EMGSummaryDocument.h"

#include "docview/DataDocument.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/docview/summary/StoredAnalysisTest.h"
#include "tests/views/emg/EmgTestRecordings.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

unsigned short Square(unsigned frame, int a) {
    return static_cast<unsigned short>(frame % 2 ? 32768 + a : 32768 - a);
}

class EMGSummaryStoreTest : public docviewtest::StoredAnalysisTest {
protected:
    void SetUp() override {
        StoredAnalysisTest::SetUp();
        auto recording =
            emgtest::MakeEmgRecording(emgtest::StandardMuscles(), 3000, 1000,
                                      [](int m, unsigned f) { return Square(f, 100 * (m + 1)); });
        recording->EMGFunction(1);
        data_ = StoredTrace(std::move(recording));
    }
    void TearDown() override {
        data_.reset();
        StoredAnalysisTest::TearDown();
    }
    TEMGSummaryDocument* MarkedSummary(const char* title) {
        auto* doc = new TEMGSummaryDocument(data_.get());
        doc->SetTitle(title);
        doc->SetDisplayMode(EMGTypeFunctional);
        doc->MarkWindow(100, 500);
        doc->MarkWindow(1000, 400);
        doc->MarkWindow(2000, 500);
        return doc;
    }

    docviewtest::UserRegistryScope registry_;
    docviewtest::AppStringsScope strings_;
    std::unique_ptr<TDataDocument> data_;
};

TEST_F(EMGSummaryStoreTest, StoresEveryRowAndReopensTheWindows) {
    TEMGSummaryDocument* doc = MarkedSummary("Clench test");
    ASSERT_TRUE(doc->Commit(true));
    const int number = doc->GetAnalysisNumber();
    ASSERT_GT(number, 0);
    EXPECT_FALSE(doc->IsDirty());

    const std::string where = " where ANALYSISNUM = " + std::to_string(number);
    EXPECT_EQ(QueryText("select ANALYSISTITLE from ANALYSIS" + where), "Clench test");
    EXPECT_EQ(QueryText("select ANALYSISTYPE from ANALYSIS" + where), "EMG");
    EXPECT_EQ(QueryInt("select TRACENUM from ANALYSIS" + where), kTrace);
    EXPECT_EQ(QueryBlob("select NOTES from ANALYSIS" + where), doc->GetNarrative());
    EXPECT_EQ(QueryInt("select EMGMARKERWIDTH from EMGSUMMARY"), 500);
    EXPECT_EQ(QueryInt("select EMGTRACETYPE from EMGSUMMARY"), 1);
    EXPECT_EQ(QueryText("select trim(EMGTYPE) from EMGSUMMARY"), "F");
    EXPECT_EQ(Count("EMGMARKER"), 3);
    EXPECT_EQ(QueryInt("select EMGMARKEROFFSET from EMGMARKER where EMGMARKERINDEX = 2"), 1000);
    EXPECT_EQ(Count("EMGCHANNEL"), 8);
    EXPECT_EQ(QueryText("select EMGCHANNELNAME from EMGCHANNEL where EMGCHANNELNUM = 6"), "MM-R");
    EXPECT_EQ(
        QueryInt(
            "select cast(EMGCHANNELAVE * 1000 as integer) from EMGCHANNEL where EMGCHANNELNUM = 4"),
        static_cast<int>(doc->Mean(0) * 1000));

    // Reopened: title, narrative, mode and the windows at the stored width.
    auto* reopened = new TEMGSummaryDocument(data_.get());
    reopened->Open(0, std::to_string(number).c_str());
    EXPECT_EQ(reopened->GetTitle(), "Clench test");
    EXPECT_EQ(reopened->GetNarrative(), doc->GetNarrative());
    EXPECT_EQ(reopened->DisplayMode(), EMGTypeFunctional);
    ASSERT_EQ(reopened->NumberOfMarks(), 3);
    EXPECT_EQ(reopened->GetMark(short{1})->GetStart(), 1000u);
    EXPECT_EQ(reopened->GetMark(short{1})->GetLength(), 500u);
    EXPECT_TRUE(reopened->IsSaved());
    EXPECT_FALSE(reopened->IsDirty());
}

TEST_F(EMGSummaryStoreTest, StoringAgainReplacesTheOldAnalysis) {
    TEMGSummaryDocument* doc = MarkedSummary("First");
    ASSERT_TRUE(doc->Commit(true));
    const int first = doc->GetAnalysisNumber();
    ASSERT_TRUE(doc->Commit(true));
    EXPECT_NE(doc->GetAnalysisNumber(), first);
    EXPECT_EQ(Count("ANALYSIS"), 1);
    EXPECT_EQ(Count("EMGSUMMARY"), 1);
    EXPECT_EQ(Count("EMGMARKER"), 3);
    EXPECT_EQ(Count("EMGCHANNEL"), 8);
}

TEST_F(EMGSummaryStoreTest, FailedStoreLeavesTheDatabaseAsItWas) {
    TEMGSummaryDocument* doc = MarkedSummary("Kept");
    ASSERT_TRUE(doc->Commit(true));
    const int kept = doc->GetAnalysisNumber();
    // Muscle rows are refused from now on: the store fails after its
    // analysis, summary and window rows went in, and all of them roll back.
    Execute("alter table EMGCHANNEL add constraint NO_MUSCLES check (EMGCHANNELNUM < 0)");
    doc->SetDirty(true);
    EXPECT_FALSE(doc->Commit(true));
    EXPECT_TRUE(doc->IsDirty());
    EXPECT_EQ(doc->GetAnalysisNumber(), kept);
    EXPECT_EQ(Count("ANALYSIS"), 1);
    EXPECT_EQ(QueryInt("select ANALYSISNUM from ANALYSIS"), kept);
    EXPECT_EQ(Count("EMGSUMMARY"), 1);
    EXPECT_EQ(Count("EMGMARKER"), 3);
    EXPECT_EQ(Count("EMGCHANNEL"), 8);
}

// The window width is stored in 16 bits: a summary whose windows are
// wider (the whole of a long trace) is refused, not stored with a width it
// would reopen with.
TEST_F(EMGSummaryStoreTest, AWindowTooWideToStoreIsRefused) {
    struct Case {
        unsigned width;
        bool stored;
    } cases[] = {{32767, true}, {32768, false}, {65536, false}};
    for (const Case& c : cases) {
        Execute("delete from ANALYSIS");
        auto* doc = new TEMGSummaryDocument(data_.get());
        doc->SetTitle("Whole trace");
        ASSERT_NE(doc->MarkWindow(0, c.width), nullptr) << c.width;
        EXPECT_EQ(doc->Commit(true), c.stored) << c.width;
        EXPECT_EQ(Count("ANALYSIS"), c.stored ? 1 : 0) << c.width;
        if (c.stored) {
            EXPECT_EQ(QueryInt("select EMGMARKERWIDTH from EMGSUMMARY"), c.width);
        } else {
            EXPECT_TRUE(doc->IsDirty()) << c.width;
        }
        doc->SetDirty(false);
    }
}

TEST_F(EMGSummaryStoreTest, OpeningTakesOnlyANumber) {
    auto* doc = new TEMGSummaryDocument(data_.get());
    // Text that is no analysis number reads nothing and changes nothing.
    for (const char* path : {"", "x", "1 or 1=1", "-4", "99999999999"}) {
        doc->Open(0, path);
        EXPECT_EQ(doc->NumberOfMarks(), 0) << path;
        EXPECT_EQ(doc->GetAnalysisNumber(), 0) << path;
    }
}

} // namespace
