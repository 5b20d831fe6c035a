/*
 * Appends one timestamped line to a report file for each start-up moment. ReportFile opens the
 * file once and keeps its descriptor, which also serves as the on/off switch. The Reported flags,
 * shared by all threads, limit each moment to one line.
 */
#include "platform/win/StartupReport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace win {

namespace {

// The report's file, opened for appending on the first call; -1 when off.
int ReportFile() {
    static const int fd = [] {
        const char* path = std::getenv("CALYRA_STARTUP_REPORT");
        if (!path || !*path) {
            return -1;
        }
        return ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }();
    return fd;
}

const char* NameOf(TStartupMoment moment) {
    switch (moment) {
    case TStartupMoment::MainWindowShown: return "main-window";
    case TStartupMoment::FirstViewPainted: return "first-view";
    }
    return "moment";
}

// Indexed by the enum's value; a new moment needs a larger array and a higher bound in
// ReportStartupMoment.
std::atomic<bool> Reported[2];

} // namespace

bool StartupReportOn() { return ReportFile() >= 0; }

void ReportStartupMoment(TStartupMoment moment) {
    const auto index = static_cast<unsigned>(moment);
    const int fd = ReportFile();
    if (fd < 0 || index >= 2 || Reported[index].load(std::memory_order_relaxed)) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The earlier load is only a shortcut; when two threads both pass it, this exchange lets just
    // one write.
    if (Reported[index].exchange(true)) {
        return;
    }
    char line[64];
    // Nanoseconds are zero-padded to nine digits: 5 s and 42 ns print as 5.000000042.
    const int n = std::snprintf(line, sizeof line, "%s %lld.%09ld\n", NameOf(moment),
                                static_cast<long long>(now.tv_sec), now.tv_nsec);
    if (n > 0) {
        // One write per line: the reader never sees half a line.
        [[maybe_unused]] const ssize_t written = ::write(fd, line, static_cast<std::size_t>(n));
    }
}

} // namespace win
