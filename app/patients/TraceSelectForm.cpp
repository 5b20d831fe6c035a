/*
 * Shows one patient's traces as a master list with two detail lists, summaries and reports, that
 * follow the current trace row through master links. The constructor builds the three queries,
 * connects, binds the patient number, opens the master before the details, and only then lays
 * grids over them. OK and the double-click handlers go through CollectSelection, which copies the
 * choice as strings into the result fields, so the caller can read it after FormClose has shut the
 * queries and the connection. The delete handlers set a query's delete statement and prompt from
 * the current row just before the delete runs. Column widths live in the trace query's layout list
 * between being loaded and saved in the registry.
 */
#include "app/patients/TraceSelectForm.h"

#include "app/patients/TraceReport.h"

#include "app/patients/RegistryKey.h"
#include "shared/RegistryPaths.h"

#include "database/PendingReports.h"
#include "platform/ibpp/ibpp.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace calyra {

namespace {

constexpr int kEscape = 27;
constexpr const char* kDeleteSummaryPrompt = "Delete the selected summary?";
constexpr const char* kDeleteReportPrompt = "Delete the selected report?";
// Two statements are needed because a row of the report list comes from a full join: a row with
// only a request has no REPORTNUM for the first one to match, so the second goes by REQUESTNUM.
constexpr const char* kDeleteReportSql = "DELETE FROM REPORT R WHERE R.REPORTNUM = :OLD_REPORTNUM";
constexpr const char* kDeleteRequestSql = "DELETE FROM REPORT_REQUEST WHERE REQUESTNUM = :OLD_REQUESTNUM";

// Neither trace statement has an ORDER BY of its own; the order comes from the OrderingItems entry
// chosen by number. PATNUM has to be bound before the query is opened.
const char* const TraceSql =
    "select DATAEMG, DATAEGN, DATAJVA, DATAMAST, DATATSCAN, RECORDDATE, TRACECOMMENT, TRACENUM, "
    "TRACEID, DATAMATSCAN from trace where patnum = :PATNUM";
// Jaw-tracking traces only; this list has no DATAMATSCAN column.
const char* const EgnTraceSql =
    "SELECT TRACENUM, TRACEID, RECORDDATE, TRACECOMMENT, DATAEMG, DATAEGN, DATAJVA, DATAMAST, "
    "DATATSCAN, PATNUM  FROM TRACE WHERE PATNUM = :PATNUM AND DATAEGN IS NOT NULL";
// No WHERE clause here: the master link set in ConfigureAnalysisQuery is what narrows the list to
// one trace.
const char* const AnalysisSql =
    "select ANALYSISDATE, ANALYSISTYPE, ANALYSISTITLE, ANALYSISNUM from analysis";
// A request whose report has not arrived yet is listed too; RSTATUS is the
// status text of the row.
const char* const ReportSql =
    "SELECT R.COMMENTS, R.REPORTID, R.REPORTNUM, R.STATUS, REPORT_REQUEST.STATUS, REPORT_REQUEST.REQUESTNUM, "
    "TRIM(CASE WHEN R.STATUS IS NULL THEN "
    "CASE WHEN REPORT_REQUEST.STATUS = 0 THEN 'Pending' ELSE '' END "
    "WHEN R.STATUS = 1 THEN 'Viewed' ELSE 'Received' END) AS RSTATUS "
    "FROM REPORT R FULL JOIN REPORT_REQUEST ON R.REPORTID = REPORT_REQUEST.REQUESTID "
    "GROUP BY R.COMMENTS, R.REPORTID, R.REPORTNUM, R.STATUS, REPORT_REQUEST.STATUS, REPORT_REQUEST.REQUESTNUM";

// Serves both trace statements, so the lists below may name a column that only one of them
// selects.
void ConfigureTraceQuery(IBO::TIB_Query& query) {
    query.KeyLinks = {"TRACENUM"};
    // Entries are addressed by their position, counted from 1, with a minus sign for the
    // descending text: 2 gives "TRACECOMMENT" and -10 gives "RECORDDATE DESC, TRACEID DESC".
    // Moving an entry therefore changes what OrderingLinks and a sort order passed in by a caller
    // refer to. TRACEID as second key settles the order of traces with the same recording date.
    query.OrderingItems = {
        {"RECORDDATE", "RECORDDATE, TRACEID", "RECORDDATE DESC, TRACEID DESC"},
        {"TRACECOMMENT", "TRACECOMMENT", "TRACECOMMENT DESC"},
        {"DATAEGN", "DATAEGN", "DATAEGN DESC"},
        {"DATAEMG", "DATAEMG", "DATAEMG DESC"},
        {"DATAJVA", "DATAJVA", "DATAJVA DESC"},
        {"DATAMAST", "DATAMAST", "DATAMAST DESC"},
        {"DATATSCAN", "DATATSCAN", "DATATSCAN DESC"},
        {"DATAMATSCAN", "DATAMATSCAN", "DATAMATSCAN DESC"},
        {"TRACEID", "TRACEID", "TRACEID DESC"},
        {"RECORDORDER", "RECORDDATE, TRACEID", "RECORDDATE DESC, TRACEID DESC"},
    };
    // The numbers are positions in OrderingItems, so DATAEGN=3 means its third entry. RECORDORDER,
    // the tenth, has no column linked to it and is reached only by number.
    query.OrderingLinks = {{"RECORDDATE", 1}, {"TRACECOMMENT", 2}, {"DATAEGN", 3},
                           {"DATAEMG", 4},    {"DATAJVA", 5},      {"DATAMAST", 6},
                           {"DATATSCAN", 7},  {"DATAMATSCAN", 8},  {"TRACEID", 9}};
    query.FieldsIndex = {"TRACENUM", "RECORDDATE", "DATAEGN",     "DATAEMG", "DATAJVA",
                         "DATAMAST", "DATATSCAN",  "DATAMATSCAN", "TRACECOMMENT", "TRACEID"};
    query.FieldsHidden = {"TRACENUM", "PATNUM"};
    query.FieldsDisplayLabel = {"RECORDDATE=Date Recorded", "DATAEGN=EGN",     "DATAEMG=EMG",
                                "DATAJVA=JVA",              "DATAMAST=Mast",   "DATATSCAN=TScan",
                                "DATAMATSCAN=Matscan",      "TRACECOMMENT=Comment", "TRACEID=ID"};
    // These are the default widths and also the list LoadColumnWidths overwrites and
    // SaveColumnWidths stores. A column without an entry, such as TRACEID, is neither restored nor
    // saved.
    query.FieldsDisplayWidth = {"RECORDDATE=100", "DATAEGN=37",   "DATAEMG=37",
                                "DATAJVA=36",     "DATAMAST=38",  "DATATSCAN=40",
                                "DATAMATSCAN=46", "TRACECOMMENT=490", "DATASPEECH=44"};
    query.FieldsCentred = {"DATAEGN", "DATAEMG", "DATAJVA", "DATAMAST", "DATATSCAN", "DATAMATSCAN"};
    query.FieldsBoolean = {"DATATSCAN", "DATAMATSCAN"};
}

void ConfigureAnalysisQuery(IBO::TIB_Query& query, IBO::TIB_Query& traces) {
    query.KeyLinks = {"ANALYSISNUM"};
    // The query keeps a pointer to the trace query, so that one must outlive it. The form's member
    // order ensures this: Trace_Query is declared first and so destroyed last of the three.
    query.MasterSource = &traces;
    query.MasterLinks = {{"ANALYSIS.TRACENUM", "TRACE.TRACENUM"}};
    query.OrderingItems = {{"ANALYSISTYPE", "ANALYSISTYPE", "ANALYSISTYPE DESC"}};
    query.PageSize = 1 << 20; // all rows at once
    query.FieldsIndex = {"ANALYSISDATE", "ANALYSISTYPE", "ANALYSISTITLE"};
    query.FieldsHidden = {"ANALYSISNUM", "TRACENUM", "NOTES"};
    query.FieldsDisplayLabel = {"ANALYSISDATE=Date", "ANALYSISTYPE=Type", "ANALYSISTITLE=Title"};
    query.FieldsDisplayWidth = {"ANALYSISDATE=87", "ANALYSISTYPE=57", "ANALYSISTITLE=508"};
    // Only the title is written back, which is why it is the only field Analysis_GridTitleEdited
    // sets before it posts.
    query.EditSQL = "UPDATE ANALYSIS SET ANALYSIS.ANALYSISTITLE = :ANALYSISTITLE "
                    "WHERE ANALYSISNUM = :OLD_ANALYSISNUM";
    query.DeleteSQL = "DELETE FROM ANALYSIS WHERE ANALYSISNUM = :OLD_ANALYSISNUM";
    query.DeletePrompt = kDeleteSummaryPrompt;
}

// The EMG (RMS) mastication analyses made from the chewing analysis
// `analysis`: the schema's delete trigger removes them with it. 0 when
// there are none or they cannot be counted.
int AnalysesMadeFrom(IBO::TIB_Connection& connection, int64_t analysis) {
    try {
        IBPP::Database database = connection.Database();
        // The count runs in a read transaction of its own on the form's attachment.
        IBPP::Transaction transaction = IBPP::TransactionFactory(database, IBPP::amRead);
        transaction->Start();
        IBPP::Statement st = IBPP::StatementFactory(database, transaction);
        // The link goes through two tables: RMSSUMMARY points to a CHEWSUMMARY row, and that row
        // carries the ANALYSISNUM. The cast makes the count a 32-bit integer to match the variable
        // it is fetched into.
        st->Prepare("select cast(count(*) as integer) from RMSSUMMARY R join CHEWSUMMARY C "
                    "on R.CHEWSUMMARYNUM = C.CHEWSUMMARYNUM where C.ANALYSISNUM = ?");
        st->Set(1, static_cast<int32_t>(analysis));
        st->Execute();
        int32_t count = 0;
        if (st->Fetch()) {
            st->Get(1, count);
        }
        transaction->Commit();
        return count;
    } catch (const IBPP::Exception&) {
        // A failed count only costs the extra sentence in the prompt; the user can still go on to
        // delete the summary.
        return 0;
    }
}

// The question before a summary is deleted: it names the analyses that go
// with it.
std::string DeleteSummaryPrompt(int madeFrom) {
    std::string prompt = kDeleteSummaryPrompt;
    // With 0 the plain question stands alone, 1 adds the singular sentence, and 3 adds "The 3 RMS
    // mastication summaries made from it are deleted with it."
    if (madeFrom == 1) {
        prompt += "\n\nThe RMS mastication summary made from it is deleted with it.";
    } else if (madeFrom > 1) {
        prompt += "\n\nThe " + std::to_string(madeFrom) +
                  " RMS mastication summaries made from it are deleted with it.";
    }
    return prompt;
}

void ConfigureReportQuery(IBO::TIB_Query& query, IBO::TIB_Query& traces) {
    query.KeyLinks = {"REPORTNUM"};
    query.MasterSource = &traces;
    // In the full join either side can be missing, so the trace number is taken from the report
    // when it has one and otherwise from the request. Linking on R.TRACENUM alone would drop
    // requests still without a report.
    query.MasterLinks = {{"COALESCE(R.TRACENUM, REPORT_REQUEST.TRACENUM)", "TRACE.TRACENUM"}};
    query.FieldsIndex = {"COMMENTS", "RSTATUS"};
    query.FieldsHidden = {"REPORTID", "REPORTNUM", "STATUS", "REQUESTNUM"};
    query.FieldsDisplayLabel = {"COMMENTS=Description", "RSTATUS=Status"};
    query.FieldsDisplayWidth = {"COMMENTS=600", "RSTATUS=64"};
    query.FieldsCentred = {"RSTATUS"};
    // Statement and prompt here are the ones for a report that has arrived;
    // DeleteReportButtonClick chooses again for the row at hand.
    query.DeleteSQL = kDeleteReportSql;
    query.DeletePrompt = kDeleteReportPrompt;
}

// A check box of the right-hand column at `top`: at the column's left edge
// and at least the column's width, but wide enough for its whole text, moved
// left as far as it needs to end inside the form's client area.
void FitRightColumnCheckBox(QCheckBox& box, int top) {
    constexpr int kColumnLeft = 700;
    constexpr int kColumnWidth = 152;
    constexpr int kClientWidth = 853;
    constexpr int kRightGap = 4;
    // A text needing 140 pixels gets the minimum width of 152 and starts at min(700, 853 - 4 -
    // 152) = 697; one needing 180 starts at 669. Both end at 849, so a longer text grows to the
    // left.
    const int width = std::max(kColumnWidth, box.sizeHint().width());
    const int left = std::min(kColumnLeft, kClientWidth - kRightGap - width);
    box.setGeometry(left, top, width, 20);
}

// The name and width of a "NAME=width" entry.
bool SplitWidth(const std::string& entry, std::string& name, int& width) {
    // "RECORDDATE=100" gives the name RECORDDATE and the width 100. Without an equals sign both
    // outputs stay untouched and the result is false; text after the sign that is not a number
    // gives the width 0.
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) {
        return false;
    }
    name = entry.substr(0, equals);
    width = std::atoi(entry.c_str() + equals + 1);
    return true;
}

} // namespace

