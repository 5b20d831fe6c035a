// The measurement annotations of a whole X-Y drawing: the TENS rest and
// pulse positions with the line through them and its angle, the colour
// legend, distance labels, the protrusion area, the user point and the ZQV
// edge, the extreme rotations on the dials, and arrows with values for the
// maximum opening, the opening and closing velocities, the lateral
// movements and the slant. Everything comes from the recording's stored
// jaw-tracking results; nothing is kept between passes.

#include "views/egn/XYDataSet.h"

#include "docview/DisplaySettings.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/RotationIndicator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using OWL::TColor;
using OWL::TPoint;

namespace {

constexpr double kPi = 3.14159265358979323846;
const TColor kMagenta(255, 0, 255);
const TColor kGreen(0, 255, 0);
const TColor kBlue(0, 0, 255);

int Trunc(double v) {
    return static_cast<int>(v);
}

// The format must take exactly one double. Text beyond 63 characters is cut off, still with its
// terminator.
std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Heads at both ends make a dimension arrow, the usual case here; the lateral movements in the
// frontal plot pass one flag as false to get a single head at the outer end.
void Arrow(OWL::TDC& dc, int x1, int y1, int x2, int y2, const TColor& colour,
           bool headAtStart = true, bool headAtEnd = true) {
    TGraphArrow arrow(x1, y1, x2, y2, colour, headAtStart, headAtEnd);
    arrow.Display(dc);
}

// A filled dot of radius 3 in `colour` (paper colour when printing).
void Dot(OWL::TDC& dc, int x, int y, const TColor& colour) {
    const TColor c = IsPrinterDC(dc) ? CheckColor(colour) : colour;
    OWL::TPen pen(c, 1, PS_SOLID);
    OWL::TBrush brush(c);
    dc.SelectObject(pen);
    dc.SelectObject(brush);
    // Ellipse leaves out the right and bottom edge of its box, so +4 against -3 gives a dot 7
    // pixels across, centred on x, y.
    dc.Ellipse(x - 3, y - 3, x + 4, y + 4);
    dc.RestoreBrush();
    dc.RestorePen();
}

// A dashed line 2 pixels wide: 5 pixels drawn, 10 left out, from a to b.
void DashedLine(OWL::TDC& dc, TPoint a, TPoint b, const TColor& colour) {
    OWL::TPen pen(colour, 2, PS_SOLID);
    dc.SelectObject(pen);
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Two equal points draw nothing, which also keeps length from being a zero divisor. For a
    // length of 32 the dashes run 0 to 5, 15 to 20 and 30 to 32, the last one cut at b.
    if (length > 0.0) {
        for (double at = 0.0; at < length; at += 15.0) {
            const double end = std::min(at + 5.0, length);
            dc.MoveTo(static_cast<int>(std::lround(a.x + dx * at / length)),
                      static_cast<int>(std::lround(a.y + dy * at / length)));
            dc.LineTo(static_cast<int>(std::lround(a.x + dx * end / length)),
                      static_cast<int>(std::lround(a.y + dy * end / length)));
        }
    }
    dc.RestorePen();
}

// The line through two points as x at a height; a vertical line (or one
// whose slope is almost flat) keeps the first point's x.
struct Line {
    TPoint Unused;
    double Px;
    double Py;
    double Rx;
    double Ry;
    double XAt(double y) const {
        // Covers two identical points as well: both cases would divide by zero in the slope.
        if (Px == Rx) {
            return Px;
        }
        // Solves y = m * x + c for x. Through (100, 200) and (110, 180) m is -2 and c is 400, so
        // height 100 is met at x = 150. An almost flat line would be met far outside the drawing,
        // hence the limit on m.
        const double m = (Py - Ry) / (Px - Rx);
        if (std::fabs(m) < 0.00001) {
            return Px;
        }
        const double c = Py - m * Px;
        return (y - c) / m;
    }
};

} // namespace

