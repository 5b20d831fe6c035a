/*
 * Builds a synthetic chewing recording whose true cycle times are known. The cycles are first laid
 * out in fractional frames from the options; then one pass over the frames turns the jaw's
 * position at that moment into a sample for each channel. The list of channel numbers, in slot
 * order, decides both the channel records and the signal written to a slot. Pauses and statistics
 * follow, since they need the laid-out cycles and the written samples. The cycle count for a given
 * length and the points on the generating curve are worked out from the options alone.
 */
#include "tests/views/mastication/ChewingRecording.h"

#include "data/ChannelRecord.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace chewrec {

namespace {

constexpr double HalfPi = std::numbers::pi / 2.0;
constexpr unsigned short MidLevel = 32768;

// A deterministic spread in [-1, 1] for cycle `i` and measure `k`.
double Spread(int i, int k) {
    // The product term gives each measure its own step per cycle (1.7 for k = 0, 2.1 for k = 1),
    // so the phases do not lengthen and shorten together.
    return std::sin(1.7 * i + 2.3 * k + 0.4 * i * k);
}

const char* EmgLabel(int number) {
    static const char* const labels[] = {"TA-R", "TA-L", "MM-R",  "MM-L",
                                         "DA-R", "DA-L", "SCM-R", "SCM-L"};
    return number >= 4 && number <= 11 ? labels[number - 4] : "Ch";
}

const char* JawLabel(int number) {
    switch (number) {
    case 0:
        return "A/P";
    case 1:
        return "Vert";
    case 3:
        return "Lat";
    default:
        return "Ch";
    }
}

// The position in the returned list is the slot in the frame. Given labels take precedence over
// the `emg` flag, and at most eight are used. With the default jaw channels, `sixteenChannels`
// yields 3 jaw, 8 EMG and then the unused numbers 2 and 12 to 15.
std::vector<int> ChannelNumbers(const ChewingOptions& options) {
    std::vector<int> numbers = options.jawChannels;
    if (!options.emgLabels.empty()) {
        for (std::size_t j = 0; j < options.emgLabels.size() && j < 8; ++j) {
            numbers.push_back(4 + static_cast<int>(j));
        }
    } else if (options.emg || options.sixteenChannels) {
        for (int number = 4; number <= 11; ++number) {
            numbers.push_back(number);
        }
    }
    if (options.sixteenChannels) {
        for (int number = 0; number < 16 && numbers.size() < 16; ++number) {
            if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) {
                numbers.push_back(number);
            }
        }
    }
    return numbers;
}

// Where the jaw is at one moment: vertical and anteroposterior in mm from
// the closed position, lateral in mm towards the chewing side, and how far
// the closing has come (0 outside closing), for the muscle bursts.
struct JawState {
    double vertical = 0.0;
    double antPost = 0.0;
    double lateral = 0.0;
    // Negative means not closing; 0 is already the first moment of closing, so the burst code
    // tests for >= 0.
    double closing = -1.0;
    double occlusalMs = -1.0; // time since contact in the occlusal phase
};

// Keeps references, so the options and the cycle list must outlive it and the list must not change
// meanwhile.
class Timeline {
public:
    Timeline(const ChewingOptions& options, const std::vector<GeneratedCycle>& cycles)
        : options_(options), cycles_(cycles), rate_(options.rate) {}

    // Frames are asked for in increasing order.
    JawState At(double frame) {
        // The index only moves forward, so an earlier frame asked for later would miss its cycle.
        // A frame equal to `end` belongs to the next cycle.
        while (next_ < cycles_.size() && cycles_[next_].end <= frame) {
            ++next_;
        }
        JawState state;
        if (next_ >= cycles_.size() || frame < cycles_[next_].start) {
            return state;
        }
        const GeneratedCycle& c = cycles_[next_];
        // Positive lateral values are the patient's left.
        const double side = options_.chewingSide == 1 ? 1.0 : -1.0;
        if (frame < c.turningPoint) {
            const double u = (frame - c.start) / (c.turningPoint - c.start);
            // The tremor is weighted by a half sine that is 0 at both ends of the opening, so it
            // shifts neither the closed level nor the height at the turning point.
            state.vertical =
                c.openingMm * std::sin(HalfPi * u) +
                options_.openingTremorMm * std::sin(std::numbers::pi * u) *
                    std::sin(2.0 * std::numbers::pi * 12.0 * (frame - c.start) / rate_);
            state.lateral = side * options_.lateralOpeningMm * std::sin(std::numbers::pi * u);
        } else if (frame < c.occlusionStart) {
            const double u = (frame - c.turningPoint) / (c.occlusionStart - c.turningPoint);
            state.vertical = c.openingMm * std::cos(HalfPi * u);
            state.lateral = side * options_.lateralClosingMm * std::sin(std::numbers::pi * u);
            state.closing = u;
        } else {
            state.occlusalMs = (frame - c.occlusionStart) * 1000.0 / rate_;
        }
        // Scaled by the ordinary opening, not this cycle's: with 4 mm at 15 mm, a cycle opening
        // 15.45 mm moves 4.12 mm forward. The ordinary opening must not be 0.
        state.antPost = options_.antPostMm * state.vertical / options_.openingMm;
        return state;
    }

private:
    const ChewingOptions& options_;
    const std::vector<GeneratedCycle>& cycles_;
    double rate_;
    std::size_t next_ = 0;
};

