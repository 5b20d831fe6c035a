#pragma once

// TMasticationDocument: the chewing analysis of one jaw-tracking recording.
// A child document of the recording's TDataDocument, it holds the analysis
// parameters, the detected chewing cycles with their accept/reject state,
// the current cycle, the per-cycle measurement series, the average chewing
// pattern with its measures, the normal pattern, the five pattern classes
// and the narrative, and stores itself in the patient database.
//
// The constructor does not analyse: the creator calls Analyze. Views read
// the document through its accessors; the pattern accessors give null (or
// 0.0) while no pattern exists, so a view checks HasACP (or the pointer)
// before it draws one.
//
// View notifications: 101 (kAnalysisChanged) through this document after
// validation, after the pattern is computed and after a stored analysis
// opened; 112 (kCurrentCycleChanged) and 113 (kCycleToggled) through the
// parent recording document to its views and those of the documents under
// it, with the address of the current cycle as the
// item.

#include "docview/Statistics.h"
#include "docview/SummaryDocument.h"
#include "model3d/Vec.h"
#include "shared/Export.h"
#include "views/mastication/analysis/Cycle.h"
#include "views/mastication/analysis/PatternClass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RawDataFile;
class TDataDocument;

// Which boundary of a cycle an edit moves.
enum class TCycleBoundary { Start = 1, OcclusionStart = 2, TurningPoint = 3 };

class CLY_EXPORT TMasticationDocument : public TSummaryDocument {
public:
    // View notifications.
    static constexpr int kAnalysisChanged = 101;
    static constexpr int kCurrentCycleChanged = 112;
    static constexpr int kCycleToggled = 113;
    // The document's own property, after the summary's: "Mastication".
    static constexpr int kMasticationProperty = TSummaryDocument::NextProperty;
    // The analysis type stored with the analysis.
    static constexpr const char* kAnalysisType = "MAST";

    // An analysis of the recording held by the recording document
    // `parent`: parameters from the process-wide defaults, the normal
    // pattern read, no cycles.
    explicit TMasticationDocument(OWL::TDocument* parent);
    ~TMasticationDocument() override;
    TMasticationDocument(const TMasticationDocument&) = delete;
    TMasticationDocument& operator=(const TMasticationDocument&) = delete;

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
    // Rebuilds the narrative from the pattern, the series and the
    // recording; leaves it as it was without a pattern or when the
    // analysis is disabled.
    void GenerateNarrative() override;

    // ---- Properties: the summary's, and 12 "Mastication" (flags 1).
    int PropertyCount() override { return kMasticationProperty; }
    int FindProperty(const char* name) override;
    int PropertyFlags(int index) override;
    const char* PropertyName(int index) override;

    // Shows topic `id` of the mastication help file.
    void Help(unsigned long id);

    // ---- Analysis.
    // When the analysis is not disabled: DetectCycles, then ProcessCycles.
    void Analyze();

    // =====================================================================
    // cycle detection and the pattern (CycleDetection.cpp, ChewingPattern.cpp)
    //
    // Rebuilds the cycle list from the vertical channel; resets the five
    // classes. Returns the number of cycles found.
    short DetectCycles();
    // Fills End and TerminalPosition of every listed cycle.
    void SetCycleEnds();
    // Validation: every cycle valid, the SD test of the analysed cycles,
    // then the user's rejections; the last cycle, cut by the recording's
    // end, is never averaged. Notification 101.
    void ProcessCycles();
    // The per-cycle series. With validOnly false and no list: every cycle
    // from the starting cycle on; validOnly true and no list: the valid ones,
    // at most MaxCycles; with a list: that list's valid cycles. The last
    // cycle's occlusal time, cycle time and terminal position are never
    // counted: the recording ends before its occlusal phase does.
    void CalculatePositions(bool validOnly, const std::vector<TCycle>* cycles = nullptr);
    void CalculateTimes(bool validOnly, const std::vector<TCycle>* cycles = nullptr);
    void CalculateLateralWidths(bool validOnly, const std::vector<TCycle>* cycles = nullptr);
    // Builds the pattern and everything derived from it (series over the
    // averaged cycles, jerkiness, directions and angles); dirty;
    // notification 101. Nothing without the normal pattern or valid cycles.
    void CalculateACP();
    // The pattern's position (mm) at `timeMs` since the cycle start; all 0
    // without a pattern.
    void GetACPMeasurements(double timeMs, double& vertical, double& antPost,
                            double& lateral) const;
    // =====================================================================

