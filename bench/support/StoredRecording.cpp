/*
 * Fills a 12-bit recording with seeded random noise whose strength switches per channel between
 * baseline and burst; the same seed and frame count give the same samples.
 */
#include "bench/support/StoredRecording.h"

#include <algorithm>
#include <random>
#include <vector>

namespace benchrec {

std::unique_ptr<RawDataFile12> MakeStoredRecording(unsigned frames, unsigned seed) {
    auto recording = std::make_unique<RawDataFile12>(kStoredChannels * frames * 2);
    std::vector<ChannelRecord> channels;
    for (unsigned c = 0; c < kStoredChannels; ++c)
        channels.emplace_back(4 + static_cast<int>(c), 0, 1, "EMG");
    recording->InitializeSampling(kStoredChannels, channels.data(), false);
    recording->SampleRate(kStoredRate);
    recording->Description("Benchmark recording");
    recording->Date("03/07/2011");
    recording->EnableMusclesA();
    recording->EnableMusclesB();
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 6.0);
    std::vector<unsigned short> frame(kStoredChannels);
    for (unsigned f = 0; f < frames; ++f) {
        for (unsigned c = 0; c < kStoredChannels; ++c) {
            // Blocks of 700 frames: channel 0 bursts in frames 0 to 699 and again from 3500,
            // channel 1 in 2800 to 3499; channels five apart burst together.
            const bool burst = ((f / 700 + c) % 5) == 0;
            const double value = 2048.0 + noise(random) * (burst ? 25.0 : 1.0);
            // Clamping before the cast keeps an extreme noise peak inside the 12-bit range.
            frame[c] = static_cast<unsigned short>(std::clamp(value, 0.0, 4095.0));
        }
        recording->write_sample(frame.data(), static_cast<int>(kStoredChannels));
    }
    return recording;
}

} // namespace benchrec
