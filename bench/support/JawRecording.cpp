#include "bench/support/JawRecording.h"

#include "data/ChannelRecord.h"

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

} // namespace benchrec
