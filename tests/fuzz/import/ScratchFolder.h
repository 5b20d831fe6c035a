#pragma once

#include <cstddef>
#include <string>

// A folder of its own inside the user's private temporary folder, for the
// header and data files that the import tests and the import fuzzer write.
// Removed with everything in it when the object goes.
class ScratchFolder {
public:
    // Makes "<private temp folder>/<prefix>XXXXXX"; Path() is empty when
    // that fails.
    explicit ScratchFolder(const char* prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, without a trailing '/'.
    const std::string& Path() const { return path_; }
    // The path of `name` inside the folder.
    std::string File(const std::string& name) const;
    // Writes (replaces) the file `name`; returns its path, empty on failure.
    std::string Write(const std::string& name, const void* bytes, std::size_t size) const;
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};
