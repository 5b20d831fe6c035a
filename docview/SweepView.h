#pragma once

// TSweepView: the window view that shows one recording of a trace document
// as a time sweep (every shown channel in a band of its own, drawn by a
// TSweepGraph), with a zoom cursor that feeds a zoom view, pause lines with
// section headers, a label bar to edit those headers, and the commands of
// its "&Options" menu (grid, vertical scale, slow redraw, copy, picture).
// It is the base of every sweep view of the system: derived views change
// its behaviour through the virtual operations below and reuse its public
// handlers in their own response tables.
//
// Coordinates: every DC is prepared with SetupDC, so logical x runs from
// the left edge of the client area and logical y upwards from its bottom
// edge, one unit per pixel on screen. The graph's origin lies `Origin`
// (70, 35) units from the bottom-left corner. Mouse positions arrive in
// client pixels, so an x position means the same in both systems.
//
// TZoomCursor: the XOR rectangle on the sweep that marks the samples shown
// in the zoom view. Drawing it twice at the same place removes it.

#include "docview/PacedDrawing.h"
#include "platform/owl/DC.h"
#include "platform/owl/DocView.h"
#include "platform/owl/GdiObjects.h"
#include "platform/win/WinGdiTypes.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <functional>

class RawDataFile;
class TBitmapButton;
class TDataDocument;
class TDataMarker;
class TLabelBar;
struct TLabelTransferRec;
class TSummaryDocument;
class TSweepGraph;
class TZoomView;

namespace clydocvw {
// Entries of the main program's string table the sweep views use.
constexpr UINT IDS_LIMITING = 1026;       // "Limiting occurred on the following channel(s):\n"
constexpr UINT IDS_COMBINED_SWEEP = 1084; // "Combined Sweep"
constexpr UINT IDS_ZOOMED_VIEW = 1086;    // "Zoomed View"
constexpr UINT IDS_WARNING = 1155;        // "Warning"

// The view group of the "Combined Sweep" (document event 105).
constexpr LPARAM kCombinedSweepGroup = 8;
} // namespace clydocvw

class CLY_EXPORT TZoomCursor {
public:
    // The cursor rectangle (logical units) and the range its left and right
    // edges may take: minX <= left, right <= maxX.
    TZoomCursor(const OWL::TRect& rect, unsigned minX, unsigned maxX);
    virtual ~TZoomCursor();

    // The outline and a dotted centre line, white, in XOR mix mode.
    virtual void Draw(OWL::TDC& dc);
    // Whether the cursor may move to left edge x: inside the range it may;
    // outside, x becomes the limit on that side unless the cursor already
    // stands there (then the answer is false).
    bool CanMove(unsigned& x);
    void Move(unsigned x);
    unsigned GetPosition() const { return static_cast<unsigned>(Rect.left); }
    bool HitTest(const OWL::TPoint& point) const;

    const OWL::TRect& GetRect() const { return Rect; }
    int GetWidth() const { return Width; }

protected:
    OWL::TRect Rect;
    unsigned MinX;
    unsigned MaxX;
    int Width;
};

// The first (or, with `last`, the last) marker of `summary` in list order
// that carries the number `number`; null when none does or there is no
// summary.
CLY_EXPORT TDataMarker* NumberedMarker(const TSummaryDocument* summary, short number,
                                       bool last = false);

class CLY_EXPORT TSweepView : public OWL::TWindowView {
public:
    TSweepView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TSweepView() override;

    static const OWL::TResponseTable<TSweepView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The view name: string 1084 "Combined Sweep" of the application.
    static const char* StaticName();
    const char* GetViewName() override;
    // Saves the grid setting, then asks the document.
    bool CanClose() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

