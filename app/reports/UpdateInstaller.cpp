// The program update's installer.

#include "app/reports/UpdateInstaller.h"

#include "app/reports/UpdateManifest.h"
#include "platform/win/TempFile.h"

#include <QProcess>
#include <QStringList>

#include <climits>
#include <mutex>
#include <unistd.h>

namespace calyra::updates {

namespace {

// Builds the command that runs the update helper and starts it on a verified update.
// StartInstaller hashes the package again, takes the command from InstallerCommand, appends the
// three file paths and launches the result detached. The replacement command is shared state, so
// it is read and written only under CommandLock.
std::mutex CommandLock;
std::vector<std::string> CommandOverride;

// The folder of the running program, with a trailing '/'.
std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return "/usr/bin/";
    }
    // readlink writes no terminating zero, so the string is built from the returned length.
    // Cutting behind the last '/' then turns "/opt/calyra/bin/app" into "/opt/calyra/bin/".
    const std::string exe(path, static_cast<std::size_t>(length));
    return exe.substr(0, exe.rfind('/') + 1);
}

} // namespace

std::vector<std::string> InstallerCommand() {
    const std::lock_guard<std::mutex> lock(CommandLock);
    if (!CommandOverride.empty()) {
        return CommandOverride;
    }
    return {"/usr/bin/pkexec", ProgramFolder() + "calyra-install-update"};
}

void SetInstallerCommand(std::vector<std::string> command) {
    const std::lock_guard<std::mutex> lock(CommandLock);
    CommandOverride = std::move(command);
}

bool StartInstaller(const TVerifiedUpdate& update, std::string& error) {
    if (!update.Present() || update.Sha256.empty() || FileSha256(update.Package) != update.Sha256) {
        error = "The downloaded update has changed since it was verified; it was not installed.";
        return false;
    }
    const std::vector<std::string> command = InstallerCommand();
    QStringList arguments;
    // Entry 0 is the program to run and is passed separately, so the arguments start at 1.
    // InstallerCommand gives back no empty list, which keeps command.front() valid.
    for (std::size_t i = 1; i < command.size(); ++i) {
        arguments << QString::fromStdString(command[i]);
    }
    arguments << QString::fromStdString(update.Manifest) << QString::fromStdString(update.Signature)
              << QString::fromStdString(update.Package);
    if (!QProcess::startDetached(QString::fromStdString(command.front()), arguments)) {
        error = "The update installer " + command.front() + " could not be started.";
        return false;
    }
    // The installer reads the files after the program may have ended.
    for (const std::string* file : {&update.Manifest, &update.Signature, &update.Package}) {
        win::KeepAtExit(*file);
    }
    return true;
}

} // namespace calyra::updates
