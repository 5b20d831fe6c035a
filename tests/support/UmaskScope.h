#pragma once

// The process's umask set for the life of the object, and a file's
// permission bits, for tests of the modes of the files the program writes.

#include <filesystem>
#include <sys/stat.h>
#include <sys/types.h>

namespace calytest {

class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t previous_;
};

// The permission bits of the file at `path` (0 when it is not there).
inline mode_t PermissionsOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

} // namespace calytest
