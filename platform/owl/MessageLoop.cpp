#include "platform/owl/MessageLoop.h"

#include "platform/owl/Application.h"
#include "platform/owl/Window.h"
#include "platform/owl/WindowPrivate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The thread timers of the user-interface thread, by id. Windows numbers
// them itself; ids start high so they are not mistaken for small window
// timer ids. Each QTimer is a child of the Qt application that was running
// when it was set, so whatever a program leaves behind goes with that
// application; the table only points at them.
struct ThreadTimers {
    std::map<UINT_PTR, QPointer<QTimer>> Timers;
    UINT_PTR NextId = 0x7F00;
    // The timers whose WM_TIMER is being handled now, outermost first (a
    // handler may run a modal loop in which other timers fire).
    std::vector<UINT_PTR> Delivering;

    bool IsDelivering(UINT_PTR id) const {
        return std::find(Delivering.begin(), Delivering.end(), id) != Delivering.end();
    }
};

ThreadTimers& Timers() {
    static ThreadTimers timers;
    return timers;
}

// Marks a timer as being handled for as long as it lives.
class DeliveringMark {
public:
    explicit DeliveringMark(UINT_PTR id) { Timers().Delivering.push_back(id); }
    ~DeliveringMark() { Timers().Delivering.pop_back(); }
    DeliveringMark(const DeliveringMark&) = delete;
    DeliveringMark& operator=(const DeliveringMark&) = delete;
};

void DeliverThreadTimer(UINT_PTR id, TIMERPROC proc) {
    const auto now = static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch());
    const DeliveringMark mark(id);
    if (proc) {
        proc(nullptr, WM_TIMER, id, now);
    } else if (OWL::TApplication* app = OWL::TApplication::Current()) {
        MSG msg;
        msg.message = WM_TIMER;
        msg.wParam = id;
        msg.time = now;
        OWL::detail::DispatchGuard guard;
        app->ProcessAppMsg(msg);
    }
}

} // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (window) {
        OWL::TWindow* w = OWL::TWindow::FromHandle(window);
        return w ? w->SetTimer(id, elapse) : 0;
    }
    QCoreApplication* qtApp = QCoreApplication::instance();
    if (!qtApp) {
        return 0;
    }
    ThreadTimers& timers = Timers();
    const UINT_PTR newId = timers.NextId++;
    auto* timer = new QTimer(qtApp);
    timer->setInterval(static_cast<int>(elapse < 1 ? 1 : elapse));
    QObject::connect(timer, &QTimer::timeout, [newId, proc] { DeliverThreadTimer(newId, proc); });
    timer->start();
    timers.Timers[newId] = timer;
    return newId;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    if (window) {
        OWL::TWindow* w = OWL::TWindow::FromHandle(window);
        return w && w->KillTimer(id) ? TRUE : FALSE;
    }
    ThreadTimers& timers = Timers();
    auto it = timers.Timers.find(id);
    if (it == timers.Timers.end()) {
        return FALSE;
    }
    QPointer<QTimer> timer = it->second;
    timers.Timers.erase(it);
    if (!timer) {
        return FALSE; // went with the Qt application that ran it
    }
    timer->stop();
    if (timers.IsDelivering(id)) {
        // Its timeout is running now: Qt deletes it once that has returned.
        timer->deleteLater();
    } else {
        delete timer.data();
    }
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        return;
    }
    // Queued, so that a quit posted before the loop runs ends that loop.
    QMetaObject::invokeMethod(app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}
