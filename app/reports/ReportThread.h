#pragma once

// TReportThread: fetches finished reports of the online report service in
// the background.
//
// Every pass (at once after the start, then every five minutes or when
// woken) it reads the outstanding request ids, logs in with a copy of the
// report account, downloads each ready report, has it stored beside the
// trace its request names, acknowledges it only once it was stored, and
// removes the downloaded file. A report that answers another request id
// than the one asked for is not stored. A report that cannot be written to
// this computer is told to the user (once, until one can be written again);
// it stays on the server for a later pass. What the user should see (a notice,
// the unread count) is handed to the GUI thread through queued calls; the
// thread itself touches no window.
//
// Stop() asks the thread to end and wakes it; the server call under way is
// cancelled and no further call (not even the logout) is made, so the
// thread ends within a fraction of a second whatever the server does.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QObject;

namespace online {
struct CallError;
}

namespace calyra::reports {

struct TReportAccount {
    std::string Number;
    std::string Password; // never shown or logged
};

// What the thread needs of the program. The first four run on the poll
// thread and guard what they reach (the database lock, the account lock);
// the last two run on the GUI thread only.
class TReportThreadHost {
public:
    virtual ~TReportThreadHost() = default;
    virtual TReportAccount ReportAccountCopy() = 0;
    virtual void OutstandingReportIDs(std::vector<std::string>& ids) = 0;
    virtual bool StoreReceivedReport(const std::string& path, const std::string& description,
                                     const std::string& requestId) = 0;
    virtual int UnreadReportCount() = 0;
    virtual void ReportNotice(const std::string& text, int command) = 0;
    virtual void ShowUnreadReportCount(int count) = 0;
};

class TReportThread {
public:
    static constexpr int kPassMilliseconds = 300000;
    static constexpr int kViewReportsCommand = 230;

    // Starts the thread. The host outlives the thread; notifications go
    // to the thread that constructs this object (the GUI thread).
    explicit TReportThread(TReportThreadHost& host, int passMilliseconds = kPassMilliseconds);
    ~TReportThread();
    TReportThread(const TReportThread&) = delete;
    TReportThread& operator=(const TReportThread&) = delete;

    void Wake();
    // Asks the thread to end, wakes it and waits for it.
    void Stop();
    // Passes completed so far (tests wait on it).
    int Passes() const { return PassCount.load(); }

private:
    void Execute();
    void RunPass();
    bool WaitForWake();
    void ToGui(std::function<void()> call);
    void TellLocalFailure(const online::CallError& error);

    TReportThreadHost& Host;
    const int PassMilliseconds;
    std::unique_ptr<QObject> GuiContext;
    std::mutex WakeLock;
    std::condition_variable WakeEvent;
    bool Woken = false;
    std::atomic<bool> Terminated{false};
    std::atomic<bool> Finished{false};
    std::atomic<int> PassCount{0};
    bool NotifyUnread = true;
    bool ToldLocalFailure = false;
    std::thread Worker;
};

} // namespace calyra::reports
