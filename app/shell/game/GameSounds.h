#pragma once

// The game's sounds: WAVE resources of the program played on the default
// wave-output device. A sound asked for while it is still playing goes on
// undisturbed (it is not started again), so a sound asked for every frame
// (the saucer's hum, the extra life's beeps) plays continuously.
//
// The device is opened with the first sound that loads, on the thread that
// made the sounds (the user-interface thread), and closed with them.

#include "platform/win/WinTypes.h"
#include "platform/winmm/WaveOut.h"

#include <array>
#include <memory>
#include <vector>

class WaveFile;

namespace game {

// One PCM sound ready for the device: its format, its samples and the
// buffer header the device plays it from.
class Sound {
public:
    explicit Sound(const WaveFile& wave);
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    const WAVEFORMATEX& Format() const { return Format_; }
    WAVEHDR& Header() { return Header_; }
    const std::vector<char>& Samples() const { return Samples_; }
    // Writes the sound to the device unless it is still queued there.
    void Play(HWAVEOUT device);
    bool IsQueued() const { return (Header_.dwFlags & WHDR_INQUEUE) != 0; }

private:
    WAVEFORMATEX Format_;
    std::vector<char> Samples_;
    WAVEHDR Header_;
    bool AllowOverlap = false;
};

class GameSounds {
public:
    static constexpr int kCount = 10;
    static constexpr UINT kFirst = 9000;

    // Loads WAVE resources 9000 ... 9009 of `module`; a missing or damaged
    // one stays silent.
    explicit GameSounds(HINSTANCE module);
    // Stops every sound and closes the device.
    ~GameSounds();
    GameSounds(const GameSounds&) = delete;
    GameSounds& operator=(const GameSounds&) = delete;

    // Plays sound `resource` (9000 ... 9009); nothing for a missing one.
    void Play(int resource);
    // The sound of `resource`, null when it did not load.
    Sound* Find(int resource);
    HWAVEOUT Device() const { return Device_; }

private:
    std::unique_ptr<Sound> LoadSound(HINSTANCE module, UINT resource);

    HWAVEOUT Device_ = nullptr;
    WAVEFORMATEX DeviceFormat;
    std::array<std::unique_ptr<Sound>, kCount> Sounds;
};

} // namespace game
