// Importing traces (with analyses, summary rows and reports) and patient
// images from a second database.

#include "database/ImportBatch.h"
#include "tests/database/DatabaseFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace dbtest {
namespace {

// The patient in the source and the one the import writes to.
constexpr int SourcePatient = 1;
// The number differs from SourcePatient on purpose: a copied row that kept the source's PATNUM of
// 1 would fail the checks for 5.
constexpr int Patient = 5;
constexpr int SourceTrace = 10;

// Fixture with two databases of the same schema. The inherited `database` is the destination, and
// the inherited helpers for inserts and queries work on whatever it points to; `source` is the
// database the import reads from.
class ImportTest : public DatabaseTest {
protected:
    void SetUp() override {
        // The base class must be set up first, since the folder and the destination used below
        // come from it. The source starts as a file copy of the schema template, so both databases
        // have the same tables, and the copy has to exist before the connection is opened.
        DatabaseTest::SetUp();
        AddPatient(Patient, "Ann", "Lee");
        sourcePath = folder->Path() / "source.fdb";
        std::filesystem::copy_file(SchemaTemplate(), sourcePath);
        source =
            std::make_unique<FirebirdDatabase>("", sourcePath.string(), User, Password, Charset);
        source->Connect();
    }

    void TearDown() override {
        // The source is released before the base class tears down, in the reverse order of
        // SetUp().
        source.reset();
        DatabaseTest::TearDown();
    }

    // Runs `work` with the fixture's helpers pointed at the source database.
    template <typename Work> void OnSource(Work work) {
        // While `work` runs, `database` is the source and `source` is the destination. An import
        // called inside it would run in the opposite direction, and a nested OnSource() would lead
        // back to the destination.
        std::swap(database, source);
        try {
            work();
        } catch (...) {
            // Without the swap here an exception would leave the two pointers exchanged, and the
            // rest of the test, including its teardown, would work on the wrong database.
            std::swap(database, source);
            throw;
        }
        std::swap(database, source);
    }