unsigned short Clip(double value, unsigned short maximum) {
    return static_cast<unsigned short>(
        std::clamp(std::lround(value), 0L, static_cast<long>(maximum)));
}

} // namespace

// Uses the ordinary phase lengths, without variation, outliers or pauses. With the defaults one
// minute leaves 58000 ms for cycles of 800 ms: 72.5, cut to 72. Too short a time still gives one
// cycle.
int CyclesForMinutes(const ChewingOptions& options, double minutes) {
    const double cycleMs = options.openingMs + options.closingMs + options.occlusalMs;
    const double chewingMs = minutes * 60000.0 - options.leadInMs - options.tailMs;
    return std::max(1, static_cast<int>(chewingMs / cycleMs));
}

// Inverts the vertical curve to find the phase fraction u, then evaluates the other curves there.
// With the defaults, 7.5 of 15 mm gives u = 1/3 and 100 ms on opening, but u = 2/3 and about 487
// ms on closing. The tremor is left out.
CurvePoint GeneratingCurveAt(const ChewingOptions& options, bool opening, double verticalMm,
                             double openingMm) {
    // Positive lateral values are the patient's left.
    const double side = options.chewingSide == 1 ? 1.0 : -1.0;
    // Clamped because asin and acos are undefined outside this range.
    const double ratio = std::clamp(verticalMm / openingMm, 0.0, 1.0);
    CurvePoint point;
    point.antPost = options.antPostMm * verticalMm / options.openingMm;
    if (opening) {
        const double u = std::asin(ratio) / HalfPi;
        point.lateral = side * options.lateralOpeningMm * std::sin(std::numbers::pi * u);
        point.timeMs = u * options.openingMs;
    } else {
        const double u = std::acos(ratio) / HalfPi;
        point.lateral = side * options.lateralClosingMm * std::sin(std::numbers::pi * u);
        point.timeMs = options.openingMs + u * options.closingMs;
    }
    return point;
}

