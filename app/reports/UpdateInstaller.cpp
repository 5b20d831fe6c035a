// The program package's installer.

#include "app/reports/UpdateInstaller.h"

#include "app/reports/UpdateManifest.h"

#include <QProcess>
#include <QStringList>

#include <mutex>

namespace calyra::updates {

namespace {

std::mutex CommandLock;
std::vector<std::string> CommandOverride;

} // namespace

std::vector<std::string> InstallerCommand() {
    const std::lock_guard<std::mutex> lock(CommandLock);
    if (!CommandOverride.empty()) {
        return CommandOverride;
    }
    return {"/usr/bin/pkexec", "/usr/bin/dpkg", "-i"};
}

void SetInstallerCommand(std::vector<std::string> command) {
    const std::lock_guard<std::mutex> lock(CommandLock);
    CommandOverride = std::move(command);
}

bool StartInstaller(const std::string& package, const std::string& sha256, std::string& error) {
    if (package.empty() || sha256.empty() || FileSha256(package) != sha256) {
        error = "The downloaded update has changed since it was verified; it was not installed.";
        return false;
    }
    const std::vector<std::string> command = InstallerCommand();
    QStringList arguments;
    for (std::size_t i = 1; i < command.size(); ++i) {
        arguments << QString::fromStdString(command[i]);
    }
    arguments << QString::fromStdString(package);
    if (!QProcess::startDetached(QString::fromStdString(command.front()), arguments)) {
        error = "The package installer " + command.front() + " could not be started.";
        return false;
    }
    return true;
}

} // namespace calyra::updates
