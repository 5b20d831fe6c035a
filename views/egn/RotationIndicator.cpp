/*
 * Draws a dial and animates a needle on it, with the geometry in a base class and the zero
 * direction supplied by two subclasses. DisplayLabels paints the face and ticks, DisplayPoint then
 * moves an XOR needle over them, and DisplayExtremes finally lays wedges and texts on top. The
 * stored needle ends link these calls: each new needle erases the previous one from them, so
 * StartDisplay must reset them whenever the picture underneath is painted afresh. The vertical
 * dial reuses the same drawing by adding a quarter turn to its angles.
 */
#include "views/egn/RotationIndicator.h"

#include "docview/DisplaySettings.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using OWL::TColor;
using OWL::TPoint;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2.0;

// The colours of the extremes, shared by every dial.
const TColor kPositiveColor(255, 0, 0);
const TColor kNegativeColor(0, 255, 0);

int Trunc(double v) {
    return static_cast<int>(v);
}

// The constructors place the scale labels before they have a DC to draw on, so the screen's font
// metrics stand in.
OWL::TSize ScreenTextSize(const char* text) {
    OWL::TScreenDC screen;
    return screen.GetTextExtent(text);
}

std::string DegreesText(int degrees) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d\xB0", degrees);
    return buffer;
}

TColor TickColor(const OWL::TDC& dc) {
    return IsPrinterDC(dc) ? CheckColor(GetGridColor()) : GetGridColor();
}

// A label of a dial's scale: its text and where it starts.
struct ScaleLabel {
    TPoint At;
    std::string Text;
};

// The labels of a dial's scale, as measured on the screen: "0" where
// `zeroAt` puts it from its size, and the full-scale degrees 1.15 R from
// the centre at the angles `first` (moved by what `shift` makes of its
// size) and `second`.
template <class ZeroAt, class Shift>
std::vector<ScaleLabel> DialScale(TPoint centre, double r, int degrees, double first, double second,
                                  ZeroAt zeroAt, Shift shift) {
    // With r = 100 and first = 0.5 the label starts at 115 * cos = 100 and 115 * sin = 55 from the
    // centre, before the shift is added.
    const double s = r * 1.15;
    const std::string deg = DegreesText(degrees);
    const TPoint moved = shift(ScreenTextSize(deg.c_str()));
    return {
        {zeroAt(ScreenTextSize("0")), "0"},
        {TPoint(centre.x + Trunc(std::cos(first) * s) + moved.x,
                centre.y + Trunc(std::sin(first) * s) + moved.y),
         deg},
        {TPoint(centre.x + Trunc(std::cos(second) * s), centre.y + Trunc(std::sin(second) * s)),
         deg},
    };
}

} // namespace

TRotationIndicator::TRotationIndicator(int channel, TPoint origin, TPoint opposite,
                                       TPoint labelPoint, const char* label, TColor colour,
                                       double w, double h, double fullScale)
    : TDataChannel(static_cast<short>(channel), origin, opposite, labelPoint, label, colour, w, h,
                   false, Centered),
      BoxRect(origin.x, origin.y, origin.x + Trunc(w), origin.y + Trunc(h)),
      CentrePoint(origin.x + Trunc(w) / 2, origin.y + Trunc(h) / 2), FullScaleAngle(fullScale),
      R((BoxRect.right - BoxRect.left) / 2) {
    PlotColor(TColor::White, 1, 0);
}

// An x of -1 in NeedleEndA marks that no needle is on display; the drawing code tests that one
// coordinate.
void TRotationIndicator::StartDisplay() {
    NeedleEndA = TPoint(-1, -1);
    NeedleEndB = TPoint(-1, -1);
}

void TRotationIndicator::StartDisplay(OWL::TDC& dc) {
    TDataChannel::StartDisplay(dc);
    StartDisplay();
}

void TRotationIndicator::DisplayPoint(OWL::TDC& dc, double angle, double /*y*/, HPEN /*pen*/) {
    DrawNeedle(dc, angle);
}