ChewingRecording MakeChewingRecording(const ChewingOptions& options) {
    ChewingRecording result;
    result.options = options;
    const double framesPerMs = options.rate / 1000.0;

    // The cycles in fractional frames; each starts a little way between
    // frames so the sampled measures spread.
    double t = options.leadInMs * framesPerMs + 0.37;
    // Counts from 1 to match the cycle numbers in the options, where 0 therefore selects no cycle.
    for (int i = 1; i <= options.cycles; ++i) {
        GeneratedCycle c;
        double opening = options.openingMs * (1.0 + options.variation * Spread(i, 0));
        if (i == options.outlierCycle) {
            opening *= options.outlierFactor;
            c.outlier = true;
        }
        const double closing = i == options.snapCycle
                                   ? 20.0
                                   : options.closingMs * (1.0 + options.variation * Spread(i, 1));
        const double occlusal = options.occlusalMs * (1.0 + options.variation * Spread(i, 2));
        c.openingMm = options.openingMm * (1.0 + options.variation * Spread(i, 3));
        c.start = t;
        c.turningPoint = c.start + opening * framesPerMs;
        c.occlusionStart = c.turningPoint + closing * framesPerMs;
        t = c.occlusionStart + occlusal * framesPerMs;
        // The pause is added before `end` is stored, so it belongs to this cycle's occlusal phase
        // and the next cycle starts after it.
        if (std::find(options.pauseAfterCycles.begin(), options.pauseAfterCycles.end(), i) !=
            options.pauseAfterCycles.end()) {
            t += options.pauseMs * framesPerMs;
        }
        c.end = t;
        result.cycles.push_back(c);
    }
    // Rounded up to whole frames: no cycles, no lead-in and a 15 ms tail at 1000 frames per second
    // give 15.37, so 16 frames.
    const auto frames = static_cast<unsigned int>(std::ceil(t + options.tailMs * framesPerMs));

    const std::vector<int> numbers = ChannelNumbers(options);
    const auto channels = static_cast<unsigned int>(numbers.size());
    // Two bytes per sample; the minimum of one sample keeps the size above 0 when no channel is
    // recorded.
    auto recording = std::make_unique<RawDataFile16>(std::max(1u, frames * channels) * 2);
    std::vector<ChannelRecord> records;
    for (int number : numbers) {
        const bool jaw = number == 0 || number == 1 || number == 3;
        const char* label = jaw ? JawLabel(number) : EmgLabel(number);
        if (!jaw && number >= 4 &&
            static_cast<std::size_t>(number - 4) < options.emgLabels.size()) {
            label = options.emgLabels[static_cast<std::size_t>(number - 4)];
        }
        records.emplace_back(number, options.gainCode, 1, label);
    }
    recording->InitializeSampling(channels, records.data(), false);
    recording->SampleRate(options.rate);
    // The length of the whole recording in ms, not the interval between frames.
    recording->SamplePeriod(static_cast<unsigned int>(frames * 1000.0 / options.rate));
    recording->EnableTranslationData();
    if (options.emg || options.sixteenChannels || !options.emgLabels.empty()) {
        recording->EnableMusclesA();
        recording->EnableMusclesB();
    }
    recording->ChewingSide(options.chewingSide);
    recording->Description("Chewing");

    // Millimetres to counts, by the vertical slot's gain (all jaw slots
    // share the gain code).
    const int slot = recording->GetChannelOrder(1) != 255 ? recording->GetChannelOrder(1) : 0;
    const double mmPerCount = recording->gain_as_float(slot) * 80.0;
    // A gain of 0 gives 0 counts, which leaves the jaw channels flat instead of dividing by zero.
    result.countsPerMm = mmPerCount > 0.0 ? 1.0 / mmPerCount : 0.0;
    const unsigned short maximum = recording->MaximumValue();
    const double counts = result.countsPerMm;
    // When clipped, the rest level lies 0.8 of an ordinary opening below the maximum: of 15 mm, 12
    // fit and the top 3 are cut flat.
    const double closed = options.clipped ? maximum - 0.8 * options.openingMm * counts : 8000.0;
    result.closedLevel = Clip(closed, maximum);

    Timeline timeline(options, result.cycles);
    std::vector<unsigned short> frame(channels);
    for (unsigned int f = 0; f < frames; ++f) {
        const JawState jaw = timeline.At(f);
        for (unsigned int s = 0; s < channels; ++s) {
            const int number = numbers[s];
            double value = MidLevel;
            if (number == 1) {
                value = closed + jaw.vertical * counts;
            } else if (number == 0) {
                value = 30000.0 + jaw.antPost * counts;
            } else if (number == 3) {
                value = 30000.0 + jaw.lateral * counts;
            } else if (number >= 4 && number <= 11) {
                // Each muscle on its own carrier.
                // A burst while closing against the bolus, a clench after a
                // silence at contact, a faint hum otherwise.
                const double clench = jaw.occlusalMs - options.clenchDelayMs;
                // Closing is tested first, then the 120 ms clench. With a delay of 40 ms the
                // clench runs from 40 to 160 ms after contact and peaks at 100 ms. Outside the
                // occlusal phase `clench` is -1 - 40 = -41, which leaves the hum.
                const double envelope = jaw.closing >= 0.0
                                            ? 6000.0 * std::sin(std::numbers::pi * jaw.closing)
                                        : clench >= 0.0 && clench < 120.0
                                            ? 4000.0 * std::sin(std::numbers::pi * clench / 120.0)
                                            : 150.0;
                // The carrier advances per frame, not per ms: 1.42 radians for channel 4, 2.33 for
                // channel 11. Its frequency therefore scales with the sample rate.
                value = MidLevel + envelope * std::sin(f * (0.9 + 0.13 * number));
            } else {
                value = MidLevel + 200.0 * std::sin(f * 0.001 * (number + 1));
            }
            frame[s] = options.allZeros ? 0 : Clip(value, maximum);
        }
        recording->write_sample(frame.data(), static_cast<int>(channels));
    }
    // Must run before the cycles are cleared below. Numbers without a cycle are skipped, and the
    // pause is marked at its first frame, one pause length before the cycle's end.
    for (int after : options.pauseAfterCycles) {
        if (after >= 1 && after <= options.cycles) {
            const GeneratedCycle& c = result.cycles[static_cast<std::size_t>(after - 1)];
            recording->AddPause(static_cast<int>(c.end - options.pauseMs * framesPerMs));
        }
    }
    recording->CalculateStatistics(recording->SampleCount(), true);
    // A recording of zeros holds no movement, so no cycles are reported for it.
    if (options.allZeros) {
        result.cycles.clear();
    }
    result.recording = std::move(recording);
    return result;
}

} // namespace chewrec
