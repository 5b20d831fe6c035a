// The trace forms on a real embedded database: choosing traces, summaries
// and reports, the sent-traces log, moving a trace (and its rollback),
// naming new traces, and a second recording for the dual X-Y view.

#include "app/patients/DatabaseLists.h"
#include "app/patients/DatabaseOperations.h"
#include "app/patients/FormLogin.h"
#include "app/patients/MoveTraceForm.h"
#include "app/patients/PatientSelectForm.h"
#include "app/patients/SummarySelectForm.h"
#include "app/patients/TraceLogForm.h"
#include "app/patients/TraceSelectForm.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ClyDocManager.h"
#include "app/shell/ExtendedErrorForm.h"
#include "app/shell/ProgressForms.h"
#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "database/PendingReports.h"
#include "docview/DataDocument.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "shared/RegistryPaths.h"
#include "tests/app/patients/PatientsTestSupport.h"
#include "tests/app/shell/FormDriver.h"
#include "tests/app/shell/StartedProgram.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/ScratchFolder.h"
#include "views/egn/DualXYView.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace calyra;

namespace {

// Pictures go to a "patients" folder under CALYRA_TEST_OUTPUT, or under the working directory when
// that variable is not set. create_directories makes missing parents and accepts a folder that is
// already there, so a test can ask for the path at any moment without preparing anything.
std::filesystem::path OutputFolder() {
    const char* root = std::getenv("CALYRA_TEST_OUTPUT");
    std::filesystem::path folder = std::filesystem::path(root ? root : ".") / "patients";
    std::filesystem::create_directories(folder);
    return folder;
}

// Shows the dialog without blocking and runs the pending events first, because a dialog that has
// not been laid out and painted would give an empty or unfinished picture. The dialog stays shown
// afterwards, so geometry checks that follow a call see the real layout.
void SavePicture(TShellForm& form, const char* name) {
    form.GetDialog()->show();
    QApplication::processEvents();
    form.GetDialog()->grab().save(QString::fromStdString((OutputFolder() / name).string()));
}

// Clicks the form's button with this caption, as the user does.
void Click(TShellForm& form, const char* caption) {
    // The caption must equal the button's whole text, and the first match wins. The function
    // returns straight after the click because a click may close the form or open another one. A
    // caption without a match marks the test as failed but does not stop it, so the caller carries
    // on.
    for (QPushButton* button : form.GetDialog()->findChildren<QPushButton*>()) {
        if (button->text() == QString::fromUtf8(caption)) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << caption;
}

using shelltest::FormDriver;

// A started program with a patient of its own in its fresh database.
struct StartedProgram : shelltest::StartedProgramWithPatient {
    // The base class gets the scratch name and the patient to start with. The fixture below takes
    // this patient's number from App.CurrentPatient instead of inserting her itself.
    explicit StartedProgram(const std::string& name)
        : StartedProgramWithPatient(name, Patient("Ann", "Q", "Lee")) {}

    // Fills in a record without touching the database, so PatNum is not set here. The move tests
    // use it both for a destination without a number and, after setting PatNum themselves, for a
    // valid one.
    static PatientRecord Patient(const char* first, const char* initial, const char* last) {
        PatientRecord patient;
        patient.FirstName = first;
        patient.Initial = initial;
        patient.LastName = last;
        patient.Sex = "F";
        patient.SetBirthDate(1970, 5, 14);
        return patient;
    }

    int AddPatient(const char* first, const char* initial, const char* last) {
        PatientRecord patient = Patient(first, initial, last);
        return App.Database->InsertPatient(&patient);
    }

    // Stores a made-up recording of 800 frames and returns its trace number, which the tests use
    // as TRACENUM in their SQL. The recording stays owned by this function and is freed on return.
    // The jaw flag decides whether the trace shows up in the lists limited to jaw tracking.
    int StoreTrace(int patnum, const char* id, const char* description, bool jaw = true,
                   const char* date = "05/14/2024") {
        docviewtest::RecordingOptions options;
        options.jaw = jaw;
        options.frames = 800;
        options.description = description;
        options.date = date;
        auto recording = docviewtest::MakeRecording(options);
        return App.Database->StoreTrace(recording.get(), patnum, id, false, 0);
    }

    // Returns the first column of the first row, or -1 when there is no row or the value is null;
    // a count(*) can never be -1, so the two cannot be confused. The query runs in a transaction
    // of its own, and Firebird shows a transaction no uncommitted work of others. A check made
    // with it therefore also proves that the form committed its change.
    int64_t QueryInt(const std::string& sql) {
        IBPP::Database db = App.Database->GetDatabase();
        IBPP::Transaction tr = IBPP::TransactionFactory(db);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(db, tr);
        st->Execute(sql);
        int32_t value = -1;
        // IBPP's Get returns true when the column is null, so the condition reads "no row, or a
        // null value".
        if (!st->Fetch() || st->Get(1, value)) {
            value = -1;
        }
        tr->Commit();
        return value;
    }

    // The caller picks the number, so it must be free: the fixture takes 1 to 3 and the tests
    // below use 4 and 10 to 12. Type and title are put between quotes as they are, so they must
    // not contain an apostrophe.
    void AddSummary(int number, int trace, const char* type, const char* title) {
        Execute("insert into ANALYSIS (ANALYSISNUM, ANALYSISDATE, ANALYSISTITLE, ANALYSISTYPE, "
                "TRACENUM) values (" +
                std::to_string(number) + ", '2024-05-14', '" + title + "', '" + type + "', " +
                std::to_string(trace) + ")");
    }

    TClyDocManager& Manager() { return *App.GetClyDocManager(); }
};

// Gives each test a started program with known contents. Ann has three traces, dated 14, 15 and 16
// May 2024, of which the middle one has no jaw data; Bob has one. The newest trace carries
// summaries 1 and 2 and the report rows, the oldest carries summary 3, and the middle one has
// neither. The counts expected in the tests follow from this, so a row added here changes them.
class TraceFormsTest : public ::testing::Test {
protected:
    // The recorder is cleared after the program has started, so boxes shown during the start do
    // not count in a test. If there is no database, the fatal assertion ends SetUp and googletest
    // skips the test body, which would otherwise use a null pointer.
    void SetUp() override {
        program = std::make_unique<StartedProgram>("trace-forms");
        boxes.Clear();
        ASSERT_NE(program->App.Database, nullptr);
        patient = program->App.CurrentPatient.PatNum;
        other = program->AddPatient("Bob", "", "Stone");
        first = program->StoreTrace(patient, "24051401", "Opening and closing", true, "05/14/2024");
        second = program->StoreTrace(patient, "24051501", "Clenching, EMG only", false, "05/15/2024");
        third = program->StoreTrace(patient, "24051601", "Chewing gum", true, "05/16/2024");
        // A trace of another patient makes a missing patient filter visible: Ann's list would show
        // four rows instead of three. It is also the one trace Bob is expected to have after a
        // move that failed.
        program->StoreTrace(other, "24051402", "Somebody else's trace");
        program->AddSummary(1, third, "EGN", "Opening summary");
        program->AddSummary(2, third, "XY", "X-Y summary");
        program->AddSummary(3, first, "EMG", "Older summary");
        // A report that arrived, one that was viewed, and a request still waiting.
        program->Execute("insert into REPORT_REQUEST (REQUESTNUM, TRACENUM, REQUESTID, STATUS) "
                         "values (1, " + std::to_string(third) + ", 'REQ-A', 1)");
        // This report has the same ID as request 1, so the two appear as one row in the report
        // list. Two requests and two reports thus give three rows: REQ-A and REQ-B from the
        // reports, REQ-C from the request alone. STATUS 0 is shown as "Received" and 1 as
        // "Viewed".
        program->Execute("insert into REPORT (REPORTNUM, TRACENUM, REPORTDATA, COMPRESSED, "
                         "COMMENTS, REPORTID, STATUS) values (1, " + std::to_string(third) +
                         ", 'x', 0, 'Interpreted report', 'REQ-A', 0)");
        program->Execute("insert into REPORT (REPORTNUM, TRACENUM, REPORTDATA, COMPRESSED, "
                         "COMMENTS, REPORTID, STATUS) values (2, " + std::to_string(third) +
                         ", 'x', 0, 'Second opinion', 'REQ-B', 1)");
        // With STATUS 0 and no report of the same ID, this request is the one that counts as still
        // to come. REQ-A has STATUS 1 and does not.
        program->Execute("insert into REPORT_REQUEST (REQUESTNUM, TRACENUM, REQUESTID, STATUS) "
                         "values (3, " + std::to_string(third) + ", 'REQ-C', 0)");
    }
    void TearDown() override { program.reset(); }

    // Makes the form for Ann's traces with a login, not with the program's open database object,
    // so the form connects by itself. The sort order is a column number whose sign gives the
    // direction: -10 lists the newest trace first, while 9, used further down, sorts by ID
    // ascending.
    std::unique_ptr<TTraceSelectForm> TraceForm(bool marks = false, bool egnOnly = false,
                                                int sortOrder = -10) {
        return std::make_unique<TTraceSelectForm>(nullptr, false, false, patient,
                                                  program->App.FormLogin(), marks, egnOnly,
                                                  sortOrder);
    }

    // The visible headings of a grid, in display order.
    static std::vector<std::string> Headings(IBO::TIB_Grid& grid) {
        std::vector<std::string> headings;
        for (int column = 0; column < grid.Model().columnCount(); ++column) {
            headings.push_back(
                grid.Model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
        }
        return headings;
    }

    // Declared before the program, so it is constructed first and destroyed last. Boxes shown
    // while the program starts or closes are therefore still caught by the recorder.
    win::MessageBoxRecorder boxes;
    std::unique_ptr<StartedProgram> program;
    int patient = 0;
    int other = 0;
    int first = 0;
    int second = 0;
    int third = 0;
};

// ---- trace selection ----------------------------------------------------------

TEST_F(TraceFormsTest, TheTraceListShowsThePatientsTracesNewestFirstWithTheirSummariesAndReports) {
    auto form = TraceForm();
    EXPECT_EQ(form->GetCaption(), "Select a Trace");
    IBO::TIB_Query& traces = form->TraceQuery();
    // Bob's trace is left out, hence three and not four. The IDs start with the date as year,
    // month and day, so 24051601 in row 0 and 24051401 in row 2 show the order from newest to
    // oldest.
    ASSERT_EQ(traces.RecordCount(), 3);
    EXPECT_EQ(traces.Value(0, traces.FieldIndex("TRACEID")).AsString(), "24051601");
    EXPECT_EQ(traces.Value(2, traces.FieldIndex("TRACEID")).AsString(), "24051401");
    EXPECT_EQ(Headings(form->TraceGrid()),
              (std::vector<std::string>{"Date Recorded", "EGN", "EMG", "JVA", "Mast", "TScan",
                                        "Matscan", "Comment", "ID"}));
    // Columns 0 and 7 are "Date Recorded" and "Comment". These are the widths used when the
    // registry holds none; the registry test below replaces the 490 by a stored 300.
    EXPECT_EQ(form->TraceGrid().columnWidth(0), 100);
    EXPECT_EQ(form->TraceGrid().columnWidth(7), 490);

    // The newest trace is current: its two summaries and all three report rows.
    ASSERT_TRUE(traces.First());
    // The summary and report queries follow the current row of the trace query. Moving to a trace
    // is enough to refill them, and nothing here reopens them by hand.
    EXPECT_EQ(form->AnalysisQuery().RecordCount(), 2);
    IBO::TIB_Query& reports = form->ReportQuery();
    ASSERT_EQ(reports.RecordCount(), 3);
    // The statuses are collected by comment text, so the check does not depend on the order in
    // which the report rows arrive.
    std::map<std::string, std::string> status;
    for (int row = 0; row < 3; ++row) {
        const std::string key = reports.Value(row, reports.FieldIndex("COMMENTS")).AsString();
        status[key] = reports.Value(row, reports.FieldIndex("RSTATUS")).AsString();
    }
    EXPECT_EQ(status["Interpreted report"], "Received");
    EXPECT_EQ(status["Second opinion"], "Viewed");
    EXPECT_EQ(status[""], "Pending");
    EXPECT_EQ(Headings(form->ReportGrid()), (std::vector<std::string>{"Description", "Status"}));
    SavePicture(*form, "trace-select.png");
    // The two options' texts are whole, inside the form.
    for (QCheckBox* box : form->GetDialog()->findChildren<QCheckBox*>()) {
        EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
        // QRect::right() is the last pixel inside the rectangle, not the one after it. In a form
        // 400 pixels wide the last usable column is 399, hence the width minus one.
        EXPECT_LE(box->geometry().right(), form->GetDialog()->width() - 1) << box->text().toStdString();
    }

    // The oldest trace has one summary and no report.
    ASSERT_TRUE(traces.SetRowNum(2));
    // Moving the current row to the oldest trace must also empty the report list. Rows left over
    // from the newest trace would show here as a count of 3 instead of 0.
    EXPECT_EQ(form->AnalysisQuery().RecordCount(), 1);
    EXPECT_EQ(form->ReportQuery().RecordCount(), 0);
}

// A double click on a report ends the form with OK and also takes along the trace and the summary
// that are current at that moment. Summary 2 and report 1 are located first, so the expected
// numbers do not depend on how the lists are sorted.
TEST_F(TraceFormsTest, CollectingTheChoiceReturnsTraceSummaryAndOnlyArrivedReports) {
    auto form = TraceForm();
    ASSERT_TRUE(form->TraceQuery().First());
    ASSERT_TRUE(form->AnalysisQuery().Locate("ANALYSISTYPE", IBO::TIB_Value::Text("XY")));
    ASSERT_TRUE(form->ReportQuery().Locate("REPORTNUM", IBO::TIB_Value::Integer(1)));
    form->Report_GridDblClick();
    EXPECT_EQ(form->GetModalResult(), mrOk);
    EXPECT_EQ(form->TraceNumbers, std::vector<std::string>{std::to_string(third)});
    EXPECT_EQ(form->TraceIds, std::vector<std::string>{"24051601"});
    EXPECT_EQ(form->SummaryNumber, "2");
    EXPECT_EQ(form->SummaryType, "XY");
    EXPECT_EQ(form->ReportNumber, "1");
    EXPECT_EQ(form->SortOrder, -10);

    // A pending request gives no report number; with nothing ticked or
    // forced, OK returns the trace alone.
    auto plain = TraceForm();
    ASSERT_TRUE(plain->TraceQuery().First());
    // SetRowNum moves the query's current record, so the row at which the loop stops is the input
    // of CollectSelection. The pending request is recognised by its null REPORTID, since only a
    // row that comes from a report has one.
    for (int row = 0; row < plain->ReportQuery().RecordCount(); ++row) {
        plain->ReportQuery().SetRowNum(row);
        if (plain->ReportQuery().FieldByName("REPORTID").IsNull()) {
            break;
        }
    }
    plain->CollectSelection(false, true);
    EXPECT_EQ(plain->ReportNumber, "");
    EXPECT_EQ(plain->SummaryNumber, "");
}

TEST_F(TraceFormsTest, MarkedRowsAreChosenOnlyWhenTwoOrMoreAreMarked) {
    auto form = TraceForm(true);
    IBO::TIB_Query& traces = form->TraceQuery();
    ASSERT_TRUE(traces.First());
    // Row 2 holds the oldest trace, 24051401, while the current row is the newest. Had the single
    // mark been honoured, the result would be 24051401 instead of 24051601.
    traces.SetSelected(traces.BookmarkOf(2), true);
    form->CollectSelection(false, false);
    // One mark counts as none: the current row.
    EXPECT_EQ(form->TraceIds, std::vector<std::string>{"24051601"});

    auto several = TraceForm(true);
    several->TraceQuery().FetchAll();
    // Rows 1 and 2 are marked and the newest trace is not, so the result can only come from the
    // marks. The choice comes back in list order, and TraceIds and TraceNumbers run in parallel:
    // entry 0 of both belongs to the trace of 15 May.
    several->TraceQuery().SetSelected(several->TraceQuery().BookmarkOf(1), true);
    several->TraceQuery().SetSelected(several->TraceQuery().BookmarkOf(2), true);
    several->CollectSelection(false, false);
    EXPECT_EQ(several->TraceIds, (std::vector<std::string>{"24051501", "24051401"}));
    EXPECT_EQ(several->TraceNumbers,
              (std::vector<std::string>{std::to_string(second), std::to_string(first)}));
}

// The trace of 15 May was stored without jaw data, so two of the three traces remain. The second
// half uses a patient number that has no traces: OK is then pressed with no current row, and the
// choice must stay empty rather than fail.
TEST_F(TraceFormsTest, JawTrackingOnlyListsTracesWithJawDataAndAnEmptyListGivesNothing) {
    auto form = TraceForm(false, true);
    ASSERT_EQ(form->TraceQuery().RecordCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_NE(form->TraceQuery().Value(row, form->TraceQuery().FieldIndex("TRACEID")).AsString(),
                  "24051501");
    }

    auto empty = std::make_unique<TTraceSelectForm>(nullptr, true, true, 99999,
                                                    program->App.FormLogin(), false, false, -1);
    empty->OK_ButtonClick();
    EXPECT_TRUE(empty->TraceNumbers.empty());
    EXPECT_TRUE(empty->TraceIds.empty());
    EXPECT_EQ(empty->SummaryNumber, "");
}

TEST_F(TraceFormsTest, DeletingASummaryAndATraceAndRenamingASummary) {
    auto form = TraceForm();
    // The queries ask through ConfirmDelete before they delete a row. Answering here with true
    // stands for the user's Yes and keeps a real question from holding up the test.
    form->AnalysisQuery().ConfirmDelete = [](const std::string&) { return true; };
    form->TraceQuery().ConfirmDelete = [](const std::string&) { return true; };
    ASSERT_TRUE(form->TraceQuery().First());
    ASSERT_TRUE(form->AnalysisQuery().Locate("ANALYSISNUM", IBO::TIB_Value::Integer(1)));
    form->Analysis_GridTitleEdited("Renamed summary");
    EXPECT_EQ(form->AnalysisQuery().FieldByName("ANALYSISTITLE").AsString(), "Renamed summary");
    form->DeleteAnalysisButtonClick();
    // The newest trace had summaries 1 and 2, so one is left. The list and the table are checked
    // separately, because a row could vanish from the grid without being deleted in the database.
    // The query for the new title shows that the renamed row was the one that went.
    EXPECT_EQ(form->AnalysisQuery().RecordCount(), 1);
    EXPECT_EQ(program->QueryInt("select count(*) from ANALYSIS where TRACENUM = " +
                                std::to_string(third)),
              1);
    EXPECT_EQ(program->QueryInt("select count(*) from ANALYSIS where ANALYSISTITLE = 'Renamed summary'"),
              0);

    // Deleting the trace takes its summaries along (the schema's trigger).
    form->DeleteButtonClick();
    EXPECT_EQ(form->TraceQuery().RecordCount(), 2);
    EXPECT_EQ(program->QueryInt("select count(*) from TRACE where TRACENUM = " + std::to_string(third)), 0);
    EXPECT_EQ(program->QueryInt("select count(*) from ANALYSIS where TRACENUM = " + std::to_string(third)), 0);
}

// A trace's report requests go with it: the question before it is deleted
// counts the billed reports still to come (received reports and other
// traces' requests do not count), and No keeps everything.
TEST_F(TraceFormsTest, TheQuestionBeforeDeletingATraceCountsItsBilledReportsStillToCome) {
    const std::string plain = "This will permanently delete the selected trace and all its summaries.";
    program->Execute("insert into REPORT_REQUEST (REQUESTNUM, TRACENUM, REQUESTID, STATUS) values (4, " +
                     std::to_string(first) + ", 'REQ-D', 0)");
    program->Execute("insert into REPORT_REQUEST (REQUESTNUM, TRACENUM, REQUESTID, STATUS) values (5, " +
                     std::to_string(first) + ", 'REQ-E', 0)");
    // The second trace has no request at all. The third has REQ-C waiting, while REQ-A has already
    // arrived and is not counted, which gives 1. The first gets REQ-D and REQ-E just above, which
    // gives 2 and the plural wording.
    const struct {
        int* trace;
        std::string asked;
    } cases[] = {
        {&second, plain},
        {&third, plain + "\n\n1 billed report for this trace has not arrived yet. It will not be received once "
                         "the trace is deleted."},
        {&first, plain + "\n\n2 billed reports for this trace have not arrived yet. They will not be received "
                         "once the trace is deleted."},
    };
    auto form = TraceForm();
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.trace);
        ASSERT_TRUE(form->TraceQuery().Locate("TRACENUM", IBO::TIB_Value::Integer(*c.trace)));
        std::string asked;
        // Keeps the question and answers No. The handler is set again in each round because it
        // writes to that round's own variable, which is gone when the round ends.
        form->TraceQuery().ConfirmDelete = [&](const std::string& prompt) {
            asked = prompt;
            return false;
        };
        form->DeleteButtonClick();
        EXPECT_EQ(asked, c.asked);
    }
    // After three refusals nothing may be missing: Ann still has her three traces, and the
    // requests are the two from the fixture plus the two added here.
    EXPECT_EQ(program->QueryInt("select count(*) from TRACE where PATNUM = " + std::to_string(patient)), 3);
    EXPECT_EQ(program->QueryInt("select count(*) from REPORT_REQUEST"), 4);
}

// "Delete Report" on a request still waiting for its report deletes that
// request alone, after a question that says its report is then never
// fetched; on a received report it deletes the report alone, as before.
TEST_F(TraceFormsTest, DeleteReportDeletesAPendingRequestAlone) {
    auto form = TraceForm();
    ASSERT_TRUE(form->TraceQuery().Locate("TRACENUM", IBO::TIB_Value::Integer(third)));
    IBO::TIB_Query& reports = form->ReportQuery();
    std::string asked;
    // One handler serves both deletions below. It overwrites the text each time, so the variable
    // holds the latest question and must be compared before the next click.
    reports.ConfirmDelete = [&](const std::string& prompt) {
        asked = prompt;
        return true;
    };
    ASSERT_TRUE(reports.Locate("RSTATUS", IBO::TIB_Value::Text("Pending")));
    form->DeleteReportButtonClick();
    EXPECT_EQ(asked, clyrdb::DeletePendingRequestPrompt);
    EXPECT_EQ(program->QueryInt("select count(*) from REPORT_REQUEST where REQUESTID = 'REQ-C'"), 0);
    // Of the fixture's two requests REQ-A remains, and both reports are untouched. The list drops
    // from three rows to two because the waiting request had a row to itself.
    EXPECT_EQ(program->QueryInt("select count(*) from REPORT_REQUEST"), 1);
    EXPECT_EQ(program->QueryInt("select count(*) from REPORT"), 2);
    EXPECT_EQ(reports.RecordCount(), 2);

    ASSERT_TRUE(reports.Locate("REPORTNUM", IBO::TIB_Value::Integer(1)));
    form->DeleteReportButtonClick();
    EXPECT_EQ(asked, "Delete the selected report?");
    EXPECT_EQ(program->QueryInt("select count(*) from REPORT"), 1);
    EXPECT_EQ(program->QueryInt("select count(*) from REPORT_REQUEST"), 1) << "its request stays";
}

// Deleting a chewing analysis takes the RMS mastication summaries made
// from it along (the schema's trigger): the question says so beforehand,
// and No keeps all of them.
TEST_F(TraceFormsTest, TheQuestionBeforeDeletingAChewingSummaryNamesTheSummariesMadeFromIt) {
    program->AddSummary(10, third, "MAST", "Chewing gum");
    // The link runs through several tables: analysis 10 owns chewing summary 10, an RMS summary
    // points to that chewing summary, and it has an analysis row of its own. Deleting analysis 10
    // must follow this chain to reach the analysis rows of the RMS summaries.
    program->Execute("insert into CHEWSUMMARY (CHEWSUMMARYNUM, BOLUSTYPE, CHEWSDLIMIT, CHEWSIDE, "
                     "MAXCYCLES, OCCLUSALTHRESHOLD, STARTCYCLE, ANALYSISNUM) "
                     "values (10, 'Gum', 2, 'R', 15, 0.5, 1, 10)");
    // Uses one number both for the analysis and for its RMS summary, and ties the summary to
    // chewing summary 10. Analysis 11 is added at once, 12 only in the round that needs two.
    auto addRms = [this](int number) {
        program->AddSummary(number, third, "RMS", "Muscles while chewing");
        program->Execute("insert into RMSSUMMARY (RMSSUMMARYNUM, RMSTIMECONSTANT, CHEWSUMMARYNUM, "
                         "ANALYSISNUM) values (" + std::to_string(number) + ", 50, 10, " +
                         std::to_string(number) + ")");
    };
    addRms(11);
    const std::string plain = "Delete the selected summary?";
    struct Case {
        int Summary;
        int MadeFrom;
        std::string Prompt;
    };
    const Case cases[] = {
        {2, 0, plain},
        {10, 1, plain + "\n\nThe RMS mastication summary made from it is deleted with it."},
        {10, 2, plain + "\n\nThe 2 RMS mastication summaries made from it are deleted with it."},
    };
    // The order of the cases matters. Analysis 10 is asked about first with one RMS summary made
    // from it, then the second is added just before the last round. With the last two cases
    // swapped, the count would already be 2 where 1 is expected.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Prompt);
        if (c.MadeFrom == 2) {
            addRms(12);
        }
        // A new form per round reads the lists afresh, so the summary added in the last round is
        // known to it.
        auto form = TraceForm();
        // A list rather than a single string: comparing it with one entry also proves that the
        // question is asked exactly once.
        std::vector<std::string> asked;
        form->AnalysisQuery().ConfirmDelete = [&asked](const std::string& prompt) {
            asked.push_back(prompt);
            return false;
        };
        ASSERT_TRUE(form->TraceQuery().First());
        ASSERT_TRUE(form->AnalysisQuery().Locate("ANALYSISNUM", IBO::TIB_Value::Integer(c.Summary)));
        form->DeleteAnalysisButtonClick();
        EXPECT_EQ(asked, std::vector<std::string>{c.Prompt});
        EXPECT_EQ(program->QueryInt("select count(*) from ANALYSIS where ANALYSISNUM = " +
                                    std::to_string(c.Summary)),
                  1);
    }
    // Yes: the chewing analysis goes, and both made from it with it.
    auto form = TraceForm();
    form->AnalysisQuery().ConfirmDelete = [](const std::string&) { return true; };
    ASSERT_TRUE(form->TraceQuery().First());
    ASSERT_TRUE(form->AnalysisQuery().Locate("ANALYSISNUM", IBO::TIB_Value::Integer(10)));
    form->DeleteAnalysisButtonClick();
    EXPECT_EQ(program->QueryInt("select count(*) from ANALYSIS where ANALYSISNUM in (10, 11, 12)"), 0);
    // The X-Y summary belongs to the same trace but was not made from the chewing analysis, so it
    // must survive.
    EXPECT_EQ(program->QueryInt("select count(*) from ANALYSIS where ANALYSISNUM = 2"), 1);
}

