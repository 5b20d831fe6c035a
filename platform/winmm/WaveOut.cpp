// Wave-output devices: each keeps the queue of written buffers, asks its
// engine how far playing has come, and reports finished buffers through the
// callback on the thread that opened it.

#include "platform/winmm/WaveOut.h"

#include "platform/winmm/WaveEngine.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <deque>
#include <mutex>
#include <unordered_set>

// Implements the wave-output calls over a table of open handles: each call turns its handle back
// into a device and refuses unknown handles and foreign threads before acting. A written buffer
// goes to the engine and into the device's queue, tagged with the frame count at which it ends; a
// timer compares those ends with the engine's position and reports the buffers passed. A buffer's
// flags carry its state between calls, so the expected order is open, prepare, write, done or
// reset, unprepare, close.
struct HWAVEOUT__ {};

namespace {

// How often a device looks for finished buffers while it has any queued.
constexpr int kDonePollMilliseconds = 10;

class WaveOutDevice final : public HWAVEOUT__ {
public:
    // The format must have passed IsPlayableFormat: the divisions by nBlockAlign and
    // nSamplesPerSec rely on neither being zero. The constructing thread becomes the owner, and
    // its event loop drives DonePoll.
    WaveOutDevice(const WAVEFORMATEX& format, WAVECALLBACK callback, DWORD_PTR instance,
                  std::unique_ptr<winmm::WaveEngine> engine)
        : Format(format), Callback(callback), Instance(instance), Engine(std::move(engine)),
          Owner(QThread::currentThread()) {
        DonePoll.setInterval(kDonePollMilliseconds);
        QObject::connect(&DonePoll, &QTimer::timeout, [this] { ReportFinished(); });
    }

    bool OnOwnerThread() const { return QThread::currentThread() == Owner; }
    bool Busy() const { return !Queue.empty(); }

    // Expects a prepared header that is not queued, which waveOutWrite checks. EndFrame is the
    // running total including this buffer: with 2-byte frames, two buffers of 4410 bytes end at
    // frames 2205 and 4410. WHDR_PREPARED is kept, so a finished header can be written again
    // without preparing it anew.
    void Write(WAVEHDR* header) {
        header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        Engine->Append(header->lpData, header->dwBufferLength);
        QueuedFrames += header->dwBufferLength / Format.nBlockAlign;
        Queue.push_back({header, QueuedFrames});
        // The poll stops whenever the queue empties, so a write has to set it going again.
        DonePoll.start();
    }

    void Reset() {
        // The engine lets go of the queued bytes before any buffer is reported done, since the
        // caller may reuse its memory from then on.
        Engine->Reset();
        QueuedFrames = 0;
        DonePoll.stop();
        std::deque<Entry> finished;
        // The queue is emptied first, so the device already counts as idle while the callbacks
        // run.
        finished.swap(Queue);
        for (const Entry& entry : finished) {
            Finish(entry.Header);
        }
    }

    std::uint64_t PlayedFrames() { return Engine->PlayedFrames(); }
    const WAVEFORMATEX& GetFormat() const { return Format; }

    void Notify(UINT message, DWORD_PTR param1 = 0) {
        if (Callback) {
            // The handle passed is the same base-class pointer that waveOutOpen gave the caller,
            // so the two compare equal.
            Callback(reinterpret_cast<HWAVEOUT>(static_cast<HWAVEOUT__*>(this)), message, Instance, param1, 0);
        }
    }

private:
    struct Entry {
        WAVEHDR* Header;
        std::uint64_t EndFrame; // counted since open or the last reset
    };

    // End frames never decrease along the queue, so looking at the front is enough. With ends at
    // 2205 and 4410 and 3000 frames played, the first buffer is reported and the second waits for
    // a later poll.
    void ReportFinished() {
        const std::uint64_t played = Engine->PlayedFrames();
        while (!Queue.empty() && Queue.front().EndFrame <= played) {
            WAVEHDR* header = Queue.front().Header;
            Queue.pop_front();
            Finish(header);
        }
        if (Queue.empty()) {
            DonePoll.stop();
        }
    }

