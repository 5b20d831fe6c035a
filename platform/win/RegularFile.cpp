#include "platform/win/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

bool OpenRegularFile(const std::string& path, std::ifstream& in) {
    // O_NONBLOCK: opening a FIFO without a writer returns at once.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular) {
        // The stream opens the very file checked, even if the name has been
        // replaced since.
        in.open("/proc/self/fd/" + std::to_string(fd), std::ios::binary);
    }
    close(fd);
    return regular && in.is_open();
}

} // namespace win
