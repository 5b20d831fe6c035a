#include "app/patients/NewDatabase.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace calyra {

std::string SetAsideName(const std::string& path) {
    const fs::path file(path);
    const std::string stem = (file.parent_path() / file.stem()).string();
    for (int n = 1;; ++n) {
        std::string candidate = stem + ".old" + std::to_string(n) + ".fdb";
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

} // namespace calyra
