#include "docview/PacedDrawing.h"

#include "platform/owl/DC.h"
#include "platform/owl/MessageLoop.h"
#include "platform/owl/Window.h"
#include "platform/win/MultimediaClock.h"

#include <map>
#include <utility>

namespace {

// The drawings running, by the id of their timer.
std::map<UINT_PTR, TPacedDrawing*>& Running() {
    static std::map<UINT_PTR, TPacedDrawing*> drawings;
    return drawings;
}

} // namespace

TPacedDrawing::~TPacedDrawing() {
    Stop();
}

void TPacedDrawing::Start(HWND window, Step step, Done done) {
    Stop();
    if (!window || !step) {
        return;
    }
    const UINT_PTR id = ::SetTimer(nullptr, 0, TickMilliseconds, &TPacedDrawing::OnTimer);
    if (id == 0) {
        return;
    }
    Window = window;
    TimerId = id;
    StartTime = timeGetTime();
    DrawStep = std::move(step);
    WhenDone = std::move(done);
    Running()[id] = this;
}

void TPacedDrawing::Stop() {
    if (TimerId != 0) {
        ::KillTimer(nullptr, TimerId);
        Running().erase(TimerId);
    }
    TimerId = 0;
    Window = nullptr;
    DrawStep = nullptr;
    WhenDone = nullptr;
}

void TPacedDrawing::Tick() {
    if (TimerId == 0) {
        return;
    }
    if (!::IsWindow(Window)) {
        Stop();
        return;
    }
    const UINT_PTR run = TimerId;
    // The step may start or stop a drawing on this object: it runs from a
    // copy, and only the drawing it belonged to ends here.
    const Step step = DrawStep;
    bool more = false;
    {
        OWL::TClientDC dc(Window);
        more = dc.IsValid() && step(dc, static_cast<double>(timeGetTime() - StartTime));
    }
    if (more || TimerId != run) {
        return;
    }
    const Done done = std::move(WhenDone);
    Stop();
    if (done) {
        done();
    }
}

void TPacedDrawing::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    const auto it = Running().find(id);
    if (it != Running().end()) {
        it->second->Tick();
    }
}