    // A source trace of every summary kind: the RMS analysis comes before
    // its mastication analysis, an EMG analysis has no summary row, and
    // many nullable columns hold NULL.
    void FillSource() {
        OnSource([this] {
            AddPatient(SourcePatient, "Ann", "Lee");
            ExecuteWithBlob("insert into TRACE (TRACENUM, DATAEGN, DATAJVA, DATAMATSCAN, "
                            "RECORDDATE, TRACEDATA, TRACEID, PATNUM) "
                            "values (10, 'E', null, null, '2011-03-07', ?, 'Visit 1', 1)",
                            "recording A");
            // Most inserts here name no columns, so their values follow the column order of the
            // schema template. A column added to or moved in one of these tables means changing
            // these lines.
            ExecuteWithBlob(
                "insert into ANALYSIS values (100, '2011-03-08', 'Clench', 'EMG', ?, 10)",
                "notes of the clench");
            Execute("insert into ANALYSIS values (101, '2011-03-08', 'Swallow', 'EGN', null, 10)");
            Execute("insert into ANALYSIS values (102, '2011-03-08', 'Open', 'XY', null, 10)");
            Execute("insert into ANALYSIS values (103, '2011-03-08', 'Sounds', 'JVA', null, 10)");
            Execute("insert into ANALYSIS values (104, '2011-03-08', 'Chew RMS', 'RMS', null, 10)");
            Execute("insert into ANALYSIS values (105, '2011-03-08', 'Chew', 'MAST', null, 10)");
            // This analysis is the one without a row in a summary table. The import is expected to
            // leave it out, which makes six copied analyses out of seven.
            Execute("insert into ANALYSIS values (106, '2011-03-08', 'Lost', 'EMG', null, 10)");

            Execute("insert into EMGSUMMARY values (100, 50, 1, 'R', 100)");
            for (int i = 0; i < 2; ++i) {
                Execute("insert into EMGMARKER values (0, " + std::to_string(i) + ", 30, 100)");
                Execute("insert into EMGCHANNEL values (0, 1.5, 'LTA', " + std::to_string(i) +
                        ", 0.25, 100)");
            }

            Execute("insert into EGNSUMMARY values (101, 40, 1, 0, 101)");
            // The markers get fixed numbers because the channels refer to them. Two markers with
            // two channels each give four channels, enough to notice channels that all end up on
            // the same marker.
            for (int marker = 500; marker < 502; ++marker) {
                Execute("insert into EGNMARKER values (" + std::to_string(marker) + ", 1, 2, 101)");
                for (int channel = 0; channel < 2; ++channel)
                    Execute("insert into EGNCHANNEL values (0, 'RTA', 2.5, " +
                            std::to_string(channel) + ", " + std::to_string(marker) + ")");
            }

            Execute("insert into XYSUMMARY (XYSUMMARYNUM, LATERALTOLEFT, MAXSLANT, ANALYSISNUM) "
                    "values (102, 4.5, null, 102)");

            Execute("insert into JVASUMMARY values (103, 1.25, null, 2.5, null, 103)");
            Execute("insert into JVAMASK values (0, 12, null, 103)");
            Execute("insert into JVAMARKER values (0, 3, 4, 103)");
            // The two channels differ in which columns are NULL: JVAHIGHINTEGRAL is NULL on side L
            // and 3.5 on side R. A copy that carried the NULL state over from one row to the next
            // would show up in NullsStayNull.
            Execute("insert into JVACHANNEL (JVACHANNELNUM, JVAHIGHINTEGRAL, JVAPEAKAMP, JVASIDE, "
                    "JVASUMMARYNUM) "
                    "values (0, null, 7.5, 'L', 103)");
            Execute("insert into JVACHANNEL (JVACHANNELNUM, JVAHIGHINTEGRAL, JVAPEAKAMP, JVASIDE, "
                    "JVASUMMARYNUM) "
                    "values (0, 3.5, 8.5, 'R', 103)");

            Execute("insert into CHEWSUMMARY (CHEWSUMMARYNUM, BOLUSTYPE, CHEWSDLIMIT, CHEWSIDE, "
                    "MAXCYCLES, "
                    "OCCLUSALTHRESHOLD, STARTCYCLE, ANALYSISNUM) values (105, 'Gum', 2, 'R', 10, "
                    "0.5, 1, 105)");
            // Three cycles belong to the mastication summary 105 here, and one more is added for
            // the RMS summary 104 below. Both kinds share the table CHEWCYCLE, so the different
            // counts reveal rows attached to the wrong parent.
            for (int i = 0; i < 3; ++i)
                Execute("insert into CHEWCYCLE values (0, 20, " + std::to_string(i) +
                        ", 0, 10, 15, 1, 105)");
            Execute("insert into ACP values (0, 1, 2, 3, 4, 1, 5, 6, 7, 8, 105)");
            Execute("insert into CHEWNUMERIC values (0, 1.5, 'Rate', 0.5, 105)");

            // Summary 104 refers to the mastication summary 105, whose number is higher. Copying
            // the analyses simply by number would reach the reference before its target had been
            // copied.
            Execute("insert into RMSSUMMARY (RMSSUMMARYNUM, RMSTIMECONSTANT, RMSCYCLELENGTH, "
                    "CHEWSUMMARYNUM, "
                    "ANALYSISNUM, RMSONSETTHRESHOLD) values (104, 25, 300, 105, 104, 0.75)");
            Execute("insert into CHEWCYCLE values (0, 30, 0, 0, 10, 15, 1, 104)");
            Execute("insert into RMSNUMERIC (RMSNUMERICNUM, RSMCHANNEL, RSMCHANNELLABEL, "
                    "RMSAREAMEAN, RMSSUMMARYNUM) "
                    "values (0, 2, 'LMM', 9.5, 104)");

            ExecuteWithBlob("insert into REPORT values (0, 10, ?, 0, null, 'R-1', 1)",
                            "%PDF report");
            ExecuteWithBlob("insert into IMAGE values (7, 0, ?, null, 'Smile', 1)",
                            "picture bytes");
        });
    }

