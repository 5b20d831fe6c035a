#pragma once

// TXYGraph: a jaw-tracking recording in the X-Y form: the jaw's paths in
// the sagittal, frontal and horizontal planes, its speed against the
// opening, rotation dials, orientation faces, a dotted grid with its scale
// texts, the time line along the bottom strip and the target point with its
// coordinates. It owns the X-Y data set (the plots and the drawing of the
// data) and the time line. Drawing uses the graph's logical space, y up;
// the time line takes the strip from y = 0 to 20.
//
// The cursor, readout and marking operations are in XYGraphCursor.cpp.

#include "docview/Graph.h"
#include "platform/owl/GdiObjects.h"
#include "shared/Export.h"
#include "views/egn/XYDataSet.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class GoldenTriangle;
class RawDataFile;
class TTimeLine;

class CLY_EXPORT TXYGraph : public TGraph {
public:
    static constexpr int kTimeLineHeight = 20;

    // magnifications: 16 doubles, one per slot; colours: the 27-entry
    // display colour table. Computes the recording's jaw-tracking results
    // first when they are not valid.
    TXYGraph(int x, int y, int axisX, int axisY, int width, int height, RawDataFile* recording,
             double* magnifications, OWL::TColor* colours, bool showVelocity, bool showHorizontal);
    ~TXYGraph() override;

    void DataLimits(unsigned int first, unsigned int count, bool flag) override;
    // The plot or dial with that number (16 to 19, 2, 12, 13), else null.
    TDataChannel* GetDataChannel(int number) override;
    // The dotted grids and the scale line (and the Shimbashi lines).
    void DrawGrid(OWL::TDC& dc) override;
    // The data set's drawing, then the target crosses and text (after the
    // last step of a paced drawing, which ContinueData draws).
    void DrawData(OWL::TDC& dc, int live, int pace) override;
    bool ContinueData(OWL::TDC& dc, double elapsedMs) override;
    bool DataPending() const override;
    void InitializeData(OWL::TDC& dc, bool recompute) override;
    // Background, faces, grid, labels, description, time line, date.
    void Show(OWL::TDC& dc) override;

    TDataChannel* VelocityChannel() const { return DataSet ? DataSet->VelocityChannel() : nullptr; }
    TDataChannel* SagittalChannel() const { return DataSet ? DataSet->SagittalChannel() : nullptr; }
    TDataChannel* FrontalChannel() const { return DataSet ? DataSet->FrontalChannel() : nullptr; }
    TDataChannel* HorizontalChannel() const {
        return DataSet ? DataSet->HorizontalChannel() : nullptr;
    }
    THRotationIndicator* FrontalRotationChannel() const {
        return DataSet ? DataSet->FrontalRotationChannel() : nullptr;
    }
    TVRotationIndicator* HorizontalRotationChannel() const {
        return DataSet ? DataSet->HorizontalRotationChannel() : nullptr;
    }

    // ---- Live use (forwarded to the data set).
    void UpdateDisplay(unsigned short vertical, unsigned short ap, unsigned short lateral,
                       double velocity, OWL::TDC* dc);
    void UpdateRotations(unsigned short frontal, unsigned short horizontal, unsigned short sagittal,
                         OWL::TDC* dc);
    void ZeroPoint(unsigned short vertical, unsigned short ap, unsigned short lateral);
    void MarkCurrentPosition(MarkedPositionType type, int& vertical, int& ap, int& lateral);
    void Start_Realtime_Mode(OWL::TDC* dc);
    void End_Realtime_Mode();

