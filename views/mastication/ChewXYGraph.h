#pragma once

// TChew_XYGraph: a jaw-tracking recording as four plots side by side (the
// velocity, frontal and sagittal plots in a row, the horizontal plot under
// the frontal one), with dotted graticules, a scale legend along the
// bottom, the recording's description and optional orientation faces. The
// chewing X-Y view draws it for a stored recording, the real-time window
// for a growing one. Drawing uses the graph's logical space, y upward.

#include "views/mastication/ChewXYDataSet.h"
#include "views/mastication/MasticationXYGraph.h"

#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <memory>

class RawDataFile;

class CLY_EXPORT TChew_XYGraph : public TMasticationXYGraph {
public:
    // The plots fill (xOrigin, yOrigin) to (xEnd, yEnd); `colours` is the
    // display colour table (at least 21 entries). The recording is not
    // owned. The grid is magenta.
    TChew_XYGraph(int xPosition, int yPosition, int xOrigin, int yOrigin, int xEnd, int yEnd,
                  RawDataFile* data, double* scales, OWL::TColor* colours, double scaleFactor,
                  int units);
    ~TChew_XYGraph() override;

    // Limits the drawing to `count` frames from `first`; a count of 0
    // changes nothing.
    void DataLimits(unsigned int first, unsigned int count, bool flag) override;
    // Follows a growing recording cut back to `frame` frames: the drawing
    // goes on from the new end.
    void SetOffset(unsigned int frame, OWL::TDC* dc) override;
    // The legend line and the dotted graticules of the four plots.
    void DrawGrid(OWL::TDC& dc) override;
    // Plots the recording (see TChew_XYDataSet::Display).
    void DrawData(OWL::TDC& dc, int live, int unused) override;
    void InitializeData(OWL::TDC& dc, bool recalculate) override;
    // Background, faces, grid, labels and description.
    void Show(OWL::TDC& dc) override;

    TDataChannel* FrontalChannel() const {
        return DataSet ? DataSet->GetFrontalChannel() : nullptr;
    }
    TDataChannel* SagittalChannel() const {
        return DataSet ? DataSet->GetSagittalChannel() : nullptr;
    }
    TDataChannel* HorizontalChannel() const {
        return DataSet ? DataSet->GetHorizontalChannel() : nullptr;
    }
    TDataChannel* VelocityChannel() const {
        return DataSet ? DataSet->GetVelocityChannel() : nullptr;
    }
    TChew_XYDataSet* GetDataSet() const { return DataSet.get(); }
    RawDataFile* GetData() const { return Data; }

protected:
    void DrawFaces(OWL::TDC& dc, DWORD rop);
    // One plot's dotted graticule: columns x rows cells of the given steps,
    // from a left edge and a top line, its rows only down to y = gridFloor (the
    // graph's logical space, y up) and its columns as far.
    void DrawGraticule(OWL::TDC& dc, float left, float top, float columnStep, float rowStep,
                       int columns, int rows, OWL::TColor& colour, bool printing, int gridFloor);

    RawDataFile* Data;
    std::unique_ptr<TChew_XYDataSet> DataSet;
};
