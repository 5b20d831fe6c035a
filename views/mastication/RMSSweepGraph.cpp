/*
 * Plots raw RMS samples as curves scaled to microvolts. The graph works out the plotting rectangle
 * and hands it to its data set, which gives every channel its origin, extent and vertical scale
 * once, at construction. Display then walks the pixel columns from left to right, reading as many
 * sample frames as each column is due and passing the current values to the channels. A channel is
 * known by its number, but its gain, scale and samples are found by its slot in the trace, so each
 * step begins with that lookup.
 */
#include "views/mastication/RMSSweepGraph.h"

#include "data/RawDataFile.h"
#include "docview/DataChannel.h"
#include "platform/owl/DC.h"

#include <algorithm>
#include <cmath>

using OWL::TColor;
using OWL::TPoint;

namespace {

// Microvolts of one raw RMS unit per unit of gain, and the microvolts the
// plotting height spans at scale factor 1.
constexpr double kMicrovoltsPerGain = 1600.0;
constexpr double kMicrovoltsPerHeight = 400.0;

} // namespace

// ---- Data set --------------------------------------------------------------------------------

TRMSSweepDataSet::TRMSSweepDataSet(RawDataFile* trace, double* scales, TPoint corner, TPoint origin,
                                   TPoint extent, TColor* colors, unsigned short mask,
                                   double multiplier)
    : TSweepDataSet(trace, scales, corner, origin, extent, colors, mask, multiplier) {
    const int height = extent.y - origin.y;
    for (const auto& channel : Channels) {
        const int slot = trace->GetChannelOrder(channel->ChannelNumber());
        const double scale = slot >= 0 && slot < MaxChannels ? Scales[slot] : 1.0;
        // Fresh copies for each channel, so that no call can alter the rectangle the next channel
        // gets.
        TPoint o = origin;
        TPoint e = extent;
        channel->Origin(o);
        channel->Extent(e);
        // A channel that the trace does not hold gets scale 0 instead of a gain read from a
        // negative slot.
        channel->VerticalScale(slot >= 0 ? VerticalScaleFor(*trace, slot, height, scale) : 0.0);
    }
}

TRMSSweepDataSet::~TRMSSweepDataSet() = default;

double TRMSSweepDataSet::VerticalScaleFor(RawDataFile& trace, int slot, int height, double scale) {
    // With gain 0.5, height 200 and scale 1 this gives 0.5 * 200 * 1600 / 400 = 400. A result that
    // is infinite or not a number becomes 0, which keeps it out of the coordinates.
    const double value =
        trace.gain_as_float(slot) * height * kMicrovoltsPerGain / kMicrovoltsPerHeight * scale;
    return std::isfinite(value) ? value : 0.0;
}

void TRMSSweepDataSet::Display(OWL::TDC& dc, int, int) {
    PacedDivisor = 0;
    const int slots = std::min<int>(Data->NumberOfChannels(), MaxChannels);
    if (Channels.empty() || slots == 0) {
        return;
    }
    // The slot of every drawn channel, found once.
    int channelSlots[MaxChannels] = {};
    const int count = std::min<int>(NumberOfGraphChannels(), MaxChannels);
    for (int k = 0; k < count; ++k) {
        const int slot =
            Data->GetChannelOrder(Channels[static_cast<std::size_t>(k)]->ChannelNumber());
        // The slot later indexes the frame, of which only the first `slots` entries are read; -1
        // marks a channel to leave out.
        channelSlots[k] = slot >= 0 && slot < slots ? slot : -1;
    }
    // The lines of a column run are gathered into polylines, as a stored
    // sweep draws them.
    struct Batch {
        const std::vector<std::shared_ptr<TDataChannel>>& channels;
        explicit Batch(const std::vector<std::shared_ptr<TDataChannel>>& c) : channels(c) {
            for (const auto& channel : channels) {
                channel->BeginBatch();
            }
        }
        // Ending the batches in the destructor covers the early returns in the column loop as well
        // as its normal end.
        ~Batch() {
            for (const auto& channel : channels) {
                channel->EndBatch();
            }
        }
    } batch(Channels);

    reset();
    if (Offset > 0) {
        skip(Offset);
    }
    const double width = DataRight - DataLeft;
    const unsigned int sampleCount = Data->SampleCount();
    const unsigned int dataEnd = Data->DataEnd();
    unsigned short frame[MaxChannels] = {};
    bool haveFrame = false;
    while (XPosition < width) {
        if (StepAccumulator >= 1.0) {
            // Whole frames are taken and the fraction is carried on, so rounding does not add up
            // across the plot. At 2.5 samples per pixel, an accumulator of 2.5 reads two frames
            // and keeps 0.5; the next column has 3.0 and reads three.
            const double whole = std::floor(StepAccumulator);
            StepAccumulator -= whole;
            // Limited before the cast, since converting a double beyond the range of int is
            // undefined.
            const int frames = static_cast<int>(std::min(whole, 2147483647.0));
            if (ReadFrames(slots, frames, frame, sampleCount, dataEnd) == 0) {
                return; // a short read ends the plot at this column
            }
            haveFrame = true;
        }
        // If the first column is not yet due a frame, there is no value to draw and the plot ends.
        if (!haveFrame) {
            return;
        }
        // A column that read nothing new repeats the last frame, so below one sample per pixel a
        // value is held over several columns.
        for (int k = 0; k < count; ++k) {
            if (channelSlots[k] < 0) {
                continue;
            }
            Channels[static_cast<std::size_t>(k)]->DisplayPoint(
                dc, XPosition, static_cast<double>(frame[channelSlots[k]]), nullptr);
        }
        XPosition += 1.0;
        StepAccumulator += SamplesPerPixel;
    }
}

// ---- Graph -----------------------------------------------------------------------------------

TRMSSweepGraph::TRMSSweepGraph(int x, int y, int leftMargin, int topMargin, int width, int height,
                               RawDataFile* trace, double* scales, TColor* colors,
                               unsigned short mask, double multiplier)
    : TSweepGraph(x, y, leftMargin, topMargin, width, height, trace, scales) {
    // Uses the graph's own Scales member, not the caller's array. The margins move only the
    // origin, so the plotting height is height - topMargin: 101 with a margin of 20 leaves 81.
    SetDataSet(std::make_unique<TRMSSweepDataSet>(
        trace, Scales, TPoint(x, y), TPoint(x + leftMargin, y + topMargin),
        TPoint(x + width, y + height), colors, mask, multiplier));
}

TRMSSweepGraph::~TRMSSweepGraph() = default;

// Deliberately empty: these panels have no grid behind the overlaid curves.
void TRMSSweepGraph::DrawGrid(OWL::TDC&) {}

void TRMSSweepGraph::Show(OWL::TDC& dc) {
    TSweepGraph::Show(dc);
}
