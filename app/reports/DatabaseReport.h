#pragma once

// The database report: a plain-text overview of the patient database that
// opens as a report document ("REPORT" template). Three kinds: the list of
// recordings, the list of stored summaries (for one patient or all, on a
// day, over a range of days or always), and the database's totals.

#include "app/reports/UsageCounts.h"
#include "platform/win/FileTime.h"

#include <string>

class CALYRAApp;
class FirebirdDatabase;

// The totals of the whole database, in a transaction of their own; true.
// Database errors leave as IBPP::Exception.
bool CountDatabaseTotals(FirebirdDatabase& database, UsageCounts& counts);
bool CountDatabaseTotals(CALYRAApp& app, UsageCounts& counts);

enum TDatabaseReportKind { kTraceReport = 0, kSummaryReport = 1, kTotalsReport = 2 };

struct TDatabaseReportRequest {
    int Kind = kTraceReport;
    std::string PatientId; // empty: all patients
    int KindFilter = 0;    // 0: all kinds
    bool UseDates = false;
    SYSTEMTIME From{};
    SYSTEMTIME To{};
};

// The report's text for `request` on `database`, named `databaseName`
// and dated `today` (a short date). Database errors leave as
// IBPP::Exception.
std::string BuildDatabaseReport(FirebirdDatabase& database, const std::string& databaseName,
                                const TDatabaseReportRequest& request, const std::string& today);
