/*
 * Keeps a per-thread error code and builds named mutexes on non-blocking file locks. The open
 * descriptor is the ownership: it stays open for the object's lifetime, and closing it gives up
 * the lock.
 */
#include "platform/win/Mutex.h"

#include "platform/win/RuntimeFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD error) { lastError = error; }

namespace OWL {

TMutex::TMutex(const char* name) {
    const std::string path = win::RuntimeObjectPath("mutex", name ? name : "");
    if (path.empty()) {
        SetLastError(name && *name ? ERROR_ACCESS_DENIED : ERROR_INVALID_NAME);
        return;
    }
    // The lock file stays: removing it would let two processes lock two
    // different files of the same name.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st {};
    // Checks the opened descriptor rather than the path, so the file examined is the one that gets
    // locked.
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        if (fd >= 0) {
            close(fd);
        }
        SetLastError(ERROR_ACCESS_DENIED);
        return;
    }
    // The lock belongs to this open call, so a second object in the same process is refused too.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        Fd = fd;
        SetLastError(ERROR_SUCCESS);
        return;
    }
    close(fd);
    Existed = errno == EWOULDBLOCK;
    SetLastError(Existed ? ERROR_ALREADY_EXISTS : ERROR_ACCESS_DENIED);
}

TMutex::~TMutex() {
    if (Fd >= 0) {
        close(Fd); // releases the lock
    }
}

} // namespace OWL
