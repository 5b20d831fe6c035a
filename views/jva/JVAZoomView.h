#pragma once

// TJVAZoomView: the zoomed view of the JVA sweep view. Besides the zoom
// view's measuring cursor it edits the JVA summary's masked areas (stretches
// the vibration search ignores): Mask (F2, right click) sets the start of a
// masked area and, pressed again, its end; Mask To Edge masks from the
// cursor to the nearer edge of the window; Unmask removes the masked area
// at the cursor. It ticks the onsets of the first marked vibration shown.
// For the mirror-image question the sweep view switches it to mirror mode,
// where a TMirrorSweepGraph draws the other joint inverted over the
// originating joint's trace.

#include "docview/ZoomView.h"
#include "shared/Export.h"

class TJVASummaryDocument;
class TMirrorSweepGraph;

class CLY_EXPORT TJVAZoomView : public TZoomView {
public:
    TJVAZoomView(TDataDocument& document, OWL::TWindow* parent = nullptr);
    ~TJVAZoomView() override;

    static const OWL::TResponseTable<TJVAZoomView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // String 1086 of the application ("Zoomed View").
    static const char* StaticName();
    const char* GetViewName() override;
    // The zoom view never keeps the sweep from closing.
    bool CanClose() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void Show(OWL::TDC& dc) override;
    // Moves the measuring cursor to x, kept between the graph's left edge
    // and its right limit.
    void MoveCursor(unsigned x) override;
    // The cursor line and, when the cursor is off the centre, the centre
    // line: white dotted XOR lines over the graph's height.
    void Draw_Cursor(OWL::TDC& dc) override;
    // A zoom view marks nothing itself.
    void MarkWindow() override {}
    void UnMarkWindow() override {}
    void UnMarkAll() override {}
    int NumberOfMarkers() override { return 0; }

    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    // Moves the cursor to the click and runs Mask.
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;

    // The summary whose masks and markers the view shows and edits (not
    // owned; null: none, and the mask commands do nothing).
    void SetSummary(TJVASummaryDocument* summary) { Summary = summary; }
    TJVASummaryDocument* GetSummary() const { return Summary; }

    // Mirror display: `originator` (8 or 11) is drawn as usual, `other`
    // (11 or 8) a second time inverted on the originator's baseline.
    void EnterMirrorMode(int originator, int other);
    void LeaveMirrorMode();
    bool InMirrorMode() const { return MirrorMode; }
    int OriginatorChannel() const { return Originator; }
    int OtherChannel() const { return Other; }
    // Scales both joints' channels so the largest vibration in the zoomed
    // section fills a third of a channel's band (only when it is larger
    // than a quarter of the converter's range).
    void ScaleToVibration();

    // Mask (334 with no start pending, 335 with one), Mask To Edge (337)
    // and Unmask (336).
    void CmMask();
    void CmMaskToEdge();
    void CmUnmask();
    void CmMaskEnable(OWL::TCommandEnabler& ce);
    void CmMaskEndEnable(OWL::TCommandEnabler& ce);
    void CmAlwaysEnable(OWL::TCommandEnabler& ce);
    void CmZoomEnable(OWL::TCommandEnabler& ce);

    bool MaskPending() const { return MaskStartPending; }
    unsigned PendingStart() const { return PendingStartSample; }
    // The zoomed section and the cursor line (client x).
    unsigned SectionStart() const { return ShownFirstSample; }
    unsigned SectionWidth() const { return ShownWidth; }
    int CursorLine() const { return CursorX; }
    // The graph's left edge and right limit (client x).
    int GraphLeft() const;
    int GraphRight() const;
    TSweepGraph* GetGraph() const { return Graph; }

protected:
    void SetupWindow() override;
    // Builds the sweep graph, or the mirror graph in mirror mode.
    void BuildZoomGraph();
    // The onset ticks of the first marked vibration in the section.
    void DrawOnsets(OWL::TDC& dc);
    // The masked areas inside the section.
    void DrawMasks(OWL::TDC& dc);
    // Tells the views of the recording's document that the masks changed.
    void NotifyMasksChanged();

private:
    TJVASummaryDocument* Summary = nullptr;
    bool MaskStartPending = false;
    unsigned PendingStartSample = 0;
    bool MirrorMode = false;
    int Originator = 11;
    int Other = 8;
};