// XOR drawing restores the pixels when the same line is drawn twice, so the old needle is erased
// by repeating it with the same pen before the new one is drawn. This holds only while the picture
// beneath is unchanged.
void TRotationIndicator::DrawNeedle(OWL::TDC& dc, double theta) {
    const int oldRop = dc.SetROP2(R2_XORPEN);
    OWL::TPen pen(PlotColor(), 2, PS_SOLID);
    dc.SelectObject(pen);
    if (NeedleEndA.x != -1) {
        dc.MoveTo(NeedleEndA);
        dc.LineTo(NeedleEndB);
    }
    // Both ends use the same truncated offsets, which keeps the centre exactly midway. With R = 50
    // and theta = 0.1 they are (49, 4) and (-49, -4).
    const int c = Trunc(std::cos(theta) * R);
    const int s = Trunc(std::sin(theta) * R);
    NeedleEndA = TPoint(CentrePoint.x + c, CentrePoint.y + s);
    NeedleEndB = TPoint(CentrePoint.x - c, CentrePoint.y - s);
    dc.MoveTo(NeedleEndA);
    dc.LineTo(NeedleEndB);
    // The pen must be out of the DC before its destructor deletes it at the end of the scope.
    dc.RestorePen();
    dc.SetROP2(oldRop);
}

void TRotationIndicator::RemoveNeedle(OWL::TDC& dc) {
    if (NeedleEndA.x == -1) {
        return;
    }
    const int oldRop = dc.SetROP2(R2_XORPEN);
    OWL::TPen pen(PlotColor(), 1, PS_SOLID);
    dc.SelectObject(pen);
    dc.MoveTo(NeedleEndA);
    dc.LineTo(NeedleEndB);
    dc.RestorePen();
    dc.SetROP2(oldRop);
}

// Draws outward from the rim at phi and again at the opposite end of the diameter, so one call
// serves both sides. With R = 50 and length 13 the tick spans radii 50 to 63.
void TRotationIndicator::DrawTick(OWL::TDC& dc, double phi, int length) {
    OWL::TPen pen(TickColor(dc), 1, PS_SOLID);
    dc.SelectObject(pen);
    const int c = Trunc(std::cos(phi) * R);
    const int s = Trunc(std::sin(phi) * R);
    const int c2 = Trunc(std::cos(phi) * (R + length));
    const int s2 = Trunc(std::sin(phi) * (R + length));
    dc.MoveTo(CentrePoint.x + c, CentrePoint.y + s);
    dc.LineTo(CentrePoint.x + c2, CentrePoint.y + s2);
    dc.MoveTo(CentrePoint.x - c, CentrePoint.y - s);
    dc.LineTo(CentrePoint.x - c2, CentrePoint.y - s2);
    dc.RestorePen();
}

// The ellipses are filled, so the face covers whatever lies inside the box and has to precede the
// diameter line and the needle.
void TRotationIndicator::DrawDialFace(OWL::TDC& dc) {
    const bool paper = IsPrinterDC(dc);
    OWL::TBrush brush(paper ? TColor::White : GetBackgroundColor());
    dc.SelectObject(brush);
    if (!paper) {
        OWL::TPen outer(TColor(128, 128, 128), 3, PS_SOLID);
        dc.SelectObject(outer);
        dc.Ellipse(BoxRect);
        // Narrower than the dark grey pen before it, so a dark edge remains around the light rim.
        OWL::TPen inner(TColor(192, 192, 192), 2, PS_SOLID);
        dc.SelectObject(inner);
        dc.Ellipse(BoxRect);
        dc.RestorePen();
    } else {
        dc.Ellipse(BoxRect);
        dc.Ellipse(BoxRect);
    }
    OWL::TPen ring(paper ? TColor::Black : GetBackgroundColor(), 1, PS_SOLID);
    dc.SelectObject(ring);
    dc.Ellipse(BoxRect.left + 1, BoxRect.top + 1, BoxRect.right - 1, BoxRect.bottom - 1);
    dc.RestorePen();
    dc.RestoreBrush();
}

// Uses the pen and brush the caller has selected. The order of the angles matters: swapping them
// fills the rest of the disc instead.
void TRotationIndicator::DrawWedge(OWL::TDC& dc, double from, double to) {
    // The box deflated by 2; the wedge runs counter-clockwise in the y-up
    // space from one radial to the other, as a filled polygon.
    const double left = BoxRect.left + 2;
    const double right = BoxRect.right - 2;
    // The box's top is its smaller y when h is positive, because it is built from the origin
    // upward; min and max make the deflation work either way round.
    const double bottom = std::min(BoxRect.top, BoxRect.bottom) + 2;
    const double top = std::max(BoxRect.top, BoxRect.bottom) - 2;
    const double cx = (left + right) / 2.0;
    const double cy = (bottom + top) / 2.0;
    const double rx = (right - left) / 2.0;
    const double ry = (top - bottom) / 2.0;
    // fmod keeps the sign of its first operand, so a negative difference gets a full turn added:
    // from 0 to -0.3 becomes a sweep of about 5.98.
    double sweep = std::fmod(to - from, 2.0 * kPi);
    if (sweep < 0) {
        sweep += 2.0 * kPi;
    }
    // Roughly one step per 2 degrees, and at least two. A sweep of 0.3 radians (17.2 degrees)
    // gives 9 steps, hence 10 arc points plus the centre; Polygon closes the outline itself.
    const int steps = std::max(2, static_cast<int>(sweep / (kPi / 90.0)) + 1);
    std::vector<TPoint> points;
    points.emplace_back(static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy)));
    for (int i = 0; i <= steps; ++i) {
        const double a = from + sweep * i / steps;
        points.emplace_back(static_cast<int>(std::lround(cx + std::cos(a) * rx)),
                            static_cast<int>(std::lround(cy + std::sin(a) * ry)));
    }
    dc.Polygon(points.data(), static_cast<int>(points.size()));
}

