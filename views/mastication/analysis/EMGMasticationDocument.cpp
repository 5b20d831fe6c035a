/*
 * Averages the muscle activity of chewing cycles from an RMS trace into one 40-point curve per
 * muscle and derives peaks, times and areas from it. SetEGNDoc copies the cycles and mean phase
 * times of a linked jaw analysis; CalculateACC then refreshes the trace, picks the accepted
 * cycles, resamples and measures them, and has ComputeMeasures evaluate the averages. Lookups take
 * a muscle index, the place in the list built by SelectMuscles, which is neither the channel
 * number nor the channel's position in the trace. Without a link or a trace the results are empty
 * or zero.
 */
#include "views/mastication/analysis/EMGMasticationDocument.h"

#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "docview/Statistics.h"
#include "platform/help/Help.h"
#include "views/mastication/analysis/DocumentTree.h"
#include "views/mastication/analysis/MasticationDocument.h"
#include "views/mastication/analysis/RMSDocument.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr const char* kPropertyName = "EMG Mastication";
// The muscles in the order they are analysed: masseters, temporales,
// digastrics, sternocleidomastoids.
constexpr int kMuscleOrder[TEMGMasticationDocument::kMaxMuscles] = {8, 9, 4, 5, 6, 7, 10, 11};
// Raw RMS values become microvolts by x gain x this.
constexpr double kMicrovoltsPerGainUnit = 1600.0;
// The spans between the 40 points of a resampled cycle.
constexpr double kACCSteps = TEMGMasticationDocument::kACCPoints - 1;

// The area between the line from a to b (one point step long) and the
// threshold, where the line lies above it, in point steps.
double AreaAboveThreshold(double a, double b, double threshold) {
    // The result is in units of one point step; the caller multiplies by the step's duration.
    if (a < threshold && b < threshold) {
        return 0.0;
    }
    if (a >= threshold && b >= threshold) {
        return (a + b) / 2.0 - threshold;
    }
    // One end above and one below: the triangle above the threshold. The
    // ends differ here, so the division is safe.
    const double high = std::max(a, b);
    // Ends of 10 and 40 with the threshold at 20 give 20 x 20 / (2 x 30) = 6.67.
    return (high - threshold) * (high - threshold) / (2.0 * std::fabs(a - b));
}

// The mean of a series' values in use; 0 without a series.
double SeriesMean(const TNumericArray* series) {
    if (!series) {
        return 0.0;
    }
    const int n = series->NumberOfValues() > 0 ? series->NumberOfValues() : series->Size();
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        values.push_back((*series)[i]);
    }
    double sd = 0.0;
    return Calc_Mean_And_SD(static_cast<int>(values.size()), values.data(), sd);
}

TCycle CycleByNumber(const std::vector<TCycle>& list, long n) {
    // The number is a 1-based place in the list, not a match on TCycle::Number. If cycles 3, 5 and
    // 6 were averaged, place 2 in that list is cycle 5. Out of range gives the empty cycle, whose
    // number is 0.
    if (n < 1 || n > static_cast<long>(list.size())) {
        return {};
    }
    return list[static_cast<std::size_t>(n - 1)];
}

} // namespace

// ---------------------------------------------------------------------------
// TACC

TACC::TACC(int cycles, int points)
    : Points(std::max(points, 0)), Cycles(std::max(cycles, 0)),
      CurveValues(std::make_unique<TCycleAverage>(Cycles, Points)),
      Onset(std::make_unique<TCycleAverage>(Cycles, 1)),
      Peak(std::make_unique<TCycleAverage>(Cycles, 1)),
      HalfPeak(std::make_unique<TCycleAverage>(Cycles, 1)),
      Offset(std::make_unique<TCycleAverage>(Cycles, 1)),
      PeakToOcclusionTime(std::make_unique<TCycleAverage>(Cycles, 1)),
      PeakValue(std::make_unique<TCycleAverage>(Cycles, 1)) {}

TACC::~TACC() = default;

