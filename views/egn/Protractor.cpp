/*
 * Draws two protractor fans with GDI+: a frontal one with lines at 10 to 60 degrees on both sides
 * of a centre, and a sagittal one with four lines from 90 to 120 degrees. The coordinates are
 * y-up, so the lines run down from the centre. Each fan draws its lines first, then flips the
 * world transform and draws the labels, whose y values are mirrored beforehand to make up for the
 * flip.
 */
#include "views/egn/Protractor.h"

#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/owl/DC.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// The GDI+ objects both fans draw with, made on the DC and released at the end.
class FanPainter {
public:
    // Pen and brush share one opaque colour, so labels match their lines. The window extent is
    // kept because the flip for the text needs its height.
    FanPainter(OWL::TDC& dc, OWL::TColor colour) : Extent(dc.GetWindowExt()) {
        GdipCreateFromHDC(dc.GetHDC(), &Graphics);
        GdipSetSmoothingMode(Graphics, SmoothingModeAntiAlias);
        GdipSetPageUnit(Graphics, UnitPixel);
        GdipResetClip(Graphics);
        const ARGB c = MakeARGB(255, colour.Red(), colour.Green(), colour.Blue());
        GdipCreatePen1(c, 1.0f, UnitPixel, &Pen);
        const std::u16string face = AnsiToWide("Verdana");
        GdipCreateFontFamilyFromName(face.c_str(), nullptr, &Family);
        GdipCreateFont(Family, 10.0f, FontStyleRegular, UnitPixel, &Font);
        GdipCreateSolidFill(c, &Brush);
    }
    ~FanPainter() {
        GdipDeleteMatrix(Upright);
        GdipDeleteBrush(Brush);
        GdipDeleteFont(Font);
        GdipDeleteFontFamily(Family);
        GdipDeletePen(Pen);
        GdipDeleteGraphics(Graphics);
    }
    // A copy would release the same GDI+ objects a second time.
    FanPainter(const FanPainter&) = delete;
    FanPainter& operator=(const FanPainter&) = delete;

    void Line(const OWL::TPoint& from, const OWL::TPoint& to) {
        GdipDrawLineI(Graphics, Pen, from.x, from.y, to.x, to.y);
    }

    // From here on a point (x, y) lands at (x, e.y - y): text upright in
    // the y-up space.
    void TurnTextUpright() {
        // With an extent of 400, y = 150 lands at 250. Lines have to be drawn before this call,
        // since it would mirror them too.
        GdipCreateMatrix2(1, 0, 0, -1, 0, static_cast<REAL>(Extent.cy), &Upright);
        GdipSetWorldTransform(Graphics, Upright);
    }

    int FontHeight() const {
        REAL height = 0;
        GdipGetFontHeightGivenDPI(Font, 0, &height);
        return static_cast<int>(height);
    }

    // %g drops the decimals of whole numbers, so 10.0 becomes 10 with a degree sign. The layout
    // box has no size, which GDI+ takes as unlimited: the text does not wrap, and the format
    // aligns it about x.
    void Label(double degrees, double x, double y, const GpStringFormat* format) {
        char text[32];
        std::snprintf(text, sizeof text, "%g\xB0", degrees);
        const std::u16string wide = AnsiToWide(text);
        const GpRectF at{static_cast<REAL>(x), static_cast<REAL>(y), 0, 0};
        GdipDrawString(Graphics, wide.c_str(), -1, Font, &at, format, Brush);
    }

    OWL::TSize Extent;

private:
    GpGraphics* Graphics = nullptr;
    GpPen* Pen = nullptr;
    GpFontFamily* Family = nullptr;
    GpFont* Font = nullptr;
    GpSolidFill* Brush = nullptr;
    GpMatrix* Upright = nullptr;
};

