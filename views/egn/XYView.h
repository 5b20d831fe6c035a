#pragma once

// TXYView: the window that shows a jaw-tracking recording as X-Y paths
// (TXYGraph). Around the graph it adds what the user does with the mouse
// and keyboard: a time cursor dragged along the time line that keeps every
// view of the recording on the same sample, tags with the millimetre values
// under the mouse or a ZQV box's EMG levels, display options kept in the
// display settings, the grid, the vertical scale, slow-motion redraw,
// marking positions and the CO point, and the 3D jaw-tracker view.
//
// Drawing goes to a DC prepared by SetupDC (origin bottom left, y up);
// mouse points are client coordinates with y down.

#include "data/RawDataFile.h"
#include "docview/PacedDrawing.h"
#include "platform/owl/DocView.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <functional>
#include <mutex>

class TDataDocument;
class TTagWindow;
class TXYGraph;
class TXYSummaryDocument;

namespace OWL {
class TDC;
class TCommandEnabler;
} // namespace OWL

class CLY_EXPORT TXYView : public OWL::TWindowView {
public:
    TXYView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TXYView() override;

    static const OWL::TResponseTable<TXYView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The main program's string 1085 ("X-Y").
    static const char* StaticName();
    const char* GetViewName() override;
    // The frame's caption is not taken from the document.
    bool SetDocTitle(const char*, int) override { return false; }
    bool CanClose() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    // Builds the graph when needed and draws it.
    virtual void Show(OWL::TDC& dc);

    // Puts the time and X-Y cursors on a sample (a client DC of its own).
    void MoveCursors(unsigned sample);
    bool IsCurrentScale(double scale);
    // A tag with the millimetre values of the plot under a client point.
    void ShowMouseMeasurements(const OWL::TPoint& p);
    // A tag with the EMG levels of ZQV marker `marker`.
    void ShowZQVLevels(const OWL::TPoint& p, int marker);
    void CloseTag();
    void GetGridSetting();
    void SaveGridSetting();
    void CmGrid();
    // Millimetres on the sagittal plot and back (logical points); nothing
    // without a sagittal plot.
    void PointToMM(const OWL::TPoint& p, double& ap, double& vertical) const;
    OWL::TPoint MMToPoint(double ap, double vertical) const;
    // The sample under the time-line cursor.
    unsigned CursorSample() const;

    // ---- Events.
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvLButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    bool EvEraseBkgnd(HDC dc) override;
    LRESULT EvCopyView(WPARAM width, LPARAM height);

    // ---- Notifications.
    bool VnDataChanged(LPARAM item);
    bool VnScaleChanged(LPARAM item);
    bool VnCommit(LPARAM item);
    bool VnRevert(LPARAM item);
    bool VnViewClosed(LPARAM item);
    bool VnSyncSample(LPARAM item);

    // ---- Commands.
    void CmSaveAsImage();
    void CmCopy();
    void CmEnableCopy(OWL::TCommandEnabler& ce);
    void CmSlowRedraw(int divisor);
    void CmShowGrid();
    void CmEnableShowGrid(OWL::TCommandEnabler& ce);
    void CmInvertAP();
    void CmEnableInvertAP(OWL::TCommandEnabler& ce);
    void CmFaces();
    void CmEnableFaces(OWL::TCommandEnabler& ce);
    void CmHorizontal();
    void CmEnableHorizontal(OWL::TCommandEnabler& ce);
    void CmRotations();
    void CmEnableRotations(OWL::TCommandEnabler& ce);
    void CmVelocity();
    void CmEnableVelocity(OWL::TCommandEnabler& ce);
    void CmNumbers();
    void CmEnableNumbers(OWL::TCommandEnabler& ce);
    void CmChangeCursor();
    void CmScale(unsigned id);
    void CmEnableScale(OWL::TCommandEnabler& ce, double scale);
    void CmEnableVerticalScale(OWL::TCommandEnabler& ce);
    void Cm3DJawTracker();
    void CmEnable3DJawTracker(OWL::TCommandEnabler& ce);
    void CmSetCOPoint();
    void CmMarkCurrentPosition();
    // The ZQV marker list; deleted markers leave the recording on OK.
    void CmZQVMarkers();

