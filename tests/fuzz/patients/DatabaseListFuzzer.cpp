// The registry lists of known databases as a damaged or hand-edited
// settings file may hold them: entries with odd key names, missing or
// mistyped values and any bytes in them. Adding an entry always leaves it
// findable by name and path; removing, renumbering and reading the latest
// backup date keep to the list.
//
// The input is one entry a line, its fields separated by tabs: the entry's
// key name, then values "N<name>", "P<path>", "D<day number>" or "T<name>"
// (a name stored as a number, not as text); the first line's first byte
// chooses the list and what is added and removed.

#include "app/patients/DatabaseLists.h"
#include "app/patients/RegistryKey.h"
#include "platform/win/Registry.h"
#include "tests/fuzz/import/ScratchFolder.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace calyra;

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        parts.push_back(part.substr(0, part.find('\0'))); // registry texts are C strings
    }
    return parts;
}

void Fill(const std::string& list, const std::vector<std::string>& lines) {
    const RegistryKey listKey = RegistryKey::Create(HKEY_CURRENT_USER, list);
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = Split(line, '\t');
        if (fields.empty() || fields[0].empty()) {
            continue;
        }
        HKEY entry = nullptr;
        if (RegCreateKeyEx(listKey.Handle(), fields[0].c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &entry,
                           nullptr) != ERROR_SUCCESS) {
            continue;
        }
        for (std::size_t i = 1; i < fields.size(); ++i) {
            const std::string& field = fields[i];
            if (field.empty()) {
                continue;
            }
            const std::string value = field.substr(1);
            const char* name = field[0] == 'N' ? "Name" : field[0] == 'P' ? "Path" : field[0] == 'D' ? "Date" : "Name";
            if (field[0] == 'D' || field[0] == 'T') {
                const DWORD number = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
                RegSetValueEx(entry, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
            } else {
                RegSetValueEx(entry, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                              static_cast<DWORD>(value.size() + 1));
            }
        }
        RegCloseKey(entry);
    }
}

bool Listed(const std::string& list, const std::string& name, const std::string& path) {
    const RegistryKey listKey = RegistryKey::Open(HKEY_CURRENT_USER, list, false);
    for (const std::string& sub : listKey.SubKeyNames()) {
        const RegistryKey entry = RegistryKey::Open(listKey.Handle(), sub, false);
        if (entry.ReadString("Name").value_or("") == name && entry.ReadString("Path").value_or("") == path) {
            return true;
        }
    }
    return false;
}

} // namespace

// The settings store reads its file and copies keys in buffers that the
// sanitizer's quarantine of freed memory (256 MiB by default) would keep
// out of use for thousands of inputs, so that each input touched fresh
// pages: a smaller quarantine, still hundreds of inputs deep, keeps the
// inputs fast.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The settings files in a folder of their own, on a memory file system
    // where there is one.
    static const bool memory = setenv("TMPDIR", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp", 1) == 0;
    static const ScratchFolder folder("calyra-list-fuzz");
    static const bool ready = memory && !folder.Path().empty() &&
                              setenv("CALYRA_USER_REGISTRY_DIR", folder.Path().c_str(), 1) == 0 &&
                              setenv("CALYRA_MACHINE_REGISTRY_DIR", folder.Path().c_str(), 1) == 0;
    if (!ready || size == 0) {
        return 0;
    }
    // Every change of one input is made in memory and dropped at its end:
    // the lists' code is what is tried, not the saving of the file, and the
    // next input starts from the same empty store.
    win::RegistryBatch batch(HKEY_CURRENT_USER);
    const std::uint8_t choice = data[0];
    const std::vector<std::string> lines =
        Split(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), '\n');
    const std::string list = choice & 1 ? BackupListKey : LocalDatabaseListKey;
    Fill(list, lines);

    // The name and path to add: the second and third field of the first line.
    const std::vector<std::string> first = lines.empty() ? std::vector<std::string>{} : Split(lines[0], '\t');
    const std::string name = first.size() > 1 && first[1].size() > 1 ? first[1].substr(1) : "added";
    const std::string path = first.size() > 2 && first[2].size() > 1 ? first[2].substr(1) : "/added.fdb";
    GetLatestBackupDate();
    AddDatabaseToList(HKEY_CURRENT_USER, list, name, path, (choice & 2) != 0, (choice & 4) != 0);
    if (!Listed(list, name, path)) {
        std::abort();
    }
    RemoveDatabaseFromList(HKEY_CURRENT_USER, list, name);
    GetLatestBackupDate();
    batch.Abandon();
    return 0;
}
