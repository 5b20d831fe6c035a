#include "platform/owl/MessageLoop.h"

#include "platform/owl/Application.h"
#include "platform/owl/Window.h"
#include "platform/owl/WindowPrivate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <map>
#include <memory>

namespace {

// The thread timers of the user-interface thread, by id. Windows numbers
// them itself; ids start high so they are not mistaken for small window
// timer ids.
struct ThreadTimers {
    std::map<UINT_PTR, std::unique_ptr<QTimer>> Timers;
    UINT_PTR NextId = 0x7F00;
};

ThreadTimers& Timers() {
    static ThreadTimers timers;
    return timers;
}

void DeliverThreadTimer(UINT_PTR id, TIMERPROC proc) {
    const auto now = static_cast<DWORD>(QDateTime::currentMSecsSinceEpoch());
    if (proc) {
        proc(nullptr, WM_TIMER, id, now);
        return;
    }
    if (OWL::TApplication* app = OWL::TApplication::Current()) {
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
    if (!QCoreApplication::instance()) {
        return 0;
    }
    ThreadTimers& timers = Timers();
    const UINT_PTR newId = timers.NextId++;
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(static_cast<int>(elapse < 1 ? 1 : elapse));
    QObject::connect(timer.get(), &QTimer::timeout, [newId, proc] { DeliverThreadTimer(newId, proc); });
    timer->start();
    timers.Timers[newId] = std::move(timer);
    return newId;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    if (window) {
        OWL::TWindow* w = OWL::TWindow::FromHandle(window);
        return w && w->KillTimer(id) ? TRUE : FALSE;
    }
    auto& map = Timers().Timers;
    auto it = map.find(id);
    if (it == map.end()) {
        return FALSE;
    }
    // The timer may be the one whose timeout is running now: let Qt
    // delete it once that has returned.
    it->second->stop();
    it->second.release()->deleteLater();
    map.erase(it);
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