// The leading backslash is the separator, since the key is appended directly to the program's root
// key.
const char* const TTraceSelectForm::WidthKey = "\\TraceGridColumns";

// If connecting or opening throws, the object was never completed, so its destructor does not run
// and no column widths are saved.
TTraceSelectForm::TTraceSelectForm(HWND owner, bool openSummary, bool openReport,
                                   int patientNumber, const TDatabaseLogin& login, bool markSelection,
                                   bool egnOnly, int sortOrder)
    : TShellForm(owner, 853, 530, "Select a Trace", false), OpenSummary(openSummary),
      OpenReport(openReport), Login(login), PatientNumber(patientNumber) {
    // Set before BuildControls because the check boxes are sized from their text, which is
    // measured in the font they inherit from the dialog.
    GetDialog()->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    BuildQueries(egnOnly, sortOrder);
    ConnectForm(DB, Login);
    Trace_Query->SetParam("PATNUM", IBO::TIB_Value::Integer(PatientNumber));
    // The master opens first: the two queries below take their trace number from its current row.
    Trace_Query->Open();
    Analysis_Query->Open();
    Report_Query->Open();
    // The stored widths go into the query's layout before the grid shows it.
    LoadColumnWidths();
    BuildControls(markSelection);
    // However the dialog ends, its database work ends with it, while the form object and its
    // result fields live on for the caller.
    QObject::connect(GetDialog(), &QDialog::finished, [this](int) { FormClose(); });
}

