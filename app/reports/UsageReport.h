#pragma once

// The usage report: every four weeks, at start-up, the recordings of the
// last twelve months are counted by kind and sent as a short text to the
// maker's usage service from a thread of their own. Nothing is sent unless
// the user agreed to it ("Send Usage Report" under the Updates key, off
// by default); the next report falls due only once one was sent.

#include "app/reports/UsageAccount.h"
#include "app/reports/UsageCounts.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class FirebirdDatabase;

namespace calyra {

// What the update set-up dialog tells the user next to the check box that
// agrees to the usage report.
extern const char* const kUsageReportConsentText;

// "Send Usage Report" under the Updates key: whether the user agreed to
// send the usage report (false when missing or of another type).
bool ReadSendUsageReport();
// False when the value could not be written.
bool WriteSendUsageReport(bool send);

// Days between reports.
constexpr int kUsageReportInterval = 28;

// The due check on the value "ReportDate" (a day number; nothing when it is
// missing or not an integer), today's day number, and whether a report
// may be sent at all (the user agreed, and the accounts are there).
struct TUsageReportDecision {
    bool Send = false;              // start the report thread
    std::optional<int> NextDate;    // the value to write now; nothing: leave it
};
TUsageReportDecision DecideUsageReport(std::optional<int> reportDate, int today, bool willing);

// The report's text for the twelve months that end with `month` of `year`:
// `count` gives each month's counts (first to last day of the month).
using TMonthCounter = std::function<UsageCounts(const TCalendarDay& first, const TCalendarDay& last)>;
std::string UsageReportText(const std::string& doctorName, const std::string& today, int versionMajor,
                            int versionMinor, int year, int month, const TMonthCounter& count);

// The last day of a month.
int DaysInMonth(int year, int month);

// Everything one report needs, copied on the user-interface thread before
// the report thread starts.
struct TUsageReportJob {
    TUsageAccount Account;
    std::string DoctorName;
    std::string Today; // the short date of the report
    int TodayNumber = 0;
    int Year = 0;
    int Month = 0;
    int VersionMajor = 0;
    int VersionMinor = 0;
    // The database, and the lock held while the database is used.
    FirebirdDatabase* const* Database = nullptr;
    std::mutex* DatabaseLock = nullptr;
    // Sends the text; true when the service took it. Replaceable by tests.
    std::function<bool(const TUsageAccount& account, const std::string& text,
                       const std::string& doctorName, const std::atomic<bool>& stop)>
        Send;
};

// Counts, builds and sends one report. On success "ReportDate" becomes the
// day `kUsageReportInterval` days after the job's day and true is returned;
// a database failure (nothing sent), a failed sending or a stop request
// leave the date as it is.
bool SendUsageReport(const TUsageReportJob& job, const std::atomic<bool>& stop);

// Sends the report's text through the usage service (SendMessageA); true
// when the service answered iOK.
bool SendUsageMessage(const TUsageAccount& account, const std::string& text, const std::string& doctorName,
                      const std::atomic<bool>& stop);

// The usage report's thread: one report, then it ends. Stop asks it to end
// and waits for it.
class TUsageReportThread {
public:
    explicit TUsageReportThread(TUsageReportJob job);
    ~TUsageReportThread();
    TUsageReportThread(const TUsageReportThread&) = delete;
    TUsageReportThread& operator=(const TUsageReportThread&) = delete;

    void Start();
    void Stop();
    bool Finished() const { return finished_.load(); }
    bool Succeeded() const { return succeeded_.load(); }

private:
    TUsageReportJob job_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> succeeded_{false};
};

// The process-wide report thread (at most one), started and stopped on the
// user-interface thread. Start does nothing while one exists.
void StartUsageReportThread(TUsageReportJob job);
void StopUsageReportThread();
// The running (or finished, not yet stopped) thread; null when none.
TUsageReportThread* CurrentUsageReportThread();

} // namespace calyra
