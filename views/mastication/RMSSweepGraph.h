#pragma once

// The graph of RMS traces: a sweep whose vertical scale is set in
// microvolts of RMS (at scale factor 1 the plotting height spans 400 uV)
// and whose data set plots one point per pixel column, the last sample read
// for that column. Every shown channel is drawn over the whole plotting
// area from its bottom edge, so the RMS sweep, the superimposed view and
// the RMS zoom view all draw with it.
//
// Drawing goes to a DC prepared by SetupDC (origin bottom left, y up).

#include "docview/SweepDataSet.h"
#include "docview/SweepGraph.h"
#include "shared/Export.h"

class RawDataFile;

class CLY_EXPORT TRMSSweepDataSet : public TSweepDataSet {
public:
    // The RMS trace, its 16 scale factors, the graph's corner, the origin
    // (bottom-left of the plotting area), the extent (its top-right), the
    // colour table indexed by channel number, the channel mask and the
    // amplitude multiplier. Every channel gets the plotting area as its
    // band and gain x height x 1600 / 400 x scale factor pixels per raw unit.
    TRMSSweepDataSet(RawDataFile* trace, double* scales, OWL::TPoint corner, OWL::TPoint origin,
                     OWL::TPoint extent, OWL::TColor* colors, unsigned short mask,
                     double multiplier);
    ~TRMSSweepDataSet() override;

    // One point per pixel column for every channel: the last frame read for
    // the column, from the first sample of the data limits on. A failed
    // read ends the plot at that column.
    void Display(OWL::TDC& dc, int live, int slow) override;

    // Pixels per raw RMS unit of a channel of the trace: gain of its slot x
    // height x 1600 / 400 x the slot's scale factor.
    static double VerticalScaleFor(RawDataFile& trace, int slot, int height, double scale);
};

class CLY_EXPORT TRMSSweepGraph : public TSweepGraph {
public:
    // Position, left and top (here: bottom) margins, size, the RMS trace
    // (not owned), its 16 scale factors, the colour table, the channel mask
    // and the amplitude multiplier. Shows the whole trace.
    TRMSSweepGraph(int x, int y, int leftMargin, int topMargin, int width, int height,
                   RawDataFile* trace, double* scales, OWL::TColor* colors, unsigned short mask,
                   double multiplier);
    ~TRMSSweepGraph() override;

    // RMS graphs never show grid lines, whatever the grid flag says.
    void DrawGrid(OWL::TDC& dc) override;
    void Show(OWL::TDC& dc) override;
};
