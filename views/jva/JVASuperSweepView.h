#pragma once

// TJVASuperSweepView: every marked vibration window of a JVA summary drawn
// over one time axis (each starting at the left edge), each in its marker's
// colour, so that the vibrations can be compared by shape. The time axis is
// that of a window of the first marker's length (256 samples without one).

#include "docview/SweepView.h"
#include "shared/Export.h"

class TJVASummaryDocument;

class CLY_EXPORT TJVASuperSweepView : public TSweepView {
public:
    TJVASuperSweepView(TJVASummaryDocument& summary, OWL::TWindow* parent = nullptr);
    ~TJVASuperSweepView() override;

    static const OWL::TResponseTable<TJVASuperSweepView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // String 1095 of the application ("Superimposed Vibrations").
    static const char* StaticName();
    const char* GetViewName() override;
    void Show(OWL::TDC& dc) override;
    // The view marks nothing itself.
    void MarkWindow() override {}
    void UnMarkWindow() override {}
    void UnMarkAll() override {}
    int NumberOfMarkers() override { return 0; }

    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    // Markers changed (101) or the summary reverted: drawn again.
    bool VnMarkersChanged(LPARAM item);
    bool VnRevertSummary(LPARAM clear);
    bool VnCommitSummary(LPARAM force);
    LRESULT EvCopySuperView(WPARAM wParam, LPARAM lParam);
    void CmSaveSuperAsImage();
    void CmZoomEnable(OWL::TCommandEnabler& ce);

    TJVASummaryDocument* GetSummary() const { return Summary; }
    TSweepGraph* GetGraph() const { return Graph; }

private:
    TJVASummaryDocument* Summary;
};