TEST_F(TraceFormsTest, TheTitleCellOfTheSummaryListRenamesTheSummaryInPlace) {
    auto form = TraceForm();
    form->GetDialog()->show();
    ASSERT_TRUE(form->TraceQuery().First());
    IBO::TIB_Grid& grid = form->AnalysisGrid();
    ASSERT_EQ(Headings(grid), (std::vector<std::string>{"Date", "Type", "Title"}));
    // Date and type are read-only; the title takes an editor.
    EXPECT_FALSE(grid.Model().flags(grid.Model().index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.Model().flags(grid.Model().index(0, 1)) & Qt::ItemIsEditable);
    ASSERT_TRUE(grid.Model().flags(grid.Model().index(1, 2)) & Qt::ItemIsEditable);

    // The user goes to the second summary's title, types a new one and
    // presses Enter, as at the desk.
    const std::string oldTitle =
        grid.Model().data(grid.Model().index(1, 2), Qt::DisplayRole).toString().toStdString();
    // The number is read before the edit so that the database can be asked about exactly this row.
    // A check by title alone would also pass if the wrong summary had been renamed.
    const int number = form->AnalysisQuery()
                           .Value(1, form->AnalysisQuery().FieldIndex("ANALYSISNUM"))
                           .AsInteger();
    grid.setFocus();
    grid.setCurrentIndex(grid.Model().index(1, 2));
    // F2 opens the editor of the current cell in a Qt item view, which is why the grid gets the
    // focus and the current index first. The editor is created as a child of the grid and is found
    // there as a QLineEdit.
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* editor = grid.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Baseline clench");
    QTest::keyClick(editor, Qt::Key_Return);
    // The item view commits what was typed from its event loop.
    const auto waitForEditorToClose = [&grid] {
        for (int i = 0; i < 500 && grid.findChild<QLineEdit*>(); ++i) {
            QTest::qWait(10);
        }
    };
    waitForEditorToClose();

    // The statement is left open after the equals sign, so that each check below can add its own
    // quoted title.
    const std::string sql =
        "select count(*) from ANALYSIS where ANALYSISNUM = " + std::to_string(number) +
        " and ANALYSISTITLE = ";
    EXPECT_EQ(program->QueryInt(sql + "'Baseline clench'"), 1) << "was " << oldTitle;
    EXPECT_EQ(grid.Model().data(grid.Model().index(1, 2), Qt::DisplayRole).toString(),
              QStringLiteral("Baseline clench"));

    // Typing on the title cell opens the editor with the key; an emptied
    // title (it is required) leaves the stored one.
    grid.setCurrentIndex(grid.Model().index(1, 2));
    // The key that opens the editor also lands in it as text, so the field has to be cleared
    // before Enter to submit an empty title. The check afterwards expects the earlier title to be
    // unchanged.
    QTest::keyClick(&grid, Qt::Key_X);
    editor = grid.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    waitForEditorToClose();
    EXPECT_EQ(program->QueryInt(sql + "'Baseline clench'"), 1);
}

// A long title (the prompt keeps 119 characters) shows in its cell as one
// line from its first letter to the cell's right edge, the way the user
// typed it, not broken after its first hyphen into "exp1-" and an ellipsis.
TEST_F(TraceFormsTest, ALongSummaryTitleFillsItsCellOnOneLine) {
    // The text starts with 5 characters and grows by 26 at a time: 5, 31, 57, 83, 109, 135. It is
    // then cut to 119, the longest title the prompt allows.
    std::string title = "exp1-";
    while (title.size() < 119) {
        title += "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    }
    title.resize(119);
    program->AddSummary(4, first, "EMG", title.c_str());
    auto form = TraceForm();
    form->GetDialog()->show();
    // Row 2 is the oldest trace, which now has two summaries: number 3 from the fixture and the
    // long one. The long one is found by its displayed length, so the search also fails if the
    // model hands out a shortened title.
    ASSERT_TRUE(form->TraceQuery().SetRowNum(2));
    IBO::TIB_Grid& grid = form->AnalysisGrid();
    int row = -1;
    for (int r = 0; r < grid.Model().rowCount(); ++r) {
        if (grid.Model().data(grid.Model().index(r, 2), Qt::DisplayRole).toString().size() == 119) {
            row = r;
        }
    }
    ASSERT_GE(row, 0);
    // Another row is current, so the long one is drawn in plain colours.
    grid.setCurrentIndex(grid.Model().index(row == 0 ? 1 : 0, 0));
    QApplication::processEvents();
    const QImage shot = grid.viewport()->grab().toImage();
    shot.save(QString::fromStdString((OutputFolder() / "long-summary-title.png").string()));
    // visualRect gives viewport coordinates, which is why the viewport was grabbed and not the
    // whole grid. Cutting the cell to the picture leaves out any part that is scrolled out of view
    // and keeps the pixel loop inside the image.
    const QRect cell = grid.visualRect(grid.Model().index(row, 2)).intersected(shot.rect());
    // A narrow cell would make the quarters too small to judge. Above 200 pixels each quarter is
    // at least 50 wide, enough to expect several letters in it.
    ASSERT_GT(cell.width(), 200);
    // Dark letters in every quarter of the cell's visible width.
    for (int quarter = 0; quarter < 4; ++quarter) {
        SCOPED_TRACE(quarter);
        const int left = cell.left() + quarter * cell.width() / 4;
        int ink = 0;
        for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
            for (int x = left; x < left + cell.width() / 4; ++x) {
                // The comparison adds 1 for a dark pixel and 0 otherwise; lightness runs from 0 to
                // 255. A title broken after "exp1-" would leave the right-hand quarters nearly
                // blank, and their count would not pass 20.
                ink += QColor(shot.pixel(x, y)).lightness() < 100;
            }
        }
        EXPECT_GT(ink, 20);
    }
}

TEST_F(TraceFormsTest, ColumnWidthsComeFromTheRegistryAndAreWrittenBackOnClose) {
    // The values under this key are named after the database fields, not after the headings:
    // TRACECOMMENT is column 7, "Comment", and DATAEGN is column 1, "EGN".
    const std::string key = RegistryRootKey + TTraceSelectForm::WidthKey;
    patientstest::SetInteger(HKEY_CURRENT_USER, key, "TRACECOMMENT", 300);
    patientstest::SetInteger(HKEY_CURRENT_USER, key, "RECORDDATE", 0);   // ignored
    patientstest::SetInteger(HKEY_CURRENT_USER, key, "NOSUCHCOLUMN", 77); // ignored
    {
        // The inner block matters: the widths are written when the form is destroyed at its end,
        // so the registry can be checked only after it. Changing column 1 to 55 by way of the
        // header is what the user does by dragging.
        auto form = TraceForm();
        EXPECT_EQ(form->TraceGrid().columnWidth(7), 300);
        EXPECT_EQ(form->TraceGrid().columnWidth(0), 100);
        form->TraceGrid().horizontalHeader()->resizeSection(1, 55);
    }
    EXPECT_EQ(patientstest::GetInteger(HKEY_CURRENT_USER, key, "TRACECOMMENT"), 300);
    EXPECT_EQ(patientstest::GetInteger(HKEY_CURRENT_USER, key, "DATAEGN"), 55);
    // The width of 0 was not used, and the default of 100 in effect at closing has replaced it.
    // The value under the unknown name is gone afterwards, not carried along.
    EXPECT_EQ(patientstest::GetInteger(HKEY_CURRENT_USER, key, "RECORDDATE"), 100);
    EXPECT_EQ(patientstest::GetInteger(HKEY_CURRENT_USER, key, "NOSUCHCOLUMN"), std::nullopt);
}

TEST_F(TraceFormsTest, AFormThatCannotConnectThrowsAndTheCommandSaysSo) {
    TDatabaseLogin login = program->App.FormLogin();
    // The path lies in the program's own folder, where no such file exists. The exception comes
    // out of the constructors, so these forms connect while they are being made, and a caller
    // never holds one without a database.
    login.DatabasePath = (program->Environment.Folder() / "missing.fdb").string();
    EXPECT_THROW(TTraceSelectForm(nullptr, false, false, patient, login, false, false, -1),
                 IBPP::Exception);
    EXPECT_THROW(TSummarySelectForm(nullptr, third, login), IBPP::Exception);
    EXPECT_THROW(TTraceLogForm(nullptr, login), IBPP::Exception);
}

TEST(FormLoginTest, TheLocalProtocolOnlyForARemoteConfigurationWithoutServer) {
    struct Case {
        bool remote;
        const char* server;
        IBO::TIB_Protocol protocol;
    };
    const Case cases[] = {{false, "", IBO::TIB_Protocol::TCP_IP},
                          {false, "host", IBO::TIB_Protocol::TCP_IP},
                          {true, "", IBO::TIB_Protocol::Local},
                          {true, "host", IBO::TIB_Protocol::TCP_IP}};
    for (const Case& c : cases) {
        TDatabaseLogin login;
        login.RemoteDatabase = c.remote;
        login.Server = c.server;
        EXPECT_EQ(FormProtocol(login), c.protocol) << c.remote << " " << c.server;
    }
}

// ---- opening through the forms ------------------------------------------------

TEST_F(TraceFormsTest, TheOpenCommandOpensTheChosenTraceAndKeepsTheFormsSettings) {
    FormDriver driver([&](TShellForm& shown) {
        auto* form = dynamic_cast<TTraceSelectForm*>(&shown);
        ASSERT_NE(form, nullptr);
        // The list now runs from the oldest ID up, so First() lands on 24051401, the opposite end
        // from the default order. The trace that is opened thereby proves that the new order was
        // in effect.
        form->TraceQuery().SetOrderingItemNo(9); // by ID, ascending
        ASSERT_TRUE(form->TraceQuery().First());
        form->GetDialog()->findChild<QCheckBox*>()->click(); // "Open selected summary" off
        Click(shown, "OK");
    });
    // The driver has to exist before this call, because OpenTrace does not return until the form
    // it shows has been closed. The result can be checked right away.
    OWL::TDocument* doc = program->App.OpenTrace(false, 255, true, true);
    auto* data = dynamic_cast<TDataDocument*>(doc);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->GetDocPath(), "24051401.TRC");
    EXPECT_EQ(data->GetTraceNumber(), static_cast<unsigned>(first));
    // The order set in the form outlives it twice: in the program for the next list, and in the
    // database for later runs. The cleared check box comes back as OpenSummary in the same way.
    EXPECT_EQ(program->App.TraceSortOrder, 9);
    EXPECT_EQ(ReadDatabaseInteger("TraceSortOrder"), 9);
    EXPECT_FALSE(program->App.OpenSummary);

    // Cancel opens nothing.
    FormDriver cancel([&](TShellForm& shown) { Click(shown, "Cancel"); });
    EXPECT_EQ(program->App.OpenTrace(false, 255, true, true), nullptr);
}

