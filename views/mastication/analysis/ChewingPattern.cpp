#include "views/mastication/analysis/ChewingPattern.h"

#include "data/Filter.h"
#include "data/RawDataFile.h"
#include "docview/Statistics.h"
#include "views/egn/XYDataSet.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double MillimetresPerCount = 80.0; // jaw-tracking counts x slot gain x 80 = mm
constexpr int NoSlot = 255;

// The derivative of `in` at a spacing of `gap` frames into `out`; frames
// too near either end repeat the last value computed (0 before the first).
void Differentiate(const std::vector<double>& in, std::vector<double>& out, std::size_t gap,
                   double dt) {
    const std::size_t n = in.size();
    out.assign(n, 0.0);
    double last = 0.0;
    for (std::size_t f = 0; f < n; ++f) {
        if (f >= 3 * gap && f + 3 * gap < n) {
            const double y[7] = {in[f - 3 * gap], in[f - 2 * gap], in[f - gap],    in[f],
                                 in[f + gap],     in[f + 2 * gap], in[f + 3 * gap]};
            last = CalculateVelocity(y, dt);
        }
        out[f] = last;
    }
}

int Sign(double value) {
    return (value > 0.0) - (value < 0.0);
}

// Direction changes of the sign series between consecutive frames of
// [from, to).
int CountChanges(const std::vector<signed char>& signs, unsigned from, unsigned to) {
    int changes = 0;
    const std::size_t end = std::min<std::size_t>(to, signs.size());
    for (std::size_t f = from; f + 1 < end; ++f) {
        changes += signs[f] != signs[f + 1];
    }
    return changes;
}

// The jerk of the jaw's motion and which way it turns, as the jerkiness
// counts them: the distance of the jaw from its rest position at every
// frame, smoothed over 45 ms; its velocity, acceleration and jerk, each a
// 7-point derivative over values 25 ms apart, smoothed over 30, 15 and
// 15 ms; and the sign of the jerk's 7-point second derivative.
//
// Every step reaches only a fixed number of frames either way, so the
// signs of a stretch come out the same from that stretch and a margin
// around it as from the whole recording (the margin covers every step's
// reach, and its own edge effects stay inside it); at the ends of the
// recording the stretch takes the recording's own ends. The work is then
// in proportion to the cycles, not to the recording's length.
class JerkSeries {
public:
    explicit JerkSeries(RawDataFile& recording)
        : recording_(recording), frames_(recording.SampleCount()),
          channels_(recording.NumberOfChannels()) {
        const int vertical = recording.GetChannelOrder(1);
        const int antPost = recording.GetChannelOrder(0);
        const int lateral = recording.GetChannelOrder(3);
        const unsigned rate = recording.SampleRate();
        usable_ =
            vertical != NoSlot && antPost != NoSlot && lateral != NoSlot && rate > 0 && frames_ > 0;
        if (!usable_) {
            return;
        }
        slots_[0] = vertical;
        slots_[1] = antPost;
        slots_[2] = lateral;
        // Baselines: the vertical channel's minimum, the others' averages.
        zeros_[0] = recording.GetMinimum(1);
        zeros_[1] = recording.GetAverage(0);
        zeros_[2] = recording.GetAverage(3);
        for (int k = 0; k < 3; ++k) {
            gains_[k] = recording.gain_as_float(slots_[k]) * MillimetresPerCount;
        }
        // Frames in 15 and 25 ms; at least one, so that very low rates
        // still have a spacing to differentiate over.
        w15_ = std::max(1, static_cast<int>(rate * 15 * 0.001 + 0.5));
        w25_ = std::max(1, static_cast<int>(rate * 25 * 0.001 + 0.5));
        dt_ = static_cast<double>(w25_) / rate;
        step_ = 1.0 / rate;
        margin_ = static_cast<unsigned>(3 * w15_ + 2 * w15_ + w15_ + w15_ + 9 * w25_ + 8);
    }

    bool Usable() const { return usable_; }

