/*
 * Answers whether the local Firebird server is usable and maintains its alias file. The state
 * combines two probes, the program file on disk and a TCP connection to the loopback port, and
 * CheckFirebirdService turns it into a warning for the user. The alias functions load the whole
 * list into two parallel vectors, change it there and write the whole list back. An empty file
 * argument makes them use the alias file of the client's Firebird root.
 */
#include "app/patients/FirebirdServer.h"

#include "app/patients/AliasFile.h"
#include "platform/ibpp/Environment.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace calyra {

namespace {

constexpr const char* kServiceNotRunning =
    "The Firebird database service is not running. Check to see if Firebird is correctly "
    "installed and the service is running.";
constexpr const char* kConfigurationErrorCaption = "Database Configuration Error";

bool FileExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

} // namespace

bool IsAcceptingConnections(int port) {
    // Close-on-exec keeps a child process started meanwhile from inheriting the socket.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Only the connection is tested and no data is exchanged, so any program listening on the port
    // counts as running.
    const bool accepted =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return accepted;
}

int GetServiceState(const std::string& serviceName) {
    if (serviceName != FirebirdServiceName || !FileExists(FirebirdServerProgram))
        return 0;
    return IsAcceptingConnections(FirebirdServerPort) ? ServiceRunning : ServiceStopped;
}

int GetBackupServiceState() {
    // This name differs from FirebirdServiceName, so the first test in GetServiceState yields 0.
    return GetServiceState(BackupServiceName);
}

bool CheckFirebirdService() {
    if (GetServiceState(FirebirdServiceName) == ServiceRunning)
        return true;
    MessageBeep(MB_ICONWARNING);
    MessageBox(GetFocus(), kServiceNotRunning, kConfigurationErrorCaption,
               MB_OK | MB_ICONWARNING);
    return false;
}

std::string FirebirdAliasFile() {
    try {
        return IBPP::PrepareEnvironment().root + "/databases.conf";
    } catch (const IBPP::Exception&) {
        // The empty name tells the readers to add nothing and the writer to return false.
        return {};
    }
}

void ReadFirebirdAliases(std::vector<std::string>& names, std::vector<std::string>& paths,
                         const std::string& file) {
    const std::string source = file.empty() ? FirebirdAliasFile() : file;
    if (!source.empty())
        ReadAliasFile(source, names, paths);
}

bool WriteFirebirdAliases(const std::vector<std::string>& names,
                          const std::vector<std::string>& paths, const std::string& file) {
    const std::string destination = file.empty() ? FirebirdAliasFile() : file;
    return !destination.empty() && WriteAliasFile(names, paths, destination);
}

bool RegisterFirebirdAlias(const std::string& name, const std::string& path,
                           const std::string& file) {
    std::vector<std::string> names;
    std::vector<std::string> paths;
    ReadFirebirdAliases(names, paths, file);
    bool found = false;
    // Stops at the first match; a later alias that differs only in case keeps its old path.
    for (std::size_t i = 0; i < names.size() && !found; ++i) {
        if (strcasecmp(names[i].c_str(), name.c_str()) == 0) {
            paths[i] = path;
            found = true;
        }
    }
    if (!found) {
        names.push_back(name);
        paths.push_back(path);
    }
    return WriteFirebirdAliases(names, paths, file);
}

// Both files must already exist; neither is created here.
void MigrateFirebirdAliases(const std::string& folder) {
    const std::string oldFile = folder + "/Firebird/Firebird_1_5/aliases.conf";
    const std::string newFile = folder + "/Firebird/Firebird_2_5/aliases.conf";
    if (!FileExists(oldFile) || !FileExists(newFile))
        return;
    std::vector<std::string> oldNames;
    std::vector<std::string> oldPaths;
    std::vector<std::string> names;
    std::vector<std::string> paths;
    ReadFirebirdAliases(oldNames, oldPaths, oldFile);
    ReadFirebirdAliases(names, paths, newFile);
    // Taken before anything is appended, so older names are compared only with the newer file's
    // own. With "A" in the newer file and "a", "B", "b" in the older, the result is "A", "B", "b".
    const std::size_t newCount = names.size();
    for (std::size_t i = 0; i < oldNames.size(); ++i) {
        bool known = false;
        for (std::size_t j = 0; j < newCount && !known; ++j)
            known = strcasecmp(oldNames[i].c_str(), names[j].c_str()) == 0;
        if (!known) {
            names.push_back(oldNames[i]);
            paths.push_back(oldPaths[i]);
        }
    }
    WriteFirebirdAliases(names, paths, newFile);
}

} // namespace calyra
