#pragma once

// TMetronomeWindow: the metronome's window during a recording. A track
// with a ball that moves with the metronome's position (0 at the top, the
// table's amplitude 1 at the bottom) and an arrow for the direction of the
// half cycle: down while opening (direction 0), up while closing (1).

#include "platform/owl/Window.h"

#include <functional>

class TMetronomeWindow : public OWL::TWindow {
public:
    enum ArrowDirection { Opening = 0, Closing = 1 };

    explicit TMetronomeWindow(OWL::TWindow* parent);

    // Shows the cycle's start: position 0, opening.
    void StartDisplay();
    // Moves the ball to `position` (0 to 1) with the arrow of `direction`.
    void UpdateDisplay(int direction, float position);

    int GetDirection() const { return Direction; }
    float GetPosition() const { return Position; }

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

    // Called once when the window goes, whoever closes it: the user may
    // close the metronome's child while the recording runs on.
    void SetClosedHandler(std::function<void()> handler) { ClosedHandler = std::move(handler); }

protected:
    void CleanupWindow() override;

private:
    std::function<void()> ClosedHandler;
    int Direction = Opening;
    float Position = 0.0f;
};
