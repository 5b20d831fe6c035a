// RIFF/WAVE files of PCM sound: written little-endian as the format is
// defined, read chunk by chunk with every length checked against what is
// left of the file.

#include "platform/winmm/WaveBytes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace winmm {

namespace {

// The 44-byte header of a PCM file with one "fmt " and one "data" chunk.
constexpr std::size_t kHeaderBytes = 44;

void Put16(BYTE* at, std::uint16_t v) {
    at[0] = static_cast<BYTE>(v & 0xFF);
    at[1] = static_cast<BYTE>(v >> 8);
}

void Put32(BYTE* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<BYTE>((v >> (8 * i)) & 0xFF);
    }
}

// A file of the header and `dataBytes` zeroed bytes of samples (plus the
// pad byte that keeps an odd chunk even). RIFF sizes are 32-bit: a longer
// sound is cut to what the format can say.
std::vector<BYTE> EmptyFile(DWORD rate, WORD channels, WORD bits, std::size_t dataBytes) {
    constexpr std::size_t kLargestData = 0xFFFFFF00u;
    dataBytes = std::min(dataBytes, kLargestData);
    const WORD blockAlign = static_cast<WORD>(channels * bits / 8);
    std::array<BYTE, kHeaderBytes> h{};
    std::memcpy(h.data(), "RIFF", 4);
    Put32(&h[4], static_cast<std::uint32_t>(36 + dataBytes + (dataBytes & 1)));
    std::memcpy(&h[8], "WAVEfmt ", 8);
    Put32(&h[16], 16);
    Put16(&h[20], WAVE_FORMAT_PCM);
    Put16(&h[22], channels);
    Put32(&h[24], rate);
    Put32(&h[28], rate * blockAlign);
    Put16(&h[32], blockAlign);
    Put16(&h[34], bits);
    std::memcpy(&h[36], "data", 4);
    Put32(&h[40], static_cast<std::uint32_t>(dataBytes));
    std::vector<BYTE> out(h.begin(), h.end());
    out.resize(kHeaderBytes + dataBytes + (dataBytes & 1), 0);
    return out;
}

std::uint16_t Get16(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t Get32(const BYTE* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool IsTag(const BYTE* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

} // namespace

std::vector<BYTE> MakePcmWave(const std::vector<std::uint8_t>& samples, DWORD rate) {
    std::vector<BYTE> out = EmptyFile(rate, 1, 8, samples.size());
    if (!samples.empty()) {
        std::memcpy(out.data() + kHeaderBytes, samples.data(), samples.size());
    }
    return out;
}

std::vector<BYTE> MakePcmWave(const std::vector<std::int16_t>& samples, DWORD rate, WORD channels) {
    const std::size_t values = channels ? samples.size() / channels * channels : 0;
    std::vector<BYTE> out = EmptyFile(rate, channels, 16, values * 2);
    for (std::size_t i = 0; i < values; ++i) {
        Put16(out.data() + kHeaderBytes + 2 * i, static_cast<std::uint16_t>(samples[i]));
    }
    return out;
}

std::optional<PcmWaveView> ReadPcmWave(const void* bytes, std::size_t size) {
    const auto* p = static_cast<const BYTE*>(bytes);
    if (p == nullptr || size < 12 || !IsTag(p, "RIFF") || !IsTag(p + 8, "WAVE")) {
        return std::nullopt;
    }
    // The RIFF length may claim less than the file holds; never more.
    const std::size_t riffEnd = std::min<std::size_t>(size, std::size_t{8} + Get32(p + 4));
    std::optional<WAVEFORMATEX> format;
    std::size_t at = 12;
    while (at < riffEnd && riffEnd - at >= 8) {
        const BYTE* chunk = p + at;
        const std::size_t length = Get32(chunk + 4);
        const std::size_t body = at + 8;
        if (length > riffEnd - body) {
            return std::nullopt;
        }
        if (IsTag(chunk, "fmt ")) {
            if (length < 16) {
                return std::nullopt;
            }
            WAVEFORMATEX f;
            f.wFormatTag = Get16(p + body);
            f.nChannels = Get16(p + body + 2);
            f.nSamplesPerSec = Get32(p + body + 4);
            f.nAvgBytesPerSec = Get32(p + body + 8);
            f.nBlockAlign = Get16(p + body + 12);
            f.wBitsPerSample = Get16(p + body + 14);
            f.cbSize = 0;
            const bool playable = f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
                                  (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 1 &&
                                  f.nSamplesPerSec <= 192000 &&
                                  f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
                                  f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
            if (!playable) {
                return std::nullopt;
            }
            format = f;
        } else if (IsTag(chunk, "data")) {
            if (!format) {
                return std::nullopt; // the format comes first
            }
            PcmWaveView view;
            view.Format = *format;
            view.Samples = p + body;
            view.SampleBytes = length - length % format->nBlockAlign;
            return view;
        }
        at = body + length + (length & 1);
    }
    return std::nullopt;
}

} // namespace winmm
