#pragma once

// TXYDataSet: the data behind the X-Y graph of one jaw-tracking recording.
// It converts raw jaw-tracker samples into millimetres and rotation units,
// lays out up to four plots in the graph's area (velocity, sagittal,
// frontal, horizontal) and up to three rotation dials, and keeps what the
// drawing operations share: the zero point, the cursor positions, the ZQV
// marker boxes, the closing-movement pens and the smoothing filters.
//
// Its operations live in four files: XYDataSet.cpp (construction and
// layout), XYTraceDrawing.cpp (Display: plotting the recording),
// XYCursors.cpp (live cursors, markers, StartDisplay) and
// XYAnnotations.cpp (the measurement annotations after a whole drawing).
//
// All drawing happens in the graph's logical space, whose y axis points up.
// Channel numbers: 1 vertical, 0 anteroposterior, 3 lateral, 2 horizontal,
// 12 frontal and 13 sagittal rotation. Plot numbers: 16 velocity,
// 17 frontal, 18 sagittal, 19 horizontal.

#include "data/Filter.h"
#include "data/RawDataFile.h"
#include "docview/DataSet.h"
#include "platform/owl/GdiObjects.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <memory>
#include <string>
#include <vector>

class TTimeLine;
class TRotationIndicator;
class THRotationIndicator;
class TVRotationIndicator;

// One ZQV marker box of the X-Y plots: its rectangle in logical
// coordinates and its 1-based number (-1 when a search finds none).
struct ZQVMarker {
    OWL::TRect Box;
    int Number = -1;
};

// Plot numbers of the X-Y data set.
enum XYPlotNumber {
    kXYVelocityPlot = 16,
    kXYFrontalPlot = 17,
    kXYSagittalPlot = 18,
    kXYHorizontalPlot = 19,
};

// Resources of the library the data set loads.
constexpr unsigned kPlusCursorBitmap = 82;   // 32 x 32 plus sign
constexpr unsigned kCircleCursorBitmap = 85; // circle with a cross hair

// The smoothed derivative at the middle of seven equally spaced values:
// (39 (y4 - y2) + 12 (y5 - y1) - 5 (y6 - y0)) / (96 dt).
// Inline: the X-Y drawing takes it for every 10 ms of a recording.
inline double CalculateVelocity(const double y[7], double dt) {
    return (39.0 * (y[4] - y[2]) + 12.0 * (y[5] - y[1]) - 5.0 * (y[6] - y[0])) / (96.0 * dt);
}

class CLY_EXPORT TXYDataSet : public TDataSet {
public:
    // The marker colours by MarkedPositionType: open red, close green,
    // forward magenta, user point (the grid colour of the last colour table
    // a data set was made with).
    static OWL::TColor MarkerColors[4];

    // lowerLeft and upperRight bound the plots' area in the graph's
    // logical space; the anchor is not used. `colours` is the 27-entry
    // display colour table.
    TXYDataSet(RawDataFile* recording, double* magnifications, OWL::TPoint anchor,
               OWL::TPoint lowerLeft, OWL::TPoint upperRight, TTimeLine* timeLine,
               OWL::TColor* colours, bool showVelocity, bool showHorizontal);
    ~TXYDataSet() override;

    // ---- Virtual operations.
    // Prepares a plotting pass: reader and filters reset, plots started,
    // stored position markers and ZQV boxes drawn.
    void StartDisplay(OWL::TDC& dc, bool recompute) override;
    // Plots the recording: at once (pace 0), paced at pace times the
    // recording's time, or live (live > 0: the frames that arrived). A
    // paced pass draws its first step; ContinueDisplay draws the others as
    // they come due, and the annotations after the last.
    void Display(OWL::TDC& dc, int live, int pace) override;
    bool ContinueDisplay(OWL::TDC& dc, double elapsedMs) override;
    // XOR-blits the cursor picture at each cursor (two in real-time mode).
    virtual void DrawCursors(OWL::TDC* dc);

