// Traces: the compressed recording blob and the members that store, open,
// find and delete trace rows.

#include "database/FileCompression.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/database/Recordings.h"
#include "tests/support/ChildProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace dbtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every test starts with patients 1 and 2, so a trace can belong to one and be looked for under
// the other.
class TraceTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        AddPatient(1);
        AddPatient(2, "Bo", "May");
    }

    // Gives the trace number, or 0 when nothing was stored. With replace set, number 0 means the
    // row is looked up by identifier and patient, while any other number names the row itself.
    int Store(RawDataFile& recording, const char* id = "26031201", bool replace = false,
              int number = 0, int patnum = 1) {
        return database->StoreTrace(&recording, patnum, id, replace, number);
    }

    // Takes ownership of the recording that OpenTrace returns as a raw pointer; null means that no
    // recording could be opened.
    std::unique_ptr<RawDataFile> Open(int number) {
        return std::unique_ptr<RawDataFile>(database->OpenTrace(std::to_string(number).c_str()));
    }

    int64_t TraceCount() { return QueryInt("select count(*) from TRACE"); }

    // What a refused insert leaves: no trace, the one message, and no
    // temporary file.
    void ExpectInsertRefused() {
        // Fits only a test that stored no other trace, raised no other message and used a
        // recording with the default description, since the counts cover the whole test and the
        // message names that description.
        EXPECT_EQ(TraceCount(), 0);
        // The assertion guards the index below. It returns from this helper only; the calling test
        // goes on.
        ASSERT_EQ(boxes->Count(), 1u);
        EXPECT_EQ(boxes->Boxes()[0].text, "Could not insert trace Clench test in database.");
        EXPECT_THAT(TempFilesLeft(), IsEmpty());
    }
};

// The parameter is the data width given to the recording and expected back from the opened one.
class TraceWidthTest : public TraceTest, public ::testing::WithParamInterface<int> {};

TEST_P(TraceWidthTest, StoredRecordingOpensAsTheSameRecording) {
    RecordingPlan plan;
    plan.width = GetParam();
    auto recording = MakeRecording(plan);
    const int number = Store(*recording);
    ASSERT_GT(number, 0);

    EXPECT_EQ(QueryText("select TRACEID from TRACE where TRACENUM = " + std::to_string(number)),
              "26031201");
    EXPECT_EQ(QueryInt("select PATNUM from TRACE where TRACENUM = " + std::to_string(number)), 1);
    EXPECT_EQ(
        QueryText("select TRACECOMMENT from TRACE where TRACENUM = " + std::to_string(number)),
        "Clench test");
    // The blob is the gzip form of the recording file.
    const std::string blob =
        QueryBlob("select TRACEDATA from TRACE where TRACENUM = " + std::to_string(number));
    // A gzip header takes at least ten bytes; the check also guards the two index reads below.
    ASSERT_GE(blob.size(), 10u);
    EXPECT_EQ(static_cast<unsigned char>(blob[0]), 0x1f);
    // Without the cast a signed char would hold 0x8b as -117 and never equal 139.
    EXPECT_EQ(static_cast<unsigned char>(blob[1]), 0x8b);

    auto opened = Open(number);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->DataWidth(), GetParam());
    EXPECT_EQ(opened->FileStatus(), RawDataFile::StatusGood);
    EXPECT_EQ(opened->SampleCount(), plan.frames);
    // The opened recording has been through a read, so it is compared with ImageAfterRead of the
    // original. The blob's own content is compared with SavedImage in the next test.
    EXPECT_EQ(SavedImage(*opened), ImageAfterRead(*recording));

    EXPECT_THAT(TempFilesLeft(), IsEmpty());
    EXPECT_EQ(boxes->Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Widths, TraceWidthTest, ::testing::Values(8, 12, 16));

// The stored bytes are a gzip stream of the recording file, no larger than
// zlib's gzip writer makes with "wb6 ", that the program's own file
// decompression opens.
TEST_F(TraceTest, BlobIsAGzipStreamOfTheRecordingFile) {
    RecordingPlan plan;
    plan.frames = 30000;
    auto recording = MakeRecording(plan);
    const int number = Store(*recording);
    ASSERT_GT(number, 0);

    // One path serves twice: first for the plain image, compressed in place to learn zlib's size,
    // then for the blob, decompressed in place to get the image back.
    const std::string file = (folder->Path() / "image.trc").string();
    {
        // The inner scope closes the stream, so all bytes are in the file before file_compress
        // opens it by name.
        std::ofstream out(file, std::ios::binary);
        out << SavedImage(*recording);
    }
    ASSERT_TRUE(file_compress(file.c_str(), "wb6 "));
    // Taken now, because the blob overwrites this file further down.
    const auto zlibSize = std::filesystem::file_size(file);
    const std::string blob =
        QueryBlob("select TRACEDATA from TRACE where TRACENUM = " + std::to_string(number));
    EXPECT_LE(blob.size(), zlibSize);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << blob;
    }
    ASSERT_TRUE(file_uncompress(file.c_str()));
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    EXPECT_TRUE(content.str() == SavedImage(*recording));
}

