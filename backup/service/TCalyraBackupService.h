#pragma once

// The backup service: starts the worker and stops it again. Systemd runs
// the program in the foreground and stops it with SIGTERM, on which the
// worker's wait ends at once.

#include "backup/service/TBackupThread.h"

#include <memory>

namespace calyrabackup {

class TCalyraBackupService {
public:
    TCalyraBackupService(const BackupClock& clock, BackupFunction backup,
                         std::chrono::milliseconds waitInterval);
    ~TCalyraBackupService();
    TCalyraBackupService(const TCalyraBackupService&) = delete;
    TCalyraBackupService& operator=(const TCalyraBackupService&) = delete;

    // Creates the worker (which reads the schedule) and starts it.
    void ServiceStart();
    // ServiceShutdown.
    void ServiceStop();
    // Ends the worker, after a backup in progress, and deletes it.
    void ServiceShutdown();

private:
    const BackupClock& clock_;
    BackupFunction backup_;
    std::chrono::milliseconds waitInterval_;
    std::unique_ptr<TBackupThread> FBackupThread;
};

// The program: "--install" / "--uninstall" (with "--silent") manage the
// systemd unit ("--install" first creates the service's user and group
// when they are missing, ServiceAccount.h); without them the service runs until SIGTERM or SIGINT and
// the result is 0. For tests only: "--clock 'yyyy-mm-dd hh:mm:ss'" fixes
// the time the worker sees and "--interval-ms N" its wait.
int RunBackupProgram(int argc, char** argv);

} // namespace calyrabackup
