/*
 * Adds printed average levels to the sweep of a recording in progress. Display draws the sweep
 * first; once the deadline has passed, the frames waiting in a second reader are reduced to one
 * mean distance from the baseline per recording channel, and those of the EMG channels are printed
 * at the sweep's position. StartDisplay has to come first, as it rewinds that reader and sets the
 * deadline. The graph hands its data set to the base class and keeps a plain pointer for the calls
 * that need this kind of set.
 */
#include "docview/AverageLevelsGraph.h"

#include "data/RawDataFile.h"
#include "data/RawDataReader.h"
#include "docview/DataChannel.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "platform/win/MultimediaClock.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using OWL::TColor;
using OWL::TPoint;

namespace {

bool IsEmgNumber(int number) {
    return number >= 4 && number <= 11;
}

// Whether the clock has not reached `due` yet (the clock wraps).
bool Before(DWORD now, DWORD due) {
    // The unsigned difference read as signed keeps the order across the wrap: now 0xFFFFFFF0 and
    // due 0x00000010 differ by -32, so the deadline is still ahead. This holds while the two are
    // less than 2^31 ms, about 24 days, apart.
    return static_cast<std::int32_t>(now - due) < 0;
}

void PrintAverage(OWL::TDC& dc, const TPoint& at, double average) {
    char text[32];
    std::snprintf(text, sizeof text, "%3.1f", average);
    dc.TextOut(at.x, at.y, text);
}

} // namespace

// ---- TAverageLevelsDataSet -----------------------------------------------------------------

TAverageLevelsDataSet::TAverageLevelsDataSet(RawDataFile* data, double* scales, TPoint p1,
                                             TPoint p2, TPoint p3, TColor* colors,
                                             unsigned short mask, double multiplier)
    : TSweepDataSet(data, scales, p1, p2, p3, colors, mask, multiplier),
      Reader(std::make_unique<RawDataReader>(data)) {}

// Defined here, where RawDataReader is a complete type, which the unique_ptr needs to delete it.
TAverageLevelsDataSet::~TAverageLevelsDataSet() = default;

void TAverageLevelsDataSet::ForgetPrinted() {
    for (int i = 0; i < MaxChannels; ++i) {
        Printed[i] = TPoint(0, 0);
    }
}

void TAverageLevelsDataSet::StartDisplay(OWL::TDC& dc, bool) {
    // CalcAverages measures from these baselines, so they are recomputed even when the caller does
    // not ask.
    TSweepDataSet::StartDisplay(dc, true);
    Reader->reset();
    CurrentInterval = Interval;
    ReadPos = Data->DataEnd();
    const DWORD now = timeGetTime();
    LastUpdate = now;
    NextUpdate = now + 1000;
    ForgetPrinted();
    std::fill(std::begin(LastAverages), std::end(LastAverages), 0.0);
}

void TAverageLevelsDataSet::Display(OWL::TDC& dc, int elapsed, int other) {
    // Drawn before the interval is tested, so the early returns below skip the averages but not
    // the sweep.
    TSweepDataSet::Display(dc, elapsed, other);
    const DWORD now = timeGetTime();
    if (elapsed >= 101) {
        // The drawing was held up: start a fresh interval from here.
        NextUpdate = now + static_cast<DWORD>(CurrentInterval) + 100;
        ReadPos = Data->DataEnd();
        LastUpdate = now;
        return;
    }
    if (Before(now, NextUpdate)) {
        return;
    }

    // Channels without a new frame show their last average again.
    double averages[MaxChannels] = {};
    const int shown = std::min(NumberOfGraphChannels(), static_cast<int>(MaxChannels));
    for (int k = 0; k < shown; ++k) {
        // Two index spaces meet here: LastAverages and Printed go by graph channel k, averages by
        // slot in the recording's frame. ShownSlots leads from the first to the second.
        averages[ShownSlots[k]] = LastAverages[k];
    }
    CalcAverages(averages);

    OWL::TFont font(FontName(), std::abs(FontSize()) + 8, 0, 0, 0, FontStyle());
    const HFONT oldFont = ::SelectObject(dc, static_cast<HFONT>(font));
    const TColor oldText = dc.SetTextColor(GetGridColor());
    for (int k = 0; k < shown; ++k) {
        TDataChannel* channel = GetDataChannel(k);
        if (!channel || !IsEmgNumber(channel->ChannelNumber())) {
            continue;
        }
        const TPoint origin = channel->Origin();
        const TPoint at(origin.x + static_cast<int>(XPosition), origin.y - 4);
        const double average = averages[ShownSlots[k]];
        PrintAverage(dc, at, average);
        // The previous reading again, so it stays whole until overdrawn.
        PrintAverage(dc, Printed[k], LastAverages[k]);
        // Stored after the previous reading was drawn again, which still needs the old position
        // and value.
        Printed[k] = at;
        LastAverages[k] = average;
    }
    dc.SetTextColor(oldText);
    ::SelectObject(dc, oldFont);
    // Counted from the old deadline, not from now, so late drawings do not add up: a deadline of
    // 5000 met at 5040 with an interval of 1000 gives 6000.
    NextUpdate += static_cast<DWORD>(CurrentInterval);
    LastUpdate = now;
}

