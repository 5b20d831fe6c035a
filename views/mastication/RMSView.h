#pragma once

// TRMSView: the EMG side of a chewing examination. A sweep view over the
// RMS trace of a recording with jaw-tracking and EMG channels
// (TEMG_RMSDocument) that draws the RMS envelopes of the chewing muscles
// and marks on them the chewing cycles the jaw-tracking analysis
// (TMasticationDocument) found: a green line at each cycle's start, a red
// one where occlusion starts, a dotted cyan one at the turning point with
// the cycle's number above it, a tick at the middle of each silent period
// inside a cycle, and rejected cycles masked.
//
// The view owns the EMG mastication analysis (TEMGMasticationDocument, a
// child document of the RMS document), which copies the jaw-tracking
// analysis's cycles when the view is linked to it (OpenEGNDoc). From here
// the user pages through the cycles (up to MaxCycles + 1 a page), selects
// the current cycle with a cycle cursor that also drives the RMS zoom view,
// accepts or rejects cycles, changes the RMS time constant and threshold,
// computes the average chewing cycle (ACC) and opens the views that show
// it, switches back to the jaw-tracking views, and saves the window layout
// as "EMGMastication".
//
// Sub-views are opened by template key through the document manager:
// "RMSZM" (the zoom view, on the RMS document), "RMSSUP", "ACC" and
// "ACCSUM" (on the analysis). A key without a template opens nothing. A
// sub-view pointer is trusted only while its view still belongs to the RMS
// document or to a document under it.

#include "shared/Export.h"
#include "views/mastication/CycleSweepView.h"

#include <string>

class TBitmapButton;
class TCycle;
class TEMGMasticationDocument;
class TEMG_RMSDocument;
class TMasticationDocument;

class CLY_EXPORT TRMSView : public TCycleSweepView {
public:
    TRMSView(TEMG_RMSDocument& doc, OWL::TWindow* parent = nullptr);
    ~TRMSView() override;

    static const OWL::TResponseTable<TRMSView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // String 1271 of the application ("EMG RMS Sweep").
    static const char* StaticName();
    const char* GetViewName() override;

    // Links the jaw-tracking analysis whose cycles the EMG analysis takes
    // (null: none). Not owned.
    void OpenEGNDoc(TMasticationDocument* egnDoc);
    // The EMG analysis has its average chewing cycles.
    bool HasACC() const;

    // ---- Sweep view operations.
    // Tells the zoom view the section under a cursor at x (this view's
    // first shown sample counted in).
    void UpdateZoomWindow(unsigned x, unsigned width) override;
    void MoveCursor(unsigned x) override;
    void Show(OWL::TDC& dc) override;
    // Lays the zoom and superimposed views out under this view and shows
    // the page of the starting cycle (or restores the saved layout). Needs
    // a linked jaw-tracking analysis with cycles and a muscle: otherwise
    // the user is told what is missing, nothing opens and the answer is
    // false.
    bool BeginZoom(bool minimizeOthers) override;
    bool RestoreLayout() override;

    // ---- Paging and the cycle cursor.
    void ShowCycles(int first) override;
    // Replaces the cursor by one over `cycle` (none outside the page or
    // without a graph) and moves the zoom view to the cycle.
    void MakeCycleCursor(const TCycle& cycle) override;
    // Moves the cursor to `cycle`, drawing it through a drag DC.
    void SelectCycle(const TCycle& cycle);

    // ---- Commands.
    void CmAcceptReject();
    // Computes the average chewing cycle and shows it in the ACC and ACC
    // summary views (an open one is reused).
    void CmComputeACC();
    void CmRMSParameters();
    void CmZoomWidth();
    // Copies the current cycle's number and times as one tab-separated
    // line; without a current cycle the clipboard stays as it is.
    void CmCopy();
    void CmSaveLayout();
    void CmSwitchView();
    void CmTileViews();

    // ---- Window messages.
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;
    void EvRButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    // Opens the stored EMG analysis numbered `analysis`.
    LRESULT EvOpenAnalysis(WPARAM analysis, LPARAM);
    LRESULT EvShowViews(WPARAM, LPARAM);
    LRESULT EvTileViews(WPARAM sender, LPARAM root);