TEST_F(TraceTest, NumbersComeFromTheGeneratorAndFollowEachOther) {
    auto recording = MakeRecording({});
    const int first = Store(*recording, "A");
    const int second = Store(*recording, "B");
    EXPECT_EQ(second, first + 1);
    // GEN_ID with a step of 0 reads the generator without advancing it, so the check uses up no
    // number.
    EXPECT_EQ(QueryInt("select GEN_ID(TRACENUM_GEN, 0) from RDB$DATABASE"), second);
}

// The members after the name up to magnification shape the recording; those from egn on are the
// column values expected back. The cases below fill the struct by position, so swapping two
// members of one type, such as gain and magnification, would still compile and exchange their
// values. The name also becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct CategoryCase {
    const char* name;
    int width;
    unsigned short present;
    short traceType;
    std::vector<int> channels;
    int gain;
    int magnification;
    const char* egn;
    const char* emg;
    const char* jva;
    const char* mast;
    int matScan;
    int tScan;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// otherwise a failing case would be printed as raw bytes.
void PrintTo(const CategoryCase& c, std::ostream* out) {
    *out << c.name;
}

class TraceCategoryTest : public TraceTest, public ::testing::WithParamInterface<CategoryCase> {};

TEST_P(TraceCategoryTest, DerivesTheCategoryColumnsFromTheRecording) {
    const CategoryCase& c = GetParam();
    RecordingPlan plan;
    plan.width = c.width;
    plan.present = c.present;
    plan.traceType = c.traceType;
    plan.channels = c.channels;
    plan.gain = c.gain;
    plan.magnification = c.magnification;
    // A few frames are enough, as the expected columns follow from the settings above, but the
    // count must not be 0: a recording without samples is refused.
    plan.frames = 4;
    auto recording = MakeRecording(plan);
    const int number = Store(*recording);
    ASSERT_GT(number, 0);
    const std::string where = " from TRACE where TRACENUM = " + std::to_string(number);
    // The trim lets a blank-padded column value compare equal to the short text in the case.
    EXPECT_EQ(QueryText("select trim(DATAEGN)" + where), c.egn);
    EXPECT_EQ(QueryText("select trim(DATAEMG)" + where), c.emg);
    EXPECT_EQ(QueryText("select trim(DATAJVA)" + where), c.jva);
    EXPECT_EQ(QueryText("select trim(DATAMAST)" + where), c.mast);
    EXPECT_EQ(QueryInt("select DATAMATSCAN" + where), c.matScan);
    EXPECT_EQ(QueryInt("select DATATSCAN" + where), c.tScan);
}