// The y of frontal line i before truncation.
double FrontalY(const OWL::TPoint& centre, double r, int i) {
    // The line ends a fixed r to the side, not on a circle, so steeper lines are longer. With r =
    // 100, centre y = 300 and i = 3 the result is 300.5 - 57.7 = 242.8, which callers cut to 242.
    return std::tan(-kDegree * 10 * i) * r + centre.y + 0.5;
}

} // namespace

namespace clyegnvw {

// The right-hand end, the same point DrawFrontalProtractor works out for its right side.
OWL::TPoint FrontalLineEnd(const OWL::TPoint& centre, double r, int i) {
    return OWL::TPoint(static_cast<int>(centre.x + r), static_cast<int>(FrontalY(centre, r, i)));
}

// Here the drop is fixed at r and the line leans 10 * j degrees from the vertical towards smaller
// x. With centre (200, 300), r = 100 and j = 3, theta is 240 and the end is (141, 200). At j = 0
// the tangent is huge and the quotient practically zero, which leaves x at 199.
OWL::TPoint SagittalLineEnd(const OWL::TPoint& centre, double r, int j) {
    const double theta = 270.0 - 10.0 * j;
    return OWL::TPoint(static_cast<int>(centre.x - (r / std::tan(kDegree * theta) + 0.5)),
                       static_cast<int>(centre.y - r));
}

} // namespace clyegnvw

void DrawFrontalProtractor(OWL::TDC& dc, const OWL::TPoint& centre, double r, OWL::TColor colour) {
    FanPainter fan(dc, colour);
    const int rightX = static_cast<int>(centre.x + r);
    const int leftX = static_cast<int>(centre.x - r);
    for (int i = 1; i <= 6; ++i) {
        fan.Line(centre, OWL::TPoint(rightX, static_cast<int>(FrontalY(centre, r, i))));
    }
    for (int i = 1; i <= 6; ++i) {
        fan.Line(centre, OWL::TPoint(leftX, static_cast<int>(FrontalY(centre, r, i))));
    }

    fan.TurnTextUpright();
    const int halfHeight = fan.FontHeight() / 2;
    auto labelY = [&](int i) {
        // Undoes the flip, then moves up by half the text height so that the label is centred on
        // its line's end. With extent 400, y = 242.8 and a font height of 12 this gives 157 - 6 =
        // 151.
        return static_cast<int>(fan.Extent.cy - FrontalY(centre, r, i)) - halfHeight;
    };
    for (int i = 1; i <= 6; ++i) {
        fan.Label(10.0 * i, rightX + 2, labelY(i), nullptr);
    }
    GpStringFormat* far = nullptr;
    GdipCreateStringFormat(0, 0, &far);
    // Far alignment makes the text end at leftX, so the left labels grow away from the fan. The
    // right ones, without a format, start two pixels past their lines.
    GdipSetStringFormatAlign(far, StringAlignmentFar);
    for (int i = 1; i <= 6; ++i) {
        fan.Label(10.0 * i, leftX, labelY(i), far);
    }
    GdipDeleteStringFormat(far);
}

void DrawSagittalProtractor(OWL::TDC& dc, const OWL::TPoint& centre, double r, OWL::TColor colour) {
    FanPainter fan(dc, colour);
    for (int j = 0; j <= 3; ++j) {
        fan.Line(centre, clyegnvw::SagittalLineEnd(centre, r, j));
    }
    fan.TurnTextUpright();
    GpStringFormat* centred = nullptr;
    GdipCreateStringFormat(0, 0, &centred);
    GdipSetStringFormatAlign(centred, StringAlignmentCenter);
    for (int j = 0; j <= 3; ++j) {
        const OWL::TPoint end = clyegnvw::SagittalLineEnd(centre, r, j);
        // The y is mirrored in advance and lands at the height of the line ends. The text hangs
        // below that height, centred on each end.
        fan.Label(90.0 + 10.0 * j, end.x, fan.Extent.cy - (centre.y - r), centred);
    }
    GdipDeleteStringFormat(centred);
}
