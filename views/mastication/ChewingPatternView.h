#pragma once

// TChewingPatternView: the window that shows a jaw-tracking mastication
// analysis as its average chewing pattern graph (TACPGraph), with a scale
// factor and an axis unit kept per user, the slow redraw of the normal
// pattern, the standard-deviation bands, the sagittal orientation switch,
// text and picture copies, and five hot areas on the graph: a click on
// one offers that family's pattern classes as tiles (TTileDialog) and the
// chosen tile classifies the pattern.
//
// An analysis without a pattern (never computed, or deleted by a reject
// in another view) shows an empty graph, and the commands that need a
// pattern are disabled.
//
// TTileDialog: a small modal dialog of two to four bitmap tiles laid out
// in a row, a column or a two-by-two grid; it ends with 100 + the index of
// the tile clicked.
//
// Drawing goes to a DC prepared by SetupDC (origin bottom left, y up).

#include "docview/PacedDrawing.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/DocView.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <string>
#include <vector>

class TACPGraph;
class TBitmapButton;
class TMasticationDocument;

namespace OWL {
class TBitmap;
class TCommandEnabler;
class TDC;
class TModule;
} // namespace OWL

class CLY_EXPORT TTileDialog : public OWL::TDialog {
public:
    static constexpr int MaxTiles = 4;
    static constexpr int FirstTileId = 100;
    enum Layout { Row = 0, Column = 1, Grid = 2 };

    // `count` tiles (2 to 4; more are ignored) from `bitmaps` (not owned),
    // the dialog's top-left corner at `position` on the screen. A grid of
    // other than four tiles is laid out as a row.
    TTileDialog(OWL::TWindow* parent, int count, OWL::TPoint& position, OWL::TBitmap** bitmaps,
                int layout, OWL::TModule* module);
    ~TTileDialog() override;

    static const OWL::TResponseTable<TTileDialog> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    void SetupWindow() override;
    // A tile was clicked: the dialog ends with its identifier.
    void CmTile(UINT id);

    int GetTileCount() const { return TileCount; }
    OWL::TPoint GetOffset(int i) const { return Offsets[i]; }
    OWL::TPoint GetClientSize() const { return ClientSize; }
    OWL::TPoint GetPosition() const { return Position; }
    TBitmapButton* GetButton(int i) const { return Buttons[i]; }

protected:
    TBitmapButton* Buttons[MaxTiles] = {};
    OWL::TPoint Offsets[MaxTiles];
    int TileCount;
    OWL::TPoint ClientSize;
    OWL::TPoint Position;
};

class CLY_EXPORT TChewingPatternView : public OWL::TWindowView {
public:
    // The hot areas, in the order they are tested.
    enum HotArea { Horizontal = 0, Frontal, Sagittal, OpeningVelocity, ClosingVelocity, HotAreas };

    explicit TChewingPatternView(TMasticationDocument& doc, OWL::TWindow* parent = nullptr);
    ~TChewingPatternView() override;

    static const OWL::TResponseTable<TChewingPatternView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // "Average Chewing Pattern" (string 1197 of the program).
    static const char* StaticName();
    const char* GetViewName() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    // Builds the graph (and the hot areas) when there is none, and draws it.
    virtual void Show(OWL::TDC& dc);

    // ---- Events.
    bool EvEraseBkgnd(HDC dc) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvRButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    LRESULT EvCopyView(WPARAM width, LPARAM height);

    // ---- Notifications.
    bool VnViewClosed(LPARAM item);
    bool VnDataChanged(LPARAM item);
    bool VnScaleChanged(LPARAM item);

    // ---- Commands.
    void CmSaveAsImage();
    void CmInvertAP();
    void CeInvertAP(OWL::TCommandEnabler& ce);
    void CmScale();
    void CmUnits();
    // Enabled while there is a graph and a pattern to show.
    void CeGraph(OWL::TCommandEnabler& ce);
    void CmRedrawNormal();
    void CmToggleSDs();
    void CmScaleUp();
    void CmScaleDown();
    void CmCopy();
    // Copies the curve values (4200 to 4208, 4214, 4215) as one text line.
    void CmCopyData(UINT id);

    // The text a copy command puts on the clipboard; empty without a pattern.
    std::string CopyText(UINT id) const;
    // The tile bitmaps a hot area offers, in class order: the frontal and
    // horizontal tiles follow the chewing side, the sagittal ones the
    // process-wide orientation.
    static std::vector<UINT> TileBitmaps(int area, bool leftSide);
    // The hot area under a client point (y downward), or -1.
    int HitArea(const OWL::TPoint& client) const;
    // Offers the tiles of a hot area and sets the class chosen.
    void Classify(int area);

    TACPGraph* GetGraph() const { return Graph; }
    double GetScaleFactor() const { return ScaleFactor; }
    int GetUnits() const { return Units; }
    int GetSDMode() const { return SDMode; }
    bool IsSlowRedrawPending() const { return SlowRedraw; }
    bool IsSlowDrawing() const { return SlowDrawing.IsRunning(); }
    bool IsHandCursor() const { return HandCursor; }
    const OWL::TRect& GetHitRect(int i) const { return HitRects[i]; }
    TBitmapButton* GetScaleUpButton() const { return ScaleUpButton; }
    TBitmapButton* GetScaleDownButton() const { return ScaleDownButton; }

protected:
    void SetupWindow() override;
    void DropGraph();
    void ComputeHitRects();
    bool HasPattern() const;

    TMasticationDocument* Doc;
    TACPGraph* Graph = nullptr;
    OWL::TRect ClientRect;
    double ScaleFactor = 2.0;
    int Units = 5;
    bool HandCursor = false;
    bool SlowRedraw = false;
    int SDMode = 0;
    OWL::TRect HitRects[HotAreas];
    TBitmapButton* ScaleUpButton = nullptr;
    TBitmapButton* ScaleDownButton = nullptr;
    // The slow redraw of the normal pattern, drawn by a timer.
    TPacedDrawing SlowDrawing;
};
