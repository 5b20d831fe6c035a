#pragma once

// TRMSZoomView, "EMG RMS Zoomed View": the section of the RMS trace under
// the RMS sweep view's cycle cursor. For every muscle of the EMG analysis
// it measures the section between two measurement cursors: the onset (the
// first sample above the RMS threshold), the offset (searching back from
// the end, the first sample above the offset threshold), the peak, the
// samples closest to half the peak on the rise and on the fall, the area
// under the curve and the times of all these from the section start. It
// marks onset and offset with dotted ticks and the peak with a diamond in
// the muscle's colour, and copies labels or values to the clipboard as one
// tab-separated line.
//
// The cursors are XOR lines dragged with the left button; dropping one
// measures again between them (swapped when the second lies left of the
// first). A new section from the sweep view (message 0x8001) is measured
// whole; the cursor lines keep their window places until the graph is
// rebuilt, which puts them at the measured section's ends.

#include "docview/ZoomView.h"
#include "platform/owl/DocView.h"
#include "platform/win/WinGdiTypes.h"
#include "shared/Export.h"

#include <string>

class TEMG_RMSDocument;
class TEMGMasticationDocument;

class CLY_EXPORT TRMSZoomView : public TZoomView {
public:
    static constexpr int kMaxMuscles = 8;

    // The measures of one muscle over the measured section.
    struct TMeasures {
        unsigned Onset = 0;     // sample index
        unsigned PeakIndex = 0; // sample index of the largest RMS value
        unsigned PeakValue = 0; // that raw RMS value
        unsigned Rise50 = 0;    // sample closest to half the peak before it
        unsigned Fall50 = 0;    // and after it
        unsigned Offset = 0;    // sample index
        int OnsetTime = 0;      // ms from the section start, truncated
        int PeakTime = 0;
        int RiseTime = 0;
        int FallTime = 0;
        int OffsetTime = 0;
        double Area = 0.0; // uV s under the curve from onset to offset
    };

    TRMSZoomView(TEMG_RMSDocument& doc, OWL::TWindow* parent = nullptr);
    ~TRMSZoomView() override;

    static const OWL::TResponseTable<TRMSZoomView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // String 1272 of the application, "EMG RMS Zoomed View".
    static const char* StaticName();
    const char* GetViewName() override;

    // The analysis the view measures with (not owned; null: no measures).
    void SetAnalysis(TEMGMasticationDocument* analysis);
    TEMGMasticationDocument* GetAnalysis() const { return Analysis; }

    // The whole new section becomes the measured one and is measured.
    void SetDataLimits() override;
    // Moves the measurement cursor being dragged to x (kept between the
    // left margin and the client's right edge).
    void MoveCursor(unsigned x) override;
    // A white XOR line at the cursor-position member (black on paper).
    void Draw_Cursor(OWL::TDC& dc) override;
    void Show(OWL::TDC& dc) override;

    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    void EvLButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvLButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvMouseMove(UINT modKeys, const OWL::TPoint& point) override;
    void EvRButtonDown(UINT modKeys, const OWL::TPoint& point) override;
    void EvRButtonUp(UINT modKeys, const OWL::TPoint& point) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;

    // Commands 4213 (labels) and 4212 (values).
    void CmCopy(unsigned command);
    void CmCopyLabels();
    void CmCopyNumerics();
    // The line a copy command puts on the clipboard; empty when there is
    // nothing to copy (no analysis, no muscles, or no measurement yet).
    std::string CopyText(unsigned command) const;

    // The measured section: first sample and the sample after it.
    unsigned GetMeasureStart() const { return MeasureStart; }
    unsigned GetMeasureEnd() const { return MeasureEnd; }
    int FirstCursorX() const { return FirstX; }
    int SecondCursorX() const { return SecondX; }
    bool HasMeasurements() const { return Measured; }
    // The measures of muscle i (all zero beyond the muscles).
    TMeasures Measures(int muscle) const;
    // The section shown: first sample and width.
    unsigned ZoomStart() const { return ShownFirstSample; }
    unsigned ZoomWidth() const { return ShownWidth; }

protected:
    // The analysis when it reads the trace shown; null otherwise.
    TEMGMasticationDocument* CurrentAnalysis() const;
    // Measures every muscle between MeasureStart and MeasureEnd.
    void Measure();
    void ClearMeasurements();
    // Onset and offset ticks and the peak diamonds of the muscles shown.
    void DrawMarkers(OWL::TDC& dc);
    void DrawPeakMarker(OWL::TDC& dc, int x, int y, const OWL::TColor& colour);
    // The window x of a sample of the trace; false when it lies left of the
    // shown section or of the graph's origin.
    bool SampleX(unsigned sample, int& x);

private:
    TEMG_RMSDocument* RMSDoc;
    TEMGMasticationDocument* Analysis = nullptr;
    int FirstX = -1;
    int SecondX = -1;
    unsigned MeasureStart = 0;
    unsigned MeasureEnd = 0;
    bool FirstCursorDragged = false;
    OWL::TPoint LastMousePoint{0, 0};
    bool Measured = false;
    unsigned Onset[kMaxMuscles] = {};
    unsigned PeakIndex[kMaxMuscles] = {};
    unsigned PeakValue[kMaxMuscles] = {};
    unsigned Rise50[kMaxMuscles] = {};
    unsigned Fall50[kMaxMuscles] = {};
    unsigned Offset[kMaxMuscles] = {};
    int OnsetTime[kMaxMuscles] = {};
    int PeakTime[kMaxMuscles] = {};
    int RiseTime[kMaxMuscles] = {};
    int FallTime[kMaxMuscles] = {};
    int OffsetTime[kMaxMuscles] = {};
    double Area[kMaxMuscles] = {};
};
