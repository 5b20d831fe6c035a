/*
 * Finds the chewing cycles in a recording's vertical channel, searches the muscle channels for
 * moments of common silence, and decides which cycles the jaw analysis averages. Detection walks
 * forward through alternating searches for inflection points and starts of motion, then sets the
 * ends in a second pass, because an end depends on the next cycle's start. The silence search
 * treats the muscles one at a time and then intersects the results. The document methods store the
 * detected list and recompute its validity flags; detection must come first, since validation
 * works on that list.
 */
#include "views/mastication/analysis/CycleDetection.h"

#include "data/Filter.h"
#include "data/RawDataFile.h"
#include "views/mastication/analysis/MasticationDocument.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr int NoSlot = 255;
constexpr int MaxMusclesPerSide = 2;

// The sample of a channel slot at a frame.
int SampleAt(RawDataFile& recording, int slot, unsigned frame) {
    // Samples are interleaved by frame: with 8 channels, slot 1 of frame 10 is element 81.
    return recording[frame * recording.NumberOfChannels() + static_cast<unsigned>(slot)];
}

// The silences of one muscle over [first, last), in order.
std::vector<SilentPeriod> SilencesOf(RawDataFile& recording, int channel, int cycle, unsigned first,
                                     unsigned last) {
    std::vector<SilentPeriod> found;
    unsigned from = first;
    unsigned start = 0;
    unsigned end = 0;
    // Each search starts afresh where the last silence ended, so its mean, thresholds and burst
    // come from the remaining frames only. The step of at least one frame keeps the loop finite.
    while (from < last && FindSilentPeriod(recording, channel, from, last, start, end)) {
        found.push_back({start, end, channel, cycle});
        from = std::max(end, from + 1);
    }
    return found;
}

// Periods are half open, so ones that merely touch, such as [10, 20) and [20, 30), do not overlap.
bool Overlap(const SilentPeriod& a, const SilentPeriod& b) {
    return (a.Start >= b.Start && a.Start < b.End) || (b.Start >= a.Start && b.Start < a.End);
}

// Narrows `range` to its overlap with the first silence of `list` that
// overlaps it; false when none does.
bool Narrow(SilentPeriod& range, const std::vector<SilentPeriod>& list) {
    // Only the first overlapping entry is used; later ones are not tried. [100, 140) against [120,
    // 160) becomes [120, 140).
    for (const SilentPeriod& s : list) {
        if (Overlap(range, s)) {
            range.Start = std::max(range.Start, s.Start);
            range.End = std::min(range.End, s.End);
            return true;
        }
    }
    return false;
}

} // namespace

unsigned DetectionStep(const RawDataFile& recording) {
    // 250 Hz gives 2.5, truncated to 2. Below 100 Hz the lower bound matters, as a step of 0 would
    // keep the searches from advancing.
    return std::max(1u, static_cast<unsigned>(recording.SampleRate() * 0.01));
}

// Returns the last step still within 1 mm of the level at first, once two successive steps lie
// outside. With steps of 10 frames from 0, values inside up to 50 and outside at 60 and 70 give
// 50. A single step outside is forgiven. The result is at least one step after first, which can
// lie beyond last on a short range.
std::uint32_t FindMotionStart(RawDataFile& recording, int channel, std::uint32_t first,
                              std::uint32_t last) {
    const int slot = recording.GetChannelOrder(channel);
    if (first >= last || slot == NoSlot) {
        return last;
    }
    const unsigned w = DetectionStep(recording);
    const float average = recording.GetAverage(channel);
    const auto gain = static_cast<float>(recording.gain_as_float(slot) * 80.0);
    // The average cancels out in the difference below, so d is the distance from the sample at
    // first.
    const float reference = (average - static_cast<float>(SampleAt(recording, slot, first))) * gain;
    unsigned f = first + w;
    unsigned result = f;
    bool outside = false;
    // f + w < last: the step after f must still lie before the end.
    while (f + w < last) {
        const float d = std::fabs(
            (average - static_cast<float>(SampleAt(recording, slot, f))) * gain - reference);
        if (d <= 1.0f) {
            result = f;
            outside = false;
        } else if (outside) {
            return result;
        } else {
            outside = true;
        }
        f += w;
    }
    return result;
}

int ChannelStatistics(RawDataFile& recording, int channel, unsigned first, unsigned last,
                      int& minimum, int& maximum, int& mean) {
    minimum = maximum = mean = 0;
    const int slot = recording.GetChannelOrder(channel);
    if (first >= last || slot == NoSlot) {
        return 0;
    }
    long long sum = 0;
    minimum = maximum = SampleAt(recording, slot, first);
    for (unsigned f = first; f < last; ++f) {
        const int v = SampleAt(recording, slot, f);
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
        sum += v;
    }
    mean = static_cast<int>(sum / static_cast<long long>(last - first));
    return mean;
}