// Call it once all cycles' values are written; the means and deviations that ComputeMeasures reads
// are 0 before that.
void TACC::ComputeMeansAndSDs() {
    CurveValues->ComputeMeansAndSDs();
    Onset->ComputeMeansAndSDs();
    Peak->ComputeMeansAndSDs();
    HalfPeak->ComputeMeansAndSDs();
    Offset->ComputeMeansAndSDs();
    PeakToOcclusionTime->ComputeMeansAndSDs();
    PeakValue->ComputeMeansAndSDs();
}

// ---------------------------------------------------------------------------
// Construction and document operations.

TEMGMasticationDocument::TEMGMasticationDocument(OWL::TDocument* parent)
    : TSummaryDocument(parent), RMSDocument(dynamic_cast<TEMG_RMSDocument*>(parent)) {
    AnalysisType = kAnalysisType;
    // A parent of another type leaves RMSDocument null, and the document then has no trace,
    // channels or muscles.
    RefreshRMSData();
}

TEMGMasticationDocument::~TEMGMasticationDocument() = default;

bool TEMGMasticationDocument::Close() {
    return TSummaryDocument::Close();
}

bool TEMGMasticationDocument::CanClose() {
    return TSummaryDocument::CanClose();
}

bool TEMGMasticationDocument::Mark(unsigned, unsigned) {
    return false;
}

int TEMGMasticationDocument::FindProperty(const char* name) {
    return name && std::strcmp(name, kPropertyName) == 0 ? kEMGMasticationProperty : 0;
}

int TEMGMasticationDocument::PropertyFlags(int index) {
    if (index == kEMGMasticationProperty) {
        return 1;
    }
    return index < kEMGMasticationProperty ? TSummaryDocument::PropertyFlags(index) : 0;
}

const char* TEMGMasticationDocument::PropertyName(int index) {
    if (index == kEMGMasticationProperty) {
        return kPropertyName;
    }
    return index < kEMGMasticationProperty ? TSummaryDocument::PropertyName(index) : nullptr;
}

void TEMGMasticationDocument::Help(unsigned long id) {
    RH_ShowHelp(reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)), ChewHelpPath(),
                HH_HELP_CONTEXT, static_cast<DWORD_PTR>(id));
}

// Renews everything that depends on the trace; CalculateACC calls it first. The frame count is the
// smaller of the trace's own and what MaxIndex allows: 1000 frames, a MaxIndex of 7200 and 8
// channels give 900. SelectMuscles comes last because it compares with Channels.
void TEMGMasticationDocument::RefreshRMSData() {
    RMSData = RMSDocument ? RMSDocument->RMSData() : nullptr;
    Channels = RMSData ? std::min<int>(RMSData->NumberOfChannels(), kMaxChannels) : 0;
    TraceFrameCount = Channels > 0 ? std::min(RMSData->SampleCount(),
                                              RMSData->MaxIndex() / static_cast<unsigned>(Channels))
                                   : 0;
    SelectMuscles();
}

// Asks the RMS document each time, so the pointer cached at the last refresh is not used while
// there is a parent.
RawDataFile* TEMGMasticationDocument::Trace() const {
    return RMSDocument ? RMSDocument->RMSData() : RMSData;
}

void TEMGMasticationDocument::SelectMuscles() {
    Muscles = 0;
    std::fill(std::begin(ChannelIndices), std::end(ChannelIndices), -1);
    std::fill(std::begin(ChannelNumbers), std::end(ChannelNumbers), -1);
    if (!RMSData) {
        return;
    }
    // Recorded muscles are packed without gaps in this order: with only 6, 8 and 9 present, muscle
    // 0 is channel 8, 1 is 9 and 2 is 6. Unused entries stay -1.
    for (int number : kMuscleOrder) {
        const int position = RMSData->GetChannelOrder(number);
        if (position >= 0 && position < Channels) {
            ChannelIndices[Muscles] = position;
            ChannelNumbers[Muscles] = number;
            ++Muscles;
        }
    }
}

// Starts at the RMS document so that its other children hear of the event too; without that parent
// only this document's views do.
void TEMGMasticationDocument::NotifyRMSViews(int event, const void* item) {
    const auto param = reinterpret_cast<LPARAM>(item);
    if (RMSDocument) {
        NotifyDocumentTree(*RMSDocument, event, param);
    } else {
        NotifyViews(event, param);
    }
}

void TEMGMasticationDocument::CheckStoredBeforeChange() {
    if (IsSaved()) {
        CheckForNewAnalysis();
    }
}

