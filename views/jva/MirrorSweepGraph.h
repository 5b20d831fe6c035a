#pragma once

// TMirrorSweepGraph: the zoom view's graph in mirror mode. Over the sweep
// of the recording it draws one joint's vibration channel (`other`) a
// second time, inverted, dotted and in the grid colour, on the baseline of
// the other joint's channel (`originator`), so that a mirror-image
// vibration shows as two traces that cover each other.

#include "docview/SweepGraph.h"
#include "shared/Export.h"

#include <memory>

class CLY_EXPORT TMirrorSweepGraph : public TSweepGraph {
public:
    TMirrorSweepGraph(int x, int y, int left, int top, int right, int bottom,
                      RawDataFile* recording, double* scales, OWL::TColor* colours,
                      unsigned short mask, int originator, int other, double multiplier);
    ~TMirrorSweepGraph() override;

    // The same limits on the sweep and on the mirror data set.
    void DataLimits(unsigned int first, unsigned int count, bool wholeTrace) override;
    void InitializeData(OWL::TDC& dc, bool recalculate) override;
    // The sweep, then the mirrored channel over it.
    void DrawData(OWL::TDC& dc, int live, int slow) override;

    // Vertical scale `factor` (with the sign the channel has now) for the
    // mirror data set's joint channels 8 and 11.
    void SetMirrorScale(double factor);

    TSweepDataSet* GetMirrorDataSet() const { return MirrorData.get(); }
    int OriginatorChannel() const { return Originator; }
    int OtherChannel() const { return Other; }

private:
    std::unique_ptr<TSweepDataSet> MirrorData;
    int Originator;
    int Other;
};
