#pragma once

// The printed patient list: the rows of the patient list as the user sees
// them (active patients, or all with Show All), in the grid's order, with
// the user-defined column under the user's own heading. Laid out as the
// report "PatientList": the title "Calyra Patient List", the headings on
// every page, one line per patient and the page lines.

#include "app/patients/DatabaseLogin.h"
#include "app/reports/TabularReport.h"
#include "platform/ibo/IB_Connection.h"
#include "platform/ibo/IB_Query.h"

#include <string>

namespace calyra {

class TPatientReport {
public:
    // Keeps the values, connects and opens the query; a database failure
    // leaves the constructor as IBPP::Exception.
    TPatientReport(const TDatabaseLogin& login, int orderingItem, bool showInactive,
                   std::string userColumnLabel);
    ~TPatientReport();
    TPatientReport(const TPatientReport&) = delete;
    TPatientReport& operator=(const TPatientReport&) = delete;

    // The report with the query's rows.
    TTabularReport MakeReport();
    // Asks where the report goes (printer or PDF file) and produces it
    // there; false when the user cancels or printing fails.
    bool Run();
    // Produces the report on `output`; a failure is shown in a box titled
    // "Print Error" and returns false.
    bool Run(const TReportOutput& output);
    // Closes the query and disconnects.
    void FormClose();

    void PatDBConnectionBeforeConnect();
    void PatientReportQueryBeforeOpen();

    // The page layout of "PatientList", with `userColumnLabel` as the last
    // heading.
    static TReportLayout Layout(const std::string& userColumnLabel);

    TDatabaseLogin Login;
    bool ShowInactive = false;
    int OrderingItem = 1;
    std::string UserColumnLabel;

    IBO::TIB_Connection PatDBConnection;
    IBO::TIB_Query PatientReportQuery;
};

} // namespace calyra
