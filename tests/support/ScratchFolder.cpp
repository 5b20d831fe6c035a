/*
 * Makes uniquely named folders that are deleted with their owning object, and private folders that
 * stay.
 */
#include "tests/support/ScratchFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

namespace calytest {

ScratchFolder::ScratchFolder() : ScratchFolder(std::filesystem::temp_directory_path()) {}

ScratchFolder::ScratchFolder(const std::filesystem::path& parent, const std::string& prefix) {
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the six X's inside pattern itself, so pattern holds the real name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder in " + parent.string());
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path MakePrivateFolder(const std::filesystem::path& path) {
    std::filesystem::create_directories(path);
    // Set separately, so a folder that already existed gets the mode too.
    chmod(path.c_str(), 0700);
    return path;
}

} // namespace calytest
