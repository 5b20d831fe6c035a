/*
 * Keeps the report password in its own file beside the per-user registry file, whose path decides
 * the folder. Writing first makes that folder private and then replaces the file; an empty
 * password deletes it instead.
 */
#include "app/reports/ReportAccountStore.h"

#include "platform/win/PrivateFile.h"
#include "platform/win/Registry.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace calyra::reports {

namespace {

// The longest password file read.
constexpr std::size_t kMaxPasswordFileBytes = 4095;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

bool MakePrivateFolder(const std::string& folder) {
    // Starting at 1 skips the root slash: "/a/b" makes "/a", then "/a/b". Parents that exist
    // already pass through EEXIST.
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at == folder.size() || folder[at] == '/') {
            const std::string part = folder.substr(0, at);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in the folder's place is refused even when
    // it points to a directory of this user.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        return false;
    }
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) {
        return false;
    }
    return true;
}

std::string ReportSettingsFolder() { return FolderOf(win::UserRegistryFile()); }

std::string ReportPasswordPath() { return ReportSettingsFolder() + "/report-account.secret"; }

std::string ReadReportPassword() {
    std::string password;
    win::ReadPrivateFile(ReportPasswordPath(), kMaxPasswordFileBytes, password);
    return password;
}

bool WriteReportPassword(const std::string& password) {
    const std::string path = ReportPasswordPath();
    if (password.empty()) {
        // With no file there is nothing to remove, which counts as success.
        return unlink(path.c_str()) == 0 || errno == ENOENT;
    }
    // Replaced whole, so a reader never sees half a password.
    return MakePrivateFolder(FolderOf(path)) && win::WritePrivateFile(path, password) == 0;
}

} // namespace calyra::reports
