/*
 * Prints one patient's traces as a table, either under the name TraceList.pdf or to an output
 * given by the caller. PrintTraceList creates a TTraceReport, whose constructor connects and opens
 * the query. Print hands MakeReport to PrintQueryReport as a callback, which reads the rows from
 * the query while it is still open. The destructor then closes the query and the connection.
 */
#include "app/patients/TraceReport.h"

#include "app/reports/QueryReport.h"
#include "platform/win/MessageBox.h"

#include <memory>

namespace calyra {

namespace {

// The GROUP BY names every selected column, so a column added to the select list must be added
// there too or the server rejects the statement. The text has to end where an ORDER BY may follow,
// because TraceReportQueryBeforeOpen appends one.
const char* const kTraceListSql =
    "SELECT T.tracenum, T.dataegn, T.dataemg, T.datajva, T.datamast, T.datamatscan, "
    "T.datatscan, T.recorddate, T.tracecomment, P.fname, P.initial, P.lname from TRACE T inner "
    "join patient P ON P.patnum = T.patnum where P.patnum = :PATNUM GROUP BY P.FNAME, P.LNAME, "
    "P.INITIAL, T.TRACENUM, T.DATAEMG, T.DATAEGN, T.DATAJVA, T.DATAMAST, T.DATATSCAN, "
    "T.TRACECOMMENT, T.DATAMATSCAN, T.RECORDDATE";

// The T-Scan and MatScan flags (0 or 1) as a mark.
std::string FlagText(const IBO::TIB_Value& value) {
    return value.AsInteger() != 0 ? "X" : "";
}

} // namespace

// Headings and Columns match by position and repeat the same offsets and widths, so change them
// together. Each pair is a left edge and a width: JVA starts at 1.2 and ends at 1.65, just short
// of EMG at 1.7, and the comment column ends at 4.5 + 3.4 = 7.9, the width of the title.
TReportLayout TTraceReport::Layout(const std::string& patientName) {
    TReportLayout layout;
    layout.Title = {patientName, {0.0, 7.9, TReportAlign::Left}};
    layout.TitlePoints = layout.FontPoints;
    layout.TitleHeight = 0.35;
    layout.Headings = {
        {"Date Recorded", {0.0, 1.1}},
        {"JVA", {1.2, 0.45, TReportAlign::Centre}},
        {"EMG", {1.7, 0.45, TReportAlign::Centre}},
        {"EGN", {2.2, 0.45, TReportAlign::Centre}},
        {"Mast.", {2.7, 0.45, TReportAlign::Centre}},
        {"TScan", {3.2, 0.5, TReportAlign::Centre}},
        {"MatScan", {3.75, 0.65, TReportAlign::Centre}},
        {"Comment", {4.5, 3.4}},
    };
    layout.Columns = {
        {0.0, 1.1},                         // RECORDDATE
        {1.2, 0.45, TReportAlign::Centre},  // DATAJVA
        {1.7, 0.45, TReportAlign::Centre},  // DATAEMG
        {2.2, 0.45, TReportAlign::Centre},  // DATAEGN
        {2.7, 0.45, TReportAlign::Centre},  // DATAMAST
        {3.2, 0.5, TReportAlign::Centre},   // DATATSCAN
        {3.75, 0.65, TReportAlign::Centre}, // DATAMATSCAN
        {4.5, 3.4},                         // TRACECOMMENT
    };
    return layout;
}

// If connecting or opening throws, the object was never completed and ~TTraceReport does not run;
// only the members' own destructors do.
TTraceReport::TTraceReport(int patientNumber, bool ascending, const TDatabaseLogin& login)
    : PatientNumber(patientNumber), Ascending(ascending), Login(login), TraceReportQuery(DB) {
    ApplyLogin(DB, Login);
    DB.BeforeConnect = [this] { DBBeforeConnect(); };
    DB.Connect();
    // Called directly, since the statement and its parameter must be in place before Open.
    TraceReportQueryBeforeOpen();
    TraceReportQuery.Open();
}

TTraceReport::~TTraceReport() {
    try {
        // An exception leaving a destructor would end the program, so database errors stop here.
        FormClose();
    } catch (const IBPP::Exception&) {
        // A broken connection goes with the form.
    }
}

void TTraceReport::DBBeforeConnect() {
    ApplyLogin(DB, Login);
}

void TTraceReport::TraceReportQueryBeforeOpen() {
    // A sort direction cannot be bound as a parameter, so it is chosen from two fixed words, while
    // the patient number is bound.
    TraceReportQuery.SetSQL(std::string(kTraceListSql) + " order by T.RECORDDATE " +
                            (Ascending ? "ASC" : "DESC"));
    TraceReportQuery.SetParam("PATNUM", IBO::TIB_Value::Integer(PatientNumber));
}

void TTraceReport::FormClose() {
    TraceReportQuery.Close();
    DB.Disconnect();
}

TTabularReport TTraceReport::MakeReport() {
    IBO::TIB_Query& q = TraceReportQuery;
    const int rows = q.RecordCount();
    // Fields are looked up by name, so the order of the select list does not matter to the report.
    const auto field = [&q](int row, const char* name) { return q.Value(row, q.FieldIndex(name)); };

    // The name comes with every row; a patient without traces has no rows.
    std::string name;
    if (rows > 0) {
        // LNAME "Doe", FNAME "Jane" and INITIAL "Q" give "Doe, Jane Q"; without an initial the
        // trailing space is left off too. With no rows the title stays empty.
        name = field(0, "LNAME").AsString() + ", " + field(0, "FNAME").AsString();
        const std::string initial = field(0, "INITIAL").AsString();
        if (!initial.empty()) {
            name += " " + initial;
        }
    }
    TTabularReport report(Layout(name));
    for (int r = 0; r < rows; ++r) {
        // The values must follow the order of Columns in Layout. Only the last two data marks go
        // through FlagText; the other four are printed as the text the database returns.
        report.Rows.push_back({ReportDateText(field(r, "RECORDDATE")), field(r, "DATAJVA").AsString(),
                               field(r, "DATAEMG").AsString(), field(r, "DATAEGN").AsString(),
                               field(r, "DATAMAST").AsString(), FlagText(field(r, "DATATSCAN")),
                               FlagText(field(r, "DATAMATSCAN")),
                               field(r, "TRACECOMMENT").AsString()});
    }
    return report;
}

bool TTraceReport::Print() {
    return PrintQueryReport("TraceList.pdf", [this] { return MakeReport(); });
}

bool TTraceReport::Print(const TReportOutput& output) {
    return PrintQueryReport([this] { return MakeReport(); }, output);
}

namespace {

// The report of the patient, or null after "Database Connect Error".
std::unique_ptr<TTraceReport> OpenTraceReport(int patientNumber, bool ascending,
                                              const TDatabaseLogin& login) {
    try {
        return std::make_unique<TTraceReport>(patientNumber, ascending, login);
    } catch (const IBPP::Exception& e) {
        MessageBeep(MB_ICONHAND);
        MessageBox(nullptr, e.what(), "Database Connect Error", MB_OK | MB_ICONSTOP);
        return nullptr;
    }
}

} // namespace

bool PrintTraceList(int patientNumber, bool ascending, const TDatabaseLogin& login,
                    const TReportOutput& output) {
    std::unique_ptr<TTraceReport> report = OpenTraceReport(patientNumber, ascending, login);
    // False means either that the connection failed, which the user has already been told, or that
    // Print itself returned false.
    return report && report->Print(output);
}

bool PrintTraceList(int patientNumber, bool ascending, const TDatabaseLogin& login) {
    std::unique_ptr<TTraceReport> report = OpenTraceReport(patientNumber, ascending, login);
    return report && report->Print();
}

} // namespace calyra