    // ---- Zero point and live operations.
    void ZeroPoint(unsigned short vertical, unsigned short ap, unsigned short lateral);
    void Start_Realtime_Mode(OWL::TDC* dc);
    void End_Realtime_Mode();
    // Moves the cursors to a raw position (dc null: the real-time DC).
    void UpdateDisplay(unsigned short vertical, unsigned short ap, unsigned short lateral,
                       double velocity, OWL::TDC* dc);
    // Raw samples of channels 12, 2 and 13 move the dials' needles.
    void UpdateRotations(unsigned short frontal, unsigned short horizontal, unsigned short sagittal,
                         OWL::TDC* dc);
    void RemoveCursors(OWL::TDC* dc);
    // A repaint of the plots has wiped the cursors drawn outside real-time
    // mode: they count as hidden, so the next update does not XOR them back.
    void ForgetCursors() {
        if (!RealtimeDC) {
            CursorsHidden = true;
        }
    }
    // The offsets of the last cursor update, marked with an X in the
    // frontal and sagittal plots on the real-time DC.
    void MarkCurrentPosition(MarkedPositionType type, int& vertical, int& ap, int& lateral);
    // The same offsets, marked with the edge circles.
    void MarkEdgePosition(int& vertical, int& ap, int& lateral);
    // The target cross at p.
    void DrawTargetPoint(OWL::TDC& dc, OWL::TPoint& p);
    // Shifts the zero so the current position reads as the stored ZQV edge.
    void ZeroToZQVEdgePosition();
    // Rebuilds the ZQV boxes and levels from the recording.
    void RefeshMarkers();
    // Adds the boxes of ZQV marker `index` at a stored position (counts
    // from the zero); true when a box went into either plot.
    bool AddZQVMarker(int index, short position[3]);
    // The first box containing p (left and top edges inside), else number -1.
    ZQVMarker FindZQVMarker(OWL::TPoint p) const;

    // ---- Read access.
    TDataChannel* VelocityChannel() const { return VelocityPlot; }
    TDataChannel* SagittalChannel() const { return SagittalPlot; }
    TDataChannel* FrontalChannel() const { return FrontalPlot; }
    TDataChannel* HorizontalChannel() const { return HorizontalPlot; }
    THRotationIndicator* FrontalRotationChannel() const { return FrontalRotationIndicator; }
    TVRotationIndicator* HorizontalRotationChannel() const { return HorizontalRotationIndicator; }
    THRotationIndicator* SagittalRotationChannel() const { return SagittalRotationIndicator; }
    OWL::TDC* GetRealtimeDC() const { return RealtimeDC; }
    int GetOffsetVertical() const { return OffsetVertical; }
    int GetOffsetAP() const { return OffsetAP; }
    int GetOffsetLateral() const { return OffsetLateral; }
    const float (&GetZQVLevels() const)[8][8] { return ZQVLevels; }
    const std::string& GetEMGLabel(int i) const { return EMGLabels[i]; }
    double GetVerticalFactor() const { return VerticalFactor; }
    double GetAPFactor() const { return APFactor; }
    double GetLateralFactor() const { return LateralFactor; }
    double GetFrontalRotationFactor() const { return FrontalRotationFactor; }
    double GetHorizontalRotationFactor() const { return HorizontalRotationFactor; }
    double GetSagittalRotationFactor() const { return SagittalRotationFactor; }
    bool IsQuickScan() const { return QuickScan; }
    bool RotationsShown() const { return ShowRotations; }
    bool IsRealtime() const { return Realtime; }
    bool AreCursorsHidden() const { return CursorsHidden; }
    bool PlusCursor() const { return VorqCursor; }
    OWL::TPoint GetSagittalCursor() const { return SagittalCursor; }
    OWL::TPoint GetFrontalCursor() const { return FrontalCursor; }
    OWL::TPoint GetHorizontalCursor() const { return HorizontalCursor; }
    OWL::TPoint GetVelocityCursor() const { return VelocityCursor; }
    unsigned short GetZeroVertical() const { return ZeroVertical; }
    unsigned short GetZeroAP() const { return ZeroAP; }
    unsigned short GetZeroLateral() const { return ZeroLateral; }
    const std::vector<ZQVMarker>& GetZQVMarkers() const { return ZQVMarkers; }
    int GetVelocityHistoryCount() const { return VelocityHistoryCount; }
    OWL::TBitmap* GetCursorBitmap() const { return CursorBitmap.get(); }

protected:
    // Loads the cursor picture by the VorqBiteRegCursor setting.
    void LoadCursorBitmap();
    // The measurement annotations after a whole drawing.
    void DrawAnnotations(OWL::TDC& dc, int step, bool hasPauses);
    void DrawSagittalAnnotations(OWL::TDC& dc, int step, bool hasPauses, const float* rest,
                                 const float* pulse, bool tens, bool bigGain, bool measurements);
    void DrawFrontalAnnotations(OWL::TDC& dc, const float* rest, const float* pulse, bool tens,
                                bool bigGain, bool measurements);
    void DrawRotationExtremes(OWL::TDC& dc);
    void DrawMeasurementArrows(OWL::TDC& dc, bool tens);
    // Centres of a plotting pass from the statistics.
    void ComputeCentres(bool live);
    // Plots steps from the reader's position on: all of them, or with
    // `pace` > 0 those due `elapsedMs` after the paced pass began; a pass
    // that is not live ends with the annotations. True when a paced pass
    // stopped at a step not yet due.
    bool DrawSteps(OWL::TDC& dc, bool live, int pace, double elapsedMs);
    // An X marker and the edge circles at the frontal and sagittal points
    // of an offset position.
    void DrawXMarker(OWL::TDC& dc, OWL::TPoint p, OWL::TColor colour);
    void DrawEdgeCircle(OWL::TDC& dc, OWL::TPoint p);
    void MarkedPoints(int vertical, int ap, int lateral, OWL::TPoint& frontal,
                      OWL::TPoint& sagittal) const;
    int Centre(int slot) const { return slot >= 0 && slot < MaxChannels ? Baseline[slot] : 0; }

