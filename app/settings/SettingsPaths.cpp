/*
 * Locates the program and user data folders, reads installation values from the registry and gives
 * today's date as a day number. FindProgramFolder asks the registry through RegistryString first
 * and falls back to ExecutableFolder; both report failure as an empty string. Nothing is cached,
 * so each call looks afresh.
 */
#include "app/settings/SettingsPaths.h"

#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace calyra {

std::string ExecutableFolder() {
    char path[PATH_MAX] = {};
    // readlink writes no terminator, so the returned length decides where the path ends.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return {};
    }
    std::string folder(path, static_cast<std::size_t>(length));
    const auto slash = folder.find_last_of('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

std::string RegistryString(HKEY root, const std::string& subKey, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return {};
    }
    char buffer[261] = {};
    // The byte held back from the zeroed buffer ends a value that was stored without its
    // terminator.
    DWORD size = sizeof buffer - 1;
    DWORD type = REG_NONE;
    const LONG result =
        RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        return {};
    }
    return std::string(buffer);
}

std::string FindProgramFolder() {
    std::string folder = RegistryString(HKEY_LOCAL_MACHINE, AppPathsKey, "Path");
    if (folder.empty()) {
        folder = ExecutableFolder();
    }
    // ExecutableFolder keeps the trailing slash, so /opt/app/ becomes /opt/app here; the size test
    // leaves a bare / intact.
    if (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

bool ZQVInstallation() {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, RegistryRootKey.c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = REG_NONE;
    const LONG result =
        RegQueryValueEx(key, "ZQVMode", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // A missing value, another type or zero all mean false.
    return result == ERROR_SUCCESS && type == REG_DWORD && value != 0;
}

std::string UserDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and HOME is used instead.
    if (data && data[0] == '/') {
        return std::string(data) + "/calyra";
    }
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/calyra";
}

bool CreatePrivateFolder(const std::string& folder) {
    // mkdir makes one level at a time, so parents come first: /a/b tries /a, then /a/b. Starting
    // at 1 skips the leading slash.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat info {};
    // EEXIST is also reported for a plain file, so only this check proves that the path is a
    // folder.
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int TodayDayNumber() {
    using namespace std::chrono;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const sys_days today{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                         day{static_cast<unsigned>(local.tm_mday)}};
    // Day 0 is 30 December 1899, so 1 January 1900 gives 2; the date is the local one.
    const sys_days origin{year{1899} / December / 30};
    return static_cast<int>((today - origin).count());
}

} // namespace calyra
