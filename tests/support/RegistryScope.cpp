/*
 * Points the registry's environment variables at fresh private folders while a scope object lives,
 * and finds damaged hive copies by their name prefix.
 */
#include "tests/support/RegistryScope.h"

#include <algorithm>

namespace calytest {

RegistryScope::RegistryScope(const std::filesystem::path& folder)
    : user_("CALYRA_USER_REGISTRY_DIR", MakePrivateFolder(folder / "user").string()),
      machine_("CALYRA_MACHINE_REGISTRY_DIR", MakePrivateFolder(folder / "machine").string()) {}

std::vector<std::filesystem::path> SetAsideHiveFiles(const std::filesystem::path& hive) {
    std::vector<std::filesystem::path> files;
    const std::string prefix = hive.filename().string() + ".damaged-";
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(hive.parent_path(), error)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace calytest
