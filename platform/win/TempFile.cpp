#include "platform/win/TempFile.h"

#include "platform/win/PrivateFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <unistd.h>

namespace win {
namespace {

std::string NameFor(const std::string& folder, const std::string& prefix, unsigned number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%04X.tmp", number & 0xFFFFu);
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    return dir + prefix.substr(0, 3) + suffix;
}

// A private folder of this process's own under `root`, made once under a
// name nobody can foresee (mkdtemp: this user's, mode 0700) and made anew
// when it has gone. Empty when none can be made.
std::string OwnFolderUnder(const std::string& root) {
    static std::mutex lock;
    static std::string made;
    const std::lock_guard<std::mutex> guard(lock);
    const std::string prefix = root + "/calyra-" + std::to_string(geteuid()) + "-";
    if (made.rfind(prefix, 0) == 0 && IsPrivateFolder(made)) {
        return made;
    }
    std::string pattern = prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr || !IsPrivateFolder(pattern)) {
        return {};
    }
    made = pattern;
    return made;
}

} // namespace

std::string UserTempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string root = (base && *base) ? base : "/tmp";
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    const std::string folder = root + "/calyra-" + std::to_string(geteuid());
    if (EnsurePrivateFolder(folder)) {
        return folder + "/";
    }
    // The usual name is taken (another user made it first, or it is open
    // to others): the program does not wait for it but works in a folder
    // of its own that nobody could take before it.
    const std::string own = OwnFolderUnder(root);
    return own.empty() ? std::string() : own + "/";
}

std::string CreateTempFile(const std::string& folder, const std::string& prefix) {
    if (folder.empty()) {
        return {};
    }
    static thread_local std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const unsigned number = 1 + random() % 0xFFFFu;
        const std::string path = NameFor(folder, prefix, number);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

} // namespace win

DWORD GetTempPath(DWORD bufferLength, char* buffer) {
    const std::string folder = win::UserTempFolder();
    if (folder.empty() || buffer == nullptr || folder.size() + 1 > bufferLength) {
        return 0;
    }
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return static_cast<DWORD>(folder.size());
}

UINT GetTempFileName(const char* pathName, const char* prefix, UINT unique, char* tempFileName) {
    if (pathName == nullptr || prefix == nullptr || tempFileName == nullptr) {
        return 0;
    }
    std::string path;
    if (unique != 0) {
        path = win::NameFor(pathName, prefix, unique);
    } else {
        path = win::CreateTempFile(pathName, prefix);
    }
    if (path.empty() || path.size() + 1 > MAX_PATH) {
        if (!path.empty() && unique == 0) {
            unlink(path.c_str());
        }
        return 0;
    }
    std::memcpy(tempFileName, path.c_str(), path.size() + 1);
    if (unique != 0) {
        return unique;
    }
    // The unique number is the four hex digits before ".tmp".
    return static_cast<UINT>(std::strtoul(path.substr(path.size() - 8, 4).c_str(), nullptr, 16));
}

BOOL DeleteFile(const char* fileName) {
    return (fileName != nullptr && unlink(fileName) == 0) ? TRUE : FALSE;
}
