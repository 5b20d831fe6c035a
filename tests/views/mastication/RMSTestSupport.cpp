/*
 * Builds in-memory recordings for tests from a sample function evaluated per channel and frame,
 * and overwrites stretches of an existing trace in place. A recording is created for its data
 * width, given its channel records, filled one frame at a time, and measured at the end, in that
 * order. Both functions treat a recording as interleaved frames with one sample per channel slot.
 */
#include "tests/views/mastication/RMSTestSupport.h"

#include "data/ChannelRecord.h"

#include <string>

namespace rmstest {

std::unique_ptr<RawDataFile> MakeSignalRecording(int width, unsigned short rate,
                                                 const std::vector<int>& numbers, unsigned frames,
                                                 const SampleFunction& sample,
                                                 unsigned char gainCode) {
    const auto channels = static_cast<unsigned>(numbers.size());
    // At least one sample is reserved, so an empty channel list or zero frames still gives a
    // buffer of nonzero size.
    const unsigned samples = channels * frames > 0 ? channels * frames : 1;
    std::unique_ptr<RawDataFile> recording;
    if (width == 8) {
        recording = std::make_unique<RawDataFile8>(samples);
    } else if (width == 12) {
        recording = std::make_unique<RawDataFile12>(samples * 2);
    } else {
        recording = std::make_unique<RawDataFile16>(samples * 2);
    }
    std::vector<ChannelRecord> records;
    std::vector<std::string> labels;
    for (int number : numbers) {
        labels.push_back("CH" + std::to_string(number));
    }
    // All labels exist before a c_str() is taken, because a growing vector moves its strings and
    // earlier pointers would dangle.
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        records.emplace_back(numbers[i], gainCode, 1, labels[i].c_str());
    }
    recording->InitializeSampling(channels, records.data(), false);
    recording->SampleRate(rate);
    recording->SetName("Signal");
    std::vector<unsigned short> frame(channels);
    for (unsigned f = 0; f < frames; ++f) {
        for (unsigned s = 0; s < channels; ++s) {
            frame[s] = sample(numbers[s], f);
        }
        recording->write_sample(frame.data(), static_cast<int>(channels));
    }
    recording->CalculateStatistics(recording->SampleCount(), true);
    return recording;
}

void FillTrace(RawDataFile& trace, int number, unsigned from, unsigned to, unsigned short value) {
    const unsigned channels = trace.NumberOfChannels();
    const auto slot = static_cast<unsigned>(trace.GetChannelOrder(number));
    // With 4 channels, slot 2 of frame 10 is sample 10 * 4 + 2 = 42. If from is not below to,
    // nothing changes.
    for (unsigned f = from; f < to; ++f) {
        trace.replace(f * channels + slot, value);
    }
}

} // namespace rmstest
