/*
 * Maps the time from 0 to the recording's duration linearly onto x from 0 to the area's right
 * edge, draws that scale as a ruler and moves a cursor line over it. DivisionMs picks the tick
 * spacing for Draw, and XAt gives the cursor its x. The cursor is erased by drawing the same line
 * a second time in XOR mode, so the DC must be in that mode before MoveCursor runs; SetCursorTime
 * and BeginDrag set it.
 */
#include "views/egn/TimeLine.h"

#include "docview/DisplaySettings.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/Window.h"

#include <cmath>
#include <cstdio>

using OWL::TColor;

void TTimeCursor::Draw(OWL::TDC& dc) {
    dc.MoveTo(Position, Area.bottom);
    dc.LineTo(Position, Area.top);
}

// The floor of 1 ms keeps DurationMs usable as the divisor in XAt and DivisionMs.
TTimeLine::TTimeLine(double duration, const OWL::TRect& area)
    : Rect(area), DurationMs(duration < 1.0 ? 1.0 : duration),
      Cursor(std::make_unique<TTimeCursor>(area)), CursorPen(TColor(255, 0, 255), 3, PS_SOLID) {}

TTimeLine::~TTimeLine() = default;

int TTimeLine::XAt(double time) const {
    return static_cast<int>(Rect.right * time / DurationMs);
}

double TTimeLine::TimeAt(int x) const {
    if (x < 0) {
        return 0.0;
    }
    return x * DurationMs / Rect.right;
}

double TTimeLine::DivisionMs() const {
    double step = static_cast<double>(TimeStep(static_cast<long>(DurationMs)));
    // Without width the pixel spacing would stay 0 however often the step doubles, and the loop
    // below would not end.
    if (Rect.right <= 0) {
        return step;
    }
    // Doubles the step until ticks stand at least 25 pixels apart: 500 pixels for 20000 ms turn a
    // step of 500 (12.5 pixels) into 1000 (25 pixels).
    while (Rect.right * step / DurationMs < 25.0) {
        step *= 2.0;
    }
    return step;
}

void TTimeLine::Draw(OWL::TDC& dc) {
    const int right = Rect.right;
    const int bottom = Rect.bottom;
    OWL::TFont font(FontName(), FontSize() + 3, 0, 0, 0, 700, DEFAULT_PITCH | FF_DONTCARE, false,
                    false, false, 1);
    dc.SelectObject(font);

    TColor text = GetGridColor();
    TColor background = GetBackgroundColor();
    if (IsPrinterDC(dc)) {
        background = TColor::White;
        text = TColor::Black;
        dc.PatBlt(Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top, WHITENESS);
    } else {
        OWL::TBrush brush(background);
        dc.FillRect(Rect, brush);
    }
    const TColor oldText = dc.SetTextColor(text);
    const TColor oldBack = dc.SetBkColor(background);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    OWL::TPen pen(text, 1, PS_SOLID);
    dc.SelectObject(pen);

    const double step = DivisionMs();
    const double spacing = right > 0 ? right * step / DurationMs : 0.0;
    const char* format = step >= 500.0 ? "%3.1f" : "%3.2f";

    dc.MoveTo(0, bottom + 1);
    dc.LineTo(right, bottom + 1);

    int x = 0;
    double time = 0.0;
    bool label = true;
    while (x <= right) {
        dc.MoveTo(x, bottom);
        dc.LineTo(x, bottom / 2);
        if (label) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, format, time * 0.001);
            const OWL::TSize extent = dc.GetTextExtent(buffer);
            // A label that would cross the right edge ends at its tick instead of being centred on
            // it.
            int left = x + extent.cx / 2 >= right ? x - extent.cx : x - extent.cx / 2;
            if (left < 0) {
                left = 0;
            }
            dc.TextOut(left, extent.cy, buffer);
        }
        // Every second tick is labelled, which leaves the texts twice the tick spacing.
        label = !label;
        if (spacing <= 0.0) {
            break; // a ruler without width has its one tick at 0
        }
        x = static_cast<int>(x + spacing);
        time += step;
    }

    dc.SetBkMode(oldMode);
    dc.SetBkColor(oldBack);
    dc.SetTextColor(oldText);
    // The pen and font are locals, so the DC must let go of them before they are destroyed.
    dc.RestorePen();
    dc.RestoreFont();
}

void TTimeLine::MoveCursor(OWL::TDC& dc, int x) {
    dc.SelectObject(CursorPen);
    // The first call draws this at the starting position off the area, so nothing visible is left
    // behind.
    Cursor->Draw(dc);
    Cursor->X(x);
    Cursor->Draw(dc);
    dc.RestorePen();
}

void TTimeLine::SetCursorTime(OWL::TDC& dc, double time) {
    const int oldRop = dc.SetROP2(R2_XORPEN);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    MoveCursor(dc, XAt(time));
    dc.SetBkMode(oldMode);
    dc.SetROP2(oldRop);
}

void TTimeLine::BeginDrag(HWND window, OWL::TDC& dc) {
    SetCapture(window);
    // The XOR mode stays on the DC for the MoveCursor calls of the drag; EndDrag gives back the
    // mouse but does not reset it.
    dc.SetROP2(R2_XORPEN);
    dc.SetBkMode(TRANSPARENT);
}

void TTimeLine::EndDrag() {
    ReleaseCapture();
}