    // ---- View notifications.
    bool VnScaleChanged(LPARAM);
    bool VnViewClosed(LPARAM view);
    bool VnCurrentCycle(LPARAM cycle);
    bool VnCycleToggled(LPARAM);
    bool VnAnalysisChanged(LPARAM);
    bool VnBringToFront(LPARAM group);
    bool VnSampleUnderMouse(LPARAM);

    // ---- Enablers.
    void CeAlways(OWL::TCommandEnabler& ce);
    void CeNever(OWL::TCommandEnabler& ce);
    void CeCursor(OWL::TCommandEnabler& ce);
    void CeZoom(OWL::TCommandEnabler& ce);
    void CeZoomWidth(OWL::TCommandEnabler& ce);
    void CeCopy(OWL::TCommandEnabler& ce);
    void CeSwitchView(OWL::TCommandEnabler& ce);
    void CePageLeft(OWL::TCommandEnabler& ce);
    void CePageRight(OWL::TCommandEnabler& ce);
    void CeTileViews(OWL::TCommandEnabler& ce);

    TEMGMasticationDocument* GetAnalysis() const { return Analysis; }
    TMasticationDocument* GetEGNDoc() const { return EGNDoc; }
    TEMG_RMSDocument* GetRMSDocument() const { return RMSDoc; }
    unsigned GetMaxZoomWidth() const { return MaxZoomWidth; }
    unsigned GetZoomWidth() const { return ZoomWidth; }
    bool GetSubViewsOpen() const { return SubViewsOpen; }
    int GetTimeConstant() const { return TimeConstant; }
    int GetThreshold() const { return Threshold; }

    // The colours of the cycle marks.
    static const OWL::TColor kStartColour;
    static const OWL::TColor kOcclusionColour;
    static const OWL::TColor kTurningPointColour;

protected:
    void SetupWindow() override;

    // ---- Sub-views.
    // Opens the zoom view on the RMS document and gives it the analysis.
    bool OpenRMSZoomView();
    // The ACC view, reused when open; placed by the caller.
    void OpenOrShow(OWL::TView*& view, const char* key);

    // Whether the analysis can run: a linked jaw-tracking analysis with
    // cycles and a muscle. Otherwise tells the user what is missing.
    bool CheckAnalysisReady();
    void ShowMessage(UINT titleId, UINT textId);
    // Builds the graph over the RMS trace when there is none.
    void BuildRMSGraph();
    // Drops the graphs of this view and of the views that draw the RMS
    // trace, after the trace was rebuilt.
    void TraceRebuilt();
    void DrawCycleMarks(OWL::TDC& dc);
    void MoveButtons();
    void ShowScrollButtons() override;
    bool HasCycleAnalysis() const override;
    int CyclesAPage() const override;
    TCycle AnalysisCurrentCycle() const override;
    // The text CmCopy places: the current cycle's number, its start,
    // turning point, occlusion start and end (ms from the recording's
    // start), its length (ms) and whether it is accepted. Empty without a
    // current cycle.
    std::string CurrentCycleText() const;

    TMasticationDocument* EGNDoc = nullptr;
    TEMGMasticationDocument* Analysis = nullptr;
    TEMG_RMSDocument* RMSDoc;
    OWL::TView* ACCView = nullptr;
    OWL::TView* SuperView = nullptr;
    OWL::TView* SummaryView = nullptr;
    // The zoom view last told a section; it is told again only when the
    // section or the zoom view changes.
    OWL::TView* PostedZoom = nullptr;
    // The zoom view this view opened (its closing closes the sub-views'
    // state: no cursor until the next zoom run).
    OWL::TView* OpenedZoom = nullptr;
    unsigned MaxZoomWidth = 2000;
    bool SubViewsOpen = false;
    TBitmapButton* PageLeftButton = nullptr;
    TBitmapButton* PageRightButton = nullptr;
    TBitmapButton* CycleLeftButton = nullptr;
    TBitmapButton* CycleRightButton = nullptr;
    int PageButtonWidth = 32;
    int PageButtonHeight = 20;
    int CycleButtonWidth = 20;
    int CycleButtonHeight = 20;
    int TimeConstant = 100;
    int Threshold = 0;
};
