#pragma once

// TTimeLine: the time ruler along the bottom strip of an X-Y graph. It
// shows the recording's duration in seconds with ticks and labels and
// carries a TTimeCursor, a vertical XOR line the user drags to pick a
// moment of the recording. The ruler converts between x and time.

#include "platform/owl/GdiObjects.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <memory>

namespace OWL {
class TDC;
}

// The cursor of a time line: a vertical line at x across the ruler's area,
// drawn with whatever pen the DC holds.
class CLY_EXPORT TTimeCursor {
public:
    explicit TTimeCursor(const OWL::TRect& area) : Area(area) {}

    void Draw(OWL::TDC& dc);
    int X() const { return Position; }
    void X(int x) { Position = x; }

private:
    int Position = -10; // off the area until moved
    OWL::TRect Area;
};

class CLY_EXPORT TTimeLine {
public:
    // The recording's duration in milliseconds (below 1 taken as 1) and the
    // ruler's area (left and top 0, right is the width).
    TTimeLine(double duration, const OWL::TRect& area);
    ~TTimeLine();
    TTimeLine(const TTimeLine&) = delete;
    TTimeLine& operator=(const TTimeLine&) = delete;

    // The ruler: background, baseline, ticks and second labels.
    void Draw(OWL::TDC& dc);

    // trunc(width x time / duration).
    int XAt(double time) const;
    // 0 for x below 0, else x x duration / width (not limited to the duration).
    double TimeAt(int x) const;
    int CursorX() const { return Cursor->X(); }

    // Erases the cursor at its old x and draws it at x with the cursor pen;
    // the caller has put the DC into XOR mode.
    void MoveCursor(OWL::TDC& dc, int x);
    // MoveCursor to XAt(time) in XOR mode with a transparent background;
    // the DC's raster operation and background mode are restored.
    void SetCursorTime(OWL::TDC& dc, double time);
    // Mouse capture for the window and XOR drawing on the DC.
    void BeginDrag(HWND window, OWL::TDC& dc);
    // After the ruler is drawn afresh the cursor is no longer on it: it is
    // put back off the area without drawing, so the next XOR move does not
    // leave a stray line behind.
    void ForgetCursor() { Cursor->X(-10); }
    void EndDrag();

    double Duration() const { return DurationMs; }
    const OWL::TRect& Area() const { return Rect; }
    // The division of the ruler in milliseconds (the step Draw uses).
    double DivisionMs() const;

private:
    OWL::TRect Rect;
    double DurationMs;
    std::unique_ptr<TTimeCursor> Cursor;
    OWL::TPen CursorPen;
};
