// The one sound of sndPlaySound: a copy of its samples written to a device
// of their format. When the device reports the buffer done, closing is left
// to the event loop (a wave-output callback must not call the device).

#include "platform/winmm/PlaySound.h"

#include "platform/win/Resources.h"
#include "platform/winmm/WaveBytes.h"
#include "platform/winmm/WaveOut.h"

#include <QFile>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct PlayingSound {
    // Which play this is: a report of an earlier, stopped sound must not
    // close a newer one that happens to live at the same address.
    std::uint64_t Number = 0;
    HWAVEOUT Device = nullptr;
    WAVEHDR Header;
    std::vector<char> Samples;
};

// The sound playing now; owned here, touched only on the thread that plays.
std::unique_ptr<PlayingSound> current;
std::uint64_t playsStarted = 0;

void Close(std::unique_ptr<PlayingSound> sound) {
    if (!sound || !sound->Device) {
        return;
    }
    waveOutReset(sound->Device);
    waveOutUnprepareHeader(sound->Device, &sound->Header, sizeof(WAVEHDR));
    waveOutClose(sound->Device);
}

void CloseIfDone(std::uint64_t finished) {
    if (current && current->Number == finished) {
        Close(std::move(current));
    }
}

void OnDeviceReport(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    if (message != WOM_DONE) {
        return;
    }
    const auto finished = static_cast<std::uint64_t>(instance);
    // Closed later, from the event loop; by then a newer sound may have
    // replaced it, and then there is nothing to do.
    QTimer::singleShot(0, [finished] { CloseIfDone(finished); });
}

std::vector<BYTE> ReadSoundFile(const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    constexpr qint64 kLargestSoundFile = 64 * 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestSoundFile) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

bool Start(const void* bytes, std::size_t size) {
    const std::optional<winmm::PcmWaveView> wave = winmm::ReadPcmWave(bytes, size);
    if (!wave) {
        return false;
    }
    auto sound = std::make_unique<PlayingSound>();
    sound->Number = ++playsStarted;
    const auto* samples = reinterpret_cast<const char*>(wave->Samples);
    sound->Samples.assign(samples, samples + wave->SampleBytes);
    sound->Header.lpData = sound->Samples.data();
    sound->Header.dwBufferLength = static_cast<DWORD>(sound->Samples.size());
    if (waveOutOpen(&sound->Device, WAVE_MAPPER, &wave->Format, reinterpret_cast<DWORD_PTR>(&OnDeviceReport),
                    static_cast<DWORD_PTR>(sound->Number), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        sound->Device = nullptr;
        return false;
    }
    if (waveOutPrepareHeader(sound->Device, &sound->Header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR ||
        waveOutWrite(sound->Device, &sound->Header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        Close(std::move(sound));
        return false;
    }
    current = std::move(sound);
    return true;
}

} // namespace

BOOL sndPlaySound(LPCSTR sound, UINT flags) {
    Close(std::move(current));
    if (sound == nullptr) {
        return TRUE;
    }
    if ((flags & SND_ASYNC) == 0) {
        return FALSE;
    }
    if ((flags & SND_MEMORY) != 0) {
        // A RIFF file says its own length: read the header first, then
        // hand the reader no more than the file claims.
        const auto* p = reinterpret_cast<const BYTE*>(sound);
        if (p[0] != 'R' || p[1] != 'I' || p[2] != 'F' || p[3] != 'F') {
            return FALSE;
        }
        const std::size_t claimed = 8 + (static_cast<std::size_t>(p[4]) | (static_cast<std::size_t>(p[5]) << 8) |
                                         (static_cast<std::size_t>(p[6]) << 16) |
                                         (static_cast<std::size_t>(p[7]) << 24));
        return Start(sound, claimed) ? TRUE : FALSE;
    }
    const std::vector<BYTE> file = ReadSoundFile(sound);
    return Start(file.data(), file.size()) ? TRUE : FALSE;
}

namespace winmm {
bool PlaySoundBytes(const void* bytes, std::size_t size) {
    Close(std::move(current));
    return Start(bytes, size);
}

bool PlayWaveResource(HINSTANCE module, UINT id) {
    HRSRC found = FindResource(module, MAKEINTRESOURCE(id), "WAVE");
    if (!found) {
        return false;
    }
    const void* bytes = LockResource(LoadResource(module, found));
    return bytes && PlaySoundBytes(bytes, SizeofResource(module, found));
}

bool IsSoundPlaying() { return current != nullptr; }
} // namespace winmm
