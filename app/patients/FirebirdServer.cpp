#include "app/patients/FirebirdServer.h"

#include "platform/ibpp/Environment.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace calyra {

namespace {

constexpr std::size_t kMaxLine = 515;
constexpr std::size_t kMaxName = 255;
constexpr std::size_t kMaxPath = 260;

constexpr const char* kServiceNotRunning =
    "The Firebird database service is not running. Check to see if Firebird is correctly "
    "installed and the service is running.";
constexpr const char* kConfigurationErrorCaption = "Database Configuration Error";

bool FileExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

std::string TrimTrailingBlanks(std::string text) {
    const std::size_t end = text.find_last_not_of(' ');
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
}

// Applies the alias file's rules to one line; false when it holds no alias.
bool ParseAliasLine(const std::string& line, std::string& name, std::string& path) {
    if (line.empty() || line[0] == '#')
        return false;
    const std::size_t begin = line.find_first_not_of(' ');
    const std::size_t equals = line.find('=');
    if (begin == std::string::npos || equals == std::string::npos || equals < begin)
        return false;
    name = TrimTrailingBlanks(line.substr(begin, equals - begin)).substr(0, kMaxName);
    const std::size_t pathBegin = line.find_first_not_of(' ', equals + 1);
    path = pathBegin == std::string::npos ? std::string()
                                          : TrimTrailingBlanks(line.substr(pathBegin));
    path = path.substr(0, kMaxPath);
    return !name.empty() && !path.empty();
}

// A name or path that would not read back as written, or would add a line.
bool UnsafeAliasText(const std::string& text, bool isName) {
    if (text.find_first_of("\r\n") != std::string::npos)
        return true;
    if (!text.empty() && (text.front() == ' ' || text.back() == ' '))
        return true;
    if (isName && (text.find('=') != std::string::npos || text.front() == '#'))
        return true;
    return text.size() > (isName ? kMaxName : kMaxPath);
}

} // namespace

bool IsAcceptingConnections(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
        return {};
    }
}

void ReadFirebirdAliases(std::vector<std::string>& names, std::vector<std::string>& paths,
                         const std::string& file) {
    const std::string source = file.empty() ? FirebirdAliasFile() : file;
    if (source.empty())
        return;
    std::ifstream in(source, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const bool tooLong = line.size() > kMaxLine;
        if (tooLong)
            line.resize(kMaxLine);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string name;
        std::string path;
        if (ParseAliasLine(line, name, path)) {
            names.push_back(name);
            paths.push_back(path);
        }
        if (tooLong)
            break;
    }
}

bool WriteFirebirdAliases(const std::vector<std::string>& names,
                          const std::vector<std::string>& paths, const std::string& file) {
    const std::string destination = file.empty() ? FirebirdAliasFile() : file;
    if (destination.empty())
        return false;
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty())
            continue;
        const std::string path = i < paths.size() ? paths[i] : std::string();
        if (UnsafeAliasText(names[i], true) || UnsafeAliasText(path, false))
            return false;
        text += names[i] + " = " + path + "\n";
    }
    // Written beside the destination and renamed over it, so that a reader
    // sees the old file or the new one, never a part.
    std::string temporary = destination + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = win::WriteAll(fd, text) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), destination.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool RegisterFirebirdAlias(const std::string& name, const std::string& path,
                           const std::string& file) {
    std::vector<std::string> names;
    std::vector<std::string> paths;
    ReadFirebirdAliases(names, paths, file);
    bool found = false;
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
