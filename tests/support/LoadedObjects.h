#pragma once

// Which shared objects this process has loaded: for tests that check that a
// large library is loaded only when first used.

#include <link.h>

#include <cstddef>
#include <string>

namespace calytest {

// Whether a shared object whose path holds `name` is loaded in this process.
inline bool IsLoaded(const std::string& name) {
    struct Search {
        std::string Name;
        bool Found = false;
    } search{name};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* wanted = static_cast<Search*>(data);
            if (info->dlpi_name &&
                std::string(info->dlpi_name).find(wanted->Name) != std::string::npos) {
                wanted->Found = true;
            }
            return 0;
        },
        &search);
    return search.Found;
}

} // namespace calytest