    // ---- Window messages.
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;
    void EvLButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    bool EvEraseBkgnd(HDC dc) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    // While the label bar is open, every message goes to the bar's dialog
    // procedure first, then to this window as usual.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // ---- Own virtual operations, in slot order.
    // Tells the zoom view to show `width` samples from the sample at x
    // (message 0x8001 with the address of the zoom request).
    virtual void UpdateZoomWindow(unsigned x, unsigned width);
    virtual void StartDrag();
    virtual void MoveCursor(unsigned x);
    virtual void MoveZoom(unsigned x);
    virtual void EndDrag();
    virtual void Draw_Cursor(OWL::TDC& dc);
    // Shades a rectangle (a marked window of a derived view).
    virtual void Draw_Mask(OWL::TDC& dc, OWL::TRect& rect);
    // Builds the graph when needed and draws it.
    virtual void Show(OWL::TDC& dc);
    virtual void MarkWindow();
    virtual void UnMarkWindow();
    virtual void UnMarkAll();
    virtual int NumberOfMarkers();
    // Opens the zoom view (minimising the other children when asked).
    virtual bool BeginZoom(bool minimizeOthers);
    virtual void EndZoom();
    // Warns about channels that reached the converter's limits.
    virtual void CheckForLimiting(RawDataFile* recording, unsigned short groups);

    // ---- Public operations for derived views.
    void SetChannelMask(unsigned mask);
    unsigned SampleNumberFromCursor(unsigned x);
    unsigned SampleNumberFromCursorWidth(unsigned w);
    unsigned CursorPositionFromSample(unsigned s);
    unsigned CursorWidthFromSample(unsigned n);
    void ChangeZoomWidth(unsigned width);
    // Draws a summary marker: its outline and identifier.
    void Draw_Marker(OWL::TDC& dc, TDataMarker* marker);
    bool IsCurrentScale(double scale);
    void SaveGridSetting();
    void GetGridSetting();
    void ShowLabelDialog();
    void HideLabelDialog();
    void MoveLabelButton();
    void Slow();

    // ---- Command and notification handlers (public for derived tables).
    void CmCopy();
    void CmGrid();
    void CmVerticalScale(unsigned id);
    void CmZoomWidth();
    void CmSaveAsImage();
    void EvZoom();
    void EvMark();
    void EvUnMark();
    void EvUnMarkAll();
    void EvEndZoom();
    void EvSlow1();
    void EvSlow2();
    void EvSlow3();
    void EvSlow4();
    void EvChangeMultiplier();
    LRESULT EvCopyView(WPARAM wParam, LPARAM lParam);
    LRESULT EvLabelBarDone(WPARAM wParam, LPARAM lParam);
    bool VnUpdate(LPARAM item);
    bool VnScaleChanged(LPARAM item);
    bool VnCommit(LPARAM force);
    bool VnRevert(LPARAM clear);
    bool VnViewClosed(LPARAM view);
    bool VnViewGroup(LPARAM group);
    bool VnSyncSample(LPARAM sample);

    void CmGridEnable(OWL::TCommandEnabler& ce);
    void CmVerticalScalePoint5Enable(OWL::TCommandEnabler& ce);
    void CmVerticalScale1Enable(OWL::TCommandEnabler& ce);
    void CmVerticalScale2Enable(OWL::TCommandEnabler& ce);
    void CmVerticalScale5Enable(OWL::TCommandEnabler& ce);
    void CmVerticalScale10Enable(OWL::TCommandEnabler& ce);
    void CmVerticalScale20Enable(OWL::TCommandEnabler& ce);
    void EvChangeMultiplierEnable(OWL::TCommandEnabler& ce);
    void CmZoomWidthEnable(OWL::TCommandEnabler& ce);
    void CmCopyEnable(OWL::TCommandEnabler& ce);
    void CmScalePopupEnable(OWL::TCommandEnabler& ce);
    void EvZoomEnable(OWL::TCommandEnabler& ce);
    void EvMarkEnable(OWL::TCommandEnabler& ce);
    void EvUnMarkEnable(OWL::TCommandEnabler& ce);
    void EvEndZoomEnable(OWL::TCommandEnabler& ce);

    // The window of the zoom request: the zoom view reads it through the
    // address sent with message 0x8001.
    struct TZoomRequest {
        unsigned FirstSample = 0;
        unsigned Width = 0;
    };

protected:
    void SetupWindow() override;

