// libFuzzer target: arbitrary bytes as a sound file in memory for the
// notice player. A file that is accepted describes a playable format and
// samples lying wholly inside the input, in whole frames; its samples
// written into a new file read back the same.

#include "platform/winmm/WaveBytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto view = winmm::ReadPcmWave(data, size);
    if (!view) {
        return 0;
    }
    const auto* begin = reinterpret_cast<const std::uint8_t*>(view->Samples);
    if (begin < data || begin + view->SampleBytes > data + size ||
        view->SampleBytes % view->Format.nBlockAlign != 0) {
        std::abort();
    }
    if (view->Format.wBitsPerSample == 8 && view->Format.nChannels == 1) {
        const std::vector<std::uint8_t> samples(begin, begin + view->SampleBytes);
        const std::vector<BYTE> again = winmm::MakePcmWave(samples, view->Format.nSamplesPerSec);
        const auto reread = winmm::ReadPcmWave(again.data(), again.size());
        if (!reread || reread->SampleBytes != samples.size() ||
            (!samples.empty() && std::memcmp(reread->Samples, samples.data(), samples.size()) != 0)) {
            std::abort();
        }
    }
    return 0;
}