    double LastDistance = 0.0;
    double LastSpeed = 0.0;
    double VerticalFactor = 1.0;
    double APFactor = 1.0;
    double LateralFactor = 1.0;
    double FrontalRotationFactor = 0.0;
    double HorizontalRotationFactor = 0.0;
    double SagittalRotationFactor = 0.0;
    double FrontalHScale = 0.0;
    double FrontalVScale = 0.0;
    double SagittalHScale = 0.0;
    double SagittalVScale = 0.0;
    OWL::TPoint FrontalOrigin;
    OWL::TPoint SagittalOrigin;
    int LastVertical = 0;
    int APSlot = -1;
    int VerticalSlot = -1;
    int LateralSlot = -1;
    int FrontalRotationSlot = -1;
    int HorizontalRotationSlot = -1;
    int SagittalRotationSlot = -1;
    int VelocityHistoryCount = 0;
    bool ShowVelocity;
    bool ShowHorizontal;
    bool Realtime = false;
    bool ShowRotations = false;
    bool QuickScan = false;
    bool VorqCursor = true;
    bool Opening = true; // direction of the last velocity step
    TDataChannel* VelocityPlot = nullptr;
    TDataChannel* SagittalPlot = nullptr;
    TDataChannel* FrontalPlot = nullptr;
    TDataChannel* HorizontalPlot = nullptr;
    THRotationIndicator* FrontalRotationIndicator = nullptr;
    TVRotationIndicator* HorizontalRotationIndicator = nullptr;
    THRotationIndicator* SagittalRotationIndicator = nullptr;
    std::unique_ptr<Filter<double>> VerticalFilter;
    std::unique_ptr<Filter<double>> APFilter;
    std::unique_ptr<Filter<double>> LateralFilter;
    OWL::TPoint SagittalCursor;
    OWL::TPoint FrontalCursor;
    OWL::TPoint HorizontalCursor;
    OWL::TPoint VelocityCursor;
    OWL::TDC* RealtimeDC = nullptr; // owned
    std::unique_ptr<OWL::TBitmap> CursorBitmap;
    unsigned short ZeroVertical = 0;
    unsigned short ZeroAP = 0;
    unsigned short ZeroLateral = 0;
    int OffsetVertical = 0;
    int OffsetAP = 0;
    int OffsetLateral = 0;
    bool CursorsHidden = true;
    float ZQVLevels[8][8] = {};
    std::string EMGLabels[8];
    std::unique_ptr<OWL::TPen> FrontalPen;
    std::unique_ptr<OWL::TPen> SagittalPen;
    std::unique_ptr<OWL::TPen> HorizontalPen;
    TTimeLine* TimeLine = nullptr; // not owned
    DWORD LastBlinkTime = 0;
    std::vector<ZQVMarker> ZQVMarkers;
    double DistanceHistory[7] = {};
    double VerticalHistory[7] = {};
};
