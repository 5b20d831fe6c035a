#pragma once

// The joint-vibration analysis (JVA) of one recording.
//
// TJVASummaryDocument is a summary on the trace document of a recording
// with the two joint-vibration channels: channel 11 is the left joint
// (side 0), channel 8 the right joint (side 1). The user marks windows
// that hold a vibration (TJVARecord); each is measured on both joints: a
// magnitude spectrum per side and nine values per side (JVAValue). Around
// them the summary keeps masked areas (TDataMask: samples every
// measurement leaves out), one noise window (TJVANoiseRecord: its spectrum
// is taken off every vibration spectrum) and declared tooth contacts
// (TToothContactMarker: stored, not measured). The per-side averages of
// all vibration windows are kept up to date after every change.
//
// Marking a window checks it first and may ask the user (message boxes,
// answerable in tests through win::MessageBoxRecorder): a clipped
// vibration or jaw-tracker signal, a likely or declared tooth contact, and
// a possible mirror-image vibration (event kMirrorQuestion to the trace
// document's views, whose sweep view asks and sets the mirror state).
//
// The window measurements (spectra, values, onsets, the tooth-contact
// probability) live in WindowMeasurements.cpp; storage in the database in
// JVASummaryStorage.cpp, the narrative in JVANarrative.cpp.

#include "docview/DataMarker.h"
#include "docview/Spectrum.h"
#include "docview/SummaryDocument.h"
#include "shared/Export.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

class RawDataFile;
class TDataDocument;

// The nine values measured per joint, by index.
enum JVAValue {
    JVATotalIntegral = 0,   // value 1 + value 2 (scaled)
    JVALowIntegral = 1,     // integral below the cut-off frequency
    JVAHighIntegral = 2,    // integral from the cut-off to the upper frequency
    JVARatio = 3,           // high / low; 0 when low is not positive
    JVAPeakAmplitude = 4,   // scaled
    JVAPeakFrequency = 5,   // Hz, whole number
    JVAMedianFrequency = 6, // Hz, whole number
    JVAOnsetDistance = 7,   // mm from centric occlusion at the onset; -1: no onset
    JVAOnsetVelocity = 8,   // mm/s at the onset, positive while opening; -1: no onset
    JVAValueCount = 9,
};

// The joints.
enum JVASide { JVALeftSide = 0, JVARightSide = 1 };
constexpr int kJVALeftChannel = 11;
constexpr int kJVARightChannel = 8;
// The vibration channel of a side (11 for the left, 8 for the right).
constexpr int JVAChannelOfSide(int side) {
    return side == JVALeftSide ? kJVALeftChannel : kJVARightChannel;
}

// Mirror-image vibration state of a summary.
enum JVAMirrorState {
    JVAMirrorUndetermined = 0, // not asked, or the question was cancelled
    JVAMirrorNone = 1,         // no mirror-image vibration
    JVAMirrorFromRight = 2,    // the right joint is the originator (left is the image)
    JVAMirrorFromLeft = 3,     // the left joint is the originator
};

// An automatic classification of one joint: the two most probable
// classification codes (those of the diagnosis dialog) with their
// probabilities.
struct CLY_EXPORT TJVAAutoClassification {
    int BestCode = 0;
    double BestProbability = 0.0;
    int SecondCode = 0;
    double SecondProbability = 0.0;
};

// One marked vibration window with its measurements on both joints.
class CLY_EXPORT TJVARecord : public TDataMarker {
public:
    // "No onset found" for a side's onset sample.
    static constexpr int kNoOnset = -1;

    TJVARecord(unsigned start, unsigned length, short number);
    ~TJVARecord() override;
    TJVARecord(const TJVARecord&) = delete;

    // The side's magnitude spectrum (null until measured); the record owns it.
    FFT_Results* GetLeftSpectrum() const { return LeftSpectrum.get(); }
    FFT_Results* GetRightSpectrum() const { return RightSpectrum.get(); }
    FFT_Results* GetSpectrum(int side) const;
    // Replaces the side's spectrum; the record takes ownership (null drops it).
    void SetLeftSpectrum(FFT_Results* spectrum) { LeftSpectrum.reset(spectrum); }
    void SetRightSpectrum(FFT_Results* spectrum) { RightSpectrum.reset(spectrum); }
    void SetSpectrum(int side, FFT_Results* spectrum);

    // The side's vibration was clipped (or the jaw tracker) and the user
    // marked it anyway.
    bool IsLimited(int side) const;
    void SetLimited(int side, bool limited);