    int ImportSourceTrace() {
        // The result is the number of the trace in the destination, also when the trace was there
        // already, and 0 when nothing could be imported. The two counters are passed by reference
        // and are not reset here, so a test that imports repeatedly sees them add up or sets them
        // to 0 itself.
        return database->ImportTrace(source.get(), Patient, SourceTrace, traces, summaries);
    }

    // The number of rows of every table of a database.
    std::map<std::string, int64_t> RowCounts() {
        std::vector<std::string> tables;
        {
            IBPP::Database db = database->GetDatabase();
            IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
            tr->Start();
            IBPP::Statement st = IBPP::StatementFactory(
                db, tr,
                "select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0");
            st->Execute();
            while (st->Fetch()) {
                std::string name;
                st->Get(1, name);
                tables.push_back(name);
            }
        }
        std::map<std::string, int64_t> counts;
        // Names are quoted so that tables whose names are not plain upper case can be counted as
        // well.
        for (const std::string& table : tables)
            counts[table] = QueryInt("select count(*) from \"" + table + "\"");
        return counts;
    }

    // A patient record the gateway can insert.
    static PatientRecord NewPatient(const char* lastName, const std::string& patientId = "") {
        PatientRecord record;
        record.FirstName = "Bo";
        record.LastName = lastName;
        record.Sex = "M";
        record.PatientId = patientId;
        record.SetBirthDate(1970, 1, 2);
        return record;
    }

    int64_t Analysis(const char* title) {
        // Finds an analysis by title, since its number in the destination is not known beforehand.
        // The second argument is the answer when no row matches, so 0 means the analysis is
        // missing. The titles in FillSource() are all different.
        return QueryInt(std::string("select ANALYSISNUM from ANALYSIS where ANALYSISTITLE = '") +
                            title + "'",
                        0);
    }

