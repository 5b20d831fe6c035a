/*
 * Lays out four jaw-movement plots in a rectangle and turns raw frames into their points. The
 * constructor fixes each plot's origin and scales; StartDisplay rewinds the reader and starts the
 * plots, and Display then reads step after step until the data or the limit ends. The first
 * Display that finds enough frames takes the rest position, which later calls keep. The reader's
 * position also lasts between calls, so a further Display without StartDisplay goes on where the
 * last one stopped.
 */
#include "views/mastication/ChewXYDataSet.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "platform/owl/DC.h"
#include "views/egn/XYDataSet.h"
#include "views/mastication/FiniteValues.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using OWL::TColor;
using OWL::TPoint;

namespace {

// Recordings shorter than this draw no traces.
constexpr unsigned kFewestFrames = 50;
// A growing recording takes its rest position over its first frames.
constexpr unsigned kLiveBaselineFrames = 500;

constexpr UINT IDS_HORIZONTAL = 5002;
constexpr UINT IDS_FRONTAL = 5003;
constexpr UINT IDS_SAGITTAL_ANTERIOR_LEFT = 5006;
constexpr UINT IDS_SAGITTAL_ANTERIOR_RIGHT = 5007;
constexpr UINT IDS_VELOCITY = 5008;

// Entries of the constructor's colour table, which must therefore reach entry 20.
constexpr int kVelocityColour = 17;
constexpr int kSagittalColour = 18;
constexpr int kFrontalColour = 19;
constexpr int kHorizontalColour = 20;

using chewvalues::Trunc;
using chewvalues::Ratio;

// A label text of the main program's string table, at most 39 characters.
std::string Label(UINT id) {
    return clydocvw::LoadAppString(id).substr(0, 39);
}

// Measured on the screen's DC, since the constructor that needs the height is given no DC of its
// own.
int ScreenTextHeight(const char* text) {
    OWL::TScreenDC screen;
    return screen.GetTextExtent(text).cy;
}

} // namespace

TChew_XYDataSet::TChew_XYDataSet(TPoint /*position*/, TPoint lowerLeft, TPoint upperRight,
                                 RawDataFile* data, double* scales, TColor* colours,
                                 double scaleFactor, int /*units*/)
    : TDataSet(data, scales) {
    RawDataFile& file = *data;
    TakeJawChannels(file);

    const int x0 = lowerLeft.x;
    const int y0 = lowerLeft.y;
    const int x1 = upperRight.x;
    const int y1 = upperRight.y;
    // Three plots must fit side by side and two above each other, so the tighter direction
    // decides: an area of 900 by 500 gives min(300, 250) = 250.
    const int s = std::min((x1 - x0) / 3, (y1 - y0) / 2);
    Size = s;
    const double k = static_cast<float>(scaleFactor);
    const double m = file.MaximumValue();
    const double size = s;

    // Logical units per millimetre. At scale and magnification 1 the full sample range, m times
    // the channel's factor, covers one plot side: a side of 250, m = 4096 and a factor of 0.01
    // give 250 / 40.96, about 6.1.
    const double vertical = Ratio(Scale(VerticalIndex) * k * size, m * VerticalFactor);
    const double lateral = Ratio(Scale(LateralIndex) * k * size, m * LateralFactor);
    const double ap = Ratio(Scale(APIndex) * k * size, m * APFactor);
    const TPoint extent(s, s);
    auto makePlot = [&](short number, TPoint origin, TPoint labelPoint, UINT labelId, int colour,
                        double horizontalScale, double verticalScale) {
        const std::string label = Label(labelId);
        auto plot = std::make_shared<TDataChannel>(number, origin, origin + extent, labelPoint,
                                                   label.c_str(), colours[colour], horizontalScale,
                                                   verticalScale, true, Centered);
        // The shared pointer goes to the base class; the plain pointer returned does not keep the
        // plot alive.
        AddChannel(plot);
        return plot.get();
    };

    // The top row of plot origins, a quarter of a plot below the top edge.
    const int rowY = y1 - s / 4;
    const int firstX = x0 + s / 2;

    // The width holds eight divisions of the velocity gain: side 250, magnification 1 and gain 50
    // give 250 / 400 = 0.625 units per mm/s. The vertical scale is the frontal plot's, so equal
    // openings lie at equal heights along the top row.
    VelocityChannel =
        makePlot(kChewVelocityPlot, TPoint(firstX, rowY), TPoint(firstX, y1 - 1), IDS_VELOCITY,
                 kVelocityColour, Ratio(k * size, file.VelocityGain() * 8.0), vertical);

    FrontalChannel =
        makePlot(kChewFrontalPlot, TPoint(firstX + s, rowY), TPoint(firstX + s, y1 - 1),
                 IDS_FRONTAL, kFrontalColour, lateral, vertical);

    // The sign turns the horizontal scale round and moves the origin a quarter of a side off its
    // place, to the left when anterior is to the left. That leaves more room on the side where
    // positive anteroposterior values go.
    const bool anteriorLeft = AnteriorToLeft();
    const double sign = anteriorLeft ? 1.0 : -1.0;
    const int sagittalX = firstX + 2 * s;
    SagittalChannel =
        makePlot(kChewSagittalPlot, TPoint(Trunc(sagittalX - size * sign * 0.25), rowY),
                 TPoint(Trunc(sagittalX - size * sign * 0.2), y1 - 1),
                 anteriorLeft ? IDS_SAGITTAL_ANTERIOR_LEFT : IDS_SAGITTAL_ANTERIOR_RIGHT,
                 kSagittalColour, ap * sign, vertical);

    // One and a half sides below the top row's origins: with a side of 250 and y1 = 500 the row
    // lies at 438 and this origin at 63. A text height of 16 then puts the title at max(39, 50) =
    // 50.
    const TPoint horizontalOrigin(firstX + s, rowY - s - s / 2);
    const int h = ScreenTextHeight("HORIZONTAL");
    // The title hangs down from its point; at the lowest it ends a pixel
    // above the legend, whose text spans 2h down to h, so that a short
    // window does not write it over the legend.
    const int labelY = std::max(Trunc(horizontalOrigin.y - 1.5 * h), 3 * h + 2);
    HorizontalChannel =
        makePlot(kChewHorizontalPlot, horizontalOrigin, TPoint(horizontalOrigin.x, labelY),
                 IDS_HORIZONTAL, kHorizontalColour, lateral, ap);

    SetDataLimits(0, file.SampleCount());
}