void TRotationIndicator::DrawExtremes(OWL::TDC& dc, double zero, double angle1, double angle2,
                                      double value1, double value2, const char* label1,
                                      const char* label2, bool vertical) {
    RemoveNeedle(dc);
    const double r2 = 1.2 * R;
    // One extreme: the wedge from `from` to `to` and its mirror image through
    // the centre in `colour`, and `text` put where `place` says from the
    // point at 1.2 R on the angle `tip` and the text's size.
    auto drawExtreme = [&](TColor colour, double from, double to, double tip, const char* text,
                           auto place) {
        // Pen and brush share the colour, so the wedge has no contrasting outline.
        OWL::TPen pen(colour, 1, PS_SOLID);
        OWL::TBrush brush(colour);
        dc.SelectObject(pen);
        dc.SelectObject(brush);
        const TPoint p(CentrePoint.x + Trunc(std::cos(tip) * r2),
                       CentrePoint.y + Trunc(std::sin(tip) * r2));
        DrawWedge(dc, from, to);
        const TColor oldText = dc.SetTextColor(colour);
        // Measured on the target DC, unlike the scale labels, so the placement suits the font in
        // use there, on paper too.
        const TPoint at = place(p, dc.GetTextExtent(text));
        dc.TextOut(at.x, at.y, text);
        // Moving both angles by half a turn leaves the sweep unchanged and gives the mirror image.
        DrawWedge(dc, from + kPi, to + kPi);
        dc.SetTextColor(oldText);
        dc.RestorePen();
        dc.RestoreBrush();
    };
    char text[64];
    // The value in degrees decides whether a wedge appears, while the angle only shapes it;
    // exactly 0.5 draws nothing. snprintf cuts a label too long for the buffer.
    if (value2 > 0.5) {
        const double a2 = angle2 + zero;
        std::snprintf(text, sizeof text, "%4.1f\xB0 %s", value2, label2 ? label2 : "");
        // On a vertical dial positive angles lean toward smaller x, so the text ends at the tip;
        // otherwise it starts to the right and is raised by its own height.
        drawExtreme(kPositiveColor, zero, a2, a2, text, [vertical](TPoint p, OWL::TSize size) {
            return vertical ? TPoint(p.x - size.cx, p.y + 5) : TPoint(p.x + 10, p.y + size.cy);
        });
    }
    // The angle lies below zero here, so it goes first to keep the counter-clockwise wedge small:
    // from -0.3 to 0 sweeps 0.3. The text drops the sign, as colour and label already tell the
    // side.
    if (value1 < -0.5) {
        const double a1 = angle1 + zero;
        std::snprintf(text, sizeof text, "%4.1f\xB0 %s", std::fabs(value1), label1 ? label1 : "");
        drawExtreme(kNegativeColor, a1, zero, a1, text, [vertical](TPoint p, OWL::TSize) {
            return vertical ? TPoint(p.x, p.y + 5) : TPoint(p.x + 10, p.y);
        });
    }
}

// ---- Horizontal zero direction ---------------------------------------------------------

THRotationIndicator::THRotationIndicator(int channel, TPoint origin, TPoint opposite,
                                         TPoint labelPoint, const char* label, TColor colour,
                                         double w, double h, double fullScale, int degrees)
    : TRotationIndicator(channel, origin, opposite, labelPoint, label, colour, w, h, fullScale) {
    // The two full-scale labels share the same x, one above and one below the zero line. The upper
    // one is raised by its height, and "0" by half of its own to centre it on the line.
    const auto scale = DialScale(
        CentrePoint, R, degrees, FullScaleAngle, -FullScaleAngle,
        [this](OWL::TSize zero) { return TPoint(CentrePoint.x + R + 10, CentrePoint.y + zero.cy / 2); },
        [](OWL::TSize deg) { return TPoint(0, deg.cy); });
    for (const ScaleLabel& text : scale) {
        AddSymbol(new TGraphLabel(text.At.x, text.At.y, GetGridColor(), text.Text.c_str()));
    }
}

