/*
 * Generates jaw-tracking recordings by asking a caller's function for each sample, and offers a
 * ready motion curve that such a function can use. The recording is configured before samples are
 * written, and statistics come last, over the full sample count.
 */
#include "bench/support/JawRecording.h"

#include "data/ChannelRecord.h"

#include <cmath>
#include <numbers>

namespace benchrec {

std::unique_ptr<RawDataFile16> MakeJawRecording(unsigned rate, unsigned frames, const std::vector<int>& numbers,
                                                const SampleFunction& sample, bool rotation) {
    const auto count = static_cast<unsigned>(numbers.size());
    auto recording = std::make_unique<RawDataFile16>(frames * count * 2);
    std::vector<ChannelRecord> channels;
    for (int number : numbers) {
        channels.emplace_back(number, 0, 1, "Ch");
    }
    recording->InitializeSampling(count, channels.data(), false);
    recording->SampleRate(static_cast<unsigned short>(rate));
    recording->EnableTranslationData();
    if (rotation) {
        recording->EnableRotationData();
    }
    std::vector<unsigned short> frame(count);
    for (unsigned f = 0; f < frames; ++f) {
        for (unsigned s = 0; s < count; ++s) {
            frame[s] = sample(f, s);
        }
        recording->write_sample(frame.data(), static_cast<int>(count));
    }
    recording->CalculateStatistics(recording->SampleCount(), false);
    return recording;
}

double OpeningAt(double seconds) {
    // At 2.6 s the cycle is 0.6, the half sine's peak, giving 1; from 1.2 up to 2 the jaw stays
    // closed.
    const double cycle = std::fmod(seconds, 2.0);
    return cycle < 1.2 ? std::sin(std::numbers::pi * cycle / 1.2) : 0.0;
}

// With opening from 0 to 1, axis 0 spans 12000 to 42000 and axis 1 30000 to 36000, so the casts
// stay in 16-bit range.
unsigned short OpeningJawSample(double seconds, unsigned axis) {
    const double opening = OpeningAt(seconds);
    switch (axis) {
    case 0:
        return static_cast<unsigned short>(12000 + 30000 * opening);
    case 1:
        return static_cast<unsigned short>(30000 + 6000 * opening);
    default:
        return static_cast<unsigned short>(29491 + 2000 * std::sin(seconds));
    }
}

} // namespace benchrec