    // =====================================================================
    // storage (MasticationStorage.cpp)
    //
    // Stores the analysis as a new ANALYSIS row (with CHEWSUMMARY,
    // CHEWCYCLE, ACP and CHEWNUMERIC rows) and removes the row it replaces,
    // all in one transaction. Nothing to do (true) when clean and not forced.
    bool Commit(bool force = false) override;
    // Loads the stored analysis whose ANALYSISNUM `path` gives as decimal
    // text: title, narrative, parameters, classes and cycles (no pattern).
    bool Open(int mode, const char* path = nullptr) override;
    // The summary's revert; without clearing, reopens the document.
    bool Revert(bool clear = false) override;
    // =====================================================================

    // ---- Cycles.
    int NumberOfCycles() const { return static_cast<int>(CycleList.size()); }
    int NumberValid() const;
    // A copy of cycle n (1-based); the empty cycle outside 1 .. count.
    TCycle GetCycle(short n) const;
    // The same on the cycles averaged into the pattern.
    TCycle GetACPCycle(short n) const;
    int NumberOfACPCycles() const { return static_cast<int>(ACPCycleList.size()); }
    // The first cycle (list order) with Start <= frame <= End, else the
    // empty cycle.
    TCycle FindCycle(std::uint32_t frame) const;
    const std::vector<TCycle>& Cycles() const { return CycleList; }
    const std::vector<TCycle>& ACPCycles() const { return ACPCycleList; }
    // Replaces the cycle list, as a stored analysis opens it (the caller
    // then recomputes the ends with SetCycleEnds). The current cycle becomes
    // the empty cycle when its number is no longer listed.
    void SetCycles(std::vector<TCycle> cycles);
    // Moves one boundary of cycle `number` to `frame`, kept inside its
    // neighbours (Start after the previous cycle's occlusion start and
    // before the turning point; turning point between start and occlusion
    // start; occlusion start after the turning point and before the next
    // cycle's start), recomputes the ends and validates again. False when
    // the cycle is not listed.
    bool MoveCycleBoundary(short number, TCycleBoundary boundary, std::uint32_t frame);

    // The current cycle (a copy); setting it tells the recording's views
    // (112).
    TCycle CurrentCycle() const { return Current; }
    void CurrentCycle(const TCycle& cycle);
    // Rejects the current cycle when it is valid, otherwise accepts it
    // again (which also clears its rejection, so validation keeps it);
    // recomputes the series of the valid cycles and tells the recording's
    // views (113). A stored analysis first asks whether to start a new one.
    void ToggleCurrentCycle();

    // ---- Parameters and flags.
    int StartingCycle() const { return Starting; }
    void StartingCycle(int cycle) { Starting = cycle; }
    int MaxCycles() const { return MaximumCycles; }
    void MaxCycles(int cycles) { MaximumCycles = cycles; }
    double OcclusalThreshold() const { return Occlusal; }
    void OcclusalThreshold(double mm) { Occlusal = mm; }
    double StandardDeviationLimit() const { return SDLimit; }
    void StandardDeviationLimit(double limit) { SDLimit = limit; }
    bool LeftSide() const { return Left; }
    void LeftSide(bool left) { Left = left; }
    // A speech recording: nothing is analysed.
    bool AnalysisDisabled() const { return Disabled; }

    // ---- The recording.
    TDataDocument* GetDataDocument() const { return RecordingDocument; }
    RawDataFile* GetData() const;

