#pragma once

// TSegmented_XYView: the accepted chewing cycles of a mastication analysis
// side by side, one column each (TSegmentedXYGraph), and the cycle picker
// of the analysis: a click in a column makes its cycle the current one
// (framed), dragging with the button down moves the current cycle from
// column to column, the arrow keys step to the previous or next accepted
// cycle, and a right click, F2 or the Accept/Reject command rejects the
// framed cycle, which then leaves the view.
//
// The graph is built at the first paint and rebuilt after a real size
// change, a change of the analysis (101), of the display scale (102) or of
// a cycle's accept state (113). Drawing uses the bottom-up logical space
// of SetupDC; mouse positions are turned into that space before they are
// compared with the columns.

#include "platform/owl/DocView.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <string>

class TCycle;
class TCycleCursor;
class TMasticationDocument;
class TSegmentedXYGraph;

namespace OWL {
class TDC;
class TCommandEnabler;
} // namespace OWL

class CLY_EXPORT TSegmented_XYView : public OWL::TWindowView {
public:
    explicit TSegmented_XYView(TMasticationDocument& doc, OWL::TWindow* parent = nullptr);
    ~TSegmented_XYView() override;

    static const OWL::TResponseTable<TSegmented_XYView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // "Segmented X-Y" (the main program's string 1194).
    static const char* StaticName();
    const char* GetViewName() override;
    // Keeps the grid choice, then asks the analysis.
    bool CanClose() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    // Builds the graph when there is none, draws it and frames the
    // current cycle.
    virtual void Show(OWL::TDC& dc);

    // The grid flag as the value "Grid" under the view's name in the
    // program's "\Views\" settings (on when missing).
    void GetGridSetting();
    void SaveGridSetting();

    // A mouse position in client pixels (y down) as a point of the
    // bottom-up logical space the columns are laid out in.
    OWL::TPoint LogicalPoint(const OWL::TPoint& clientPoint);

    // ---- Events.
    bool EvEraseBkgnd(HDC dc) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvLButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;
    LRESULT EvCopyView(WPARAM width, LPARAM height);

    // ---- Notifications. The analysis sends 112 and 113 through its
    // recording document; the Notice handlers take them from there.
    bool VnCurrentCycleNotice(LPARAM item);
    bool VnCycleChangedNotice(LPARAM item);
    // The current cycle was set (item: the cycle): titles the view and
    // frames the cycle's column.
    bool VnCurrentCycle(LPARAM item);
    // A cycle was accepted or rejected: the columns are built anew.
    bool VnCycleChanged(LPARAM item);
    bool VnDataChanged(LPARAM item);
    bool VnScaleChanged(LPARAM item);
    bool VnCommit(LPARAM item);
    bool VnRevert(LPARAM item);

    // ---- Commands.
    void CmSaveAsImage();
    void CmGrid();
    void CeGrid(OWL::TCommandEnabler& ce);
    // The client area's picture, without the cycle frame, on the clipboard.
    void CmCopy();
    void CeCopy(OWL::TCommandEnabler& ce);
    // Flips the framed cycle's accept state through the analysis.
    void CmAcceptReject();

    TSegmentedXYGraph* GetGraph() const { return Graph; }
    TCycleCursor* GetCursor() const { return Cursor; }
    TMasticationDocument* GetDocument() const { return Doc; }
    bool IsGridShown() const { return ShowGrid; }
    bool IsTracking() const { return Tracking; }

protected:
    void SetupWindow() override;
    // Draws the frame in the background colour and redraws the columns it
    // may have crossed.
    void EraseCursor(OWL::TDC& dc);
    void DeleteGraph();
    void DeleteCursor();
    // Makes cycle n the analysis's current cycle.
    void SelectCycle(int n);

    OWL::TPoint GraphOrigin{0, 0};
    OWL::TRect ClientRect;
    bool ShowGrid = true;
    bool Tracking = false;
    TMasticationDocument* Doc;
    TSegmentedXYGraph* Graph = nullptr;
    TCycleCursor* Cursor = nullptr;
    // How many notices of a new current cycle and of a flipped cycle
    // reached the view.
    int CurrentCycleNotices = 0;
    int CycleChangeNotices = 0;
};
