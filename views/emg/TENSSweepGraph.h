#pragma once

// TTENSSweepGraph: the time sweep of a jaw-tracker recording made with TENS
// pulses. The jaw channels 0, 1 and 3 are traces in horizontal bands over
// the lower three quarters, each marked with two direction letters and a
// double arrow; the EMG channels are level bars across the top under the
// caption "%g µV EMG scale", which follow 200 ms moving averages of the
// rectified EMG while recording. With a Shimbashi number and a golden
// vertical the grid adds a millimetre scale beside the vertical channel and
// a dotted golden-vertical line. The graph draws in device coordinates
// (y downward).

#include "docview/SweepDataSet.h"
#include "docview/SweepGraph.h"
#include "shared/Export.h"

#include <memory>

template <typename T>
class Filter;
class TEMGIndicator;

class CLY_EXPORT TTENSSweepDataSet : public TSweepDataSet {
public:
    static constexpr int MaxEMG = 8;

    TTENSSweepDataSet(RawDataFile* recording, double* scales, OWL::TPoint origin,
                      OWL::TPoint topLeft, OWL::TPoint bottomRight, OWL::TColor* colours,
                      unsigned short mask, double multiplier);
    ~TTENSSweepDataSet() override;

    // New zero values of the vertical (1), A/P (0) and lateral (3)
    // channels; a channel the recording lacks is skipped.
    void ZeroPoint(unsigned short vertical, unsigned short ap, unsigned short lateral);
    // The sweep's start, the bars drawn empty and the scale caption.
    void StartDisplay(OWL::TDC& dc, bool recompute) override;
    // elapsed > 0: live (new frames, bars every 100 ms); otherwise the
    // stored trace, paced when `pace` >= 1 (the columns after the first are
    // left to ContinueDisplay).
    void Display(OWL::TDC& dc, int elapsed, int pace) override;

    int EMGCount() const { return emgCount; }
    const TEMGIndicator* Indicator(int j) const;
    float FullScale() const { return fullScale; }
    int BandHeight() const { return bandHeight; }
    int LevelFilterWidth() const { return levelFilterWidth; }
    // The current 200 ms mean of EMG bar j in microvolts.
    double LevelOf(int j) const;
    int JawSlot(int k) const { return k >= 0 && k < jawCount ? jawSlots[k] : -1; }

protected:
    bool DrawColumns(OWL::TDC& dc, bool live, int pace, double elapsedMs) override;

private:
    void DrawBars(OWL::TDC& dc, bool empty);

    int emgCount = 0;
    int emgChannels[MaxEMG] = {};
    int emgSlots[MaxEMG] = {};
    std::unique_ptr<TEMGIndicator> indicators[MaxEMG];
    std::unique_ptr<Filter<int>> levelFilters[MaxEMG];
    int levelFilterWidth = 1;
    int labelFontHeight = 0;
    float levelScale = 1600.0f;
    float fullScale = 200.0f;
    int levelClock = 0;
    // The jaw channels drawn, in band order: the slot each is read from.
    int jawSlots[3] = {};
    int jawCount = 0;
    int bandHeight = 0;
};

class CLY_EXPORT TTENSSweepGraph : public TSweepGraph {
public:
    TTENSSweepGraph(int x, int y, int left, int top, int right, int bottom, RawDataFile* recording,
                    double* scales, OWL::TColor* colours, unsigned short mask, double multiplier);
    ~TTENSSweepGraph() override;

    void ZeroPoint(unsigned short vertical, unsigned short ap, unsigned short lateral);
    // The sweep's grid, then the millimetre scale and golden vertical.
    void DrawGrid(OWL::TDC& dc) override;

    TTENSSweepDataSet* GetTENSDataSet() const { return TENS; }

private:
    TTENSSweepDataSet* TENS = nullptr;
    int RightEdge;
};