void TEMGMasticationDocument::DiscardACC() {
    for (std::unique_ptr<TACC>& average : Averages) {
        average.reset();
    }
}

// ---------------------------------------------------------------------------
// Linking and cycles.

void TEMGMasticationDocument::SetEGNDoc(TMasticationDocument* egnDoc) {
    // Cleared before the null test, so unlinking leaves no cycles behind.
    CycleList.clear();
    EGNDoc = egnDoc;
    if (!egnDoc) {
        return;
    }
    MaximumCycles = egnDoc->MaxCycles();
    const int count = std::min(egnDoc->NumberOfCycles(), static_cast<int>(SHRT_MAX));
    CycleList.reserve(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        // These are copies: toggling a cycle here does not touch the jaw analysis, and later
        // changes there do not reach this list by themselves.
        CycleList.push_back(egnDoc->GetCycle(static_cast<short>(n)));
    }
    MeanOpeningTimeMs = SeriesMean(egnDoc->OpeningTimes());
    // A mean opening of 250 ms and a mean closing of 220 ms put the occlusion at 470 ms;
    // ComputeMeasures sets the peak against this.
    MeanTimeToOcclusionMs = MeanOpeningTimeMs + SeriesMean(egnDoc->ClosingTimes());
    Left = egnDoc->LeftSide();
}

void TEMGMasticationDocument::SetCycles(const std::vector<TCycle>& cycles) {
    CycleList = cycles;
}

TCycle TEMGMasticationDocument::GetCycle(short n) const {
    return CycleByNumber(CycleList, n);
}

TCycle TEMGMasticationDocument::GetACCCycle(unsigned n) const {
    return CycleByNumber(ACCCycleList, static_cast<long>(std::min<unsigned>(n, INT32_MAX)));
}

TCycle TEMGMasticationDocument::FindCycle(unsigned sample) const {
    for (const TCycle& cycle : CycleList) {
        // Both ends belong to the cycle. A frame between cycles, or before the first, gives the
        // empty cycle.
        if (cycle.Start() <= sample && sample <= cycle.End()) {
            return cycle;
        }
    }
    return {};
}

void TEMGMasticationDocument::CurrentCycle(const TCycle& cycle) {
    Current = cycle;
    NotifyRMSViews(kCurrentCycleChanged, &Current);
}

void TEMGMasticationDocument::ToggleCurrentCycle() {
    const short number = Current.Number();
    // Current is a copy, so the listed cycle is found by number, changed, and copied back before
    // the views are told.
    auto listed = std::find_if(CycleList.begin(), CycleList.end(),
                               [number](const TCycle& c) { return c.Number() == number; });
    if (number == 0 || listed == CycleList.end()) {
        return;
    }
    CheckStoredBeforeChange();
    if (listed->Valid() != 0) {
        // This also clears the valid flag.
        listed->SetRejected(1);
    } else {
        // Accepting a cycle withdraws its rejection, so that the next
        // ApplyRejectedCycles does not silently reject it again.
        listed->SetRejected(0);
        // Withdrawing the rejection does not restore validity, so it is set separately.
        listed->SetValid(1);
    }
    Current = *listed;
    NotifyRMSViews(kCycleToggled, &Current);
}

void TEMGMasticationDocument::ApplyRejectedCycles() {
    if (CycleList.empty()) {
        return;
    }
    // A saved analysis also drops its averages, which came from the earlier choice of cycles.
    if (IsSaved()) {
        CheckForNewAnalysis();
        DiscardACC();
    }
    for (TCycle& cycle : CycleList) {
        cycle.ApplyRejection();
    }
    NotifyRMSViews(kAnalysisChanged, nullptr);
}

// ---------------------------------------------------------------------------
// The RMS trace.

unsigned TEMGMasticationDocument::SampleRate() const {
    const RawDataFile* trace = Trace();
    return trace ? trace->SampleRate() : 0;
}

double TEMGMasticationDocument::MicrovoltsPerCount(int position) const {
    const RawDataFile* trace = Trace();
    if (!trace || position < 0 || position >= Channels) {
        return 0.0;
    }
    // A gain of 0.0005 gives 0.8 microvolts per count, so a raw value of 150 stands for 120.
    return trace->gain_as_float(position) * kMicrovoltsPerGainUnit;
}

