/*
 * Locates the script by asking the dynamic loader which file holds this function's own address.
 */
#include "database/DatabaseScript.h"

#include <dlfcn.h>
#include <filesystem>

std::string DatabaseScriptPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DatabaseScriptPath), &info) == 0 ||
        info.dli_fname == nullptr)
        return {};
    std::error_code error;
    // Resolves symbolic links, so the folder is the real library's.
    std::filesystem::path library = std::filesystem::canonical(info.dli_fname, error);
    if (error)
        library = info.dli_fname;
    return (library.parent_path() / "create_database.sql").string();
}
