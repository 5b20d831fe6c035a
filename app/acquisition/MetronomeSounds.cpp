/*
 * Builds two short clicks in memory and plays each through a wave engine of its own. The
 * constructor makes the samples and opens an engine for both voices with one shared format; after
 * that the samples stay unchanged. Playing and the queries reach a voice through the same mapping
 * from wave id to slot. Plays are counted before the output is looked at, so the counts also hold
 * without a device.
 */
#include "app/acquisition/MetronomeSounds.h"

#include "platform/winmm/WaveEngine.h"
#include "platform/winmm/WaveOut.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int kSampleRate = 22050;
constexpr int kClickMilliseconds = 40;

// A short click: a sine burst of `frequency` Hz fading out.
std::vector<short> MakeClick(double frequency) {
    // 22050 samples a second for 40 ms make 882 samples.
    const int count = kSampleRate * kClickMilliseconds / 1000;
    std::vector<short> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double fade = 1.0 - static_cast<double>(i) / count;
        // The squared fade drops quickly: halfway through, the peak is a quarter of 20000, or
        // 5000. The full 20000 stays within the 32767 a short can hold.
        samples[static_cast<std::size_t>(i)] =
            static_cast<short>(std::sin(2.0 * std::numbers::pi * frequency * t) * fade * fade * 20000.0);
    }
    return samples;
}

} // namespace

struct TMetronomeSounds::Voice {
    std::vector<short> Samples;
    std::unique_ptr<winmm::WaveEngine> Sink; // null: the silent sink
    int Plays = 0;
};

TMetronomeSounds::TMetronomeSounds() {
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kSampleRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = sizeof(short);
    format.nAvgBytesPerSec = kSampleRate * sizeof(short);
    // The start of the cycle sounds lower than its middle.
    const double frequencies[2] = {880.0, 1320.0};
    for (std::size_t i = 0; i < Voices.size(); ++i) {
        auto voice = std::make_unique<Voice>();
        voice->Samples = MakeClick(frequencies[i]);
        voice->Sink = winmm::MakeDeviceEngine(format);
        Voices[i] = std::move(voice);
    }
}

// Defined here because destroying the voices needs the complete Voice type, which the header only
// declares.
TMetronomeSounds::~TMetronomeSounds() = default;

// An id other than kMiddleWave selects the start click, so the index stays within the two slots.
TMetronomeSounds::Voice& TMetronomeSounds::VoiceOf(int id) { return *Voices[id == kMiddleWave ? 1 : 0]; }

const TMetronomeSounds::Voice& TMetronomeSounds::VoiceOf(int id) const {
    return *Voices[id == kMiddleWave ? 1 : 0];
}

void TMetronomeSounds::Play(int id) {
    Voice& voice = VoiceOf(id);
    ++voice.Plays;
    if (!voice.Sink) {
        return;
    }
    // The reset drops what is still playing; the size that follows is in bytes, 882 samples giving
    // 1764.
    voice.Sink->Reset();
    voice.Sink->Append(reinterpret_cast<const char*>(voice.Samples.data()),
                       voice.Samples.size() * sizeof(short));
}

bool TMetronomeSounds::HasOutput() const { return Voices[0] && Voices[0]->Sink != nullptr; }

int TMetronomeSounds::PlayCount(int id) const { return VoiceOf(id).Plays; }

const std::vector<short>& TMetronomeSounds::Samples(int id) const { return VoiceOf(id).Samples; }