    // The side's onset sample, kNoOnset when none was found.
    int GetOnset(int side) const;
    void SetOnset(int side, int sample);

    // The nine values of a side (JVAValue); side 0 or 1.
    double* Values(int side) { return side == JVALeftSide ? LeftValues : RightValues; }
    const double* Values(int side) const { return side == JVALeftSide ? LeftValues : RightValues; }
    double* GetLeftValues() { return LeftValues; }
    double* GetRightValues() { return RightValues; }
    // One value; 0 for a side or index out of range.
    double GetValue(int side, int index) const;

private:
    std::unique_ptr<FFT_Results> LeftSpectrum;
    std::unique_ptr<FFT_Results> RightSpectrum;
    bool LeftLimited = false;
    bool RightLimited = false;
    int LeftOnset = kNoOnset;
    int RightOnset = kNoOnset;
    double LeftValues[JVAValueCount] = {};
    double RightValues[JVAValueCount] = {};
};

// The noise window: its spectra are the noise spectra taken off every
// vibration spectrum; its values are the window's own measurements.
// Number 0, label "N".
class CLY_EXPORT TJVANoiseRecord : public TJVARecord {
public:
    TJVANoiseRecord(unsigned start, unsigned length);
    ~TJVANoiseRecord() override;
};

// A window the user declared as teeth touching: number -1, -2, ... in the
// order added, label "TC", the grid colour. Kept by value.
class CLY_EXPORT TToothContactMarker : public TDataMarker {
public:
    TToothContactMarker(unsigned start, unsigned length, short number);
    TToothContactMarker(const TToothContactMarker& other);
    TToothContactMarker& operator=(const TToothContactMarker& other);
    ~TToothContactMarker() override;
};

// A masked area: samples that no measurement uses. Its number is its
// index in the mask list when it was added.
class CLY_EXPORT TDataMask : public TDataMarker {
public:
    TDataMask(unsigned start, unsigned length, short number);
    ~TDataMask() override;
};

class CLY_EXPORT TJVASummaryDocument : public TSummaryDocument {
public:
    // View events this summary sends besides 101 (kSummaryChanged).
    // Sent to the trace document's views with the new TJVARecord* as the
    // item when its onsets lie less than 10 ms apart: the sweep view asks
    // whether it is a mirror-image vibration and sets the mirror state.
    static constexpr int kMirrorQuestion = 103;
    // The summary's own property, after the summary base's.
    static constexpr int kJVASummaryProperty = TSummaryDocument::NextProperty;
    // FindVibrationOnset's answer when no sample passes.
    static constexpr unsigned kNoVibrationOnset = UINT_MAX;
    // The most vibration windows of a summary.
    static constexpr int kMaxVibrations = 12;
    // Row labels of the summary table: 11 fixed rows, then "Excursions"
    // and "Protrusion" when the recording has them.
    static constexpr int kFixedLabels = 11;

    // The summary of the recording held by the trace document `parent`.
    // With a recording it reads the cut-off frequency, the onset threshold,
    // the maximum opening and lateral deflection (asking whether to use the
    // entered opening when that is larger than the measured one).
    explicit TJVASummaryDocument(OWL::TDocument* parent);
    ~TJVASummaryDocument() override;

    // ---- Document operations.
    // Opens the stored analysis whose number `path` gives as decimal text.
    bool Open(int mode, const char* path = nullptr) override;
    // Asks the document manager to flush the summary; clears the dirty flag
    // when it may close.
    bool Close() override;
    bool Commit(bool force = false) override;
    bool Revert(bool clear = false) override;
    bool IsOpen() override { return false; }
    bool CanClose() override;
    void GenerateNarrative() override;

    int PropertyCount() override { return kJVASummaryProperty; }
    // kJVASummaryProperty for "JVA Summary", else the base's answer.
    int FindProperty(const char* name) override;
    int PropertyFlags(int index) override;
    const char* PropertyName(int index) override;