// The cases work as contrasts. At width 8 the gain decides DATAEMG: 0x30 gives R, 0x10 gives F. At
// width 12 the result goes with the magnification: 5 gives R with gain 0, 4 gives F even with gain
// 0x30. Present 0x0010 alone gives DATAEGN F and 0x0040 alone gives DATAJVA QS, but 0x0050 gives
// JT and no DATAEGN. Types M and N give CH and O gives SP, yet O without 0x0010 gives no DATAMAST.
// 0x0100 sets DATAMATSCAN and gives no DATAEMG, although channel 4 is in the plan.
INSTANTIATE_TEST_SUITE_P(
    Recordings, TraceCategoryTest,
    ::testing::Values(
        CategoryCase{"Emg8BitHighGain",
                     8,
                     0x000F,
                     0,
                     {4, 5},
                     0x30,
                     1,
                     "<null>",
                     "R",
                     "<null>",
                     "<null>",
                     0,
                     0},
        CategoryCase{"Emg8BitLowGain",
                     8,
                     0x000F,
                     0,
                     {4, 5},
                     0x10,
                     1,
                     "<null>",
                     "F",
                     "<null>",
                     "<null>",
                     0,
                     0},
        CategoryCase{
            "Emg12BitMagnified", 12, 0x0001, 0, {4}, 0, 5, "<null>", "R", "<null>", "<null>", 0, 0},
        CategoryCase{
            "Emg12BitPlain", 12, 0x0001, 0, {4}, 0x30, 4, "<null>", "F", "<null>", "<null>", 0, 0},
        CategoryCase{
            "JawTracker", 12, 0x0010, 0, {0, 1, 3}, 0, 1, "F", "<null>", "<null>", "<null>", 0, 0},
        CategoryCase{"JawTrackerAndVibration",
                     12,
                     0x0050,
                     0,
                     {0, 1, 8, 11},
                     0,
                     1,
                     "<null>",
                     "<null>",
                     "JT",
                     "<null>",
                     0,
                     0},
        CategoryCase{"VibrationOnly",
                     16,
                     0x0040,
                     0,
                     {8, 11},
                     0,
                     5,
                     "<null>",
                     "<null>",
                     "QS",
                     "<null>",
                     0,
                     0},
        CategoryCase{"ChewingM", 12, 0x0010, 'M', {1}, 0, 1, "F", "<null>", "<null>", "CH", 0, 0},
        CategoryCase{"ChewingN", 12, 0x0010, 'N', {1}, 0, 1, "F", "<null>", "<null>", "CH", 0, 0},
        CategoryCase{"SpeechO", 12, 0x0010, 'O', {1}, 0, 1, "F", "<null>", "<null>", "SP", 0, 0},
        CategoryCase{"TypeOWithoutJawTracker",
                     12,
                     0x0001,
                     'O',
                     {4},
                     0,
                     1,
                     "<null>",
                     "F",
                     "<null>",
                     "<null>",
                     0,
                     0},
        CategoryCase{
            "TScanWithEmg", 12, 0x0081, 0, {4}, 0, 1, "<null>", "F", "<null>", "<null>", 0, 1},
        CategoryCase{
            "MatScan", 12, 0x0100, 0, {4}, 0, 1, "<null>", "<null>", "<null>", "<null>", 1, 0}),
    [](const ::testing::TestParamInfo<CategoryCase>& p) { return std::string(p.param.name); });

// The date text as the recording carries it, and the column value expected for it, written year
// first.
struct DateCase {
    const char* text;
    const char* stored;
};

