#pragma once

// Files that are costly to make (template databases) and are made once per
// build beside the test program, then copied by each test.

#include <filesystem>
#include <functional>
#include <string>

namespace calytest {

// The file `fileName` in the test program's folder, made by `make` unless
// it is there already. `make` writes to a partial name that takes the
// file's name only once complete; concurrent test processes wait on one
// lock, so the file appears complete or not at all.
std::filesystem::path EnsureBuildTemplate(
    const std::string& fileName, const std::function<void(const std::filesystem::path&)>& make);

} // namespace calytest
