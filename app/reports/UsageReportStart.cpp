// The application's side of the usage report: the due check at start-up
// and the report's sending through the usage service.

#include "app/patients/RegistryKey.h"
#include "app/reports/OnlineEndpoints.h"
#include "app/reports/ReportThread.h"
#include "app/reports/UsageReport.h"
#include "app/reports/UsageServer.h"
#include "app/settings/SettingsPaths.h"
#include "app/shell/CALYRAApp.h"
#include "platform/win/DateFormat.h"
#include "platform/win/FileTime.h"
#include "shared/RegistryPaths.h"

#include <ctime>

namespace calyra {

// Fits the job's Send member, so it runs on the report thread. The stop flag is looked at once,
// before anything is built; SendMessageA takes no cancel flag, so a stop request that comes later
// does not break off the call from here.
bool SendUsageMessage(const TUsageAccount& account, const std::string& text, const std::string& doctorName,
                      const std::atomic<bool>& stop) {
    if (stop.load()) {
        return false;
    }
    online::CallError error;
    // The empty address picks the configured endpoint; null means there is no usable one.
    std::unique_ptr<usageserver::IUsageServer> server = usageserver::GetIUsageServer({}, &error);
    if (!server) {
        return false;
    }
    usageserver::TMessageStruct message;
    message.Name = account.Name;
    message.Password = account.Password;
    message.Message = text;
    message.UserName = doctorName;
    usageserver::iStatus status = usageserver::iError;
    // True needs both a completed call and iOK; status is looked at only after the call has
    // completed.
    return server->SendMessageA(message, status, error) && status == usageserver::iOK;
}

} // namespace calyra

void CALYRAApp::CheckUsageReport() {
    using namespace calyra;
    if (UsageReportChecked) {
        return;
    }
    // Set before the key is opened, so a key that cannot be opened also uses up this run's single
    // check.
    UsageReportChecked = true;
    const RegistryKey key = RegistryKey::Create(RegistryRoot, online::UpdatesKey());
    if (!key.IsOpen()) {
        return;
    }
    // The practice's report account: the name the Updates key gives, else
    // the account number the report account form keeps.
    std::string accountName = key.ReadString("Report EMailbox Name").value_or("");
    if (accountName.empty()) {
        accountName = ReportAccountCopy().Number;
    }

    TUsageReportJob job;
    job.Account = ReadUsageAccount();
    // accountName only has to be non-empty here; the job signs in with the account from
    // ReadUsageAccount.
    const bool willing = ReadSendUsageReport() && !accountName.empty() && job.Account.IsSetUp();
    const int today = TodayDayNumber();
    const TUsageReportDecision decision = DecideUsageReport(key.ReadInteger("ReportDate"), today, willing);
    // The date may have to be written even when no report is sent. It is written before the thread
    // starts, because a successful report writes the same value from that thread.
    if (decision.NextDate) {
        key.WriteInteger("ReportDate", *decision.NextDate);
    }
    if (!decision.Send) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SYSTEMTIME day{};
    // tm_year counts from 1900 and tm_mon from 0: 124 and 2 become 2024 and 3.
    day.wYear = static_cast<WORD>(local.tm_year + 1900);
    day.wMonth = static_cast<WORD>(local.tm_mon + 1);
    day.wDay = static_cast<WORD>(local.tm_mday);
    char shortDate[80] = {};
    GetDateFormat(LOCALE_USER_DEFAULT, 0, &day, nullptr, shortDate, sizeof shortDate);
    job.DoctorName = GetDoctorName();
    job.Today = shortDate;
    job.TodayNumber = today;
    job.Year = day.wYear;
    job.Month = day.wMonth;
    job.VersionMajor = ProductVersionMajor;
    job.VersionMinor = ProductVersionMinor;
    // The address of the member, not its present value: the thread sees whichever database is open
    // when it looks, so this object must outlive the thread.
    job.Database = &Database;
    job.DatabaseLock = &DatabaseLock;
    job.Send = SendUsageMessage;
    StartUsageReportThread(std::move(job));
}
