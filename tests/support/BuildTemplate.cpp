/*
 * Makes a file once beside the running test program and returns its path. A file already there is
 * returned without taking the lock.
 */
#include "tests/support/BuildTemplate.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>

namespace fs = std::filesystem;

namespace calytest {

fs::path EnsureBuildTemplate(const std::string& fileName,
                             const std::function<void(const fs::path&)>& make) {
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path target = folder / fileName;
    if (fs::exists(target))
        return target;
    const fs::path lockPath = folder / "database-templates.lock";
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0)
        throw std::runtime_error("cannot open " + lockPath.string());
    flock(lock, LOCK_EX);
    try {
        // Checked again, as another process may have made the file while this one waited for the
        // lock.
        if (!fs::exists(target)) {
            const fs::path partial = target.string() + ".partial";
            // An earlier run that broke off inside make can leave its partial file behind.
            fs::remove(partial);
            make(partial);
            fs::rename(partial, target);
        }
    } catch (...) {
        flock(lock, LOCK_UN);
        close(lock);
        throw;
    }
    flock(lock, LOCK_UN);
    close(lock);
    return target;
}

} // namespace calytest
