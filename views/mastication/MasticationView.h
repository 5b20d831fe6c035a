#pragma once

// TMasticationView: the main window of a chewing examination. A sweep view
// over the jaw-tracking channels of a recording that marks on the traces
// the chewing cycles its analysis document (TMasticationDocument) found:
// a green line at each cycle's start, a red one where occlusion starts, a
// dotted cyan one at the turning point, the cycle's number above it, and
// rejected cycles masked.
//
// From here the user pages through the cycles (up to MaxCycles + 1 a page),
// selects the current cycle with a cycle cursor, accepts or rejects it,
// corrects a boundary by holding the button on it and dragging, changes the
// analysis parameters, computes the average chewing pattern and opens the
// views that show it. Sub-views are opened by template key through the
// document manager and remembered by pointer; a pointer is trusted only
// while its view still belongs to one of this examination's documents.
//
// The analysis run (command 23550, BeginZoom), the saved screen layout
// "EGNMastication", the pattern and 3D views and the opening of a stored
// analysis (message 0x8018) are in MasticationViewRun.cpp.

#include "shared/Export.h"
#include "views/mastication/CycleSweepView.h"

#include <string>

class RawDataFile;
class TBitmapButton;
class TCycle;
class TMasticationDocument;

namespace clychwvw {
// ---- Commands of the view's menu (resource 350).
constexpr UINT CM_MAST_ACCEPTREJECT = 353;
constexpr UINT CM_MAST_COMPUTEACP = 351;
constexpr UINT CM_MAST_3DSKULL = 354;
constexpr UINT CM_MAST_ANIMATESKULL = 355;
constexpr UINT CM_MAST_STOPANIMATION = 356;
constexpr UINT CM_MAST_3DACP = 357;
constexpr UINT CM_MAST_CHEWINGSIDE = 358;
constexpr UINT CM_MAST_PARAMETERS = 361;
constexpr UINT CM_MAST_PAGERIGHT = 370;
constexpr UINT CM_MAST_PAGELEFT = 371;
constexpr UINT CM_MAST_CHEWINGMOTION = 372;
constexpr UINT CM_MAST_CHANNELS = 379;
constexpr UINT CM_MAST_OPENEMGVIEW = 386;
constexpr UINT CM_MAST_SWITCHVIEW = 389;
constexpr UINT CM_MAST_TILEVIEWS = 326;
constexpr UINT CM_MAST_XY = 327;
constexpr UINT CM_MAST_SAVELAYOUT = 23590;
constexpr UINT CM_MAST_DELETELAYOUT = 23591;
// The scroll buttons under the traces.
constexpr UINT CM_MAST_PAGELEFTBUTTON = 4034;
constexpr UINT CM_MAST_PAGERIGHTBUTTON = 4035;
constexpr UINT CM_MAST_STEPLEFTBUTTON = 4083;
constexpr UINT CM_MAST_STEPRIGHTBUTTON = 4084;

// ---- Window messages.
constexpr UINT WM_MAST_OPENANALYSIS = 0x8018; // wParam: the stored analysis number
constexpr UINT WM_MAST_SHOWVIEWS = 0x801B;    // bring this examination's views forward
constexpr UINT WM_MAST_TILEVIEWS = 0x8022;    // wParam: sender window, lParam: root document

// ---- View notifications of the analysis documents.
constexpr UINT vnMastCurrentCycle = 112; // item: the new current TCycle*
constexpr UINT vnMastCycleToggled = 113; // item: the toggled TCycle*
// The view group of the jaw-tracking mastication views (notification 105).
constexpr LPARAM kMasticationViewGroup = 4;

// ---- Entries of the main program's string table.
constexpr UINT IDS_MASTICATION_SWEEP = 1192; // "Mastication Sweep"
} // namespace clychwvw

class CLY_EXPORT TMasticationView : public TCycleSweepView {
public:
    TMasticationView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TMasticationView() override;

    static const OWL::TResponseTable<TMasticationView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // String 1192 of the application ("Mastication Sweep").
    static const char* StaticName();
    const char* GetViewName() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

