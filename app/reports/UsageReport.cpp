/*
 * Decides when the usage report is due, builds its text from twelve monthly counts and sends it on
 * one background thread. The stored report date drives the schedule: it moves on when a first
 * start or an unwilling user postpones the report, or after a successful send. A failed or stopped
 * run leaves the date alone, so the report stays due. The thread is held in one process-wide slot,
 * which must be emptied by stopping before another can start.
 */
#include "app/reports/UsageReport.h"

#include "app/patients/RegistryKey.h"
#include "app/reports/OnlineEndpoints.h"
#include "platform/ibpp/ibpp.h"
#include "shared/RegistryPaths.h"

#include <chrono>
#include <cstdio>
#include <exception>

namespace calyra {

const char* const kUsageReportConsentText =
    "Send a usage report every four weeks: monthly counts of recordings and patients, doctor's "
    "name, version; no patient data.";

namespace {

const char* const kSendUsageReportValue = "Send Usage Report";
const char* const kReportDateValue = "ReportDate";

const char* const kMonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string Format(const char* format, int a, int b) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// `month` must be 1 to 12, as it indexes the table directly.
std::string MonthLabel(int year, int month) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %d\t", kMonthNames[month - 1], year);
    return text;
}

std::string HeaderLine(const std::string& doctor, const std::string& today, int major, int minor) {
    const char* format =
        "Calyra usage by %s over the last 12 months (report generated on %s with version %d.%d)\n";
    // The first call only measures, so a doctor's name of any length fits. The buffer has one more
    // character for the terminating zero, which is dropped again at the end.
    const int size = std::snprintf(nullptr, 0, format, doctor.c_str(), today.c_str(), major, minor);
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, doctor.c_str(), today.c_str(), major, minor);
    text.pop_back();
    return text;
}

bool WriteReportDate(int day) {
    return RegistryKey::Create(RegistryRoot, online::UpdatesKey()).WriteInteger(kReportDateValue, day) == ERROR_SUCCESS;
}

// No lock guards this slot, so starting, stopping and asking for the thread belong on one thread.
std::unique_ptr<TUsageReportThread>& ProcessThread() {
    static std::unique_ptr<TUsageReportThread> thread;
    return thread;
}

} // namespace

// A missing key or value reads as false: without a stored consent nothing counts as agreed.
bool ReadSendUsageReport() {
    const RegistryKey key = RegistryKey::Open(RegistryRoot, online::UpdatesKey(), false);
    return key.IsOpen() && key.ReadInteger(kSendUsageReportValue).value_or(0) != 0;
}

bool WriteSendUsageReport(bool send) {
    return RegistryKey::Create(RegistryRoot, online::UpdatesKey()).WriteInteger(kSendUsageReportValue, send ? 1 : 0) ==
           ERROR_SUCCESS;
}

TUsageReportDecision DecideUsageReport(std::optional<int> reportDate, int today, bool willing) {
    TUsageReportDecision decision;
    if (!reportDate) {
        // A first start only schedules the first report.
        decision.NextDate = today + kUsageReportInterval;
    } else if (today > *reportDate) {
        if (willing) {
            // The date moves on once the report has gone (the thread writes it).
            decision.Send = true;
        } else {
            decision.NextDate = today + kUsageReportInterval;
        }
    }
    return decision;
}

int DaysInMonth(int year, int month) {
    const std::chrono::year_month_day_last end{std::chrono::year{year} /
                                               std::chrono::month{static_cast<unsigned>(month)} /
                                               std::chrono::last};
    return static_cast<int>(static_cast<unsigned>(end.day()));
}

std::string UsageReportText(const std::string& doctorName, const std::string& today, int versionMajor,
                            int versionMinor, int year, int month, const TMonthCounter& count) {
    std::string text = HeaderLine(doctorName, today, versionMajor, versionMinor);
    // Starts one year back and steps forward before each use, so the twelve months end with the
    // given one. For March 2024 the first is APR 2023, the year changes after DEC 2023, and the
    // last is MAR 2024.
    int y = year - 1;
    int m = month;
    for (int i = 0; i < 12; ++i) {
        if (m == 12) {
            m = 1;
            ++y;
        } else {
            ++m;
        }
        text += MonthLabel(y, m);
        const UsageCounts counts = count(TCalendarDay{y, m, 1}, TCalendarDay{y, m, DaysInMonth(y, m)});
        text += Format("%d recordings on %d patients\n", counts.recordings, counts.patients);
        // Recordings that match no kind leave this line empty apart from its line break.
        if (counts.recordings > 0) {
            text += RecordingKindsText(counts) + "\n";
        }
    }
    return text;
}

bool SendUsageReport(const TUsageReportJob& job, const std::atomic<bool>& stop) {
    if (!job.Database || !job.DatabaseLock || !job.Send || !job.Account.IsSetUp()) {
        return false;
    }
    std::string text;
    try {
        // The lock covers reading the database pointer and all the counting, then is released
        // before sending, so a slow connection does not block other users of the database.
        std::lock_guard<std::mutex> lock(*job.DatabaseLock);
        FirebirdDatabase* database = *job.Database;
        if (!database) {
            return false;
        }
        text = UsageReportText(job.DoctorName, job.Today, job.VersionMajor, job.VersionMinor, job.Year,
                               job.Month, [database](const TCalendarDay& first, const TCalendarDay& last) {
                                   UsageCounts counts;
                                   CountRecordings(*database, first, last, counts);
                                   return counts;
                               });
    } catch (const std::exception&) {
        // The database failed: nothing is sent, and the report stays due.
        return false;
    }
    // `stop` is tested before and after sending. A stop seen afterwards also leaves the date
    // unwritten, so the report stays due.
    if (stop.load() || !job.Send(job.Account, text, job.DoctorName, stop) || stop.load()) {
        return false;
    }
    return WriteReportDate(job.TodayNumber + kUsageReportInterval);
}

TUsageReportThread::TUsageReportThread(TUsageReportJob job) : job_(std::move(job)) {}

TUsageReportThread::~TUsageReportThread() { Stop(); }

void TUsageReportThread::Start() {
    // A thread that has ended stays joinable until Stop joins it, so a second Start does not run
    // the job again.
    if (thread_.joinable()) {
        return;
    }
    thread_ = std::thread([this] {
        // The result is stored before the end is signalled. The lambda uses this object, which the
        // destructor keeps alive by joining first.
        succeeded_ = SendUsageReport(job_, stop_);
        finished_ = true;
    });
}

// Counting does not look at `stop_`, so this may wait until it is finished. Do not call it while
// holding the job's database lock: the thread may be waiting for that lock and the join would
// never return.
void TUsageReportThread::Stop() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

void StartUsageReportThread(TUsageReportJob job) {
    std::unique_ptr<TUsageReportThread>& thread = ProcessThread();
    if (thread) {
        // A thread that has already finished still fills the slot, so a later job is dropped until
        // StopUsageReportThread has run.
        return;
    }
    thread = std::make_unique<TUsageReportThread>(std::move(job));
    thread->Start();
}

void StopUsageReportThread() {
    std::unique_ptr<TUsageReportThread>& thread = ProcessThread();
    if (thread) {
        thread->Stop();
        thread.reset();
    }
}

TUsageReportThread* CurrentUsageReportThread() { return ProcessThread().get(); }

} // namespace calyra
