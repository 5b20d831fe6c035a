#pragma once

// TEMGMasticationDocument: the muscle side of a chewing analysis. A child
// document of an RMS trace document (TEMG_RMSDocument), it takes its chewing
// cycles from the jaw-tracking analysis (TMasticationDocument, linked with
// SetEGNDoc) because the cycle boundaries come from jaw motion, and builds
// for every analysed muscle the average chewing cycle (TACC): each accepted
// cycle resampled to 40 points of RMS amplitude in microvolts, averaged point
// by point, with the per-cycle onset, peak, half-peak, offset and
// peak-to-occlusion times. From the mean curve it derives the per-muscle
// measures (area above the RMS threshold and its spread, peak amplitude,
// time to peak, time to half peak, peak-to-occlusion time). It also collects
// the silent periods of the elevator muscles in the averaged cycles.
//
// Muscles are the RMS trace's channels 8, 9, 4, 5, 6, 7, 10, 11, in this
// order, as far as the trace holds them (at most 8).
//
// Sample indices are frames of the RMS trace; RMS values are read at
// interleaved position frame x channel count + channel position. Raw values
// become microvolts by x gain_as_float(position) x 1600.
//
// View notifications, all sent through the parent RMS document to its views
// and to the views of every document under it (this analysis among them):
// 101 (kAnalysisChanged) when the accept state or the average changed;
// 112 (kCurrentCycleChanged) when the current cycle is set and 113
// (kCycleToggled) after a toggle, both with the address of the current
// cycle as the item. SetTitle (101) and SetNarrativeText (104) are the
// summary's and reach this document's views.

#include "docview/SummaryDocument.h"
#include "shared/Export.h"
#include "views/mastication/analysis/Cycle.h"
#include "views/mastication/analysis/CycleDetection.h"

#include <memory>
#include <string>
#include <vector>

class RawDataFile;
class TEMG_RMSDocument;
class TMasticationDocument;

// The average chewing cycle of one muscle: the curve (points x cycles, µV)
// and one value per averaged cycle of each timing measure (ms) and of the
// peak amplitude (µV). The means and deviations are those of the cycles
// averaged.
class CLY_EXPORT TACC {
public:
    // Note the order: the number of cycles first, then the points.
    TACC(int cycles, int points);
    ~TACC();
    TACC(const TACC&) = delete;
    TACC& operator=(const TACC&) = delete;

    int NumberOfPoints() const { return Points; }
    int NumberOfCycles() const { return Cycles; }

    // RMS amplitude of every cycle at every point, µV.
    TCycleAverage& Curve() { return *CurveValues; }
    const TCycleAverage& Curve() const { return *CurveValues; }
    // Per cycle (1 point): times from the cycle start, ms.
    TCycleAverage& OnsetTime() { return *Onset; }
    const TCycleAverage& OnsetTime() const { return *Onset; }
    TCycleAverage& PeakTime() { return *Peak; }
    const TCycleAverage& PeakTime() const { return *Peak; }
    TCycleAverage& HalfPeakTime() { return *HalfPeak; }
    const TCycleAverage& HalfPeakTime() const { return *HalfPeak; }
    TCycleAverage& OffsetTime() { return *Offset; }
    const TCycleAverage& OffsetTime() const { return *Offset; }
    // Time to occlusion minus the peak time, ms (negative: peak after occlusion).
    TCycleAverage& PeakToOcclusion() { return *PeakToOcclusionTime; }
    const TCycleAverage& PeakToOcclusion() const { return *PeakToOcclusionTime; }
    // Largest RMS value of the cycle up to its offset, µV.
    TCycleAverage& PeakAmplitude() { return *PeakValue; }
    const TCycleAverage& PeakAmplitude() const { return *PeakValue; }

    // Means and standard deviations of all seven averages.
    void ComputeMeansAndSDs();

private:
    int Points;
    int Cycles;
    std::unique_ptr<TCycleAverage> CurveValues;
    std::unique_ptr<TCycleAverage> Onset;
    std::unique_ptr<TCycleAverage> Peak;
    std::unique_ptr<TCycleAverage> HalfPeak;
    std::unique_ptr<TCycleAverage> Offset;
    std::unique_ptr<TCycleAverage> PeakToOcclusionTime;
    std::unique_ptr<TCycleAverage> PeakValue;
};

