#pragma once

// TEMGLevelView: the activity of every EMG channel of a recording as level
// bars (TEMGIndicator), two per row: the mean rectified deviation of each
// channel from its average over a 400 ms window around the current sample,
// in microvolts. Channel numbers 4 to 11 qualify, except 8 and 11 of a
// vibration recording (they carry joint sounds there). Derived views and
// the live EMG display move the window with UpdateDisplay.
//
// Coordinates are client pixels with y downward (the DC is not remapped).

#include "platform/owl/DocView.h"
#include "platform/win/WinGdiTypes.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <memory>
#include <string>

class RawDataFile;
class TDataDocument;
class TEMGIndicator;

// Whether channel `number` shows a level bar: the EMG channels 4 to 11, but
// not 8 and 11 when they carry the joint sounds of a vibration recording.
CLY_EXPORT bool ShowsLevelBar(int number, bool vibration);

class CLY_EXPORT TEMGLevelView : public OWL::TWindowView {
public:
    static constexpr int MaxIndicators = 16;

    TEMGLevelView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TEMGLevelView() override;

    static const OWL::TResponseTable<TEMGLevelView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // String 5090 "Muscle Levels" of the application.
    static const char* StaticName();
    const char* GetViewName() override;
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    bool EvEraseBkgnd(HDC dc) override;

    // ---- Own virtual operations, in slot order.
    // One bar per qualifying channel, laid out in the client area; the full
    // scale from the vertical display scale of the channels.
    virtual void CreateIndicators();
    // Shows the levels of the window around `sample` (on a client DC of its
    // own when dc is null).
    virtual void UpdateDisplay(unsigned sample, OWL::TDC* dc);

    // ---- Handlers.
    // The labels, then the levels ("%5.0f"), tab-separated, as text on the
    // clipboard.
    void CmCopy();
    void CmCopyEnable(OWL::TCommandEnabler& ce);
    void CmSaveAsImage();
    LRESULT EvCopyView(WPARAM wParam, LPARAM lParam);
    bool VnUpdate(LPARAM item);
    bool VnScaleChanged(LPARAM item);

    int NumberOfIndicators() const { return IndicatorCount; }
    const TEMGIndicator* GetIndicator(int i) const;
    float GetLevel(int i) const { return i >= 0 && i < IndicatorCount ? Levels[i] : 0.0f; }
    float GetFullScale() const { return FullScale; }
    unsigned GetCurrentSample() const { return CurrentSample; }
    int GetWindowFrames() const { return WindowFrames; }
    // The clipboard text of CmCopy.
    std::string LevelsText() const;

protected:
    // Loads the library's accelerator table 314 (Ctrl+C copies).
    void SetupWindow() override;
    // The recording now attached to the document (null when none).
    RawDataFile* CurrentRecording();
    // Adds each indicator's |sample - baseline| over frames [first, end)
    // into `sums`.
    void SumDeviations(RawDataFile& recording, unsigned first, unsigned end, double* sums);

    TDataDocument* Document;
    RawDataFile* Recording;
    int IndicatorCount = 0;
    int WindowFrames = 0;
    int FontHeight;
    float LevelFactor = 1600.0f;
    float FullScale = 200.0f;
    float Levels[MaxIndicators] = {};
    unsigned CurrentSample = 0;
    int ChannelNumbers[MaxIndicators] = {};
    int ChannelOrders[MaxIndicators] = {};
    int Baselines[MaxIndicators] = {};
    std::unique_ptr<TEMGIndicator> Indicators[MaxIndicators];
};
