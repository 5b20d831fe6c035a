#pragma once

// TXYDualView: two jaw-tracking recordings laid over each other in one X-Y
// display. The view's own document is drawn as in the X-Y view; a second
// recording, which the main window lets the user pick when the view's
// window is made (message 0x8014, answered with 0x8015), is drawn
// underneath it in a second set of colours. Everything else (keys, mouse,
// menu, other commands) is the X-Y view's and acts on the first graph.

#include "shared/Export.h"
#include "views/egn/XYView.h"

class CLY_EXPORT TXYDualView : public TXYView {
public:
    // The colours of the second recording, indexed like the display colour
    // table; shared by every dual view.
    static OWL::TColor SecondRecordingColors[27];

    TXYDualView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TXYDualView() override;

    static const OWL::TResponseTable<TXYDualView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The main program's string 1034 ("Dual X-Y View").
    static const char* StaticName();
    const char* GetViewName() override;
    bool CanClose() override;
    void Show(OWL::TDC& dc) override;

    // 0x8015: lParam the second recording's document (the view owns it), or
    // 0 when none was chosen (the view closes itself).
    LRESULT EvSecondDocument(WPARAM wParam, LPARAM lParam);
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    bool VnDataChanged(LPARAM item);
    bool VnScaleChanged(LPARAM item);
    void CmCopy();
    void CmEnableCopy(OWL::TCommandEnabler& ce);
    void CmSaveAsImage();

    TXYGraph* GetSecondGraph() const { return SecondGraph; }
    TDataDocument* GetSecondDocument() const { return SecondDocument; }

protected:
    void SetupWindow() override;
    void DropGraphs();

    TXYGraph* SecondGraph = nullptr;
    TDataDocument* SecondDocument = nullptr;

private:
    bool HorizontalSetting;
    bool VelocitySetting;
};