TEST_F(TraceFormsTest, TheSummaryFormListsOnlyTheTracesSummaries) {
    TSummarySelectForm form(nullptr, third, program->App.FormLogin());
    EXPECT_EQ(form.GetCaption(), "Open a Summary");
    ASSERT_EQ(form.SummaryQuery().RecordCount(), 2);
    EXPECT_EQ(Headings(form.SummaryGrid()), (std::vector<std::string>{"Date", "Type", "Title"}));
    SavePicture(form, "summary-select.png");
    ASSERT_TRUE(form.SummaryQuery().Locate("ANALYSISTYPE", IBO::TIB_Value::Text("EGN")));
    form.Summary_GridCellDblClick();
    EXPECT_EQ(form.GetModalResult(), mrOk);
    EXPECT_EQ(form.SummaryNumber, "1");
    EXPECT_EQ(form.SummaryType, "EGN");

    TSummarySelectForm none(nullptr, second, program->App.FormLogin());
    EXPECT_EQ(none.SummaryQuery().RecordCount(), 0);
    // The middle trace has no summary, so OK is pressed without a current row. Number and type
    // then both stay empty, which the caller can take as "nothing chosen".
    none.OKButtonClick();
    EXPECT_EQ(none.SummaryNumber, "");
    EXPECT_EQ(none.SummaryType, "");
}

