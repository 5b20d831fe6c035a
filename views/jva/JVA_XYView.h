#pragma once

// TJVA_XYView: the window that shows the jaw opening of a joint-vibration
// recording as X-Y paths (TJVA_XYGraph: opening velocity and, except in
// quick scans, the frontal path) and marks on them where each vibration of
// the summary happened: a dot in the vibration's colour at the jaw position
// and velocity of the vibration's centre, and an arrow at the mean opening
// of the vibrations. The sweep view keeps the two cursors of the plot on
// the sample under its zoom cursor through MoveCursors.
//
// A slow redraw paces exactly one drawing of the path: the paint draws the
// first step and a timer draws the rest as it comes due; Escape, a new
// paint and closing the window end it at once.

#include "docview/PacedDrawing.h"
#include "platform/owl/DocView.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

class RawDataFile;
class TJVASummaryDocument;
class TJVA_XYGraph;

namespace OWL {
class TDC;
class TCommandEnabler;
} // namespace OWL

class CLY_EXPORT TJVA_XYView : public OWL::TWindowView {
public:
    TJVA_XYView(TJVASummaryDocument& document, OWL::TWindow* parent = nullptr);
    ~TJVA_XYView() override;

    static const OWL::TResponseTable<TJVA_XYView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The main program's string 1094 ("X-Y").
    static const char* StaticName();
    const char* GetViewName() override;
    // Stores the grid setting; the document decides.
    bool CanClose() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    // Builds the graph when needed, draws the paths and the vibration marks.
    virtual void Show(OWL::TDC& dc);

    // Puts both cursors of the plot on `sample` (a client DC of its own);
    // nothing until the graph exists.
    void MoveCursors(unsigned sample);

    void GetGridSetting();
    void SaveGridSetting();

    // ---- Events.
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    bool EvEraseBkgnd(HDC dc) override;
    LRESULT EvCopyView(WPARAM width, LPARAM height);

    // ---- Notifications.
    bool VnDataChanged(LPARAM item);
    bool VnCommit(LPARAM item);
    bool VnRevert(LPARAM item);

    // ---- Commands.
    void CmGrid();
    void CmEnableGrid(OWL::TCommandEnabler& ce);
    // Paces the next drawing at 1/divisor of real time (1, 2, 4 or 8).
    void CmSlowRedraw(int divisor);
    // A magnification command (0.5X to 10X); other commands do nothing.
    void CmScale(unsigned command);
    void CmEnableScale(OWL::TCommandEnabler& ce, double scale);
    void CmEnableVerticalScale(OWL::TCommandEnabler& ce);
    void CmCopy();
    void CmEnableCopy(OWL::TCommandEnabler& ce);
    void CmSaveAsImage();
    // Switches between the vertical opening and the jaw slant.
    void CmShowSlant();
    void CmEnableShowSlant(OWL::TCommandEnabler& ce);

    // ---- State, for the sweep view and tests.
    TJVA_XYGraph* GetGraph() const { return Graph; }
    bool GridShown() const { return Grid; }
    double ViewScale() const { return ScaleFactor; }
    int Slowdown() const { return SlowDown; }
    bool PacedDrawingRunning() const { return SlowDrawing.IsRunning(); }

protected:
    void SetupWindow() override;
    // Deletes the graph (ending a paced drawing); the next paint builds it again.
    void ResetGraph();
    // The recording behind the summary, or null.
    RawDataFile* Recording() const;
    // The dots of the marked vibrations and the arrow of their mean opening.
    void DrawVibrationMarks(OWL::TDC& dc, RawDataFile& recording);
    // Escape: a paced drawing ends where it stands, then its arrows and marks.
    void EndPacedDrawing();
    // A client DC prepared with SetupDC on the client rectangle (owned by the caller).
    OWL::TDC* NewClientDC();

    OWL::TPoint OriginOffsets{0, 0};
    OWL::TRect ClientRect{0, 0, 0, 0};
    bool Grid = true;
    bool PacedOnce = false;
    int SlowDown = 0;
    double ScaleFactor = 1.0;
    TJVASummaryDocument* Document;
    TJVA_XYGraph* Graph = nullptr;
    // The paced drawing in progress; ResetGraph and Escape stop it.
    TPacedDrawing SlowDrawing;
};
