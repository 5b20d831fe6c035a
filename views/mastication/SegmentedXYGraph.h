#pragma once

// The segmented X-Y graph: every accepted chewing cycle of an analysis in a
// column of its own, side by side, with the cycle's number above its
// column. A column holds three small plots of the cycle's jaw movement:
//  - frontal (top): lateral across, vertical up and down;
//  - horizontal (middle): lateral across, anteroposterior up and down;
//  - sagittal (bottom): anteroposterior across, vertical up and down.
// Every point takes the colour of the phase it belongs to: opening,
// closing or occlusal (colour table entries 24, 25 and 26).
//
// TSegmentedXYDataSet is one column, TSegmentedXYGraph the row of columns
// and TCycleCursor the frame around the current cycle's column. Drawing
// uses the bottom-up logical space of SetupDC: the origin at the lower
// left, y upward, one unit a pixel on screen.

#include "docview/DataSet.h"
#include "docview/Graph.h"
#include "docview/SweepView.h"
#include "platform/owl/GdiObjects.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"
#include "views/mastication/JawChannels.h"

#include <memory>
#include <vector>

class RawDataFile;
class TMasticationDocument;

// Channel numbers of the three plots of a column.
constexpr short kSegmentFrontalPlot = 17;
constexpr short kSegmentSagittalPlot = 18;
constexpr short kSegmentHorizontalPlot = 19;

class CLY_EXPORT TSegmentedXYDataSet : public TDataSet, public TJawChannels {
public:
    // Lays out one column between lowerLeft and upperRight (logical units)
    // for cycle `cycle`; `scales` are the 16 display scale factors by slot
    // and `colours` the colour table. The position is not used.
    TSegmentedXYDataSet(RawDataFile* data, OWL::TPoint position, OWL::TPoint lowerLeft,
                        OWL::TPoint upperRight, double* scales, int cycle, OWL::TColor* colours);
    ~TSegmentedXYDataSet() override;

    // Rewinds to the first frame of the data limits and starts the three
    // plots (their origin crosses).
    void StartDisplay(OWL::TDC& dc, bool recalculate) override;
    // Plots the cycle, one point per 10 ms, from the data limits' first
    // frame to their end. The first call takes the rest position: the
    // channel averages and the vertical channel's minimum.
    void Display(OWL::TDC& dc, int unused1, int unused2) override;

    void SetTurningPoint(unsigned frame) { TurningPoint = frame; }
    void SetOcclusionStart(unsigned frame) { OcclusionStart = frame; }
    unsigned GetTurningPoint() const { return TurningPoint; }
    unsigned GetOcclusionStart() const { return OcclusionStart; }

    short GetCycle() const { return Cycle; }
    // The column in logical units; hit tests and the cursor frame use it.
    const OWL::TRect& GetSegmentRect() const { return SegmentRect; }
    TDataChannel* GetFrontalChannel() const { return FrontalChannel; }
    TDataChannel* GetHorizontalChannel() const { return HorizontalChannel; }
    TDataChannel* GetSagittalChannel() const { return SagittalChannel; }
    // Whether the recording holds the three jaw-tracking channels; a
    // column without them plots nothing.
    bool HasJawChannels() const;

protected:
    void TakeBaselines();

    short Cycle = 0;
    unsigned TurningPoint = 0;
    unsigned OcclusionStart = 0;
    OWL::TRect SegmentRect;
    TDataChannel* SagittalChannel = nullptr;
    TDataChannel* FrontalChannel = nullptr;
    TDataChannel* HorizontalChannel = nullptr;
    OWL::TColor OpeningColor;
    OWL::TColor ClosingColor;
    OWL::TColor OcclusalColor;
    std::unique_ptr<OWL::TPen> ClosingPen;
    std::unique_ptr<OWL::TPen> OcclusalPen;
};

using SegmentedXYDataSetPtr = std::shared_ptr<TSegmentedXYDataSet>;
using TSegmentedXYDataSetList = std::vector<SegmentedXYDataSetPtr>;

class CLY_EXPORT TSegmentedXYGraph : public TGraph {
public:
    // The columns fill (xOrigin, yOrigin) to (xEnd, yEnd); the x origin
    // becomes 0. The recording is not owned; the grid colour is the
    // process-wide one.
    TSegmentedXYGraph(int x, int y, int xOrigin, int yOrigin, int xEnd, int yEnd, RawDataFile* data,
                      double* scales);
    ~TSegmentedXYGraph() override;

    // The columns are laid out by InitializeSegments; data limits do not
    // apply to the whole graph.
    void DataLimits(unsigned int first, unsigned int count, bool wholeTrace) override;
    // The dotted guide lines down each column's centre.
    void DrawGrid(OWL::TDC& dc) override;
    void DrawData(OWL::TDC& dc, int live, int slow) override;
    void InitializeData(OWL::TDC& dc, bool recalculate) override;
    // Background, guide lines, cycle numbers, plot letters and the
    // recording's description.
    void Show(OWL::TDC& dc) override;

    // The graph owns a data set handed to it from then on.
    void AddDataSet(TSegmentedXYDataSet* dataSet);
    // One column for each of the first MaxCycles accepted cycles from the
    // analysis's starting cycle on, left to right without gaps.
    void InitializeSegments(TMasticationDocument* document, OWL::TColor* colours);

    // The cycle of the first column whose rectangle holds the logical
    // point (left <= x < right, top <= y < bottom of the bottom-up
    // rectangle); -1 when none does.
    int FindCycle(const OWL::TPoint& logicalPoint) const;
    // The column of a cycle, or null.
    TSegmentedXYDataSet* GetCycleData(short cycle) const;
    // The column at a position, or null.
    TSegmentedXYDataSet* GetData(int index) const;
    // Redraws the column of a cycle and its two neighbours.
    void RefreshSegments(OWL::TDC& dc, int cycle);

    int GetNumberOfSegments() const { return NumberOfSegments; }
    int GetDataSetCount() const { return DataSets ? static_cast<int>(DataSets->size()) : 0; }
    RawDataFile* GetRecording() const { return Recording; }

protected:
    RawDataFile* Recording;
    int NumberOfSegments = 0;
    std::unique_ptr<TSegmentedXYDataSetList> DataSets;
};

// The frame around the current cycle's column: plain lines in a colour,
// removed by drawing them again in the background colour.
class CLY_EXPORT TCycleCursor : public TZoomCursor {
public:
    TCycleCursor(const OWL::TRect& rect, int cycle, int minimum, int maximum);

    using TZoomCursor::Draw;
    virtual void Draw(OWL::TDC& dc, OWL::TColor colour);
    int GetCycle() const { return Cycle; }

protected:
    int Cycle;
};