// ---- the sent-traces log ------------------------------------------------------

TEST_F(TraceFormsTest, TheLogListsEveryDepartureInOrderAndDeletesTheCurrentRow) {
    {
        TTraceLogForm empty(nullptr, program->App.FormLogin());
        empty.DeleteButtonClick(); // nothing to delete
        EXPECT_EQ(empty.LogQuery().RecordCount(), 0);
    }
    // LogSentTrace returns the number of the new log entry. The checks compare these returned
    // numbers with the rows, so they do not rely on the log starting at 1.
    const int mailed = program->App.LogSentTrace("Lee, Ann", "Mailed trace");
    const int uploaded = program->App.LogSentTrace("Lee, Ann", "Uploaded trace");
    const int copied = program->App.LogSentTrace("Stone, Bob", "Copied trace");
    ASSERT_GT(mailed, 0);
    TTraceLogForm form(nullptr, program->App.FormLogin());
    EXPECT_EQ(form.GetCaption(), "Trace E-Mail/Copy Log");
    IBO::TIB_Query& log = form.LogQuery();
    ASSERT_EQ(log.RecordCount(), 3);
    EXPECT_EQ(log.Value(0, log.FieldIndex("SENTSEQUENCENUM")).AsInteger(), mailed);
    EXPECT_EQ(log.Value(2, log.FieldIndex("SENTSEQUENCENUM")).AsInteger(), copied);
    EXPECT_EQ(Headings(form.LogGrid()),
              (std::vector<std::string>{"Number", "Date Sent", "Patient Name", "Trace Comment"}));
    SavePicture(form, "trace-log.png");
    // Row 1 is the middle entry, the uploaded trace. Deleting it shows that the current row is
    // taken, and not simply the first or the last.
    ASSERT_TRUE(log.SetRowNum(1));
    form.DeleteButtonClick();
    EXPECT_EQ(log.RecordCount(), 2);
    EXPECT_EQ(program->QueryInt("select count(*) from SENTTRACES where SENTSEQUENCENUM = " +
                                std::to_string(uploaded)),
              0);
}