// Saving needs only the width list of Trace_Query, not an open query, so it works after the dialog
// has already closed everything. FormClose then does its work only if that has not happened yet.
TTraceSelectForm::~TTraceSelectForm() {
    SaveColumnWidths();
    FormClose();
}

// Only configures; nothing is sent to the database here, as DB is connected afterwards. The trace
// query must exist first because the other two are given its address.
void TTraceSelectForm::BuildQueries(bool egnOnly, int sortOrder) {
    Trace_Query = std::make_unique<IBO::TIB_Query>(DB);
    Trace_Query->SetSQL(egnOnly ? EgnTraceSql : TraceSql);
    ConfigureTraceQuery(*Trace_Query);
    // The design's ordering is -10, newest recording first; the caller's
    // sort order replaces it.
    Trace_Query->SetOrderingItemNo(sortOrder);

    Analysis_Query = std::make_unique<IBO::TIB_Query>(DB);
    Analysis_Query->SetSQL(AnalysisSql);
    ConfigureAnalysisQuery(*Analysis_Query, *Trace_Query);

    Report_Query = std::make_unique<IBO::TIB_Query>(DB);
    Report_Query->SetSQL(ReportSql);
    ConfigureReportQuery(*Report_Query, *Trace_Query);
}

void TTraceSelectForm::BuildControls(bool markSelection) {
    QDialog* dialog = GetDialog();
    const QString cream = QStringLiteral("QTableView { background: #FFFBF0; }");

    Trace_Grid = new IBO::TIB_Grid(*Trace_Query, dialog);
    Trace_Grid->setGeometry(8, 8, 837, 236);
    Trace_Grid->setStyleSheet(cream);
    Trace_Grid->SetIndicateSelected(markSelection);
    QObject::connect(Trace_Grid, &QTableView::doubleClicked, [this] { Trace_GridCellDblClick(); });

    QLabel* label1 = AddLabel(8, 252, 200, 16, false);
    label1->setText(QStringLiteral("Saved Summaries"));
    Analysis_Grid = new IBO::TIB_Grid(*Analysis_Query, dialog);
    Analysis_Grid->setGeometry(8, 270, 680, 110);
    Analysis_Grid->setStyleSheet(cream);
    QObject::connect(Analysis_Grid, &QTableView::doubleClicked,
                     [this] { Analysis_GridDblClick(); });
    // The title is renamed in place; date and type stay read-only.
    Analysis_Grid->SetEditableField(
        "ANALYSISTITLE", [this](const std::string& title) { Analysis_GridTitleEdited(title); });

    QLabel* reportLabel = AddLabel(8, 388, 200, 16, false);
    reportLabel->setText(QStringLiteral("Reports"));
    Report_Grid = new IBO::TIB_Grid(*Report_Query, dialog);
    Report_Grid->setGeometry(8, 406, 680, 80);
    Report_Grid->setStyleSheet(cream);
    QObject::connect(Report_Grid, &QTableView::doubleClicked, [this] { Report_GridDblClick(); });

    // Buttons with mrNone run their handler and leave the dialog open, so several rows can be
    // deleted in one session.
    AddButton("Delete Trace", 700, 252, 145, 25, mrNone, false, [this] { DeleteButtonClick(); });
    AddButton("Delete Summary", 700, 280, 145, 25, mrNone, false,
              [this] { DeleteAnalysisButtonClick(); });
    OpenAnalysisCheckBox = new QCheckBox(QStringLiteral("Open selected summary"), dialog);
    FitRightColumnCheckBox(*OpenAnalysisCheckBox, 312);
    OpenAnalysisCheckBox->setChecked(OpenSummary);
    QObject::connect(OpenAnalysisCheckBox, &QCheckBox::clicked,
                     [this] { OpenAnalysisCheckBoxClick(); });
    AddButton("Delete Report", 700, 406, 145, 25, mrNone, false,
              [this] { DeleteReportButtonClick(); });
    OpenReportCheckBox = new QCheckBox(QStringLiteral("Open selected report"), dialog);
    FitRightColumnCheckBox(*OpenReportCheckBox, 438);
    OpenReportCheckBox->setChecked(OpenReport);
    QObject::connect(OpenReportCheckBox, &QCheckBox::clicked,
                     [this] { OpenReportCheckBoxClick(); });

    // OK_ButtonClick only collects; closing comes from the button's mrOk, whereas the double-click
    // handlers call EndModal themselves.
    AddButton("OK", 585, 496, 80, 26, mrOk, true, [this] { OK_ButtonClick(); });
    // With no handler nothing is collected, so the trace, summary and report numbers stay empty
    // after Cancel.
    AddButton("Cancel", 675, 496, 80, 26, mrCancel, false);
    // The patient's trace list, oldest first when the list is in an
    // ascending order.
    PrintButton = AddButton("Print", 765, 496, 80, 26, mrNone, false,
                            [this] { PrintTraceList(PatientNumber, Trace_Query->OrderingItemNo() >= 0, Login); });
}

