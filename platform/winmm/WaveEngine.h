#pragma once

// What sounds a wave-output device's buffers: the default output through
// Qt Multimedia, or a silent engine that only keeps time. Both count the
// frames played since they started or were last reset; the device decides
// from that count which buffers are done.

#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <cstdint>
#include <memory>

struct WAVEFORMATEX;

namespace winmm {

class WaveEngine {
public:
    virtual ~WaveEngine() = default;
    // Queues `bytes` bytes of whole frames after those queued before. The
    // bytes stay where they are (the caller's buffer) until played or reset.
    virtual void Append(const char* data, std::size_t bytes) = 0;
    // Frames played since start or the last reset; never more than queued.
    virtual std::uint64_t PlayedFrames() = 0;
    // Drops everything queued and starts counting from 0.
    virtual void Reset() = 0;
};

// The silent engine: the multimedia clock (timeGetTime) at the format's rate.
CLY_EXPORT std::unique_ptr<WaveEngine> MakeSilentEngine(const WAVEFORMATEX& format);
// The default output device, or null when there is none that takes the
// format, when its module cannot be loaded, when no Qt application runs,
// or when CALYRA_AUDIO is "silent".
CLY_EXPORT std::unique_ptr<WaveEngine> MakeDeviceEngine(const WAVEFORMATEX& format);

} // namespace winmm
