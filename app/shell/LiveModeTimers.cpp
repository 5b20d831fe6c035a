// The live modes' timers: the shared real-time timer, whose callback only
// posts WM_TIMER to the main window so that every tick runs on the
// user-interface thread, and the T-Scan link's one-shot busy timer.

#include "app/shell/CALYRAApp.h"

#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MultimediaTimer.h"

namespace {

constexpr UINT IDS_NO_SYSTEM_TIMERS = 1009;
constexpr UINT IDS_ERROR = 1043;
constexpr UINT kBusyMilliseconds = 250;

// Runs on the timer thread: touches nothing of the program but the post.
void RealTimeTick(UINT timerId, UINT, DWORD_PTR mainWindow, DWORD_PTR, DWORD_PTR) {
    ::PostMessage(reinterpret_cast<HWND>(mainWindow), WM_TIMER, timerId, 0);
}

// Runs on the timer thread once the busy quarter second is over.
void BusyOver(UINT, UINT, DWORD_PTR app, DWORD_PTR, DWORD_PTR) {
    reinterpret_cast<CALYRAApp*>(app)->ClearTScanBusy();
}

} // namespace

void CALYRAApp::StartRealTimeTimer(int period) {
    if (period < 1) {
        return;
    }
    StopRealTimeTimer();
    OWL::TWindow* main = GetMainWindow();
    const HWND mainWindow = main ? main->GetHandle() : nullptr;
    const auto delay = static_cast<UINT>(period);
    for (;;) {
        RealTimeTimerId = ::timeSetEvent(delay, delay / 2, RealTimeTick,
                                         reinterpret_cast<DWORD_PTR>(mainWindow), TIME_PERIODIC);
        if (RealTimeTimerId != 0) {
            return;
        }
        const std::string text = LoadString(IDS_NO_SYSTEM_TIMERS);
        const std::string caption = LoadString(IDS_ERROR);
        ::MessageBeep(MB_ICONHAND);
        if (::MessageBox(mainWindow, text.c_str(), caption.c_str(), MB_RETRYCANCEL | MB_ICONHAND) !=
            IDRETRY) {
            return;
        }
    }
}

void CALYRAApp::StopRealTimeTimer() {
    if (RealTimeTimerId == 0) {
        return;
    }
    ::timeKillEvent(RealTimeTimerId);
    RealTimeTimerId = 0;
}

LRESULT CALYRAApp::EvTimer(WPARAM timerId, LPARAM) {
    if (RealTimeTimerId == 0 || timerId != RealTimeTimerId) {
        return 0;
    }
    for (const std::function<void()>& tick : LiveModeTicks) {
        if (tick) {
            tick();
            break;
        }
    }
    return 0;
}

void CALYRAApp::StartTScanBusyTimer() {
    ClearTScanBusy();
    // Busy before the event exists: should it end before its id is kept
    // here, its callback has already cleared the flag.
    TScanBusy = true;
    const UINT id = ::timeSetEvent(kBusyMilliseconds, kBusyMilliseconds / 2, BusyOver,
                                   reinterpret_cast<DWORD_PTR>(this), TIME_ONESHOT);
    if (id == 0) {
        TScanBusy = false;
        return;
    }
    TScanBusyTimerId = id;
}

// Called on the timer thread when the busy time is over, and on the
// user-interface thread before a new busy timer starts; whichever takes
// the id cancels the event.
void CALYRAApp::ClearTScanBusy() {
    TScanBusy = false;
    if (const UINT id = TScanBusyTimerId.exchange(0); id != 0) {
        ::timeKillEvent(id);
    }
}

CALYRAApp::TLiveTimerStop::~TLiveTimerStop() {
    App.StopRealTimeTimer();
    App.ClearTScanBusy();
}
