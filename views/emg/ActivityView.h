#pragma once

// The activity picture as a view of an EMG summary: TActivityView ("EMG
// Activity") and TAverageActivityView ("Average EMG Activity"). The views
// read nothing from the summary: the EMG sweep view opens them by key and
// feeds their picture with levels. Their menu moves the indicators, picks
// the muscle pairs, edits the thresholds and switches to the resting
// thresholds.

#include "platform/owl/DocView.h"
#include "shared/Export.h"
#include "views/emg/ActivityWindow.h"

class TEMGSummaryDocument;

class CLY_EXPORT TActivityView : public OWL::TView, public TActivityWindow {
public:
    TActivityView(TEMGSummaryDocument& document, OWL::TWindow* parent = nullptr);
    ~TActivityView() override;

    static const OWL::TResponseTable<TActivityView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName();
    // "EMG Activity".
    const char* GetViewName() override;
    OWL::TWindow* GetWindow() override { return this; }
    bool SetDocTitle(const char*, int) override { return false; }
    bool CanClose() override { return TActivityWindow::CanClose(); }

    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    bool VnDataChanged(LPARAM);
    bool VnIsWindow(LPARAM hwnd);
    void CmSaveAsImage();
    void CmResting();
    void CeResting(OWL::TCommandEnabler& ce);
    LRESULT EvCopyView(WPARAM width, LPARAM height);
};

class CLY_EXPORT TAverageActivityView : public TActivityView {
public:
    TAverageActivityView(TEMGSummaryDocument& document, OWL::TWindow* parent = nullptr);

    static const char* StaticName();
    // "Average EMG Activity".
    const char* GetViewName() override;
};
