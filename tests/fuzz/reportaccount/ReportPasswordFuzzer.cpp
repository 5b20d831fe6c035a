// The file that keeps the report account's password, as a damaged or
// tampered settings folder may hold it: any bytes, private or readable by
// others. A private file shorter than 4 KiB is read as it stands; any other
// gives no password. A password written is read back unchanged, and the
// file stays private.
//
// Input: a byte choosing the file's mode, then its bytes.

#include "app/reports/ReportAccountStore.h"
#include "tests/fuzz/import/ScratchFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// The settings folder (where the password file lies) in a folder of its
// own, on a memory file system where there is one.
bool Ready() {
    if (setenv("TMPDIR", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp", 1) != 0)
        return false;
    static const ScratchFolder folder("calyra-report-password-");
    return !folder.Path().empty() && chmod(folder.Path().c_str(), 0700) == 0 &&
           setenv("CALYRA_USER_REGISTRY_DIR", folder.Path().c_str(), 1) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = Ready();
    if (!ready || size == 0)
        return 0;
    const mode_t mode = (data[0] & 1) ? 0644 : 0600;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string path = calyra::reports::ReportPasswordPath();

    unlink(path.c_str());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return 0;
    fchmod(fd, mode);
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (!written)
        return 0;
    const std::string password = calyra::reports::ReadReportPassword();
    Check(password == (mode == 0600 && bytes.size() < 4096 ? bytes : std::string()));

    // Written back: read unchanged, the file private; empty removes it.
    Check(calyra::reports::WriteReportPassword(bytes));
    struct stat st {};
    Check(bytes.empty() ? stat(path.c_str(), &st) != 0 : stat(path.c_str(), &st) == 0 && (st.st_mode & 077) == 0);
    Check(calyra::reports::ReadReportPassword() == (bytes.size() < 4096 ? bytes : std::string()));
    return 0;
}
