/*
 * Prints the patient list over a connection of its own. The constructor applies the login,
 * prepares the shared list query, connects, sets the filter and the order, and opens. Both forms
 * of Run pass MakeReport as a callback, which copies the open query's rows into a tabular report.
 * Closing the query and disconnecting is left to FormClose, which the destructor calls too.
 */
#include "app/patients/PatientReport.h"

#include "app/patients/PatientListQuery.h"
#include "app/reports/QueryReport.h"

#include <utility>

namespace calyra {

TReportLayout TPatientReport::Layout(const std::string& userColumnLabel) {
    TReportLayout layout;
    layout.Title = {"Calyra Patient List", {2.0, 4.2, TReportAlign::Centre}};
    layout.TitlePoints = 18.0;
    layout.HeadingLineLength = 8.1;
    // Six headings serve eight columns, because "Name" stands over the last name, first name and
    // initial. A change to Columns needs the same change in the order of values in MakeReport.
    layout.Headings = {
        {"Name", {0.1, 0.55, TReportAlign::Centre}},
        {"Gender", {2.891, 0.55}},
        {"Date of Birth", {3.462, 1.0}},
        {"Patient ID", {4.504, 1.1}},
        {"Last Appt.", {5.9, 0.8}},
        {userColumnLabel, {6.8, 1.1}},
    };
    layout.Columns = {
        {0.0, 1.25},   // LNAME
        {1.451, 0.77}, // FNAME
        {2.32, 0.7},   // INITIAL
        {3.091, 0.35}, // GENDER
        {3.462, 1.0},  // BIRTHDATE
        {4.504, 1.1},  // PATIENTID
        {5.8, 0.7},    // LASTDATE
        {6.6, 1.2},    // PATUSERDEFINED
    };
    return layout;
}

TPatientReport::TPatientReport(const TDatabaseLogin& login, int orderingItem, bool showInactive,
                               std::string userColumnLabel)
    : Login(login), ShowInactive(showInactive), OrderingItem(orderingItem),
      UserColumnLabel(std::move(userColumnLabel)), PatientReportQuery(PatDBConnection) {
    ApplyLogin(PatDBConnection, Login);
    PatDBConnection.BeforeConnect = [this] { PatDBConnectionBeforeConnect(); };
    SetUpPatientListQuery(PatientReportQuery);
    PatDBConnection.Connect();
    // Has to run before Open: it replaces the filter value 0 left by SetUpPatientListQuery and
    // sets the order. If Connect or Open throws, the destructor doesn't run; the members are
    // destroyed in reverse order, the query before its connection.
    PatientReportQueryBeforeOpen();
    PatientReportQuery.Open();
}

TPatientReport::~TPatientReport() {
    try {
        FormClose();
    } catch (const IBPP::Exception&) {
        // A broken connection goes with the form.
    }
}

void TPatientReport::PatDBConnectionBeforeConnect() {
    ApplyLogin(PatDBConnection, Login);
}

void TPatientReport::PatientReportQueryBeforeOpen() {
    SetShowInactive(PatientReportQuery, ShowInactive);
    PatientReportQuery.SetOrderingItemNo(OrderingItem);
}

void TPatientReport::FormClose() {
    PatientReportQuery.Close();
    PatDBConnection.Disconnect();
}

TTabularReport TPatientReport::MakeReport() {
    TTabularReport report(Layout(UserColumnLabel));
    IBO::TIB_Query& q = PatientReportQuery;
    const int rows = q.RecordCount();
    // The column numbers are looked up by name once, so the loop doesn't depend on the order of
    // the select list.
    const auto column = [&q](const char* name) { return q.FieldIndex(name); };
    const int lname = column("LNAME");
    const int fname = column("FNAME");
    const int initial = column("INITIAL");
    const int gender = column("GENDER");
    const int birth = column("BIRTHDATE");
    const int id = column("PATIENTID");
    const int last = column("LASTDATE");
    const int user = column("PATUSERDEFINED");
    for (int r = 0; r < rows; ++r) {
        // Eight values in the order of Layout's Columns; the two dates go through ReportDateText.
        report.Rows.push_back({q.Value(r, lname).AsString(), q.Value(r, fname).AsString(),
                               q.Value(r, initial).AsString(), q.Value(r, gender).AsString(),
                               ReportDateText(q.Value(r, birth)), q.Value(r, id).AsString(),
                               ReportDateText(q.Value(r, last)), q.Value(r, user).AsString()});
    }
    return report;
}

bool TPatientReport::Run() {
    return PrintQueryReport("PatientList.pdf", [this] { return MakeReport(); });
}

bool TPatientReport::Run(const TReportOutput& output) {
    return PrintQueryReport([this] { return MakeReport(); }, output);
}

} // namespace calyra