    // ---- Sweep view operations.
    void UpdateZoomWindow(unsigned x, unsigned width) override;
    void MoveCursor(unsigned x) override;
    void Show(OWL::TDC& dc) override;
    // The analysis run: detects the cycles, shows the page of the starting
    // cycle and lays the segmented X-Y view out beside this view (or
    // restores the saved layout). False when no cycle was found.
    bool BeginZoom(bool minimizeOthers) override;

    // ---- Paging and the cycle cursor.
    void ShowCycles(int first) override;
    // Replaces the cursor by one over `cycle` (none outside the page, while
    // the pattern or summary view is open, or without a graph).
    void MakeCycleCursor(const TCycle& cycle) override;
    // Moves the cursor to `cycle`, drawing it through a drag DC.
    void SelectCycle(const TCycle& cycle);

    // ---- Commands.
    void CmAcceptReject();
    void CmChannels();
    void CmChewingSide();
    void CmParameters();
    void CmComputeACP();
    void Cm3DACP();
    void Cm3DSkull();
    // The skull animation: the cursor steps through the display every
    // 100 ms, 100 ms of recording a step, and the skull follows it.
    void CmAnimateSkull();
    void CmStopAnimation();
    // Moves the skull to the recording's sample under the cursor, and its
    // EMG indicators to the levels around it; stops the animation instead
    // when the skull view asked for a stop (Esc).
    void AnimateSkullFrame();
    void CmXY();
    void CmChewingMotion();
    void CmOpenEMGView();
    void CmSwitchView();
    void CmTileViews();
    void CmSaveLayout();
    void CmSaveAsImage();
    bool RestoreLayout() override;

    // ---- Window messages.
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;
    void EvLButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvTimer(UINT timerId) override;
    // Opens the stored analysis numbered `analysis` when it is a chewing
    // analysis of this recording (or the EMG analysis made from one).
    LRESULT EvOpenAnalysis(WPARAM analysis, LPARAM);
    LRESULT EvShowViews(WPARAM, LPARAM);
    LRESULT EvTileViews(WPARAM sender, LPARAM root);

    // ---- View notifications.
    bool VnViewClosed(LPARAM view);
    bool VnCurrentCycle(LPARAM cycle);
    bool VnCycleToggled(LPARAM cycle);
    bool VnAnalysisChanged(LPARAM);
    bool VnSampleUnderMouse(LPARAM);
    bool VnBringToFront(LPARAM group);

    // ---- Enablers.
    void CeAlways(OWL::TCommandEnabler& ce);
    void CeAnalysis(OWL::TCommandEnabler& ce);
    void CePageRight(OWL::TCommandEnabler& ce);
    void CePageLeft(OWL::TCommandEnabler& ce);
    void CeParameters(OWL::TCommandEnabler& ce);
    void CeAcceptReject(OWL::TCommandEnabler& ce);
    void CeComputeACP(OWL::TCommandEnabler& ce);
    void Ce3DACP(OWL::TCommandEnabler& ce);
    void Ce3DSkull(OWL::TCommandEnabler& ce);
    void CeAnimateSkull(OWL::TCommandEnabler& ce);
    void CeStopAnimation(OWL::TCommandEnabler& ce);
    void CeChewingMotion(OWL::TCommandEnabler& ce);
    void CeSwitchView(OWL::TCommandEnabler& ce);
    void CeOpenEMGView(OWL::TCommandEnabler& ce);
    void CeTileViews(OWL::TCommandEnabler& ce);

    TMasticationDocument* GetMasticationDocument() const { return MasticationDoc; }
    bool GetCanScrollLeft() const { return CanScrollLeft; }
    bool GetCanScrollRight() const { return CanScrollRight; }
    bool IsDraggingBoundary() const { return DraggingBoundary; }

    // Timer of the click-and-hold that starts a boundary drag.
    static constexpr UINT kClickTimerId = 2;
    static constexpr UINT kHoldMilliseconds = 750;
    // How far (pixels, horizontally) the mouse may move during the hold.
    static constexpr int kHoldSlack = 20;
    // Timer of the skull animation and its period.
    static constexpr UINT kAnimationTimerId = 3;
    static constexpr UINT kAnimationMilliseconds = 100;
    static constexpr int kAnimationStepMilliseconds = 100;
    // The skull's cursor spans this many samples.
    static constexpr unsigned kSkullCursorSamples = 3;
    bool IsAnimating() const { return AnimationTimer != 0; }

