/*
 * Builds the plain text of a database report and opens it as a report document. ShowDatabaseReport
 * packs its arguments into a request and BuildDatabaseReport turns that into text: the lists come
 * ready-made from FirebirdDatabase, the totals from queries run here in one read transaction.
 * Heading and body are kept in separate strings until the end, because an empty body is what makes
 * the report say "No data.".
 */
#include "app/reports/DatabaseReport.h"

#include "app/reports/ReportDocument.h"
#include "app/shell/CALYRAApp.h"
#include "database/FirebirdDatabase.h"
#include "docview/DisplaySettings.h"
#include "platform/ibpp/ibpp.h"
#include "platform/owl/DocView.h"
#include "platform/win/DateFormat.h"

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

const char* const kReportTitle = "Database Report";

// The buffer takes 63 characters and the terminator, and snprintf cuts what is longer, so formats
// passed here must stay short.
std::string Format(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Format(const char* format, const std::string& a) {
    // The first snprintf only measures; its result leaves out the terminator, hence the + 1. The
    // second call writes that NUL into the string and pop_back drops it: 10 characters of text
    // need a string of 11, which ends as 10.
    std::string text(std::snprintf(nullptr, 0, format, a.c_str()) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, a.c_str());
    text.pop_back();
    return text;
}

std::string Format(const char* format, const std::string& a, const std::string& b) {
    std::string text(std::snprintf(nullptr, 0, format, a.c_str(), b.c_str()) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, a.c_str(), b.c_str());
    text.pop_back();
    return text;
}

// Flags 0 and no format string select the user's short date format. A day that cannot be formatted
// gives an empty string, so callers need no check of their own.
std::string ShortDate(const SYSTEMTIME& day) {
    char text[80] = {};
    return GetDateFormat(LOCALE_USER_DEFAULT, 0, &day, nullptr, text, sizeof text) > 0 ? text : "";
}

// Compares the calendar day only: 08:00 and 17:00 on one date are the same day.
bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// A day for the lists: its year, month and day only.
SYSTEMTIME DayOf(const SYSTEMTIME& when) {
    // Starts all zero, so the time fields and wDayOfWeek stay 0 whatever time the request carried.
    SYSTEMTIME day{};
    day.wYear = when.wYear;
    day.wMonth = when.wMonth;
    day.wDay = when.wDay;
    return day;
}

// A single-number query's value, when it returned a row.
void CountInto(IBPP::Database& db, IBPP::Transaction& tr, const char* sql, int& value) {
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute(sql);
    // Without a row `value` keeps what it had, here what the reset in CountDatabaseTotals left.
    if (st->Fetch()) {
        int32_t count = 0;
        st->Get(1, count);
        value = count;
    }
}

// `body` doubles as a signal to BuildDatabaseReport. With recordings it becomes a blank line, so
// "No data." is not added; without them it stays empty and "No data." follows the two
// zero-recording lines. Summaries and images are mentioned only when there are recordings.
std::string TotalsText(const UsageCounts& c, std::string& body) {
    std::string text = Format("Patients: %d\r\n", c.patients) + Format("Recordings: %d\r\n", c.recordings);
    if (c.recordings > 0) {
        text += RecordingKindsText(c);
        if (c.summaries > 0) {
            text += Format("\r\nSummaries: %d  ", c.summaries);
        }
        if (c.images > 0) {
            text += Format("\r\nImages: %d  ", c.images);
        }
        text += "\r\n";
        body = "\r\n";
    }
    return text;
}

} // namespace

bool CountDatabaseTotals(FirebirdDatabase& database, UsageCounts& counts) {
    counts = UsageCounts{};
    IBPP::Database db = database.GetDatabase();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute("SELECT dataegn, dataemg, datajva, datamast, datamatscan, datatscan from TRACE ");
    CountFetchedKinds(st, counts);
    // Counts the patients that have at least one recording, each once: three recordings of one
    // patient add 1.
    CountInto(db, tr, "select count(distinct PATNUM) from TRACE ", counts.patients);
    CountInto(db, tr, "select count(ALL ANALYSISNUM) from ANALYSIS", counts.summaries);
    CountInto(db, tr, "select count(ALL IMAGENUM) from IMAGE", counts.images);
    tr->Commit();
    return true;
}

bool CountDatabaseTotals(CALYRAApp& app, UsageCounts& counts) {
    // Without an open database the result is false and `counts` is left untouched.
    return app.Database && CountDatabaseTotals(*app.Database, counts);
}