// Fetches the rest and pulse positions once and passes them to the sagittal and frontal passes,
// then adds the dials and the arrows. The passes change the text colour freely; it is put back
// here at the end, together with the font, which is a local and must leave the DC before it is
// destroyed.
void TXYDataSet::DrawAnnotations(OWL::TDC& dc, int step, bool hasPauses) {
    RawDataFile& data = *Data;
    OWL::TFont font(FontName(), FontSize(), 0, 0, 0, FontStyle());
    dc.SelectObject(font);
    const TColor oldText = dc.GetTextColor();

    const short type = data.TraceType();
    const bool tens = data.TENSPulsePresent() && type != 77 && type != 78 && type != 79 &&
                      type != 81 && type != 82 && !hasPauses;
    // Index 0 is vertical, 1 is A/P and 2 is lateral, in millimetres. Both arrays stay zero unless
    // tens is set, and the passes rely on that: their tests for a non-zero rest value then drop
    // the rest dot and its distances too.
    float pulse[3] = {0, 0, 0};
    float rest[3] = {0, 0, 0};
    if (tens) {
        data.GetPulsePosition(pulse);
        data.GetRestPosition(rest);
    }
    // The slot is checked against the channel count before it is used to ask for a gain.
    const bool verticalRecorded = VerticalSlot >= 0 && VerticalSlot < data.NumberOfChannels();
    // A high vertical gain spreads a millimetre over more pixels, so the passes place their
    // distance arrows fewer millimetres from the reference, for example 0.25 instead of 0.5.
    const bool bigGain = verticalRecorded && ((data.ChannelGain(VerticalSlot) & 0xFF) == 48 ||
                                              data.ChannelMagnification(VerticalSlot) == 10);
    const bool measurements = DisplayXYMeasurements();

    DrawSagittalAnnotations(dc, step, hasPauses, rest, pulse, tens, bigGain, measurements);
    DrawFrontalAnnotations(dc, rest, pulse, tens, bigGain, measurements);
    if (ShowRotations) {
        DrawRotationExtremes(dc);
    }
    if (!QuickScan && data.TranslationData() && measurements) {
        DrawMeasurementArrows(dc, tens);
    }

    dc.SetTextColor(oldText);
    dc.RestoreFont();
}

