#pragma once

// TZoomView: the magnified part of a recording under the zoom cursor of a
// sweep view. The sweep view opens it through the document manager (key
// "ZOOM") and sends it message 0x8001 with the window to show whenever its
// cursor moves. The zoom view adds a measuring cursor (XOR line) that the
// mouse and the arrow keys move, a time reference set with a right click or
// F2 with a millisecond readout of the span between reference and cursor,
// and a 4X horizontal magnification of the window's central quarter. The
// zoom views of the EMG, joint-vibration and mastication libraries derive
// from it.

#include "docview/SweepView.h"
#include "shared/Export.h"

#include <string>

class CLY_EXPORT TZoomView : public TSweepView {
public:
    TZoomView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TZoomView() override;

    static const OWL::TResponseTable<TZoomView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The view name: string 1086 "Zoomed View" of the application.
    static const char* StaticName();
    const char* GetViewName() override;
    // Saves the grid setting; the zoom view never asks the document.
    bool CanClose() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;
    void EvLButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    bool EvEraseBkgnd(HDC dc) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;

    void StartDrag() override;
    void EndDrag() override;
    // Moves the measuring cursor to x (kept inside the graph).
    void MoveCursor(unsigned x) override;
    void Draw_Cursor(OWL::TDC& dc) override;
    void Show(OWL::TDC& dc) override;

    // Hands the shown window to the graph (its central quarter under 4X).
    virtual void SetDataLimits();

    // Message 0x8001: lParam points at the first sample and the width.
    LRESULT EvMoveZoom(WPARAM wParam, LPARAM lParam);
    void CmHorizontalScale();
    // Sets the time reference at the measuring cursor (command 340, F2).
    void CmStartTime();
    bool VnViewGroup(LPARAM group);
    void CmHorizontalScaleEnable(OWL::TCommandEnabler& ce);
    void EvZoomEnable(OWL::TCommandEnabler& ce);

protected:
    // Moves the cursor line to window position `position`, drawing it
    // anew while a drag's DC is open (only remembering it otherwise).
    void PlaceCursor(int position);
    // Moves the cursor `step` pixels (the arrow keys).
    void NudgeCursor(int step);
    // The time readout beside the reference line (and, on paper, an arrow
    // over the measured span).
    void DrawReadout(OWL::TDC& dc);
    // The logical x of the graph's centre.
    int CentreX() const;
    // The readout's text: the time between the reference and the cursor.
    std::string ReadoutText();

    unsigned ShownFirstSample = 0;
    unsigned ShownWidth = 0;
    int CursorX = 0;
    bool Horizontal4X = false;
    bool ReadoutOn = false;
    bool CursorDrawn = false;
    unsigned ReferenceSample = 0;
    unsigned RequestedFirstSample = 0;
    unsigned RequestedWidth = 0;

private:
    friend class TSweepView;
    // The sweep view that opened this zoom view and owns it.
    TSweepView* SweepOwner = nullptr;
};
