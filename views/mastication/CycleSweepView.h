#pragma once

// TCycleSweepView: what the two sweep views of a chewing examination share,
// the jaw-tracking TMasticationView and the EMG TRMSView. Both show a page
// of chewing cycles of their trace, open sub-views by template key on the
// documents of the examination and place them around their own frame, tile
// and bring forward the views of their analysis, and save the window layout
// of the examination under a registry key of their own.
//
// A sub-view pointer is trusted only while its view still belongs to the
// view's trace document or to a document under it.

#include "docview/SweepView.h"
#include "shared/Export.h"
#include "views/mastication/analysis/Cycle.h"

#include <algorithm>
#include <string>

class RawDataFile;
class TScreenLayout;

class CLY_EXPORT TCycleSweepView : public TSweepView {
public:
    ~TCycleSweepView() override;

    int GetFirstCycle() const { return FirstCycle; }
    int GetLastCycle() const { return LastCycle; }
    unsigned GetFirstSample() const { return FirstSample; }
    unsigned GetSampleSpan() const { return SampleSpan; }

    // ---- Paging and the cycle cursor.
    // Shows the page of cycles from `first` (up to MaxCycles + 1 cycles).
    virtual void ShowCycles(int first) = 0;
    // Replaces the cursor by one over `cycle`.
    virtual void MakeCycleCursor(const TCycle& cycle) = 0;
    // A page or a single cycle either way; the cursor goes to the current
    // cycle, the page's first.
    void CmPageLeft();
    void CmPageRight();
    void CmCycleLeft();
    void CmCycleRight();

    // Places the examination's views as the layout saved them; false when
    // there is nothing to place them by.
    virtual bool RestoreLayout() = 0;
    // Forgets the saved layout (the registry key under the user's root).
    void CmDeleteLayout();
    void CeDeleteLayout(OWL::TCommandEnabler& ce);

protected:
    // The layout is saved as `layoutName` under the user's `layoutsSubKey`;
    // the first page starts at cycle `firstCycle`.
    TCycleSweepView(TDataDocument& doc, OWL::TWindow* parent, const char* layoutName,
                    std::string layoutsSubKey, int firstCycle);

    // The analysis whose cycles the view pages through: whether there is
    // one, its MaxCycles and its current cycle.
    virtual bool HasCycleAnalysis() const = 0;
    virtual int CyclesAPage() const = 0;
    virtual TCycle AnalysisCurrentCycle() const = 0;
    // ShowCycles over the cycles of `analysis` on a trace (nothing without
    // the trace): the page's samples from 10 before its first cycle to 10
    // after its last, the first made the analysis's current cycle, and the
    // paging buttons that apply shown.
    template <class TAnalysis>
    void ShowCyclePage(TAnalysis& analysis, int first, const RawDataFile* trace);
    virtual void ShowScrollButtons() = 0;

    // ---- Sub-views.
    // Whether `view` still belongs to the trace document or one under it.
    bool ViewAlive(OWL::TView* view) const;
    static OWL::TWindow* FrameOf(OWL::TView* view);
    bool HasTemplate(const char* key) const;
    // A view from the template of `key` on `doc`; null without the template.
    OWL::TView* OpenView(const char* key, OWL::TDocument& doc);
    // Deletes a sub-view's window (with its frame) and forgets the pointer.
    void CloseSubView(OWL::TView*& view);
    OWL::TWindow* MDIClient() const;
    OWL::TRect ClientArea() const;
    void ActivateFrame();
    // Activates this view's frame once the messages before it are handled.
    void ActivateFrameLater();
    // Brings this view's frame back from its icon and gives it the top left
    // w x h of the MDI client.
    void PlaceFrameAtTop(int w, int h);
    // The MDI client's width and height, and the y below this view's frame
    // once PlaceFrameAtTop has given the frame the top `share` of the
    // client's height: the sub-views go under it.
    struct TSubViewArea {
        int Width;
        int Height;
        int Top;
    };
    TSubViewArea PlaceFrameOverTop(double share);
    // Minimises every other window of the MDI client.
    void MinimiseOthers();
    // Moves a sub-view's frame behind this frame, shown and not activated.
    void PlaceBehind(OWL::TView* view, int x, int y, int w, int h);
    // Places a sub-view at its saved rectangle (also given in `placed`);
    // false when none is saved.
    bool PlaceFromLayout(OWL::TView* view, const char* name, OWL::TRect* placed = nullptr);
    void MinimiseIfOpen(OWL::TView* view);
    // Gives `frame` (when there is one) a rectangle of the layout, which
    // holds the width and height in right and bottom.
    static void MoveFrame(OWL::TWindow* frame, HWND after, const OWL::TRect& r, UINT flags);
    // Every view of `doc` comes back from its icon, is shown and brought up.
    static void RestoreViewsOf(OWL::TDocument* doc);
    // Opens `view` from the template of `key` on `doc` unless it is open,
    // restores it and gives its frame the rectangle (x, y, w, h).
    void TileView(OWL::TView*& view, const char* key, OWL::TDocument& doc, int x, int y, int w,
                  int h);

    // ---- Tiling the analysis views.
    // Sends `message` to every window of the MDI client, with this window
    // as the sender and the root document of `analysis`, so that the other
    // views of the same examination tile theirs (none without `analysis`).
    void AskOthersToTile(UINT message, OWL::TDocument* analysis);
    // Whether a tiling request (sender window, root document) is for the
    // views of `analysis`: not from this window itself, and from the same
    // examination (any, without a root).
    bool TilesFor(WPARAM sender, LPARAM root, OWL::TDocument* analysis) const;

    // ---- The screen layout.
    bool HasSavedLayout() const;
    // Saves this view's frame as the layout's "Sweep", after forgetting the
    // saved layout; false when there is no layout or no frame to save.
    bool SaveSweepFrame();
    // Saves a sub-view's frame under `name` (an empty place when closed).
    void SaveViewFrame(OWL::TView* view, const char* name);

    // The x of a frame on the displayed page.
    int XOfFrame(unsigned frame);
    // Masks a rejected cycle's marks from x = `left` to its end, between
    // the graph's origin and `top`.
    void MaskIfRejected(OWL::TDC& dc, const TCycle& cycle, int left, int top);

    TScreenLayout* Layout = nullptr;
    std::string LayoutsSubKey;
    unsigned FirstSample = 0;
    unsigned SampleSpan = 0;
    int FirstCycle = 0;
    int LastCycle = 0;
    bool CanScrollRight = false;
    bool CanScrollLeft = false;

private:
    // Takes the page of cycles `first` to `last`; false without a trace or
    // with an empty cycle at either end.
    bool TakePage(int first, int last, const TCycle& firstCycle, const TCycle& lastCycle,
                  const RawDataFile* trace);
    // Shows the paging buttons for a page out of `count` cycles.
    void ShowPaging(int count);
};

template <class TAnalysis>
void TCycleSweepView::ShowCyclePage(TAnalysis& analysis, int first, const RawDataFile* trace) {
    const int count = analysis.NumberOfCycles();
    first = std::clamp(first, 1, std::max(1, count));
    const int last = std::min(first + std::max(0, analysis.MaxCycles()), count);
    const TCycle firstCycle = analysis.GetCycle(static_cast<short>(first));
    if (!TakePage(first, last, firstCycle, analysis.GetCycle(static_cast<short>(last)), trace)) {
        return;
    }
    analysis.CurrentCycle(firstCycle);
    ShowPaging(count);
}