// Converts millimetres to pixels as origin + scale * A/P for x and origin - scale * vertical for
// y. The blocks for the line, the dots, the distances, the protrusion area and the angle have
// separate conditions, so one can be missing while the others are drawn.
void TXYDataSet::DrawSagittalAnnotations(OWL::TDC& dc, int step, bool hasPauses, const float* rest,
                                         const float* pulse, bool tens, bool bigGain,
                                         bool measurements) {
    if (!SagittalPlot) {
        return;
    }
    RawDataFile& data = *Data;
    const bool paper = IsPrinterDC(dc);
    const TColor grid = paper ? CheckColor(GetGridColor()) : GetGridColor();
    const double sx = SagittalOrigin.x;
    const double sy = SagittalOrigin.y;
    const double sH = SagittalHScale;
    const double sV = SagittalVScale;

    const double restX = sx + sH * rest[1];
    const double restY = sy - sV * rest[0];
    // Points of the rest-pulse line at 4 and 5 mm above the zero. They are set just when tens is
    // true, and the angle at the end of the method, which starts from them, tests tens as well.
    TPoint p4;
    TPoint p5;
    if (tens) {
        const double pulseX = sx + sH * pulse[1];
        const double pulseY = sy - sV * pulse[0];
        const Line line{TPoint(), pulseX, pulseY, restX, restY};
        const double y0 = sy;
        const double y4 = sy - 4 * sV;
        const double y5 = sy - 5 * sV;
        DashedLine(dc, TPoint(Trunc(line.XAt(y4) + 0.5), Trunc(y4 + 0.5)),
                   TPoint(Trunc(line.XAt(y0) + 0.5), Trunc(y0 + 0.5)), grid);
        p4 = TPoint(Trunc(line.XAt(y4)), Trunc(y4));
        p5 = TPoint(Trunc(line.XAt(y5)), Trunc(y5));
        Dot(dc, Trunc(pulseX + 0.5), Trunc(pulseY + 0.5), kMagenta);

        const OWL::TSize pulseSize = dc.GetTextExtent("Pulse Position");
        // All three legend rows start at the x that puts "Pulse Position" 10 pixels from the right
        // edge of the window extent.
        const int x = dc.GetWindowExt().cx - pulseSize.cx - 10;
        dc.SetTextColor(kMagenta);
        dc.TextOut(x, 100, "Pulse Position");
        dc.SetTextColor(kGreen);
        dc.TextOut(x, 100 + pulseSize.cy, "Rest Position");
        dc.SetTextColor(kBlue);
        dc.TextOut(x, 100 + 2 * pulseSize.cy, "Tap Position");
    }
    if (rest[0] > 0) {
        Dot(dc, Trunc(restX + 0.5), Trunc(restY + 0.05), kGreen);
    }
    // The legend leaves its last colour in the DC, so the grid colour must be set again before the
    // distances are written.
    dc.SetTextColor(grid);

    // Draws a horizontal arrow from the zero to `value`, k millimetres above the rest height, with
    // the text centred on it. With sx 300, sH 20 and a value of -1.5 the arrow runs from 300 to
    // 270, the text is centred on 285 and ends in "1.5A": the sign becomes the letter. Different k
    // values keep the pulse and rest arrows apart.
    auto distance = [&](double k, double value, const char* format) {
        const int y = Trunc(sy - (rest[0] + k) * sV);
        const int xs = Trunc(sx);
        const int xe = Trunc(sx + value * sH);
        Arrow(dc, xs, y, xe, y, grid);
        char text[64];
        std::snprintf(text, sizeof text, format, std::fabs(value), value > 0 ? 'P' : 'A');
        const OWL::TSize size = dc.GetTextExtent(text);
        dc.TextOut(std::min(xs, xe) + std::abs(xs - xe) / 2 - size.cx / 2, y - 4, text);
    };
    if (tens && pulse[1] != 0 && measurements) {
        distance(bigGain ? 0.25 : 0.5, pulse[1], "% 4.1lf%c");
    }
    if (rest[1] != 0 && measurements) {
        distance(bigGain ? 0.75 : 1.4, rest[1], "Rest:% 4.1lf%c");
    }

    // Both slots index straight into the interleaved samples below, so a slot outside the recorded
    // channels must skip the area.
    const int channels = data.NumberOfChannels();
    const bool slotsOk =
        VerticalSlot >= 0 && VerticalSlot < channels && APSlot >= 0 && APSlot < channels;
    if (data.ProtrusionPresent() && !hasPauses && slotsOk) {
        OWL::TBrush hatch(paper ? TColor::Black : GetGridColor(), HS_BDIAGONAL);
        std::vector<TPoint> points;
        points.emplace_back(Trunc(sx), Trunc(sy));
        TPoint last = points.back();
        const unsigned count = data.SampleCount();
        // A step of 0 would keep the loop on the same frame, so the stride is at least 1.
        const unsigned stride = static_cast<unsigned>(std::max(step, 1));
        // The outline starts at the zero and follows the recording from the protrusion on.
        // Repeated pixels are not stored, so the limit of 1024 counts distinct moves; when it is
        // reached, the rest of the recording is left out of the area.
        for (unsigned f = data.ProtrusionOffset(); f < count && points.size() < 1024; f += stride) {
            const double v =
                (data[f * channels + VerticalSlot] - static_cast<double>(Centre(VerticalSlot))) *
                VerticalFactor;
            const double a =
                (data[f * channels + APSlot] - static_cast<double>(Centre(APSlot))) * APFactor;
            last = TPoint(Trunc(a * sH + 0.5) + Trunc(sx), Trunc(sy) - Trunc(v * sV + 0.5));
            if (last != points.back()) {
                points.push_back(last);
            }
        }
        // Drops from the last point back to the height of the zero, so that the area is closed
        // along that horizontal line.
        points.emplace_back(last.x, Trunc(sy));
        // The region object owns the handle and deletes it at the end of the block. WINDING keeps
        // parts filled that the path circles twice in the same direction, where the alternate rule
        // would leave holes.
        OWL::TRegion region(
            CreatePolygonRgn(points.data(), static_cast<int>(points.size()), WINDING),
            OWL::AutoDelete);
        dc.FillRgn(region, hatch);
    }

    if (tens && measurements) {
        const double dv = pulse[0] - rest[0];
        const double da = pulse[1] - rest[1];
        // atan gives the tilt from the vertical, and the subtraction from 90 turns it into an
        // angle against the horizontal. Equal heights would divide by zero, so they take the
        // quarter turn directly.
        const double r = dv == 0 ? kPi / 2 : std::atan(da / dv);
        const int angle = Trunc(90 - (r * 180 / kPi + 0.5));
        // Carries the line on from 4 to 5 mm and adds a horizontal arm of 100 pixels to the left,
        // the two legs between which the angle is written. They use whatever pen the DC holds.
        dc.MoveTo(p4);
        dc.LineTo(p5);
        dc.LineTo(p5.x - 100, p5.y);
        char text[16];
        std::snprintf(text, sizeof text, "%2d\xB0", angle);
        const OWL::TSize size = dc.GetTextExtent(text);
        dc.TextOut(p5.x - 2 * size.cx, p5.y + size.cy, text);
    }
}