std::string BuildDatabaseReport(FirebirdDatabase& database, const std::string& databaseName,
                                const TDatabaseReportRequest& request, const std::string& today) {
    std::string text =
        Format("Database report for %s \r\nReport generated on %s\r\n\r\n", databaseName, today);
    std::string body;
    bool noData = false;
    // 0 stands for no particular patient and selects the lists over all patients below.
    int patientNumber = 0;
    if (!request.PatientId.empty()) {
        std::unique_ptr<PatientRecord> patient(database.FindPatientById(request.PatientId.c_str()));
        if (patient) {
            patientNumber = patient->PatNum;
            text += "Patient Name: " + patient->LastName + ", " + patient->FirstName + " " +
                    patient->Initial + "\r\n\r\n";
        } else {
            // An unknown id leaves patientNumber at 0, so the switch fetches the list for all
            // patients. This flag keeps that list out of the report and puts "No data." in its
            // place.
            noData = true;
        }
    }
    SYSTEMTIME from = DayOf(request.From);
    SYSTEMTIME to = DayOf(request.To);
    // At most one of oneDay and range holds. 3 May to 3 May is oneDay, and the lists get `from`
    // with a null `to`; 3 May to 5 May is range, and they get both; without UseDates both pointers
    // are null.
    const bool oneDay = request.UseDates && SameDay(from, to);
    const bool range = request.UseDates && !oneDay;
    const std::string fromText = ShortDate(from);
    const std::string toText = ShortDate(to);
    const bool forPatient = patientNumber != 0;

    switch (request.Kind) {
    case kTraceReport:
        if (oneDay) {
            text += Format("Traces recorded on %s\r\n\r\n", fromText);
        } else if (range) {
            text += Format("Traces recorded from %s to %s\r\n\r\n", fromText, toText);
        }
        if (forPatient) {
            body = database.GetTraceList(patientNumber, request.UseDates ? &from : nullptr,
                                         range ? &to : nullptr, request.KindFilter);
            // One patient's list has no name column, since the heading already carries the name.
            text += "Number\tDate Recorded\tType\t\t\tComment\r\n";
        } else {
            body = database.GetTraceList(request.UseDates ? &from : nullptr, range ? &to : nullptr,
                                         request.KindFilter, true);
            text += "Number\tName\t\t\tDate Recorded\tType\t\t\tComment\r\n";
        }
        break;
    case kSummaryReport:
        if (oneDay) {
            text += Format("Summaries saved on %s\r\n\r\n", fromText);
        } else if (range) {
            text += Format("Summaries saved from %s to %s\r\n\r\n", fromText, toText);
        }
        if (forPatient) {
            // A single day lists the summaries of every kind.
            body = database.GetSummaryList(patientNumber, request.UseDates ? &from : nullptr,
                                           range ? &to : nullptr, oneDay ? 0 : request.KindFilter);
            text += "Number\tDate Saved\tType\t\t\tTitle\r\n";
        } else {
            body = database.GetSummaryList(request.UseDates ? &from : nullptr,
                                           range ? &to : nullptr, request.KindFilter, true);
            // With dates, the heading above has already said which summaries are listed.
            if (!request.UseDates) {
                text += "Saved summaries\r\n\r\n";
            }
            text += "Number\tName\t\t\tDate Saved\tType\t\t\tTitle\r\n";
        }
        break;
    case kTotalsReport: {
        UsageCounts counts;
        CountDatabaseTotals(database, counts);
        text += TotalsText(counts, body);
        break;
    }
    default:
        break;
    }
    if (!noData && !body.empty()) {
        text += body;
    } else {
        text += "\n\rNo data.\r\n";
    }
    return text;
}

void CALYRAApp::ShowDatabaseReport(int kind, const std::string& patientId, int kindFilter,
                                   bool useDates, const SYSTEMTIME& from, const SYSTEMTIME& to) {
    if (!Database) {
        return;
    }
    Hourglass(true);
    TDatabaseReportRequest request;
    request.Kind = kind;
    request.PatientId = patientId;
    request.KindFilter = kindFilter;
    request.UseDates = useDates;
    request.From = from;
    request.To = to;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SYSTEMTIME today{};
    // tm_year counts from 1900 and tm_mon from 0, while SYSTEMTIME wants the full year and months
    // from 1: 124 and 0 become 2024 and 1.
    today.wYear = static_cast<WORD>(local.tm_year + 1900);
    today.wMonth = static_cast<WORD>(local.tm_mon + 1);
    today.wDay = static_cast<WORD>(local.tm_mday);
    const std::string databaseName =
        DatabaseType == 1 && !ServerDatabase.empty() ? ServerDatabase : DatabasePath;
    std::string text;
    try {
        text = BuildDatabaseReport(*Database, databaseName, request, ShortDate(today));
    } catch (...) {
        // The hourglass must be taken back on this way out too; the exception then goes on to the
        // caller.
        Hourglass(false);
        throw;
    }
    OWL::TDocManager* manager = GetDocManager();
    OWL::TDocTemplate* tpl =
        GetClyDocManager() ? GetClyDocManager()->MatchKey("REPORT") : nullptr;
    if (manager && tpl) {
        auto* doc = new TReportDocument(nullptr);
        // Text, title and template are set before CreateView, so the view is made on a complete
        // document.
        doc->SetText(text);
        doc->SetTitle(kReportTitle);
        doc->SetTemplate(tpl);
        if (OWL::TView* view = manager->CreateView(*doc, tpl)) {
            view->SetDocTitle(kReportTitle, 0);
        }
    }
    Hourglass(false);
}
