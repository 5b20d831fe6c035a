#pragma once

// TMultiSweepView: the combined EMG and jaw-tracking analysis screen. It is
// the averaged EMG sweep whose zoom does not stop at an EMG zoom window: it
// opens and arranges a set of companion views over the MDI client (the EMG
// zoom view, the jaw-tracking sweep view with its zoom, summary, X-Y and
// EMG levels views, and an EMG summary with its summary view), keeps the
// marks of the EMG summary and the jaw-tracking summary in step, saves and
// restores that arrangement as the screen layout "COMBO", and can show the
// EMG activity picture in the summary's place.
//
// The jaw-tracking sweep view is opened by the template key "EGNSWP" and
// reached only through TJawSweepCompanions; when the key is not registered
// (or its view does not offer the companions) the arrangement leaves the
// jaw-tracking places empty and marking touches no jaw-tracking summary.
//
// Its EMG summary is a TMultiSummaryDocument, stored as a "COMBO" analysis.

#include "views/zqv/ZQVEMGSweepView.h"

#include "shared/Export.h"

class TEMGLevelView;
class TJawSweepCompanions;
class TSummaryDocument;
class TZoomView;

namespace clyzqvvw {
// The view menu of the multi-sweep view: popup "&Options".
constexpr int kMultiSweepViewMenu = 308;

// Commands of the multi-sweep view's menu.
constexpr unsigned CM_SKULL = 354; // "&3-D Skull" of the jaw-tracking sweep

// The main program tells a document's views that it activated them all.
constexpr int kVnDocumentActivated = 108;

// The menu of the multi-sweep view and the hints of its own commands.
void AddMultiSweepResources(win::ResourceModule& resources);
} // namespace clyzqvvw

class CLY_EXPORT TMultiSweepView : public TZQV_EMGSweepView {
public:
    TMultiSweepView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TMultiSweepView() override;

    static const OWL::TResponseTable<TMultiSweepView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // String 1275 of the application ("EMG Averaged View").
    static const char* StaticName();
    const char* GetViewName() override;

    // Opens and arranges the companion views: from the saved "COMBO"
    // layout when there is one, else in the default arrangement.
    bool BeginZoom(bool minimizeOthers) override;
    void MoveCursor(unsigned x) override;
    void MarkWindow() override;
    void UnMarkWindow() override;
    void UnMarkAll() override;

    // ---- Messages, commands and notifications.
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    bool VnViewClosed(LPARAM view);
    bool VnMark(LPARAM);
    bool VnActivated(LPARAM);
    LRESULT EvOpenAnalysis(WPARAM analysis, LPARAM lParam);
    void CmSaveLayout();
    void CmDeleteLayout();
    void CmEMGActivity();
    // The activity picture, the skull and a combined sweep side by side,
    // to the right of the screen.
    void ShowActivityLayout();

    void CmDeleteLayoutEnable(OWL::TCommandEnabler& ce);
    void CmMarkWindowEnable(OWL::TCommandEnabler& ce);
    void CmEMGActivityEnable(OWL::TCommandEnabler& ce);

    // ---- The companions, as they stand (null when closed or never opened).
    OWL::TView* GetJawSweepView() const;
    TSummaryDocument* GetJawSummaryDocument() const { return EGNSummaryDoc; }
    const OWL::TRect& GetSummaryRect() const { return SummaryRect; }

protected:
    // The default arrangement (steps after the flags): false when the EMG
    // zoom view cannot be opened.
    bool ArrangeDefault();
    // The arrangement of the saved "COMBO" layout.
    bool RestoreLayout();
    // Whether the recording's first EMG channel asks for the functional
    // EMG type (a high-rate recording whose first EMG channel has a low
    // gain); false without an EMG channel.
    bool NeedsFunctionalType() const;
    // The zoom width the zoom starts with: the first EMG mark's width, or
    // the widest power of two up to a second of the recording; 0 when the
    // recording is too short.
    unsigned StartingZoomWidth() const;
    // Opens the jaw-tracking sweep view (or shows it again) and zooms it;
    // false when there is none.
    bool OpenJawSweep(const OWL::TRect* place);
    // Takes the companions of the jaw-tracking sweep view.
    void TakeJawCompanions();
    // The EMG summary document (made when missing) in display mode 0, and
    // the zoom view told to show its marks.
    void PrepareSummary();
    // The EMG summary view, shown again or opened.
    void ShowSummaryView();
    // Moves and sizes a frame, shows it without activating it and puts it
    // just behind this view's frame.
    void Place(OWL::TWindow* frame, const OWL::TRect& rect);
    void PlaceView(OWL::TView* view, const OWL::TRect& rect);
    // The same for a window that goes to the top of the z-order.
    static void PlaceOnTop(OWL::TWindow* window, int x, int y, int width, int height);
    static void Minimize(OWL::TView* view);
    // The zoom cursor over this view and the zoom view fed from it.
    void StartZoomCursor();
    // Whether a view of the jaw-tracking side is still open.
    bool JawViewAlive(OWL::TView* view) const;
    void ForgetJawSweep();

    TSummaryDocument* EGNSummaryDoc = nullptr;
    OWL::TView* EGNSummaryView = nullptr;
    OWL::TView* EGNSweepView = nullptr;
    TJawSweepCompanions* JawSweep = nullptr;
    TEMGLevelView* EMGLevelView = nullptr;
    OWL::TView* XYView = nullptr;
    TZoomView* EGNZoomView = nullptr;
    bool SyncMarks = true;
    OWL::TRect SummaryRect{0, 0, 0, 0};
};
