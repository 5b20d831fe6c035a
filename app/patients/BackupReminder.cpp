// The backup reminder on closing, and the hand-over of the automatic backup
// schedule to the backup manager.

#include "app/patients/BackupManagerLaunch.h"
#include "app/patients/BackupReminderForm.h"
#include "app/patients/DatabaseConfig.h"
#include "app/patients/DatabaseLists.h"
#include "app/patients/DatabaseWizard.h"
#include "app/patients/RegistryKey.h"
#include "app/settings/SettingsPaths.h"
#include "app/shell/CALYRAApp.h"
#include "backup/shared/BackupSchedule.h"
#include "platform/ibpp/Environment.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"

#include <cmath>
#include <optional>
#include <string>

using namespace calyra;

namespace {

constexpr const char* kBackupInterval = "Backup Interval";
constexpr const char* kBackupPrompt = "BackupPrompt";
// The backup service's record of a scheduled backup it did not make.
constexpr const char* kMissedBackupDay = "MissedAutoBackupDay";
constexpr const char* kMissedBackupReason = "MissedAutoBackup";
// The day of the service's last attempt at a scheduled backup.
constexpr const char* kLastAutoBackup = "LastAutoBackup";
constexpr const char* kBackupCaption = "Database Backup";

// Days of a reminder interval: 0 daily, 2 monthly, any other value weekly.
int IntervalDays(int interval) {
    switch (interval) {
    case 0:
        return 1;
    case 2:
        return 30;
    default:
        return 7;
    }
}

// The day of the last backup: the newest of the backup list; without one,
// "BackupPrompt", written with today when it is missing, so that the
// reminder counts from the first closing without a backup.
int LastBackupDay(const RegistryKey& settings, int today) {
    const int listed = static_cast<int>(std::floor(GetLatestBackupDate()));
    if (listed != 0) {
        return listed;
    }
    if (const std::optional<int> prompt = settings.ReadInteger(kBackupPrompt)) {
        return *prompt;
    }
    settings.WriteInteger(kBackupPrompt, today);
    return today;
}

// What the user is told when the backup service recorded that the last
// scheduled automatic backup of `database` was not made (its day and why,
// see backup/service/TBackupThread.h); nothing when it was made, when the
// record is of another database, or when a backup of the user's own came
// since. A backup that waits for the database (one the service has not
// attempted) is made as soon as the database is closed on its day: only
// then is the user told so; a failed one is not tried again.
std::optional<std::string> MissedAutomaticBackupText(const std::string& database, int today) {
    const RegistryKey schedule = RegistryKey::Open(HKEY_LOCAL_MACHINE, AutoBackupKey, false);
    const int day = schedule.ReadInteger(kMissedBackupDay).value_or(0);
    const std::string scheduled = schedule.ReadString("Database").value_or("");
    if (day == 0 || (scheduled != database && !IBPP::SameDatabaseFile(scheduled, database)) ||
        static_cast<int>(std::floor(GetLatestBackupDate())) >= day) {
        return std::nullopt;
    }
    std::string text = "The last scheduled automatic backup of the database " + database +
                       " was not made: " + schedule.ReadString(kMissedBackupReason).value_or("") + ".";
    if (calyrabackup::WaitingBackupDay(day, schedule.ReadInteger(kLastAutoBackup).value_or(0)) == today) {
        text += " The backup service makes it as soon as the database is closed today.";
    }
    return text + "\n\nBack the database up now?";
}

} // namespace

void CALYRAApp::CheckBackupReminder() {
    // A network server is backed up by its administrator, the local server
    // by the backup service while that is active; when the service's last
    // scheduled backup was not made, the user is told why.
    if (DatabaseType == NetworkServerDatabase) {
        return;
    }
    if (AutoBackupActive) {
        if (const std::optional<std::string> missed = MissedAutomaticBackupText(DatabasePath, TodayDayNumber())) {
            if (MessageBox(GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr, missed->c_str(),
                           kBackupCaption, MB_YESNO | MB_ICONWARNING) == IDYES) {
                RunDatabaseWizard(dtBackup);
            }
            return;
        }
    }
    if (DatabaseType == LocalServerDatabase && AutoBackupActive) {
        return;
    }
    // Without the key nothing can be read or written: the last backup
    // counts as today and no reminder comes.
    const RegistryKey settings = RegistryKey::Open(HKEY_CURRENT_USER, DatabaseKey, true);
    const int interval = settings.ReadInteger(kBackupInterval).value_or(1);
    const int today = TodayDayNumber();
    const int days = today - LastBackupDay(settings, today);
    if (days < IntervalDays(interval)) {
        return;
    }
    TBackupReminderForm form(GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr);
    form.Interval = interval;
    form.Days = days;
    const int answer = form.ShowModal();
    if (form.Interval != interval) {
        settings.WriteInteger(kBackupInterval, form.Interval);
    }
    if (answer == IDYES) {
        RunDatabaseWizard(dtBackup);
    }
}

void CALYRAApp::ConfigureBackupService() {
    BackupSchedule schedule;
    schedule.Active = AutoBackupActive;
    schedule.Day = AutoBackupDay;
    schedule.Hour = AutoBackupHour;
    schedule.Minute = AutoBackupMinute;
    schedule.MaxAutobackups = MaxAutobackups;
    schedule.Database = DatabasePath;
    // The "Backup" folder of the data location.
    schedule.Folder = BackupLocation;
    const BackupManagerRun run =
        RunBackupManager({ExecutableFolder(), ProgramFolder}, ConfigureModeArguments(schedule));
    ShowBackupManagerRun(GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr, run, false, schedule.Active);
}
