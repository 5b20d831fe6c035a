/*
 * Starts from a jaw recording at rest and overwrites three channels with a cycle computed from the
 * frame number, so tests can predict each sample.
 */
#include "tests/views/mastication/SineChewing.h"

#include "tests/views/egn/EgnTestSupport.h"

#include <cmath>

namespace chewtest {

std::unique_ptr<RawDataFile> SineChewing(unsigned frames, unsigned short rate, unsigned restFrames) {
    constexpr unsigned short kBase = 30000;
    auto recording = egntest::MakeJawRecording(true, false, frames, kBase, rate);
    for (unsigned f = restFrames; f < frames; ++f) {
        const double t = static_cast<double>(f - restFrames) / rate;
        // Runs 0, 1, 0 over each second, so channel 1 peaks at 30000 + 16000 = 46000 at t = 0.5,
        // within unsigned short.
        const double opening = 0.5 * (1.0 - std::cos(2.0 * M_PI * t));
        egntest::SetSample(*recording, 1, f, static_cast<unsigned short>(kBase + 16000 * opening));
        egntest::SetSample(*recording, 0, f, static_cast<unsigned short>(kBase + 8000 * opening));
        egntest::SetSample(*recording, 3, f,
                           static_cast<unsigned short>(kBase + 8000 * std::sin(2.0 * M_PI * t)));
    }
    recording->CalculateStatistics(frames, true);
    return recording;
}

} // namespace chewtest
