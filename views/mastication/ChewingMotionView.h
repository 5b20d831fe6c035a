#pragma once

// TChewingMotionView: the window that shows the chewing motion graph of a
// mastication analysis. The user replays the chewing in real time or in
// slow motion (F6, the Options menu), picks the range of cycles, switches
// to speech mode (the whole recording in one pass), changes the scale
// factor (two arrow buttons and a dialog) and the axis unit, switches
// clipping, the grid and the anteroposterior orientation, and clicks a
// panel to read the values under the mouse in a tag.
//
// A replay is started by a redraw request and performed by the paint that
// follows: the paint draws what is due and a timer draws the rest into the
// window's picture, so the program goes on answering while it runs.
// Escape, any change of the view and closing it end a replay at once.
//
// Drawing goes to a DC with the origin at the lower left and y up; mouse
// points are client coordinates with y down.

#include "docview/PacedDrawing.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/DocView.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <string>

class TBitmapButton;
class TChewingMotionGraph;
class TMasticationDocument;
class TTagWindow;

namespace OWL {
class TDC;
class TCommandEnabler;
class TEdit;
class TStatic;
} // namespace OWL

// What the cycle range dialog exchanges with its controls: the two cycle
// numbers as text (any number of digits), the explanatory line, and the
// number of cycles, which bounds the range.
struct TCycleRangeTransfer {
    std::string StartText;
    std::string EndText;
    std::string RangeText;
    int MaxCycle = 0;
};

// "Select Chewing Cycle Range": the first and last cycle of the replay. It
// closes on OK only when 1 <= start <= end <= the number of cycles.
class CLY_EXPORT TCycleRangeDialog : public OWL::TDialog {
public:
    static constexpr int kResourceId = 4093;
    static constexpr int kStartEdit = 4094;
    static constexpr int kEndEdit = 4095;
    static constexpr int kRangeStatic = 4096;

    TCycleRangeDialog(OWL::TWindow* parent, OWL::TResId resId, TCycleRangeTransfer* transfer);

    void SetupWindow() override;
    bool CanClose() override;

    // Whether two texts make a range of 1 <= start <= end <= maxCycle.
    static bool IsValidRange(const std::string& start, const std::string& end, int maxCycle);

protected:
    void TransferToControls();
    void TransferFromControls();

    TCycleRangeTransfer* Transfer;
    OWL::TEdit* StartEdit;
    OWL::TEdit* EndEdit;
    OWL::TStatic* RangeStatic;
};

class CLY_EXPORT TChewingMotionView : public OWL::TWindowView {
public:
    TChewingMotionView(TMasticationDocument& doc, OWL::TWindow* parent = nullptr);
    ~TChewingMotionView() override;

    static const OWL::TResponseTable<TChewingMotionView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // "Chewing Motion" (the main program's string 1097).
    static const char* StaticName();
    const char* GetViewName() override;
    bool CanClose() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    // Builds the graph when there is none and draws it (a replay when one
    // was asked for).
    void Show(OWL::TDC& dc);
    // A tag with the values under a client point of a panel.
    void ShowMouseMeasurements(const OWL::TPoint& point);
    void EndMeasurement();
    void GetGridSetting();
    void SaveGridSetting();

    // The text of the measurement tag for a client point; empty when no
    // panel holds it.
    std::string MeasurementText(const OWL::TPoint& point) const;

    // ---- Events.
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvLButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;
    bool EvEraseBkgnd(HDC dc) override;
    LRESULT EvCopyView(WPARAM width, LPARAM height);
    bool VnViewClosed(LPARAM item);

    // ---- Commands.
    void CmRedraw();
    void CmCopy();
    void CmSaveAsImage();
    void CmScaleUp();
    void CmScaleDown();
    void CmInvertAP();
    void CmScale();
    void CmUnits();
    void CmCycles();
    void CmSpeech();
    void CmSlowMotion();
    void CmClipping();
    void CmGrid();
    void CeGrid(OWL::TCommandEnabler& ce);
    void CeGraph(OWL::TCommandEnabler& ce);
    void CeInvertAP(OWL::TCommandEnabler& ce);
    void CeSlowMotion(OWL::TCommandEnabler& ce);
    void CeCycles(OWL::TCommandEnabler& ce);
    void CeSpeech(OWL::TCommandEnabler& ce);
    void CeClipping(OWL::TCommandEnabler& ce);

    TChewingMotionGraph* GetGraph() const { return Graph; }
    bool IsReplaying() const { return Replay.IsRunning(); }
    double GetScaleFactor() const { return ScaleFactor; }
    int GetUnits() const { return Units; }
    int GetRedrawMode() const { return RedrawMode; }
    int GetFirstCycle() const { return FirstCycle; }
    int GetLastCycle() const { return LastCycle; }
    bool IsSpeechMode() const { return SpeechMode; }
    bool IsClipping() const { return Clipping; }
    bool IsGridShown() const { return ShowGrid; }
    TTagWindow* GetTag() const { return Tag; }

protected:
    void SetupWindow() override;
    // Ends a running replay: the trails fade where it stands and the next
    // paint is immediate.
    void EndReplay();
    // The graph goes; the next paint builds a new one.
    void DropGraph();
    // After a paint or a replay: the next paint is immediate.
    void ImmediateNextPaint();
    void NewScaleFactor(double scaleFactor);
    void PlaceScaleButtons();

    TMasticationDocument* Doc;
    TChewingMotionGraph* Graph = nullptr;
    OWL::TRect ClientRect;
    double ScaleFactor = 2.0;
    int Units = 5;
    int RedrawMode = 0;
    int FirstCycle = 1;
    int LastCycle = 1;
    bool SpeechMode = false;
    bool Clipping = false;
    bool ShowGrid = true;
    TBitmapButton* ScaleUpButton = nullptr;
    TBitmapButton* ScaleDownButton = nullptr;
    OWL::TPoint TagAnchor{0, 0};
    TTagWindow* Tag = nullptr;
    // The replay in progress, drawn from the timer.
    TPacedDrawing Replay;
};
