#pragma once

// TSweepGraph: the frame of a time sweep. It owns a TSweepDataSet, draws
// the zero lines, grid, axes, channel labels, the recording's date, start
// time and description, the magnification notes and the time axis, and
// lets the data set draw the samples. TSweepAverageGraph is the variant
// with EMG bars from a zero line.

#include "docview/Graph.h"
#include "docview/SweepDataSet.h"
#include "shared/Export.h"

#include <memory>

class RawDataFile;

class CLY_EXPORT TSweepGraph : public TGraph {
public:
    // Position, margins and size, the recording (not owned), its 16 scale
    // factors, a colour table indexed by channel number, the channel mask
    // and the amplitude multiplier. Shows the whole trace.
    TSweepGraph(int x, int y, int xOrigin, int yOrigin, int width, int height, RawDataFile* data,
                double* scales, OWL::TColor* colors, unsigned short mask, double multiplier);
    ~TSweepGraph() override;

    // Ignored for a count of 0; otherwise the data set shows `count`
    // samples from `first`, count / max(1, width - XOrigin) per pixel.
    void DataLimits(unsigned int first, unsigned int count, bool wholeTrace) override;
    // After the recording was cut back to `frame`: moves the reader back,
    // erases the columns from the new x onward when a DC is given.
    void SetOffset(unsigned int frame, OWL::TDC* dc) override;
    bool IsSweep() override { return true; }
    // By channel number; null when that channel is not shown.
    TDataChannel* GetDataChannel(int number) override;
    void DrawGrid(OWL::TDC& dc) override;
    // The data set's Display with a background-coloured pen selected;
    // the data set's exceptions end the drawing quietly.
    void DrawData(OWL::TDC& dc, int live, int slow) override;
    // The same for the pending columns of a paced drawing.
    bool ContinueData(OWL::TDC& dc, double elapsedMs) override;
    bool DataPending() const override { return DataSet && DataSet->DisplayPending(); }
    void InitializeData(OWL::TDC& dc, bool recalculate) override;
    void Show(OWL::TDC& dc) override;
    // By index; null beyond the count.
    virtual TDataChannel* GetDataChannel(short index);

    // Samples per pixel.
    double DataFactor() const;
    void EnableTimeAxisLabel(bool on) { TimeAxis = on; }
    void EraseWhileRecording(bool on);
    bool WholeTrace() const { return Whole; }
    // A 2-pixel line in the grid colour at the column of sample `sample`.
    void DrawVerticalLine(int sample, OWL::TDC* dc);

    TSweepDataSet* GetDataSet() const { return DataSet.get(); }
    RawDataFile* GetRecording() const { return Data; }

protected:
    // For subclasses that build their own data set.
    TSweepGraph(int x, int y, int xOrigin, int yOrigin, int width, int height, RawDataFile* data,
                double* scales);
    void SetDataSet(std::unique_ptr<TSweepDataSet> dataSet);

    // Parts of Show.
    void DrawZeroLines(OWL::TDC& dc);
    void DrawDateAndTime(OWL::TDC& dc, int channelFontSize);
    void DrawDescription(OWL::TDC& dc, int channelFontSize);
    void DrawTimeAxis(OWL::TDC& dc, int channelFontSize);
    // The grid's duration step in ms for the shown samples, adjusted so a
    // step is 25 to 100 pixels wide.
    long AxisStep(double& pixelsPerMs) const;

    bool Whole = true;
    RawDataFile* Data;
    std::unique_ptr<TSweepDataSet> DataSet;
    bool TimeAxis = true;
};

class CLY_EXPORT TSweepAverageGraph : public TSweepGraph {
public:
    TSweepAverageGraph(int x, int y, int xOrigin, int yOrigin, int width, int height,
                       RawDataFile* data, double* scales, OWL::TColor* colors,
                       unsigned short mask, double multiplier);

    // Zero lines of the EMG channels, then the data set's bars.
    void DrawData(OWL::TDC& dc, int live, int slow) override;
    // Only with the grid on: rows of dots for the EMG channels.
    void DrawGrid(OWL::TDC& dc) override;
};