    // The signs of frames [from, to) into `signs` (index 0 is `from`).
    void SignsOver(unsigned from, unsigned to, std::vector<signed char>& signs) const {
        to = std::min(to, frames_);
        from = std::min(from, to);
        const unsigned first = from > margin_ ? from - margin_ : 0;
        const unsigned last = to + margin_ < frames_ ? to + margin_ : frames_;
        const std::size_t n = last - first;

        std::vector<double> distance(n);
        for (std::size_t j = 0; j < n; ++j) {
            const unsigned base = (first + static_cast<unsigned>(j)) * channels_;
            double squares = 0.0;
            for (int k = 0; k < 3; ++k) {
                const double mm =
                    (recording_[base + static_cast<unsigned>(slots_[k])] - zeros_[k]) * gains_[k];
                squares += mm * mm;
            }
            distance[j] = std::sqrt(squares);
        }
        SmoothSeries(distance, 3 * w15_);
        const auto gap = static_cast<std::size_t>(w25_);
        std::vector<double> derivative;
        Differentiate(distance, derivative, gap, dt_); // velocity
        SmoothSeries(derivative, 2 * w15_);
        Differentiate(derivative, distance, gap, dt_); // acceleration
        SmoothSeries(distance, w15_);
        Differentiate(distance, derivative, gap, dt_); // jerk
        SmoothSeries(derivative, w15_);
        const std::vector<double>& jerk = derivative;

        // Which way the jerk turns; frames within three of the
        // recording's ends repeat the last sign (0 before the first).
        signs.assign(to - from, 0);
        signed char sign = 0;
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t f = first + j;
            if (f >= 3 && f + 3 < frames_ && j >= 3 && j + 3 < n) {
                sign = static_cast<signed char>(Sign(CalculateAcceleration(&jerk[j - 3], step_)));
            }
            if (f >= from && f < to) {
                signs[f - from] = sign;
            }
        }
    }

private:
    RawDataFile& recording_;
    unsigned frames_;
    unsigned channels_;
    bool usable_ = false;
    int slots_[3] = {};
    double zeros_[3] = {};
    double gains_[3] = {};
    int w15_ = 1;
    int w25_ = 1;
    double dt_ = 0.0;
    double step_ = 0.0;
    unsigned margin_ = 0;
};

} // namespace

double CalculateAcceleration(const double y[7], double dt) {
    return (y[0] + 2.0 * y[1] - y[2] - 4.0 * y[3] - y[4] + 2.0 * y[5] + y[6]) / (16.0 * dt * dt);
}

double DirectionAngle(double x, double y) {
    if (std::fabs(x) < std::numeric_limits<float>::min()) {
        return 0.0;
    }
    double angle = std::atan(y / x);
    if (x < 0.0) {
        angle += std::numbers::pi;
    } else if (y < 0.0) {
        angle += 2.0 * std::numbers::pi;
    }
    return angle * 180.0 / std::numbers::pi;
}

PatternAngles CalculatePatternAngles(const Vec& opening, const Vec& closing, bool leftSide) {
    PatternAngles angles;
    const double frontalOpen = DirectionAngle(opening.x, -opening.y);
    const double horizontalOpen = DirectionAngle(-opening.z, opening.x);
    angles.frontalOpening = leftSide ? frontalOpen - 180.0 : 360.0 - frontalOpen;
    angles.horizontalOpening = (leftSide ? 360.0 - horizontalOpen : horizontalOpen) - 90.0;
    const double frontalClose = DirectionAngle(closing.x, -closing.y);
    const double horizontalClose = DirectionAngle(-closing.z, closing.x);
    angles.frontalClosing = leftSide ? 360.0 - frontalClose : frontalClose - 180.0;
    angles.horizontalClosing = (leftSide ? horizontalClose : 360.0 - horizontalClose) - 90.0;
    return angles;
}

void SmoothSeries(std::vector<double>& values, int width) {
    const std::size_t half = static_cast<std::size_t>(std::max(width, 1) / 2);
    const std::size_t n = values.size();
    Filter<double> filter(width);
    for (std::size_t j = 0; j < half && j < n; ++j) {
        filter.Add(values[j]);
    }
    std::size_t j = 0;
    for (; j + half < n; ++j) {
        filter.Add(values[j + half]);
        values[j] = filter.Output();
    }
    for (; j < n; ++j) {
        values[j] = filter.Output();
        filter.DropOldest();
    }
}

