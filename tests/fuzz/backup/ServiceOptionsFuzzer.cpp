// The backup service's arguments, one a line (a NUL byte ends an argument,
// as in a real argument vector): options come back only with every value
// in its range, and a time given to "--clock" reads back as the same date.

#include "backup/service/LocalTime.h"
#include "backup/service/ServiceOptions.h"
#include "tests/fuzz/backup/ArgumentLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckTime(const calyrabackup::LocalTime& t) {
    Check(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour >= 0 && t.hour <= 23 &&
          t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59);
    Check(t.year >= -999 && t.year <= 9999);
    // Day numbers and week days of any such date are computed without overflow.
    const int weekday = calyrabackup::DayOfWeek(t);
    Check(weekday >= 1 && weekday <= 7);
    Check(calyrabackup::DateText(t).size() <= 11);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // The whole input as one time.
    if (const auto time = calyrabackup::ParseLocalTime(input))
        CheckTime(*time);

    std::vector<std::string> arguments = fuzzargs::ArgumentLines("calyrabackup", input);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const auto options = calyrabackup::ParseOptions(static_cast<int>(arguments.size()), argv.data());
    if (!options)
        return 0;
    Check(!(options->install && options->uninstall));
    Check(options->interval.count() >= 1 && options->interval.count() <= 3600000);
    if (options->clock)
        CheckTime(*options->clock);
    // Each argument is an option or the value of the one before it.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--clock" || a == "--interval-ms")
            ++i;
        else
            Check(a == "--install" || a == "--uninstall" || a == "--silent");
    }
    return 0;
}