// Appends to the trace lists without clearing them, so it is meant to run once per form; a second
// call would list the same traces twice. The two flags override the check boxes for this call
// without changing OpenSummary or OpenReport.
void TTraceSelectForm::CollectSelection(bool summaryForced, bool reportForced) {
    IBO::TIB_Query& traces = *Trace_Query;
    // Keeps the sign, so the value has the same form as the constructor's sortOrder and can be
    // passed back to it.
    SortOrder = traces.OrderingItemNo();
    const std::vector<std::string> marked = traces.SelectedBookmarks();
    // Several traces count only from two marks up; with fewer the current row is taken. If a
    // single row is marked while another is highlighted, the highlighted one is the result.
    if (marked.size() < 2) {
        const std::string number = traces.FieldByName("TRACENUM").AsString();
        // The number is empty when the list has no current trace, and both result lists then stay
        // empty.
        if (!number.empty()) {
            TraceNumbers.push_back(number);
            TraceIds.push_back(traces.FieldByName("TRACEID").AsString());
        }
    } else {
        for (const std::string& bookmark : marked) {
            // Moves the query's current row, which is how the fields of each marked trace are
            // read. A bookmark that cannot be reached adds to neither list, so TraceNumbers and
            // TraceIds stay paired by index.
            if (traces.GotoBookmark(bookmark)) {
                TraceNumbers.push_back(traces.FieldByName("TRACENUM").AsString());
                TraceIds.push_back(traces.FieldByName("TRACEID").AsString());
            }
        }
    }
    if (summaryForced || OpenSummary) {
        SummaryNumber = Analysis_Query->FieldByName("ANALYSISNUM").AsString();
        // The type is filled only together with a number, so an empty SummaryNumber tells the
        // caller that no summary was chosen.
        if (!SummaryNumber.empty()) {
            SummaryType = Analysis_Query->FieldByName("ANALYSISTYPE").AsString();
        }
    }
    // A request whose report has not arrived gives no report.
    if ((reportForced || OpenReport) && !Report_Query->FieldByName("REPORTID").IsNull()) {
        ReportNumber = Report_Query->FieldByName("REPORTNUM").AsString();
    }
}

