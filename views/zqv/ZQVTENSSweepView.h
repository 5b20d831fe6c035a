#pragma once

// TZQV_TENS_SweepView: the "TENS Sweep View" of a recording: a sweep whose
// graph is the EMG library's TENS sweep graph (jaw channels as traces, EMG
// as level bars), which can be given a jaw-tracker zero point. It has no
// markers and no vertical scale choice.

#include "docview/SweepView.h"
#include "shared/Export.h"

class TTENSSweepGraph;

class CLY_EXPORT TZQV_TENS_SweepView : public TSweepView {
public:
    TZQV_TENS_SweepView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TZQV_TENS_SweepView() override;

    static const OWL::TResponseTable<TZQV_TENS_SweepView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // String 1276 of the application ("TENS Sweep View").
    static const char* StaticName();
    const char* GetViewName() override;
    bool CanClose() override;
    void Show(OWL::TDC& dc) override;

    // Nothing is marked in this view.
    void MarkWindow() override {}
    void UnMarkWindow() override {}
    void UnMarkAll() override {}
    int NumberOfMarkers() override { return 0; }

    // Passes the jaw tracker's zero values to the graph; nothing without one.
    void ZeroPoint(unsigned short vertical, unsigned short ap, unsigned short lateral);

    // ---- Messages, commands and notifications.
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void CmSaveImage();
    LRESULT EvCopyView(WPARAM wParam, LPARAM lParam);
    void CmFilterWidth() {}
    void CmVerticalScaleEnable(OWL::TCommandEnabler& ce);
    bool VnScaleChanged(LPARAM scale);

    TTENSSweepGraph* GetTENSGraph() const;

protected:
    // The TENS graph over the data document's recording, when there is none.
    void CreateTENSGraph();

    TDataDocument* DataDoc;
};
