#include "app/reports/ReportAccountStore.h"

#include "platform/win/Registry.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace calyra::reports {

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Makes the folder (and its parents) when missing; true when it is a
// directory of this user that others cannot enter.
bool PrivateFolder(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at == folder.size() || folder[at] == '/') {
            const std::string part = folder.substr(0, at);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        return false;
    }
    if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) {
        return false;
    }
    return true;
}

} // namespace

std::string ReportPasswordPath() { return FolderOf(win::UserRegistryFile()) + "/report-account.secret"; }

std::string ReadReportPassword() {
    const std::string path = ReportPasswordPath();
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::string();
    }
    std::string password;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0 &&
        st.st_size < 4096) {
        std::vector<char> bytes(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) {
                break;
            }
            got += static_cast<size_t>(n);
        }
        password.assign(bytes.data(), got);
    }
    close(fd);
    return password;
}

bool WriteReportPassword(const std::string& password) {
    const std::string path = ReportPasswordPath();
    if (password.empty()) {
        return unlink(path.c_str()) == 0 || errno == ENOENT;
    }
    const std::string folder = FolderOf(path);
    if (!PrivateFolder(folder)) {
        return false;
    }
    // Written beside the file and renamed over it, so a reader never sees
    // half a password and the file is never readable by others.
    std::string temp = folder + "/.report-account.XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        return false;
    }
    bool ok = fchmod(fd, 0600) == 0;
    size_t done = 0;
    while (ok && done < password.size()) {
        const ssize_t n = write(fd, password.data() + done, password.size() - done);
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace calyra::reports
