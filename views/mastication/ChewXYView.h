#pragma once

// TChew_XYView: the window that shows an open recording as a chewing X-Y
// graph (TChew_XYGraph). The graph is built at the first paint and rebuilt
// after every real size change. When a sweep view takes it as its zoom
// window, it draws the section of the zoom window it is sent.
//
// Drawing goes to a DC prepared by SetupDC (origin bottom left, y up).

#include "platform/owl/DocView.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

class TChew_XYGraph;
class TDataDocument;

namespace OWL {
class TDC;
class TCommandEnabler;
} // namespace OWL

class CLY_EXPORT TChew_XYView : public OWL::TWindowView {
public:
    explicit TChew_XYView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TChew_XYView() override;

    static const OWL::TResponseTable<TChew_XYView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // "Mastication XY" (the library's string 1193).
    static const char* StaticName();
    const char* GetViewName() override;
    bool CanClose() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    // Builds the graph when there is none and the document has a
    // recording, and draws it.
    virtual void Show(OWL::TDC& dc);

    // The grid flag as the value "Grid" under the view's name in the
    // program's "\Views\" settings (on when missing).
    void GetGridSetting();
    void SaveGridSetting();

    // ---- Events.
    bool EvEraseBkgnd(HDC dc) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    // The zoom window moved: lParam points to the first sample and the width.
    LRESULT EvMoveZoom(WPARAM, LPARAM lParam);

    // ---- Notifications.
    bool VnDataChanged(LPARAM item);
    bool VnCommit(LPARAM item);
    bool VnRevert(LPARAM item);

    // ---- Commands.
    void CmSaveAsImage();
    // Toggles the graticule (and keeps the choice for the next view).
    void CmGrid();
    void CeGrid(OWL::TCommandEnabler& ce);
    // Toggles the orientation faces of every graph.
    void CmFaces();
    void CeFaces(OWL::TCommandEnabler& ce);
    // Copies the view's picture to the clipboard.
    void CmCopy();
    void CeCopy(OWL::TCommandEnabler& ce);

    TChew_XYGraph* GetGraph() const { return Graph; }
    bool IsGridShown() const { return ShowGrid; }
    int GetLimitStart() const { return LimitStart; }
    int GetLimitLength() const { return LimitLength; }

protected:
    void SetupWindow() override;

    OWL::TPoint GraphOrigin{0, 0};
    OWL::TRect ClientRect;
    int LimitStart = 0;
    int LimitLength = 0;
    bool ShowGrid = true;
    TDataDocument* Doc;
    TChew_XYGraph* Graph = nullptr;
};