unsigned short TEMGMasticationDocument::RMSValue(unsigned frame, int position) const {
    // Frames past the end of the trace read as 0 instead of running outside it, so a cycle may
    // reach beyond the trace.
    if (position < 0 || position >= Channels || frame >= TraceFrames()) {
        return 0;
    }
    return (*Trace())[frame * static_cast<unsigned>(Channels) + static_cast<unsigned>(position)];
}

int TEMGMasticationDocument::ToMicrovolts(int position, unsigned short value) const {
    return static_cast<int>(value * MicrovoltsPerCount(position));
}

double TEMGMasticationDocument::SamplesToMilliseconds(unsigned first, unsigned last) const {
    const unsigned rate = SampleRate();
    if (rate == 0) {
        return 0.0;
    }
    // Converted to double before subtracting, so last before first gives a negative time instead
    // of an unsigned wrap.
    return (static_cast<double>(last) - static_cast<double>(first)) * 1000.0 / rate;
}

// Writes one frame per muscle, in muscle order, so out needs room for Muscles entries. The order
// of from and to sets the direction; to itself is not examined. When nothing exceeds the threshold
// the result is the earlier of the two frames either way.
void TEMGMasticationDocument::FindThresholdCrossings(unsigned from, unsigned to,
                                                     double thresholdMicrovolts,
                                                     unsigned* out) const {
    if (!out) {
        return;
    }
    const unsigned frames = TraceFrames();
    const bool forward = to >= from;
    for (int i = 0; i < Muscles; ++i) {
        const int position = ChannelIndices[i];
        const double factor = MicrovoltsPerCount(position);
        // The threshold is turned into raw counts once per muscle: 20 microvolts at 0.8 per count
        // is 25, and only 26 or more passes. With a zero factor a threshold of 0 or more becomes
        // unreachable.
        const double threshold = factor > 0.0 ? thresholdMicrovolts / factor
                                 : thresholdMicrovolts >= 0.0
                                     ? std::numeric_limits<double>::infinity()
                                     : -std::numeric_limits<double>::infinity();
        unsigned found = forward ? from : to;
        if (forward) {
            for (unsigned k = from; k < to && k < frames; ++k) {
                if (RMSValue(k, position) > threshold) {
                    found = k;
                    break;
                }
            }
        } else {
            for (unsigned k = from; k > to; --k) {
                if (k < frames && RMSValue(k, position) > threshold) {
                    found = k;
                    break;
                }
            }
        }
        out[i] = found;
    }
}

// The argument max is both input and output: only values above it count, so callers set it to 0
// first. The first of equal peaks wins, and without one the result is from, with max unchanged.
unsigned TEMGMasticationDocument::FindPeak(unsigned from, unsigned to, int position,
                                           unsigned short& max) const {
    unsigned found = from;
    const unsigned end = std::min(to, TraceFrames());
    for (unsigned k = from; k < end; ++k) {
        const unsigned short value = RMSValue(k, position);
        if (value > max) {
            max = value;
            found = k;
        }
    }
    return found;
}

unsigned TEMGMasticationDocument::FindClosestValue(unsigned from, unsigned to, int position,
                                                   unsigned short value) const {
    unsigned found = from;
    int best = 65535;
    const unsigned end = std::min(to, TraceFrames());
    for (unsigned k = from; k < end; ++k) {
        const int difference = std::abs(static_cast<int>(RMSValue(k, position)) - value);
        if (difference < best) {
            best = difference;
            found = k;
        }
    }
    return found;
}

double TEMGMasticationDocument::ComputeArea(unsigned from, unsigned to, int position) const {
    const unsigned rate = SampleRate();
    if (rate == 0) {
        return 0.0;
    }
    double sum = 0.0;
    const unsigned end = std::min(to, TraceFrames());
    for (unsigned k = from; k < end; ++k) {
        sum += RMSValue(k, position);
    }
    // In microvolt seconds: 100 frames of 50 counts at 0.8 microvolts and 1000 Hz give 4.
    return sum * MicrovoltsPerCount(position) / rate;
}

// ---------------------------------------------------------------------------
// The average chewing cycle.