    // ---- Overlays, summary, recording type and frames (XYViewCommands.cpp).
    void CmProtractor();
    void CmEnableProtractor(OWL::TCommandEnabler& ce);
    void CmGoldenTriangle();
    void CmEnableGoldenTriangle(OWL::TCommandEnabler& ce);
    // The recording-type dialog; the chosen type goes into the recording.
    void CmSelectType();
    // Opens the X-Y summary beside the view (asking for the type first).
    void CmXYSummary();
    void CmEnableXYSummary(OWL::TCommandEnabler& ce);
    void CmExportFrames();
    // Opens the stored X-Y analysis whose number is `number`.
    LRESULT EvOpenAnalysis(WPARAM number, LPARAM);
    // Arrangement 5 brings the view and its summary to the front.
    bool VnBringToFront(LPARAM arrangement);

    TXYSummaryDocument* GetXYSummary() const { return XYSummary; }
    OWL::TView* GetXYSummaryView() const { return XYSummaryView; }
    bool IsProtractorShown() const { return Protractor; }
    bool IsGoldenTriangleShown() const { return TriangleShown; }
    OWL::TPoint GetTriangleCorner() const { return TriangleCorner; }
    int GetTriangleWidth() const { return TriangleWidth; }

    TXYGraph* GetGraph() const { return Graph; }

protected:
    void SetupWindow() override;
    // Deletes the graph; the next paint builds a new one.
    void DropGraph();
    // Passes a size change on; true when the view shows at a client size
    // other than the last one (which it then keeps), so that its graphs
    // must be laid out again.
    bool TakeNewClientSize(UINT sizeType, const OWL::TSize& size);
    // The document's 16 display scales, as every graph of the view takes them.
    static void DocumentScales(TDataDocument& document, double (&scales)[16]);
    // Notes the client size and makes a graph of the document's recording
    // over the whole client area; null without a recording.
    TXYGraph* NewGraph(TDataDocument* document, OWL::TColor* colours, bool velocity, bool horizontal);
    // A client DC prepared with SetupDC on the client rectangle (owned by the caller).
    OWL::TDC* NewClientDC();
    void OpenTag(const OWL::TPoint& p, const std::string& text, bool capture);
    void StartSlowRedraw();
    // Draws `graph`'s data with `pace`. A paced drawing on a window draws
    // its first step and goes on from the timer of SlowDrawing; `done`
    // follows its last step. True while it goes on (a copy or a printout
    // is drawn at once).
    bool DrawGraphData(TXYGraph* graph, OWL::TDC& dc, int pace, std::function<void()> done);
    // After a slowed drawing: the next one when repeating, else disarmed.
    void SlowPassDrawn();
    // Sizes the golden triangle to 4 mm on the sagittal plot and places its
    // corner at its millimetre position.
    void PlaceGoldenTriangle();
    // Applies a newly chosen recording type to the plots shown.
    void ApplyRecordingType(EGNFunctionType function);

    TXYGraph* Graph = nullptr;
    TDataDocument* Document;
    OWL::TView* View3D = nullptr;
    OWL::TPoint GraphOrigin{0, 0};
    OWL::TPoint LastMouse{0, 0};
    int ClientWidth = 0;
    int ClientHeight = 0;
    bool SlowArmed = false;
    int SlowDivisor = 0;
    bool SlowRepeat = false;
    // The slowed drawing in progress; DropGraph stops it.
    TPacedDrawing SlowDrawing;
    bool AnteriorLeft;
    bool Faces;
    bool GridShown = true;
    bool Horizontal;
    bool Velocity;
    bool Rotations;
    bool Dragging = false;
    // Serialises drawing with live updates of derived views.
    std::recursive_mutex DrawLock;
    bool Protractor = false;
    bool TriangleShown = false;
    bool DraggingTriangle = false;
    OWL::TPoint TriangleCorner{0, 0};
    int TriangleWidth = 150;
    double TriangleVertical = 4.0;
    double TriangleAP = -1.0;
    TXYSummaryDocument* XYSummary = nullptr;
    OWL::TView* XYSummaryView = nullptr;
    OWL::TPoint TagAnchor{0, 0};
    TTagWindow* Tag = nullptr;
};
