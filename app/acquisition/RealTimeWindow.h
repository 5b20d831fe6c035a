#pragma once

// TRealTimeWindow: the window that draws a recording while the acquisition
// interface fills its file. It owns one graph of the plot model and a
// precise 50 ms timer on the user-interface thread; each tick draws only
// the frames that arrived since the previous one, with the milliseconds
// since then. The interface appends frames from its own thread; the file
// guards its ring positions with its own short lock, and the window reads
// the new frames through the graph's reader under that lock.
//
// The window's own lock guards the graph, the device context and the
// running and frozen flags, so a flag changed between two ticks is seen by
// the next one and the graph is never replaced while it draws.
//
// When no timer can be started the user is asked to retry; after Cancel
// the window still draws, from an ordinary WM_TIMER timer of its own.

#include "app/acquisition/RecordingCodes.h"
#include "platform/owl/Window.h"
#include "platform/win/WinTypes.h"

#include <memory>
#include <mutex>

class QTimer;
class RawDataFile;
class TGraph;

namespace OWL {
class TDC;
}


class TRealTimeWindow : public OWL::TWindow {
public:
    static constexpr UINT kTickMilliseconds = 50;
    // The id of the WM_TIMER timer used when the precise timer could not start.
    static constexpr UINT_PTR kFallbackTimerId = 1;
    // The display interval of the averaging graphs: 500 ms for recordings
    // of at most 10000 ms, 2000 ms for longer ones.
    static constexpr unsigned kShortDisplayInterval = 500;
    static constexpr unsigned kLongDisplayInterval = 2000;
    static constexpr unsigned kShortRecordingLimit = 10000;

    // The file is not owned. No graph, no device context, no timer; neither
    // running nor frozen.
    TRealTimeWindow(RawDataFile* file, OWL::TPoint& origin, GraphType type, OWL::TWindow* parent);
    ~TRealTimeWindow() override;

    static const OWL::TResponseTable<TRealTimeWindow> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // Builds the graph for the client area, draws its frame and starts the
    // 50 ms tick; `eraseAhead` is the preset's erase-ahead option.
    void StartDisplay(bool eraseAhead);
    // Draws what is new (nothing while frozen); once the display has ended
    // it stops the tick instead.
    void UpdateDisplay();
    // Ends the display: the next tick stops the timer.
    void EndDisplay();
    // Draws again from the file's start.
    void ReStartDisplay(bool eraseAhead);
    // Freezes (true) or unfreezes the drawing. The first tick after
    // unfreezing passes the whole frozen time as elapsed time.
    void PauseDisplay(bool freeze);
    // Cuts the file back to `frame` frames and moves the graph there.
    void SetFileOffset(unsigned int frame);

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvTimer(UINT timerId) override;

    // ---- State, for the recording's owner and for tests.
    GraphType GetGraphType() const { return Type; }
    RawDataFile* GetFile() const { return File; }
    TGraph* GetGraph() const { return Graph.get(); }
    bool IsRunning() const;
    bool IsFrozen() const;
    // True while the precise tick runs; false after Cancel in the timer
    // prompt (the WM_TIMER timer then runs instead) and after the end.
    bool HasPreciseTimer() const;
    bool HasFallbackTimer() const { return FallbackTimer; }
    // The milliseconds the last drawing was given (-1 before the first).
    int LastElapsed() const;
    // The display interval chosen for the file (averaging graphs).
    unsigned DisplayInterval() const;

protected:
    // Starts the precise tick; false when no timer is available.
    virtual bool StartTickTimer();
    void StopTickTimer();

private:
    // Builds the graph of the window's type over `client`.
    std::unique_ptr<TGraph> BuildGraph(OWL::TRect& client, bool eraseAhead);
    // Starts the tick, asking the user to retry while none is available.
    void StartTicking();

    std::unique_ptr<OWL::TDC> ClientDC;
    std::unique_ptr<QTimer> TickTimer;
    bool FallbackTimer = false;
    DWORD LastUpdate = 0;
    int Elapsed = -1;
    bool Running = false;
    bool Frozen = false;
    mutable std::recursive_mutex Lock;
    RawDataFile* File;
    std::unique_ptr<TGraph> Graph;
    OWL::TPoint Origin;
    GraphType Type;
};
