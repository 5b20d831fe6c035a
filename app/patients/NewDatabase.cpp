#include "app/patients/NewDatabase.h"

#include "app/patients/DatabaseConfig.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace calyra {

std::string SetAsideName(const std::string& path, const char* kind) {
    const fs::path file(path);
    const std::string stem = (file.parent_path() / file.stem()).string();
    for (int n = 1;; ++n) {
        std::string candidate = stem + "." + kind + std::to_string(n) + ".fdb";
        std::error_code error;
        if (!fs::exists(fs::symlink_status(candidate, error)))
            return candidate;
    }
}

bool SetAsideDatabaseFile(const std::string& path) {
    std::error_code error;
    if (!fs::copy_file(path, SetAsideName(path), fs::copy_options::none, error) || error)
        return false;
    return fs::remove(path, error);
}

std::string RenameDatabaseFileAside(const std::string& path, const char* kind) {
    for (int tries = 0; tries < 100; ++tries) {
        const std::string aside = SetAsideName(path, kind);
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno != EEXIST)
            break;
    }
    return {};
}

std::string LinkDatabaseFileAside(const std::string& path, const char* kind) {
    for (int tries = 0; tries < 100; ++tries) {
        const std::string aside = SetAsideName(path, kind);
        if (link(path.c_str(), aside.c_str()) == 0)
            return aside;
        if (errno != EEXIST)
            break;
    }
    return {};
}

std::string DatabaseCreationName(const std::string& path) { return path + ".creating"; }

bool LooksLikeDatabaseFile(const std::string& path) {
    // The engine's smallest page is 1024 bytes; the first page is the
    // header page, whose first byte is its page type 1.
    constexpr std::uintmax_t kSmallestPage = 1024;
    constexpr unsigned char kHeaderPageType = 1;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size < kSmallestPage)
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true; // cannot be looked at: not known to be something else
    unsigned char type = 0;
    const bool read1 = read(fd, &type, 1) == 1;
    close(fd);
    return read1 && type == kHeaderPageType;
}

std::string NewDatabaseFile(const std::string& entered) {
    fs::path path(entered);
    if (path.has_extension())
        return path.replace_extension(".fdb").string();
    std::string folder = entered;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + DefaultDatabaseFile;
}

std::string OldDatabaseFolder(const std::string& entered) {
    std::error_code error;
    if (entered.empty() || entered.back() == '/' || fs::is_directory(entered, error))
        return entered;
    const fs::path path(entered);
    return path.has_extension() ? path.parent_path().string() : entered;
}

} // namespace calyra
