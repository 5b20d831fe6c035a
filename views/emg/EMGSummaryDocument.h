#pragma once

// The EMG analysis of one recording: the windows marked in the EMG sweep
// view (TEMGRecord: a level, an onset and a median frequency per muscle),
// the grand averages over the windows, the left/right balance and
// same-side synergy ratios of a functional recording, the normal ranges the
// views and the narrative judge the values by (per-user settings under
// "\EMG"), and the rows that store the analysis in the database.

#include "views/emg/EMGNoiseRemoval.h"

#include "docview/DataMarker.h"
#include "docview/Spectrum.h"
#include "docview/StoredSummary.h"
#include "docview/SummaryDocument.h"
#include "shared/Export.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class RawDataFile;

// Display mode of an EMG summary, stored as "N", "R" or "F".
enum EMGType { EMGTypeNone = 0, EMGTypeResting = 1, EMGTypeFunctional = 2 };

// One silent period drawn by the sweep and zoom views.
struct EMGSilentPeriod {
    std::int32_t Start = 0;
    std::int32_t End = 0;
    std::int32_t Channel = 0;
};

// One marked window with its measurements per muscle (at most 8).
class CLY_EXPORT TEMGRecord : public TDataMarker {
public:
    static constexpr int kMuscles = 8;

    TEMGRecord(unsigned start, unsigned width, short number);

    // Stores the measurements of muscle i (ignored outside 0..7) and counts it.
    void SetValues(int i, double level, unsigned onsetSample, double onsetTime,
                   int medianFrequency);
    void SetMedianFrequency(int i, int hertz);
    void SetOnsetTime(int i, double time);

    // Values of muscle i; 0 outside 0..7.
    double Level(int i) const;
    double OnsetTime(int i) const;
    unsigned OnsetSample(int i) const;
    int MedianFrequency(int i) const;
    int NumberOfValues() const { return Values; }

    // How the window's samples were cleaned before they were measured, and
    // the window that was marked and cleaned (the zoom window): 32 samples
    // earlier and 64 wider than a cleaned window, the window itself else.
    const clyemgvw::TEMGCleaning& Cleaning() const { return Cleaned; }
    void SetCleaning(const clyemgvw::TEMGCleaning& cleaning) { Cleaned = cleaning; }
    unsigned ZoomStart() const { return Cleaned.CleanedStart(GetStart()); }
    unsigned ZoomWidth() const { return Cleaned.CleanedWidth(GetLength()); }

private:
    int Values = 0;
    clyemgvw::TEMGCleaning Cleaned;
    std::array<unsigned, kMuscles> OnsetSamples{};
    std::array<double, kMuscles> Levels{};
    std::array<double, kMuscles> OnsetTimes{};
    std::array<int, kMuscles> MedianFrequencies{};
};

class CLY_EXPORT TEMGSummaryDocument : public TSummaryDocument {
public:
    static constexpr int kMuscles = 8;
    static constexpr int kMaxWindows = 30;
    // The document's own property, after the summary's.
    static constexpr int kEMGSummaryProperty = TSummaryDocument::NextProperty;

    // The summary of the recording held by the trace document `parent`.
    explicit TEMGSummaryDocument(OWL::TDocument* parent);
    ~TEMGSummaryDocument() override;

    // ---- Windows.
    using TSummaryDocument::Mark;
    // Marks and measures `width` frames from frame `start`; false when the
    // marker limit refuses the window.
    bool Mark(unsigned start, unsigned width) override;
    // The same, returning the new record (null when refused).
    TEMGRecord* MarkWindow(unsigned start, unsigned width);
    // Marks the window of `width` frames from `start` cleaned as `cleaning`
    // says: the window is cleaned in place while it is measured (the
    // recording keeps its samples) and marked without its faded ends, with
    // the median frequencies of the whole cleaned window. A cleaning that
    // cleans nothing, or a window no wider than its faded ends, marks the
    // window as it is.
    TEMGRecord* MarkWindow(unsigned start, unsigned width, const clyemgvw::TEMGCleaning& cleaning);
    void UnMark(TDataMarker* marker) override;
    void UnMarkAll() override;
    // Marks every window again (after a change of the settings), each
    // cleaned as it was.
    void RecalculateNumerics();

    // ---- Measures.
    void SetDisplayMode(EMGType type);
    void CalcGrandAverages();
    // Median frequency in hertz of one channel over a window; 0 when the
    // window or the recording holds nothing to transform.
    int GetMedianFrequency(int channelNumber, unsigned start, int width);
    // Mean rectified level in µV of muscle `muscle` from `start` for `width`
    // frames, relative to the channel's stored average.
    double WindowLevel(unsigned start, unsigned width, int muscle);

    // ---- Settings (per user, "\EMG\...").
    void ReadThresholds();
    void SaveThresholds();

