/*
 * Locates the Dentrix folder through the registry and stores the path of the program's query
 * socket in the per-user settings. InstallDentrixLink and DentrixLinkWanted put the same tests to
 * that folder: the registration program must be there and the link library must not. The value one
 * writes is the value the other compares, so after a successful set-up DentrixLinkWanted answers
 * false while the socket path stays the same.
 */
#include "app/patients/DentrixLink.h"

#include "app/patients/QueryServer.h"
#include "app/patients/QueryService.h"
#include "app/patients/RegistryKey.h"
#include "shared/RegistryPaths.h"

#include <filesystem>
#include <optional>

namespace calyra {

namespace {

constexpr const char* kDentrixKeys[] = {
    "Software\\Dentrix Dental Systems, Inc.\\Dentrix\\General",
    "Software\\Wow6432Node\\Dentrix Dental Systems, Inc.\\Dentrix\\General",
};

bool FileExists(const std::string& path) {
    std::error_code error;
    // The overload with error_code does not throw, so a path that cannot be examined counts as a
    // missing file.
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

std::string DentrixFolder() {
    for (const char* path : kDentrixKeys) {
        const RegistryKey key = RegistryKey::Open(HKEY_LOCAL_MACHINE, path, false);
        if (key.IsOpen()) {
            // The first key that opens decides, as the practice software
            // keeps only one of them.
            return key.ReadString("ExePath").value_or("");
        }
    }
    return {};
}

TDentrixLinkResult InstallDentrixLink() {
    // The file names are appended to the folder as it is stored.
    const std::string folder = DentrixFolder();
    if (folder.empty() || !FileExists(folder + "dtxlinkregkey.exe")) {
        return TDentrixLinkResult::NotInstalled;
    }
    if (FileExists(folder + "Halvorstead.dll")) {
        return TDentrixLinkResult::AlreadyLinked;
    }
    const std::string socket = query::QuerySocketPath(kProgramQueryName);
    const RegistryKey key = RegistryKey::Create(RegistryRoot, RegistryRootKey + "\\Query");
    if (socket.empty() || !key.IsOpen() || key.WriteString("Socket", socket) != ERROR_SUCCESS) {
        return TDentrixLinkResult::Failed;
    }
    return TDentrixLinkResult::Written;
}

bool DentrixLinkWanted() {
    const std::string folder = DentrixFolder();
    if (folder.empty() || !FileExists(folder + "dtxlinkregkey.exe") || FileExists(folder + "Halvorstead.dll")) {
        return false;
    }
    const RegistryKey key = RegistryKey::Open(RegistryRoot, RegistryRootKey + "\\Query", false);
    const std::optional<std::string> written = key.IsOpen() ? key.ReadString("Socket") : std::nullopt;
    // A missing key or value leaves nullopt, which differs from every string, so the link counts
    // as wanted until "Socket" is written.
    return written != query::QuerySocketPath(kProgramQueryName);
}

} // namespace calyra
