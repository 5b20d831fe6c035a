#include "app/patients/NewDatabase.h"

#include "app/patients/DatabaseConfig.h"
#include "database/JobMarkLines.h"
#include "platform/ibpp/Environment.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace calyra {

std::string SetAsideName(const std::string& path, const char* kind) {
    for (int n = 1;; ++n) {
        std::string candidate = clyrdb::SetAsideFileName(path, kind, n);
        std::error_code error;
        if (!fs::exists(fs::symlink_status(candidate, error)))
            return candidate;
    }
}

bool SetAsideDatabaseFile(const std::string& path) {
    // Held against every engine while it is copied and removed: a program
    // that has it attached would go on writing into a file without a name,
    // and one that attached it meanwhile would lose what it wrote.
    const int hold = IBPP::HoldDatabaseFileAlone(path);
    if (hold < 0)
        return false;
    std::error_code error;
    const bool moved =
        fs::copy_file(path, SetAsideName(path), fs::copy_options::none, error) && !error && fs::remove(path, error);
    IBPP::ReleaseDatabaseFileHold(hold);
    return moved;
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

std::string DatabaseCreationName(const std::string& path) { return clyrdb::CreationName(path); }

bool LooksLikeDatabaseFile(const std::string& path) {
    // A file that cannot be looked at is not known to be something else.
    const IBPP::FileContent content = IBPP::ContentOfFile(path);
    return content == IBPP::FileContent::Database || content == IBPP::FileContent::Unreadable;
}

std::string NewDatabaseFile(const std::string& entered) {
    fs::path path(entered);
    if (path.has_extension()) {
        // Letter case makes another file here: a name that already ends in
        // ".fdb", in any case, is the one the user typed.
        if (strcasecmp(path.extension().c_str(), ".fdb") == 0)
            return entered;
        return path.replace_extension(".fdb").string();
    }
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
