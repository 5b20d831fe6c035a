/*
 * Builds the X-Y plots of a recording and sets the values by which its cursors and markers are
 * placed. The constructor works in dependent steps: it chooses the grid of cells, finds slots and
 * factors, turns them into scales, creates the plots and rotation indicators, and only then copies
 * origins and scales for the ZQV markers. Plots that the recording or the options leave out are
 * not created, so code that draws must test for them. The layout takes y as growing upward. The
 * zero counts come separately, through ZeroPoint.
 */
#include "views/egn/XYDataSet.h"

#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/RotationIndicator.h"
#include "views/egn/TimeLine.h"

#include "platform/owl/DC.h"

#include <algorithm>
#include <cmath>

using OWL::TColor;
using OWL::TPoint;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Slot value treated as absent. Translation factors then fall back to 1.0, which keeps the scale
// divisions in the constructor away from zero, and rotation factors to 0.0.
constexpr int kNotRecorded = 255;

int Trunc(double v) {
    return static_cast<int>(v);
}

// A slot that indexes the 16 per-slot tables, or -1.
int TableSlot(int slot) {
    return slot >= 0 && slot < TDataSet::MaxChannels ? slot : -1;
}

OWL::TSize ScreenTextSize(const std::string& text) {
    OWL::TScreenDC screen;
    return screen.GetTextExtent(text);
}

} // namespace

// Shared by all objects: the constructor overwrites the fourth colour, so the last object built
// sets it for the others too.
TColor TXYDataSet::MarkerColors[4] = {TColor(255, 0, 0), TColor(0, 255, 0), TColor(255, 0, 255),
                                      TColor(255, 255, 255)};

