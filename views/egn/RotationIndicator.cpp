#include "views/egn/RotationIndicator.h"

#include "docview/DisplaySettings.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

#include <cmath>
#include <cstdio>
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

void TRotationIndicator::DrawNeedle(OWL::TDC& dc, double theta) {
    const int oldRop = dc.SetROP2(R2_XORPEN);
    OWL::TPen pen(PlotColor(), 2, PS_SOLID);
    dc.SelectObject(pen);
    if (NeedleEndA.x != -1) {
        dc.MoveTo(NeedleEndA);
        dc.LineTo(NeedleEndB);
    }
    const int c = Trunc(std::cos(theta) * R);
    const int s = Trunc(std::sin(theta) * R);
    NeedleEndA = TPoint(CentrePoint.x + c, CentrePoint.y + s);
    NeedleEndB = TPoint(CentrePoint.x - c, CentrePoint.y - s);
    dc.MoveTo(NeedleEndA);
    dc.LineTo(NeedleEndB);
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

void TRotationIndicator::DrawDialFace(OWL::TDC& dc) {
    const bool paper = IsPrinterDC(dc);
    OWL::TBrush brush(paper ? TColor::White : GetBackgroundColor());
    dc.SelectObject(brush);
    if (!paper) {
        OWL::TPen outer(TColor(128, 128, 128), 3, PS_SOLID);
        dc.SelectObject(outer);
        dc.Ellipse(BoxRect);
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

void TRotationIndicator::DrawWedge(OWL::TDC& dc, double from, double to) {
    // The box deflated by 2; the wedge runs counter-clockwise in the y-up
    // space from one radial to the other, as a filled polygon.
    const double left = BoxRect.left + 2;
    const double right = BoxRect.right - 2;
    const double bottom = std::min(BoxRect.top, BoxRect.bottom) + 2;
    const double top = std::max(BoxRect.top, BoxRect.bottom) - 2;
    const double cx = (left + right) / 2.0;
    const double cy = (bottom + top) / 2.0;
    const double rx = (right - left) / 2.0;
    const double ry = (top - bottom) / 2.0;
    double sweep = std::fmod(to - from, 2.0 * kPi);
    if (sweep < 0) {
        sweep += 2.0 * kPi;
    }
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
    if (value2 > 0.5) {
        OWL::TPen pen(kPositiveColor, 1, PS_SOLID);
        OWL::TBrush brush(kPositiveColor);
        dc.SelectObject(pen);
        dc.SelectObject(brush);
        const double a2 = angle2 + zero;
        const TPoint p(CentrePoint.x + Trunc(std::cos(a2) * r2),
                       CentrePoint.y + Trunc(std::sin(a2) * r2));
        DrawWedge(dc, zero, a2);
        const TColor oldText = dc.SetTextColor(kPositiveColor);
        char text[64];
        std::snprintf(text, sizeof text, "%4.1f\xB0 %s", value2, label2 ? label2 : "");
        const OWL::TSize size = dc.GetTextExtent(text);
        if (vertical) {
            dc.TextOut(p.x - size.cx, p.y + 5, text);
        } else {
            dc.TextOut(p.x + 10, p.y + size.cy, text);
        }
        DrawWedge(dc, zero + kPi, a2 + kPi);
        dc.SetTextColor(oldText);
        dc.RestorePen();
        dc.RestoreBrush();
    }
    if (value1 < -0.5) {
        OWL::TPen pen(kNegativeColor, 1, PS_SOLID);
        OWL::TBrush brush(kNegativeColor);
        dc.SelectObject(pen);
        dc.SelectObject(brush);
        const double a1 = angle1 + zero;
        const TPoint p(CentrePoint.x + Trunc(std::cos(a1) * r2),
                       CentrePoint.y + Trunc(std::sin(a1) * r2));
        DrawWedge(dc, a1, zero);
        const TColor oldText = dc.SetTextColor(kNegativeColor);
        char text[64];
        std::snprintf(text, sizeof text, "%4.1f\xB0 %s", std::fabs(value1), label1 ? label1 : "");
        if (vertical) {
            dc.TextOut(p.x, p.y + 5, text);
        } else {
            dc.TextOut(p.x + 10, p.y, text);
        }
        DrawWedge(dc, a1 + kPi, zero + kPi);
        dc.SetTextColor(oldText);
        dc.RestorePen();
        dc.RestoreBrush();
    }
}

// ---- Horizontal zero direction ---------------------------------------------------------

THRotationIndicator::THRotationIndicator(int channel, TPoint origin, TPoint opposite,
                                         TPoint labelPoint, const char* label, TColor colour,
                                         double w, double h, double fullScale, int degrees)
    : TRotationIndicator(channel, origin, opposite, labelPoint, label, colour, w, h, fullScale) {
    const TColor grid = GetGridColor();
    const double s = R * 1.15;
    const double f = FullScaleAngle;
    const OWL::TSize zeroSize = ScreenTextSize("0");
    AddSymbol(new TGraphLabel(CentrePoint.x + R + 10, CentrePoint.y + zeroSize.cy / 2, grid, "0"));
    const std::string deg = DegreesText(degrees);
    const OWL::TSize degSize = ScreenTextSize(deg.c_str());
    AddSymbol(new TGraphLabel(CentrePoint.x + Trunc(std::cos(f) * s),
                              CentrePoint.y + Trunc(std::sin(f) * s) + degSize.cy, grid,
                              deg.c_str()));
    AddSymbol(new TGraphLabel(CentrePoint.x + Trunc(std::cos(-f) * s),
                              CentrePoint.y + Trunc(std::sin(-f) * s), grid, deg.c_str()));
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
    const TColor grid = GetGridColor();
    const double s = R * 1.15;
    const double f = FullScaleAngle;
    const OWL::TSize zeroSize = ScreenTextSize("0");
    AddSymbol(new TGraphLabel(CentrePoint.x - zeroSize.cx / 2, CentrePoint.y + R + zeroSize.cy + 5,
                              grid, "0"));
    const std::string deg = DegreesText(degrees);
    const OWL::TSize degSize = ScreenTextSize(deg.c_str());
    AddSymbol(new TGraphLabel(CentrePoint.x + Trunc(std::cos(f + kHalfPi) * s) - degSize.cx,
                              CentrePoint.y + Trunc(std::sin(f + kHalfPi) * s), grid, deg.c_str()));
    AddSymbol(new TGraphLabel(CentrePoint.x + Trunc(std::cos(kHalfPi - f) * s),
                              CentrePoint.y + Trunc(std::sin(kHalfPi - f) * s), grid, deg.c_str()));
}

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
        DrawTick(dc, -(phi + kHalfPi), length);
    }
}

void TVRotationIndicator::DisplayExtremes(OWL::TDC& dc, double angle1, double angle2, double value1,
                                          double value2, const char* label1, const char* label2) {
    DrawExtremes(dc, Offset, angle1, angle2, value1, value2, label1, label2, true);
}
