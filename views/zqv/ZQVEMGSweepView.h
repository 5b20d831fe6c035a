#pragma once

// TZQV_EMGSweepView: the "EMG Averaged View" of a recording. A sweep of the
// eight EMG channels (4 to 11) that shows by default the rectified,
// moving-average filtered EMG of the recording (the recording's shared
// TZQVAverageDocument) and writes under each channel the filtered amplitude
// at regular points and, in bold, the mean amplitude of each stretch
// between two pauses. A command switches to the raw EMG; Zoom hands over to
// the combined EMG and jaw-tracking view ("MULTI") or, for recordings
// without jaw tracking, to the plain EMG sweep ("EMGSWP").
//
// The multi-sweep view derives from it.

#include "shared/Export.h"
#include "views/emg/EMGSweepView.h"

#include <string>
#include <vector>

class TZQVAverageDocument;

class CLY_EXPORT TZQV_EMGSweepView : public TEMGSweepView {
public:
    TZQV_EMGSweepView(TDataDocument& doc, OWL::TWindow* parent = nullptr);
    ~TZQV_EMGSweepView() override;

    static const OWL::TResponseTable<TZQV_EMGSweepView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // String 1275 of the application ("EMG Averaged View").
    static const char* StaticName();
    const char* GetViewName() override;
    // Stores the grid setting, then asks the data document.
    bool CanClose() override;
    // Draws the graph, the point values and the stretch means.
    void Show(OWL::TDC& dc) override;

    // ---- Messages, commands and notifications.
    void EvZoom();
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void CmSaveImage();
    LRESULT EvCopyView(WPARAM wParam, LPARAM lParam);
    void CmFilterWidth();
    void CmAveraged();
    void CmAveragedEnable(OWL::TCommandEnabler& ce);
    bool VnScaleChanged(LPARAM scale);
    bool VnSwitchView(LPARAM kind);

    // The filter width dialog's result: the text typed (decimal, leading
    // digits) becomes the shared average document's filter width.
    void ApplyFilterWidth(const char* text);

    // The mean of channel `number`'s averaged values at the points in
    // [from, to); 0.0 when none lies there.
    double AverageBetween(int number, unsigned from, unsigned to) const;

    // The number of point labels drawn per channel and the step between
    // them in averaged points, for the shared average document.
    struct TLabelSpacing {
        unsigned Count = 0;
        double Step = 1.0;
    };
    TLabelSpacing LabelSpacing() const;

    // A text written under a channel: its reference point in the view's
    // logical units (left end of a point value, centre of a stretch mean),
    // the text, and whether it is a stretch mean (bold).
    struct TValueLabel {
        int X = 0;
        int Y = 0;
        std::string Text;
        bool Bold = false;
    };
    // The point values of channel `number`, then the mean of each stretch
    // between pauses; none when the graph does not show the channel.
    std::vector<TValueLabel> ChannelLabels(int number);

    TZQVAverageDocument* GetAverageDocument() const { return AverageDoc; }
    TSweepGraph* GetGraph() const { return Graph; }

protected:
    // Builds the graph for the view's rectangle: the averaged or the raw
    // recording, with the multiplier chosen by the first EMG channel's
    // magnification.
    void CreateGraph();
    // Drops the graph and repaints.
    void DropGraph();
    // Every ZQV view of the recording drops its graph and repaints (they
    // share the filtered copy and its display choice).
    void RedrawRecordingViews();
    // The multiplier of the graph: Multiplier, times 4 when the first EMG
    // channel's magnification is above 5 (Multiplier alone without an EMG
    // channel).
    double GraphMultiplier() const;
    void DrawLabels(OWL::TDC& dc);
    // The recording's sample count (the filtered copy's when it has no
    // source).
    unsigned RecordingLength() const;

    // The vertical multiplier of the graph is the sweep view's Multiplier,
    // 8.0 from the constructor.
    // The recording's shared average document; owned by the data document.
    TZQVAverageDocument* AverageDoc = nullptr;
};
