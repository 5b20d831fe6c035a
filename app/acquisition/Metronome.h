#pragma once

// The metronome of a recording: the wave table of one cycle, the pacing
// timer that hands the interface's phase to the user-interface thread, the
// two turning-point sounds and the window that shows the cycle.

#include "platform/win/WinTypes.h"

#include <array>
#include <atomic>

class HardwareInterface;

namespace calyra {

// Message posted to the main window on every metronome tick.
constexpr UINT kMsgMetronomeTick = 0x8017;
// The pacing timer's period and resolution (ms).
constexpr UINT kMetronomePeriod = 24;
constexpr UINT kMetronomeResolution = 10;

// table[i] = (cos((i + 180) degrees) + 1) x amplitude / 2: 0 at 0 degrees,
// the amplitude at 180 degrees.
void FillMetronomeTable(std::array<float, 360>& table, double amplitude);

// Degrees either side of a turning point in which the sound is given:
// truncate(360 / cycle x 50); 0 for a cycle of 0.
int MetronomeHalfWidth(int cycleMilliseconds);

// The turning points of the cycle. `state` 0 waits for the middle turn
// (180 degrees), 1 for the start turn (0 degrees); a phase inside the zone
// awaited switches the state and returns true (a sound is due).
bool MetronomeTurnReached(int phase, int halfWidth, int& state);

} // namespace calyra

// Paces the metronome while a metronome recording runs: a periodic timer of
// 24 ms whose callback, on the timer's own thread, stores the interface's
// phase and posts message 0x8017 to the main window, so that the window and
// the sounds are handled on the user-interface thread. Stopping kills the
// timer, which waits for a callback in progress, so it never hangs: with no
// timer there is nothing to wait for.
class TMetronomeThread {
public:
    TMetronomeThread(const HardwareInterface& hw, std::atomic<int>& lastPhase, HWND mainWindow);
    ~TMetronomeThread();
    TMetronomeThread(const TMetronomeThread&) = delete;
    TMetronomeThread& operator=(const TMetronomeThread&) = delete;

    // Starts the timer; when none is free says "No timer available"
    // (Retry/Cancel, the answer is not used) and returns false.
    bool Start();
    // Stops the timer; once it returns no callback runs.
    void Terminate();
    bool IsRunning() const { return TimerId != 0; }

private:
    static void MetronomeTimerProc(UINT timerId, UINT, DWORD_PTR self, DWORD_PTR, DWORD_PTR);

    const HardwareInterface& Interface;
    std::atomic<int>& LastPhase;
    HWND MainWindow;
    UINT TimerId = 0;
};
