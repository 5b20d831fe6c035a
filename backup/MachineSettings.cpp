/*
 * Keeps one folder and the regular files directly in it under a single owner. Both public
 * functions find the folder as the parent of the registry file and pass it to GiveFiles. One takes
 * the owner from its caller and creates a missing folder; the other reads the owner from the
 * folder itself, so the ownership set by the first steers later calls of the second.
 */
#include "backup/MachineSettings.h"

#include "platform/win/Registry.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace calyrabackup {

namespace {

// Gives every regular file directly in `folder` to `uid` and `gid`; false
// with the reason in `error` when one cannot be given.
bool GiveFiles(const std::string& folder, uid_t uid, gid_t gid, std::string& error) {
    // The later calls name entries relative to this descriptor, so they stay in the folder opened
    // here even if its path is renamed meanwhile.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    DIR* entries = fdopendir(dir);
    if (!entries) {
        error = folder + ": " + std::strerror(errno);
        // fdopendir takes over the descriptor only on success; from then on closedir closes it.
        close(dir);
        return false;
    }
    bool given = true;
    while (const dirent* entry = readdir(entries)) {
        struct stat st {};
        if (fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if ((st.st_uid != uid || st.st_gid != gid) &&
            fchownat(dir, entry->d_name, uid, gid, AT_SYMLINK_NOFOLLOW) != 0) {
            // The loop goes on after a failure, so the other files are still given and `error`
            // holds the last failure.
            error = folder + "/" + entry->d_name + ": " + std::strerror(errno);
            given = false;
        }
    }
    closedir(entries);
    return given;
}

} // namespace

std::string MachineSettingsFolder() {
    return fs::path(win::MachineRegistryFile()).parent_path().string();
}

bool HandMachineSettingsTo(uid_t uid, gid_t gid, std::string& error) {
    const std::string folder = MachineSettingsFolder();
    std::error_code made;
    fs::create_directories(folder, made);
    if (made) {
        error = folder + ": " + made.message();
        return false;
    }
    struct stat st {};
    // lstat doesn't follow links, so a link is refused here even when it points to a folder.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = folder + ": not a folder";
        return false;
    }
    if (lchown(folder.c_str(), uid, gid) != 0 || chmod(folder.c_str(), 0755) != 0) {
        error = folder + ": " + std::strerror(errno);
        return false;
    }
    return GiveFiles(folder, uid, gid, error);
}

void KeepMachineSettingsWithTheirOwner() {
    if (geteuid() != 0)
        return;
    const std::string folder = MachineSettingsFolder();
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid == 0)
        return;
    std::string ignored;
    GiveFiles(folder, st.st_uid, st.st_gid, ignored);
}

} // namespace calyrabackup