void TEMGMasticationDocument::CalculateACC() {
    // The trace is renewed and all former results are cleared before any early return, so a
    // calculation that cannot proceed shows empty results and not old ones.
    RefreshRMSData();
    ACCCycleList.clear();
    DiscardACC();
    Silences.clear();
    std::fill(std::begin(MeanAreas), std::end(MeanAreas), 0.0);
    std::fill(std::begin(SDAreas), std::end(SDAreas), 0.0);
    std::fill(std::begin(CVs), std::end(CVs), 0.0);
    std::fill(std::begin(PeakAmplitudes), std::end(PeakAmplitudes), 0.0);
    std::fill(std::begin(TimesToPeak), std::end(TimesToPeak), 0);
    std::fill(std::begin(TimesToHalfPeak), std::end(TimesToHalfPeak), 0);
    std::fill(std::begin(PeakToOcclusionTimes), std::end(PeakToOcclusionTimes), 0);
    MeanCycleLengthMs = 0;

    const unsigned rate = SampleRate();
    if (!EGNDoc || rate == 0 || Muscles == 0) {
        NotifyRMSViews(kAnalysisChanged, nullptr);
        return;
    }

    // The accepted cycles from the jaw analysis's starting cycle on, at
    // most MaxCycles of them.
    const std::size_t passed = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(EGNDoc->StartingCycle() - 1, 0)), CycleList.size());
    // Counts the accepted cycles, takes off those before the starting cycle and caps the rest. Ten
    // valid cycles, a start at 3 and a maximum of 5 give 8, then 5, so cycles 3 to 7 are used.
    long long wanted = 0;
    for (const TCycle& cycle : CycleList) {
        wanted += cycle.Valid() != 0;
    }
    for (std::size_t j = 0; j < passed; ++j) {
        wanted -= CycleList[j].Valid() != 0;
    }
    wanted = std::min<long long>(wanted, MaximumCycles);
    std::vector<TCycle> used;
    for (std::size_t j = passed;
         j < CycleList.size() && static_cast<long long>(used.size()) < wanted; ++j) {
        if (CycleList[j].Valid() != 0) {
            used.push_back(CycleList[j]);
        }
    }
    if (used.empty()) {
        NotifyRMSViews(kAnalysisChanged, nullptr);
        return;
    }

    const int cycles = static_cast<int>(used.size());
    const double msPerSample = 1000.0 / rate;
    ACCPoints = kACCPoints;
    for (int i = 0; i < Muscles; ++i) {
        Averages[i] = std::make_unique<TACC>(cycles, kACCPoints);
    }
    std::vector<double> lengths;
    lengths.reserve(used.size());
    RawDataFile* raw = RMSDocument ? RMSDocument->RawData() : nullptr;

    unsigned onsets[kMaxMuscles] = {};
    unsigned offsets[kMaxMuscles] = {};
    for (int u = 0; u < cycles; ++u) {
        const TCycle& cycle = used[static_cast<std::size_t>(u)];
        const unsigned start = cycle.Start();
        // An end before the start is raised to it; the length is then 0 and all 40 points read the
        // start frame.
        const unsigned end = std::max(cycle.End(), cycle.Start());
        const double length = cycle.Length();
        lengths.push_back(length * msPerSample);
        const double timeToOcclusion =
            (static_cast<double>(cycle.OcclusionStart()) - start) * 1000.0 / rate;

        // The cycle resampled to 40 points.
        const double step = length / kACCSteps;
        for (int i = 0; i < Muscles; ++i) {
            const int position = ChannelIndices[i];
            const double factor = MicrovoltsPerCount(position);
            TCycleAverage& curve = Averages[i]->Curve();
            double at = start;
            for (int j = 0; j < kACCPoints; ++j, at += step) {
                // Rounds to the nearest frame. A cycle from 1000 with length 780 has a step of 20,
                // so point 0 reads frame 1000 and point 39 reads frame 1780.
                const auto sample = static_cast<unsigned>(at + 0.5);
                curve.Value(j, u) = RMSValue(sample, position) * factor;
            }
        }

        // The onset is searched forward and the offset backward, so dips below the threshold
        // inside the burst do not split it.
        FindThresholdCrossings(start, end, OnsetThresholdMicrovolts, onsets);
        FindThresholdCrossings(end, start, OffsetThresholdMicrovolts, offsets);
        for (int i = 0; i < Muscles; ++i) {
            // Without an offset crossing the search gives the start; raising it to the onset keeps
            // the active span from becoming negative.
            offsets[i] = std::max(offsets[i], onsets[i]);
            const int position = ChannelIndices[i];
            unsigned short max = 0;
            const unsigned peak = FindPeak(start, offsets[i], position, max);
            // Searched only before the peak, so it finds the rising side. A peak at the start
            // leaves an empty range and a half-peak time of 0.
            const unsigned halfPeak = FindClosestValue(start, peak, position, max / 2);
            TACC& average = *Averages[i];
            const double peakTime = SamplesToMilliseconds(start, peak);
            average.OnsetTime().Value(0, u) = SamplesToMilliseconds(start, onsets[i]);
            average.PeakTime().Value(0, u) = peakTime;
            average.HalfPeakTime().Value(0, u) = SamplesToMilliseconds(start, halfPeak);
            average.OffsetTime().Value(0, u) = SamplesToMilliseconds(start, offsets[i]);
            // Negative when the peak follows the occlusion: 400 - 430 gives -30 ms.
            average.PeakToOcclusion().Value(0, u) = timeToOcclusion - peakTime;
            average.PeakAmplitude().Value(0, u) = ToMicrovolts(position, max);
        }

        // The cycle's frames index the raw recording and the RMS trace alike, so both must share
        // one frame scale.
        if (raw) {
            FindSilentPeriods(Silences, *raw, cycle.Number(), start, end);
        }
        ACCCycleList.push_back(cycle);
    }

    double sd = 0.0;
    const double meanLength = Calc_Mean_And_SD(cycles, lengths.data(), sd);
    MeanCycleLengthMs = static_cast<int>(std::floor(meanLength + 0.5));

    for (int i = 0; i < Muscles; ++i) {
        Averages[i]->ComputeMeansAndSDs();
        ComputeMeasures(i);
    }
    SetDirty(true);
    NotifyRMSViews(kAnalysisChanged, nullptr);
}