TEST_F(TraceFormsTest, TheLogCommandShowsTheForm) {
    bool shown = false;
    FormDriver driver([&](TShellForm& form) {
        shown = dynamic_cast<TTraceLogForm*>(&form) != nullptr;
        Click(form, "Close");
    });
    // Command 221 opens the log form. SendMessage returns after the command has been handled, and
    // that ends when the driver's click closes the form, so the flag can be read on the next line.
    program->App.GetMainWindow()->SendMessage(WM_COMMAND, 221, 0);
    EXPECT_TRUE(shown);
}

// ---- moving a trace -----------------------------------------------------------

TEST(MoveTraceNameTest, TheMovedRecordingsNameKeepsTheSecondBlank) {
    struct Case {
        const char* first;
        const char* initial;
        const char* last;
        const char* name;
    };
    // The initial gets a full stop, and first name and last name have the initial with a blank on
    // either side. Without an initial both blanks remain, giving "John  Smith". Blanks that would
    // lead the name are dropped, so a missing first name gives "Q. Smith" or just "Smith".
    const Case cases[] = {{"John", "Q", "Smith", "John Q. Smith"},
                          {"John", "", "Smith", "John  Smith"},
                          {"", "", "Smith", "Smith"},
                          {"", "Q", "Smith", "Q. Smith"}};
    for (const Case& c : cases) {
        PatientRecord patient;
        patient.FirstName = c.first;
        patient.Initial = c.initial;
        patient.LastName = c.last;
        EXPECT_EQ(FormatPatientName(patient), c.name);
    }
}

