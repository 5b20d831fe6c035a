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

#include "platform/owl/DocView.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <mutex>

class TDataDocument;
class TTagWindow;
class TXYGraph;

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

    TXYGraph* GetGraph() const { return Graph; }

protected:
    void SetupWindow() override;
    // Deletes the graph; the next paint builds a new one.
    void DropGraph();
    // A client DC prepared with SetupDC on the client rectangle (owned by the caller).
    OWL::TDC* NewClientDC();
    void OpenTag(const OWL::TPoint& p, const std::string& text, bool capture);
    void StartSlowRedraw();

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
    bool AnteriorLeft;
    bool Faces;
    bool GridShown = true;
    bool Horizontal;
    bool Velocity;
    bool Rotations;
    bool Dragging = false;
    // Serialises drawing with live updates of derived views.
    std::recursive_mutex DrawLock;
    OWL::TPoint TagAnchor{0, 0};
    TTagWindow* Tag = nullptr;
};
