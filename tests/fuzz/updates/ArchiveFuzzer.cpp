// The documentation archive's reader on any bytes.

#include "app/reports/DocumentArchive.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// Lists the input as an archive from memory and, if that succeeds, splits each entry's name at '/'
// and traps on a part that could lead elsewhere. A refused input passes with its entries
// unchecked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<calyra::updates::TArchiveEntry> entries;
    std::string error;
    if (calyra::updates::ListArchive(in, entries, error)) {
        // Every name the reader lets through stays inside its folder.
        for (const auto& entry : entries) {
            std::size_t start = 0;
            // With <=, an empty name or a trailing '/' still gives an empty last part: in "a/"
            // start reaches 2, the size, and traps.
            while (start <= entry.Name.size()) {
                std::size_t end = entry.Name.find('/', start);
                if (end == std::string::npos) {
                    end = entry.Name.size();
                }
                const std::string part = entry.Name.substr(start, end - start);
                // An empty part also catches a leading '/', which would make the path absolute.
                if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos) {
                    __builtin_trap();
                }
                start = end + 1;
            }
        }
    }
    return 0;
}
