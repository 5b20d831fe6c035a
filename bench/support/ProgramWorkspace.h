#pragma once

// A private world for a benchmark that makes the program's application
// object: a scratch folder with the per-user and machine settings hives,
// the runtime folder and the data folder, named in the environment for
// the object's lifetime and removed with it.

#include <filesystem>
#include <string>

namespace calybench {

class ProgramWorkspace {
public:
    // `name` goes into the scratch folder's name.
    explicit ProgramWorkspace(const std::string& name);
    ~ProgramWorkspace();
    ProgramWorkspace(const ProgramWorkspace&) = delete;
    ProgramWorkspace& operator=(const ProgramWorkspace&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

} // namespace calybench
