/*
 * Gathers values with their colours and draws them as pie slices, optionally with a hole painted
 * over the middle. Slices are added first, because Draw scales each one by the total reached so
 * far. Draw is not virtual, so a DonutChart drawn through a PieChart reference gets no hole.
 */
#include "views/mastication/SummaryCharts.h"

#include "platform/owl/GdiObjects.h"

#include <cmath>
#include <numbers>

namespace {

// Arc points per full turn of a slice's edge.
constexpr int kArcStepsPerTurn = 360;

// Used for single values and for the total alike, so a skipped value never takes up any angle. An
// infinite value would otherwise make the total infinite.
bool Counts(double value) {
    return std::isfinite(value) && value > 0.0;
}

} // namespace

PieChart::PieChart(int left, int top, int right, int bottom, double startAngle)
    : Left(left), Top(top), Right(right), Bottom(bottom), StartAngle(startAngle) {}

void PieChart::AddSlice(double value, const OWL::TColor& colour) {
    if (Counts(value))
        TotalValue += value;
    // Stored even when it does not count, so Values and Colours keep matching indexes; SliceCount
    // includes it.
    Values.push_back(value);
    Colours.push_back(colour);
}

void PieChart::DrawSlice(OWL::TDC& dc, double a, double b, const OWL::TColor& colour) const {
    const int r = (Right - Left) / 2;
    const int cx = Left + r;
    const int cy = Top + (Bottom - Top) / 2;
    // A quarter turn gives 90 steps, hence 91 arc points plus the centre. The minimum of 1 keeps a
    // very thin slice from dividing by zero below.
    const int steps = std::max(
        1, static_cast<int>(std::ceil((a - b) / (2.0 * std::numbers::pi) * kArcStepsPerTurn)));
    std::vector<OWL::TPoint> points;
    points.reserve(static_cast<std::size_t>(steps) + 2);
    points.emplace_back(cx, cy);
    for (int i = 0; i <= steps; ++i) {
        const double angle = a - (a - b) * i / steps;
        points.emplace_back(static_cast<int>(r * std::cos(angle) + cx),
                            static_cast<int>(r * std::sin(angle) + cy));
    }
    OWL::TPen pen(colour, 1, PS_SOLID);
    OWL::TBrush brush(colour);
    dc.SelectObject(pen);
    dc.SelectObject(brush);
    dc.Polygon(points.data(), static_cast<int>(points.size()));
    // Pen and brush must leave the device context before their destructors run at the end of the
    // scope.
    dc.RestoreBrush();
    dc.RestorePen();
}

void PieChart::Draw(OWL::TDC& dc) const {
    if (!Counts(TotalValue)) {
        // Nothing to share out: an empty circle in place of the pie.
        OWL::TPen pen(OWL::TColor(128, 128, 128), 1, PS_SOLID);
        dc.SelectObject(pen);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Ellipse(Left, Top, Right, Bottom);
        dc.RestoreBrush();
        dc.RestorePen();
        return;
    }
    // Values 1 and 3 give a scale of pi/2, so the slices take a quarter and three quarters of the
    // turn. Angles decrease from slice to slice.
    const double scale = 2.0 * std::numbers::pi / TotalValue;
    double a = StartAngle;
    for (std::size_t i = 0; i < Values.size(); ++i) {
        if (!Counts(Values[i]))
            continue;
        const double next = a - Values[i] * scale;
        DrawSlice(dc, a, next, Colours[i]);
        a = next;
    }
}

DonutChart::DonutChart(int left, int top, int right, int bottom, double startAngle,
                       int holeDiameter, const OWL::TColor& holeColour)
    : PieChart(left, top, right, bottom, startAngle), HoleColour(holeColour),
      HoleDiameter(holeDiameter) {}

void DonutChart::Draw(OWL::TDC& dc) const {
    PieChart::Draw(dc);
    // A box 100 wide with a hole of 40 gives an inset of 30 on each side. The hole is also painted
    // over the empty circle.
    const int dx = (Right - Left - HoleDiameter) / 2;
    const int dy = (Bottom - Top - HoleDiameter) / 2;
    OWL::TPen pen(HoleColour, 1, PS_SOLID);
    OWL::TBrush brush(HoleColour);
    dc.SelectObject(pen);
    dc.SelectObject(brush);
    dc.Ellipse(Left + dx, Top + dy, Right - dx, Bottom - dy);
    dc.RestoreBrush();
    dc.RestorePen();
}