    // ---- The pattern (null, or 0.0, while there is none).
    const TACP* GetACP() const { return Pattern.get(); }
    bool HasACP() const { return Pattern != nullptr; }
    // N of the last computed pattern.
    int PatternPoints() const { return PointsPerPhase; }
    const TCycleAverage* ACPVertical() const;
    const TCycleAverage* ACPAntPost() const;
    const TCycleAverage* ACPLateral() const;
    const TCycleAverage* ACPTime() const;
    const TCycleAverage* ACPVelocity() const;
    double FrontalOpeningAngle() const;
    double HorizontalOpeningAngle() const;
    double FrontalClosingAngle() const;
    double HorizontalClosingAngle() const;
    double MaxOpeningVelocity() const;
    double MaxClosingVelocity() const;
    double AverageOpeningVelocity() const;
    double AverageClosingVelocity() const;

    // ---- The normal pattern (null when the normal table was not read).
    bool HasNormalPattern() const { return NormalPattern != nullptr; }
    const TNormalACP* GetNormalACP() const { return NormalPattern.get(); }
    const TCycleStats* NormalVertical() const;
    const TCycleStats* NormalAntPost() const;
    const TCycleStats* NormalLateral() const;
    const TCycleStats* NormalVelocity() const;
    // The normal terminal chewing position: point 0 of each curve.
    const TNormalACP* GetNormalTCP() const { return NormalTCP.get(); }
    const TCycleStats* NormalTCPVertical() const;
    const TCycleStats* NormalTCPAntPost() const;
    const TCycleStats* NormalTCPLateral() const;

    // ---- The per-cycle series (null until first computed).
    const TNumericArray* StartVertical() const { return StartVerticalSeries.get(); }
    const TNumericArray* TurningPointVertical() const { return TurningPointVerticalSeries.get(); }
    const TNumericArray* OcclusionVertical() const { return OcclusionVerticalSeries.get(); }
    const TNumericArray* TCPVertical() const { return TCPVerticalSeries.get(); }
    const TNumericArray* TCPAntPost() const { return TCPAntPostSeries.get(); }
    const TNumericArray* TCPLateral() const { return TCPLateralSeries.get(); }
    const TNumericArray* OpeningTimes() const { return OpeningTimesSeries.get(); }
    const TNumericArray* ClosingTimes() const { return ClosingTimesSeries.get(); }
    const TNumericArray* OcclusalTimes() const { return OcclusalTimesSeries.get(); }
    const TNumericArray* CycleTimes() const { return CycleTimesSeries.get(); }
    const TNumericArray* MaxLateralWidths() const { return MaxLateralWidthsSeries.get(); }

    // ---- Directions and jerkiness of the pattern.
    // Components (lateral, vertical, anteroposterior).
    const Vec& OpeningDirection() const { return OpeningDir; }
    const Vec& ClosingDirection() const { return ClosingDir; }
    double OpeningJerk() const { return OpeningJerkMean; }
    double OpeningJerkSD() const { return OpeningJerkDeviation; }
    double ClosingJerk() const { return ClosingJerkMean; }
    double ClosingJerkSD() const { return ClosingJerkDeviation; }

