#pragma once

// TCycleTimeSweepView: what the two sweeps over one average chewing cycle
// share, the pattern sweep of the jaw-tracking analysis
// (TChewingPatternSweepView) and the chewing cycle view of the EMG analysis
// (TChewingCycleView). Their time axis runs from the graph's left edge to
// the client's right over the analysis's mean cycle time. The user clicks
// or drags a line cursor along it; the view tells the whole document tree
// of the examination the cursor time (view notification 114 with the
// address of a double in ms) and follows the time another such view tells.
// F4 and the tile command ask the examination's views to tile.

#include "docview/SweepView.h"
#include "shared/Export.h"

class CLY_EXPORT TCycleTimeSweepView : public TSweepView {
public:
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;

    // Asks every window of the MDI client to tile the views of this
    // examination (message 0x8022 with this window and the root document).
    void TileViews();

    // The cursor from the mouse at x: its time, readouts and notification.
    void SetCursorTime(int x);
    // Notification 114: moves the cursor to the time another view tells
    // (the address of a double in ms), without telling it on.
    bool VnCursorTime(LPARAM item);
    double GetCursorTime() const { return CursorTime; }
    double GetCycleTime() const { return CycleTime; }
    bool HasCursor() const { return ZoomCursor != nullptr; }
    int CursorX() const;
    OWL::TRect GetTimeLabelBox() const { return TimeBox; }

protected:
    // A sweep of `trace` over the average cycle of `analysis` (a document
    // under the trace), its time axis starting at x = `graphLeft`.
    TCycleTimeSweepView(TDataDocument& trace, OWL::TDocument* analysis, OWL::TWindow* parent,
                        int graphLeft);

    // A new line cursor at client x.
    virtual void CreateCursor(int x) = 0;
    // Shows the cursor time and the graph's values there, the cursor at
    // client x.
    virtual void ShowCursorReadouts(int x) = 0;
    // Where a time stands on the time axis of `width` pixels, from its start.
    virtual int CursorOffset(double time, int width) const;
    // Puts the cursor at client x: moved when there is one, else made and
    // drawn (drawn only once the window exists).
    void PlaceCursor(int x);
    // Tells the whole document tree the cursor time.
    void TellCursorTime();
    // The root of the analysis's document tree: the recording document.
    OWL::TDocument* RootDocument() const;
    // Pixels of the time axis: from the graph's left edge to the client's right.
    int AxisWidth() const;

    OWL::TRect TimeBox{0, 0, 0, 0};
    double CursorTime = -1.0;
    double CycleTime = 0.0;

private:
    OWL::TDocument* Analysis;
    int GraphLeft;
};