// Adds to the fixture what a move must be checked for. The owner is kept in two places, in the
// PATNUM column of the trace's row and as a name inside the stored recording, and a move has to
// change both together.
class MoveTraceTest : public TraceFormsTest {
protected:
    std::unique_ptr<TMoveTraceForm> Form() {
        return std::make_unique<TMoveTraceForm>(nullptr, program->App.Database, patient,
                                                program->App.FormLogin());
    }
    std::string StoredPatientName(int trace) {
        std::unique_ptr<RawDataFile> recording(
            program->App.Database->OpenTrace(std::to_string(trace).c_str()));
        return recording ? recording->PatientName() : "<none>";
    }
    int PatnumOf(int trace) {
        return static_cast<int>(
            program->QueryInt("select PATNUM from TRACE where TRACENUM = " + std::to_string(trace)));
    }
};

TEST_F(MoveTraceTest, TheButtonsLeadThroughTheMoveAndTheTraceChangesOwner) {
    auto form = Form();
    SavePicture(*form, "move-trace-start.png");
    // The buttons allow one step at a time: trace, then patient, then move. A step's button is
    // enabled when the step before it has succeeded.
    EXPECT_TRUE(form->TraceButton->isEnabled());
    EXPECT_FALSE(form->PatientButton->isEnabled());
    EXPECT_FALSE(form->MoveButton->isEnabled());
    EXPECT_EQ(form->Instructions->text().toStdString(), TMoveTraceForm::SelectTraceText);

    {
        FormDriver driver([&](TShellForm& shown) {
            auto* traces = dynamic_cast<TTraceSelectForm*>(&shown);
            ASSERT_NE(traces, nullptr);
            ASSERT_TRUE(traces->TraceQuery().Locate("TRACEID", IBO::TIB_Value::Text("24051501")));
            Click(shown, "OK");
        });
        form->TraceButtonClick();
    }
    EXPECT_EQ(form->MoveTraceNumber, second);
    EXPECT_EQ(form->TraceInfo->text().toStdString(), "Clenching, EMG only");
    EXPECT_FALSE(form->TraceButton->isEnabled());
    EXPECT_TRUE(form->PatientButton->isEnabled());

    // The patient selection form returns the destination; a zero PATNUM
    // does not advance the form.
    PatientRecord destination = StartedProgram::Patient("Bob", "", "Stone");
    // Takes the place of the patient list, so no second form opens. It copies the destination at
    // the time of the call, so the number set further down is seen by the second click without
    // setting the handler again.
    form->SelectPatient = [&](HWND, PatientRecord& chosen) {
        chosen = destination;
        return true;
    };
    // The handler reports a choice, yet the record has no number. The form must look at PatNum and
    // not just at the returned true, or a trace could be moved to a patient who does not exist.
    form->PatientButtonClick();
    EXPECT_FALSE(form->MoveButton->isEnabled());
    destination.PatNum = other;
    form->PatientButtonClick();
    EXPECT_TRUE(form->MoveButton->isEnabled());
    EXPECT_EQ(form->PatientInfo->text().toStdString(), "Bob  Stone");
    EXPECT_EQ(form->Instructions->text().toStdString(), TMoveTraceForm::MoveText);

    form->MoveButtonClick();
    EXPECT_EQ(PatnumOf(second), other);
    EXPECT_EQ(StoredPatientName(second), "Bob  Stone");
    EXPECT_EQ(PatnumOf(first), patient);
    EXPECT_EQ(form->Instructions->text().toStdString(), TMoveTraceForm::MovedText);
    // After a move the form is back at its first step with the details cleared, so that another
    // trace can be moved without opening it again.
    EXPECT_TRUE(form->TraceButton->isEnabled());
    EXPECT_FALSE(form->MoveButton->isEnabled());
    EXPECT_EQ(form->TraceInfo->text().toStdString(), "");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(MoveTraceTest, AFailedMoveLeavesBothPatientsAsTheyWere) {
    const std::string before = StoredPatientName(first);
    // The database refuses every change of a trace's owner.
    program->Execute("create exception NO_MOVE 'Traces stay where they are'");
    // The trigger refuses just those updates that change PATNUM, so the move fails in the database
    // itself, after the form has accepted both the trace and the patient.
    program->Execute("create trigger TRACE_NO_MOVE for TRACE before update as begin "
                     "if (new.PATNUM <> old.PATNUM) then exception NO_MOVE; end");
    auto form = Form();
    ASSERT_TRUE(form->TraceChosen(std::to_string(first)));
    PatientRecord destination = StartedProgram::Patient("Bob", "", "Stone");
    destination.PatNum = other;
    ASSERT_TRUE(form->PatientChosen(destination));
    // Cleared here so that the single box counted below is known to come from the move.
    boxes.Clear();
    EXPECT_FALSE(form->MoveTrace());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Database Error");
    EXPECT_EQ(PatnumOf(first), patient);
    // The name in the recording must not have changed either. A name already rewritten for Bob
    // while the row still belongs to Ann would mean that the move had been undone only in part.
    EXPECT_EQ(StoredPatientName(first), before);
    // The one trace is Bob's own from the fixture; two would mean that the refused trace had
    // reached him after all.
    EXPECT_EQ(program->QueryInt("select count(*) from TRACE where PATNUM = " + std::to_string(other)), 1);
    EXPECT_NE(form->Instructions->text().toStdString(), TMoveTraceForm::MovedText);
    EXPECT_TRUE(form->TraceButton->isEnabled());
}

TEST_F(MoveTraceTest, ALongNameIsCutInTheRecordingAndAMissingTraceIsRefused) {
    auto form = Form();
    // No trace has this number. TraceChosen returns false and the form stays at its first step,
    // with the patient button still disabled.
    EXPECT_FALSE(form->TraceChosen("999999"));
    EXPECT_TRUE(form->TraceButton->isEnabled());
    EXPECT_FALSE(form->PatientButton->isEnabled());

    ASSERT_TRUE(form->TraceChosen(std::to_string(first)));
    PatientRecord destination = StartedProgram::Patient("Maximiliana", "X", "Oppenheimer-Wolfe");
    destination.PatNum = patient; // the trace's own patient: rewritten in place
    ASSERT_TRUE(form->PatientChosen(destination));
    EXPECT_TRUE(form->MoveTrace());
    EXPECT_EQ(PatnumOf(first), patient);
    // The full name has 32 characters and the recording keeps 24 of them, which leaves
    // "Maximiliana X. Oppenheim".
    EXPECT_EQ(StoredPatientName(first), std::string("Maximiliana X. Oppenheimer-Wolfe").substr(0, 24));
}

// ---- the application's database operations --------------------------------------

std::string TodaysId(int counter) {
    // Builds the name that the program is expected to give: year, month, day and counter with two
    // digits each, in local time. For 14 May 2024 and counter 1, tm_year is 124 and gives 24,
    // tm_mon is 4 and gives 05, and the result is 24051401.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char id[32];
    std::snprintf(id, sizeof id, "%02d%02d%02d%02d", local.tm_year % 100, local.tm_mon + 1,
                  local.tm_mday, counter);
    return id;
}

TEST_F(TraceFormsTest, NewTracesAreNamedByDayAndCounterSkippingStoredNames) {
    program->StoreTrace(patient, TodaysId(1).c_str(), "first of the day");
    program->StoreTrace(patient, TodaysId(2).c_str(), "second of the day");
    // The counter stands at 1, but the names 01 and 02 are already stored. The program goes on to
    // 03, and the counter is left one past the name it gave, at 4.
    program->App.TraceSequence = 1;
    TDataDocument doc;
    program->App.AssignTraceId(&doc);
    ASSERT_NE(doc.GetDocPath(), nullptr);
    EXPECT_EQ(std::string(doc.GetDocPath()), TodaysId(3) + ".TRC");
    EXPECT_EQ(program->App.TraceSequence, 4);

    // The counter runs to 99 and then on from 0.
    program->App.TraceSequence = 99;
    TDataDocument wrapped;
    program->App.AssignTraceId(&wrapped);
    EXPECT_EQ(std::string(wrapped.GetDocPath()), TodaysId(99) + ".TRC");
    EXPECT_EQ(program->App.TraceSequence, 0);

    // A stored trace keeps its stored name, ".TRC" added when it lacks it.
    TDataDocument stored;
    // Once a document is tied to a stored trace, its name comes from the database. The day and the
    // counter play no part in it.
    stored.SetDatabaseTrace(program->App.Database, static_cast<unsigned>(first));
    program->App.AssignTraceId(&stored);
    EXPECT_STREQ(stored.GetDocPath(), "24051401.TRC");
}

TEST_F(TraceFormsTest, SavingAStoredTraceReplacesItsRowAndAFullDayLeavesNoName) {
    docviewtest::RecordingOptions options;
    options.frames = 500;
    TDataDocument doc;
    // release() passes the recording on to the document, which owns it from here. The number of
    // the third trace set below is what makes StoreTrace replace that row; the count of three
    // proves that no fourth one was added.
    doc.AttachData(docviewtest::MakeRecording(options).release());
    doc.SetDocPath("24051601.TRC");
    doc.SetDatabaseTrace(program->App.Database, static_cast<unsigned>(third));
    ASSERT_TRUE(program->App.StoreTrace(&doc));
    EXPECT_EQ(doc.GetTraceNumber(), static_cast<unsigned>(third));
    EXPECT_EQ(program->QueryInt("select count(*) from TRACE where PATNUM = " + std::to_string(patient)), 3);

    // Every name of the day is taken (the rows share the first recording).
    for (int counter = 0; counter <= 99; ++counter) {
        // Copies the first trace's row a hundred times under numbers 1000 to 1099, with the
        // counters 00 to 99 of today. The copies keep their old recording date, so a name counts
        // as taken because of its TRACEID, whatever the date in the row.
        program->Execute("insert into TRACE (TRACENUM, RECORDDATE, TRACEDATA, TRACEID, PATNUM) "
                         "select " + std::to_string(1000 + counter) + ", RECORDDATE, TRACEDATA, '" +
                         TodaysId(counter) + "', PATNUM from TRACE where TRACENUM = " +
                         std::to_string(first));
    }
    TDataDocument full;
    full.AttachData(docviewtest::MakeRecording(options).release());
    // With no name left the document keeps a null path. StoreTrace then refuses with false, so a
    // caller has to check the result before treating the recording as stored.
    program->App.AssignTraceId(&full);
    EXPECT_EQ(full.GetDocPath(), nullptr);
    EXPECT_FALSE(program->App.StoreTrace(&full));
}

TEST_F(TraceFormsTest, WithoutADatabaseTheOperationsDoNothing) {
    FirebirdDatabase* database = program->App.Database;
    // The pointer is just set aside, not closed, and is put back further down for the second half
    // of the test. In between, each operation must notice the null and return its neutral result:
    // false, 0 or an empty text.
    program->App.Database = nullptr;
    TDataDocument doc;
    EXPECT_FALSE(program->App.StoreTrace(&doc));
    program->App.AssignTraceId(&doc);
    EXPECT_EQ(doc.GetDocPath(), nullptr);
    EXPECT_FALSE(program->App.StoreReportRequest(1, "REQ", "Lee", false, "0"));
    EXPECT_FALSE(program->App.StoreReport("/nowhere.pdf", "x", "REQ"));
    EXPECT_EQ(program->App.GetOutstandingReportCount(), 0);
    EXPECT_EQ(program->App.GetUnreadReportCount(), 0);
    // The list starts with one entry to show that the function leaves its argument alone when
    // there is no database, and does not even clear it.
    std::vector<std::string> ids{"kept"};
    program->App.GetOutstandingReportIDs(ids);
    EXPECT_EQ(ids, std::vector<std::string>{"kept"});
    EXPECT_EQ(program->App.GetReport(1), "");
    program->App.Database = database;
    EXPECT_EQ(boxes.Count(), 0u);

    // With the database: the request is stored and waits.
    EXPECT_TRUE(program->App.StoreReportRequest(first, "REQ-NEW", "Lee, Ann", true, "10"));
    // One is the new request, the other is REQ-C from the fixture.
    EXPECT_EQ(program->App.GetOutstandingReportCount(), 2);
}

TEST_F(TraceFormsTest, TwoPathsThatDifferOnlyInCaseAreOneDatabase) {
    EXPECT_TRUE(program->App.CheckDifferentDatabases("/data/a.fdb", "/data/b.fdb"));
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_FALSE(program->App.CheckDifferentDatabases("/data/A.FDB", "/data/a.fdb"));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Source and destination databases must be different.");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Database Error");
}

