#pragma once

// TPacedDrawing: a drawing that keeps to a clock (a slow redraw at 1/2 to
// 1/8 speed, a replay at the recorded speed) without holding up the
// program. The paint draws what is due at once and hands the rest to a
// TPacedDrawing; from then on a timer of the user-interface thread draws
// the steps that have come due, every tick, on a client DC of the window,
// that is into the window's back buffer, so the window shows the drawing
// as it grows while every other message keeps flowing.
//
// Stop() ends the drawing at once (Esc); a new Start() replaces a drawing
// still running (a new paint starts the drawing again); the drawing ends by
// itself when the window is gone, and destroying the object stops it.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <functional>

namespace OWL {
class TDC;
}

class CLY_EXPORT TPacedDrawing {
public:
    // Draws on `dc` (a client DC of the window, not yet mapped) the steps
    // due `elapsedMs` milliseconds after the start; true while steps remain.
    using Step = std::function<bool(OWL::TDC& dc, double elapsedMs)>;
    // Runs once the last step is drawn (not when the drawing is stopped).
    using Done = std::function<void()>;

    // Milliseconds between two ticks.
    static constexpr UINT TickMilliseconds = 10;

    TPacedDrawing() = default;
    ~TPacedDrawing();
    TPacedDrawing(const TPacedDrawing&) = delete;
    TPacedDrawing& operator=(const TPacedDrawing&) = delete;

    // Starts drawing the rest of a drawing on `window`, its clock starting
    // now; a drawing still running is stopped first.
    void Start(HWND window, Step step, Done done = {});
    // Ends the drawing at once; what is drawn stays.
    void Stop();
    bool IsRunning() const { return TimerId != 0; }

    // One tick now: draws what is due (the timer calls it).
    void Tick();

private:
    static void OnTimer(HWND, UINT, UINT_PTR id, DWORD);

    HWND Window = nullptr;
    UINT_PTR TimerId = 0;
    DWORD StartTime = 0;
    Step DrawStep;
    Done WhenDone;
};