// The counterpart of the sagittal pass with the lateral value, index 2, in place of A/P. The last
// part also marks points in the sagittal plot, so a missing FrontalPlot must not end the method
// early.
void TXYDataSet::DrawFrontalAnnotations(OWL::TDC& dc, const float* rest, const float* pulse,
                                        bool tens, bool bigGain, bool measurements) {
    RawDataFile& data = *Data;
    const TColor grid = IsPrinterDC(dc) ? CheckColor(GetGridColor()) : GetGridColor();
    const double fx = FrontalOrigin.x;
    const double fy = FrontalOrigin.y;
    const double fH = FrontalHScale;
    const double fV = FrontalVScale;

    if (FrontalPlot) {
        const double restX = fx + fH * rest[2];
        const double restY = fy - fV * rest[0];
        if (tens) {
            const double pulseX = fx + fH * pulse[2];
            const double pulseY = fy - fV * pulse[0];
            const Line line{TPoint(), pulseX, pulseY, restX, restY};
            // With a sagittal plot present its origin and scale set the two heights, so both
            // dashed lines cover the same band of the screen.
            const double y0 = SagittalPlot ? SagittalOrigin.y : fy;
            const double y4 = y0 - 4 * (SagittalPlot ? SagittalVScale : fV);
            DashedLine(dc, TPoint(Trunc(line.XAt(y4) + 0.5), Trunc(y4 + 0.5)),
                       TPoint(Trunc(line.XAt(y0) + 0.5), Trunc(y0 + 0.5)), grid);
            Dot(dc, Trunc(pulseX + 0.5), Trunc(pulseY + 0.5), kMagenta);
        }
        if (rest[0] > 0) {
            Dot(dc, Trunc(restX + 0.5), Trunc(restY + 0.5), kGreen);
        }
        dc.SetTextColor(grid);
        const int h = dc.GetTextExtent("0").cy;
        // Heights are vertical arrows to the left of the zero, the pulse 2.5 mm away and the rest
        // 4 mm, or 1.5 and 2.5 at the high gain. A rest height of 2 mm at 20 pixels per mm makes
        // an arrow of 40 pixels with its value about halfway up.
        if (tens && measurements) {
            const int x = Trunc(fx - (bigGain ? 1.5 : 2.5) * fH);
            const int length = Trunc(pulse[0] * fV);
            Arrow(dc, x, Trunc(fy), x, Trunc(fy) - length, grid);
            dc.TextOut(x, Trunc(fy) - length / 2 + h / 2, Format("% 4.1lf", pulse[0]));
        }
        if (rest[0] > 0 && measurements) {
            const int x = Trunc(fx - (bigGain ? 2.5 : 4.0) * fH);
            const int length = Trunc(rest[0] * fV);
            Arrow(dc, x, Trunc(fy), x, Trunc(fy) - length, grid);
            const std::string text = Format("Rest:% 4.1lf", rest[0]);
            dc.TextOut(x - dc.GetTextExtent(text).cx, Trunc(fy) - length / 2 + h / 2, text);
        }
    }

    // The user point and the ZQV edge, in counts from the zero.
    auto frontalPoint = [&](int v, int l) {
        return TPoint(Trunc(fx) + Trunc(l * LateralFactor * fH),
                      Trunc(fy) + Trunc(v * VerticalFactor * fV));
    };
    auto sagittalPoint = [&](int v, int a) {
        return TPoint(SagittalOrigin.x + Trunc(a * APFactor * SagittalHScale),
                      SagittalOrigin.y + Trunc(v * VerticalFactor * SagittalVScale));
    };
    int v = 0;
    int a = 0;
    int l = 0;
    data.GetUserPoint(v, a, l);
    // Three zeros stand for no point, so a point lying exactly on the zero is not marked either.
    // The same holds for the edge below, which reuses these variables.
    if (v != 0 || a != 0 || l != 0) {
        if (FrontalPlot) {
            DrawXMarker(dc, frontalPoint(v, l), MarkerColors[MarkedUserPoint]);
        }
        if (SagittalPlot) {
            DrawXMarker(dc, sagittalPoint(v, a), MarkerColors[MarkedUserPoint]);
        }
    }
    data.GetZQVEdgePosition(v, a, l);
    if (v != 0 || a != 0 || l != 0) {
        if (FrontalPlot) {
            DrawEdgeCircle(dc, frontalPoint(v, l));
        }
        if (SagittalPlot) {
            DrawEdgeCircle(dc, sagittalPoint(v, a));
        }
    }
}

