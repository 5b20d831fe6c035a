#include "backup/service/BackupFiles.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace calyrabackup {

namespace {

// `path` with links and dot segments resolved and no trailing separator.
fs::path Resolved(const fs::path& path, std::error_code& error) {
    fs::path resolved = fs::weakly_canonical(path, error);
    return resolved.has_filename() ? resolved : resolved.parent_path();
}

} // namespace

std::string BackupFileName(const std::string& folder, const std::string& database,
                           const LocalTime& day) {
    fs::path name = fs::path(database).filename();
    name.replace_extension(".FBK");
    return (fs::path(folder) / (DateText(day) + "-AUTO-" + name.string())).string();
}

bool IsAutomaticBackupFile(const std::string& file, const std::string& folder) {
    const fs::path path(file);
    const std::string name = path.filename().string();
    const std::string suffix = ".FBK";
    if (name.find("-AUTO-") == std::string::npos || name.size() < suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    if (!path.is_absolute() || folder.empty() || !fs::path(folder).is_absolute())
        return false;
    std::error_code error;
    const fs::path parent = Resolved(path.parent_path(), error);
    if (error)
        return false;
    const fs::path own = Resolved(fs::path(folder), error);
    return !error && parent == own;
}

} // namespace calyrabackup
