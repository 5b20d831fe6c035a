// libFuzzer target: arbitrary bytes as the user's settings hive file. What
// the store reads from it is written into a second hive, whose file is read
// again: the two must hold the same keys and values.

#include "platform/win/AtomicFile.h"
#include "platform/win/Registry.h"
#include "tests/fuzz/settings/SettingsFuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

// The damaged-file report goes to standard error; quiet while reading.
class QuietErrors {
public:
    QuietErrors() : saved_(dup(2)) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, 2);
        close(null);
    }
    ~QuietErrors() {
        dup2(saved_, 2);
        close(saved_);
    }

private:
    int saved_;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = settingsfuzz::ScratchHives();
    const std::string userFile = win::UserRegistryFile();
    win::WriteFileAtomically(userFile, std::string(reinterpret_cast<const char*>(data), size),
                             0600);

    std::vector<settingsfuzz::Entry> first;
    {
        QuietErrors quiet;
        first = settingsfuzz::Snapshot(HKEY_CURRENT_USER, "");
        if (win::TakeDamagedHiveReport(HKEY_CURRENT_USER)) {
            return 0; // refused whole: nothing was taken from it
        }
    }

    // Written back into the machine hive, key by key and value by value.
    RegDeleteTree(HKEY_LOCAL_MACHINE, nullptr);
    {
        win::RegistryBatch batch(HKEY_LOCAL_MACHINE);
        for (const auto& [path, isKey, name, type, bytes] : first) {
            HKEY key = nullptr;
            if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.empty() ? nullptr : path.c_str(), 0,
                               nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                               nullptr) != ERROR_SUCCESS) {
                settingsfuzz::Lost("a key read from the hive cannot be created");
            }
            if (!isKey && RegSetValueEx(key, name.c_str(), 0, type, bytes.data(),
                                        static_cast<DWORD>(bytes.size())) != ERROR_SUCCESS) {
                settingsfuzz::Lost("a value read from the hive cannot be stored");
            }
            RegCloseKey(key);
        }
        if (!batch.Commit()) {
            settingsfuzz::Lost("the written-back hive cannot be saved");
        }
    }

    // Its file, read as a fresh start would. A hive that was never changed
    // has no file: neither has the fresh start then.
    const std::string machineFile = win::MachineRegistryFile();
    if (access(machineFile.c_str(), F_OK) == 0) {
        win::WriteFileAtomically(userFile, ReadFile(machineFile), 0600);
    } else {
        unlink(userFile.c_str());
    }
    std::vector<settingsfuzz::Entry> second;
    bool damaged = false;
    {
        QuietErrors quiet;
        second = settingsfuzz::Snapshot(HKEY_CURRENT_USER, "");
        damaged = win::TakeDamagedHiveReport(HKEY_CURRENT_USER);
    }
    if (damaged) {
        settingsfuzz::Lost("the written-back hive reads as damaged");
    }
    if (first != second) {
        settingsfuzz::Lost("the hive reads back differently");
    }
    (void)folder;
    return 0;
}