// The quotes make an empty text or a leading blank visible in a failure message.
void PrintTo(const DateCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class RecordDateTest : public TraceTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(RecordDateTest, ReadsMonthDayYear) {
    RecordingPlan plan;
    plan.date = GetParam().text;
    plan.frames = 4;
    auto recording = MakeRecording(plan);
    const int number = Store(*recording);
    // Holds for the unreadable dates too: a bad date does not refuse the store, it only changes
    // what RECORDDATE gets.
    ASSERT_GT(number, 0);
    EXPECT_EQ(QueryText("select cast(RECORDDATE as varchar(10)) from TRACE where TRACENUM = " +
                        std::to_string(number)),
              GetParam().stored);
}

// The month comes first and blanks may stand in for leading zeros. A text of month and year only
// gets day 1, so "03/2011" becomes 2011-03-01. Text without a date, and an impossible one such as
// month 13, both end as 1900-01-01.
INSTANTIATE_TEST_SUITE_P(
    Dates, RecordDateTest,
    ::testing::Values(DateCase{"03/07/2011", "2011-03-07"}, DateCase{"12/31/1999", "1999-12-31"},
                      DateCase{" 3/ 7/2011", "2011-03-07"}, DateCase{"no date", "1900-01-01"},
                      DateCase{"", "1900-01-01"}, DateCase{"03/2011", "2011-03-01"},
                      DateCase{"13/45/2011", "1900-01-01"}));

TEST_F(TraceTest, ReplaceFindsTheRowByIdentifierAndPatient) {
    auto first = MakeRecording({});
    const int number = Store(*first, "26031201");
    RecordingPlan other;
    // Seed and description both differ from the first recording, so a row that kept its old
    // comment or its old blob would show.
    other.seed = 9;
    other.description = "Swallow";
    auto second = MakeRecording(other);
    EXPECT_EQ(Store(*second, "26031201", true, 0), number);
    EXPECT_EQ(TraceCount(), 1);
    EXPECT_EQ(QueryText("select TRACECOMMENT from TRACE"), "Swallow");
    auto opened = Open(number);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(SavedImage(*opened), ImageAfterRead(*second));

    // Another patient's trace of the same identifier is a new row.
    const int forOther = database->StoreTrace(second.get(), 2, "26031201", true, 0);
    // With replace set, an identifier not found under this patient leads to an insert. That
    // differs from a row number that is not found, which makes the store fail.
    EXPECT_GT(forOther, number);
    EXPECT_EQ(TraceCount(), 2);
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(TraceTest, ReplaceByNumberUpdatesThatRow) {
    auto first = MakeRecording({});
    const int number = Store(*first, "A");
    RecordingPlan other;
    other.description = "Replaced";
    auto second = MakeRecording(other);
    // Given a number, the store neither searches by the identifier nor writes it: the row keeps
    // "A".
    EXPECT_EQ(Store(*second, "ignored", true, number), number);
    EXPECT_EQ(QueryText("select TRACECOMMENT from TRACE"), "Replaced");
    EXPECT_EQ(QueryText("select TRACEID from TRACE"), "A");
}

TEST_F(TraceTest, ReplacingARowThatDoesNotExistStoresNothingAndFails) {
    auto recording = MakeRecording({});
    // No row has this number. The store must not fall back to an insert, as the caller would then
    // hold a trace under a number it did not ask for.
    EXPECT_EQ(Store(*recording, "A", true, 4711), 0);
    EXPECT_EQ(TraceCount(), 0);
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Boxes()[0].text, "Could not update trace 'Clench test' in database.");
    EXPECT_EQ(boxes->Boxes()[0].caption, "Database Error");
    EXPECT_EQ(boxes->Boxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
}

TEST_F(TraceTest, RecordingWithoutSamplesIsNotStored) {
    RecordingPlan plan;
    plan.frames = 0;
    auto empty = MakeRecording(plan);
    EXPECT_EQ(Store(*empty), 0);
    ExpectInsertRefused();
}

// Here the recording is good and the row's data is at fault, a 49-character identifier, yet the
// outcome must be the same as for a recording without samples.
TEST_F(TraceTest, RefusedInsertStoresNothingAndLeavesNoTemporaryFile) {
    auto recording = MakeRecording({});
    // TRACEID holds at most 32 characters.
    EXPECT_EQ(Store(*recording, "an identifier that is far too long for the column"), 0);
    ExpectInsertRefused();
}

TEST_F(TraceTest, StoreReconnectsALostConnection) {
    auto recording = MakeRecording({});
    // Drops the connection behind the store's back; the store has to restore it by itself and
    // without a message.
    database->Disconnect();
    EXPECT_GT(Store(*recording), 0);
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(TraceTest, NoTransactionMeansNoStoreAndTheMessage) {
    auto recording = MakeRecording({});
    // Constructing the object on a missing database file does not fail; the failure shows when a
    // member tries to start its transaction.
    FirebirdDatabase gone("", (folder->Path() / "missing.fdb").string(), User, Password, Charset);
    EXPECT_EQ(gone.StoreTrace(recording.get(), 1, "A", false, 0), 0);
    EXPECT_EQ(gone.OpenTrace("1"), nullptr);
    // The look-ups answer -1 when they could not ask the database, which keeps that apart from 0,
    // the answer for nothing found.
    EXPECT_EQ(gone.FindTrace(1, "A"), -1);
    EXPECT_EQ(gone.GetPatnumFromTrace(1), -1);
    EXPECT_FALSE(gone.DeleteTrace("1"));
    // One message for each of the five calls above.
    ASSERT_EQ(boxes->Count(), 5u);
    for (const auto& box : boxes->Boxes())
        EXPECT_EQ(box.text, "Could not start database transaction.");
}

TEST_F(TraceTest, FindTraceAndPatnumLookUps) {
    auto recording = MakeRecording({});
    // Stored for patient 2, so the look-up under patient 1 below has the right identifier but the
    // wrong owner and must give 0.
    const int number = Store(*recording, "26031201", false, 0, 2);
    EXPECT_EQ(database->FindTrace(2, "26031201"), number);
    EXPECT_EQ(database->FindTrace(1, "26031201"), 0);
    EXPECT_EQ(database->FindTrace(2, "other"), 0);
    EXPECT_EQ(database->GetPatnumFromTrace(number), 2);
    EXPECT_EQ(database->GetPatnumFromTrace(number + 100), 0);
}

TEST_F(TraceTest, DeleteTraceRemovesTheRowAndAcceptsMissingNumbers) {
    auto recording = MakeRecording({});
    const int number = Store(*recording);
    // Deleting a number that has no row counts as success, and the count below shows that the
    // existing row was not touched.
    EXPECT_TRUE(database->DeleteTrace(std::to_string(number + 50).c_str()));
    EXPECT_EQ(TraceCount(), 1);
    EXPECT_TRUE(database->DeleteTrace(std::to_string(number).c_str()));
    EXPECT_EQ(TraceCount(), 0);
    EXPECT_EQ(boxes->Count(), 0u);
}

// Numbers given as text are numbers or nothing: never a piece of SQL.
TEST_F(TraceTest, NumberTextsThatAreNotNumbersAreRefused) {
    auto recording = MakeRecording({});
    const int number = Store(*recording);
    // For trace 12 this reads "12 or 1=1", a condition that would match every row if the text were
    // pasted into a statement.
    const std::string injected = std::to_string(number) + " or 1=1";
    EXPECT_FALSE(database->DeleteTrace(injected.c_str()));
    EXPECT_FALSE(database->DeleteTrace("0 or 1=1"));
    EXPECT_EQ(TraceCount(), 1);
    // One message per refused delete. The first quotes only the leading number of the text, not
    // the words after it.
    ASSERT_EQ(boxes->Count(), 2u);
    EXPECT_EQ(boxes->Boxes()[0].text,
              "Could not delete trace " + std::to_string(number) + " in database.");
    EXPECT_EQ(database->OpenTrace(injected.c_str()), nullptr);
    EXPECT_EQ(database->OpenTrace(""), nullptr);
    // Blanks around a number are accepted; the refusals above are for other characters and for an
    // empty text.
    auto opened = std::unique_ptr<RawDataFile>(
        database->OpenTrace((" " + std::to_string(number) + " ").c_str()));
    EXPECT_NE(opened, nullptr);
}

TEST_F(TraceTest, OpeningAMissingTraceGivesNullWithoutMessage) {
    EXPECT_EQ(Open(99), nullptr);
    // A missing trace and a failed transaction both give null, and only the message tells them
    // apart.
    EXPECT_EQ(boxes->Count(), 0u);
    EXPECT_THAT(TempFilesLeft(), IsEmpty());
}

TEST_F(TraceTest, BlobIsWrittenInSegmentsOfAtMost32767Bytes) {
    RecordingPlan plan;
    plan.frames = 20000;
    plan.channels = {4, 5, 6, 7, 8, 9, 10, 11};
    auto recording = MakeRecording(plan);
    // PutTraceInBlob fills a blob that the caller owns, so the test brings its own transaction and
    // statement. The blob and the insert must share that transaction, because a new blob belongs
    // to the one that created it until a row refers to it.
    IBPP::Database db = database->GetDatabase();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Blob blob = IBPP::BlobFactory(db, tr);
    ASSERT_TRUE(database->PutTraceInBlob(recording.get(), blob));
    IBPP::Statement st =
        IBPP::StatementFactory(db, tr,
                               "insert into TRACE (TRACENUM, RECORDDATE, TRACEDATA, "
                               "TRACEID, PATNUM) values (77, '2011-03-07', ?, 'X', 1)");
    st->Set(1, blob);
    st->Execute();

    // The row is not committed yet; it is visible because the query runs in the same transaction.
    st->Execute("select TRACEDATA from TRACE where TRACENUM = 77");
    ASSERT_TRUE(st->Fetch());
    IBPP::Blob stored;
    st->Get(1, stored);
    stored->Open();
    int size = 0, largest = 0, segments = 0;
    stored->Info(&size, &largest, &segments);
    stored->Close();
    // A blob that fitted into one segment would prove nothing about the splitting.
    EXPECT_GT(size, 32767);
    EXPECT_LE(largest, 32767);
    // The division rounds up. For 100000 bytes it gives 132766 / 32767 = 4: three full segments of
    // 32767 and a last one of 1699. A segment written only partly full before the end could raise
    // the count above this.
    EXPECT_EQ(segments, (size + 32766) / 32767);

    // The caller's own statements read it back through GetTraceFromBlob.
    auto opened = std::unique_ptr<RawDataFile>(database->GetTraceFromBlob(stored));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(SavedImage(*opened), ImageAfterRead(*recording));
    // Comes after the read, since the blob is read within this transaction.
    tr->Commit();
    EXPECT_THAT(TempFilesLeft(), IsEmpty());
}

// A store killed at any moment of its work (another process, kill -9)
// leaves the trace with its old recording or with the new one, whole, and
// the database usable; once the store has returned, the new one is there.
TEST_F(TraceTest, KilledStoreLeavesTheOldRecordingOrTheNewOneWhole) {
    // Shared with the helper process through its arguments. Together with its last argument, "2",
    // it has to match the plan of newRecording, or the helper's image would never equal newImage.
    constexpr unsigned Frames = 250000;
    RecordingPlan plan;
    plan.channels = {4, 5, 6, 7, 8, 9, 10, 11};
    plan.frames = Frames;
    plan.description = "Killed store";
    plan.seed = 1;
    auto oldRecording = MakeRecording(plan);
    plan.seed = 2;
    auto newRecording = MakeRecording(plan);
    const std::string oldImage = ImageAfterRead(*oldRecording);
    const std::string newImage = ImageAfterRead(*newRecording);
    // With equal images each outcome below would count as old and new at once.
    ASSERT_NE(oldImage, newImage);
    const int number = Store(*oldRecording, "KILL");
    ASSERT_GT(number, 0);

    // Starts the process that stores the new recording and waits until it reports ready. The
    // caller then reads "storing", and the kill delay counts from that line, so process start-up
    // is not part of it.
    auto startHelper = [&] {
        auto helper = std::make_unique<calytest::ChildProcess>(
            DATABASE_TRACE_STORE_HELPER,
            std::vector<std::string>{path.string(), std::to_string(number), std::to_string(Frames),
                                     "2"});
        // An EXPECT, because an ASSERT returns without a value and cannot be used in a lambda that
        // returns the helper.
        EXPECT_EQ(helper->ReadLine(), "ready");
        return helper;
    };
    auto killHelper = [](calytest::ChildProcess& helper) {
        ::kill(helper.Pid(), SIGKILL);
        // SIGKILL gives the helper no chance to clean up. Waiting makes sure the process is gone
        // before the trace is opened again.
        helper.Wait();
    };

    // One whole store first, to learn how long a store takes.
    int storeMs = 0;
    {
        auto helper = startHelper();
        ASSERT_EQ(helper->ReadLine(), "storing");
        const std::string done = helper->ReadLine();
        // rfind from position 0 tests for the prefix only. The prefix has seven characters, so
        // "stored 840" gives 840 milliseconds below.
        ASSERT_EQ(done.rfind("stored ", 0), 0u) << done;
        storeMs = std::stoi(done.substr(7));
        // Killed after it reported the store as done, so the check below shows that a returned
        // store does not depend on an orderly shutdown.
        killHelper(*helper);
        auto opened = Open(number);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(SavedImage(*opened), newImage) << "a store that returned is there";
    }

    // Then kills early, half-way and late in a store, each after the old
    // recording was put back. (The engine of this process waits some
    // seconds after each kill before it clears the killed one's locks.)
    int sawOld = 0;
    int sawNew = 0;
    for (int sixth : {1, 3, 5}) {
        SCOPED_TRACE("killed after " + std::to_string(sixth) + "/6 of a store");
        // Each round needs the old recording back in the same row, as an earlier round may have
        // left the new one there.
        ASSERT_EQ(Store(*oldRecording, "KILL", true, number), number);
        auto helper = startHelper();
        ASSERT_EQ(helper->ReadLine(), "storing");
        // Multiplying first keeps the precision: with 840 ms the kills come after 140, 420 and 700
        // ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(storeMs * sixth / 6));
        killHelper(*helper);

        auto opened = Open(number);
        ASSERT_NE(opened, nullptr) << "the trace no longer opens";
        const std::string image = SavedImage(*opened);
        const bool isOld = image == oldImage;
        const bool isNew = image == newImage;
        // A mixture of the two, or a cut recording that still opened, would match neither image.
        EXPECT_TRUE(isOld || isNew) << "neither the old recording nor the new one";
        sawOld += isOld ? 1 : 0;
        sawNew += isNew ? 1 : 0;
        // The rest of the database is as it was.
        EXPECT_EQ(TraceCount(), 1);
        EXPECT_EQ(QueryText("select TRACEID from TRACE where TRACENUM = " + std::to_string(number)),
                  "KILL");
    }
    // The kills fell both before and after commits, or they proved nothing.
    EXPECT_GT(sawOld, 0);
    EXPECT_EQ(boxes->Count(), 0u);
}

// ---- Damaged blobs ---------------------------------------------------------

class DamagedBlobTest : public TraceTest {
protected:
    // Stores `bytes` as the blob of trace 50 and opens it.
    std::unique_ptr<RawDataFile> OpenBlob(const std::string& bytes) {
        // Lets one test call this several times with the same number; on the first call there is
        // nothing to delete.
        Execute("delete from TRACE where TRACENUM = 50");
        // Writes the row directly instead of through StoreTrace, which would compress a proper
        // recording, so the bytes reach the blob as given.
        ExecuteWithBlob(
            "insert into TRACE (TRACENUM, RECORDDATE, TRACEDATA, TRACEID, PATNUM) values (50, "
            "'2011-03-07', ?, 'D', 1)",
            bytes);
        return Open(50);
    }

    // The uncompressed bytes of a valid recording, which the tests below cut or alter before or
    // after compressing them.
    std::string Image() {
        RecordingPlan plan;
        plan.frames = 3000;
        return SavedImage(*MakeRecording(plan));
    }
};

// The control for the tests below: their null results mean something only if the same image opens
// when left intact.
TEST_F(DamagedBlobTest, IntactBlobOpens) {
    EXPECT_NE(OpenBlob(Gzip(Image())), nullptr);
}

TEST_F(DamagedBlobTest, DataThatIsNotGzipOrEmptyGivesNoRecording) {
    EXPECT_EQ(OpenBlob("this is not compressed"), nullptr);
    EXPECT_EQ(OpenBlob(Image()), nullptr); // a recording stored without compression
    // Only the first of the two bytes that mark a gzip stream.
    EXPECT_EQ(OpenBlob(std::string(1, '\x1f')), nullptr);
    EXPECT_THAT(TempFilesLeft(), IsEmpty());
}

TEST_F(DamagedBlobTest, TruncatedOrCorruptedGzipGivesNoRecording) {
    const std::string whole = Gzip(Image());
    EXPECT_EQ(OpenBlob(whole.substr(0, whole.size() / 2)), nullptr);
    // A gzip member ends with a four-byte CRC and a four-byte length. Here the content and its CRC
    // are complete, and the missing length alone must be enough for a refusal.
    EXPECT_EQ(OpenBlob(whole.substr(0, whole.size() - 4)), nullptr); // without its length field
    std::string flipped = whole;
    // Flipping bits with XOR guarantees a changed byte whatever its value was. The middle of the
    // blob lies in the compressed data, not in the header or the closing fields.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
    EXPECT_EQ(OpenBlob(flipped), nullptr);
    EXPECT_THAT(TempFilesLeft(), IsEmpty());
}

TEST_F(DamagedBlobTest, GzipOfSomethingElseGivesNoRecording) {
    EXPECT_EQ(OpenBlob(Gzip("hello, this is plain text and no recording at all")), nullptr);
    // A valid gzip stream with no content at all, so there is not even a recording header to read.
    EXPECT_EQ(OpenBlob(Gzip("")), nullptr);
    // A recording cut short: its header promises more samples than follow.
    const std::string image = Image();
    // The gzip stream itself is whole and its checks pass; only comparing the header with the
    // amount of data shows the loss.
    EXPECT_EQ(OpenBlob(Gzip(image.substr(0, image.size() - 100))), nullptr);
    EXPECT_THAT(TempFilesLeft(), IsEmpty());
}

TEST_F(DamagedBlobTest, InflatingBeyondWhatTheHeaderDescribesIsRefused) {
    // A valid header followed by 16 MB of zeros compresses to a small blob.
    std::string bomb = Image();
    bomb.append(16u << 20, '\0');
    const std::string compressed = Gzip(bomb);
    // Keeps the premise true: the blob stays below 1 MiB although it inflates to more than 16 MiB.
    EXPECT_LT(compressed.size(), 1u << 20);
    EXPECT_EQ(OpenBlob(compressed), nullptr);

    // A header that claims 3 GB of samples does not buy 3 GB of disk.
    std::string claims = Image();
    // Bytes 4 to 7 become 00 00 00 C0, lowest byte first, which is 0xC0000000 or 3221225472.
    claims[4] = '\0';
    claims[5] = '\0';
    claims[6] = '\0';
    claims[7] = '\xC0';
    // Only about 8 MiB follow, far less than the header now claims.
    claims.append(8u << 20, '\0');
    EXPECT_EQ(OpenBlob(Gzip(claims)), nullptr);
    EXPECT_THAT(TempFilesLeft(), IsEmpty());
}

TEST_F(DamagedBlobTest, ConcatenatedMembersAndTrailingBytesAreReadAsGzipReadsThem) {
    const std::string image = Image();
    // The cut at byte 1000 ignores the recording's structure, so the reader has to join the
    // members' output before it makes sense of it.
    const std::string split = Gzip(image.substr(0, 1000)) + Gzip(image.substr(1000));
    auto joined = OpenBlob(split);
    ASSERT_NE(joined, nullptr);
    // All 3000 frames are there, so reading did not stop at the end of the first member.
    EXPECT_EQ(joined->SampleCount(), 3000u);
    // Bytes after the last complete member that do not start another one are ignored, not taken as
    // damage.
    EXPECT_NE(OpenBlob(Gzip(image) + "trailing"), nullptr);
}

// ---- File compression --------------------------------------------------------

class FileCompressionTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::string PathOf(const char* name) { return (folder.Path() / name).string(); }

    void Write(const std::string& path, const std::string& bytes) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    std::string Read(const std::string& path) {
        std::string bytes;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        // Keeps a missing file apart from an empty one, which gives an empty string.
        if (file == nullptr)
            return "<missing>";
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, n);
        std::fclose(file);
        return bytes;
    }

    // Lists everything in the folder, so a work file left behind under whatever name shows up in
    // the comparison.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            names.push_back(entry.path().filename().string());
        // The directory iterator gives no particular order, while ElementsAre compares in order.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(FileCompressionTest, CompressInPlaceAndBack) {
    std::string content;
    // The counter is unsigned because i * i passes 32 bits from 65536 on: unsigned arithmetic
    // wraps there, where a signed int would overflow with undefined behaviour.
    for (unsigned i = 0; i < 100000; ++i)
        content += static_cast<char>(i * i % 251);
    const std::string path = PathOf("a.trc");
    Write(path, content);
    ASSERT_TRUE(file_compress(path.c_str(), "wb6 "));
    const std::string compressed = Read(path);
    EXPECT_EQ(static_cast<unsigned char>(compressed[0]), 0x1f);
    // The compressed form took the place of the original under the same name, with no second file
    // beside it.
    EXPECT_THAT(Names(), ElementsAre("a.trc"));
    ASSERT_TRUE(file_uncompress(path.c_str()));
    EXPECT_EQ(Read(path), content);
    EXPECT_THAT(Names(), ElementsAre("a.trc"));
}

TEST_F(FileCompressionTest, CompressToAnotherFileKeepsTheSource) {
    const std::string source = PathOf("s.bin");
    const std::string target = PathOf("t.gz");
    Write(source, "some bytes");
    // With a separate target the source stays as it is; the two-argument form used above replaces
    // its file.
    ASSERT_TRUE(file_compress(source.c_str(), target.c_str(), "wb6 "));
    EXPECT_EQ(Read(source), "some bytes");
    ASSERT_TRUE(file_uncompress(target.c_str()));
    EXPECT_EQ(Read(target), "some bytes");
}

TEST_F(FileCompressionTest, FailuresLeaveTheFileAndNoWorkFile) {
    EXPECT_FALSE(file_compress(PathOf("missing").c_str(), "wb6 "));
    EXPECT_FALSE(file_uncompress(PathOf("missing").c_str()));

    const std::string plain = PathOf("plain.bin");
    Write(plain, "not gzip data at all");
    EXPECT_FALSE(file_uncompress(plain.c_str()));
    // A refused file keeps its bytes, so the caller loses nothing by trying to decompress a file
    // that was never compressed.
    EXPECT_EQ(Read(plain), "not gzip data at all");

    const std::string cut = PathOf("cut.gz");
    std::string content(50000, 'x');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7 % 256);
    const std::string whole = Gzip(content);
    // The first half of the stream inflates properly and the end is missing, so the failure shows
    // only after output has been made. The original must therefore stay untouched until the whole
    // stream has been read.
    Write(cut, whole.substr(0, whole.size() / 2));
    EXPECT_FALSE(file_uncompress(cut.c_str()));
    EXPECT_EQ(Read(cut), whole.substr(0, whole.size() / 2));
    // Neither the missing names nor the two failed files left anything extra in the folder.
    EXPECT_THAT(Names(), ElementsAre("cut.gz", "plain.bin"));
}

