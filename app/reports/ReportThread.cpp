#include "app/reports/ReportThread.h"

#include "app/reports/OnlineTransport.h"
#include "app/reports/ReportServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace calyra::reports {

TReportThread::TReportThread(TReportThreadHost& host, int passMilliseconds)
    : Host(host), PassMilliseconds(passMilliseconds), GuiContext(std::make_unique<QObject>()) {
    Worker = std::thread([this] { Execute(); });
}

TReportThread::~TReportThread() { Stop(); }

void TReportThread::Wake() {
    {
        std::lock_guard<std::mutex> lock(WakeLock);
        Woken = true;
    }
    WakeEvent.notify_all();
}

void TReportThread::Stop() {
    Terminated = true;
    Wake();
    if (!Worker.joinable()) {
        return;
    }
    // A database error box of the thread's store is shown by the GUI
    // thread: while this thread waits it keeps handling such events (but
    // no user input), so the two never wait for each other.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        while (!Finished) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
            std::unique_lock<std::mutex> lock(WakeLock);
            WakeEvent.wait_for(lock, std::chrono::milliseconds(20), [this] { return Finished.load(); });
        }
    }
    Worker.join();
}

bool TReportThread::WaitForWake() {
    std::unique_lock<std::mutex> lock(WakeLock);
    WakeEvent.wait_for(lock, std::chrono::milliseconds(PassMilliseconds),
                       [this] { return Woken || Terminated.load(); });
    Woken = false;
    return !Terminated;
}

void TReportThread::ToGui(std::function<void()> call) {
    // Queued to the GUI thread; dropped when this object (and its
    // context) is gone before the call runs.
    QMetaObject::invokeMethod(GuiContext.get(), std::move(call), Qt::QueuedConnection);
}

void TReportThread::Execute() {
    // Stop() cancels the server call under way.
    const online::CancelScope cancelOnStop(&Terminated);
    while (!Terminated) {
        RunPass();
        ++PassCount;
        if (!WaitForWake()) {
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(WakeLock);
        Finished = true;
    }
    WakeEvent.notify_all();
}

void TReportThread::TellLocalFailure(const online::CallError& error) {
    if (error.outcome != online::CallOutcome::LocalError) {
        return;
    }
    // A report the server has ready cannot be kept on this computer (the
    // private download folder cannot be made or written): the user is
    // told once, not at every pass, while the report waits on the server.
    if (!ToldLocalFailure) {
        ToGui([this, message = "A finished Calyra report could not be received. " + error.text] {
            Host.ReportNotice(message, 0);
        });
        ToldLocalFailure = true;
    }
}

void TReportThread::RunPass() {
    std::vector<std::string> ids;
    Host.OutstandingReportIDs(ids);
    int stored = 0;
    if (!ids.empty()) {
        const TReportAccount account = Host.ReportAccountCopy();
        const reportserver::TSessionStruct session = ReportLogin(account.Number, account.Password);
        if (session.Status == reportserver::iOK) {
            const int ready = ReportQueryReports(session.SessionID);
            for (size_t tried = 0; ready > 0 && !Terminated && tried < ids.size() && stored < ready; ++tried) {
                const std::string& id = ids[tried];
                online::CallError error;
                const ReportStruct report = ReportDownloadFile(session.SessionID, id, &error);
                TellLocalFailure(error);
                // Only a report that answers the request asked for is stored:
                // it goes beside the trace of that request and no other.
                if (report.Status == reportserver::iOK && !report.Filename.empty() && report.FileID == id &&
                    Host.StoreReceivedReport(report.Filename, report.FileDescription, id)) {
                    ReportAcknowledgeFile(session.SessionID, report.Filenumber);
                    ++stored;
                }
                if (!report.Filename.empty()) {
                    ToldLocalFailure = false; // reports can be written again
                    unlink(report.Filename.c_str());
                }
            }
        }
        // When stopping, the session is left to lapse on the server: a
        // logout would only keep the program waiting.
        if (!session.SessionID.empty() && !Terminated) {
            ReportLogout(session.SessionID);
        }
    }
    if (stored > 0) {
        char text[96];
        std::snprintf(text, sizeof text, "%d new Calyra report(s) ready for review.", stored);
        ToGui([this, message = std::string(text)] { Host.ReportNotice(message, kViewReportsCommand); });
        NotifyUnread = false;
    }
    const int unread = Host.UnreadReportCount();
    if (unread > 0 && NotifyUnread) {
        ToGui([this] { Host.ReportNotice("There are unread Calyra reports.", kViewReportsCommand); });
        NotifyUnread = false;
    }
    ToGui([this, unread] { Host.ShowUnreadReportCount(unread); });
}

} // namespace calyra::reports
