// The list of kept recordings that the next start reports, as a damaged or
// foreign file may hold it: every line read is one path, none empty, and
// the list is gone once taken.

#include "app/shell/RecoveredFiles.h"
#include "app/settings/SettingsPaths.h"
#include "tests/fuzz/import/ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFolder folder("calyra-recovered-fuzz");
    static const bool ready = setenv("XDG_DATA_HOME", folder.Path().c_str(), 1) == 0 &&
                              calyra::CreatePrivateFolder(calyra::RecoveredFolder());
    if (!ready) {
        std::abort();
    }
    const std::string list = calyra::RecoveredFolder() + "/unreported.lst";
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (folder.Write("calyra/Recovered/unreported.lst", text) != list) {
        std::abort();
    }
    std::size_t lines = 1;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    const std::vector<std::string> files = calyra::TakeUnreportedRecoveries();
    if (files.size() > lines || access(list.c_str(), F_OK) == 0) {
        std::abort();
    }
    for (const std::string& file : files) {
        if (file.empty() || file.find('\n') != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