    // ---- The recording's muscles.
    int NumberOfChannels() const { return Channels; }
    const char* GetLabel(int i) const;
    int ChannelNumber(int i) const { return InRange(i) ? ChannelNumbers[i] : 0; }
    double Mean(int i) const { return InRange(i) ? Means[i] : 0.0; }
    double StandardDeviation(int i) const { return InRange(i) ? StandardDeviations[i] : 0.0; }
    double Timing(int i) const { return InRange(i) ? Timings[i] : 0.0; }
    short OppositeIndex(int i) const { return InRange(i) ? Opposite[i] : 0; }
    short PartnerIndex(int i) const { return InRange(i) ? Partner[i] : 0; }
    const std::array<double, kMuscles>& BalanceRatios() const { return Balance; }
    const std::array<double, kMuscles>& SynergyRatios() const { return Synergy; }
    EMGType DisplayMode() const { return Mode; }
    bool LowGain() const { return LowGainChannels; }
    int SpectrumRange() const { return Spectrum; }
    void SpectrumRange(int hertz) { Spectrum = hertz; }
    const std::vector<EMGSilentPeriod>& SilentPeriods() const { return Silent; }

    // ---- T-Scan state written by the sweep view.
    std::array<std::array<int, 4>, 4>& TScanLines() { return TScan; }
    std::array<double, kMuscles>& TScanAreas() { return TScanArea; }
    int TScanCursor() const { return Cursor; }
    void SetTScanCursor(int sample);

    // ---- Normal ranges.
    struct Ranges {
        int Threshold = 0;
        bool RestingEnabled = true;
        float RestingLow = 1.5f, RestingHigh = 2.0f;
        bool FunctionalEnabled = true;
        float FunctionalLow = 1.3f, FunctionalHigh = 2.0f;
        float ClenchLow = 100.0f, ClenchHigh = 300.0f;
        float SwallowLow = 30.0f, SwallowHigh = 80.0f;
        bool ReversePercentages = false;
        float PercentageLow = 130.0f, PercentageHigh = 200.0f;
        float MedianFrequencyLow = 180.0f, MedianFrequencyHigh = 210.0f;
    };
    const Ranges& Normals() const { return Normal; }
    void SetNormals(const Ranges& ranges) { Normal = ranges; }

    // The contralateral and same-side partners of a channel number (0: none).
    static int OppositeChannelNumber(int number);
    static int PartnerChannelNumber(int number);
    // Whether the first 10 characters of a label, upper-cased, name an
    // elevator muscle ("TA", "MM", "TP") or contain `text`.
    static bool IsElevator(const char* label);
    static bool LabelContains(const char* label, const char* text);

    // ---- Document operations.
    // Opens the stored analysis whose number `path` gives as decimal text
    // (null: the analysis this summary was stored as).
    bool Open(int mode, const char* path = nullptr) override;
    bool Close() override;
    bool CanClose() override;
    // Stores the summary in the recording's database in one transaction.
    bool Commit(bool force = false) override;
    bool Revert(bool clear = false) override;
    void GenerateNarrative() override;

    int PropertyCount() override { return kEMGSummaryProperty; }
    int FindProperty(const char* name) override;
    int PropertyFlags(int index) override;
    const char* PropertyName(int index) override;

private:
    // Marks the windows read from the database (first samples `starts`,
    // stored width `width`) as they were measured when they were stored.
    void MarkStoredWindows(const std::vector<unsigned>& starts, unsigned width,
                           const std::vector<clydocvw::StoredChannelValue>& storedMeans);
    bool InRange(int i) const { return i >= 0 && i < Channels; }
    void MeasureWindow(TEMGRecord& record);
    void NormalizeOnsetTimes(TEMGRecord& record);
    void ComputeRatios();
    std::string SwallowingNarrative() const;

    int Channels = 0;
    std::array<unsigned, kMuscles> ChannelAverages{};
    std::array<short, kMuscles> ChannelNumbers{};
    std::array<int, kMuscles> ChannelSlots{};
    std::array<short, kMuscles> Opposite{};
    std::array<short, kMuscles> Partner{};
    std::array<double, kMuscles> Means{};
    std::array<double, kMuscles> StandardDeviations{};
    std::array<double, kMuscles> Timings{};
    std::array<std::string, kMuscles> Labels;
    std::array<double, kMuscles> Balance{};
    std::array<double, kMuscles> Synergy{};
    EMGType Mode = EMGTypeNone;
    bool LowGainChannels = false;
    int Spectrum = 500;
    Ranges Normal;
    std::array<std::array<int, 4>, 4> TScan{};
    int Cursor = -1;
    std::array<double, kMuscles> TScanArea{};
    std::vector<EMGSilentPeriod> Silent;
    std::vector<complex> Scratch; // transform buffer of GetMedianFrequency
};