    // ---- Vibration windows.
    using TSummaryDocument::Mark;
    // Marks and measures a window (MarkWindow); false when refused.
    bool Mark(unsigned start, unsigned length) override;
    // Marks the window [start, start + length), measures it on both joints,
    // runs the checks and questions and rebuilds the averages. Null when
    // refused: a length below 2 or not a power of two, a window past the
    // recording's end, no recording, a declined question, 12 windows
    // already. The summary owns the record.
    TJVARecord* MarkWindow(unsigned start, unsigned length);
    // Marks and measures a window of a stored analysis without any question
    // (clipping only sets the record's limited flags; tooth contacts and
    // mirror images are not checked) and rebuilds the averages. Null when
    // the window cannot be measured or 12 windows exist.
    TJVARecord* RestoreMark(unsigned start, unsigned length);
    // Removes a vibration window; after the last one the mirror state is 0
    // and the summary not dirty.
    void UnMark(TDataMarker* marker) override;
    // Removes every vibration window, every mask and the noise window; the
    // tooth contacts stay.
    void UnMarkAll() override;
    // The vibration window at list position `index`, null out of range.
    TJVARecord* GetRecord(short index) const;

    // ---- Tooth contacts.
    // Adds a tooth contact (no checks); the pointer is valid until the next
    // tooth contact is added or removed.
    TToothContactMarker* MarkToothContact(unsigned start, unsigned length);
    int NumberOfToothContacts() const { return static_cast<int>(ToothContacts.size()); }
    // A copy; out of range: start 0xFFFFFFFF, length 0, number 0.
    TToothContactMarker GetToothContact(short index) const;
    bool OverlapsToothContact(const TDataMarker* marker) const;
    // Removes every tooth contact that overlaps the marker.
    void UnMarkToothContact(const TDataMarker* marker);

    // ---- Masks.
    // Adds a masked area, merged with every mask it overlaps; each
    // vibration window under it is measured again (with its questions).
    void Mask(unsigned start, unsigned length);
    void UnMask(TDataMarker* mask);
    // Removes every mask that holds the sample.
    void UnMaskAt(unsigned sample);
    int NumberOfMasks() const { return static_cast<int>(Masks.size()); }
    TDataMask* GetMask(short index) const;

    // ---- Noise.
    // Measures the noise window (no masks, no subtraction, no clipping or
    // smoothing) and makes it the summary's noise record. False, keeping
    // the previous one, when the window cannot be measured (as MarkWindow).
    bool MeasureNoise(unsigned start, unsigned length);
    TJVANoiseRecord* GetNoiseRecord() const { return Noise.get(); }

    // ---- Results.
    // The per-side average of value `index`; 0 out of range.
    double GetMeasurement(int side, short index) const;
    FFT_Results* GetLeftAverage() const { return LeftAverage.get(); }
    FFT_Results* GetRightAverage() const { return RightAverage.get(); }
    FFT_Results* GetAverage(int side) const;
    // The tooth-contact percentage the last MarkWindow found for a side
    // (0 when the side had none).
    double LastToothContactPercentage(int side) const;

    // ---- Recording values and display state.
    double GetMaxOpening() const { return MaxOpening; }
    void SetMaxOpening(double mm) { MaxOpening = mm; }
    double GetLateralDeflection() const { return LateralDeflection; }
    void SetLateralDeflection(double mm) { LateralDeflection = mm; }
    int GetMirrorVibration() const { return MirrorVibration; }
    void SetMirrorVibration(int state) { MirrorVibration = state; }
    // A side is limited when any vibration window was marked on it in
    // spite of a clipped signal.
    bool LeftLimited() const { return LeftLimitedFlag; }
    bool RightLimited() const { return RightLimitedFlag; }
    bool Limited(int side) const {
        return side == JVALeftSide ? LeftLimitedFlag : RightLimitedFlag;
    }
    // Sets both flags as a stored analysis had them (the next change of the
    // windows derives them from the windows again).
    void SetLimitedFlags(bool left, bool right);
    int GetCutoffFrequency() const { return CutoffFrequency; }
    void SetCutoffFrequency(int hertz) { CutoffFrequency = hertz; }
    int GetUpperFrequency() const { return UpperFrequency; }
    void SetUpperFrequency(int hertz) { UpperFrequency = hertz; }
    // The spectrum length (half the window length).
    void SetNumberOfBins(short bins);
    int GetNumberOfBins() const { return NumberOfBins; }
    double GetHzPerBin() const { return HzPerBin; }
    int GetCutoffBin() const { return CutoffBin; }
    int GetUpperBin() const { return UpperBin; }
    int GetOnsetThreshold() const { return OnsetThreshold; }
    bool SidesReversed() const { return Reversed; }
    void ReverseSides(bool reversed) { Reversed = reversed; }
    bool QualityControl() const { return QualityControlOn; }
    void QualityControl(bool on) { QualityControlOn = on; }
    // Never computed by this system; null unless set.
    const TJVAAutoClassification* GetLeftClassification() const { return LeftClassification.get(); }
    const TJVAAutoClassification* GetRightClassification() const {
        return RightClassification.get();
    }
    void SetClassification(int side, std::unique_ptr<TJVAAutoClassification> classification);
    // The trace document (the parent), and its recording (null without one).
    TDataDocument* GetTraceDocument() const;
    // Row label `index` of the summary table; null past the last.
    const char* GetLabel(short index) const;
    int NumberOfLabels() const { return static_cast<int>(Labels.size()); }

