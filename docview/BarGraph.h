#pragma once

// TBarGraph: one level bar (TBarIndicator) per selected channel of a
// recording, laid out in two columns in a tall area or two rows otherwise,
// with a "µV full scale" caption under them. Its data set keeps two
// moving averages of every selected channel's samples (the smoothing width
// and two seconds) as frames arrive; drawing shows the bars empty.

#include "data/Filter.h"
#include "docview/DataChannel.h"
#include "docview/DataSet.h"
#include "docview/EMGIndicator.h"
#include "docview/Graph.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <memory>

class RawDataFile;

// Microvolts at the top of a bar by the channel's magnification (the whole
// part of the display scale: 0 for 0.5X).
CLY_EXPORT float BarFullScale(int magnification);

// A level bar that is also a data channel of the graph.
class CLY_EXPORT TBarIndicator : public TDataChannel, public TEMGIndicator {
public:
    // The channel number, the bar's rectangle, label and colour, the full
    // scale, the divisions and where the reading goes. As a data channel
    // its origin is the bar's (left, bottom) and its extent (right, top).
    TBarIndicator(int number, const OWL::TRect& rect, const char* label, const OWL::TColor& colour,
                  double fullScale, int divisions, Reading_Position where);
    ~TBarIndicator() override;
};

class CLY_EXPORT TBarGraphDataSet : public TDataSet {
public:
    // The recording, the channel mask (bit n selects channel number n), the
    // 16 scales, the area's origin, a second point (unused), the area's size
    // (width, height), a colour table by channel number and the smoothing
    // width of the first moving average.
    TBarGraphDataSet(RawDataFile* data, unsigned short mask, double* scales, OWL::TPoint origin,
                     OWL::TPoint, OWL::TPoint size, OWL::TColor* colors, int smoothingWidth);
    ~TBarGraphDataSet() override;

    // Rewinds; every bar drawn empty, its averages cleared; the caption
    // "%5g µV full scale" centred at the bottom of the viewport.
    void StartDisplay(OWL::TDC& dc, bool recalculate) override;
    // Feeds every available frame into the bars' moving averages; draws
    // nothing.
    void Display(OWL::TDC& dc, int live, int slow) override;

    int NumberOfIndicators() const { return Count; }
    TBarIndicator* GetIndicator(int i) const {
        return i >= 0 && i < Count ? Indicators[i].get() : nullptr;
    }
    int IndicatorChannel(int i) const { return Numbers[i]; }
    int IndicatorPosition(int i) const { return Positions[i]; }
    // The moving averages of bar i: 0 the smoothing width, 1 two seconds.
    const Filter<int>& Smoothing(int i, int which) const {
        return which == 0 ? *Short[i] : *Long[i];
    }
    float FullScale() const { return Full; }
    float SampleFactor() const { return Factor; }
    int SmoothingWidth() const { return Smooth; }

private:
    std::unique_ptr<TBarIndicator> Indicators[MaxChannels];
    int Count = 0;
    int Numbers[MaxChannels] = {};
    int Positions[MaxChannels] = {};
    OWL::TColor Colours[MaxChannels];
    OWL::TPoint Size;
    float Factor = 1600.0f;
    float Full = 200.0f;
    int Smooth;
    unsigned short MaxValue;
    std::unique_ptr<Filter<int>> Short[MaxChannels];
    std::unique_ptr<Filter<int>> Long[MaxChannels];
    int Levels[MaxChannels] = {};
};

class CLY_EXPORT TBarGraph : public TGraph {
public:
    // Position, margins, right and top edges, the recording, the 16 scales,
    // a colour table by channel number, the channel mask and the smoothing
    // width.
    TBarGraph(int x, int y, int xOrigin, int yOrigin, int right, int top, RawDataFile* data,
              double* scales, OWL::TColor* colors, unsigned short mask, int smoothingWidth);
    ~TBarGraph() override;

    // Maps the DC to the graph's area, fills it and draws the bars empty.
    void Show(OWL::TDC& dc) override;
    // The data set's Display under the same mapping.
    void DrawData(OWL::TDC& dc, int live, int slow) override;
    void InitializeData(OWL::TDC&, bool) override {}

    TBarGraphDataSet* GetDataSet() const { return DataSet.get(); }
    int FontHeight() const { return Height; }

private:
    // Window origin (0, 0) and viewport extent (right, top).
    void MapArea(OWL::TDC& dc) const;

    std::unique_ptr<TBarGraphDataSet> DataSet;
    int Height;
};
