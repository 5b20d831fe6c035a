#pragma once

// The backup manager's arguments (see BackupManager.h): the job they ask
// for, every value checked.

#include <optional>
#include <string>

namespace calyrabackup {

struct ManagerRequest {
    int mode = 0; // 1 remove, 2 write and apply
    bool active = false;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int maxAutobackups = 0;
    std::string database;
    std::string folder;
};

// The request of the arguments (argv[0] is the program); nothing, with the
// reason in `error`, when they are not a valid request.
std::optional<ManagerRequest> ParseManagerArguments(int argc, const char* const* argv,
                                                    std::string& error);

} // namespace calyrabackup
