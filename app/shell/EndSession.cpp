#include "app/shell/EndSession.h"

#include "platform/ibpp/Environment.h"
#include "platform/owl/Application.h"
#include "platform/owl/Frame.h"
#include "platform/owl/ProgramEnd.h"
#include "platform/win/MessageBox.h"
#include "platform/win/UnansweredMessageBox.h"
#include "platform/win/WinMessages.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace calyra {

namespace {

int EndRequestPipe[2] = {-1, -1};
std::atomic<bool> Ending{false};
int Blockers = 0;

// How often the road is tried again while a local loop still runs.
constexpr int kRetryMilliseconds = 20;

void OnEndSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(EndRequestPipe[1], &byte, 1);
    errno = saved;
}

// Closes the open pop-ups (menus, drop-down lists), innermost first: a
// pop-up menu shown from a button or a view runs a local loop of its own
// and is not modal.
void ClosePopups() {
    // Each close hands the keyboard to the pop-up beneath; a pop-up that
    // refuses to close must not hold the loop.
    for (int left = 32; left > 0; --left) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) {
            return;
        }
        popup->close();
    }
}

// Closes every pop-up, modal box and dialog that is shown; their local
// loops return once control gets back to them.
void CloseModalWindows() {
    ClosePopups();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || !widget->isModal()) {
            continue;
        }
        if (auto* dialog = qobject_cast<QDialog*>(widget)) {
            dialog->reject();
        } else {
            widget->close();
        }
    }
}

// Boxes asked for while the session ends are not shown: they are answered
// as a box closed without a button is, with the choice that changes nothing.
int AnswerUnasked(HWND, const std::string& text, const std::string& caption, UINT type) {
    std::fprintf(stderr, "Calyra: not asked while ending: %s: %s\n", caption.c_str(), text.c_str());
    return win::UnansweredMessageBoxAnswer(type);
}

void TakeEndSessionRoad() {
    // Start-up not done, a local loop (a modal box, a dialog) or a progress
    // reading still on the stack: close what is shown and come back when
    // only the application's own loop runs.
    OWL::TApplication* app = OWL::TApplication::Current();
    if (!app || !app->IsMessageLoopRunning() || QThread::currentThread()->loopLevel() > 1 || Blockers > 0) {
        CloseModalWindows();
        QTimer::singleShot(kRetryMilliseconds, &TakeEndSessionRoad);
        return;
    }
    OWL::TFrameWindow* frame = app->GetMainWindow();
    if (!frame || !frame->IsWindow()) {
        QCoreApplication::exit(0);
        return;
    }
    const LRESULT mayEnd = frame->SendMessage(WM_QUERYENDSESSION, 0, 0);
    frame->SendMessage(WM_ENDSESSION, mayEnd ? TRUE : FALSE, 0);
    if (!mayEnd) {
        // The session ends whether or not the program agrees.
        QCoreApplication::exit(0);
    }
}

void ReadEndRequest() {
    char bytes[16];
    [[maybe_unused]] const ssize_t got = read(EndRequestPipe[0], bytes, sizeof bytes);
    RequestEndSession();
}

} // namespace

void InstallEndSessionSignals() {
    if (EndRequestPipe[0] >= 0 || pipe2(EndRequestPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = &OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigset_t ends;
    sigemptyset(&ends);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signal, &action, nullptr);
        sigaddset(&ends, signal);
    }
    // The database connections stay up until the end-session road detaches.
    IBPP::LeaveEndSignalsToProgram();
    // The launcher started the program with the signals blocked, so that
    // none ends it while it loads: one that came meanwhile reaches the
    // handler now.
    sigprocmask(SIG_UNBLOCK, &ends, nullptr);
}

void WatchEndSessionSignals() {
    if (EndRequestPipe[0] < 0 || !QCoreApplication::instance()) {
        return;
    }
    auto* notifier = new QSocketNotifier(EndRequestPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &ReadEndRequest);
}

void RequestEndSession() {
    if (Ending.exchange(true)) {
        return;
    }
    win::SetMessageBoxHandler(&AnswerUnasked);
    // Work the libraries wait for in local loops stops, so that the road is
    // not held up behind it.
    OWL::AnnounceProgramEnd();
    CloseModalWindows();
    QTimer::singleShot(0, &TakeEndSessionRoad);
}

bool IsEndingSession() { return Ending; }

TEndSessionBlocker::TEndSessionBlocker() { ++Blockers; }
TEndSessionBlocker::~TEndSessionBlocker() { --Blockers; }

bool RunBounded(std::function<void()> work, std::chrono::milliseconds bound) {
    struct State {
        std::mutex Mutex;
        std::condition_variable Done;
        bool Finished = false;
    };
    auto state = std::make_shared<State>();
    std::thread([state, work = std::move(work)] {
        work();
        std::lock_guard<std::mutex> lock(state->Mutex);
        state->Finished = true;
        state->Done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(state->Mutex);
    return state->Done.wait_for(lock, bound, [&] { return state->Finished; });
}

} // namespace calyra
