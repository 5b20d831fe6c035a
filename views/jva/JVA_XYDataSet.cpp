/*
 * Turns raw counts of the jaw channels into drawn points. The constructor fixes channel slots,
 * calibrations and pixel scales, so a change to any of them needs a new object. A drawing runs
 * StartDisplay, which rewinds the reader and clears the step counter, then Display, which takes
 * baselines on its first run and enters DrawSteps. That loop reads frames, converts them in
 * PositionOf and plots them in DrawStep. A paced drawing resumes through ContinueDisplay or is cut
 * short by EndPacedDisplay, its progress held in members between calls. UpdateDisplay works apart
 * from the path and erases its cursors by drawing them again.
 */
#include "views/jva/JVA_XYDataSet.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/GraphSymbol.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "views/jva/JVAViewModule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using OWL::TColor;
using OWL::TPoint;

namespace {

constexpr int kNotRecorded = 255;
// Millimetres per count at unit gain.
constexpr double kMillimetresPerCount = 80.0;
// Vertical head room of the panels: the path may run 10 % beyond full scale.
constexpr double kVerticalHeadRoom = 1.1;
constexpr UINT IDS_VELOCITY_LABEL = 5008;           // "C - VELOCITY - O"
constexpr UINT IDS_ESTIMATED_VELOCITY_LABEL = 5009; // "C - Estimated VELOCITY - O"
constexpr UINT IDS_FRONTAL_LABEL = 5043;            // "R - FRONTAL - L"

int Trunc(double v) {
    return static_cast<int>(v);
}

std::string Formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

TJVA_XYDataSet::TJVA_XYDataSet(RawDataFile* recording, double* scales, TPoint, TPoint plotCorner,
                               TPoint farCorner, TColor* colours)
    : TDataSet(recording, scales) {
    RawDataFile& data = *Data;
    QuickScanMode = data.QuickScan() != 0;
    // Read once here: toggling the setting later has no effect on an existing data set. Quick
    // scans have no anteroposterior slot, so they keep the plain vertical.
    Slant = !QuickScanMode && !SpecialLicense();
    const int channels = data.NumberOfChannels();
    // Gives the position of a channel within a frame, or -1 when it is not recorded or lies
    // outside the frame. Later code tests for a negative slot before indexing with it.
    auto slotOf = [&](int number) {
        const int slot = data.GetChannelOrder(number);
        return slot == kNotRecorded || slot >= channels || slot >= MaxChannels ? -1 : slot;
    };
    Slot1 = slotOf(1);
    Slot0 = QuickScanMode ? -1 : slotOf(0);
    Slot3 = QuickScanMode ? -1 : slotOf(3);
    // A missing channel gets 1.0 rather than 0, because the scales below divide by the
    // calibration.
    auto calibration = [&](int slot) {
        return slot < 0 ? 1.0 : data.gain_as_float(slot) * kMillimetresPerCount;
    };
    Calibration1 = calibration(Slot1);
    Calibration0 = calibration(Slot0);
    Calibration3 = calibration(Slot3);

    const int panels = QuickScanMode ? 1 : 2;
    const int pw = (farCorner.x - plotCorner.x) / panels;
    const int ph = farCorner.y - plotCorner.y;
    // Both panels are scaled as squares on the shorter side, so a wide window does not stretch the
    // path.
    const int n = std::min(pw, ph);
    const int width = std::clamp<int>(data.DataWidth(), 1, 16);
    const double fullScale = static_cast<double>(1L << width);

    // Pixels per millimetre, chosen so that full scale spans n, or 1.1 n outside quick scan. With
    // n = 400, 12-bit data (4096 counts) and 0.02 mm per count, full scale is 81.92 mm and v is
    // 440 / 81.92, about 5.4.
    double v = n * (QuickScanMode ? 1.0 : kVerticalHeadRoom) / (fullScale * Calibration1);
    if (data.ScaleFactor() > 1.0f) {
        v *= 0.8 * data.ScaleFactor();
    }
    const double verticalScale = Scale(Slot1) * v;
    // Kept at 1 or more because it is a divisor in the horizontal scale: n = 400 and a gain of 50
    // give 400 / (8 * 50) = 1 pixel per mm/s.
    const int velocityGain = std::max(data.VelocityGain(), 1);

    // The closed position lies an eighth of the height below the top edge, which leaves the rest
    // of the panel for the opening, drawn downward.
    const TPoint velocityOrigin(pw / 2, farCorner.y - ph / 8);
    const TPoint velocityLabel(pw / 2, farCorner.y);
    const std::string velocityText = clydocvw::LoadAppString(
        QuickScanMode ? IDS_ESTIMATED_VELOCITY_LABEL : IDS_VELOCITY_LABEL);
    auto velocity = std::make_shared<TDataChannel>(
        kVelocityChannel, velocityOrigin, TPoint(n, n), velocityLabel, velocityText.c_str(),
        colours[kColorXYVelocity], static_cast<double>(n) / (8.0 * velocityGain), verticalScale,
        true, Centered);
    // A plain pointer without ownership, usable as long as the channel handed to AddChannel lives.
    Velocity = velocity.get();
    AddChannel(velocity);

    if (!QuickScanMode) {
        const TPoint frontalOrigin(velocityOrigin.x + pw, velocityOrigin.y);
        const TPoint frontalLabel(velocityLabel.x + pw, velocityLabel.y);
        const std::string frontalText = clydocvw::LoadAppString(IDS_FRONTAL_LABEL);
        auto frontal = std::make_shared<TDataChannel>(
            kFrontalChannel, frontalOrigin, TPoint(n, n), frontalLabel, frontalText.c_str(),
            colours[kColorXYFrontalOpening], Scale(Slot3) * n / (fullScale * Calibration3),
            verticalScale, true, Centered);
        Frontal = frontal.get();
        AddChannel(frontal);
    }

    ClosingPen = std::make_unique<OWL::TPen>(colours[kColorXYFrontalClosing], 1, PS_SOLID);
    CursorBitmap = std::make_unique<OWL::TBitmap>(clyjvavw::Module(), clyjvavw::kJVAXYCursorBitmap);
    SetDataLimits(0, data.SampleCount());
}

TJVA_XYDataSet::~TJVA_XYDataSet() = default;

double TJVA_XYDataSet::Calibration(int number) const {
    switch (number) {
    case 1:
        return Calibration1;
    case 0:
        return Calibration0;
    case 3:
        return Calibration3;
    default:
        return 1.0;
    }
}

// Must precede each Display, which resets neither the read position nor StepCounter. Any paced
// drawing still pending is dropped here.
void TJVA_XYDataSet::StartDisplay(OWL::TDC& dc, bool) {
    PacedDivisor = 0;
    PathRunning = false;
    reset();
    // The cursors on the old picture are gone with it, so the next UpdateDisplay must not try to
    // erase them.
    FirstCursor = true;
    skip(Offset);
    for (auto& channel : Channels) {
        channel->StartDisplay(dc);
    }
    StepCounter = 0;
    Opening = false;
}

// Sets the zero level of each channel. A positive `first` limits the statistics to the first 1000
// samples at most.
void TJVA_XYDataSet::PrepareStatistics(int first) {
    RawDataFile& data = *Data;
    const unsigned count = data.SampleCount();
    CalculateStatistics(first > 0 ? std::min(count, 1000u) : count, true);
    const int channels = std::min<int>(data.NumberOfChannels(), MaxChannels);
    for (int slot = 0; slot < channels; ++slot) {
        Baseline[slot] = data.GetAverage(data.GetChannelNumber(slot));
    }
    // The vertical channel is measured from its minimum instead of its average, since the smallest
    // count stands for the closed jaw. PositionOf then yields zero or negative values for every
    // count at or above it.
    if (Slot1 >= 0) {
        Baseline[Slot1] = data.GetMinimum(1);
    }
    // Puts the reader back where StartDisplay left it, so the path begins at Offset wherever the
    // statistics left the read position.
    reset();
    skip(Offset);
}

// Needs a valid Slot1, which Display checks before any step is drawn. Missing channels count as
// zero. With v = -3, a = 4 and lateral = 12, the distance is 13 and the slant -5.
TJVA_XYDataSet::JawPosition TJVA_XYDataSet::PositionOf(const unsigned short* frame) const {
    JawPosition p;
    const double v = (Baseline[Slot1] - static_cast<double>(frame[Slot1])) * Calibration1;
    const double a = Slot0 >= 0 ? (frame[Slot0] - static_cast<double>(Baseline[Slot0])) * Calibration0 : 0.0;
    p.lateral = Slot3 >= 0 ? (frame[Slot3] - static_cast<double>(Baseline[Slot3])) * Calibration3 : 0.0;
    p.distance = std::sqrt(v * v + a * a + p.lateral * p.lateral);
    // The slant is the distance in the sagittal plane, drawn downward as
    // the vertical is.
    p.vertical = Slant ? -std::sqrt(v * v + a * a) : v;
    return p;
}

void TJVA_XYDataSet::Display(OWL::TDC& dc, int first, int slowdown) {
    PacedDivisor = 0;
    PathRunning = false;
    RawDataFile* data = Data;
    if (!data || data->SampleCount() < 100 || Slot1 < 0) {
        return;
    }
    if (!StatisticsDone) {
        StatisticsDone = true;
        PrepareStatistics(first);
    }
    const double rate = std::max<double>(data->SampleRate(), 1.0);
    NominalStep = 1.0 / (QuickScanMode ? kQuickScanStepsPerSecond : kStepsPerSecond);
    // Whole frames only: 250 samples per second at 100 steps give 2.5, cut to 2, so ActualStep
    // becomes 0.008 s while NominalStep stays 0.01 s.
    FramesPerStep = Trunc(rate * NominalStep);
    // Recordings slower than the step rate advance one frame at a time, and both step times become
    // the sample interval.
    if (FramesPerStep < 1) {
        FramesPerStep = 1;
        NominalStep = 1.0 / rate;
    }
    ActualStep = FramesPerStep / rate;
    MsPerFrame = 1000.0 / rate;
    FramesRead = 0;
    NextStepDue = 0.0;
    Slowdown = std::max(slowdown, 0);
    PathRunning = true;
    // An unpaced run reads to the end and returns false, so PacedDivisor stays 0 and nothing is
    // left for ContinueDisplay.
    if (DrawSteps(dc, 0.0)) {
        PacedDivisor = Slowdown;
    }
}

bool TJVA_XYDataSet::ContinueDisplay(OWL::TDC& dc, double elapsedMs) {
    if (PacedDivisor <= 0 || !PathRunning) {
        return false;
    }
    if (DrawSteps(dc, elapsedMs)) {
        return true;
    }
    PacedDivisor = 0;
    return false;
}

// Does nothing once the path has finished, because DrawSteps has then drawn the arrows already.
void TJVA_XYDataSet::EndPacedDisplay(OWL::TDC& dc) {
    if (!PathRunning) {
        return;
    }
    PathRunning = false;
    PacedDivisor = 0;
    DrawDimensionArrows(dc);
}

bool TJVA_XYDataSet::DrawSteps(OWL::TDC& dc, double elapsedMs) {
    const int channels = Data->NumberOfChannels();
    // The frame buffer below holds MaxChannels values, so a larger channel count must not reach
    // ReadFrames.
    if (channels <= 0 || channels > MaxChannels) {
        PathRunning = false;
        return false;
    }
    const bool paced = Slowdown > 0;
    if (!paced) {
        for (auto& channel : Channels) {
            channel->BeginBatch();
        }
    }
    unsigned short frame[MaxChannels] = {};
    bool more = true;
    while (true) {
        // The first step is due at 0, so Display itself draws at least that one. A late timer call
        // catches up by drawing all steps that have fallen due.
        if (paced && NextStepDue > elapsedMs) {
            break;
        }
        if (ReadFrames(channels, FramesPerStep, frame) == 0) {
            more = false;
            break;
        }
        FramesRead += static_cast<unsigned>(FramesPerStep);
        if (paced) {
            // Computed from the total of frames rather than added up, so rounding does not build
            // up. At 1000 samples per second, 10 frames per step and slowdown 4, steps fall due at
            // 40, 80, 120 ms.
            NextStepDue = std::floor(Slowdown * MsPerFrame * FramesRead);
        }
        DrawStep(dc, PositionOf(frame));
    }
    if (!paced) {
        for (auto& channel : Channels) {
            channel->EndBatch();
        }
    }
    if (more) {
        return true;
    }
    PathRunning = false;
    DrawDimensionArrows(dc);
    return false;
}

// The velocity comes from simple differences until seven steps are stored, then from a formula
// over all seven. StepCounter selects the phase and stays at 7 from then on.
void TJVA_XYDataSet::DrawStep(OWL::TDC& dc, const JawPosition& p) {
    const double d = p.distance;
    const double v = p.vertical;
    if (StepCounter < 7) {
        VerticalHistory[StepCounter] = v;
        DistanceHistory[StepCounter] = d;
    }
    switch (StepCounter) {
    case 0:
        PreviousDistance = d;
        StepCounter = 1;
        break;
    case 1:
        PreviousVelocity = (d - PreviousDistance) / NominalStep;
        PreviousDistance = d;
        PreviousVertical = Trunc(v);
        StepCounter = 2;
        break;
    case 7: {
        // A weighted central difference around h[3]. For a steady change of s per step the sum is
        // 39 * 2s + 12 * 4s - 5 * 6s = 96s, which the divisor turns into s per ActualStep. The
        // vertical plotted with it is therefore entry 3 too.
        const double* h = DistanceHistory;
        const double velocity =
            (39.0 * (h[4] - h[2]) + 12.0 * (h[5] - h[1]) - 5.0 * (h[6] - h[0])) / (96.0 * ActualStep);
        Velocity->DisplayPoint(dc, static_cast<double>(Trunc(velocity)), VerticalHistory[3], nullptr);
        Opening = velocity >= 0.0;
        // Moves the window on by one only after plotting, so the current step enters the formula
        // on the next call.
        std::copy(std::begin(DistanceHistory) + 1, std::end(DistanceHistory), std::begin(DistanceHistory));
        std::copy(std::begin(VerticalHistory) + 1, std::end(VerticalHistory), std::begin(VerticalHistory));
        DistanceHistory[6] = d;
        VerticalHistory[6] = v;
        break;
    }
    default: {
        const double u = (d - PreviousDistance) / NominalStep;
        // Averages the sizes of the last two velocities and takes the sign of the newer one: 30
        // followed by -10 plots as -20.
        const double w = (std::fabs(u) + std::fabs(PreviousVelocity)) / 2.0;
        const int x = u < 0.0 ? -Trunc(w) : Trunc(w);
        Velocity->DisplayPoint(dc, static_cast<double>(x), static_cast<double>(PreviousVertical), nullptr);
        Opening = u >= 0.0;
        PreviousDistance = d;
        PreviousVelocity = u;
        PreviousVertical = Trunc(v);
        ++StepCounter;
        break;
    }
    }
    if (Frontal) {
        Frontal->DisplayPoint(dc, p.lateral, v, Opening ? nullptr : static_cast<HPEN>(*ClosingPen));
    }
}

// Relies on Baseline, so the statistics must have been taken. Opening is positive here, unlike the
// vertical in PositionOf, hence the subtraction from the origin.
void TJVA_XYDataSet::DrawDimensionArrows(OWL::TDC& dc) {
    if (!Frontal || Slot1 < 0) {
        return;
    }
    RawDataFile& data = *Data;
    const unsigned short maximum = data.GetMaximum(1);
    const unsigned i = data.GetOffset(1, maximum);
    double opening = (maximum - static_cast<double>(Baseline[Slot1])) * Calibration1;
    if (Slant) {
        opening = data.GetSlant(i);
    }
    const double lateral = data.GetEGNChannelValue(3, i);
    const TPoint vo = Velocity->Origin();
    const TPoint fo = Frontal->Origin();
    const int ym = Trunc(vo.y - Velocity->VerticalScale() * opening - 4);
    const double widest =
        std::fabs(static_cast<double>(data.GetMaximum(3)) - Baseline[Slot3 >= 0 ? Slot3 : 0]) *
        Calibration3;
    // Places the vertical arrow 5 mm to the right of the largest deviation above the lateral
    // baseline.
    const int xa = Trunc(Frontal->HorizontalScale() * (widest + 5.0) + fo.x);

    const bool paper = IsPrinterDC(dc);
    const TColor arrowColour = paper ? CheckColor(GetGridColor()) : GetGridColor();
    const TColor textColour = paper ? CheckColor(Frontal->PlotColor()) : Frontal->PlotColor();
    OWL::TFont font(FontName(), FontSize(), 0, 0, 0, 700);
    dc.SelectObject(font);
    const TColor oldText = dc.SetTextColor(textColour);

    TGraphArrow(xa, fo.y, xa, ym, arrowColour, true, true).Display(dc);
    const std::string openingText = Formatted("% 4.1lf", opening);
    const OWL::TSize openingSize = dc.GetTextExtent(openingText);
    // Centres the text on the arrow, as y runs upward and text hangs from its top. With fo.y =
    // 350, ym = 50 and a height of 20 it starts at 210 and spans 210 to 190, around the middle at
    // 200.
    dc.TextOut(xa, fo.y + (openingSize.cy + ym - fo.y) / 2, openingText);

    TGraphArrow(fo.x, ym, fo.x + Trunc(lateral * Frontal->HorizontalScale()), ym, arrowColour, true,
                true)
        .Display(dc);
    const std::string lateralText = Formatted("% 4.1lf", std::fabs(lateral));
    const OWL::TSize lateralSize = dc.GetTextExtent(lateralText);
    dc.TextOut(fo.x - lateralSize.cx, ym - lateralSize.cy, lateralText);

    dc.SetTextColor(oldText);
    dc.RestoreFont();
}

void TJVA_XYDataSet::UpdateDisplay(unsigned sample, OWL::TDC* dc) {
    if (!dc || !Data) {
        return;
    }
    RawDataFile& data = *Data;
    const unsigned count = data.SampleCount();
    if (count == 0) {
        return;
    }
    sample = std::min(sample, count - 1);
    // Drawing a cursor twice at the same place restores the picture, so the old positions must be
    // inverted before they are overwritten below.
    if (!FirstCursor) {
        if (Frontal) {
            DrawCursor(*dc, FrontalCursorAt);
        }
        DrawCursor(*dc, VelocityCursorAt);
    }
    const double v = Slant ? -data.GetSlant(sample) : -data.GetEGNChannelValue(1, sample);
    const double lateral = Slot3 >= 0 ? data.GetEGNChannelValue(3, sample) : 0.0;
    const double speed = data.Velocity(sample, 4);
    if (Frontal) {
        const TPoint o = Frontal->Origin();
        FrontalCursorAt = TPoint(Trunc(o.x + Frontal->HorizontalScale() * lateral),
                                 Trunc(o.y + Frontal->VerticalScale() * v));
        DrawCursor(*dc, FrontalCursorAt);
    }
    const TPoint o = Velocity->Origin();
    VelocityCursorAt = TPoint(Trunc(o.x + Velocity->HorizontalScale() * speed),
                              Trunc(o.y + Velocity->VerticalScale() * v));
    DrawCursor(*dc, VelocityCursorAt);
    FirstCursor = false;
}

void TJVA_XYDataSet::DrawCursor(OWL::TDC& dc, TPoint at) {
    if (!CursorBitmap || !CursorBitmap->IsValid()) {
        return;
    }
    OWL::TMemoryDC memory(dc);
    memory.SelectObject(*CursorBitmap);
    const int w = CursorBitmap->Width();
    const int h = CursorBitmap->Height();
    // The monochrome picture's clear bits take the text colour and its set
    // bits the background colour: black and white make the inverting copy
    // invert the shape only, so a second copy takes it away again.
    const TColor oldText = dc.SetTextColor(TColor::Black);
    const TColor oldBack = dc.SetBkColor(TColor::White);
    // Centres the picture on the point; the erasing call must use the same point and bitmap to
    // cancel it exactly.
    dc.BitBlt(at.x - w / 2, at.y - h / 2, w, h, memory, 0, 0, SRCINVERT);
    dc.SetBkColor(oldBack);
    dc.SetTextColor(oldText);
    memory.RestoreBitmap();
}
