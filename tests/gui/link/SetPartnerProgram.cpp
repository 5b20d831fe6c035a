// Names an occlusion partner program in the machine-wide settings, as the
// partner's installer would: the default value of its App Paths key.
//
//   calyra_set_partner_program tscan|matscan /path/to/program
//
// The machine hive is the one CALYRA_MACHINE_REGISTRY_DIR points at.

#include "platform/win/Registry.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "tscan") != 0 && std::strcmp(argv[1], "matscan") != 0)) {
        std::fprintf(stderr, "usage: %s tscan|matscan /path/to/program\n", argv[0]);
        return 2;
    }
    const std::string key = std::string("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") +
                            (std::strcmp(argv[1], "tscan") == 0 ? "Tscan.exe" : "clinres.exe");
    HKEY handle = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                       nullptr) != ERROR_SUCCESS) {
        std::fprintf(stderr, "cannot create the key %s\n", key.c_str());
        return 1;
    }
    const std::string path = argv[2];
    const LONG result = RegSetValueEx(handle, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                      static_cast<DWORD>(path.size() + 1));
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS) {
        std::fprintf(stderr, "cannot write the program path\n");
        return 1;
    }
    return 0;
}