// Runs through three states in one pass: waiting for the burst, watching for 9 ms without a swing
// across the mean, and waiting for activity to resume. On false, start and end may already hold a
// silence that did not end in the range, so callers must ignore them.
bool FindSilentPeriod(RawDataFile& recording, int channel, unsigned first, unsigned last,
                      unsigned& start, unsigned& end) {
    const int slot = recording.GetChannelOrder(channel);
    if (first >= last || slot == NoSlot) {
        return false;
    }
    int minimum = 0;
    int maximum = 0;
    int mean = 0;
    ChannelStatistics(recording, channel, first, last, minimum, maximum, mean);
    // The range is the height of the maximum above the mean, not peak to peak. A mean of 2000 and
    // a maximum of 3000 give an onset of 140, a swing of 200 and a resumption level of 150.
    const double range = maximum - mean;
    const double onset = range * 14 * 0.01;
    const double swing = range * 20 * 0.01;
    const double resumption = range * 15 * 0.01;
    const int w = recording.SampleRate() * 10 / 1000;
    const int k = recording.SampleRate() * 9 / 1000;
    Filter<int> filter(std::max(w, 1));

    bool burstSeen = false;
    bool silent = false;
    bool above = true;
    int counter = 0;
    unsigned candidate = first;
    for (unsigned f = first; f < last; ++f) {
        const int d = SampleAt(recording, slot, f) - mean;
        const int a = std::abs(d);
        if (!burstSeen) {
            filter.Add(a);
            // Frames at or above the onset level are counted in total and need not be adjacent; at
            // 2000 Hz the 21st one completes the burst.
            if (filter.Output() >= onset && ++counter > w) {
                burstSeen = true;
                counter = 0;
            }
            continue;
        }
        if (silent) {
            filter.Add(a);
            if (filter.Output() > resumption) {
                return true;
            }
        }
        // While no quiet frame has been counted the candidate moves along, so it marks where the
        // present run began.
        if (counter == 0) {
            candidate = f;
        }
        // The flag above holds the side of the mean the signal last swung to. With a swing of 200,
        // a fall to -150 leaves the counter standing, while one to -250 flips the side and
        // restarts it. Once a silence is under way, small excursions to the other side count as
        // quiet too.
        if (d > 0) {
            if (above) {
                ++counter;
            } else if (d > swing) {
                above = true;
                counter = 0;
            } else if (silent) {
                ++counter;
            }
        } else {
            if (!above) {
                ++counter;
            } else if (d < -swing) {
                above = false;
                counter = 0;
            } else if (silent) {
                ++counter;
            }
        }
        // At 2000 Hz 18 counted frames make a silence. Its start is fixed once, while end follows
        // each later frame whose run is long enough.
        if (counter >= k) {
            if (!silent) {
                silent = true;
                // Emptied so that the burst's deviations do not count towards the resumption.
                filter.Reset();
                start = candidate;
            }
            end = f;
        }
    }
    return false;
}

void FindSilentPeriods(std::vector<SilentPeriod>& periods, RawDataFile& recording, int cycle,
                       unsigned first, unsigned last) {
    std::vector<int> working;
    std::vector<int> balancing;
    for (int channel = 4; channel <= 11; ++channel) {
        if (!recording.ChannelPresent(channel) || !recording.IsElevatorMuscle(channel) ||
            (recording.VibrationData() && (channel == 8 || channel == 11))) {
            continue;
        }
        std::vector<int>& side =
            recording.IsWorkingSide(channel, recording.ChewingSide()) ? working : balancing;
        if (static_cast<int>(side.size()) < MaxMusclesPerSide) {
            side.push_back(channel);
        }
    }
    // The intersection needs both muscles of each side.
    if (static_cast<int>(working.size()) < MaxMusclesPerSide ||
        static_cast<int>(balancing.size()) < MaxMusclesPerSide) {
        return;
    }
    const std::vector<SilentPeriod> first0 = SilencesOf(recording, working[0], cycle, first, last);
    const std::vector<SilentPeriod> first1 = SilencesOf(recording, working[1], cycle, first, last);
    if (first0.empty() && first1.empty()) {
        return;
    }
    const std::vector<SilentPeriod> other0 =
        SilencesOf(recording, balancing[0], cycle, first, last);
    const std::vector<SilentPeriod> other1 =
        SilencesOf(recording, balancing[1], cycle, first, last);
    // Each silence of the first working muscle is cut down by the other three in turn: [100, 160)
    // with [110, 170), [90, 150) and [120, 180) leaves [120, 150). The first that survives is
    // appended and ends the search.
    for (const SilentPeriod& s : first0) {
        SilentPeriod range = s;
        if (Narrow(range, first1) && Narrow(range, other0) && Narrow(range, other1) &&
            range.Start < range.End) {
            periods.push_back(range);
            return;
        }
    }
}