TEST_F(FileCompressionTest, EmptyFilesAndContentPastTheLimitAreRefused) {
    const std::string empty = PathOf("empty.gz");
    Write(empty, "");
    // An empty file is not the gzip form of empty content: it lacks even a header, so it is
    // refused and left empty.
    EXPECT_FALSE(file_uncompress(empty.c_str()));
    EXPECT_EQ(Read(empty), "");

    // 4 MiB of zeros compress to a few kilobytes.
    const std::string bomb = PathOf("zeros.gz");
    const std::string zeros(4u << 20, '\0');
    const std::string compressed = Gzip(zeros);
    ASSERT_LT(compressed.size(), 64u * 1024);
    Write(bomb, compressed);
    // The limit applies to the decompressed size: the file is under 64 KiB, but its 4 MiB of
    // content exceed the 1 MiB allowed.
    EXPECT_FALSE(file_uncompress(bomb.c_str(), 1u << 20));
    EXPECT_EQ(Read(bomb), compressed);
    EXPECT_THAT(Names(), ElementsAre("empty.gz", "zeros.gz"));
    // Exactly at the limit is allowed.
    ASSERT_TRUE(file_uncompress(bomb.c_str(), zeros.size()));
    // This success also shows that the refused attempt above left the compressed file usable.
    EXPECT_EQ(Read(bomb), zeros);
}

} // namespace
} // namespace dbtest
