#pragma once

// A folder of a test's own, private to the user, removed with everything in
// it when the object goes.

#include <filesystem>
#include <string>

namespace calytest {

class ScratchFolder {
public:
    // A new folder in the system's temporary folder.
    ScratchFolder();
    // A new folder "<prefix>XXXXXX" in `parent`.
    explicit ScratchFolder(const std::filesystem::path& parent,
                           const std::string& prefix = "calyra-test-");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Makes the folder `path` (and its parents), the folder itself with mode
// 0700, and returns it.
std::filesystem::path MakePrivateFolder(const std::filesystem::path& path);

} // namespace calytest
