/*
 * Draws the texts and arrows that annotate a graph, and holds the colour and dot helpers used with
 * them. Each symbol keeps its screen colour and swaps it through CheckColor only while drawing on
 * a printer, so one symbol serves both. An arrow's Display picks between heads inside the line and
 * heads outside it, and both forms build their triangles in DrawHead. Display puts back the text
 * colour, pen and brush it changed, but an arrow leaves the DC's current position moved.
 */
#include "docview/GraphSymbol.h"

#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <cmath>
#include <numbers>

using OWL::TColor;
using OWL::TPoint;

// Only the two exact colours are replaced; a yellow of (255, 255, 1) passes through unchanged.
TColor CheckColor(const TColor& color) {
    if (color == TColor(255, 255, 0)) {
        return TColor(255, 128, 64);
    }
    if (color == TColor(255, 255, 255)) {
        return TColor(0, 0, 0);
    }
    return color;
}

void DrawDot(OWL::TDC& dc, int x, int y, TColor& color, bool big) {
    if (big) {
        // GDI leaves out the right and bottom edges of the box, so at one unit per pixel this
        // covers x - 1 to x + 1, centred on the point. The colour argument plays no part here.
        dc.Ellipse(x - 1, y - 1, x + 2, y + 2);
    } else {
        dc.SetPixel(x, y, color);
    }
}

bool IsPrinterDC(const OWL::TDC& dc) { return dc.GetDeviceCaps(TECHNOLOGY) == DT_RASPRINTER; }

// ---- TGraphSymbol -------------------------------------------------------------------

TGraphSymbol::TGraphSymbol(int x, int y, TColor color) : Pos(x, y), Colour(color) {}

TGraphSymbol::~TGraphSymbol() = default;

bool TGraphSymbol::operator==(const TGraphSymbol& other) const {
    return Pos == other.Pos && Colour == other.Colour;
}

// ---- TGraphLabel --------------------------------------------------------------------

TGraphLabel::TGraphLabel(int x, int y, const TColor& color, const char* text)
    : TGraphSymbol(x, y, color), Label(text ? text : "") {}

void TGraphLabel::Display(OWL::TDC& dc) {
    if (Label.empty()) {
        return;
    }
    const TColor previous = dc.SetTextColor(IsPrinterDC(dc) ? CheckColor(Colour) : Colour);
    dc.TextOut(Pos.x, Pos.y, Label);
    dc.SetTextColor(previous);
}

bool TGraphLabel::operator==(const TGraphSymbol& other) const {
    // The cast gives null for another kind of symbol, so a label never equals an arrow at the same
    // place.
    const auto* label = dynamic_cast<const TGraphLabel*>(&other);
    return label && label->Label == Label && TGraphSymbol::operator==(other);
}

// ---- TGraphArrow --------------------------------------------------------------------

namespace {

constexpr double kHeadLength = TGraphArrow::HeadLength;

TPoint Rounded(double x, double y) {
    return TPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

// A filled head with its tip at `tip`, pointing away from `from`.
void DrawHead(OWL::TDC& dc, double tipX, double tipY, double fromX, double fromY) {
    const double dx = tipX - fromX;
    const double dy = tipY - fromY;
    double len = std::hypot(dx, dy);
    if (len == 0.0) {
        // Avoids dividing by zero. With dx and dy both 0 the three corners then fall together on
        // the tip.
        len = 1.0;
    }
    const double baseX = tipX - kHeadLength * dx / len;
    const double baseY = tipY - kHeadLength * dy / len;
    const double nx = -dy / len;
    const double ny = dx / len;
    // Half the width of the base, about 2.9 for a head of 6. A tip at (20, 0) seen from (0, 0)
    // gives the corners (20, 0), (14, 3) and (14, -3).
    const double w = kHeadLength * std::tan(std::numbers::pi / 7.0);
    const TPoint corners[3] = {Rounded(tipX, tipY), Rounded(baseX + w * nx, baseY + w * ny),
                               Rounded(baseX - w * nx, baseY - w * ny)};
    dc.Polygon(corners, 3);
}

// The outward form at one end: a head whose tip is the end, drawn from
// two head lengths outside, its shaft, and a bar across the end.
void DrawOutwardHead(OWL::TDC& dc, const TPoint& end, double ux, double uy) {
    // (ux, uy) is the unit vector from the other end out through this one, so the head, coming
    // from outside, points inward.
    const double outX = end.x + 2 * kHeadLength * ux;
    const double outY = end.y + 2 * kHeadLength * uy;
    DrawHead(dc, end.x, end.y, outX, outY);
    dc.MoveTo(end.x, end.y);
    dc.LineTo(Rounded(outX, outY));
    // The direction turned by a right angle, which sets the bar square to the shaft.
    const double px = -uy * kHeadLength;
    const double py = ux * kHeadLength;
    dc.MoveTo(Rounded(end.x + px, end.y + py));
    dc.LineTo(Rounded(end.x - px, end.y - py));
}

} // namespace

TGraphArrow::TGraphArrow(int startX, int startY, int endX, int endY, const TColor& color,
                         bool headAtStart, bool headAtEnd)
    : TGraphSymbol(startX, startY, color), EndPoint(endX, endY), StartHead(headAtStart),
      EndHead(headAtEnd) {}

void TGraphArrow::Display(OWL::TDC& dc) {
    const TColor colour = IsPrinterDC(dc) ? CheckColor(Colour) : Colour;
    OWL::TPen pen(colour, 1, PS_SOLID);
    OWL::TBrush brush(colour);
    // The old pen and brush are kept so they can be selected again before the local ones are
    // destroyed; GDI does not delete an object still selected into a DC.
    const HPEN oldPen = ::SelectObject(dc, static_cast<HPEN>(pen));
    const HBRUSH oldBrush = ::SelectObject(dc, static_cast<HBRUSH>(brush));

    const TPoint& s = Pos;
    const TPoint& e = EndPoint;
    double len = std::hypot(static_cast<double>(s.x - e.x), static_cast<double>(s.y - e.y));
    if (len == 0.0) {
        len = 1.0;
    }
    // Two heads of 6 need 12 units: at 12 they just meet inside the line, at 10 they would overlap
    // and so go outside. An arrow with one head stays in the ordinary form however short it is.
    if (len < 2 * kHeadLength && StartHead && EndHead) {
        const double ux = (s.x - e.x) / len;
        const double uy = (s.y - e.y) / len;
        DrawOutwardHead(dc, s, ux, uy);
        DrawOutwardHead(dc, e, -ux, -uy);
    } else {
        if (StartHead) {
            DrawHead(dc, s.x, s.y, e.x, e.y);
        }
        if (EndHead) {
            DrawHead(dc, e.x, e.y, s.x, s.y);
        }
        dc.MoveTo(s.x, s.y);
        dc.LineTo(e.x, e.y);
    }
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldBrush);
}

bool TGraphArrow::operator==(const TGraphSymbol& other) const {
    const auto* arrow = dynamic_cast<const TGraphArrow*>(&other);
    return arrow && arrow->EndPoint == EndPoint && TGraphSymbol::operator==(other);
}