void THRotationIndicator::DisplayLabels(OWL::TDC& dc) {
    TDataChannel::DisplayLabels(dc);
    DrawDialFace(dc);
    OWL::TPen pen(TickColor(dc), 1, PS_SOLID);
    dc.SelectObject(pen);
    const int y = BoxRect.top + (BoxRect.bottom - BoxRect.top) / 2;
    dc.MoveTo(BoxRect.left, y);
    dc.LineTo(BoxRect.right, y);
    dc.RestorePen();
    // Eleven positions from zero to full scale, mirrored below the zero line, with longer ticks at
    // the ends and the middle. For a full scale of 0.5 they lie 0.05 apart and the middle one is
    // at 0.25.
    for (int i = 0; i <= 10; ++i) {
        const double phi = i * FullScaleAngle / 10.0;
        const int length = (i == 0 || i == 10) ? 13 : (i == 5 ? 11 : 9);
        DrawTick(dc, phi, length);
        DrawTick(dc, -phi, length);
    }
}

void THRotationIndicator::DisplayExtremes(OWL::TDC& dc, double angle1, double angle2, double value1,
                                          double value2, const char* label1, const char* label2) {
    DrawExtremes(dc, 0.0, angle1, angle2, value1, value2, label1, label2, false);
}

// ---- Vertical zero direction -------------------------------------------------------------

TVRotationIndicator::TVRotationIndicator(int channel, TPoint origin, TPoint opposite,
                                         TPoint labelPoint, const char* label, TColor colour,
                                         double w, double h, double fullScale, int degrees)
    : TRotationIndicator(channel, origin, opposite, labelPoint, label, colour, w, h, fullScale) {
    // The quarter turn here must agree with Offset, which turns the needle and wedges. The first
    // label falls left of the centre and is moved left by its width so that it ends at its point;
    // the second starts at its point on the right.
    const auto scale = DialScale(
        CentrePoint, R, degrees, FullScaleAngle + kHalfPi, kHalfPi - FullScaleAngle,
        [this](OWL::TSize zero) {
            return TPoint(CentrePoint.x - zero.cx / 2, CentrePoint.y + R + zero.cy + 5);
        },
        [](OWL::TSize deg) { return TPoint(-deg.cx, 0); });
    for (const ScaleLabel& text : scale) {
        AddSymbol(new TGraphLabel(text.At.x, text.At.y, GetGridColor(), text.Text.c_str()));
    }
}

// Angle 0 gives an upright needle, and positive angles tilt its upper end toward smaller x.
void TVRotationIndicator::DisplayPoint(OWL::TDC& dc, double angle, double /*y*/, HPEN /*pen*/) {
    DrawNeedle(dc, angle + Offset);
}

void TVRotationIndicator::DisplayLabels(OWL::TDC& dc) {
    TDataChannel::DisplayLabels(dc);
    DrawDialFace(dc);
    OWL::TPen pen(TickColor(dc), 1, PS_SOLID);
    dc.SelectObject(pen);
    const int x = BoxRect.left + (BoxRect.right - BoxRect.left) / 2;
    dc.MoveTo(x, BoxRect.top);
    dc.LineTo(x, BoxRect.bottom);
    dc.RestorePen();
    for (int i = 0; i <= 10; ++i) {
        const double phi = i * FullScaleAngle / 10.0;
        const int length = (i == 0 || i == 10) ? 13 : (i == 5 ? 11 : 9);
        DrawTick(dc, phi + kHalfPi, length);
        // The negated angle reaches the mirrored position through the opposite end that DrawTick
        // also draws: for phi = 0.2 it is -1.77, whose opposite is 1.37, or pi/2 - 0.2.
        DrawTick(dc, -(phi + kHalfPi), length);
    }
}

void TVRotationIndicator::DisplayExtremes(OWL::TDC& dc, double angle1, double angle2, double value1,
                                          double value2, const char* label1, const char* label2) {
    // Passing Offset as the zero direction makes the wedges start from the upright, in line with
    // the needle.
    DrawExtremes(dc, Offset, angle1, angle2, value1, value2, label1, label2, true);
}
