#pragma once

// Empty per-user and machine registry hives of a test's own: the registry
// keeps its hives in the folders that CALYRA_USER_REGISTRY_DIR and
// CALYRA_MACHINE_REGISTRY_DIR name, which point into a folder of the
// test's for the life of the object.

#include "tests/support/EnvironmentScope.h"
#include "tests/support/ScratchFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace calytest {

class RegistryScope {
public:
    // The hives live in `folder`/user and `folder`/machine (made, mode 0700).
    explicit RegistryScope(const std::filesystem::path& folder);

private:
    EnvironmentScope user_;
    EnvironmentScope machine_;
};

// The damaged copies of the hive file `hive` set aside next to it
// ("<name>.damaged-..."), by name.
std::vector<std::filesystem::path> SetAsideHiveFiles(const std::filesystem::path& hive);

} // namespace calytest