// ---- Detection of the chewing cycles ---------------------------------------------------------

namespace {

// The vertical channel's searches over one recording.
class VerticalScan {
public:
    VerticalScan(RawDataFile& recording, unsigned limit)
        : recording_(recording), slot_(recording.GetChannelOrder(VerticalChannel)), limit_(limit) {}

    int At(unsigned frame) const { return SampleAt(recording_, slot_, frame); }
    unsigned Inflection(unsigned from) const {
        return recording_.FindInflectionPoint(VerticalChannel, from, limit_);
    }
    unsigned MotionStart(unsigned from) const {
        return FindMotionStart(recording_, VerticalChannel, from, limit_);
    }
    // The first frame from `from` towards `to` (either way) at least
    // `threshold` counts above `level`; `to` when there is none.
    unsigned Above(unsigned short level, unsigned from, unsigned to, int threshold) const {
        return recording_.FindValue(VerticalChannel, level, from, to, threshold, AtLeast);
    }
    unsigned Lowest(unsigned from, unsigned to) const {
        unsigned high = from;
        unsigned low = from;
        recording_.GetMaxMinOffsets(from, to, VerticalChannel, high, low);
        return low;
    }
    unsigned Highest(unsigned from, unsigned to) const {
        unsigned high = from;
        unsigned low = from;
        recording_.GetMaxMinOffsets(from, to, VerticalChannel, high, low);
        return high;
    }
    unsigned short Level(unsigned frame) const { return static_cast<unsigned short>(At(frame)); }

    static constexpr int VerticalChannel = 1;

private:
    RawDataFile& recording_;
    int slot_;
    unsigned limit_;
};

} // namespace

bool HasJawChannels(const RawDataFile& recording) {
    return recording.ChannelPresent(0) && recording.ChannelPresent(1) &&
           recording.ChannelPresent(3);
}

std::vector<TCycle> DetectChewingCycles(RawDataFile& recording, double occlusalThresholdMm) {
    std::vector<TCycle> cycles;
    if (!HasJawChannels(recording) || recording.SampleRate() == 0) {
        return cycles;
    }
    const unsigned w = DetectionStep(recording);
    const unsigned frames = recording.SampleCount();
    constexpr unsigned FirstFrame = 10;
    // The search ends two steps before the end; a recording too short for
    // that (or for the first search to begin) has no cycles.
    if (frames <= 2 * w + FirstFrame) {
        return cycles;
    }
    const unsigned limit = frames - 2 * w;
    const double countsToMm = recording.gain_as_float(recording.GetChannelOrder(1)) * 80.0;
    // Written as a negation so that a NaN is refused along with zero and negative factors, before
    // the division below.
    if (!(countsToMm > 0.0)) {
        return cycles;
    }
    // Rounded to the nearest count: 2 mm at 0.03 mm per count is 66.7, so 67.
    const int threshold = static_cast<int>(occlusalThresholdMm / countsToMm + 0.5);

    const VerticalScan v(recording, limit);
    unsigned p = v.Inflection(FirstFrame);
    unsigned m = v.MotionStart(p);
    short number = 0;
    while (m < limit) {
        const unsigned lo = v.Lowest(p, m);
        unsigned i = v.Inflection(m);
        // The opening starts at the first frame that lies the threshold above the low point. If
        // none does, this gives i itself, which the loop below takes as no opening.
        unsigned start = v.Above(v.Level(lo), lo, i, threshold);
        unsigned m2 = v.MotionStart(i);
        // No real opening: search again from where the jaw next moves.
        while (v.At(i) <= v.At(start) && m2 < limit) {
            i = v.Inflection(m2);
            start = v.Above(v.Level(m2), m2, i, threshold);
            m2 = v.MotionStart(i);
        }
        // The low point after the closing, and the last frame of the
        // closing still the threshold above it.
        const unsigned e0 = v.Inflection(m2);
        const unsigned occlusion = v.Above(v.Level(e0), e0, m2, threshold);
        const unsigned turningPoint = v.Highest(start, occlusion);
        // The order of the tests matters: the difference is unsigned, and an occlusion before the
        // turning point would wrap to a huge value. The closing must last more than three steps,
        // about 30 ms.
        if (occlusion < limit && occlusion > turningPoint && occlusion - turningPoint > 3 * w &&
            number < std::numeric_limits<short>::max()) {
            ++number;
            cycles.emplace_back(start, occlusion, turningPoint, number, 0u, 0u);
        }
        unsigned next = v.MotionStart(occlusion);
        // MotionStart gives back occlusion itself only when that is the limit; one more frame then
        // ends the loop.
        if (next == occlusion) {
            ++next;
        }
        // Every round moves on; a search that came back stops the scan.
        if (next <= m) {
            break;
        }
        m = next;
        p = occlusion;
    }
    if (!cycles.empty()) {
        SetChewingCycleEnds(recording, cycles);
    }
    return cycles;
}