    // The boundary a boundary drag moves.
    enum TDragMode { dmNone = 0, dmStart = 1, dmOcclusionStart = 2, dmTurningPoint = 3 };

protected:
    void SetupWindow() override;

    // ---- Sub-views (MasticationViewRun.cpp).
    // Closes every view that shows the analysis document, and the documents
    // made from it, before the document itself goes.
    void CloseAnalysisDependents();

    // ---- Boundary editing.
    void BeginBoundaryDrag(const OWL::TPoint& point);
    void DragBoundary(int x);
    void DrawBoundary(OWL::TDC& dc, int x);
    void CancelBoundaryDrag();
    // Writes the dragged boundary at sample `s` into the current cycle (and
    // the previous cycle's end), keeping the cycle's order of boundaries.
    void ApplyBoundary(unsigned s);
    void KillClickTimer();

    void MoveButtons();
    void ShowScrollButtons() override;
    bool HasCycleAnalysis() const override;
    int CyclesAPage() const override;
    TCycle AnalysisCurrentCycle() const override;
    bool PatternViewsOpen() const;
    bool AnalysisEnabled() const;
    // When the recording lacks one of the three jaw-tracking channels, says
    // which one and answers true.
    bool ReportMissingJawChannel();
    void StopAnimation();
    // One tick of the animation: the cursor moves on by AnimationStep ms
    // of the display, back to its start past the end.
    void StepAnimation();
    // Replaces the cursor by the skull's: 3 samples wide at the graph's
    // left margin.
    void MakeSkullCursor();
    // The skull's eight indicator levels around frame `s` (by muscle index);
    // false when no frame lies there.
    bool EMGLevelsAt(RawDataFile& recording, unsigned s, float* levels);
    // The cursor rectangle over a cycle, from the graph's vertical origin to
    // the top of the client area.
    OWL::TRect CycleRectangle(const TCycle& cycle);

    TMasticationDocument* MasticationDoc = nullptr;
    OWL::TDocument* ACP3DDoc = nullptr;
    OWL::TDocument* SkullDoc = nullptr;
    OWL::TView* XYView = nullptr;
    OWL::TView* ChewingMotionView = nullptr;
    OWL::TView* ACPView = nullptr;
    OWL::TView* ACP3DView = nullptr;
    OWL::TView* SkullView = nullptr;
    OWL::TView* SummaryView = nullptr;
    OWL::TView* EMGView = nullptr;
    OWL::TView* ACPSweepView = nullptr;
    OWL::TView* RawXYView = nullptr;
    UINT_PTR ClickTimer = 0;
    int DragX = 0;
    bool DraggingBoundary = false;
    int DragMode = dmNone;
    int DragMin = 0;
    int DragMax = 0;
    TBitmapButton* PageLeftButton = nullptr;
    TBitmapButton* PageRightButton = nullptr;
    TBitmapButton* StepLeftButton = nullptr;
    TBitmapButton* StepRightButton = nullptr;
    int PageButtonWidth = 32;
    int PageButtonHeight = 20;
    int StepButtonWidth = 20;
    int StepButtonHeight = 20;
    int ChannelState = 4;
    bool HasEMG = false;
    // The recording's EMG channels (at most 8), for the skull's indicators:
    // each one's slot in a frame, its muscle index (channel number - 4) and
    // resting level; the level that maps to full scale, and the frames
    // around the cursor that a level is taken over (32 ms).
    int EMGCount = 0;
    int EMGIndex[8] = {};
    int EMGMuscle[8] = {};
    int EMGBaseline[8] = {};
    double EMGScale = 0.0;
    unsigned EMGWindow = 0;
    // The skull animation's timer (0 when none runs) and its step, in
    // milliseconds of recording.
    UINT_PTR AnimationTimer = 0;
    int AnimationStep = 100;
    // Where the left button went down, and where the mouse last was
    // (client pixels): the hold timer compares the two.
    OWL::TPoint ClickPoint{0, 0};
    OWL::TPoint MousePoint{0, 0};
};