// Hands each dial its recorded extremes twice, once scaled by the dial's rotation factor and once
// by the channel gain, with a label for either end. A dial is served when it exists and its
// channel was recorded.
void TXYDataSet::DrawRotationExtremes(OWL::TDC& dc) {
    RawDataFile& data = *Data;
    auto label = [](unsigned id) { return clyegnvw::Module().LoadString(id).substr(0, 10); };
    // lo and hi are the channel's extremes in counts from its centre. f stays 0 for a slot outside
    // the recording, which makes the gain-scaled pair 0 instead of reading a gain that is not
    // there.
    auto extremes = [&](TRotationIndicator* dial, int slot, double& lo, double& hi, double& f) {
        const int number = dial->ChannelNumber();
        lo = static_cast<double>(data.GetMinimum(number)) - Centre(slot);
        hi = static_cast<double>(data.GetMaximum(number)) - Centre(slot);
        f = slot >= 0 && slot < data.NumberOfChannels() ? data.gain_as_float(slot) * 160.0 : 0.0;
    };
    double lo = 0;
    double hi = 0;
    double f = 0;
    if (HorizontalRotationIndicator && data.ChannelPresent(2)) {
        extremes(HorizontalRotationIndicator, HorizontalRotationSlot, lo, hi, f);
        HorizontalRotationIndicator->DisplayExtremes(dc, lo * HorizontalRotationFactor,
                                                     hi * HorizontalRotationFactor, lo * f, hi * f,
                                                     label(320).c_str(), label(321).c_str());
    }
    if (FrontalRotationIndicator && data.ChannelPresent(12)) {
        extremes(FrontalRotationIndicator, FrontalRotationSlot, lo, hi, f);
        // Negating the values swaps their order, so hi supplies the first argument: lo -30 and hi
        // 50 with a factor of 0.1 become -5 and 3. The two labels change places with them.
        FrontalRotationIndicator->DisplayExtremes(dc, -FrontalRotationFactor * hi,
                                                  -FrontalRotationFactor * lo, -f * hi, -f * lo,
                                                  label(323).c_str(), label(322).c_str());
    }
    if (SagittalRotationIndicator && data.ChannelPresent(13)) {
        extremes(SagittalRotationIndicator, SagittalRotationSlot, lo, hi, f);
        SagittalRotationIndicator->DisplayExtremes(dc, lo * SagittalRotationFactor,
                                                   hi * SagittalRotationFactor, lo * f, hi * f,
                                                   "Open", "Close");
    }
}