TXYDataSet::TXYDataSet(RawDataFile* recording, double* magnifications, TPoint anchor,
                       TPoint lowerLeft, TPoint upperRight, TTimeLine* timeLine, TColor* colours,
                       bool showVelocity, bool showHorizontal)
    : TDataSet(recording, magnifications), ShowVelocity(showVelocity),
      ShowHorizontal(showHorizontal) {
    RawDataFile& data = *recording;
    const TColor* c = colours ? colours : GlobalGraphColors();

    VorqCursor = VorqBiteRegCursor();
    LoadCursorBitmap();

    TimeLine = timeLine;
    if (TimeLine) {
        // Takes the time line's strip off the top before the cells are computed, so that they
        // share only what is left.
        upperRight.y -= TimeLine->Area().bottom;
    }

    MarkerColors[3] = c[kColorGraphComponents];
    const double sign = AnteriorToLeft() ? 1.0 : -1.0;

    VerticalFilter = std::make_unique<Filter<double>>(3);
    APFilter = std::make_unique<Filter<double>>(3);
    LateralFilter = std::make_unique<Filter<double>>(3);
    FrontalPen = std::make_unique<OWL::TPen>(c[kColorXYFrontalClosing], 1, PS_SOLID);
    SagittalPen = std::make_unique<OWL::TPen>(c[kColorXYSagittalClosing], 1, PS_SOLID);
    HorizontalPen = std::make_unique<OWL::TPen>(c[kColorXYHorizontalClosing], 1, PS_SOLID);
    ShowRotations = data.RotationData() && DisplayXYRotations();

    // The grid of plots.
    const bool translation = data.TranslationData();
    int columns = 1;
    int rows = 1;
    std::string velocityLabel;
    if (data.QuickScan() != 0) {
        QuickScan = true;
        velocityLabel = clydocvw::LoadAppString(5009);
    } else {
        velocityLabel = clydocvw::LoadAppString(5008);
        if (translation) {
            // With translation data, sagittal and frontal take a column each and velocity a third;
            // a second row is added for the horizontal plot or the rotations. Velocity plus
            // horizontal thus gives 3 by 2.
            columns = 2 + (showVelocity ? 1 : 0);
            rows = 1 + ((showHorizontal || ShowRotations) ? 1 : 0);
        } else if (ShowRotations) {
            columns = 2;
            rows = 1;
        }
        // A recording with neither translation nor rotation data keeps one
        // empty cell: nothing of it can be plotted.
    }

    // Millimetres (or rotation units) per count.
    VerticalSlot = data.GetChannelOrder(1);
    VerticalFactor = VerticalSlot != kNotRecorded ? data.gain_as_float(VerticalSlot) * 80.0 : 1.0;
    if (QuickScan) {
        APFactor = LateralFactor = 1.0;
    } else {
        if (translation) {
            APSlot = data.GetChannelOrder(0);
            LateralSlot = data.GetChannelOrder(3);
            APFactor = APSlot != kNotRecorded ? data.gain_as_float(APSlot) * 80.0 : 1.0;
            LateralFactor =
                LateralSlot != kNotRecorded ? data.gain_as_float(LateralSlot) * 80.0 : 1.0;
        } else {
            APFactor = LateralFactor = 1.0;
        }
        if (ShowRotations) {
            HorizontalRotationSlot = data.GetChannelOrder(2);
            FrontalRotationSlot = data.GetChannelOrder(12);
            SagittalRotationSlot = data.GetChannelOrder(13);
            // A factor of 0.0 for an absent channel makes the needle value 0 in UpdateRotations,
            // whatever count arrives.
            HorizontalRotationFactor =
                HorizontalRotationSlot != kNotRecorded
                    ? data.gain_as_float(HorizontalRotationSlot) * 16.0 * kPi / 3.0
                    : 0.0;
            FrontalRotationFactor = FrontalRotationSlot != kNotRecorded
                                        ? data.gain_as_float(FrontalRotationSlot) * 16.0 * kPi / 3.0
                                        : 0.0;
            SagittalRotationFactor =
                SagittalRotationSlot != kNotRecorded
                    ? data.gain_as_float(SagittalRotationSlot) * 8.0 * kPi / 3.0
                    : 0.0;
        }
    }

    // The cells: every plot is a square of the smaller cell side.
    const int cellW = (upperRight.x - lowerLeft.x) / columns;
    const int cellH = (upperRight.y - lowerLeft.y) / rows;
    const int side = std::min(cellW, cellH);
    TPoint r(lowerLeft.x + cellW / 2, upperRight.y - cellH / 8);
    TPoint s(r.x, upperRight.y);
    const TPoint square(side, side);
    const double maximum = static_cast<double>(data.MaximumValue());
    // Slot 255 lies outside the per-slot tables, so an absent channel gets a neutral 1.0 instead
    // of an index past the end.
    auto magnification = [this](int slot) { return TableSlot(slot) >= 0 ? Scales[slot] : 1.0; };
    auto gtm = [&data](int slot) {
        return TableSlot(slot) >= 0 ? RawDataFile::GainToMagnification(data.ChannelGain(slot))
                                    : 1.0;
    };
    // Plot units per millimetre. When the magnification equals that of the recorded gain, the full
    // count range spans one side: 4000 counts at 0.025 mm are 100 mm, so a side of 250 gives 2.5.
    // Doubling the magnification gives 5.
    const double verticalScale =
        magnification(VerticalSlot) / gtm(VerticalSlot) * side / (maximum * VerticalFactor);

    if (showVelocity) {
        VelocityPlot = new TDataChannel(
            kXYVelocityPlot, r, r + square, s, velocityLabel.c_str(), c[kColorXYVelocity],
            magnification(VerticalSlot) * side / 2000.0, verticalScale, true, Centered);
        AddChannel(VelocityPlot);
        r.x += cellW;
        s.x += cellW;
    }

    if (translation && !QuickScan) {
        const std::string sagittalLabel = clydocvw::LoadAppString(AnteriorToLeft() ? 5006 : 5007);
        const double apScale =
            magnification(APSlot) / gtm(APSlot) * sign * side / (maximum * APFactor);
        SagittalPlot =
            new TDataChannel(kXYSagittalPlot, r, r + square, s, sagittalLabel.c_str(),
                             c[kColorXYSagittalOpening], apScale, verticalScale, true, Centered);
        AddChannel(SagittalPlot);
        r.x += cellW;
        s.x += cellW;

        const std::string frontalLabel = clydocvw::LoadAppString(5003);
        const double lateralScale =
            magnification(LateralSlot) / gtm(LateralSlot) * side / (maximum * LateralFactor);
        FrontalPlot = new TDataChannel(kXYFrontalPlot, r, r + square, s, frontalLabel.c_str(),
                                       c[kColorXYFrontalOpening], lateralScale, verticalScale, true,
                                       Centered);
        AddChannel(FrontalPlot);

        if (showHorizontal) {
            // Shares the x and the AP scale of the sagittal plot, so that AP positions line up in
            // the two.
            const TPoint origin(SagittalPlot->Origin().x, lowerLeft.y + (upperRight.y - cellH) / 2);
            const std::string label = clydocvw::LoadAppString(5002);
            const TPoint labelPoint(origin.x, origin.y + cellH / 3);
            // Both axes carry the sign, so turning anterior to the other side rotates this plot by
            // half a turn instead of mirroring it. The right and left labels below swap heights
            // for the same reason.
            HorizontalPlot = new TDataChannel(
                kXYHorizontalPlot, origin, origin + square, labelPoint, label.c_str(),
                c[kColorXYHorizontalOpening], apScale, lateralScale * sign, true, Centered);
            const int h = ScreenTextSize(label).cy;
            const std::string right = clydocvw::LoadAppString(5010);
            const std::string left = clydocvw::LoadAppString(5011);
            // A side label hangs down from its point; at the lowest it ends
            // a pixel above the scale line, whose text spans 2h down to h
            // above the anchor, so that a short window does not write the
            // lower one over the scale line.
            const int lowest = anchor.y + 3 * h + 3;
            HorizontalPlot->AddSymbol(new TGraphLabel(
                origin.x - cellW / 3, std::max(Trunc(origin.y + cellH * sign / 6.0), lowest),
                c[kColorXYHorizontalOpening], right.c_str()));
            HorizontalPlot->AddSymbol(new TGraphLabel(
                origin.x - cellW / 3, std::max(Trunc(origin.y - cellH * sign / 6.0 + h), lowest),
                c[kColorXYHorizontalOpening], left.c_str()));
            AddChannel(HorizontalPlot);
        }
    }

    if (ShowRotations && !QuickScan) {
        const double d = std::min(cellW, cellH) * 0.5;
        const int h = ScreenTextSize("Horizontal Rotations").cy;
        const int boxY = Trunc(lowerLeft.y + d - 4 * h);
        const int labelY = lowerLeft.y + cellH - 2 * h;
        const int td = Trunc(d);
        // Without spread, the boxes follow each other in steps of d + 40: with cells of 300 by
        // 250, d is 125 and they start 240, 405 and 570 from the left edge. If channel 13 is
        // absent, the frontal box takes 405. With spread, each box has its own place, whether or
        // not the sagittal one exists.
        const bool spread = showVelocity || !showHorizontal;
        const double third = kPi / 3.0;

        int x = spread ? lowerLeft.x + 20 : lowerLeft.x + cellW - 60;
        const std::string horizontalLabel = clyegnvw::Module().LoadString(324);
        HorizontalRotationIndicator = new TVRotationIndicator(
            2, TPoint(x, boxY), TPoint(x + td, boxY + td), TPoint(Trunc(x + d / 2), labelY),
            horizontalLabel.c_str(), c[kColorHorizontalRotation], d, d, third, 10);
        AddChannel(HorizontalRotationIndicator);

        if (data.ChannelPresent(13)) {
            x = spread ? Trunc(lowerLeft.x + d + 40) : Trunc(x + d + 40);
            SagittalRotationIndicator = new THRotationIndicator(
                13, TPoint(x, boxY), TPoint(x + td, boxY + td), TPoint(Trunc(x + d / 2), labelY),
                "Sagittal Rotations", c[kColorSagittalRotation], d, d, third,
                Trunc(160.0 / 8.0 + 0.5));
            AddChannel(SagittalRotationIndicator);
        }

        x = spread ? Trunc(upperRight.x - cellW + (cellW - d) * 0.5) : Trunc(x + d + 40);
        const std::string frontalLabel = clyegnvw::Module().LoadString(325);
        FrontalRotationIndicator = new THRotationIndicator(
            12, TPoint(x, boxY), TPoint(x + td, boxY + td), TPoint(Trunc(x + d / 2), labelY),
            frontalLabel.c_str(), c[kColorFrontalRotation], d, d, third, Trunc(160.0 / 16.0 + 0.5));
        AddChannel(FrontalRotationIndicator);
    }

    // AddZQVMarker works from these copies, so they must be set before RefeshMarkers runs below.
    if (FrontalPlot) {
        FrontalOrigin = FrontalPlot->Origin();
        FrontalHScale = FrontalPlot->HorizontalScale();
        FrontalVScale = FrontalPlot->VerticalScale();
    }
    if (SagittalPlot) {
        SagittalOrigin = SagittalPlot->Origin();
        SagittalHScale = SagittalPlot->HorizontalScale();
        SagittalVScale = SagittalPlot->VerticalScale();
    }

    SetDataLimits(0, data.SampleCount());
    RefeshMarkers();

    // Labels of channels 4 to 11 are packed in slot order: if the slots hold channels 1, 5 and 7,
    // the labels of 5 and 7 land at index 0 and 1. The loop ends once 8 are stored.
    int label = 0;
    for (int slot = 0; slot < data.NumberOfChannels() && label < 8; ++slot) {
        const int number = data.GetChannelNumber(slot);
        if (number >= 4 && number <= 11) {
            EMGLabels[label++] = data.ChannelLabel(slot);
        }
    }
}

// Frees the real-time DC without erasing; End_Realtime_Mode has to run first if the cursors are to
// leave the screen.
TXYDataSet::~TXYDataSet() {
    delete RealtimeDC;
}

// Goes by VorqCursor as it stands, so set that before calling. Assigning the new bitmap frees the
// former one.
void TXYDataSet::LoadCursorBitmap() {
    CursorBitmap = std::make_unique<OWL::TBitmap>(
        clyegnvw::Module(), VorqCursor ? kPlusCursorBitmap : kCircleCursorBitmap);
}

// Changes only the reference counts. Offsets and cursors follow at the next UpdateDisplay that
// gets as far as drawing.
void TXYDataSet::ZeroPoint(unsigned short vertical, unsigned short ap, unsigned short lateral) {
    ZeroVertical = vertical;
    ZeroAP = ap;
    ZeroLateral = lateral;
}
