#include "backup/manager/BackupManager.h"

#include "app/patients/RegistryKey.h"
#include "backup/MachineSettings.h"
#include "backup/RunProgram.h"
#include "backup/shared/BackupSchedule.h"
#include "platform/win/Cp1252.h"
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

// A whole decimal number within [low, high].
std::optional<int> NumberIn(const std::string& text, int low, int high) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::stoi(text);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// A file name the service and the database engine can both use: valid
// UTF-8 of characters that the program's text (code page 1252) holds.
bool IsStorableName(const std::string& name) {
    return win::Cp1252ToUtf8(win::Utf8ToCp1252(name)) == name;
}

bool Systemctl(const char* command, bool noBlock = false) {
    std::vector<std::string> args{"systemctl", command};
    if (noBlock)
        args.push_back("--no-block");
    args.push_back(kUnitName);
    return RunProgram(std::move(args)) == 0;
}

} // namespace

std::optional<ManagerRequest> ParseManagerArguments(int argc, const char* const* argv,
                                                    std::string& error) {
    ManagerRequest request;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "1") {
        request.mode = 1;
        return request;
    }
    if (mode != "2") {
        error = "The first argument must be 1 (remove) or 2 (schedule).";
        return std::nullopt;
    }
    if (argc < 9) {
        error = "Mode 2 needs seven values after the 2.";
        return std::nullopt;
    }
    request.mode = 2;
    const struct {
        const char* name;
        int low;
        int high;
        int* target;
    } numbers[] = {
        {"day", 1, 8, &request.day},
        {"hour", 0, 23, &request.hour},
        {"minute", 0, 59, &request.minute},
        {"number of backups kept", kFewestAutobackupsKept, kMostAutobackupsKept, &request.maxAutobackups},
    };
    const std::optional<int> active = NumberIn(argv[2], 0, 999999999);
    if (!active) {
        error = "The active flag must be a number.";
        return std::nullopt;
    }
    request.active = *active != 0;
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        const std::optional<int> value = NumberIn(argv[3 + i], numbers[i].low, numbers[i].high);
        if (!value) {
            error = std::string("The ") + numbers[i].name + " must be a number from " +
                    std::to_string(numbers[i].low) + " to " + std::to_string(numbers[i].high) + ".";
            return std::nullopt;
        }
        *numbers[i].target = *value;
    }
    request.database = argv[7];
    request.folder = argv[8];
    if (!IsStorableName(request.database) || !IsStorableName(request.folder)) {
        error = "The database and the backup folder must be names in UTF-8 made of characters that "
                "Calyra can store (code page 1252).";
        return std::nullopt;
    }
    std::error_code code;
    if (!fs::path(request.database).is_absolute() || !fs::is_regular_file(request.database, code)) {
        error = "The database must be the full path of an existing file.";
        return std::nullopt;
    }
    if (!fs::path(request.folder).is_absolute() || !fs::is_directory(request.folder, code)) {
        error = "The backup folder must be the full path of an existing folder.";
        return std::nullopt;
    }
    return request;
}

SystemdServiceControl::SystemdServiceControl(std::string serviceProgram)
    : serviceProgram_(std::move(serviceProgram)) {}

bool SystemdServiceControl::Installed() {
    std::error_code code;
    return fs::exists(fs::path(kUnitFolder) / kUnitName, code);
}

bool SystemdServiceControl::Running() {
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

bool ApplyService(bool active, BackupServiceControl& service, std::ostream& messages) {
    const bool installed = service.Installed();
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
    SystemdServiceControl service((own / "calyrabackup").string());
    return RunManagerJob(*request, service, std::cout);
}

} // namespace calyrabackup
