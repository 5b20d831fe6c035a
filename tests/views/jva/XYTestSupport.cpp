/*
 * Builds a 16-bit recording of one jaw opening in memory and gives tests the positions it holds.
 * OpeningFraction turns a frame into a share of the widest opening, which OpeningAt and LateralAt
 * scale to millimetres. MakeOpeningRecording converts these same values to counts, so the expected
 * numbers and the stored samples cannot drift apart.
 */
#include "tests/views/jva/XYTestSupport.h"

#include "data/ChannelRecord.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace jvaxytest {
namespace {

// 0 closed, 1 widest, by the phase of the frame.
double OpeningFraction(const OpeningSpec& spec, unsigned frame, bool* closing = nullptr) {
    // With 3000 frames the jaw starts to open at frame 600, is widest at 1500 and closed again at
    // 2400. A recording without frames counts as closed.
    const double t = spec.frames ? static_cast<double>(frame) / spec.frames : 0.0;
    // The widest frame itself does not count as closing, so it keeps its full sideways deviation.
    if (closing) {
        *closing = t > kOpenEnd && t < kCloseEnd;
    }
    if (t < kOpenStart || t >= kCloseEnd) {
        return 0.0;
    }
    if (t <= kOpenEnd) {
        return (t - kOpenStart) / (kOpenEnd - kOpenStart);
    }
    return (kCloseEnd - t) / (kCloseEnd - kOpenEnd);
}

// Rounding shifts a stored position by up to half a count. The sum must stay within 0 to 65535, or
// the cast changes the value.
unsigned short Counts(double mm, double millimetresPerCount) {
    return static_cast<unsigned short>(std::lround(kRestCounts + mm / millimetresPerCount));
}

} // namespace

double OpeningAt(const OpeningSpec& spec, unsigned frame) {
    return spec.maxOpening * OpeningFraction(spec, frame);
}

double LateralAt(const OpeningSpec& spec, unsigned frame) {
    bool closing = false;
    const double f = OpeningFraction(spec, frame, &closing);
    // Opening deviates to the side; closing comes straight back down.
    return closing ? 0.0 : spec.lateralAtMax * f;
}

// For an even frame count the product is whole: 3000 frames give frame 1500.
unsigned WidestFrame(const OpeningSpec& spec) {
    return static_cast<unsigned>(std::ceil(kOpenEnd * spec.frames));
}

std::unique_ptr<RawDataFile> MakeOpeningRecording(const OpeningSpec& spec) {
    // The order here is the order of the slots in each frame; gains and samples below go by slot,
    // not by channel number.
    const std::vector<int> numbers =
        spec.quickScan ? std::vector<int>{1, 8, 11} : std::vector<int>{1, 0, 3, 8, 11};
    const auto channels = static_cast<unsigned>(numbers.size());
    auto recording = std::make_unique<RawDataFile16>(channels * spec.frames * 2);
    std::vector<ChannelRecord> records;
    // Indexed by channel number, hence the blanks for numbers that are not recorded.
    const char* labels[] = {"A/P", "Vert", "", "Lat", "", "", "", "", "LDA", "", "", "RDA"};
    for (int number : numbers) {
        records.emplace_back(number, spec.gainCode, 1, labels[number]);
    }
    recording->InitializeSampling(channels, records.data(), false);
    recording->SampleRate(spec.rate);
    // Length in milliseconds; a rate of 0 gives 0 instead of a division by zero.
    recording->SamplePeriod(spec.rate ? spec.frames * 1000 / spec.rate : 0);
    recording->EnableTranslationData();
    recording->EnableVibrationData();
    recording->QuickScan(spec.quickScan ? 1 : 0);
    recording->Description("Open and close");
    recording->Date("05/14/2024");
    recording->SetName("Opening");

    std::vector<unsigned short> frame(channels);
    for (unsigned f = 0; f < spec.frames; ++f) {
        const double fraction = OpeningFraction(spec, f);
        for (unsigned s = 0; s < channels; ++s) {
            // The scale follows each slot's gain, so another gainCode changes the counts but not
            // the millimetres.
            const double mmPerCount = recording->gain_as_float(static_cast<int>(s)) * 80.0;
            switch (numbers[s]) {
            case 1:
                frame[s] = Counts(OpeningAt(spec, f), mmPerCount);
                break;
            case 0:
                frame[s] = Counts(spec.apAtMax * fraction, mmPerCount);
                break;
            case 3:
                frame[s] = Counts(LateralAt(spec, f), mmPerCount);
                break;
            default:
                // The joint sound channels rest at mid-scale: this recording has no vibration.
                frame[s] = 32768;
                break;
            }
        }
        recording->write_sample(frame.data(), static_cast<int>(channels));
    }
    // Has to follow the last write_sample, since it covers the samples counted so far.
    recording->CalculateStatistics(recording->SampleCount(), true);
    return recording;
}

} // namespace jvaxytest
