// The silent engine: plays nothing, but its position advances with the
// multimedia clock at the format's rate while anything is queued, and stops
// at the end of what was queued, as a real device's does.

#include "platform/win/MultimediaClock.h"
#include "platform/winmm/WaveEngine.h"
#include "platform/winmm/WaveOut.h"

#include <algorithm>

namespace winmm {
namespace {

class SilentWaveEngine final : public WaveEngine {
public:
    explicit SilentWaveEngine(const WAVEFORMATEX& format)
        : Rate(format.nSamplesPerSec), BlockAlign(format.nBlockAlign), RunningSince(timeGetTime()) {}

    void Append(const char*, std::size_t bytes) override {
        const std::uint64_t played = PlayedFrames();
        if (played == QueuedEnd) {
            // Idle until now: the clock starts again where it stopped.
            StartFrame = played;
            RunningSince = timeGetTime();
        }
        QueuedEnd += bytes / BlockAlign;
    }

    std::uint64_t PlayedFrames() override {
        const DWORD elapsed = timeGetTime() - RunningSince;
        const std::uint64_t advanced = static_cast<std::uint64_t>(elapsed) * Rate / 1000;
        return std::min(QueuedEnd, StartFrame + advanced);
    }

    void Reset() override {
        StartFrame = 0;
        QueuedEnd = 0;
        RunningSince = timeGetTime();
    }

private:
    const std::uint64_t Rate;
    const std::uint64_t BlockAlign;
    DWORD RunningSince;
    std::uint64_t StartFrame = 0;
    std::uint64_t QueuedEnd = 0;
};

} // namespace

std::unique_ptr<WaveEngine> MakeSilentEngine(const WAVEFORMATEX& format) {
    return std::make_unique<SilentWaveEngine>(format);
}

} // namespace winmm
