#include "tests/views/emg/EmgTestRecordings.h"

#include "data/ChannelRecord.h"

namespace emgtest {

std::vector<Muscle> StandardMuscles() {
    return {{4, "TA-R"}, {5, "TA-L"}, {6, "MM-R"},   {7, "MM-L"},
            {8, "DA-R"}, {9, "DA-L"}, {10, "SCM-R"}, {11, "SCM-L"}};
}

std::unique_ptr<RawDataFile>
MakeEmgRecording(const std::vector<Muscle>& muscles, unsigned frames, unsigned short rate,
                 const std::function<unsigned short(int, unsigned)>& sample) {
    const auto channels = static_cast<unsigned>(muscles.size());
    auto recording = std::make_unique<RawDataFile16>(std::max(1u, channels * frames) * 2);
    std::vector<ChannelRecord> records;
    for (const Muscle& m : muscles)
        records.emplace_back(m.Number, 0, 10, m.Label.c_str());
    recording->InitializeSampling(channels, records.data(), false);
    recording->SampleRate(rate);
    recording->EnableMusclesA();
    recording->EnableMusclesB();
    std::vector<unsigned short> frame(channels);
    for (unsigned f = 0; f < frames; ++f) {
        for (unsigned s = 0; s < channels; ++s)
            frame[s] = sample(static_cast<int>(s), f);
        recording->write_sample(frame.data(), static_cast<int>(channels));
    }
    recording->CalculateStatistics(recording->SampleCount(), true);
    return recording;
}

double MicrovoltsPerCount(RawDataFile& recording) {
    return recording.gain_as_float(0) * 1600.0;
}

} // namespace emgtest
