#pragma once

// TMeanFrequencyView ("Frequency Means"): the two average spectra of a
// joint-vibration summary condensed into a table of mean values over
// fixed frequency intervals, one row per interval and one column per
// joint. The interval width is the user's "FFTAveInterval" setting (50 Hz
// unless changed with "Set Average Interval"). The table copies to the
// clipboard as one tab-separated line of values or of labels.

#include "docview/SummaryPageView.h"
#include "shared/Export.h"

#include <string>
#include <vector>

class FFT_Results;
class TJVASummaryDocument;

// The means of two spectra over frequency intervals. An interval that
// takes no spectrum value has a count of 0 and no mean (0 is kept).
struct TFrequencyMeans {
    std::vector<double> Left;
    std::vector<double> Right;
    std::vector<int> Counts;

    int Count() const { return static_cast<int>(Counts.size()); }
    bool Empty(int k) const { return Counts[static_cast<std::size_t>(k)] == 0; }
};

// Averages spectra that cover 0 Hz to half the sample rate over intervals
// of `interval` Hz: interval i takes the values below index
// floor(b / a * (interval + 1 + i * interval)) that no earlier interval
// took (a the half sample rate, b the spectrum length), never past the
// spectrum's end. Each mean is sum * (a / b) * 1.28 / 13 / count.
CLY_EXPORT TFrequencyMeans ComputeFrequencyMeans(const FFT_Results& left, const FFT_Results& right,
                                                 int sampleRate, int interval);

class CLY_EXPORT TMeanFrequencyView : public TSummaryPageView {
public:
    TMeanFrequencyView(TJVASummaryDocument& document, OWL::TWindow* parent = nullptr);
    ~TMeanFrequencyView() override;

    static const OWL::TResponseTable<TMeanFrequencyView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // "Frequency Means".
    static const char* StaticName();
    const char* GetViewName() override;

    void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

    void CmCopy();
    void CmCopyLabels();
    void CeCopy(OWL::TCommandEnabler& ce);
    // Asks for a new interval (10 to 500 Hz), stores it and recomputes.
    void CmSetInterval();
    bool VnDataChanged(LPARAM);

    // The clipboard lines: every left mean then every right mean
    // ("%6.2f\t"), or their labels ("L50Hz\t" ...), ending in a line feed.
    // An interval without a mean gives an empty field.
    std::string ValuesText() const;
    std::string LabelsText() const;

    // Recomputes the means from the summary's average spectra; keeps the
    // table as it is when either spectrum is missing.
    void Recompute();
    // Takes a new interval width (ignored below 1): stores it, recomputes
    // and repaints.
    void SetInterval(int hertz);

    int GetInterval() const { return Interval; }
    const TFrequencyMeans& GetMeans() const { return Means; }

    // The "FFTAveInterval" setting: 50 when missing, unreadable or below 1.
    static int ReadIntervalSetting();
    static void WriteIntervalSetting(int hertz);

protected:
    void SetupWindow() override;

private:
    TJVASummaryDocument* Document;
    TFrequencyMeans Means;
    int Interval;
};
