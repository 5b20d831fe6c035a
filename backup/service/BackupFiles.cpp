/*
 * Builds the dated names of automatic backups and recognises them again, so that pruning and
 * cleaning up pick out only files named that way. Writing and recognising share AutomaticSuffix: a
 * change to the form of the name reaches both, and backups already on disk under the old form are
 * then no longer recognised. The date is tested for its form only, not for being a real day.
 */
#include "backup/service/BackupFiles.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace calyrabackup {

namespace {

// `path` with links and dot segments resolved and no trailing separator.
fs::path Resolved(const fs::path& path, std::error_code& error) {
    fs::path resolved = fs::weakly_canonical(path, error);
    // A trailing separator leaves an empty file name. Taking the parent turns "/data/Backup/" into
    // "/data/Backup"; otherwise the two would compare as different folders.
    return resolved.has_filename() ? resolved : resolved.parent_path();
}

// The name a backup of `database` takes after its date: "-AUTO-" and the
// database's file name with the extension ".FBK".
std::string AutomaticSuffix(const std::string& database) {
    fs::path name = fs::path(database).filename();
    name.replace_extension(".FBK");
    return "-AUTO-" + name.string();
}

// "yyyy-mm-dd" followed by exactly `suffix`.
bool IsDatedName(const std::string& name, const std::string& suffix) {
    constexpr std::size_t kDateLength = 10;
    // The length is compared first, so the position 10 given to compare() lies within `name`;
    // beyond its end compare() would throw.
    if (name.size() != kDateLength + suffix.size() || name.compare(kDateLength, suffix.size(), suffix) != 0)
        return false;
    for (std::size_t i = 0; i < kDateLength; ++i) {
        // In "2024-03-05" the dashes are at indexes 4 and 7; the other eight places must be
        // digits.
        const bool dash = i == 4 || i == 7;
        const char c = name[i];
        if (dash ? c != '-' : (c < '0' || c > '9'))
            return false;
    }
    return true;
}

bool IsAutomaticBackupName(const std::string& name, const std::string& database) {
    return !fs::path(database).filename().empty() && IsDatedName(name, AutomaticSuffix(database));
}

} // namespace

std::string BackupFileName(const std::string& folder, const std::string& database,
                           const LocalTime& day) {
    return (fs::path(folder) / (DateText(day) + AutomaticSuffix(database))).string();
}

bool IsAutomaticBackupFile(const std::string& file, const std::string& folder,
                           const std::string& database) {
    const fs::path path(file);
    // The name is tested first because that needs no access to the disk; only a matching name has
    // its folder resolved.
    if (!IsAutomaticBackupName(path.filename().string(), database))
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

std::vector<std::string> LeftoverPartialBackups(const std::string& folder, const std::string& database) {
    std::vector<std::string> leftovers;
    if (fs::path(database).filename().empty())
        return leftovers;
    const std::string suffix = AutomaticSuffix(database) + ".partial";
    std::error_code error;
    // A folder that cannot be opened gives an empty list, and an error on the way ends the loop
    // with the names found so far.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        // Kept apart from `error`, so that one file that cannot be examined does not end the whole
        // loop. is_regular_file follows links, which is why links are ruled out separately.
        std::error_code statError;
        if (IsDatedName(entry->path().filename().string(), suffix) && entry->is_regular_file(statError) &&
            !entry->is_symlink(statError))
            leftovers.push_back(entry->path().string());
    }
    return leftovers;
}

} // namespace calyrabackup