TChew_XYDataSet::~TChew_XYDataSet() = default;

// The three indices address both a frame and Baseline, so Display uses them only after this check.
bool TChew_XYDataSet::HasJawChannels() const {
    const int channels = Data->NumberOfChannels();
    auto inFrame = [channels](int slot) { return slot >= 0 && slot < channels; };
    return inFrame(VerticalIndex) && inFrame(APIndex) && inFrame(LateralIndex);
}

void TChew_XYDataSet::StartDisplay(OWL::TDC& dc, bool /*recalculate*/) {
    reset();
    // A first sample beyond the recorded ones leaves nothing to draw.
    const unsigned first = std::min(Offset, Data->SampleCount());
    if (first > 0) {
        skip(first);
    }
    for (auto& channel : Channels) {
        channel->StartDisplay(dc);
    }
}

// With live above 0 and 120 frames recorded all 120 count; with 2000 only the first 500 do.
void TChew_XYDataSet::TakeBaselines(int live) {
    RawDataFile& data = *Data;
    unsigned n = data.SampleCount();
    if (live > 0 && n > kLiveBaselineFrames) {
        n = kLiveBaselineFrames;
    }
    data.CalculateStatistics(n, false);
    const int slots = std::min<int>(data.NumberOfChannels(), MaxChannels);
    for (int slot = 0; slot < slots; ++slot) {
        Baseline[slot] = data.GetAverage(data.GetChannelNumber(slot));
    }
    // The minimum replaces the average taken in the loop, so the rest position is the lowest
    // sample and not the middle of the movement.
    if (VerticalIndex >= 0 && VerticalIndex < slots) {
        Baseline[VerticalIndex] = data.GetMinimum(kVerticalChannel);
    }
    // Puts the reader back to the first sample to be drawn, wherever the statistics left it.
    reset();
    const unsigned first = std::min(Offset, data.SampleCount());
    if (first > 0) {
        skip(first);
    }
}