JawPositions::JawPositions(RawDataFile& recording) : recording_(recording) {
    channels_ = recording.NumberOfChannels();
    const int vertical = recording.GetChannelOrder(1);
    const int antPost = recording.GetChannelOrder(0);
    const int lateral = recording.GetChannelOrder(3);
    usable_ =
        vertical != NoSlot && antPost != NoSlot && lateral != NoSlot && recording.SampleRate() > 0;
    if (!usable_) {
        return;
    }
    verticalSlot_ = vertical;
    antPostSlot_ = antPost;
    lateralSlot_ = lateral;
    const unsigned short closed = recording.GetMinimum(1);
    verticalZero_ = closed;
    antPostZero_ = recording.GetCorrespondingValue(1, closed, 0);
    lateralZero_ = recording.GetCorrespondingValue(1, closed, 3);
    verticalGain_ = recording.gain_as_float(vertical) * MillimetresPerCount;
    antPostGain_ = recording.gain_as_float(antPost) * MillimetresPerCount;
    lateralGain_ = recording.gain_as_float(lateral) * MillimetresPerCount;
    msPerFrame_ = 1000.0 / recording.SampleRate();
}

double JawPositions::Sample(unsigned frame, int slot, double zero, double gain) const {
    if (slot < 0) {
        return 0.0;
    }
    return (recording_[frame * channels_ + static_cast<unsigned>(slot)] - zero) * gain;
}

ResampledCycle ResampleCycle(const JawPositions& positions, const TCycle& cycle, int n) {
    ResampledCycle r;
    if (!positions.Usable() || n < 1) {
        return r;
    }
    const auto points = static_cast<std::size_t>(2 * n + 1);
    r.vertical.reserve(points);
    r.antPost.reserve(points);
    r.lateral.reserve(points);
    r.time.reserve(points);
    r.velocity.reserve(points);

    double previousDistance = 0.0;
    double previousTime = 0.0;
    double previousSpeed = 0.0;
    auto store = [&](unsigned frame) {
        const double v = positions.Vertical(frame);
        const double a = positions.AntPost(frame);
        const double l = positions.Lateral(frame);
        const double t = (static_cast<double>(frame) - cycle.Start()) * positions.MsPerFrame();
        const double squares = v * v + a * a + l * l;
        const double distance = squares > 0.0 ? std::sqrt(squares) : squares;
        double velocity = 0.0;
        if (!r.velocity.empty()) {
            const double dt = t - previousTime;
            if (dt == 0.0) {
                // Two points on one frame: the step repeats the last speed.
                velocity = r.velocity.back();
            } else {
                const double u = (distance - previousDistance) * 1000.0 / dt;
                velocity = r.velocity.size() == 1
                               ? u
                               : std::copysign((std::fabs(u) + std::fabs(previousSpeed)) * 0.5, u);
                previousSpeed = u;
            }
        }
        r.vertical.push_back(v);
        r.antPost.push_back(a);
        r.lateral.push_back(l);
        r.time.push_back(t);
        r.velocity.push_back(velocity);
        previousTime = t;
        previousDistance = distance;
    };

    // Opening: the steps are measured from the onset, the flat bottom
    // before the start, and climbed from the start.
    const double top = positions.Vertical(cycle.TurningPoint());
    unsigned onset = cycle.Start();
    while (onset > 0 && positions.Vertical(onset - 1) <= positions.Vertical(onset)) {
        --onset;
    }
    while (onset < cycle.Start() && positions.Vertical(onset + 1) == positions.Vertical(onset)) {
        ++onset;
    }
    const double rise = (top - positions.Vertical(onset)) / n;
    double level = positions.Vertical(cycle.Start());
    unsigned f = cycle.Start();
    for (int i = 0; i < n; ++i) {
        while (positions.Vertical(f) < level && f < cycle.TurningPoint()) {
            ++f;
        }
        store(f);
        level += rise;
    }
    // Closing: equal steps down from the turning point to the occlusion
    // start; point N is the turning point itself.
    const double fall = (top - positions.Vertical(cycle.OcclusionStart())) / n;
    level = top;
    f = cycle.TurningPoint();
    for (int i = n; i <= 2 * n; ++i) {
        while (positions.Vertical(f) > level && f < cycle.OcclusionStart()) {
            ++f;
        }
        store(f);
        level -= fall;
    }
    return r;
}

