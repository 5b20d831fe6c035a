#pragma once

// TChewingCycleView: the average chewing cycle of every analysed muscle of
// an EMG mastication analysis, drawn by a TACCGraph. The user clicks or
// drags a line cursor along the time axis; the view shows the cursor time
// and every muscle's value there, and tells the views of the recording the
// cursor time (view notification 114 with the address of a double in ms),
// so that the chewing-pattern sweep follows it; it follows that view's
// cursor time the same way. Commands copy the picture, the muscle labels,
// one muscle's mean or SD curve, or (notification 115, from either view)
// the values at the cursor; others change the vertical scale and ask the
// owning views to tile the pattern and cycle views (message 0x8022).
//
// The view belongs to the analysis's parent document, the RMS trace. Its
// graph is built at the first paint and rebuilt after a size or scale
// change. Drawing goes to a DC prepared by SetupDC (origin bottom left,
// y up); mouse x positions are client pixels in both systems.

#include "docview/SweepView.h"
#include "shared/Export.h"

#include <string>

class TACCGraph;
class TEMGMasticationDocument;

class CLY_EXPORT TChewingCycleView : public TSweepView {
public:
    TChewingCycleView(TEMGMasticationDocument& doc, OWL::TWindow* parent = nullptr);
    ~TChewingCycleView() override;

    static const OWL::TResponseTable<TChewingCycleView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // "Average Chewing Cycle" (string 1200 of the main program).
    static const char* StaticName();
    const char* GetViewName() override;

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void Show(OWL::TDC& dc) override;
    // No marked windows here.
    void MarkWindow() override {}
    void UnMarkWindow() override {}
    void UnMarkAll() override {}
    int NumberOfMarkers() override { return 0; }

    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;

    bool VnCycleChanged(LPARAM item);
    bool VnDataChanged(LPARAM item);
    bool VnScaleChanged(LPARAM item);
    bool VnCursorTime(LPARAM item);
    bool VnCopyValues(LPARAM item);
    void CmCopyLabels();
    void CmCopyData(UINT id);
    void CmVerticalScale(UINT id);
    void CeVerticalScale(OWL::TCommandEnabler& ce);
    void CeCopyPicture(OWL::TCommandEnabler& ce);
    void CmCopyACP();
    void CeCopyACP(OWL::TCommandEnabler& ce);
    void TileViews();

    // Whether `factor` is the display scale of the first muscle's channel.
    bool IsCurrentScale(double factor) const;
    // The cursor from the mouse at x: its time, readouts and notification.
    void SetCursorTime(int x);
    double GetCursorTime() const { return CursorTime; }
    double GetCycleTime() const { return CycleTime; }
    TACCGraph* GetACCGraph() const { return CycleGraph; }
    bool HasCursor() const { return ZoomCursor != nullptr; }
    int CursorX() const;
    OWL::TRect GetTimeLabelBox() const { return TimeBox; }

    // The clipboard texts of the copy commands; empty when there is
    // nothing to copy (no muscles, no average, no cursor).
    std::string LabelsText() const;
    std::string CurveText(UINT id) const;
    std::string CursorValuesText() const;

private:
    void CreateCursor(int x);
    void ShowCursorTime(int x, int value);
    void ForgetGraph();
    // The root of the analysis's document tree: the recording document.
    OWL::TDocument* RootDocument() const;
    // Units of the time axis: from the graph's left edge to the client's right.
    int AxisWidth() const;
    // Puts one line of text on the clipboard (nothing for an empty text,
    // which leaves the clipboard as it was).
    void CopyText(const std::string& text);

    TEMGMasticationDocument* Doc;
    TDataDocument* RMSDoc;
    TACCGraph* CycleGraph = nullptr;
    OWL::TRect TimeBox{0, 0, 0, 0};
    double CursorTime = -1.0;
    double CycleTime = 0.0;
};
