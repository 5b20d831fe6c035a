/*
 * Sets up a scratch folder and points the environment at its subfolders, so construct it before
 * anything that reads those variables.
 */
#include "bench/support/ProgramWorkspace.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace calybench {

ProgramWorkspace::ProgramWorkspace(const std::string& name) {
    std::string pattern = (fs::temp_directory_path() / ("calyra-" + name + "-bench-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no scratch folder");
    }
    folder_ = pattern;
    for (const char* private_folder : {"user", "machine", "runtime", "data"}) {
        fs::create_directory(folder_ / private_folder);
        // Owner-only whatever the umask, as XDG_RUNTIME_DIR requires.
        fs::permissions(folder_ / private_folder, fs::perms::owner_all, fs::perm_options::replace);
    }
    setenv("CALYRA_USER_REGISTRY_DIR", (folder_ / "user").c_str(), 1);
    setenv("CALYRA_MACHINE_REGISTRY_DIR", (folder_ / "machine").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
}

ProgramWorkspace::~ProgramWorkspace() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

} // namespace calybench
