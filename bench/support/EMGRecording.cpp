/*
 * Builds synthetic muscle recordings in memory: one function sets up the channels and rate, the
 * other fills that recording frame by frame and calculates statistics once all samples are in.
 */
#include "bench/support/EMGRecording.h"

#include "data/ChannelRecord.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace benchrec {

std::unique_ptr<RawDataFile> NewMuscleRecording(unsigned rate, unsigned frames) {
    auto recording = std::make_unique<RawDataFile16>(frames * kMuscles * 2);
    std::vector<ChannelRecord> records;
    const char* labels[] = {"TA-R", "TA-L", "MM-R", "MM-L", "DA-R", "DA-L", "SCM-R", "SCM-L"};
    for (unsigned c = 0; c < kMuscles; ++c) {
        records.emplace_back(static_cast<int>(4 + c), 0, 10, labels[c]);
    }
    recording->InitializeSampling(kMuscles, records.data(), false);
    recording->SampleRate(static_cast<unsigned short>(rate));
    return recording;
}

std::unique_ptr<RawDataFile> MakeClenchRecording(unsigned rate, unsigned frames) {
    auto recording = NewMuscleRecording(rate, frames);
    std::vector<unsigned short> frame(kMuscles);
    for (unsigned f = 0; f < frames; ++f) {
        // Integer division gives whole seconds, so rate must not be zero; at 1000, frames 0 to
        // 1999 are loud, 2000 to 9999 quiet, and 10000 is loud again.
        const double envelope = (f / rate) % 10 < 2 ? 3000.0 : 100.0;
        for (unsigned c = 0; c < kMuscles; ++c) {
            // Both sines stay within 1, so values keep between 29768 and 35768 and fit 16 bits.
            frame[c] = static_cast<unsigned short>(
                32768.0 + envelope *
                              std::sin(2.0 * std::numbers::pi * (80.0 + 15.0 * c) * f / rate) *
                              std::sin(0.37 * f + c));
        }
        recording->write_sample(frame.data(), kMuscles);
    }
    recording->CalculateStatistics(recording->SampleCount(), true);
    return recording;
}

} // namespace benchrec
