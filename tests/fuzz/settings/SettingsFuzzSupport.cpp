/*
 * Gives each fuzzing process registry hives of its own and flattens a registry tree into a list
 * that can be compared. ScratchHives creates the two hive folders and names them in the
 * environment, while Snapshot has Walk append entries depth first, a key's values before its
 * subkeys. A target that finds two snapshots differing can end the run through Lost.
 */
#include "tests/fuzz/settings/SettingsFuzzSupport.h"

#include "tests/fuzz/import/ScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace settingsfuzz {

namespace {

void Walk(HKEY root, const std::string& path, std::vector<Entry>& out) {
    HKEY key = nullptr;
    // A key that can't be opened adds no entry, whereas an existing but empty key adds one, so the
    // two stay distinguishable.
    if (RegOpenKeyEx(root, path.empty() ? nullptr : path.c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return;
    }
    out.emplace_back(path, true, std::string(), REG_NONE, std::vector<BYTE>());
    for (DWORD i = 0;; ++i) {
        std::vector<char> name(kMaxRegistryValueName + 1);
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD type = REG_NONE;
        DWORD dataSize = 0;
        if (RegEnumValue(key, i, name.data(), &nameSize, nullptr, &type, nullptr, &dataSize) !=
            ERROR_SUCCESS) {
            break;
        }
        std::vector<BYTE> data(dataSize);
        // The sizing call above overwrote nameSize with the name's length, so the buffer's full
        // capacity is restored before the data is fetched.
        nameSize = static_cast<DWORD>(name.size());
        RegEnumValue(key, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
        out.emplace_back(path, false, std::string(name.data(), nameSize), type, data);
    }
    std::vector<std::string> subKeys;
    for (DWORD i = 0;; ++i) {
        char name[kMaxRegistryKeyName + 1];
        DWORD nameSize = sizeof name;
        if (RegEnumKeyEx(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        subKeys.emplace_back(name, nameSize);
    }
    // Subkey names were collected first, so the recursion holds no parent handle open, however
    // deep the tree.
    RegCloseKey(key);
    for (const std::string& sub : subKeys) {
        Walk(root, path.empty() ? sub : path + "\\" + sub, out);
    }
}

// Every round trip replaces files with a flush to disk: on a memory-backed
// folder that costs little, and the fuzzer runs many times more inputs.
const char* PreferMemoryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // A TMPDIR that is already set wins; an empty one counts as unset.
    if ((!tmp || !*tmp) && access("/dev/shm", W_OK | X_OK) == 0) {
        setenv("TMPDIR", "/dev/shm", 1);
    }
    return "settings-fuzz-";
}

} // namespace

const std::string& ScratchHives() {
    // The argument is evaluated before the constructor runs, so TMPDIR is already settled by then.
    static ScratchFolder folder(PreferMemoryFolder());
    static const std::string path = [] {
        const std::string user = folder.Path() + "/user";
        const std::string machine = folder.Path() + "/machine";
        mkdir(user.c_str(), 0700);
        mkdir(machine.c_str(), 0700);
        setenv("CALYRA_USER_REGISTRY_DIR", user.c_str(), 1);
        setenv("CALYRA_MACHINE_REGISTRY_DIR", machine.c_str(), 1);
        return folder.Path();
    }();
    return path;
}

std::vector<Entry> Snapshot(HKEY root, const std::string& path) {
    std::vector<Entry> out;
    Walk(root, path, out);
    return out;
}

void Lost(const char* what) {
    std::fprintf(stderr, "settings round trip lost something: %s\n", what);
    std::abort();
}

} // namespace settingsfuzz