// Draws the arrows plot by plot, each in its plot's colour. They share the height yArr, so the
// values for opening, velocity and A/P line up across the plots. tens matters just for the slanted
// arrow, which gives way to the rest-pulse line.
void TXYDataSet::DrawMeasurementArrows(OWL::TDC& dc, bool tens) {
    RawDataFile& data = *Data;
    const bool paper = IsPrinterDC(dc);
    auto colourOf = [paper](const TDataChannel* plot) {
        return paper ? CheckColor(plot->PlotColor()) : plot->PlotColor();
    };
    const int h = dc.GetTextExtent("0").cy;
    auto width = [&dc](const std::string& text) { return dc.GetTextExtent(text).cx; };

    float mo[3] = {0, 0, 0};
    data.GetMaxOpenPosition(mo);
    // The straight distance from the zero to the maximum opening in space: 40 vertical, 20 A/P and
    // 5 lateral give 45.
    const double slant =
        std::sqrt(double(mo[0]) * mo[0] + double(mo[1]) * mo[1] + double(mo[2]) * mo[2]);
    const double sH = SagittalHScale;
    const double k2 = SagittalPlot ? 2 * sH : 0.0;
    const double fx = FrontalOrigin.x;
    const double fy = FrontalOrigin.y;
    const double fH = FrontalHScale;
    const double fV = FrontalVScale;
    const double ry = VelocityPlot ? VelocityPlot->Origin().y : fy;
    const int yOpen = Trunc(ry - mo[0] * fV);
    // One millimetre beyond the maximum opening, but at least 3 mm from the zero: an opening of 40
    // gives 41, one of 1 gives 3. Small openings thus still leave room between the arrows and the
    // zero.
    const int yArr = Trunc(ry - (std::max<double>(mo[0], 2.0) + 1) * fV);

    if (VelocityPlot) {
        const TColor colour = colourOf(VelocityPlot);
        dc.SetTextColor(colour);
        const int vx = VelocityPlot->Origin().x;
        const double vH = VelocityPlot->HorizontalScale();
        // Opening velocity runs to the right of the plot's origin and closing velocity to the
        // left, both on the velocity plot's own horizontal scale.
        const int x2 = Trunc(vx + vH * data.MaxOpeningVelocity());
        Arrow(dc, vx, yArr, x2, yArr, colour);
        dc.TextOut(x2, yArr, Format("% 4.0lf", data.MaxOpeningVelocity()));
        const int x1 = Trunc(vx - vH * data.MaxClosingVelocity());
        Arrow(dc, x1, yArr, vx, yArr, colour);
        const std::string closing = Format("% 4.0lf", data.MaxClosingVelocity());
        // The closing value ends where its arrow ends, but is held at x = 0 so that a long arrow
        // does not push it out at the left.
        dc.TextOut(std::max(0, x1 - width(closing)), yArr, closing);
    }

    if (FrontalPlot) {
        const TColor colour = colourOf(FrontalPlot);
        dc.SetTextColor(colour);
        const double lateralMax =
            std::fabs(static_cast<double>(data.GetMaximum(3)) - Centre(LateralSlot));
        // The 5 is added in counts, before the factor turns them into millimetres, so the gap to
        // the trace depends on the channel's scaling.
        const int xv = Trunc(fx + (lateralMax + 5) * LateralFactor * fH);
        Arrow(dc, xv, Trunc(fy), xv, yOpen, colour);
        // Without a sagittal plot there is no place for the slanted arrow, so the distance in
        // space is written here instead of the vertical opening.
        dc.TextOut(xv, Trunc(fy) + (yOpen - Trunc(fy)) / 2,
                   Format("% 4.1lf", SagittalPlot ? mo[0] : slant));
        // A sideways deviation is shown from 0.5 mm on, and just when the jaw opened at least 10
        // mm. The arrow keeps the direction, the text has no sign.
        if (mo[0] >= 10 && std::fabs(mo[2]) >= 0.5) {
            Arrow(dc, Trunc(fx), yArr, Trunc(fx + mo[2] * fH), yArr, colour);
            const std::string text = Format("% 4.1lf", std::fabs(mo[2]));
            dc.TextOut(Trunc(fx) - width(text), Trunc(yArr - h), text);
        }
        // The horizontal plot shows the lateral movements itself; this is the substitute when it
        // is absent, with a coarser threshold of 1 mm instead of 0.25.
        if (!HorizontalPlot) {
            const TPoint base(Trunc(fx), Trunc(fy) + 5);
            const double right = data.LateralToRight();
            if (std::fabs(right) >= 1) {
                // With fx 400, fH 15 and 6 mm to the right the arrow starts at 310 and ends at
                // 400, its head at 310.
                const int startX = Trunc(fx - right * fH);
                Arrow(dc, startX, base.y, base.x, base.y, colour, true, false);
                // Right alignment makes startX the end of the text, clear of the arrow. The old
                // alignment must come back, since the later texts compute their positions from
                // their left edge.
                const UINT old = dc.SetTextAlign(TA_RIGHT);
                dc.TextOut(startX, base.y + h, Format("% 4.1lf", right));
                dc.SetTextAlign(old);
            }
            const double left = data.LateralToLeft();
            if (left >= 1) {
                const int endX = Trunc(fx + left * fH);
                Arrow(dc, base.x, base.y, endX, base.y, colour, false, true);
                const UINT old = dc.SetTextAlign(TA_LEFT);
                dc.TextOut(endX, base.y + h, Format("%4.1lf", left));
                dc.SetTextAlign(old);
            }
        }
    }

    if (SagittalPlot) {
        const TColor colour = colourOf(SagittalPlot);
        dc.SetTextColor(colour);
        const int sx = SagittalOrigin.x;
        const int sy = SagittalOrigin.y;
        const int xAP = Trunc(sx + sH * mo[1]);
        if (mo[1] >= 1) {
            Arrow(dc, sx, yArr, xAP, yArr, colour);
            const std::string text = Format("% 4.1lf", mo[1]);
            dc.TextOut(sx + (xAP - sx - width(text)) / 2, Trunc(yArr - h), text);
        }
        // The lowest A/P sample's distance from the centre in millimetres, drawn to the opposite
        // side of the zero from a positive A/P value at maximum opening, so the two arrows can
        // share one height.
        const double d =
            std::fabs((static_cast<double>(data.GetMinimum(0)) - Centre(APSlot)) * APFactor);
        if (d >= 0.5) {
            Arrow(dc, sx, yArr, Trunc(sx - d * sH), yArr, colour);
            const std::string text = Format("% 4.1lf", d);
            dc.TextOut(Trunc(sx - d * sH * 0.5 - width(text) / 2), Trunc(yArr - h), text);
        }
        if (!tens && slant >= 20) {
            // Both ends are moved sideways by k2, 2 mm at this plot's scale, which sets the arrow
            // beside the direct path from the zero to the opening.
            const int x1 = Trunc(sx + k2);
            const int x2 = Trunc(xAP + k2);
            Arrow(dc, x1, sy, x2, yArr, colour);
            const std::string text = Format("% 4.1lf", slant);
            // The middle of the shifted arrow. When anterior is not to the left the text ends
            // there instead of starting there, which puts it on the other side of the arrow.
            int x = Trunc(sx + (x2 - x1) / 2 + k2);
            if (!AnteriorToLeft()) {
                x -= width(text);
            }
            dc.TextOut(x, sy + (yArr - sy) / 2 + h, text);
        }
    }

    if (HorizontalPlot) {
        const TColor colour = colourOf(HorizontalPlot);
        dc.SetTextColor(colour);
        const int hx = HorizontalPlot->Origin().x;
        const int hy = HorizontalPlot->Origin().y;
        const double hH = HorizontalPlot->HorizontalScale();
        const double hV = HorizontalPlot->VerticalScale();
        // Finds how far the A/P trace reaches to the minimum side, so that the lateral arrows can
        // stand 1 mm beyond it. With hx 600, hH 12 and 3 mm the trace ends at 564 and the arrows
        // stand at 552.
        const double back =
            std::fabs((static_cast<double>(data.GetMinimum(0)) - data.GetAverage(0)) * APFactor);
        const int x0 = Trunc(hx - back * hH);
        const int x1 = Trunc(x0 - hH);
        // The values stand beside the arrows, three quarters of a
        // millimetre away, but never closer than the bars a short arrow
        // lays across its ends: a small deflection's arrows are shorter
        // than their heads, and the bars would run over the digits.
        const double clearance = std::max(0.75 * std::fabs(hH), TGraphArrow::HeadLength + 2.0);
        // hH can be negative when the axis is mirrored; copysign gives the clearance its sign, so
        // the texts stay on the far side of the arrows from the trace.
        const int xt = Trunc(x1 - std::copysign(clearance, hH));
        const bool al = AnteriorToLeft();
        const double right = data.LateralToRight();
        if (std::fabs(right) >= 0.25) {
            // For positive scales and values, movement to the right points down the screen from
            // the plot's origin and movement to the left points up, both on the same vertical
            // line.
            Arrow(dc, x1, hy, x1, hy + Trunc(right * hV), colour);
            const std::string text = Format("% 4.1lf", right);
            dc.TextOut(xt - (al ? width(text) : 0), hy + (al ? h : 0), text);
        }
        const double left = data.LateralToLeft();
        if (left >= 0.25) {
            Arrow(dc, x1, hy, x1, hy - Trunc(left * hV), colour);
            const std::string text = Format("% 4.1lf", left);
            int y = al ? hy : hy + h;
            // Moves the text down until its y is at least one text height, so a plot close to the
            // top edge does not lose the value: with h 16 a y of 10 becomes 16.
            while (y - h < 0) {
                ++y;
            }
            dc.TextOut(xt - (al ? width(text) : 0), y, text);
        }
    }
}