void TTraceSelectForm::OK_ButtonClick() { CollectSelection(false, false); }

void TTraceSelectForm::Trace_GridCellDblClick() {
    CollectSelection(false, false);
    EndModal(mrOk);
}

void TTraceSelectForm::Analysis_GridDblClick() {
    // Double-clicking a summary chooses it even when its check box is not ticked.
    CollectSelection(true, false);
    EndModal(mrOk);
}

void TTraceSelectForm::Report_GridDblClick() {
    // Forces the summary as well as the report, so the caller also receives the current summary of
    // the trace if there is one.
    CollectSelection(true, true);
    EndModal(mrOk);
}

// The query asks its own DeletePrompt and runs its own DeleteSQL, so callers must have both set
// for the current row beforehand.
void TTraceSelectForm::DeleteCurrentRow(IBO::TIB_Query& query, bool reopen) {
    try {
        if (query.IsEmpty()) {
            return;
        }
        query.Delete();
        // Reading the list again matters when the database removed more than the one row, such as
        // the RMS summaries a trigger deletes along with their chewing analysis.
        if (reopen) {
            query.Close();
            query.Open();
        }
    } catch (const IBPP::Exception&) {
        // The list keeps its state.
    }
}

// Calls Delete directly rather than through DeleteCurrentRow, so the trace list is not closed and
// reopened after a deletion.
void TTraceSelectForm::DeleteButtonClick() {
    IBO::TIB_Query& traces = *Trace_Query;
    if (!traces.IsEmpty()) {
        // The schema's trigger removes the trace's summaries.
        traces.DeleteSQL = "DELETE FROM TRACE WHERE TRACENUM = :OLD_TRACENUM";
        // The trace's report requests go with it: the question says how
        // many billed reports are still to come.
        traces.DeletePrompt =
            std::string("This will permanently delete the selected trace and all its summaries.") +
            clyrdb::PendingReportsNote(
                clyrdb::PendingRequestsOfTrace(DB.Database(),
                                               static_cast<int>(traces.FieldByName("TRACENUM").AsInteger())),
                "trace");
        try {
            traces.Delete();
        } catch (const IBPP::Exception&) {
            // The row stays in the list.
        }
    }
    // The click took the focus to the button; giving it back lets the user carry on in the list
    // with the keyboard.
    if (Trace_Grid) {
        Trace_Grid->setFocus();
    }
}

