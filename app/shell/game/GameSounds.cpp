/*
 * Loads a module's WAVE resources into memory and plays them on one wave-output device they share.
 * The constructor loads the sounds in resource order; the first whose format opens the device
 * fixes that format, and later ones are prepared only if theirs matches. Play looks a sound up by
 * its resource number and queues its prepared header, doing nothing for one that did not load or
 * was not prepared. The destructor stops, unprepares, frees and closes, in that order.
 */
#include "app/shell/game/GameSounds.h"

#include "model3d/ResourceBuffer.h"
#include "platform/win/Resources.h"
#include "views/jva/WaveFile.h"

#include <cstring>
#include <istream>

namespace game {

namespace {

// The device's reports need no answer: a sound's header says whether it
// still plays.
void IgnoreDeviceReport(HWAVEOUT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}

// The average byte rate is left out: for PCM it follows from the sample rate and the block size.
bool SameFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
    return a.wFormatTag == b.wFormatTag && a.nChannels == b.nChannels &&
           a.nSamplesPerSec == b.nSamplesPerSec && a.wBitsPerSample == b.wBitsPerSample &&
           a.nBlockAlign == b.nBlockAlign;
}

} // namespace

Sound::Sound(const WaveFile& wave) {
    const WaveFormatChunk& format = wave.Format();
    Format_.wFormatTag = format.FormatTag;
    Format_.nChannels = format.Channels;
    Format_.nSamplesPerSec = format.SamplesPerSecond;
    Format_.nAvgBytesPerSec = format.BytesPerSecond;
    Format_.nBlockAlign = format.BlockAlign;
    Format_.wBitsPerSample = format.BitsPerSample;
    Format_.cbSize = 0;
    Samples_.assign(wave.Bytes(), wave.Bytes() + wave.DataLength());
    // The header points into Samples_, so that vector must not be resized while the header is in
    // use.
    Header_.lpData = Samples_.data();
    Header_.dwBufferLength = static_cast<DWORD>(Samples_.size());
    Header_.dwFlags = 0;
    Header_.dwLoops = 0;
}

void Sound::Play(HWAVEOUT device) {
    if (!device || !(Header_.dwFlags & WHDR_PREPARED)) {
        return;
    }
    if (!AllowOverlap && IsQueued()) {
        return;
    }
    waveOutWrite(device, &Header_, sizeof(WAVEHDR));
}

GameSounds::GameSounds(HINSTANCE module) {
    for (int k = 0; k < kCount; ++k) {
        Sounds[static_cast<std::size_t>(k)] = LoadSound(module, kFirst + static_cast<UINT>(k));
    }
}

GameSounds::~GameSounds() {
    if (Device_) {
        // The reset hands back the buffers still queued: a queued header cannot be unprepared, and
        // its samples must not be freed while the device may read them.
        waveOutReset(Device_);
        for (auto& sound : Sounds) {
            if (sound && (sound->Header().dwFlags & WHDR_PREPARED)) {
                waveOutUnprepareHeader(Device_, &sound->Header(), sizeof(WAVEHDR));
            }
        }
    }
    for (auto& sound : Sounds) {
        sound.reset();
    }
    if (Device_) {
        waveOutClose(Device_);
    }
}

std::unique_ptr<Sound> GameSounds::LoadSound(HINSTANCE module, UINT resource) {
    HRSRC found = FindResource(module, MAKEINTRESOURCE(resource), "WAVE");
    if (!found) {
        return nullptr;
    }
    ResourceBuffer buffer(module, found);
    std::istream in(&buffer);
    if (!in.good()) {
        return nullptr;
    }
    const WaveFile wave(in);
    if (wave.ReadFailed() || wave.DataLength() == 0) {
        return nullptr;
    }
    auto sound = std::make_unique<Sound>(wave);
    // A failed open leaves Device_ null, so the next sound to load tries again with its own
    // format.
    if (!Device_) {
        HWAVEOUT device = nullptr;
        if (waveOutOpen(&device, WAVE_MAPPER, &sound->Format(),
                        reinterpret_cast<DWORD_PTR>(&IgnoreDeviceReport), 0,
                        CALLBACK_FUNCTION) == MMSYSERR_NOERROR) {
            Device_ = device;
            DeviceFormat = sound->Format();
        }
    }
    // A sound in another format than the device's cannot be played on it.
    if (Device_ && SameFormat(sound->Format(), DeviceFormat)) {
        waveOutPrepareHeader(Device_, &sound->Header(), sizeof(WAVEHDR));
    }
    return sound;
}

Sound* GameSounds::Find(int resource) {
    const int k = resource - static_cast<int>(kFirst);
    if (k < 0 || k >= kCount) {
        return nullptr;
    }
    return Sounds[static_cast<std::size_t>(k)].get();
}

void GameSounds::Play(int resource) {
    if (Sound* sound = Find(resource)) {
        sound->Play(Device_);
    }
}

} // namespace game
