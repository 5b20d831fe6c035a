#include "tests/support/RegistryScope.h"

namespace calytest {

RegistryScope::RegistryScope(const std::filesystem::path& folder)
    : user_("CALYRA_USER_REGISTRY_DIR", MakePrivateFolder(folder / "user").string()),
      machine_("CALYRA_MACHINE_REGISTRY_DIR", MakePrivateFolder(folder / "machine").string()) {}

} // namespace calytest
