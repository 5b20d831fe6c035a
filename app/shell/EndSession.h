#pragma once

// Ending the session from outside: SIGTERM, SIGINT and SIGHUP are this
// platform's "the session ends". They take the main frame's end-session
// road (WM_QUERYENDSESSION, then WM_ENDSESSION) on the user-interface
// thread, where no question waits for a person: unsaved recordings are kept
// as files (RecoveredFiles.h), the settings are written and the program
// leaves with exit code 0.
//
// A request that arrives while a modal box or dialog is open closes it
// first and waits until its local event loop has returned, so nothing is
// destroyed under a running local loop.

#include <chrono>
#include <functional>

namespace calyra {

// Catches the three signals as early as possible: the handler only writes
// one byte into a pipe; the database client is told to keep its connections
// when they arrive. Then unblocks them: the launcher (build/bin/Calyra)
// starts the program with them blocked, so one that came while the program
// loaded is handled now. Call once, first thing in main.
void InstallEndSessionSignals();
// Once the QApplication exists: the pipe's bytes call RequestEndSession on
// the user-interface thread (a signal caught before is taken up then).
void WatchEndSessionSignals();

// Starts ending the session; a second request while one runs is ignored.
void RequestEndSession();

// True from the first request to the end of the process: message boxes are
// answered without being shown (with the choice that changes nothing:
// Cancel, No or Abort when the box has it) and documents are kept instead of asked about.
bool IsEndingSession();

// Holds off the end-session road while the caller's work, which may run
// the event loop (a progress dialog), is on the stack.
class TEndSessionBlocker {
public:
    TEndSessionBlocker();
    ~TEndSessionBlocker();
    TEndSessionBlocker(const TEndSessionBlocker&) = delete;
    TEndSessionBlocker& operator=(const TEndSessionBlocker&) = delete;
};

// Runs `work` on a thread of its own and waits for it at most `bound`.
// True when it finished in time; otherwise the thread is left running and
// the caller must not touch what `work` uses.
bool RunBounded(std::function<void()> work, std::chrono::milliseconds bound);

} // namespace calyra