void TAverageLevelsDataSet::CalcAverages(double* averages) {
    const int channels = std::min<int>(Data->NumberOfChannels(), MaxChannels);
    if (channels == 0 || !averages) {
        return;
    }
    // 64-bit sums: an hour of 16-bit samples cannot overflow them.
    std::uint64_t sums[MaxChannels] = {};
    unsigned short frame[MaxChannels];
    unsigned int frames = 0;
    const unsigned int maxIndex = Data->MaxIndex();
    while (Reader->read(channels, frame) != 0) {
        ++frames;
        ReadPos += static_cast<unsigned int>(channels);
        // ReadPos counts samples, not frames, and starts again at 0 when it reaches MaxIndex.
        if (ReadPos >= maxIndex) {
            ReadPos = 0;
        }
        for (int i = 0; i < channels; ++i) {
            // The absolute value keeps swings above and below the baseline from cancelling out.
            sums[i] +=
                static_cast<std::uint64_t>(std::abs(static_cast<int>(frame[i]) - Baseline[i]));
        }
    }
    if (frames == 0) {
        return;
    }
    for (int i = 0; i < channels; ++i) {
        // A sum of 5000 over 100 frames with a gain of 0.001 gives 5000 * 1.6 / 100 = 80.
        averages[i] = static_cast<double>(sums[i]) * (Data->gain_as_float(i) * 1600.0) / frames;
    }
}

// ---- TAverageLevelsGraph -----------------------------------------------------------------

TAverageLevelsGraph::TAverageLevelsGraph(int x, int y, int xOrigin, int yOrigin, int right, int top,
                                         RawDataFile* data, double* scales, TColor* colors,
                                         unsigned short mask, double multiplier)
    : TSweepGraph(x, y, xOrigin, yOrigin, right, top, data, scales) {
    auto averages = std::make_unique<TAverageLevelsDataSet>(
        data, Scales, TPoint(x, y), TPoint(x + xOrigin, y + yOrigin),
        TPoint(x + GraphWidth, y + GraphHeight), colors, mask, multiplier);
    // Taken before the move empties the local pointer; the base class owns the set from then on.
    Averages = averages.get();
    SetDataSet(std::move(averages));
}

TAverageLevelsGraph::~TAverageLevelsGraph() = default;

// Both pointers change together, or later calls through Averages would reach the replaced set. The
// new set must not be null, as SetOffset uses it unchecked.
void TAverageLevelsGraph::ReplaceAverageDataSet(std::unique_ptr<TAverageLevelsDataSet> dataSet) {
    Averages = dataSet.get();
    SetDataSet(std::move(dataSet));
}

void TAverageLevelsGraph::SetDisplayInterval(unsigned ms) {
    if (Averages) {
        Averages->SetInterval(ms);
    }
}

void TAverageLevelsGraph::DrawData(OWL::TDC& dc, int elapsed, int other) {
    TSweepGraph::DrawData(dc, elapsed, other);
}

void TAverageLevelsGraph::SetOffset(unsigned int offset, OWL::TDC* dc) {
    Averages->AveragingReader().SetOffset(offset);
    Averages->SetOffset(offset);
    const double factor = DataFactor();
    // With a factor of 40, an offset of 8000 gives x 200; from an old x of 260, the columns from
    // 199 to 360 are erased, or to GraphWidth if that is less. Without a DC the positions still
    // move but nothing is erased.
    const int newX = factor > 0.0 ? static_cast<int>(offset / factor) : 0;
    const int oldX = static_cast<int>(Averages->GetXPosition());
    const int eraseEnd = newX > oldX ? GraphWidth : std::min(oldX + 100, GraphWidth);
    if (dc) {
        Averages->EraseData(*dc, newX - 1, eraseEnd);
    }
    Averages->ForgetPrinted();
    Averages->SetXPosition(newX);
    Averages->InitChannels();
}
