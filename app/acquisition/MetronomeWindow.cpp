#include "app/acquisition/MetronomeWindow.h"

#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <algorithm>
#include <utility>

namespace {

const OWL::TColor kBackground(255, 255, 255);
const OWL::TColor kTrack(192, 192, 192);
const OWL::TColor kBall(0, 0, 192);
const OWL::TColor kArrow(192, 0, 0);

} // namespace

TMetronomeWindow::TMetronomeWindow(OWL::TWindow* parent) : OWL::TWindow(parent, "Metronome") {}

void TMetronomeWindow::CleanupWindow() {
    if (auto handler = std::exchange(ClosedHandler, nullptr)) {
        handler();
    }
    OWL::TWindow::CleanupWindow();
}

void TMetronomeWindow::StartDisplay() { UpdateDisplay(Opening, 0.0f); }

void TMetronomeWindow::UpdateDisplay(int direction, float position) {
    Direction = direction;
    Position = std::clamp(position, 0.0f, 1.0f);
    if (IsWindow()) {
        Invalidate();
    }
}

void TMetronomeWindow::Paint(OWL::TDC& dc, bool, OWL::TRect&) {
    const OWL::TRect client = GetClientRect();
    dc.FillRect(client, OWL::TBrush(kBackground));
    const int width = client.Width();
    const int height = client.Height();
    if (width < 4 || height < 4) {
        return;
    }
    // The track runs down the middle; the ball's centre moves along it. The
    // arrow right of the track reaches three radii and a gap beyond the
    // centre, so the radius leaves that much room up to the right edge.
    constexpr int kArrowGap = 4;
    constexpr int kEdge = 2;
    const int radius = std::max(2, std::min((width - width / 2 - kArrowGap - kEdge) / 3, height / 12));
    const int centreX = width / 2;
    const int top = radius + 2;
    const int bottom = height - radius - 2;
    dc.FillRect(OWL::TRect(centreX - 2, top, centreX + 2, bottom), OWL::TBrush(kTrack));
    const int y = top + static_cast<int>(Position * static_cast<float>(bottom - top) + 0.5f);
    OWL::TBrush ball(kBall);
    OWL::TPen outline(kBall);
    dc.SelectObject(ball);
    dc.SelectObject(outline);
    dc.Ellipse(centreX - radius, y - radius, centreX + radius, y + radius);
    // The arrow beside the track points the way the jaw moves now.
    const int arrowX = centreX + radius * 2 + kArrowGap;
    const int half = radius;
    const int tipY = Direction == Opening ? height / 2 + half : height / 2 - half;
    const int baseY = Direction == Opening ? height / 2 - half : height / 2 + half;
    const OWL::TPoint arrow[3] = {OWL::TPoint(arrowX - half, baseY), OWL::TPoint(arrowX + half, baseY),
                                  OWL::TPoint(arrowX, tipY)};
    OWL::TBrush arrowBrush(kArrow);
    OWL::TPen arrowPen(kArrow);
    dc.SelectObject(arrowBrush);
    dc.SelectObject(arrowPen);
    dc.Polygon(arrow, 3);
    dc.RestoreObjects();
}
