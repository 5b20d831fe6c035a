#include "platform/win/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

// Flushes the folder holding `path`, so that a rename in it is on disk.
void SyncFolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const int fd = open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Makes a new file beside `path` under a name no other file has, created
// with `mode` as any new file is: less what the user's umask takes away.
// Returns its descriptor (the name in `temp`), or -1 with errno set.
int CreateFileBeside(const std::string& path, mode_t mode, std::string& temp) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + '.';
        for (int i = 0; i < 6; ++i) {
            temp += kLetters[random() % (sizeof kLetters - 1)];
        }
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// The bytes go to a new file beside `path`, flushed and renamed over it;
// `exact` gives the file `mode` past the umask.
int WriteFile(const std::string& path, std::string_view bytes, mode_t mode, bool exact) {
    std::string temp;
    const int fd = CreateFileBeside(path, mode & 07777, temp);
    if (fd < 0) {
        return errno;
    }
    bool ok = (!exact || fchmod(fd, mode & 07777) == 0) && WriteAll(fd, bytes) && fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        return error != 0 ? error : EIO;
    }
    SyncFolderOf(path);
    return 0;
}

} // namespace

int WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode) {
    return WriteFile(path, bytes, mode, false);
}

int WriteFileWithExactMode(const std::string& path, std::string_view bytes, mode_t mode) {
    return WriteFile(path, bytes, mode, true);
}

} // namespace win