void TTraceSelectForm::DeleteAnalysisButtonClick() {
    IBO::TIB_Query& summaries = *Analysis_Query;
    if (!summaries.IsEmpty()) {
        // Built anew on each click because the number of dependent analyses belongs to the current
        // row. It has to be in place before DeleteCurrentRow asks the question.
        summaries.DeletePrompt = DeleteSummaryPrompt(
            AnalysesMadeFrom(DB, summaries.FieldByName("ANALYSISNUM").AsInteger()));
    }
    DeleteCurrentRow(summaries, true);
    if (Analysis_Grid) {
        Analysis_Grid->setFocus();
    }
}

void TTraceSelectForm::DeleteReportButtonClick() {
    IBO::TIB_Query& reports = *Report_Query;
    // The "Pending" text alone does not decide: ReportSql also produces it for an existing report
    // whose own STATUS is null while its request has status 0. Requiring a null REPORTNUM keeps
    // such a row on the report statement, and a REQUESTNUM must be there for the request statement
    // to match.
    if (!reports.IsEmpty()) {
        // A request still waiting for its report is deleted by itself.
        const bool pending = reports.FieldByName("RSTATUS").AsString() == "Pending" &&
                             reports.FieldByName("REPORTNUM").IsNull() && !reports.FieldByName("REQUESTNUM").IsNull();
        // Statement and prompt are both set in either case, since an earlier click may have left
        // those of the other kind in the query.
        reports.DeleteSQL = pending ? kDeleteRequestSql : kDeleteReportSql;
        reports.DeletePrompt = pending ? clyrdb::DeletePendingRequestPrompt : kDeleteReportPrompt;
    }
    DeleteCurrentRow(reports, true);
    if (Report_Grid) {
        Report_Grid->setFocus();
    }
}

