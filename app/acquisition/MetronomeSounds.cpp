#include "app/acquisition/MetronomeSounds.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QMediaDevices>

#include <cmath>
#include <numbers>

namespace {

constexpr int kSampleRate = 22050;
constexpr int kClickMilliseconds = 40;

// A short click: a sine burst of `frequency` Hz fading out.
std::vector<short> MakeClick(double frequency) {
    const int count = kSampleRate * kClickMilliseconds / 1000;
    std::vector<short> samples(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double fade = 1.0 - static_cast<double>(i) / count;
        samples[static_cast<std::size_t>(i)] =
            static_cast<short>(std::sin(2.0 * std::numbers::pi * frequency * t) * fade * fade * 20000.0);
    }
    return samples;
}

} // namespace

struct TMetronomeSounds::Voice {
    std::vector<short> Samples;
    QByteArray Bytes;
    std::unique_ptr<QBuffer> Buffer;
    std::unique_ptr<QAudioSink> Sink; // null: the silent sink
    int Plays = 0;
};

TMetronomeSounds::TMetronomeSounds() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    const bool usable = !device.isNull() && device.isFormatSupported(format);
    // The start of the cycle sounds lower than its middle.
    const double frequencies[2] = {880.0, 1320.0};
    for (std::size_t i = 0; i < Voices.size(); ++i) {
        auto voice = std::make_unique<Voice>();
        voice->Samples = MakeClick(frequencies[i]);
        voice->Bytes = QByteArray(reinterpret_cast<const char*>(voice->Samples.data()),
                                  static_cast<qsizetype>(voice->Samples.size() * sizeof(short)));
        voice->Buffer = std::make_unique<QBuffer>(&voice->Bytes);
        voice->Buffer->open(QIODevice::ReadOnly);
        if (usable) {
            voice->Sink = std::make_unique<QAudioSink>(device, format);
        }
        Voices[i] = std::move(voice);
    }
}

TMetronomeSounds::~TMetronomeSounds() {
    for (auto& voice : Voices) {
        if (voice && voice->Sink) {
            voice->Sink->stop();
        }
    }
}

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
    voice.Sink->stop();
    voice.Buffer->seek(0);
    voice.Sink->start(voice.Buffer.get());
}

bool TMetronomeSounds::HasOutput() const { return Voices[0] && Voices[0]->Sink != nullptr; }

int TMetronomeSounds::PlayCount(int id) const { return VoiceOf(id).Plays; }

const std::vector<short>& TMetronomeSounds::Samples(int id) const { return VoiceOf(id).Samples; }