TEST_F(TraceFormsTest, TwoNamesOfOneFileAreOneDatabase) {
    calytest::ScratchFolder scratch;
    const std::filesystem::path file = scratch.Path() / "clinic.fdb";
    // The temporary stream is closed at the end of this statement, so the file exists with its
    // contents before the links to it are made.
    std::ofstream(file) << "database";
    const std::filesystem::path hard = scratch.Path() / "other-name.fdb";
    // A hard link is a full second name for the same file, and resolving paths does not reveal it.
    // The check has to compare the files' identity; the symbolic link and the path with "." cover
    // the cases that resolving alone would settle.
    std::filesystem::create_hard_link(file, hard);
    const std::filesystem::path soft = scratch.Path() / "link.fdb";
    std::filesystem::create_symlink(file, soft);
    const std::string dotted = (scratch.Path() / "." / "clinic.fdb").string();
    for (const std::string& other : {hard.string(), soft.string(), dotted}) {
        boxes.Clear();
        EXPECT_FALSE(program->App.CheckDifferentDatabases(file.string(), other)) << other;
        EXPECT_EQ(boxes.Count(), 1u) << other;
    }
    boxes.Clear();
    // The counterpart: equal contents but a separate file. Two such databases are different and
    // must be accepted without a message.
    std::ofstream(scratch.Path() / "copy.fdb") << "database";
    EXPECT_TRUE(program->App.CheckDifferentDatabases(file.string(), (scratch.Path() / "copy.fdb").string()));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(TraceFormsTest, ImportProgressFollowsTheItemsAndReportsCancel) {
    TProgressForm progress(nullptr, "Transfer", "Copying patients");
    progress.Show();
    ImportProgressForm = &progress;
    ImportProgressTotal = 8;
    EXPECT_FALSE(UpdateImportProgress(3));
    // 3 of 8 items is 37.5 percent, which is cut to 37 and not rounded up.
    EXPECT_EQ(progress.GetPosition(), 37);
    progress.CancelClick();
    // The return value tells the import whether to stop. Cancelling sets no result of its own
    // here; it is picked up at the next item's update.
    EXPECT_TRUE(UpdateImportProgress(4));
    // The global points to a form on this test's stack, so it has to be cleared before the form is
    // destroyed.
    ImportProgressForm = nullptr;
}

// ---- a second recording for the dual X-Y view ------------------------------------

TEST_F(TraceFormsTest, TheDualViewOwnsTheSecondRecordingAndItIsDeletedOnce) {
    TClyDocManager& manager = program->Manager();
    CALYRAApp::TTraceChoice choice;
    // The first recording is opened from a ready-made choice, so no form is shown for it. The
    // driver set up later therefore meets the list for the second recording as its first form.
    choice.TraceNumbers = {std::to_string(first)};
    choice.TraceNames = {"24051401"};
    auto* data = dynamic_cast<TDataDocument*>(program->App.OpenChosenTraces(choice, false, 255, true));
    ASSERT_NE(data, nullptr);
    // Made, the view asks the main window for a second recording (0x8014);
    // the user picks the other jaw-tracking trace, without its summaries.
    program->App.OpenSummary = false;
    program->App.OpenReport = false;
    FormDriver driver([&](TShellForm& shown) {
        auto* traces = dynamic_cast<TTraceSelectForm*>(&shown);
        ASSERT_NE(traces, nullptr);
        EXPECT_EQ(traces->TraceQuery().RecordCount(), 2); // jaw-tracking traces only
        ASSERT_TRUE(traces->TraceQuery().Locate("TRACEID", IBO::TIB_Value::Text("24051601")));
        Click(shown, "OK");
    });
    // The test never deletes the view itself. It stays open until the program closes, and that
    // closing with both documents alive is the situation being tested.
    auto* view = new TXYDualView(*data, nullptr);
    view->Create();
    // Right after Create both documents are in the manager's list. The handover to the view
    // happens when the pending events run, so this check has to stay before ProcessEvents and the
    // check for one document after it.
    EXPECT_EQ(manager.GetDocList().size(), 2u);
    docviewtest::ProcessEvents();
    // Here "second" is the document held by the view, not the fixture's trace number of that name.
    // It has no views of its own, since it merely supplies data to the dual view.
    TDataDocument* second = view->GetSecondDocument();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetDocPath(), "24051601.TRC");
    EXPECT_EQ(second->GetViewList(), nullptr);
    // Handed over: the manager lists only the first document now.
    EXPECT_EQ(manager.GetDocList().size(), 1u);
    // The program closes with the view still open: each document is
    // deleted once (the sanitizer build checks it).
}

} // namespace

