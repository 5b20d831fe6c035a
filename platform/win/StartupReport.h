#pragma once

// Moments of the program's start for a start-up measurement: when the
// environment variable CALYRA_STARTUP_REPORT names a file at the start,
// the first time each moment is reached a line "<moment> <seconds>" is
// appended to it, the seconds on the monotonic clock (CLOCK_MONOTONIC),
// so a parent that read the same clock before starting the program can
// tell how long each moment took. Without the variable nothing is written
// and a call costs one test of a flag.

#include "shared/Export.h"

namespace win {

// The moments reported.
enum class TStartupMoment {
    MainWindowShown, // "main-window"
    FirstViewPainted, // "first-view"
};

// Reports `moment` once per process; later calls for it do nothing.
CLY_EXPORT void ReportStartupMoment(TStartupMoment moment);

// Whether the start-up report is on (the variable was set at the first call).
CLY_EXPORT bool StartupReportOn();

} // namespace win