    // The flags change before the callback, which therefore sees the buffer as done; the header is
    // not touched after it.
    void Finish(WAVEHDR* header) {
        header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        Notify(WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
    }

    const WAVEFORMATEX Format;
    const WAVECALLBACK Callback;
    const DWORD_PTR Instance;
    std::unique_ptr<winmm::WaveEngine> Engine;
    QThread* const Owner;
    QTimer DonePoll;
    std::deque<Entry> Queue;
    std::uint64_t QueuedFrames = 0;
};

// Open devices, so that a stale or foreign handle is refused, never used.
std::mutex openDevicesMutex;
std::unordered_set<HWAVEOUT__*> openDevices;

// The device behind a handle, when it is open and called on its own thread.
WaveOutDevice* DeviceOf(HWAVEOUT handle, MMRESULT& error) {
    {
        std::lock_guard lock(openDevicesMutex);
        // The handle is only compared with the set here; it is not dereferenced until it is known
        // to be open.
        if (handle == nullptr || openDevices.count(handle) == 0) {
            error = MMSYSERR_INVALHANDLE;
            return nullptr;
        }
    }
    auto* device = static_cast<WaveOutDevice*>(handle);
    if (!device->OnOwnerThread()) {
        error = MMSYSERR_ERROR;
        return nullptr;
    }
    error = MMSYSERR_NOERROR;
    return device;
}

// Block align and byte rate must agree with the other fields: 16-bit stereo at 44100 needs 4 and
// 176400. An accepted block align is thus 1, 2 or 4.
bool IsPlayableFormat(const WAVEFORMATEX& f) {
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 1 &&
           f.nSamplesPerSec <= 192000 && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
           f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

} // namespace

MMRESULT waveOutOpen(LPHWAVEOUT device, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
    if (deviceId != WAVE_MAPPER && deviceId != 0) {
        return MMSYSERR_BADDEVICEID;
    }
    if (flags != CALLBACK_NULL && flags != CALLBACK_FUNCTION) {
        return MMSYSERR_INVALFLAG;
    }
    if (device == nullptr || format == nullptr || (flags == CALLBACK_FUNCTION && callback == 0)) {
        return MMSYSERR_INVALPARAM;
    }
    if (!IsPlayableFormat(*format)) {
        return WAVERR_BADFORMAT;
    }
    std::unique_ptr<winmm::WaveEngine> engine = winmm::MakeDeviceEngine(*format);
    // Lack of a usable output is not an error to the caller: the silent engine takes over and
    // buffers are still reported done.
    if (!engine) {
        engine = winmm::MakeSilentEngine(*format);
    }
    const auto function = flags == CALLBACK_FUNCTION ? reinterpret_cast<WAVECALLBACK>(callback) : nullptr;
    auto* opened = new WaveOutDevice(*format, function, instance, std::move(engine));
    {
        std::lock_guard lock(openDevicesMutex);
        openDevices.insert(opened);
    }
    *device = opened;
    // Sent from inside the call, after the handle is registered and stored for the caller.
    opened->Notify(WOM_OPEN);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
    MMRESULT error;
    WaveOutDevice* device = DeviceOf(handle, error);
    if (!device) {
        return error;
    }
    // An empty buffer may have null data. With 4-byte frames a length of 4410 is refused
    // (remainder 2) and 4412 accepted.
    if (header == nullptr || size < sizeof(WAVEHDR) ||
        (header->lpData == nullptr && header->dwBufferLength > 0) ||
        header->dwBufferLength % device->GetFormat().nBlockAlign != 0) {
        return MMSYSERR_INVALPARAM;
    }
    if ((header->dwFlags & WHDR_INQUEUE) != 0) {
        return WAVERR_STILLPLAYING;
    }
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
    MMRESULT error;
    WaveOutDevice* device = DeviceOf(handle, error);
    if (!device) {
        return error;
    }
    if (header == nullptr || size < sizeof(WAVEHDR)) {
        return MMSYSERR_INVALPARAM;
    }
    if ((header->dwFlags & WHDR_PREPARED) == 0) {
        return WAVERR_UNPREPARED;
    }
    if ((header->dwFlags & WHDR_INQUEUE) != 0) {
        return WAVERR_STILLPLAYING;
    }
    device->Write(header);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT handle) {
    MMRESULT error;
    WaveOutDevice* device = DeviceOf(handle, error);
    if (!device) {
        return error;
    }
    device->Reset();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT handle, LPMMTIME time, UINT size) {
    MMRESULT error;
    WaveOutDevice* device = DeviceOf(handle, error);
    if (!device) {
        return error;
    }
    if (time == nullptr || size < sizeof(MMTIME)) {
        return MMSYSERR_INVALPARAM;
    }
    const std::uint64_t frames = device->PlayedFrames();
    const WAVEFORMATEX& format = device->GetFormat();
    switch (time->wType) {
    case TIME_BYTES:
        time->u.cb = static_cast<DWORD>(frames * format.nBlockAlign);
        break;
    case TIME_MS:
        // Multiplied in 64 bits before dividing, to keep fractions of a second: 22050 frames at
        // 44100 give 500 ms, where dividing first would give 0.
        time->u.ms = static_cast<DWORD>(frames * 1000 / format.nSamplesPerSec);
        break;
    default:
        time->wType = TIME_SAMPLES;
        time->u.sample = static_cast<DWORD>(frames);
        break;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
    MMRESULT error;
    if (DeviceOf(handle, error) == nullptr) {
        return error;
    }
    if (header == nullptr || size < sizeof(WAVEHDR)) {
        return MMSYSERR_INVALPARAM;
    }
    if ((header->dwFlags & WHDR_INQUEUE) != 0) {
        return WAVERR_STILLPLAYING;
    }
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT handle) {
    MMRESULT error;
    WaveOutDevice* device = DeviceOf(handle, error);
    if (!device) {
        return error;
    }
    // A buffer counts as queued until it has been reported, even if it has played out, so closing
    // early takes a waveOutReset first.
    if (device->Busy()) {
        return WAVERR_STILLPLAYING;
    }
    {
        std::lock_guard lock(openDevicesMutex);
        openDevices.erase(handle);
    }
    // The handle is already out of the set when WOM_CLOSE is sent, but the device must still
    // exist, as Notify reads its callback and instance.
    device->Notify(WOM_CLOSE);
    delete device;
    return MMSYSERR_NOERROR;
}