// ---- command 225 from the menu ------------------------------------------------------

TEST_F(MoveTraceTest, TheMenuCommandMovesATraceThroughTheTraceAndPatientLists) {
    std::vector<std::string> shown;
    // The handler runs for each form as it appears, and the calls nest. "Select Trace" opens the
    // trace list, which is answered in a second call before the click returns; the patient list
    // follows in the same way. The order noted in the list is therefore move, traces, patients.
    FormDriver driver([&](TShellForm& form) {
        if (auto* move = dynamic_cast<TMoveTraceForm*>(&form)) {
            shown.push_back("move");
            Click(form, "Select Trace");
            Click(form, "Select Patient");
            EXPECT_TRUE(move->MoveButton->isEnabled());
            Click(form, "Move Trace");
            EXPECT_EQ(move->Instructions->text().toStdString(), TMoveTraceForm::MovedText);
            Click(form, "Done");
        } else if (auto* traces = dynamic_cast<TTraceSelectForm*>(&form)) {
            shown.push_back("traces");
            ASSERT_TRUE(traces->TraceQuery().Locate("TRACEID", IBO::TIB_Value::Text("24051601")));
            Click(form, "OK");
        } else if (auto* patients = dynamic_cast<TPatientSelectForm*>(&form)) {
            shown.push_back("patients");
            ASSERT_TRUE(patients->PatientQuery->Locate("PATNUM", IBO::TIB_Value::Integer(other)));
            Click(form, "OK");
        } else {
            ADD_FAILURE() << "unexpected form " << form.GetCaption();
        }
    });
    // Command 225 opens the move form. The call returns after "Done" has closed it, so the
    // database can be checked directly afterwards.
    program->App.GetMainWindow()->SendMessage(WM_COMMAND, 225, 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"move", "traces", "patients"}));
    EXPECT_EQ(PatnumOf(third), other);
    EXPECT_EQ(StoredPatientName(third), "Bob  Stone");
    EXPECT_EQ(PatnumOf(first), patient);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(MoveTraceTest, CancellingThePatientListMovesNothing) {
    FormDriver driver([&](TShellForm& form) {
        if (dynamic_cast<TMoveTraceForm*>(&form)) {
            Click(form, "Select Trace");
            Click(form, "Select Patient");
            // The patient list has been cancelled by now, and control is back in the move form,
            // which still holds the chosen trace. Leaving it here must not move that trace, so it
            // still belongs to Ann at the end.
            Click(form, "Cancel");
        } else if (auto* traces = dynamic_cast<TTraceSelectForm*>(&form)) {
            ASSERT_TRUE(traces->TraceQuery().Locate("TRACEID", IBO::TIB_Value::Text("24051601")));
            Click(form, "OK");
        } else if (dynamic_cast<TPatientSelectForm*>(&form)) {
            Click(form, "Cancel");
        }
    });
    program->App.GetMainWindow()->SendMessage(WM_COMMAND, 225, 0);
    EXPECT_EQ(PatnumOf(third), patient);
}
