// The backup manager's arguments, as any caller of the root program may
// give them: one argument a line (NUL bytes end an argument, as in a real
// argument vector). A request is returned only when every value is within
// its range and both paths are absolute and name an existing file and
// folder; otherwise a reason is given.

#include "backup/manager/ManagerArguments.h"
#include "backup/shared/BackupSchedule.h"
#include "tests/fuzz/backup/ArgumentLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> arguments = fuzzargs::ArgumentLines("CalyraBackupManager", input);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);

    std::string error;
    const auto request =
        calyrabackup::ParseManagerArguments(static_cast<int>(arguments.size()), argv.data(), error);
    if (!request) {
        Check(!error.empty());
        return 0;
    }
    Check(request->mode == 1 || request->mode == 2);
    if (request->mode == 1) {
        Check(arguments[1] == "1");
        return 0;
    }
    Check(arguments.size() >= 9 && arguments[1] == "2");
    Check(request->day >= 1 && request->day <= 8);
    Check(request->hour >= 0 && request->hour <= 23);
    Check(request->minute >= 0 && request->minute <= 59);
    Check(request->maxAutobackups >= calyrabackup::kFewestAutobackupsKept &&
          request->maxAutobackups <= calyrabackup::kMostAutobackupsKept);
    Check(request->database == arguments[7] && request->folder == arguments[8]);
    std::error_code code;
    Check(std::filesystem::path(request->database).is_absolute() &&
          std::filesystem::is_regular_file(request->database, code));
    Check(std::filesystem::path(request->folder).is_absolute() &&
          std::filesystem::is_directory(request->folder, code));
    return 0;
}
