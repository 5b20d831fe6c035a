/*
 * Turns the command line into a ManagerRequest, or into no request and a message in `error`. Mode
 * 1 returns at once with the other fields at their defaults, while mode 2 goes on to its seven
 * values. The numbers are checked before the names, and the characters of the names before the
 * file system is asked about them. The first check that fails ends the parse, so `error` describes
 * one problem at a time.
 */
#include "backup/manager/ManagerArguments.h"

#include "backup/shared/BackupSchedule.h"
#include "platform/win/Cp1252.h"

#include <filesystem>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace calyrabackup {

namespace {

// A whole decimal number within [low, high].
std::optional<int> NumberIn(const std::string& text, int low, int high) {
    // At most nine digits means at most 999999999, which fits a 32-bit int, so std::stoi below
    // cannot throw. Signs and blanks are refused: "-1" and " 5" give nothing, while "007" gives 7.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int value = std::stoi(text);
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// A file name the service and the database engine can both use: valid
// UTF-8 of characters that the program's text (code page 1252) holds.
bool IsStorableName(const std::string& name) {
    return win::FitsCp1252(name);
}

} // namespace

std::optional<ManagerRequest> ParseManagerArguments(int argc, const char* const* argv,
                                                    std::string& error) {
    ManagerRequest request;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "1") {
        request.mode = 1;
        return request;
    }
    if (mode != "2") {
        error = "The first argument must be 1 (remove) or 2 (schedule).";
        return std::nullopt;
    }
    // argc counts the program's name and the mode too: 9 stands for argv[0], the 2 and the values
    // argv[2] to argv[8]. The fixed indexes below rely on this check.
    if (argc < 9) {
        error = "Mode 2 needs seven values after the 2.";
        return std::nullopt;
    }
    request.mode = 2;
    // The rows stand in the order of the arguments: row i checks argv[3 + i] and stores it through
    // `target`, so "hour" (row 1) reads argv[4]. Moving a row changes which argument it reads. Day
    // 8 is the schedule's "every day"; 1 to 7 are Sunday to Saturday.
    const struct {
        const char* name;
        int low;
        int high;
        int* target;
    } numbers[] = {
        {"day", 1, 8, &request.day},
        {"hour", 0, 23, &request.hour},
        {"minute", 0, 59, &request.minute},
        {"number of backups kept", kFewestAutobackupsKept, kMostAutobackupsKept, &request.maxAutobackups},
    };
    const std::optional<int> active = NumberIn(argv[2], 0, 999999999);
    if (!active) {
        error = "The active flag must be a number.";
        return std::nullopt;
    }
    // A number other than 0 switches the backup on: 1 and 5 both give true.
    request.active = *active != 0;
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        const std::optional<int> value = NumberIn(argv[3 + i], numbers[i].low, numbers[i].high);
        if (!value) {
            error = std::string("The ") + numbers[i].name + " must be a number from " +
                    std::to_string(numbers[i].low) + " to " + std::to_string(numbers[i].high) + ".";
            return std::nullopt;
        }
        *numbers[i].target = *value;
    }
    request.database = argv[7];
    request.folder = argv[8];
    if (!IsStorableName(request.database) || !IsStorableName(request.folder)) {
        error = "The database and the backup folder must be names in UTF-8 made of characters that "
                "Calyra can store (code page 1252).";
        return std::nullopt;
    }
    // With an error code the file tests below answer false for a path that cannot be examined,
    // where the plain overloads could throw.
    std::error_code code;
    if (!fs::path(request.database).is_absolute() || !fs::is_regular_file(request.database, code)) {
        error = "The database must be the full path of an existing file.";
        return std::nullopt;
    }
    if (!fs::path(request.folder).is_absolute() || !fs::is_directory(request.folder, code)) {
        error = "The backup folder must be the full path of an existing folder.";
        return std::nullopt;
    }
    return request;
}

} // namespace calyrabackup
