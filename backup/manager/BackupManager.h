#pragma once

// CalyraBackupManager: writes the backup schedule to the machine settings
// and installs, starts, stops and removes the backup service. It runs with
// administrator rights (started through pkexec), takes its job from its
// arguments only and checks every value before it changes anything:
//
//   CalyraBackupManager 1
//       stops and removes the service.
//   CalyraBackupManager 2 <active> <day> <hour> <minute> <max> <database> <folder>
//       writes the schedule (active 0 or 1, day 1 = Sunday ... 7 =
//       Saturday or 8 = every day, hour 0-23, minute 0-59, 0-99 backups
//       kept (0 keeps all), the database file and the backup folder as full paths of an
//       existing file and folder), then stops the service and, when
//       active, installs it if needed and starts it again so that it reads
//       the new schedule; when not active, removes it.
//
// Exit codes: ExitDone, ExitServiceFailed, ExitBadArguments,
// ExitSettingsFailed.

#include "backup/manager/ManagerArguments.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace calyrabackup {

enum ManagerExit {
    ExitDone = 0,
    ExitServiceFailed = 1,  // a step of the service failed
    ExitBadArguments = 2,   // nothing was changed
    ExitSettingsFailed = 3, // the schedule could not be written
};

// The backup service as the manager drives it.
class BackupServiceControl {
public:
    virtual ~BackupServiceControl() = default;
    virtual bool Installed() = 0;
    virtual bool Running() = 0;
    // Stops the service and waits until it has stopped.
    virtual bool Stop() = 0;
    // Asks the service to start, without waiting for it to run.
    virtual bool Start() = 0;
    // Runs the service program with "--install --silent" / "--uninstall --silent".
    virtual bool Install() = 0;
    virtual bool Uninstall() = 0;
};

// Through systemctl and the service program `serviceProgram`.
class SystemdServiceControl final : public BackupServiceControl {
public:
    explicit SystemdServiceControl(std::string serviceProgram);
    bool Installed() override;
    bool Running() override;
    bool Stop() override;
    bool Start() override;
    bool Install() override;
    bool Uninstall() override;

private:
    std::string serviceProgram_;
};

// Mode 1: stops and removes the service; true when it is gone.
bool RemoveService(BackupServiceControl& service, std::ostream& messages);
// Mode 2 after the schedule was written; true when every step succeeded.
bool ApplyService(bool active, BackupServiceControl& service, std::ostream& messages);
// Writes the seven schedule values together; false when they could not be.
bool WriteBackupSchedule(const ManagerRequest& request);

// The whole job of a valid request, with its exit code.
int RunManagerJob(const ManagerRequest& request, BackupServiceControl& service,
                  std::ostream& messages);

// The program.
int RunBackupManager(int argc, const char* const* argv);

} // namespace calyrabackup
