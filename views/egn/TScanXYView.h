#pragma once

// The small X-Y view that stands beside the occlusion scanner program: the
// jaw's path in the horizontal plane (A/P against lateral) and the frontal
// plane (lateral against vertical), one point per 40 ms of recording, over
// a dotted millimetre grid. TTScan_XYDataSet holds the two plots and draws
// the points (at once, or paced against the clock for a slow-motion
// redraw), TTScan_XYGraph draws the grid and texts, and TTScan_XYView is
// the window. No document template registers the view: code that wants it
// constructs it on a TDataDocument.
//
// The two plots stand side by side inside the client area: the horizontal
// plane in the left half, the frontal plane in the right half, their grids
// of the same height.

#include "docview/DataSet.h"
#include "docview/Graph.h"
#include "docview/PacedDrawing.h"
#include "views/egn/EGNViewModule.h"
#include "platform/owl/DocView.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

class RawDataFile;
class TDataDocument;

namespace clyegnvw {
// The grid is the X-Y views' CM_XY_SHOWGRID (23574).
constexpr UINT CM_TSCANXY_SLOWMOTION = 304;
// Plotted channel numbers of the two plots.
constexpr short kTScanXYFrontal = 17;
constexpr short kTScanXYHorizontal = 19;
} // namespace clyegnvw

class CLY_EXPORT TTScan_XYDataSet : public TDataSet {
public:
    // `anchor` shifts the plots, `lowerLeft` and `upperRight` bound the
    // graph; `colours` is the display colour table.
    TTScan_XYDataSet(RawDataFile* recording, double* magnifications, OWL::TPoint anchor,
                     OWL::TPoint lowerLeft, OWL::TPoint upperRight, OWL::TColor* colours);
    ~TTScan_XYDataSet() override;

    void StartDisplay(OWL::TDC& dc, bool recalculate) override;
    // Plots the recording; with slowFactor >= 1 only the first point is
    // drawn here and ContinueDisplay draws each later one when the clock
    // reaches its time x slowFactor.
    void Display(OWL::TDC& dc, int quick, int slowFactor) override;
    bool ContinueDisplay(OWL::TDC& dc, double elapsedMs) override;

    TDataChannel* HorizontalPlot = nullptr;
    TDataChannel* FrontalPlot = nullptr;
    float VerticalFactor = 0.0f;
    float APFactor = 0.0f;
    float LateralFactor = 0.0f;
    int APSlot = -1;
    int VerticalSlot = -1;
    int LateralSlot = -1;

    // Frames between two plotted points: 40 ms of recording, at least 1.
    static int StepFrames(unsigned rate);

private:
    // Draws the points due by `elapsedMs` (all of them when pace is 0);
    // true while points remain.
    bool DrawPoints(OWL::TDC& dc, int pace, double elapsedMs);
    bool QuickScanRecording = false;
};

class CLY_EXPORT TTScan_XYGraph : public TGraph {
public:
    TTScan_XYGraph(int x, int y, int axisX, int axisY, int width, int height, RawDataFile* recording,
                   double* magnifications, OWL::TColor* colours);
    ~TTScan_XYGraph() override;

    TDataChannel* GetDataChannel(int number) override;
    void DrawGrid(OWL::TDC& dc) override;
    void DrawData(OWL::TDC& dc, int quick, int slowFactor) override;
    bool ContinueData(OWL::TDC& dc, double elapsedMs) override;
    bool DataPending() const override;
    void InitializeData(OWL::TDC& dc, bool recompute) override;
    void Show(OWL::TDC& dc) override;

    TTScan_XYDataSet* GetDataSet() const { return DataSet; }

private:
    // One plot's dotted grid: `columns` x `rows` divisions of dx x dy
    // pixels from (x0, top) downward; nothing for divisions under 2 pixels
    // (an unknown gain gives none at all).
    void DrawPlotGrid(OWL::TDC& dc, int x0, int top, double dx, double dy, int columns, int rows);

    RawDataFile* Recording;
    TTScan_XYDataSet* DataSet;
};

class CLY_EXPORT TTScan_XYView : public OWL::TWindowView {
public:
    TTScan_XYView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TTScan_XYView() override;

    static const OWL::TResponseTable<TTScan_XYView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // "TScan XY".
    static const char* StaticName();
    const char* GetViewName() override;
    bool CanClose() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    virtual void Show(OWL::TDC& dc);

    void GetGridSetting();
    void SaveGridSetting();

    // ---- Handlers.
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void CmSaveAsImage();
    // A redraw that replays the recording at its recorded speed.
    void CmSlowMotion();
    void CmGrid();
    void CmEnableGrid(OWL::TCommandEnabler& ce);
    void CmCopy();
    void CmEnableCopy(OWL::TCommandEnabler& ce);
    bool VnDataChanged(LPARAM);
    bool VnCommit(LPARAM);
    bool VnRevert(LPARAM);

    TTScan_XYGraph* GetGraph() const { return Graph; }
    bool IsGridShown() const { return ShowGrid; }
    bool IsReplaying() const { return Replay.IsRunning(); }
    // Ends a paced redraw (Esc does it too).
    void StopReplay() { Replay.Stop(); }

protected:
    void SetupWindow() override;

    OWL::TPoint GraphOrigin{0, 0};
    OWL::TRect ClientRect{0, 0, 0, 0};
    bool ShowGrid = true;
    bool RedrawRequested = false;
    int SlowFactor = 0;
    TDataDocument* Document;
    TTScan_XYGraph* Graph = nullptr;

private:
    void DropGraph();
    TPacedDrawing Replay;
};
