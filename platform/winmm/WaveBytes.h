#pragma once

// The bytes of a PCM sound file (RIFF/WAVE): made from samples, for sounds
// the program synthesises itself, and read back, for playing a sound file
// held in memory. The reader is strict and bounded: it answers only for a
// well-formed PCM file whose format the wave output can play.

#include "platform/winmm/WaveOut.h"
#include "shared/Export.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace winmm {

// A RIFF/WAVE file of 8-bit unsigned mono samples at `rate` frames per second.
CLY_EXPORT std::vector<BYTE> MakePcmWave(const std::vector<std::uint8_t>& samples, DWORD rate);
// A RIFF/WAVE file of 16-bit signed samples, `channels` interleaved.
CLY_EXPORT std::vector<BYTE> MakePcmWave(const std::vector<std::int16_t>& samples, DWORD rate, WORD channels);

// What a sound file holds: its format and where its samples lie within
// the given bytes (whole frames only).
struct PcmWaveView {
    WAVEFORMATEX Format;
    const BYTE* Samples = nullptr;
    std::size_t SampleBytes = 0;
};

// Reads a RIFF/WAVE file of `size` bytes: the "fmt " chunk of a PCM format
// that the wave output plays (8 or 16 bits, 1 or 2 channels) and the
// "data" chunk; other chunks are skipped. Nothing for anything else.
CLY_EXPORT std::optional<PcmWaveView> ReadPcmWave(const void* bytes, std::size_t size);

} // namespace winmm
