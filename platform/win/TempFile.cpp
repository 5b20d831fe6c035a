#include "platform/win/TempFile.h"

#include "platform/win/PrivateFolder.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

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

// The folders of this process's own that it made, and the files in them
// that are to outlive it.
struct OwnFolders {
    std::mutex lock;
    std::string current;
    std::vector<std::string> made;
    std::set<std::string> kept;
    pid_t maker = 0;
};

OwnFolders& Own() {
    static OwnFolders* own = new OwnFolders; // outlives every exit handler
    return *own;
}

// Removes what `path` holds but the kept files, then the folder itself
// when that left it empty. Links are removed, never followed.
void RemoveTree(const std::filesystem::path& path, const std::set<std::string>& kept) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->symlink_status(typeError).type() == std::filesystem::file_type::directory) {
            RemoveTree(it->path(), kept);
        } else if (kept.count(it->path().lexically_normal().string()) == 0) {
            std::filesystem::remove(it->path(), typeError);
        }
    }
    std::filesystem::remove(path, error); // fails while a kept file is in it
}

void RemoveOwnFoldersAtExit() { RemoveOwnTempFolder(); }

// A private folder of this process's own under `root`, made once under a
// name nobody can foresee (mkdtemp: this user's, mode 0700) and made anew
// when it has gone. Empty when none can be made.
std::string OwnFolderUnder(const std::string& root) {
    OwnFolders& own = Own();
    const std::lock_guard<std::mutex> guard(own.lock);
    const std::string prefix = root + "/calyra-" + std::to_string(geteuid()) + "-";
    if (own.current.rfind(prefix, 0) == 0 && IsPrivateFolder(own.current)) {
        return own.current;
    }
    std::string pattern = prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    if (own.maker != getpid()) {
        // The first folder of this process (a forked child starts afresh).
        own.made.clear();
        own.kept.clear();
        if (own.maker == 0) {
            std::atexit(&RemoveOwnFoldersAtExit);
        }
        own.maker = getpid();
    }
    own.made.push_back(pattern);
    if (!IsPrivateFolder(pattern)) {
        return {};
    }
    own.current = pattern;
    return own.current;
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

void RemoveOwnTempFolder() {
    OwnFolders& own = Own();
    // At exit another thread may have been left holding the lock: the
    // folder then stays rather than the exit waiting for ever.
    std::unique_lock<std::mutex> guard(own.lock, std::defer_lock);
    for (int tries = 0; !guard.try_lock(); ++tries) {
        if (tries == 100) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (own.maker != getpid()) {
        return; // the folders are the forking process's
    }
    for (const std::string& folder : own.made) {
        RemoveTree(folder, own.kept);
    }
    own.made.clear();
    own.current.clear();
}

void KeepAtExit(const std::string& path) {
    OwnFolders& own = Own();
    const std::lock_guard<std::mutex> guard(own.lock);
    own.kept.insert(std::filesystem::path(path).lexically_normal().string());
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
