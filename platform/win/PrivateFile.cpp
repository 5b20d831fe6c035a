/*
 * Reads a private file through one open descriptor, so the checks on type, owner, mode and size
 * hold for the very file whose bytes are then read, and leaves the writing to WriteFileAtomically.
 */
#include "platform/win/PrivateFile.h"

#include "platform/win/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

bool ReadPrivateFile(const std::string& path, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
              (info.st_mode & 077) == 0 && static_cast<std::size_t>(info.st_size) <= maxBytes;
    while (ok) {
        char buffer[1024];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The size is checked again here because the file may grow after fstat: with maxBytes 10,
        // a chunk that would bring the total to 11 fails the read.
        if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (!ok) {
        bytes.clear();
    }
    return ok;
}

int WritePrivateFile(const std::string& path, const std::string& bytes) {
    return WriteFileAtomically(path, bytes, 0600);
}

} // namespace win
