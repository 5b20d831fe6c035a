// The factory settings files installed beside the program, damaged or
// hand-edited: the check either accepts the file or names it and a line
// that exists in it.

#include "app/settings/FactorySettings.h"
#include "tests/fuzz/import/ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFolder folder("calyra-factory-fuzz");
    const std::string path = folder.Write("CALYRA.INI", data, size);
    if (path.empty()) {
        std::abort();
    }
    const std::string report = calyra::CheckFactoryFile(path);
    if (report.empty()) {
        return 0;
    }
    const std::string head = "The factory settings file " + path + " is damaged (line ";
    if (report.compare(0, head.size(), head) != 0) {
        std::abort();
    }
    const long line = std::strtol(report.c_str() + head.size(), nullptr, 10);
    std::size_t lines = 1;
    for (std::size_t i = 0; i < size; ++i) {
        lines += data[i] == '\n' ? 1 : 0;
    }
    if (line < 1 || static_cast<std::size_t>(line) > lines) {
        std::abort();
    }
    return 0;
}
