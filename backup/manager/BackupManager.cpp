/*
 * Turns a parsed request into registry values and steps on a systemd unit. RunBackupManager parses
 * the arguments and builds the control object, and RunManagerJob picks the path: removal alone for
 * mode 1, otherwise schedule, file ownership and then service. The steps reach the service through
 * the BackupServiceControl interface, whose systemd version runs child processes and reads exit
 * code 0 as success. The schedule has to be written before ApplyService, because that is where the
 * service is started again.
 */
#include "backup/manager/BackupManager.h"

#include "app/patients/RegistryKey.h"
#include "backup/MachineSettings.h"
#include "backup/RunProgram.h"
#include "backup/shared/BackupSchedule.h"
#include "backup/service/SystemdUnit.h"
#include "shared/RegistryPaths.h"

#include <filesystem>
#include <iostream>
#include <iterator>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace calyrabackup {

namespace {

constexpr const char* kUsage =
    "Usage: CalyraBackupManager 1\n"
    "       CalyraBackupManager 2 <active> <day 1-8> <hour 0-23> <minute 0-59> "
    "<backups kept 0-99, 0 keeps all> <database file> <backup folder>";

// With `noBlock`, systemctl queues the job and returns, so true then means that the request was
// accepted, not that the unit reached its new state.
bool Systemctl(const char* command, bool noBlock = false) {
    std::vector<std::string> args{"systemctl", command};
    if (noBlock)
        args.push_back("--no-block");
    args.push_back(kUnitName);
    return RunProgram(std::move(args)) == 0;
}

} // namespace

SystemdServiceControl::SystemdServiceControl(std::string serviceProgram)
    : serviceProgram_(std::move(serviceProgram)) {}

bool SystemdServiceControl::Installed() {
    // With an error code passed in, a failed check doesn't throw; it gives false and so counts as
    // not installed.
    std::error_code code;
    return fs::exists(fs::path(kUnitFolder) / kUnitName, code);
}

bool SystemdServiceControl::Running() {
    // is-active exits with 0 for an active unit. Another code, or the -1 of RunProgram when
    // systemctl can't be started, reads as not running.
    return RunProgram({"systemctl", "is-active", "--quiet", kUnitName}) == 0;
}

bool SystemdServiceControl::Stop() {
    return Systemctl("stop");
}

bool SystemdServiceControl::Start() {
    return Systemctl("start", true);
}

bool SystemdServiceControl::Install() {
    return RunProgram({serviceProgram_, "--install", "--silent"}) == 0;
}

bool SystemdServiceControl::Uninstall() {
    return RunProgram({serviceProgram_, "--uninstall", "--silent"}) == 0;
}

// A service that isn't installed counts as success, so running mode 1 twice gives ExitDone both
// times. A failed stop returns before Uninstall, which leaves the service installed.
bool RemoveService(BackupServiceControl& service, std::ostream& messages) {
    if (!service.Installed())
        return true;
    if (service.Running()) {
        messages << "Waiting for the backup service..." << std::endl;
        if (!service.Stop()) {
            messages << "Can't stop service" << std::endl;
            return false;
        }
    }
    if (!service.Uninstall()) {
        messages << "Can't remove service" << std::endl;
        return false;
    }
    return true;
}

// Brings the service to the wanted state from whatever state it is in. For example, active with a
// running service gives Stop and Start without Install; active with none installed gives Install
// and Start; inactive with none installed changes nothing and returns true.
bool ApplyService(bool active, BackupServiceControl& service, std::ostream& messages) {
    const bool installed = service.Installed();
    // The stop is needed even when the service is to run again: systemctl start leaves an active
    // unit as it is, so the old process would just go on.
    if (installed && service.Running()) {
        messages << "Waiting for the service..." << std::endl;
        if (!service.Stop()) {
            messages << "Can't stop service" << std::endl;
            return false;
        }
    }
    if (!active) {
        if (installed && !service.Uninstall()) {
            messages << "Can't remove service" << std::endl;
            return false;
        }
        return true;
    }
    if (!installed && !service.Install()) {
        messages << "Can't install service" << std::endl;
        return false;
    }
    if (!service.Start()) {
        messages << "Can't start service" << std::endl;
        return false;
    }
    return true;
}

bool WriteBackupSchedule(const ManagerRequest& request) {
    win::RegistryBatch batch(HKEY_LOCAL_MACHINE);
    const calyra::RegistryKey key =
        calyra::RegistryKey::Create(HKEY_LOCAL_MACHINE, RegistryRootKey + AutoBackupDatabaseSubKey);
    if (!key.IsOpen())
        return false;
    // The chain ends at the first write that fails. The values written before it are then given up
    // with the batch instead of being committed as a partly new schedule.
    const bool written = key.WriteInteger("Active", request.active ? 1 : 0) == ERROR_SUCCESS &&
                         key.WriteInteger("Day", request.day) == ERROR_SUCCESS &&
                         key.WriteInteger("Hour", request.hour) == ERROR_SUCCESS &&
                         key.WriteInteger("Minute", request.minute) == ERROR_SUCCESS &&
                         key.WriteInteger("MaxAutobackups", request.maxAutobackups) == ERROR_SUCCESS &&
                         key.WriteString("Database", request.database) == ERROR_SUCCESS &&
                         key.WriteString("Databasepath", request.folder) == ERROR_SUCCESS;
    if (!written) {
        batch.Abandon();
        return false;
    }
    return batch.Commit();
}

int RunManagerJob(const ManagerRequest& request, BackupServiceControl& service,
                  std::ostream& messages) {
    // Mode 1 leaves the stored schedule and the ownership of its files untouched.
    if (request.mode == 1) {
        if (!RemoveService(service, messages))
            return ExitServiceFailed;
        messages << "Done" << std::endl;
        return ExitDone;
    }
    // The service steps run also when the schedule could not be written,
    // so that an inactive schedule still removes the service.
    const bool written = WriteBackupSchedule(request);
    if (!written)
        messages << "Can't write the backup schedule" << std::endl;
    // The service, which runs as its own user, goes on writing there.
    KeepMachineSettingsWithTheirOwner();
    const bool applied = ApplyService(request.active, service, messages);
    // A failed write outranks a failed service step: when both fail, the exit code is 3, not 1. It
    // is also 3 when the write failed but the service was removed or started as asked, and "Done"
    // isn't printed.
    if (!written)
        return ExitSettingsFailed;
    if (!applied)
        return ExitServiceFailed;
    messages << "Done" << std::endl;
    return ExitDone;
}

int RunBackupManager(int argc, const char* const* argv) {
    std::string error;
    const std::optional<ManagerRequest> request = ParseManagerArguments(argc, argv, error);
    if (!request) {
        std::cerr << error << "\n" << kUsage << std::endl;
        return ExitBadArguments;
    }
    // The service program lies beside the manager.
    const fs::path own = fs::path(OwnExecutable()).parent_path();
    // RunProgram looks up a bare name on PATH, so the program is named together with its folder.
    SystemdServiceControl service((own / "calyrabackup").string());
    return RunManagerJob(*request, service, std::cout);
}

} // namespace calyrabackup