    std::filesystem::path sourcePath;
    std::unique_ptr<FirebirdDatabase> source;
    // The counters begin at 0 for each test because the fixture object is new. ImportTrace()
    // changes the first two and ImportImage() the third.
    int traces = 0;
    int summaries = 0;
    int images = 0;
};

TEST_F(ImportTest, TraceIsImportedWholeUnderNewNumbers) {
    FillSource();
    const int trace = ImportSourceTrace();
    ASSERT_GT(trace, 0);
    EXPECT_EQ(traces, 1);
    // One for each of the analyses 100 to 105; the seventh, "Lost", has no summary row.
    EXPECT_EQ(summaries, 6);

    const std::string row = " from TRACE where TRACENUM = " + std::to_string(trace);
    EXPECT_EQ(QueryInt("select PATNUM" + row), Patient);
    EXPECT_EQ(QueryText("select TRACEID" + row), "Visit 1");
    EXPECT_EQ(QueryText("select cast(RECORDDATE as varchar(10))" + row), "2011-03-07");
    EXPECT_EQ(QueryText("select DATAEGN" + row), "E");
    EXPECT_EQ(QueryBlob("select TRACEDATA" + row), "recording A");

    EXPECT_EQ(QueryInt("select count(*) from ANALYSIS where TRACENUM = " + std::to_string(trace)),
              6);
    EXPECT_EQ(Analysis("Lost"), 0) << "an analysis without its summary row is left out";
    EXPECT_EQ(QueryBlob("select NOTES from ANALYSIS where ANALYSISTITLE = 'Clench'"),
              "notes of the clench");

    const std::string emg = std::to_string(Analysis("Clench"));
    // The copied summary uses the new number of its analysis as its own number. The queries below
    // depend on this when they look for child rows by the analysis number.
    EXPECT_EQ(QueryInt("select count(*) from EMGSUMMARY where EMGSUMMARYNUM = " + emg +
                       " and ANALYSISNUM = " + emg),
              1);
    EXPECT_EQ(QueryInt("select count(*) from EMGMARKER where EMGSUMMARYNUM = " + emg), 2);
    EXPECT_EQ(QueryInt("select count(*) from EMGCHANNEL where EMGSUMMARYNUM = " + emg), 2);

    // Every EGN channel points at one of the analysis's own new markers.
    const std::string egn = std::to_string(Analysis("Swallow"));
    EXPECT_EQ(
        QueryInt("select count(distinct m.EGNMARKERNUM) from EGNMARKER m where m.EGNSUMMARYNUM = " +
                 egn),
        2);
    // The join counts a channel only if its marker exists under the new analysis. A channel that
    // still carried the marker number of the source would drop out, and the count would be less
    // than 4.
    EXPECT_EQ(
        QueryInt(
            "select count(*) from EGNCHANNEL c join EGNMARKER m on c.EGNMARKERNUM = m.EGNMARKERNUM "
            "where m.EGNSUMMARYNUM = " +
            egn),
        4);

    const std::string xy = std::to_string(Analysis("Open"));
    // QueryInt() returns whole numbers, so the fraction is scaled before the cast: 4.5 * 100 gives
    // 450. The threshold 0.75 is compared further down as 75 in the same way.
    EXPECT_EQ(
        QueryInt("select cast(LATERALTOLEFT * 100 as integer) from XYSUMMARY where ANALYSISNUM = " +
                 xy),
        450);
    EXPECT_EQ(QueryInt("select count(*) from XYRESTSUMMARY"), 0);

    const std::string jva = std::to_string(Analysis("Sounds"));
    EXPECT_EQ(QueryInt("select count(*) from JVAMASK where JVASUMMARYNUM = " + jva), 1);
    EXPECT_EQ(QueryInt("select count(*) from JVAMARKER where JVASUMMARYNUM = " + jva), 1);
    EXPECT_EQ(
        QueryInt("select count(distinct JVACHANNELNUM) from JVACHANNEL where JVASUMMARYNUM = " +
                 jva),
        2);

    // The RMS analysis came first in the source, yet refers to the copied
    // mastication summary.
    const std::string mast = std::to_string(Analysis("Chew"));
    const std::string rms = std::to_string(Analysis("Chew RMS"));
    // The summary must hold the new number of "Chew", not the 105 it had in the source.
    EXPECT_EQ(QueryInt("select CHEWSUMMARYNUM from RMSSUMMARY where RMSSUMMARYNUM = " + rms),
              Analysis("Chew"));
    EXPECT_EQ(QueryInt("select cast(RMSONSETTHRESHOLD * 100 as integer) from RMSSUMMARY where "
                       "RMSSUMMARYNUM = " +
                       rms),
              75);
    // Three cycles under the mastication summary and one under the RMS summary, as in the source.
    // A mix-up of the two parents would change both counts.
    EXPECT_EQ(QueryInt("select count(*) from CHEWCYCLE where CHEWSUMMARYNUM = " + mast), 3);
    EXPECT_EQ(QueryInt("select count(*) from CHEWCYCLE where CHEWSUMMARYNUM = " + rms), 1);
    EXPECT_EQ(QueryInt("select count(*) from ACP where CHEWSUMMARYNUM = " + mast), 1);
    EXPECT_EQ(QueryInt("select count(*) from CHEWNUMERIC where CHEWSUMMARYNUM = " + mast), 1);
    EXPECT_EQ(QueryText("select RSMCHANNELLABEL from RMSNUMERIC where RMSSUMMARYNUM = " + rms),
              "LMM");

    EXPECT_EQ(QueryInt("select TRACENUM from REPORT where REPORTID = 'R-1'"), trace);
    EXPECT_EQ(QueryBlob("select REPORTDATA from REPORT where REPORTID = 'R-1'"), "%PDF report");
}

TEST_F(ImportTest, ImageIsImportedAndBecomesThePatientsPicture) {
    FillSource();
    // The last argument asks for the image to become the patient's picture as well. The row itself
    // must get the destination's patient, and PATIMAGE the new number of the image, not the 7 from
    // the source.
    const int image = database->ImportImage(source.get(), Patient, 7, images, true);
    ASSERT_GT(image, 0);
    EXPECT_EQ(images, 1);
    const std::string row = " from IMAGE where IMAGENUM = " + std::to_string(image);
    EXPECT_EQ(QueryInt("select PATNUM" + row), Patient);
    EXPECT_EQ(QueryText("select IMAGETITLE" + row), "Smile");
    EXPECT_EQ(QueryBlob("select IMAGEDATA" + row), "picture bytes");
    EXPECT_EQ(QueryInt("select PATIMAGE from PATIENT where PATNUM = " + std::to_string(Patient)),
              image);
}

TEST_F(ImportTest, SecondImportDuplicatesNothing) {
    FillSource();
    const int trace = ImportSourceTrace();
    ASSERT_GT(trace, 0);
    ASSERT_GT(database->ImportImage(source.get(), Patient, 7, images, false), 0);
    // Taken after a complete first import, so any row the second one adds, in whichever table,
    // makes the later comparison fail.
    const auto before = RowCounts();

    // The trace is recognised and its existing number returned, while both counters keep the
    // values of the first import.
    EXPECT_EQ(ImportSourceTrace(), trace);
    EXPECT_EQ(traces, 1);
    EXPECT_EQ(summaries, 6);
    // The image is found by its title: nothing inserted, but it still
    // becomes the picture when asked.
    EXPECT_EQ(database->ImportImage(source.get(), Patient, 7, images, true), 0);
    EXPECT_EQ(images, 1);
    EXPECT_EQ(RowCounts(), before);
    EXPECT_EQ(QueryInt("select PATIMAGE from PATIENT where PATNUM = " + std::to_string(Patient)),
              QueryInt("select IMAGENUM from IMAGE"));
}

TEST_F(ImportTest, MissingPartsAreAddedToATraceAlreadyThere) {
    FillSource();
    const int trace = ImportSourceTrace();
    ASSERT_GT(trace, 0);
    const int64_t chew = Analysis("Chew");
    // The destination loses the RMS analysis and the report; the next
    // import brings both back, the RMS summary referring to the
    // mastication analysis that stayed.
    Execute("delete from RMSSUMMARY");
    Execute("delete from ANALYSIS where ANALYSISTITLE = 'Chew RMS'");
    Execute("delete from REPORT");
    traces = summaries = 0;
    EXPECT_EQ(ImportSourceTrace(), trace);
    // The trace was found, so it is not counted again, while the one restored analysis counts as a
    // summary. The report comes back as well but has no counter.
    EXPECT_EQ(traces, 0);
    EXPECT_EQ(summaries, 1);
    EXPECT_EQ(Analysis("Chew"), chew);
    EXPECT_EQ(QueryInt("select CHEWSUMMARYNUM from RMSSUMMARY"), chew);
    EXPECT_EQ(QueryInt("select TRACENUM from REPORT where REPORTID = 'R-1'"), trace);
}

TEST_F(ImportTest, TraceWithSameTitleAndPatientButOtherRecordingIsImportedAsItsOwn) {
    FillSource();
    struct Case {
        const char* date;
        const char* bytes;
        bool same;
    };
    // The trace in the destination has the same title and patient in all three cases. Only the
    // first also matches in date and recorded bytes, and it alone counts as the same trace; a
    // difference in either one is enough to make it another.
    const Case cases[] = {
        {"2011-03-07", "recording A", true},
        {"2012-01-01", "recording A", false},
        {"2011-03-07", "recording B", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.bytes);
        // Rows of the previous round are removed from the dependent tables towards TRACE, so that
        // no row refers to a trace that is already gone.
        Execute("delete from REPORT");
        Execute("delete from ANALYSIS");
        Execute("delete from TRACE");
        ExecuteWithBlob(
            std::string(
                "insert into TRACE (TRACENUM, RECORDDATE, TRACEDATA, TRACEID, PATNUM) values "
                "(900, '") +
                c.date + "', ?, 'Visit 1', " + std::to_string(Patient) + ")",
            c.bytes);
        traces = summaries = 0;
        const int trace = ImportSourceTrace();
        ASSERT_GT(trace, 0);
        // In the first case the import continues in trace 900, adds its six analyses there and
        // creates no trace. In the other two it creates a second trace that receives the six
        // analyses, and 900 stays without any.
        EXPECT_EQ(trace == 900, c.same);
        EXPECT_EQ(traces, c.same ? 0 : 1);
        EXPECT_EQ(QueryInt("select count(*) from TRACE"), c.same ? 1 : 2);
        EXPECT_EQ(
            QueryInt("select count(*) from ANALYSIS where TRACENUM = " + std::to_string(trace)), 6);
        EXPECT_EQ(QueryInt("select count(*) from ANALYSIS where TRACENUM = 900"), c.same ? 6 : 0)
            << "analyses belong to the trace they were recorded on";
    }
}

TEST_F(ImportTest, NullsStayNull) {
    FillSource();
    const int trace = ImportSourceTrace();
    ASSERT_GT(trace, 0);
    ASSERT_GT(database->ImportImage(source.get(), Patient, 7, images, false), 0);
    const std::string t = std::to_string(trace);
    // Each query reads one column that is NULL in the source, spread over the tables the import
    // copies. Tables with several rows are narrowed to the row in question. A copy that wrote 0 or
    // an empty text instead would fail here.
    const char* const nulls[] = {
        "select DATAJVA from TRACE",
        "select DATAMATSCAN from TRACE",
        "select TRACECOMMENT from TRACE",
        "select NOTES from ANALYSIS where ANALYSISTITLE = 'Swallow'",
        "select MAXSLANT from XYSUMMARY",
        "select JVAMARKERWIDTH from JVASUMMARY",
        "select JVAVIBRATION from JVASUMMARY",
        "select JVAMASKWIDTH from JVAMASK",
        "select JVAHIGHINTEGRAL from JVACHANNEL where JVASIDE = 'L'",
        "select JVAVELOCITY from JVACHANNEL where JVASIDE = 'R'",
        "select CHEWCVPATTERN from CHEWSUMMARY",
        "select SPEECH from CHEWSUMMARY",
        "select RMSOFFSETTHRESHOLD from RMSSUMMARY",
        "select COMMENTS from REPORT",
        "select IMAGEDESC from IMAGE",
    };
    for (const char* sql : nulls)
        EXPECT_TRUE(QueryIsNull(sql)) << sql;
    // The counterpart to the NULL on side L: the same column on side R still has its value, 3.5 *
    // 10 = 35.
    EXPECT_EQ(
        QueryInt(
            "select cast(JVAHIGHINTEGRAL * 10 as integer) from JVACHANNEL where JVASIDE = 'R'"),
        35);
}

TEST_F(ImportTest, RmsAnalysisWhoseMasticationSummaryIsNotCopiedIsLeftOut) {
    FillSource();
    OnSource([this] {
        AddTrace(11, SourcePatient, "Visit 2");
        // The analysis moves to trace 11 while the RMS summary of trace 10 goes on referring to
        // its summary row. The reference is valid in the source but has no target among the rows
        // copied for trace 10.
        Execute("update ANALYSIS set TRACENUM = 11 where ANALYSISNUM = 105");
    });
    // The mastication analysis belongs to another trace: the RMS summary
    // cannot refer to it here and stays out with its analysis; the rest of
    // the trace is copied.
    ASSERT_GT(ImportSourceTrace(), 0);
    // The EMG, EGN, XY and JVA analyses remain: six less the mastication analysis, now on another
    // trace, and less the RMS analysis that depends on it.
    EXPECT_EQ(summaries, 4);
    EXPECT_EQ(Analysis("Chew RMS"), 0);
    EXPECT_EQ(QueryInt("select count(*) from RMSSUMMARY"), 0);
    // The RMS analysis had a cycle and a numeric row of its own. They must not be copied without
    // their summary, so both tables stay empty.
    EXPECT_EQ(QueryInt("select count(*) from CHEWCYCLE"), 0);
    EXPECT_EQ(QueryInt("select count(*) from RMSNUMERIC"), 0);
}

TEST_F(ImportTest, FailureHalfWayLeavesBothDatabasesAsTheyWere) {
    FillSource();
    // Reports are copied last: the trace, its analyses and their summary
    // rows are written by the time the destination refuses the report.
    Execute("create exception IMPORT_REFUSED 'refused'");
    Execute("create trigger REFUSE_REPORT for REPORT before insert as begin exception "
            "IMPORT_REFUSED; end");
    Execute("create trigger REFUSE_IMAGE for IMAGE before insert as begin exception "
            "IMPORT_REFUSED; end");
    // Counted after the triggers are created and before the first import, so the comparison covers
    // exactly what the two refused imports might have left behind.
    const auto destinationBefore = RowCounts();
    std::map<std::string, int64_t> sourceBefore;
    OnSource([&] { sourceBefore = RowCounts(); });

    EXPECT_EQ(ImportSourceTrace(), 0);
    EXPECT_EQ(database->ImportImage(source.get(), Patient, 7, images, true), 0);
    // Six summaries had been written before the report was refused, yet the counters show nothing.
    // They report what stays in the database, not what was attempted.
    EXPECT_EQ(traces, 0);
    EXPECT_EQ(summaries, 0);
    EXPECT_EQ(images, 0);
    EXPECT_EQ(RowCounts(), destinationBefore);
    EXPECT_EQ(QueryInt("select PATIMAGE from PATIENT"), 0);
    OnSource([&] { EXPECT_EQ(RowCounts(), sourceBefore); });
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(ImportTest, MissingSourceRowsCopyNothing) {
    FillSource();
    const auto before = RowCounts();
    // No trace and no image of the source has the number 99. Both calls answer 0, the same result
    // as for a refused import, so the caller cannot tell the two apart by the number.
    EXPECT_EQ(database->ImportTrace(source.get(), Patient, 99, traces, summaries), 0);
    EXPECT_EQ(database->ImportImage(source.get(), Patient, 99, images, true), 0);
    EXPECT_EQ(traces + summaries + images, 0);
    EXPECT_EQ(RowCounts(), before);
}

// ---- imports inside an import batch ----

TEST_F(ImportTest, AFailedTraceInABatchIsUndoneAloneAndTheNextOneIsCopied) {
    FillSource();
    OnSource([this] { AddTrace(11, SourcePatient, "Visit 2"); });
    // Trace 10 fails on its report, the last thing copied, after its trace
    // row, analyses and summary rows were written; trace 11 has no report.
    Execute("create exception IMPORT_REFUSED 'refused'");
    Execute("create trigger REFUSE_REPORT for REPORT before insert as begin exception "
            "IMPORT_REFUSED; end");
    auto expected = RowCounts();
    // Trace 11 has no analyses, summaries or report, so its own row is all that may be added. Any
    // remainder of the failed trace 10 would raise another count.
    ++expected["TRACE"];
    {
        ImportBatch batch(*database);
        EXPECT_EQ(ImportSourceTrace(), 0);
        EXPECT_EQ(traces + summaries, 0);
        const int trace = database->ImportTrace(source.get(), Patient, 11, traces, summaries);
        EXPECT_GT(trace, 0);
        EXPECT_EQ(traces, 1);
        // An import that failed and was undone does not spoil the batch: it can still take the
        // next trace and commit. The counters likewise contain trace 11 alone.
        EXPECT_FALSE(batch.Failed());
        ASSERT_TRUE(batch.Commit());
        EXPECT_EQ(QueryText("select TRACEID from TRACE where TRACENUM = " + std::to_string(trace)),
                  "Visit 2");
    }
    EXPECT_EQ(RowCounts(), expected);
    EXPECT_EQ(boxes->Count(), 0u);
}

TEST_F(ImportTest, WritesOfABatchAreSeenInsideItAndStayOnlyWhenItCommits) {
    FillSource();
    enum class End { Commit, Rollback, LeftOpen };
    // Commit comes last because its effects stay. The two other rounds expect the notes of the
    // patient to be NULL afterwards, which would no longer hold once a round had stored "batch
    // notes".
    for (const End end : {End::Rollback, End::LeftOpen, End::Commit}) {
        SCOPED_TRACE(static_cast<int>(end));
        const auto before = RowCounts();
        traces = summaries = images = 0;
        int added = 0;
        {
            // The inner block ends the life of the batch. In the LeftOpen round neither Commit()
            // nor Rollback() is called, so it is the end of this object that has to undo the
            // writes.
            ImportBatch batch(*database);
            PatientRecord patient =
                NewPatient("Moore", "B-" + std::to_string(static_cast<int>(end)));
            added = database->InsertPatient(&patient);
            ASSERT_GT(added, 0);
            // The trace and the image go to the patient inserted a moment before in the same
            // batch, who is not committed yet. The import must therefore write inside the batch to
            // find its parent row.
            ASSERT_GT(database->ImportTrace(source.get(), added, SourceTrace, traces, summaries),
                      0);
            ASSERT_GT(database->ImportImage(source.get(), added, 7, images, true), 0);
            ASSERT_TRUE(database->UpdatePatientNotes("batch notes", Patient));
            // The batch's own reads see what it wrote; others see nothing yet.
            const std::unique_ptr<PatientRecord> found(
                database->FindPatientById(patient.PatientId.c_str()));
            ASSERT_TRUE(found);
            EXPECT_EQ(found->PatNum, added);
            EXPECT_GT(found->PatImage, 0);
            // RowCounts() reads outside the batch and still gets the old numbers, while
            // FindPatientById() above goes through the batch and finds the new patient together
            // with the picture set by ImportImage().
            EXPECT_EQ(RowCounts(), before);
            if (end == End::Commit)
                ASSERT_TRUE(batch.Commit());
            else if (end == End::Rollback)
                batch.Rollback();
        }
        const auto after = RowCounts();
        if (end == End::Commit) {
            EXPECT_EQ(after.at("PATIENT"), before.at("PATIENT") + 1);
            EXPECT_EQ(after.at("TRACE"), before.at("TRACE") + 1);
            // Every imported analysis has its summary, so the counter of summaries is also the
            // number of analyses added.
            EXPECT_EQ(after.at("ANALYSIS"), before.at("ANALYSIS") + summaries);
            EXPECT_EQ(after.at("IMAGE"), before.at("IMAGE") + 1);
            EXPECT_EQ(
                QueryBlob("select PATNOTES from PATIENT where PATNUM = " + std::to_string(Patient)),
                "batch notes");
        } else {
            EXPECT_EQ(after, before);
            EXPECT_TRUE(QueryIsNull("select PATNOTES from PATIENT where PATNUM = " +
                                    std::to_string(Patient)));
        }
    }
    // Without a batch each operation commits on its own again.
    PatientRecord later = NewPatient("Later");
    const int patnum = database->InsertPatient(&later);
    EXPECT_EQ(QueryInt("select count(*) from PATIENT where PATNUM = " + std::to_string(patnum)), 1);
}

TEST_F(ImportTest, ACommitTheDatabaseRefusesLeavesItAsItWas) {
    FillSource();
    Execute("create exception COMMIT_REFUSED 'commit refused'");
    // Firebird runs this trigger whenever a transaction commits. It raises the exception as soon
    // as TRACE has a row, so the import itself succeeds and the refusal comes at the commit of the
    // batch. TRACE is empty in the destination until then, which lets the earlier commits through.
    Execute("create trigger REFUSE_COMMIT on transaction commit as begin if (exists(select * "
            "from TRACE)) then exception COMMIT_REFUSED; end");
    const auto before = RowCounts();
    ImportBatch batch(*database);
    ASSERT_GT(ImportSourceTrace(), 0);
    ASSERT_GT(database->ImportImage(source.get(), Patient, 7, images, true), 0);
    EXPECT_FALSE(batch.Commit());
    // The message of the database's own exception has to reach the caller through Error(), since
    // Commit() itself returns nothing but false.
    EXPECT_NE(batch.Error().find("commit refused"), std::string::npos) << batch.Error();
    EXPECT_EQ(RowCounts(), before);
    EXPECT_EQ(QueryInt("select PATIMAGE from PATIENT"), 0);
    // The database object works on its own again.
    PatientRecord later = NewPatient("Later");
    // The batch object still exists at this point, but its refused commit has ended it. The insert
    // commits by itself, and the trigger lets it pass because the imported trace is gone again.
    EXPECT_GT(database->InsertPatient(&later), 0);
    EXPECT_EQ(QueryInt("select count(*) from PATIENT where LNAME = 'Later'"), 1);
}

} // namespace
} // namespace dbtest