// Derives the figures from the mean curve, not from the single cycles. Its peak can therefore be
// lower than the mean of the cycles' peaks held in TACC, when they peak at different moments.
void TEMGMasticationDocument::ComputeMeasures(int muscle) {
    const TACC& average = *Averages[muscle];
    const TCycleAverage& curve = average.Curve();
    const int points = curve.NumberOfPoints();

    // The first of equal maxima; point 0 when no point is above 0.
    double peak = 0.0;
    int peakPoint = 0;
    for (int j = 0; j < points; ++j) {
        if (curve.Mean(j) > peak) {
            peak = curve.Mean(j);
            peakPoint = j;
        }
    }
    const double half = peak * 0.5;
    int halfPoint = 0;
    // With a peak above 0 the peak point itself meets the test, so the search ends there at the
    // latest.
    for (int j = 0; j < points; ++j) {
        if (curve.Mean(j) >= half) {
            halfPoint = j;
            break;
        }
    }
    // A mean length of 780 ms gives 20 ms per point, so a peak at point 12 lies at 240 ms.
    const double msPerPoint = MeanCycleLengthMs / kACCSteps;
    PeakAmplitudes[muscle] = peak;
    TimesToPeak[muscle] = static_cast<int>(peakPoint * msPerPoint + 0.5);
    TimesToHalfPeak[muscle] = static_cast<int>(halfPoint * msPerPoint + 0.5);
    // Truncated towards zero, and negative when the mean curve peaks after the mean occlusion
    // time.
    PeakToOcclusionTimes[muscle] = static_cast<int>(MeanTimeToOcclusionMs - TimesToPeak[muscle]);

    // Seconds per point: the mean active span (onset to offset) over the
    // 40 points.
    const double dt =
        (average.OffsetTime().Mean(0) - average.OnsetTime().Mean(0)) / kACCPoints * 0.001;
    // An active span from 100 to 500 ms makes dt 0.01 s. The sums over the spans between points
    // are in microvolt seconds; the threshold is taken off the area but not off the deviations.
    double area = 0.0;
    double sdArea = 0.0;
    for (int j = 0; j + 1 < points; ++j) {
        area += AreaAboveThreshold(curve.Mean(j), curve.Mean(j + 1), OnsetThresholdMicrovolts) * dt;
        sdArea += (curve.SD(j) + curve.SD(j + 1)) / 2.0 * dt;
    }
    MeanAreas[muscle] = area;
    SDAreas[muscle] = sdArea;
    // A ratio, not a percentage; 0 when nothing rises above the threshold.
    CVs[muscle] = area > 0.0 ? sdArea / area : 0.0;
}

