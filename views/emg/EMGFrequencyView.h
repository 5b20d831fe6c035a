#pragma once

// TEMGFrequencyView: the magnitude spectra of two EMG channels of one
// marked window side by side, the first channel in the left half, the
// second in the right, on one vertical scale (the larger peak of the two
// within the range shown), each with its median frequency. The spectra
// are handed over once by the sweep view (SetFFTData). The Expand Range
// command switches the summary's spectrum range between 500 Hz and half
// the sample rate, which also re-measures the summary's windows.

#include "platform/owl/DocView.h"
#include "shared/Export.h"

#include <memory>
#include <string>

class FFT_Results;
class TEMGSummaryDocument;
class TFFTGraph;

class CLY_EXPORT TEMGFrequencyView : public OWL::TWindowView {
public:
    TEMGFrequencyView(TEMGSummaryDocument& doc, OWL::TWindow* parent = nullptr);
    ~TEMGFrequencyView() override;

    static const OWL::TResponseTable<TEMGFrequencyView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    static const char* StaticName();
    // "EMG Frequency Spectra".
    const char* GetViewName() override;

    // The two channels with their labels and spectra; the view takes the
    // spectra over. Nothing is repainted here.
    void SetFFTData(int firstChannel, const char* firstLabel, FFT_Results* firstSpectrum,
                    int secondChannel, const char* secondLabel, FFT_Results* secondSpectrum);

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
    // Both spectra on a DC prepared by SetupDC; used for copying too.
    virtual void Show(OWL::TDC& dc);

    bool VnUpdate(LPARAM);
    void EvSize(UINT sizeType, const OWL::TSize& size) override;
    bool EvEraseBkgnd(HDC dc) override;
    LRESULT EvCopyView(WPARAM width, LPARAM height);
    void CmCopy();
    void CeCopy(OWL::TCommandEnabler& ce);
    void CmSaveAsImage();
    void CmExpandRange();
    void CeExpandRange(OWL::TCommandEnabler& ce);

    // What the view shows, for the callers that find it by name.
    int GetFirstChannel() const { return FirstChannel; }
    int GetSecondChannel() const { return SecondChannel; }
    const TFFTGraph* GetLeftGraph() const { return LeftGraph.get(); }
    const TFFTGraph* GetRightGraph() const { return RightGraph.get(); }
    // The median frequencies (Hz) and the number of bins the last Show
    // drew (0 before any).
    int GetFirstMedian() const { return FirstMedian; }
    int GetSecondMedian() const { return SecondMedian; }
    int GetBinsShown() const { return BinsShown; }

private:
    void DropGraphs();

    TEMGSummaryDocument& Summary;
    int FirstChannel = 0;
    int SecondChannel = 0;
    std::string FirstLabel;
    std::string SecondLabel;
    std::unique_ptr<FFT_Results> FirstSpectrum;
    std::unique_ptr<FFT_Results> SecondSpectrum;
    std::unique_ptr<TFFTGraph> LeftGraph;
    std::unique_ptr<TFFTGraph> RightGraph;
    OWL::TRect LastClientRect;
    int FirstMedian = 0;
    int SecondMedian = 0;
    int BinsShown = 0;
};