class CLY_EXPORT TEMGMasticationDocument : public TSummaryDocument {
public:
    // View notifications.
    static constexpr int kAnalysisChanged = 101;
    static constexpr int kCurrentCycleChanged = 112;
    static constexpr int kCycleToggled = 113;
    // The document's own property, after the summary's: "EMG Mastication".
    static constexpr int kEMGMasticationProperty = TSummaryDocument::NextProperty;
    // The analysis type stored with the analysis.
    static constexpr const char* kAnalysisType = "RMS";
    // Most muscles analysed, and the points of every average curve.
    static constexpr int kMaxMuscles = 8;
    static constexpr int kACCPoints = 40;
    // Most channels of a recording.
    static constexpr int kMaxChannels = 16;

    // An analysis on the RMS trace document `parent`: no jaw-tracking
    // analysis linked, no cycles, no average; the muscles picked from the
    // trace's channels; thresholds 0 µV.
    explicit TEMGMasticationDocument(OWL::TDocument* parent);
    ~TEMGMasticationDocument() override;
    TEMGMasticationDocument(const TEMGMasticationDocument&) = delete;
    TEMGMasticationDocument& operator=(const TEMGMasticationDocument&) = delete;

    // ---- Document operations.
    // Asks the document manager to flush the document (the user may be
    // asked to save); true, and clean, when that succeeds.
    bool Close() override;
    // True when clean; otherwise the answer of the document manager's flush.
    bool CanClose() override;
    bool IsOpen() override { return false; }
    // This document has no markers.
    using TSummaryDocument::Mark;
    bool Mark(unsigned start, unsigned length) override;
    // The narrative stays as loaded (empty otherwise).
    void GenerateNarrative() override {}

    // ---- Properties: the summary's, and 12 "EMG Mastication" (flags 1).
    int PropertyCount() override { return kEMGMasticationProperty; }
    int FindProperty(const char* name) override;
    int PropertyFlags(int index) override;
    const char* PropertyName(int index) override;

    // Shows topic `id` of the mastication help file.
    void Help(unsigned long id);

    // =====================================================================
    // storage (EMGMasticationStorage.cpp)
    //
    // Stores the analysis as a new ANALYSIS row of type "RMS" with its
    // RMSSUMMARY, CHEWCYCLE and RMSNUMERIC rows and removes the analysis it
    // replaces. True when saved or when there was nothing to save.
    bool Commit(bool force = false) override;
    // Loads the stored analysis whose ANALYSISNUM `path` gives as decimal
    // text: title, narrative, the RMS time constant (the parent's trace is
    // rebuilt when it differs) and the cycles; no average.
    bool Open(int mode, const char* path = nullptr) override;
    // The summary's revert; without clearing, loads the analysis again.
    bool Revert(bool clear = false) override;
    // =====================================================================

    // ---- Linking and cycles.
    // Copies the jaw-tracking analysis's cycles (1 .. its NumberOfCycles),
    // its MaxCycles and side, and the means of its opening and closing
    // times; keeps it as the linked analysis (null: none linked).
    void SetEGNDoc(TMasticationDocument* egnDoc);
    TMasticationDocument* GetEGNDoc() const { return EGNDoc; }
    // Replaces the cycle list with a copy (the user's accept and reject
    // choices carried into a new analysis).
    void SetCycles(const std::vector<TCycle>& cycles);
    const std::vector<TCycle>& Cycles() const { return CycleList; }
    const std::vector<TCycle>& ACCCycles() const { return ACCCycleList; }

    // ---- Thresholds, µV.
    double RMSThreshold() const { return OnsetThresholdMicrovolts; }
    void RMSThreshold(double microvolts) { OnsetThresholdMicrovolts = microvolts; }
    double OffsetThreshold() const { return OffsetThresholdMicrovolts; }
    void OffsetThreshold(double microvolts) { OffsetThresholdMicrovolts = microvolts; }

