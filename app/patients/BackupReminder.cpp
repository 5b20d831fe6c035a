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
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"

#include <cmath>

using namespace calyra;

namespace {

constexpr const char* kBackupInterval = "Backup Interval";
constexpr const char* kBackupPrompt = "BackupPrompt";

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

} // namespace

void CALYRAApp::CheckBackupReminder() {
    // A network server is backed up by its administrator, the local server
    // by the backup service while that is active.
    if (DatabaseType == NetworkServerDatabase || (DatabaseType == LocalServerDatabase && AutoBackupActive)) {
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