void CalculateJerkiness(RawDataFile& recording, const std::vector<TCycle>& cycles,
                        double& openingMean, double& openingSD, double& closingMean,
                        double& closingSD) {
    openingMean = openingSD = closingMean = closingSD = 0.0;
    const JerkSeries jerk(recording);
    if (cycles.empty() || !jerk.Usable()) {
        return;
    }
    std::vector<double> opening;
    std::vector<double> closing;
    opening.reserve(cycles.size());
    closing.reserve(cycles.size());
    std::vector<signed char> signs;
    for (const TCycle& c : cycles) {
        // The signs over the cycle's opening and closing, then the changes
        // between consecutive frames of each phase.
        const unsigned from = std::min(c.Start(), c.TurningPoint());
        const unsigned to = std::max(c.OcclusionStart(), c.TurningPoint());
        jerk.SignsOver(from, to, signs);
        opening.push_back(CountChanges(signs, 0, c.TurningPoint() - from));
        closing.push_back(CountChanges(signs, c.TurningPoint() - from, to - from));
    }
    const int n = static_cast<int>(cycles.size());
    openingMean = Calc_Mean_And_SD(n, opening.data(), openingSD);
    closingMean = Calc_Mean_And_SD(n, closing.data(), closingSD);
}

// ---- The document's series and pattern -----------------------------------------------------

namespace {

// The cycles a series is taken over (see CalculatePositions). False when
// there are none to take in the modes without a list: the series are then
// left as they are.
bool SeriesCycles(const std::vector<TCycle>& all, int starting, int maxCycles, int numberValid,
                  bool validOnly, const std::vector<TCycle>* list, std::vector<TCycle>& chosen) {
    chosen.clear();
    if (list) {
        for (const TCycle& c : *list) {
            if (c.Valid() != 0) {
                chosen.push_back(c);
            }
        }
        return true;
    }
    long long count =
        validOnly ? std::min(maxCycles, numberValid) : static_cast<long long>(all.size());
    const std::size_t skipped =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(starting - 1, 0)), all.size());
    for (std::size_t j = 0; j < skipped; ++j) {
        count -= all[j].Valid() != 0;
    }
    // More valid cycles before the starting cycle than may be counted:
    // nothing, as for a count of 0.
    if (count <= 0) {
        return false;
    }
    for (std::size_t j = skipped; j < all.size() && static_cast<long long>(chosen.size()) < count;
         ++j) {
        if (!validOnly || all[j].Valid() != 0) {
            chosen.push_back(all[j]);
        }
    }
    return true;
}

// A new series of the values, its mean and deviation computed.
std::unique_ptr<TNumericArray> MakeSeries(const std::vector<double>& values) {
    const int n = static_cast<int>(values.size());
    auto series = std::make_unique<TNumericArray>(n);
    for (int j = 0; j < n; ++j) {
        series->Add(j, values[static_cast<std::size_t>(j)]);
    }
    series->NumberOfValues(n);
    series->ComputeMeanAndSD();
    return series;
}

} // namespace

bool TMasticationDocument::CutByRecordingEnd(const TCycle& cycle) const {
    return !CycleList.empty() && cycle.Number() == CycleList.back().Number();
}