    // ---- The analysis.
    // Marks every cycle whose Rejected mark is set invalid and tells the
    // views (101). A stored analysis first asks whether to start a new one
    // and drops its average. Nothing happens without cycles.
    void ApplyRejectedCycles();
    // Builds the average chewing cycle of every muscle from the accepted
    // cycles (from the jaw analysis's starting cycle on, at most MaxCycles)
    // and its measures, collects the silent periods, makes the document
    // dirty and tells the views (101). Without a linked jaw-tracking
    // analysis, a trace, muscles or an accepted cycle there is no average
    // afterwards (the views are still told).
    void CalculateACC();
    // The value (µV) of every muscle's mean curve `timeMs` after the cycle
    // start, interpolated between points, into out[0 .. NumberOfMuscles-1].
    // Without an average every output is 0; at or after the last point, or
    // at a negative time, nothing is written.
    void GetACCValues(double timeMs, double* out) const;

    // ---- The current cycle.
    // The current cycle (a copy); setting it tells the views (112).
    TCycle CurrentCycle() const { return Current; }
    void CurrentCycle(const TCycle& cycle);
    // Rejects the current cycle when it is accepted (its Rejected mark set),
    // otherwise accepts it again and withdraws its Rejected mark, so a later
    // ApplyRejectedCycles keeps it accepted. Tells the views (113); the
    // average is not recomputed. A stored analysis first asks whether to
    // start a new one. Nothing changes when the current cycle is not listed.
    void ToggleCurrentCycle();

    // ---- Cycles by number and position (the empty cycle when none).
    TCycle GetCycle(short n) const;
    TCycle GetACCCycle(unsigned n) const;
    // The first cycle with Start <= sample <= End.
    TCycle FindCycle(unsigned sample) const;
    int NumberOfCycles() const { return static_cast<int>(CycleList.size()); }
    int NumberOfACCCycles() const { return static_cast<int>(ACCCycleList.size()); }

    // ---- Silent periods of the averaged cycles.
    int NumberOfSilentPeriods() const { return static_cast<int>(Silences.size()); }
    // Entry `index` (0-based); the caller stays below the count.
    SilentPeriod GetSilentPeriod(int index) const {
        return Silences[static_cast<std::size_t>(index)];
    }
    const std::vector<SilentPeriod>& SilentPeriods() const { return Silences; }

    // ---- The average and the per-muscle measures (muscle 0 .. 7; 0 and
    // null for a muscle outside 0 .. NumberOfMuscles-1).
    bool HasACC() const { return Averages[0] != nullptr; }
    const TACC* GetACC(int muscle) const;
    // Mean area above the RMS threshold, µV·s.
    double MeanArea(int muscle) const;
    // Area of the standard-deviation band, µV·s.
    double SDArea(int muscle) const;
    // SDArea / MeanArea; 0 when the mean area is not positive.
    double CV(int muscle) const;
    // Largest point of the mean curve, µV.
    double PeakAmplitude(int muscle) const;
    // Times from the cycle start, ms.
    int TimeToPeak(int muscle) const;
    int TimeToHalfPeak(int muscle) const;
    // MeanTimeToOcclusion - TimeToPeak, ms; negative when the peak lies
    // after occlusion.
    int PeakToOcclusionTime(int muscle) const;

    // ---- Muscles.
    int NumberOfMuscles() const { return Muscles; }
    // Position among the trace's channels and channel number of muscle i
    // (-1 outside 0 .. NumberOfMuscles-1).
    int ChannelIndex(int muscle) const;
    int ChannelNumber(int muscle) const;
    // The trace's label of the muscle's channel ("" when there is none).
    const char* ChannelLabel(int muscle) const;
    // Channel count of the RMS trace.
    int NumberOfChannels() const { return Channels; }

    // ---- Figures of the average.
    // Mean length of the averaged cycles, ms.
    int MeanCycleLength() const { return MeanCycleLengthMs; }
    // Points of every average curve (40 once an average was computed).
    int NumberOfACCPoints() const { return ACCPoints; }
    int MaxCycles() const { return MaximumCycles; }
    // From the jaw-tracking analysis: mean opening time, and mean opening
    // plus mean closing time, ms.
    double MeanOpeningTime() const { return MeanOpeningTimeMs; }
    double MeanTimeToOcclusion() const { return MeanTimeToOcclusionMs; }
    // Chewing side of the jaw-tracking analysis: true = left.
    bool LeftSide() const { return Left; }
    TEMG_RMSDocument* GetRMSDocument() const { return RMSDocument; }
    // The RMS trace the analysis reads (the parent's current trace).
    RawDataFile* GetRMSData() const { return Trace(); }

