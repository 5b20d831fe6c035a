/*
 * Reads the arguments from left to right into ServiceOptions, whose defaults stand for options not
 * given. One argument that is not understood discards the whole result.
 */
#include "backup/service/ServiceOptions.h"

#include <cstdlib>
#include <string>

namespace calyrabackup {

std::optional<ServiceOptions> ParseOptions(int argc, char** argv) {
    ServiceOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--install") {
            options.install = true;
        } else if (arg == "--uninstall") {
            options.uninstall = true;
        } else if (arg == "--silent") {
            options.silent = true;
        } else if (arg == "--clock" && i + 1 < argc) {
            // `++i` steps over the value. As the last argument "--clock" has no value, fails the
            // condition above and ends in the final else.
            options.clock = ParseLocalTime(argv[++i]);
            if (!options.clock)
                return std::nullopt;
        } else if (arg == "--interval-ms" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            // "100x" stops at the x and is refused; an empty text reads as 0, and an overflowing
            // one as the limit of long, both out of range. The longest interval is one hour.
            if (*end != '\0' || value < 1 || value > 3600000)
                return std::nullopt;
            options.interval = std::chrono::milliseconds(value);
        } else {
            return std::nullopt;
        }
    }
    if (options.install && options.uninstall)
        return std::nullopt;
    return options;
}

} // namespace calyrabackup