    // ---- Classes. The setters store the value (unchecked) and make the
    // document dirty.
    TCycleClass FrontalClass() const { return Classes[0]; }
    TCycleClass SagittalClass() const { return Classes[1]; }
    TCycleClass HorizontalClass() const { return Classes[2]; }
    TCycleClass OpeningVelocityClass() const { return Classes[3]; }
    TCycleClass ClosingVelocityClass() const { return Classes[4]; }
    void FrontalClass(TCycleClass value) { SetClass(0, value); }
    void SagittalClass(TCycleClass value) { SetClass(1, value); }
    void HorizontalClass(TCycleClass value) { SetClass(2, value); }
    void OpeningVelocityClass(TCycleClass value) { SetClass(3, value); }
    void ClosingVelocityClass(TCycleClass value) { SetClass(4, value); }
    // By index 0 .. 4 in the order above; 0 for any other index.
    TCycleClass PatternClass(int index) const;

protected:
    void SetClass(int index, TCycleClass value);
    // The list position of the cycle numbered `number`; -1 when none is.
    int ListIndex(short number) const;
    // True for the last cycle of the list: the recording ends in its
    // occlusal phase, so its end and terminal position are not measured.
    bool CutByRecordingEnd(const TCycle& cycle) const;
    // Sets all five classes to unclassified.
    void ClearClasses();
    // Sends a notification to the views of the parent recording document
    // and of every document under it (this analysis among them).
    void NotifyRecordingViews(int event, const void* item);
    // When stored, asks whether to start a new analysis; a pattern of an
    // analysis that is no longer stored is dropped.
    void CheckStoredBeforeChange();

    TDataDocument* RecordingDocument;
    std::vector<TCycle> CycleList;
    std::vector<TCycle> ACPCycleList;
    TCycle Current;
    int PointsPerPhase = 0;
    int Starting;
    int MaximumCycles;
    double SDLimit;
    double Occlusal;
    bool Left = false;
    bool Disabled = false;

    std::unique_ptr<TNumericArray> StartVerticalSeries;
    std::unique_ptr<TNumericArray> TurningPointVerticalSeries;
    std::unique_ptr<TNumericArray> OcclusionVerticalSeries;
    std::unique_ptr<TNumericArray> TCPVerticalSeries;
    std::unique_ptr<TNumericArray> TCPAntPostSeries;
    std::unique_ptr<TNumericArray> TCPLateralSeries;
    std::unique_ptr<TNumericArray> OpeningTimesSeries;
    std::unique_ptr<TNumericArray> ClosingTimesSeries;
    std::unique_ptr<TNumericArray> OcclusalTimesSeries;
    std::unique_ptr<TNumericArray> CycleTimesSeries;
    std::unique_ptr<TNumericArray> MaxLateralWidthsSeries;

    std::unique_ptr<TACP> Pattern;
    std::unique_ptr<TNormalACP> NormalPattern;
    std::unique_ptr<TNormalACP> NormalTCP;

    Vec OpeningDir;
    Vec ClosingDir;
    double OpeningJerkMean = 0.0;
    double OpeningJerkDeviation = 0.0;
    double ClosingJerkMean = 0.0;
    double ClosingJerkDeviation = 0.0;

    TCycleClass Classes[5] = {ClassNone, ClassNone, ClassNone, ClassNone, ClassNone};
};

// =========================================================================
// cycle detection and the pattern (CycleDetection.cpp, ChewingPattern.cpp):
// the free functions. The smoothed first derivative is CalculateVelocity of
// views/egn/XYDataSet.h.
//
// Smoothed second derivative at the middle of seven values spaced by dt s.
CLY_EXPORT double CalculateAcceleration(const double y[7], double dt);
// The direction of (x, y) in degrees, 0 up to 360; 0 when |x| is below the
// smallest normal single-precision value.
CLY_EXPORT double DirectionAngle(double x, double y);
// Centred moving average of `width` values, in place.
CLY_EXPORT void SmoothSeries(std::vector<double>& values, int width);
// Where channel `channel` starts to move away from its level at frame
// `first` (the last 10 ms step still within 1 mm of it), searching up to
// `last`.
CLY_EXPORT std::uint32_t FindMotionStart(RawDataFile& data, int channel, std::uint32_t first,
                                         std::uint32_t last);
// Jerkiness of the cycles' raw motion: the mean and SD of the sign changes
// of the jerk's slope in the opening and in the closing phases.
CLY_EXPORT void CalculateJerkiness(RawDataFile& data, const std::vector<TCycle>& cycles,
                                   double& openingMean, double& openingSD, double& closingMean,
                                   double& closingSD);
// =========================================================================