void TMasticationDocument::CalculatePositions(bool validOnly, const std::vector<TCycle>* cycles) {
    RawDataFile* data = GetData();
    std::vector<TCycle> chosen;
    if (!data || !SeriesCycles(CycleList, Starting, MaximumCycles, NumberValid(), validOnly, cycles,
                               chosen)) {
        return;
    }
    const JawPositions positions(*data);
    if (!positions.Usable()) {
        return;
    }
    std::vector<double> start, turning, occlusion, tcpVertical, tcpAntPost, tcpLateral;
    for (const TCycle& c : chosen) {
        start.push_back(positions.Vertical(c.Start()));
        turning.push_back(positions.Vertical(c.TurningPoint()));
        occlusion.push_back(positions.Vertical(c.OcclusionStart()));
        if (CutByRecordingEnd(c)) {
            continue;
        }
        tcpVertical.push_back(positions.Vertical(c.TerminalPosition()));
        tcpAntPost.push_back(positions.AntPost(c.TerminalPosition()));
        tcpLateral.push_back(positions.Lateral(c.TerminalPosition()));
    }
    StartVerticalSeries = MakeSeries(start);
    TurningPointVerticalSeries = MakeSeries(turning);
    OcclusionVerticalSeries = MakeSeries(occlusion);
    TCPVerticalSeries = MakeSeries(tcpVertical);
    TCPAntPostSeries = MakeSeries(tcpAntPost);
    TCPLateralSeries = MakeSeries(tcpLateral);
}

void TMasticationDocument::CalculateTimes(bool validOnly, const std::vector<TCycle>* cycles) {
    RawDataFile* data = GetData();
    std::vector<TCycle> chosen;
    if (!data || data->SampleRate() == 0 ||
        !SeriesCycles(CycleList, Starting, MaximumCycles, NumberValid(), validOnly, cycles,
                      chosen)) {
        return;
    }
    const double k = 1000.0 / data->SampleRate();
    auto span = [k](std::uint32_t from, std::uint32_t to) {
        return (static_cast<double>(to) - from) * k;
    };
    std::vector<double> opening, closing, occlusal, whole;
    for (const TCycle& c : chosen) {
        opening.push_back(span(c.Start(), c.TurningPoint()));
        closing.push_back(span(c.TurningPoint(), c.OcclusionStart()));
        if (CutByRecordingEnd(c)) {
            continue;
        }
        occlusal.push_back(span(c.OcclusionStart(), c.End()));
        whole.push_back(span(c.Start(), c.End()));
    }
    OpeningTimesSeries = MakeSeries(opening);
    ClosingTimesSeries = MakeSeries(closing);
    OcclusalTimesSeries = MakeSeries(occlusal);
    CycleTimesSeries = MakeSeries(whole);
}

void TMasticationDocument::CalculateLateralWidths(bool validOnly,
                                                  const std::vector<TCycle>* cycles) {
    RawDataFile* data = GetData();
    std::vector<TCycle> chosen;
    if (!data || !data->ChannelPresent(3) ||
        !SeriesCycles(CycleList, Starting, MaximumCycles, NumberValid(), validOnly, cycles,
                      chosen)) {
        return;
    }
    std::vector<double> widths;
    for (const TCycle& c : chosen) {
        unsigned widest = c.Start();
        unsigned narrowest = c.Start();
        data->GetMaxMinOffsets(c.Start(), c.OcclusionStart(), 3, widest, narrowest);
        widths.push_back(data->GetEGNChannelValue(3, widest) -
                         data->GetEGNChannelValue(3, narrowest));
    }
    MaxLateralWidthsSeries = MakeSeries(widths);
}

