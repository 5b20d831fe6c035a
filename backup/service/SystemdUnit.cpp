/*
 * Installs and removes the service's unit by writing its files and running systemctl. The files
 * are in place before systemd is told to read them, and on removal the unit is stopped while its
 * file still exists. Failures that matter to the caller are logged and returned as false.
 */
#include "backup/service/SystemdUnit.h"

#include "backup/RunProgram.h"
#include "backup/service/BackupLog.h"
#include "backup/service/CalyraBackupUnit.h"
#include "platform/win/AtomicFile.h"

#include <filesystem>
#include <sstream>
#include <utility>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace calyrabackup {

namespace {

// Runs systemctl with `args`; true when it exits with 0.
bool Systemctl(std::vector<std::string> args) {
    args.insert(args.begin(), "systemctl");
    return RunProgram(std::move(args)) == 0;
}

} // namespace

std::string UnitText(const std::string& executable) {
    std::istringstream shipped(kShippedUnit);
    std::string text;
    // The whole ExecStart line is replaced, so arguments on the shipped one are not carried over.
    // Other lines pass unchanged, each ended with a line feed.
    for (std::string line; std::getline(shipped, line);)
        text += (line.rfind("ExecStart=", 0) == 0 ? "ExecStart=" + executable : line) + "\n";
    return text;
}

bool InstallUnit(const std::string& folder) {
    const fs::path file = fs::path(folder) / kUnitName;
    if (const int error = win::WriteFileAtomically(file.string(), UnitText(OwnExecutable()), 0644)) {
        Log("Could not write %s: %s", file.string().c_str(), std::generic_category().message(error).c_str());
        return false;
    }
    // systemd has to reread its units before it can enable the new one. When the reload fails,
    // enable is not tried; the written file stays. Enabling does not start the service.
    if (!Systemctl({"daemon-reload"}) || !Systemctl({"enable", kUnitName})) {
        Log("systemctl could not enable %s.", kUnitName);
        return false;
    }
    return true;
}

bool InstallTmpfiles(const std::string& file) {
    std::error_code error;
    // `error` is not read: a folder that could not be made shows as a failed write below.
    fs::create_directories(fs::path(file).parent_path(), error);
    if (const int code = win::WriteFileAtomically(file, kShippedTmpfiles, 0644)) {
        Log("Could not write %s: %s", file.c_str(), std::generic_category().message(code).c_str());
        return false;
    }
    // A failure here is only logged, because the file is already written and is applied at the
    // next boot.
    if (RunProgram({"systemd-tmpfiles", "--create", file}) != 0)
        Log("systemd-tmpfiles could not make the folders of %s now; they are made at the next start.",
            file.c_str());
    return true;
}

bool UninstallUnit(const std::string& folder) {
    // A unit that is not running or not enabled is no failure here.
    Systemctl({"disable", "--now", kUnitName});
    const fs::path file = fs::path(folder) / kUnitName;
    std::error_code error;
    // A file that is already gone sets no error, so uninstalling twice succeeds.
    fs::remove(file, error);
    if (error) {
        Log("Could not remove %s: %s", file.string().c_str(), error.message().c_str());
        return false;
    }
    Systemctl({"daemon-reload"});
    return true;
}

} // namespace calyrabackup
