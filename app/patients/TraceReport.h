#pragma once

// The printed trace list of one patient (the trace selection's Print
// button): the patient's name ("LNAME, FNAME INITIAL"), the headings "Date
// Recorded", "JVA", "EMG", "EGN", "Mast.", "TScan", "MatScan", "Comment"
// on every page, and one line per trace, sorted by recording date, oldest
// first when ascending.

#include "app/patients/DatabaseLogin.h"
#include "app/reports/TabularReport.h"
#include "platform/ibo/IB_Connection.h"
#include "platform/ibo/IB_Query.h"

namespace calyra {

class TTraceReport {
public:
    // Connects and opens the query; a database failure leaves the
    // constructor as IBPP::Exception.
    TTraceReport(int patientNumber, bool ascending, const TDatabaseLogin& login);
    ~TTraceReport();
    TTraceReport(const TTraceReport&) = delete;
    TTraceReport& operator=(const TTraceReport&) = delete;

    TTabularReport MakeReport();
    // Asks where the report goes (printer or PDF file) and produces it
    // there; false when the user cancels or printing fails.
    bool Print();
    // Produces the report on `output`; a failure is shown in a box titled
    // "Print Error" and returns false.
    bool Print(const TReportOutput& output);
    void FormClose();

    void DBBeforeConnect();
    void TraceReportQueryBeforeOpen();

    static TReportLayout Layout(const std::string& patientName);

    int PatientNumber = 0;
    bool Ascending = true;
    TDatabaseLogin Login;

    IBO::TIB_Connection DB;
    IBO::TIB_Query TraceReportQuery;
};

// Prints the trace list of patient `patientNumber` (ascending: oldest
// first) on `output`, for the trace selection's Print button. A database
// failure is shown under "Database Connect Error", a printing failure
// under "Print Error"; false then.
bool PrintTraceList(int patientNumber, bool ascending, const TDatabaseLogin& login,
                    const TReportOutput& output);
// The same, asking the user first where the report goes.
bool PrintTraceList(int patientNumber, bool ascending, const TDatabaseLogin& login);

} // namespace calyra
