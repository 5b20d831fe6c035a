#pragma once

// TAverageLevelsGraph and TAverageLevelsDataSet: a sweep of a recording in
// progress that also prints, beside each EMG channel (channel numbers 4 to
// 11), the channel's average level in microvolts over the last averaging
// interval (1000 ms unless set otherwise). The real-time window draws it
// with the milliseconds since its previous drawing as the first argument
// of DrawData; a drawing held up by 101 ms or more restarts the interval.

#include "docview/SweepDataSet.h"
#include "docview/SweepGraph.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <memory>

class RawDataFile;
class RawDataReader;

class CLY_EXPORT TAverageLevelsDataSet : public TSweepDataSet {
public:
    // The arguments of TSweepDataSet; then an interval of 1000 ms and a
    // reader of its own on the recording.
    TAverageLevelsDataSet(RawDataFile* data, double* scales, OWL::TPoint p1, OWL::TPoint p2,
                          OWL::TPoint p3, OWL::TColor* colors, unsigned short mask,
                          double multiplier);
    ~TAverageLevelsDataSet() override;

    // The sweep's start (baselines computed afresh, whatever `recalculate`
    // says); the own reader rewound; the first averages one second later.
    void StartDisplay(OWL::TDC& dc, bool recalculate) override;
    // The sweep's drawing, then, when the interval is over, the averages.
    // `elapsed`: milliseconds since the previous drawing.
    void Display(OWL::TDC& dc, int elapsed, int other) override;

    // The averaging interval in milliseconds, from the next StartDisplay.
    void SetInterval(unsigned ms) { Interval = static_cast<int>(ms); }
    int GetInterval() const { return Interval; }
    // One average per recording channel (slot) over the frames the own
    // reader has not read yet: mean |sample - baseline| x gain x 1600. With
    // no new frame the averages are left as they are.
    void CalcAverages(double* averages);

    // Forgets where averages were printed (a new sweep position).
    void ForgetPrinted();
    // The own reader, which follows the recording when it is cut back.
    RawDataReader& AveragingReader() { return *Reader; }
    unsigned int ReadPosition() const { return ReadPos; }
    double LastAverage(int index) const { return LastAverages[index]; }
    OWL::TPoint PrintedAt(int index) const { return Printed[index]; }

protected:
    int Interval = 1000;
    int CurrentInterval = 1000;
    DWORD NextUpdate = 0;
    DWORD LastUpdate = 0;
    unsigned int ReadPos = 0;
    std::unique_ptr<RawDataReader> Reader;
    double LastAverages[MaxChannels] = {};
    OWL::TPoint Printed[MaxChannels];
};

class CLY_EXPORT TAverageLevelsGraph : public TSweepGraph {
public:
    // As TSweepGraph, with a TAverageLevelsDataSet over the same area.
    TAverageLevelsGraph(int x, int y, int xOrigin, int yOrigin, int right, int top,
                        RawDataFile* data, double* scales, OWL::TColor* colors, unsigned short mask,
                        double multiplier);
    ~TAverageLevelsGraph() override;

    // After the recording was cut back to `offset`: both readers follow, the
    // columns from the new x on are erased (up to 100 beyond the old x, or
    // to the right edge when the new x lies beyond the old one).
    void SetOffset(unsigned int offset, OWL::TDC* dc) override;
    void DrawData(OWL::TDC& dc, int elapsed, int other) override;

    void SetDisplayInterval(unsigned ms);
    TAverageLevelsDataSet* GetAverageDataSet() const { return Averages; }

protected:
    // For graphs whose data set is a kind of average-levels set: it takes
    // the place of the one the constructor built, in both roles.
    void ReplaceAverageDataSet(std::unique_ptr<TAverageLevelsDataSet> dataSet);
    // The corners the constructor gives its data set: origin, top-left and
    // bottom-right.
    OWL::TPoint DataSetOrigin() const { return OWL::TPoint(XPos, YPos); }
    OWL::TPoint DataSetTopLeft() const { return OWL::TPoint(XPos + XOrg, YPos + YOrg); }
    OWL::TPoint DataSetBottomRight() const { return OWL::TPoint(XPos + GraphWidth, YPos + GraphHeight); }

private:
    TAverageLevelsDataSet* Averages = nullptr;
};
