#pragma once

// The backup program's command line (TCalyraBackupService.h tells what each
// option does).

#include "backup/service/LocalTime.h"
#include "backup/service/TBackupThread.h"

#include <chrono>
#include <optional>

namespace calyrabackup {

struct ServiceOptions {
    bool install = false;
    bool uninstall = false;
    bool silent = false;
    std::optional<LocalTime> clock;
    std::chrono::milliseconds interval = TBackupThread::DefaultWaitInterval;
};

// The options of `argv`; nothing when an argument is not understood, a
// value is out of range, or both "--install" and "--uninstall" are given.
std::optional<ServiceOptions> ParseOptions(int argc, char** argv);

} // namespace calyrabackup
