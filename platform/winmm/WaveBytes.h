#pragma once
// TEMP stand-in until the lead's helper lands.
#include "platform/win/WinTypes.h"
#include <cstdint>
#include <cstring>
#include <vector>
inline std::vector<BYTE> MakePcmWave(const std::vector<std::uint8_t>& samples, DWORD rate) {
    std::vector<BYTE> out(44 + samples.size());
    const auto n = static_cast<std::uint32_t>(samples.size());
    const std::uint32_t riff = 36 + n, fmt = 16, r = rate;
    const std::uint16_t one = 1, eight = 8;
    std::memcpy(&out[0], "RIFF", 4); std::memcpy(&out[4], &riff, 4); std::memcpy(&out[8], "WAVEfmt ", 8);
    std::memcpy(&out[16], &fmt, 4); std::memcpy(&out[20], &one, 2); std::memcpy(&out[22], &one, 2);
    std::memcpy(&out[24], &r, 4); std::memcpy(&out[28], &r, 4); std::memcpy(&out[32], &one, 2);
    std::memcpy(&out[34], &eight, 2); std::memcpy(&out[36], "data", 4); std::memcpy(&out[40], &n, 4);
    for (std::size_t i = 0; i < samples.size(); ++i) out[44 + i] = samples[i];
    return out;
}