    // ---- Window measurements.
    // Hz per bin, cut-off bin and upper bin from the sample rate and the
    // number of bins (all 0 while there are no bins).
    void UpdateFrequencyRange();
    // Values 0 to 6 of one side from its spectrum (values 7 and 8 stay).
    void MeasureSpectrum(const FFT_Results* spectrum, double* values) const;
    // Three-point smoothing in place.
    static void SmoothSpectrum(FFT_Results* spectrum);
    // The first frame in [first, end) whose distance from the channel's
    // average reaches the onset threshold outside every mask;
    // kNoVibrationOnset when there is none.
    unsigned FindVibrationOnset(unsigned first, unsigned end, int channel) const;
    // The frame at which the channel has stayed quiet for more than `ms`
    // milliseconds; end when it never does (first when first >= end).
    unsigned FindVibrationEnd(unsigned first, unsigned end, int channel, int ms) const;
    // Recomputes the onset threshold from the recording's width, the
    // magnification of channel 11 and its display scale; returns it.
    int CalculateOnsetThreshold();
    // Probability (0..1) that a window with these six values (total
    // integral, high integral, peak amplitude, median frequency, onset
    // distance, onset velocity) is a tooth contact; the inputs are clamped
    // in place to the network's ranges.
    static void ToothContactProbability(double inputs[6], double* probability);
    // Whether tooth-contact percentages of the two sides call for the
    // warning (either above 70); `text` gets the warning's message, each
    // side shown as a whole percentage of at least 5.
    static bool ToothContactWarning(double left, double right, std::string& text);
    // Measures every window again after a change of the frequency range.
    void RecalculateMeasurements();
    // Rebuilds the per-side average spectra and values.
    void CalculateAverages();

protected:
    // The side's window spectrum: masks applied (unless `noise`), the noise
    // spectrum taken off, clipping or smoothing; `work` holds L values.
    FFT_Results* WindowSpectrum(unsigned start, unsigned length, int channel, int side,
                                std::vector<complex>& work, bool noise) const;
    // Onset and tooth-contact percentage of a side (-1 when none).
    double MeasureOnset(TJVARecord& record, int side);
    // Measures the record's window on both sides (spectra, values 0..8);
    // fills the tooth-contact percentages.
    void MeasureRecord(TJVARecord& record);
    // Whether a window of this length at this start can be measured.
    bool CanMeasure(unsigned start, unsigned length) const;
    // The limited flags of the summary from its windows.
    void UpdateLimitedFlags();
    void DropAverages();
    // Removes the base marker and measures the same range again; used by
    // the mask operations.
    void RemeasureOverlapping(unsigned start, unsigned length);
    void NotifyTraceViews(int event, LPARAM item = 0);
    void BuildLabels();

    std::vector<TToothContactMarker> ToothContacts;
    std::vector<std::shared_ptr<TDataMask>> Masks;
    int NumberOfBins = 0;
    std::vector<std::string> Labels;
    std::unique_ptr<FFT_Results> LeftAverage;
    std::unique_ptr<FFT_Results> RightAverage;
    std::unique_ptr<TJVANoiseRecord> Noise;
    double LeftValues[JVAValueCount] = {};
    double RightValues[JVAValueCount] = {};
    int CutoffFrequency = 300;
    int UpperFrequency = 500;
    int CutoffBin = 0;
    int UpperBin = 0;
    int OnsetThreshold = 0;
    short NextToothContactNumber = -1;
    double HzPerBin = 0.0;
    double MaxOpening = 0.0;
    double LateralDeflection = 0.0;
    bool Reversed = false;
    std::unique_ptr<TJVAAutoClassification> LeftClassification;
    std::unique_ptr<TJVAAutoClassification> RightClassification;
    int MirrorVibration = JVAMirrorUndetermined;
    bool LeftLimitedFlag = false;
    bool RightLimitedFlag = false;
    bool QualityControlOn = true;
    double ToothContactPercent[2] = {};
};