void TChew_XYDataSet::Display(OWL::TDC& dc, int live, int /*unused*/) {
    if (!Data || Data->SampleCount() < kFewestFrames) {
        return;
    }
    RawDataFile& data = *Data;
    const int channels = data.NumberOfChannels();
    const double rate = data.SampleRate();
    // The slots must fit into MaxChannels entries, and the rate is a divisor below.
    if (channels <= 0 || channels > MaxChannels || rate <= 0.0) {
        return;
    }
    // Done once, and only after the checks above, so a live recording that is still too short does
    // not fix its rest position yet.
    if (!Initialized) {
        Initialized = true;
        TakeBaselines(live);
    }
    // Without all three jaw-tracking channels there is nothing to plot.
    if (!HasJawChannels()) {
        return;
    }

    // About 10 ms of frames: 1000 Hz gives 10. At 60 Hz the 0.6 truncates to 0, so each frame
    // becomes a step of its own, 1/60 s long.
    int step = Trunc(rate * 0.01);
    double stepTime = 0.01;
    if (step < 1) {
        step = 1;
        stepTime = 1.0 / rate;
    }
    const double dt = step / rate;
    // Added in 64 bits, so that a large offset and length cannot wrap round to a small limit.
    const unsigned long long limit = static_cast<unsigned long long>(Offset) + Length;

    // Velocity: two-point speeds for the first steps of each call, then the
    // seven-point speed of the distance, which belongs three steps back.
    int c = 0;
    double previousDistance = 0.0;
    double previousSpeed = 0.0;
    double previousVertical = 0.0;
    double distances[7] = {};
    double verticals[7] = {};

    // A whole drawing gathers its lines into polylines.
    const bool batch = live <= 0;
    // Each BeginBatch needs its EndBatch after the loop, so the loop is left by break and not by
    // return.
    if (batch) {
        for (auto& channel : Channels) {
            channel->BeginBatch();
        }
    }
    unsigned short* frame = CurrentFrame;
    while (true) {
        // A step that would cross the limit is not read at all: from frame 1000 with a limit of
        // 1500 and steps of 10, the last one starts at 1490.
        if (StopAtLimit &&
            static_cast<unsigned long long>(FrameCount) + static_cast<unsigned>(step) > limit) {
            break;
        }
        if (ReadFrames(channels, step, frame) == 0) {
            break;
        }
        // Baseline less sample, the reverse of the other two, so samples above the minimum plot
        // downward: baseline 1000, sample 1500 and factor 0.02 give -10 mm.
        const double vertical =
            (Baseline[VerticalIndex] - static_cast<double>(frame[VerticalIndex])) * VerticalFactor;
        const double ap = (static_cast<double>(frame[APIndex]) - Baseline[APIndex]) * APFactor;
        const double lateral =
            (static_cast<double>(frame[LateralIndex]) - Baseline[LateralIndex]) * LateralFactor;

        if (VelocityChannel) {
            // The straight-line distance from rest. The speed is its rate of change, so a movement
            // that keeps its distance shows none.
            const double d = std::sqrt(vertical * vertical + ap * ap + lateral * lateral);
            if (c < 7) {
                distances[c] = d;
                verticals[c] = vertical;
            }
            if (c == 0) {
                previousDistance = d;
                c = 1;
            } else if (c == 1) {
                previousSpeed = (d - previousDistance) / stepTime;
                previousDistance = d;
                previousVertical = vertical;
                c = 2;
            } else if (c <= 5) {
                // The point belongs to the previous step, which lies between two speeds. Their
                // magnitudes are averaged and the newer one gives the sign: 20 followed by -30
                // gives -25.
                const double w = (d - previousDistance) / stepTime;
                const double mean = (std::fabs(w) + std::fabs(previousSpeed)) / 2.0;
                VelocityChannel->DisplayPoint(dc, w >= 0.0 ? mean : -mean, previousVertical,
                                              nullptr);
                previousDistance = d;
                previousSpeed = w;
                previousVertical = vertical;
                ++c;
            } else {
                // From here on c stays at 6: each pass puts the new values into slot 6 above,
                // calculates over all seven distances and then shifts both arrays down by one.
                // Slot 3 is the middle of the seven, so its opening goes with the speed.
                const double speed = Trunc(CalculateVelocity(distances, dt));
                const double middle = verticals[3];
                std::copy(distances + 1, distances + 7, distances);
                std::copy(verticals + 1, verticals + 7, verticals);
                distances[6] = d;
                verticals[6] = vertical;
                VelocityChannel->DisplayPoint(dc, speed, middle, nullptr);
            }
        }
        FrontalChannel->DisplayPoint(dc, lateral, vertical, nullptr);
        SagittalChannel->DisplayPoint(dc, ap, vertical, nullptr);
        HorizontalChannel->DisplayPoint(dc, lateral, ap, nullptr);
    }
    if (batch) {
        for (auto& channel : Channels) {
            channel->EndBatch();
        }
    }
}
