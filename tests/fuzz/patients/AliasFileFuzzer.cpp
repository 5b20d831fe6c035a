// A Firebird alias file as a user, an older installation or a damaged disk
// may leave it: every alias read has a name and a path within their bounds,
// and what is written back reads back the same.

#include "app/patients/AliasFile.h"
#include "tests/fuzz/import/ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ScratchFolder folder("calyra-alias-fuzz");
    const std::string file = folder.Write("databases.conf", data, size);
    if (file.empty()) {
        std::abort();
    }
    std::vector<std::string> names;
    std::vector<std::string> paths;
    calyra::ReadAliasFile(file, names, paths);
    if (names.size() != paths.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty() || paths[i].empty() || names[i].size() > 255 || paths[i].size() > 260 ||
            names[i].front() == ' ' || names[i].back() == ' ' || paths[i].back() == ' ') {
            std::abort();
        }
    }
    const std::string copy = folder.File("copy.conf");
    if (!calyra::WriteAliasFile(names, paths, copy)) {
        return 0; // refused: a name or path that would not read back
    }
    std::vector<std::string> namesAgain;
    std::vector<std::string> pathsAgain;
    calyra::ReadAliasFile(copy, namesAgain, pathsAgain);
    if (namesAgain != names || pathsAgain != paths) {
        std::abort();
    }
    return 0;
}
