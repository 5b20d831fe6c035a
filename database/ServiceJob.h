#pragma once

// A long service job of the gateway (backup, restore, repair) as another
// thread sees it: how many output lines the server has sent so far, and a
// request to stop.
//
// The gateway looks at the request between two reads of the server's
// output. The engine cannot stop a job that has started, so a cancelled job
// is still followed to its end, and its result is then thrown away: a
// cancelled backup leaves no file under the backup's name, a cancelled
// restore puts the database back as it was.

#include <atomic>

class ServiceJob {
public:
    // Asks the running job to stop; safe from any thread.
    void Cancel() noexcept { cancel_.store(true); }
    bool CancelRequested() const noexcept { return cancel_.load(); }

    // Output lines the server has sent for the job so far.
    int Lines() const noexcept { return lines_.load(); }
    void CountLine() noexcept { lines_.fetch_add(1); }

    // The job failed and has told the user why in a box of its own, so
    // that the caller adds no second, more general message.
    void NoteFailureShown() noexcept { failureShown_.store(true); }
    bool FailureShown() const noexcept { return failureShown_.load(); }

private:
    std::atomic<bool> cancel_{false};
    std::atomic<int> lines_{0};
    std::atomic<bool> failureShown_{false};
};
