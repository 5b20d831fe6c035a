#include "backup/service/TCalyraBackupService.h"

#include "backup/RunProgram.h"
#include "backup/service/BackupLog.h"
#include "backup/service/ServiceAccount.h"
#include "backup/service/ServiceOptions.h"
#include "backup/service/SystemdUnit.h"

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

namespace calyrabackup {

TCalyraBackupService::TCalyraBackupService(const BackupClock& clock, BackupFunction backup,
                                           std::chrono::milliseconds waitInterval)
    : clock_(clock), backup_(std::move(backup)), waitInterval_(waitInterval) {}

TCalyraBackupService::~TCalyraBackupService() {
    ServiceShutdown();
}

void TCalyraBackupService::ServiceStart() {
    FBackupThread = std::make_unique<TBackupThread>(clock_, backup_, waitInterval_);
    FBackupThread->Start();
}

void TCalyraBackupService::ServiceStop() {
    ServiceShutdown();
}

void TCalyraBackupService::ServiceShutdown() {
    if (FBackupThread) {
        FBackupThread->Terminate();
        FBackupThread.reset();
    }
}

namespace {

// Runs the service until SIGTERM or SIGINT. The signals are blocked in
// every thread and taken here with sigwait, so no handler runs inside the
// worker.
// The unit runs the service as its own user, made here when missing, who
// is given the machine settings where it lists its backups; the lock folder
// it shares with the programs is declared to the system.
bool InstallService() {
    const ServiceAccount account = ShippedUnitAccount();
    return EnsureServiceAccount(account, geteuid() == 0, RunProgram) && HandMachineSettingsToAccount(account) &&
           InstallTmpfiles(kTmpfilesFile) && InstallUnit(kUnitFolder);
}

int RunService(const BackupClock& clock, std::chrono::milliseconds interval) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    TCalyraBackupService service(clock, BackupDatabase, interval);
    service.ServiceStart();
    Log("Started.");
    int signal = 0;
    sigwait(&stop, &signal);
    Log("Stopping.");
    service.ServiceStop();
    Log("Stopped.");
    return 0;
}

} // namespace

int RunBackupProgram(int argc, char** argv) {
    LogMessageBoxes();
    const std::optional<ServiceOptions> options = ParseOptions(argc, argv);
    if (!options) {
        Log("Usage: calyrabackup [--install | --uninstall] [--silent]");
        return 2;
    }
    if (options->install || options->uninstall) {
        // The unit runs the service as its own user, made here when missing.
        const bool done = options->install ? InstallService() : UninstallUnit(kUnitFolder);
        if (done && !options->silent)
            Log(options->install ? "The service is installed." : "The service is removed.");
        return done ? 0 : 1;
    }
    if (options->clock) {
        const FixedClock clock(*options->clock);
        return RunService(clock, options->interval);
    }
    const SystemClock clock;
    return RunService(clock, options->interval);
}

} // namespace calyrabackup