void TTraceSelectForm::Analysis_GridTitleEdited(const std::string& title) {
    IBO::TIB_Query& summaries = *Analysis_Query;
    // A negative row number means there is no current summary to rename.
    if (summaries.RowNum() < 0 || title.empty()) {
        return; // the title is required
    }
    try {
        // Edit, change and Post belong together: Post writes the title through EditSQL.
        summaries.Edit();
        summaries.SetFieldValue("ANALYSISTITLE", IBO::TIB_Value::Text(title));
        summaries.Post();
    } catch (const IBPP::Exception&) {
        // Gives up the pending edit, so the row does not stay in edit mode with a title the
        // database did not accept.
        summaries.Cancel();
    }
}

void TTraceSelectForm::OpenAnalysisCheckBoxClick() {
    // Takes effect at the click, not at OK, so a caller reading OpenSummary after Cancel also sees
    // the changed tick.
    OpenSummary = OpenAnalysisCheckBox->isChecked();
}

void TTraceSelectForm::OpenReportCheckBoxClick() { OpenReport = OpenReportCheckBox->isChecked(); }

void TTraceSelectForm::FormKeyDown(int key) {
    // Leaves like the Cancel button, without collecting a selection.
    if (key == kEscape) {
        EndModal(mrCancel);
    }
}

void TTraceSelectForm::FormClose() {
    // Reached both from the dialog's finished signal and from the destructor; the flag lets only
    // the first call through. It is set before the work starts, so a failure while closing does
    // not lead to a second attempt.
    if (Closed) {
        return;
    }
    Closed = true;
    try {
        // The detail queries close before the master they depend on. An exception skips the closes
        // that remain, but the disconnect after the block still runs.
        Report_Query->Close();
        Analysis_Query->Close();
        Trace_Query->Close();
    } catch (const IBPP::Exception&) {
    }
    DisconnectForm(DB);
}

void TTraceSelectForm::LoadColumnWidths() {
    const RegistryKey key =
        RegistryKey::Open(::RegistryRoot, ::RegistryRootKey + WidthKey, false);
    // Without a stored key, as before the first save, the default widths stay.
    if (!key.IsOpen()) {
        return;
    }
    // Taken by reference because the entry itself is rewritten: a stored 120 turns "DATAEGN=37"
    // into "DATAEGN=120".
    for (std::string& entry : Trace_Query->FieldsDisplayWidth) {
        std::string name;
        int width = 0;
        if (!SplitWidth(entry, name, width)) {
            continue;
        }
        const std::optional<int> stored = key.ReadInteger(name.c_str());
        // A missing, zero or negative value leaves the default, so a stored number cannot make a
        // column vanish.
        if (stored && *stored > 0) {
            entry = name + "=" + std::to_string(*stored);
        }
    }
}

void TTraceSelectForm::SaveColumnWidths() {
    // The old key is deleted with its contents before it is created again, so values for columns
    // no longer in the list do not linger.
    const std::string path = ::RegistryRootKey + WidthKey;
    ::RegDeleteTree(::RegistryRoot, path.c_str());
    const RegistryKey key = RegistryKey::Create(::RegistryRoot, path);
    if (!key.IsOpen()) {
        return;
    }
    for (const std::string& entry : Trace_Query->FieldsDisplayWidth) {
        std::string name;
        int width = 0;
        // Entries that cannot be split are skipped. A width of 0 would be written, but
        // LoadColumnWidths ignores it and falls back to the default.
        if (SplitWidth(entry, name, width)) {
            key.WriteInteger(name.c_str(), width);
        }
    }
}

} // namespace calyra
