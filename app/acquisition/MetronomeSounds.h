#pragma once

// The metronome's two sounds: wave 90 at the start of the cycle, wave 91
// at its middle, short clicks made in memory when a metronome recording
// starts and played asynchronously on the default output device of the
// wave output layer. Without an audio output device (a server, the test
// machines) the sounds go to a silent sink that only counts them.

#include <array>
#include <memory>
#include <vector>

namespace winmm {
class WaveEngine;
}

class TMetronomeSounds {
public:
    static constexpr int kStartWave = 90;
    static constexpr int kMiddleWave = 91;

    TMetronomeSounds();
    ~TMetronomeSounds();
    TMetronomeSounds(const TMetronomeSounds&) = delete;
    TMetronomeSounds& operator=(const TMetronomeSounds&) = delete;

    // Plays wave `id` (90 or 91) from memory without waiting; a sound still
    // playing is cut off.
    void Play(int id);
    // Whether the sounds reach a device (false: the silent sink).
    bool HasOutput() const;
    // How often wave `id` was played.
    int PlayCount(int id) const;
    // The 16-bit mono PCM samples of wave `id`.
    const std::vector<short>& Samples(int id) const;

private:
    struct Voice;
    Voice& VoiceOf(int id);
    const Voice& VoiceOf(int id) const;

    std::array<std::unique_ptr<Voice>, 2> Voices;
};