// An occlusion at 500 and a next start at 620 give the end 619; a next start at 480 puts both end
// and terminal position at 500. The starts and occlusion frames must be final beforehand.
void SetChewingCycleEnds(RawDataFile& recording, std::vector<TCycle>& cycles) {
    const VerticalScan v(recording, recording.SampleCount());
    for (std::size_t j = 0; j < cycles.size(); ++j) {
        TCycle& c = cycles[j];
        const unsigned occlusion = c.OcclusionStart();
        if (j + 1 < cycles.size()) {
            const unsigned nextStart = cycles[j + 1].Start();
            c.SetEnd(nextStart > occlusion ? nextStart - 1 : occlusion);
            c.SetTerminalPosition(nextStart > occlusion ? v.Lowest(occlusion, nextStart)
                                                        : occlusion);
        } else {
            c.SetEnd(occlusion + 1);
            c.SetTerminalPosition(occlusion + 1);
        }
    }
}

// ---- The document's detection and validation ------------------------------------------------

short TMasticationDocument::DetectCycles() {
    ClearClasses();
    CycleList.clear();
    if (RawDataFile* data = GetData()) {
        CycleList = DetectChewingCycles(*data, Occlusal);
    }
    return static_cast<short>(CycleList.size());
}

void TMasticationDocument::SetCycleEnds() {
    if (RawDataFile* data = GetData()) {
        SetChewingCycleEnds(*data, CycleList);
    }
}

// Rebuilds the validity flags in a fixed order: accept all, recompute the series, test them, apply
// the user's rejections, exclude the last cycle. An earlier rejection survives the first step
// because it has its own flag.
void TMasticationDocument::ProcessCycles() {
    if (CycleList.empty()) {
        return;
    }
    CheckStoredBeforeChange();
    for (TCycle& cycle : CycleList) {
        cycle.SetValid(1);
    }
    CalculatePositions(false);
    CalculateLateralWidths(false);
    CalculateTimes(false);

    // The statistical test of the analysed cycles, from the starting cycle
    // on: a cycle whose measure lies further from the series' mean than the
    // limit allows (strictly) is not averaged. A starting cycle beyond the
    // list leaves nothing to test.
    const TNumericArray* tested[] = {StartVerticalSeries.get(), OcclusionVerticalSeries.get(),
                                     OpeningTimesSeries.get(), ClosingTimesSeries.get(),
                                     OcclusalTimesSeries.get()};
    // Starting is 1-based: a value of 3 skips two cycles, and element 0 of each series then
    // belongs to CycleList[2].
    const std::size_t skipped = std::min<std::size_t>(
        static_cast<std::size_t>(std::max(Starting - 1, 0)), CycleList.size());
    for (std::size_t j = 0; skipped + j < CycleList.size(); ++j) {
        for (const TNumericArray* series : tested) {
            if (!series ||
                static_cast<int>(j) >=
                    (series->NumberOfValues() ? series->NumberOfValues() : series->Size())) {
                continue;
            }
            const double value = (*series)[static_cast<int>(j)];
            // With mean 400, deviation 50 and limit 2, a value of 510 is excluded and 500 is kept.
            // One failed measure is enough.
            if (std::fabs(value - series->Mean()) > series->StandardDeviation() * SDLimit) {
                CycleList[skipped + j].SetValid(0);
                break;
            }
        }
    }
    for (TCycle& cycle : CycleList) {
        cycle.ApplyRejection();
    }
    // The recording ends in the last cycle's occlusal phase: its occlusal
    // time, cycle time and terminal position are not known, so it is not
    // averaged (a cycle before the starting cycle is left as it is).
    if (skipped < CycleList.size()) {
        CycleList.back().SetValid(0);
    }
    // Current is a copy, so it is fetched again to carry the new flags before the views hear of
    // the change.
    if (Current.Number() != 0) {
        Current = GetCycle(Current.Number());
    }
    NotifyViews(kAnalysisChanged);
}
