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

#include "shared/Export.h"
#include "views/mastication/CycleTimeSweepView.h"

#include <string>

class TACCGraph;
class TEMGMasticationDocument;

class CLY_EXPORT TChewingCycleView : public TCycleTimeSweepView {
public:
    TChewingCycleView(TEMGMasticationDocument& doc, OWL::TWindow* parent = nullptr);
    ~TChewingCycleView() override;

    static const OWL::TResponseTable<TChewingCycleView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // "Average Chewing Cycle" (string 1200 of the main program).
    static const char* StaticName();
    const char* GetViewName() override;

    void Show(OWL::TDC& dc) override;
    // No marked windows here.
    void MarkWindow() override {}
    void UnMarkWindow() override {}
    void UnMarkAll() override {}
    int NumberOfMarkers() override { return 0; }

    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;

    bool VnCycleChanged(LPARAM item);
    bool VnDataChanged(LPARAM item);
    bool VnScaleChanged(LPARAM item);
    bool VnCopyValues(LPARAM item);
    void CmCopyLabels();
    void CmCopyData(UINT id);
    void CmVerticalScale(UINT id);
    void CeVerticalScale(OWL::TCommandEnabler& ce);
    void CeCopyPicture(OWL::TCommandEnabler& ce);
    void CmCopyACP();
    void CeCopyACP(OWL::TCommandEnabler& ce);

    // Whether `factor` is the display scale of the first muscle's channel.
    bool IsCurrentScale(double factor) const;
    TACCGraph* GetACCGraph() const { return CycleGraph; }

    // The clipboard texts of the copy commands; empty when there is
    // nothing to copy (no muscles, no average, no cursor).
    std::string LabelsText() const;
    std::string CurveText(UINT id) const;
    std::string CursorValuesText() const;

private:
    void CreateCursor(int x) override;
    void ShowCursorTime(int x, int value);
    void ShowCursorReadouts(int x) override;
    // A time past the end of the average cycle stands at the right edge.
    int CursorOffset(double time, int width) const override;
    void ForgetGraph();
    // Puts one line of text on the clipboard (nothing for an empty text,
    // which leaves the clipboard as it was).
    void CopyText(const std::string& text);

    TEMGMasticationDocument* Doc;
    TDataDocument* RMSDoc;
    TACCGraph* CycleGraph = nullptr;
};