    // ---- Conversions and searches on the RMS trace. Sample ranges are
    // clipped to the trace; a position outside the channels reads 0.
    // Integer part of value x gain_as_float(position) x 1600 (µV).
    int ToMicrovolts(int position, unsigned short value) const;
    // (last - first) x 1000 / sample rate; 0 without a sample rate.
    double SamplesToMilliseconds(unsigned first, unsigned last) const;
    // For every muscle, the first sample from `from` toward `to` (`to`
    // excluded; backwards when to < from) whose RMS value is strictly above
    // the threshold; `from` (forward) or `to` (backward) when none is.
    // Writes out[0 .. NumberOfMuscles-1].
    void FindThresholdCrossings(unsigned from, unsigned to, double thresholdMicrovolts,
                                unsigned* out) const;
    // The first sample in [from, to) whose value is strictly above the
    // running maximum `max` (raw units), which is raised to it as the scan
    // goes; `from` when none is.
    unsigned FindPeak(unsigned from, unsigned to, int position, unsigned short& max) const;
    // The first sample in [from, to) whose value is closest to `value`;
    // `from` when the range is empty.
    unsigned FindClosestValue(unsigned from, unsigned to, int position, unsigned short value) const;
    // Sum of the RMS values of [from, to) x gain_as_float x 1600 / sample
    // rate: the area under the trace, µV·s (0 without a sample rate).
    double ComputeArea(unsigned from, unsigned to, int position) const;

protected:
    // Fetches the parent's current RMS trace again (after the trace was
    // rebuilt) and reads its channel count and muscles.
    void RefreshRMSData();
    // Sends a notification to the views of the parent RMS document and of
    // every document under it.
    void NotifyRMSViews(int event, const void* item);
    // When stored, asks whether to start a new analysis.
    void CheckStoredBeforeChange();
    // Deletes every muscle's average.
    void DiscardACC();

private:
    // Picks the muscles from the trace's channels.
    void SelectMuscles();
    // The parent's current RMS trace: a time-constant change replaces it.
    RawDataFile* Trace() const;
    // The RMS value of `frame` at `position`; 0 outside the trace.
    unsigned short RMSValue(unsigned frame, int position) const;
    // Frames of the RMS trace (0 without one).
    unsigned TraceFrames() const { return Trace() ? TraceFrameCount : 0; }
    unsigned SampleRate() const;
    double MicrovoltsPerCount(int position) const;
    // Fills the per-muscle measures from the muscle's average.
    void ComputeMeasures(int muscle);

    TEMG_RMSDocument* RMSDocument;
    TMasticationDocument* EGNDoc = nullptr;
    std::vector<TCycle> CycleList;
    RawDataFile* RMSData = nullptr;
    std::vector<TCycle> ACCCycleList;
    TCycle Current;
    int ACCPoints = 0;
    int MaximumCycles = 0;
    bool Left = false;
    double MeanAreas[kMaxMuscles] = {};
    double SDAreas[kMaxMuscles] = {};
    double CVs[kMaxMuscles] = {};
    int MeanCycleLengthMs = 0;
    double PeakAmplitudes[kMaxMuscles] = {};
    int TimesToPeak[kMaxMuscles] = {};
    int TimesToHalfPeak[kMaxMuscles] = {};
    int PeakToOcclusionTimes[kMaxMuscles] = {};
    std::unique_ptr<TACC> Averages[kMaxMuscles];
    double MeanOpeningTimeMs = 0.0;
    double MeanTimeToOcclusionMs = 0.0;
    int Channels = 0;
    unsigned TraceFrameCount = 0;
    int Muscles = 0;
    int ChannelIndices[kMaxChannels] = {};
    int ChannelNumbers[kMaxChannels] = {};
    double OnsetThresholdMicrovolts = 0.0;
    double OffsetThresholdMicrovolts = 0.0;
    std::vector<SilentPeriod> Silences;
};
