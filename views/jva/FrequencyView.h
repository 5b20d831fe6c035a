#pragma once

// TFrequencyView: the spectra of the marked vibrations of a joint-vibration
// summary, one graph per joint side by side (the right joint on the left
// while the summary's sides are reversed). Each graph shows, with two or
// more vibrations marked, the joint's average spectrum shaded on the axis
// scale and outlined, and the spectrum of every marked vibration in its
// marker's colour; the outline and the vibration lines share one scale on
// which the tallest vibration peak reaches the top. The document computes
// the spectra; this view only scales and draws them. Expand Range switches
// the summary's upper frequency between 500 Hz and half the sample rate
// and has the summary measure its vibrations again for the new range.

#include "platform/owl/DocView.h"
#include "shared/Export.h"

#include <memory>

class TFFTGraph;
class TJVASummaryDocument;

class CLY_EXPORT TFrequencyView : public OWL::TWindowView {
public:
    TFrequencyView(TJVASummaryDocument& doc, OWL::TWindow* parent = nullptr);
    ~TFrequencyView() override;

    static const OWL::TResponseTable<TFrequencyView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName();
    // "Frequency Spectra".
    const char* GetViewName() override;

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    // Both graphs on a DC prepared by SetupDC; used for copying too.
    virtual void Show(OWL::TDC& dc);

    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    bool EvEraseBkgnd(HDC dc) override;
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    LRESULT EvCopyView(WPARAM width, LPARAM height);
    bool VnUpdate(LPARAM);
    bool VnCommit(LPARAM);
    bool VnRevert(LPARAM);

    void CmCopy();
    void CeCopy(OWL::TCommandEnabler& ce);
    void CmSaveAsImage();
    void CmExpandRange();
    void CeExpandRange(OWL::TCommandEnabler& ce);
    void CmFrequencyMeans();
    void CeFrequencyMeans(OWL::TCommandEnabler& ce);

    // What the last Show drew: the graphs (null before the first paint and
    // after every reset), the upper frequency of the axis (Hz), the
    // vertical full scale of the axis (percent), the scale shared by the
    // lines and the number of spectrum values drawn.
    const TFFTGraph* GetLeftGraph() const { return LeftGraph.get(); }
    const TFFTGraph* GetRightGraph() const { return RightGraph.get(); }
    float GetFrequencyRange() const { return FrequencyRange; }
    double GetVerticalFullScale() const { return VerticalFullScale; }
    double GetCommonScale() const { return CommonScale; }
    int GetValuesDrawn() const { return ValuesDrawn; }

private:
    // Deletes both graphs; the next paint builds them again.
    void ResetGraphs();

    TJVASummaryDocument* Summary;
    std::unique_ptr<TFFTGraph> LeftGraph;
    std::unique_ptr<TFFTGraph> RightGraph;
    OWL::TRect ClientRect;
    float FrequencyRange = 500.0f;
    double VerticalFullScale = 100.0;
    double CommonScale = 1.0;
    int ValuesDrawn = 0;
};