    // ---- Cursor, readout and marks (XYGraphCursor.cpp).
    // Takes ownership of dc for a drag of the time cursor.
    void BeginCursorDrag(HWND window, OWL::TDC* dc);
    void EndCursorDrag();
    // Moves the time cursor off the ruler, removes the X-Y cursors and the
    // readout, and gives up the drag DC.
    void ReleaseCursorDC();
    // Shows the recording at the time under x (drag DC).
    void MoveCursor(short x);
    // Shows the recording at a sample, on dc.
    void UpdateCursors(unsigned sample, OWL::TDC* dc);
    // The four-line position readout.
    void DrawReadout(double vertical, double ap, double lateral, double velocity, OWL::TDC* dc);
    // Toggles a stored position marker at the sample.
    int MarkPosition(unsigned sample);
    // Sets the target points from a logical point, or clears them with (-1, -1).
    void SetTargetPoint(OWL::TPoint& p);
    void SetZQVEdgePosition(int& vertical, int& ap, int& lateral);
    void ZeroToZQVEdgePosition();
    // The ZQV box under a client point (y downward).
    ZQVMarker FindZQVMarker(OWL::TPoint client) const;
    // The labels and EMG levels of ZQV marker `number` (1-based), lines
    // separated by '^'.
    std::string ZQVLevelsText(int number) const;
    // The time of the time-line cursor in milliseconds, truncated.
    int CursorTime() const;

    // ---- Golden triangle and protractor fans (XYGraphOverlays.cpp).
    // Replaces the triangle by a gold one at a logical corner, or removes it.
    void ShowGoldenTriangle(bool show, OWL::TPoint corner, int width);
    // The triangle's corner, (0, 0) without a triangle.
    OWL::TPoint GoldenTrianglePosition() const;
    // Whether a client point (y downward) lies on the triangle.
    bool HitGoldenTriangle(const OWL::TPoint& client);
    // Moves the triangle to a client point on the drag DC and shows it there.
    void DragGoldenTriangle(const OWL::TPoint& client);
    GoldenTriangle* GetGoldenTriangle() const { return Triangle.get(); }
    // While set, the grid carries the protractor fans.
    void SetProtractor(bool on) { Protractor = on; }
    bool GetProtractor() const { return Protractor; }

    TXYDataSet* GetDataSet() const { return DataSet.get(); }
    TTimeLine* GetTimeLine() const { return TimeLine.get(); }
    OWL::TDC* GetCursorDC() const { return CursorDC.get(); }
    bool IsRealtime() const { return Realtime; }
    OWL::TPoint GetSagittalTarget() const { return SagittalTarget; }
    OWL::TPoint GetFrontalTarget() const { return FrontalTarget; }
    const OWL::TRegion& GetReadoutRegion() const { return ReadoutRegion; }
    RawDataFile* GetRecording() const { return Recording; }

protected:
    // The largest font height n (from |FontSize| down, not below 4) at which
    // 16 lines of "O" fit into the graph's height.
    int SettledFontSize(OWL::TDC& dc) const;
    // The grid's scale line at y: each entry's bold label and value, in
    // the font of height `size` or a smaller one that fits the width.
    void DrawScaleLine(OWL::TDC& dc, const std::vector<std::pair<std::string, std::string>>& scale, int y,
                       int size);
    // The dots of one plot's grid, its rows only down to y = gridFloor (the
    // graph's logical space, y up) and its columns as far.
    void DrawPlotGrid(OWL::TDC& dc, TDataChannel* plot, double mmX, double mmY, bool horizontalPlot,
                      int lastColumnLess, const OWL::TColor& colour, int gridFloor);
    // The orientation faces, each one lowered below any plot title it would
    // lie under, the titles measured in the DC's current font.
    void DrawFaces(OWL::TDC& dc, DWORD rop);
    void DrawTargetText(OWL::TDC& dc);
    // The target crosses, their text and the golden triangle over the trace.
    void DrawOverTrace(OWL::TDC& dc);

    RawDataFile* Recording;
    std::unique_ptr<TXYDataSet> DataSet;
    int TimeLineHeight = kTimeLineHeight;
    std::unique_ptr<TTimeLine> TimeLine;
    std::unique_ptr<OWL::TDC> CursorDC;
    bool Realtime = false;
    bool ShowVelocity;
    bool ShowHorizontal;
    OWL::TRegion ReadoutRegion;
    OWL::TPoint SagittalTarget{-1, -1};
    OWL::TPoint FrontalTarget{-1, -1};
    bool Protractor = false;
    std::unique_ptr<GoldenTriangle> Triangle;
};