// Interpolates the mean curves at a time within the average cycle, one value per muscle. Without
// averages out is filled with zeros, but for a time outside the cycle it is left untouched, so
// callers must preset it.
void TEMGMasticationDocument::GetACCValues(double timeMs, double* out) const {
    if (!out) {
        return;
    }
    if (!HasACC()) {
        std::fill(out, out + Muscles, 0.0);
        return;
    }
    if (ACCPoints < 2 || MeanCycleLengthMs <= 0 || !(timeMs >= 0.0)) {
        return;
    }
    const double step = static_cast<double>(MeanCycleLengthMs) / (ACCPoints - 1);
    const double where = timeMs / step;
    // Stops short of the last point, so that e + 1 below is a valid index.
    if (!(where < ACCPoints - 1)) {
        return;
    }
    // With 20 ms per point, 50 ms is 2.5: halfway between points 2 and 3.
    const int e = static_cast<int>(where);
    const double f = where - e;
    for (int i = 0; i < Muscles; ++i) {
        if (!Averages[i]) {
            continue;
        }
        const TCycleAverage& curve = Averages[i]->Curve();
        out[i] = curve.Mean(e) + (curve.Mean(e + 1) - curve.Mean(e)) * f;
    }
}

// ---------------------------------------------------------------------------
// Per-muscle accessors.

namespace {

bool InRange(int muscle, int count) {
    return muscle >= 0 && muscle < count;
}

} // namespace

// Bounded by the array size, so the index of a muscle that was not recorded passes the test and
// yields null.
const TACC* TEMGMasticationDocument::GetACC(int muscle) const {
    return InRange(muscle, kMaxMuscles) ? Averages[muscle].get() : nullptr;
}

double TEMGMasticationDocument::MeanArea(int muscle) const {
    return InRange(muscle, kMaxMuscles) ? MeanAreas[muscle] : 0.0;
}

double TEMGMasticationDocument::SDArea(int muscle) const {
    return InRange(muscle, kMaxMuscles) ? SDAreas[muscle] : 0.0;
}

double TEMGMasticationDocument::CV(int muscle) const {
    return InRange(muscle, kMaxMuscles) ? CVs[muscle] : 0.0;
}

double TEMGMasticationDocument::PeakAmplitude(int muscle) const {
    return InRange(muscle, kMaxMuscles) ? PeakAmplitudes[muscle] : 0.0;
}

int TEMGMasticationDocument::TimeToPeak(int muscle) const {
    return InRange(muscle, kMaxMuscles) ? TimesToPeak[muscle] : 0;
}

int TEMGMasticationDocument::TimeToHalfPeak(int muscle) const {
    return InRange(muscle, kMaxMuscles) ? TimesToHalfPeak[muscle] : 0;
}

int TEMGMasticationDocument::PeakToOcclusionTime(int muscle) const {
    return InRange(muscle, kMaxMuscles) ? PeakToOcclusionTimes[muscle] : 0;
}

// Bounded by the muscles present, with -1 for the rest, since 0 is a valid position.
int TEMGMasticationDocument::ChannelIndex(int muscle) const {
    return InRange(muscle, Muscles) ? ChannelIndices[muscle] : -1;
}

int TEMGMasticationDocument::ChannelNumber(int muscle) const {
    return InRange(muscle, Muscles) ? ChannelNumbers[muscle] : -1;
}

const char* TEMGMasticationDocument::ChannelLabel(int muscle) const {
    const RawDataFile* trace = Trace();
    if (!trace || !InRange(muscle, Muscles)) {
        return "";
    }
    return trace->ChannelLabel(ChannelIndices[muscle]);
}