void TMasticationDocument::CalculateACP() {
    RawDataFile* data = GetData();
    if (!NormalPattern || !data) {
        return;
    }
    const JawPositions positions(*data);
    const int n = NormalPattern->NumberOfPoints();
    if (!positions.Usable() || n < 1) {
        return;
    }
    // The valid cycles from the starting cycle on, at most MaxCycles.
    int count = NumberValid();
    const std::size_t skipped = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(Starting - 1, 0)), CycleList.size());
    for (std::size_t j = 0; j < skipped; ++j) {
        count -= CycleList[j].Valid() != 0;
    }
    if (count < 1) {
        return;
    }
    count = std::min(count, MaximumCycles);
    if (count < 1) {
        return;
    }

    PointsPerPhase = n;
    Pattern = std::make_unique<TACP>(count, n);
    ACPCycleList.clear();
    for (std::size_t j = skipped;
         j < CycleList.size() && static_cast<int>(ACPCycleList.size()) < count; ++j) {
        const TCycle& cycle = CycleList[j];
        if (cycle.Valid() == 0) {
            continue;
        }
        const int column = static_cast<int>(ACPCycleList.size());
        ACPCycleList.push_back(cycle);
        const ResampledCycle r = ResampleCycle(positions, cycle, n);
        for (int i = 0; i <= 2 * n; ++i) {
            const auto p = static_cast<std::size_t>(i);
            Pattern->Vertical().Value(i, column) = r.vertical[p];
            Pattern->AntPost().Value(i, column) = r.antPost[p];
            Pattern->Lateral().Value(i, column) = r.lateral[p];
            Pattern->Time().Value(i, column) = r.time[p];
            Pattern->Velocity().Value(i, column) = r.velocity[p];
        }
    }
    Pattern->ComputeStatistics();

    CalculatePositions(true, &ACPCycleList);
    CalculateTimes(true, &ACPCycleList);
    CalculateLateralWidths(true, &ACPCycleList);
    CalculateJerkiness(*data, ACPCycleList, OpeningJerkMean, OpeningJerkDeviation, ClosingJerkMean,
                       ClosingJerkDeviation);

    // Directions (lateral, vertical, anteroposterior) from the closed ends
    // of the pattern into it, and their angles.
    auto point = [this](int i) {
        return Vec(Pattern->Lateral().Mean(i), Pattern->Vertical().Mean(i),
                   Pattern->AntPost().Mean(i));
    };
    OpeningDir = (point(1) - point(0)).Normalize();
    ClosingDir = (point(2 * n - 1) - point(2 * n)).Normalize();
    const PatternAngles angles = CalculatePatternAngles(OpeningDir, ClosingDir, Left);
    Pattern->FrontalOpeningAngle(angles.frontalOpening);
    Pattern->HorizontalOpeningAngle(angles.horizontalOpening);
    Pattern->FrontalClosingAngle(angles.frontalClosing);
    Pattern->HorizontalClosingAngle(angles.horizontalClosing);

    SetDirty(true);
    NotifyViews(kAnalysisChanged);
}

void TMasticationDocument::GetACPMeasurements(double timeMs, double& vertical, double& antPost,
                                              double& lateral) const {
    vertical = antPost = lateral = 0.0;
    if (!Pattern) {
        return;
    }
    const int n = Pattern->NumberOfPoints();
    const TCycleAverage& time = Pattern->Time();
    auto blend = [&](int a, int b, double fraction) {
        vertical = Pattern->Vertical().Mean(a) +
                   (Pattern->Vertical().Mean(b) - Pattern->Vertical().Mean(a)) * fraction;
        antPost = Pattern->AntPost().Mean(a) +
                  (Pattern->AntPost().Mean(b) - Pattern->AntPost().Mean(a)) * fraction;
        lateral = Pattern->Lateral().Mean(a) +
                  (Pattern->Lateral().Mean(b) - Pattern->Lateral().Mean(a)) * fraction;
    };
    for (int i = 0; i <= 2 * n; ++i) {
        if (time.Mean(i) > timeMs) {
            // Before the first point (a negative time): the first point.
            if (i == 0) {
                blend(0, 0, 0.0);
                return;
            }
            blend(i - 1, i, (timeMs - time.Mean(i - 1)) / (time.Mean(i) - time.Mean(i - 1)));
            return;
        }
    }
    // In the occlusal phase: back from the last point towards the first
    // over the rest of the mean cycle time.
    const double last = std::trunc(time.Mean(2 * n));
    const double cycleTime = CycleTimesSeries ? CycleTimesSeries->Mean() : 0.0;
    const double fraction = cycleTime - last > 0.0 ? (timeMs - last) / (cycleTime - last) : 0.0;
    blend(2 * n, 0, fraction);
}