    // Builds the graph for the current client rectangle when there is
    // none and the document has a recording.
    void BuildGraph();
    // The sweep view's mapping on a DC of its own (drag DCs).
    void PrepareDC(OWL::TDC& dc);
    // Whether the DC draws on a raster printer.
    static bool IsPrinter(const OWL::TDC& dc);
    // Draws the built graph (frame, grid and data) on `dc`; false when
    // there is none.
    bool ShowGraph(OWL::TDC& dc);
    // The sweep view's own bookkeeping of a closed view (VnViewClosed), then
    // the closed view for a derived view to forget its own; null when the
    // notification names none.
    OWL::TView* NoteViewClosed(LPARAM item);
    // Changes the zoom cursor on the window: the old one is erased (it is
    // drawn inverted), `change` runs, the new one is drawn; a drag DC is
    // opened for it when none is.
    void ChangeZoomCursor(const std::function<void()>& change);
    // A new client size: when it differs from ClientRect, it becomes the
    // client rectangle, which is invalidated, and the graph is dropped; true
    // then.
    bool TakeClientSize(const OWL::TSize& size);
    // The start of a paint: an iconic frame has only its icon's background
    // erased (false); else the DC gets the view's mapping for `client`, the
    // client rectangle, and Show draws.
    bool PaintGraph(OWL::TDC& dc, OWL::TRect& client);
    // Draws the graph's data, a slowed drawing on a window from the timer of
    // SlowDrawing; SlowPassDrawn follows the last column.
    void DrawGraphData(OWL::TDC& dc);
    // After a slowed drawing: the next one when repeating, else a normal
    // drawing from then on (the overlays of the view drawn over the trace).
    void SlowPassDrawn();
    // Shows the first popup of the view menu at the client's (0, 0).
    void ShowViewMenuPopup();
    // Replaces the zoom view by a new one from the template of `key`, given
    // this view's channel mask; null (and no zoom view) when the template
    // is missing or does not make a zoom view.
    TZoomView* OpenZoomView(const char* key);
    // Replaces the zoom cursor by one over [left, left + width) units.
    void ReplaceZoomCursor(int left, int width, int bottom);

    int LastMouseX = -1;
    TSweepGraph* Graph = nullptr;
    TDataDocument* Document;
    OWL::TPoint Origin{70, 35};
    OWL::TRect ClientRect{0, 0, 0, 0};
    unsigned short ChannelMask = 0xFFFF;
    bool SlowRedraw = false;
    bool SlowRepeat = false;
    int SlowDivisor = 0;
    TPacedDrawing SlowDrawing;
    OWL::TRegion ReadoutRegion;
    double Multiplier = 4.0;
    TBitmapButton* LabelButton = nullptr;
    TLabelTransferRec* LabelRec = nullptr;
    TLabelBar* LabelBar = nullptr;
    // Whether SetupWindow loads the view menu's keys (the zoom view, whose
    // keys are its own, does not).
    bool LoadsViewAccelerators = true;
    bool GridOn = false;
    bool Dragging = false;
    OWL::TClientDC* DragDC = nullptr;
    TZoomCursor* ZoomCursor = nullptr;
    TZoomView* ZoomView = nullptr;
    TZoomRequest ZoomRequest;
    unsigned ZoomWidth = 256;
    bool Synchronising = false;

private:
    friend class TZoomView;
    // Called by a zoom view of this view when it is destroyed, however that
    // happens (its frame closed, or the document deleting all its views).
    void ForgetZoomView(TZoomView* zoom);
    // Deletes the zoom view (if any) without hearing back from it.
    void DeleteZoomView();
    // The left edge that centres the zoom cursor on x (not below 0).
    unsigned CentredCursorLeft(int x);
    // Sends event 106 with the sample at the centre of the zoom cursor.
    void NotifyCursorCentre();
    void SetScaleCheck(OWL::TCommandEnabler& ce, double scale);
};
