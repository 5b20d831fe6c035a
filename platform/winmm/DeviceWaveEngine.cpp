// The default output device through Qt Multimedia: a sink that pulls the
// queued buffers' bytes from a stream of our own, in order. Built as a
// module of its own (DeviceModule.h), loaded on the first sound, so that
// Qt Multimedia and the sound libraries it brings are loaded only then.

#include "platform/winmm/DeviceModule.h"
#include "platform/winmm/WaveEngine.h"
#include "platform/winmm/WaveOut.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>
#include <deque>

namespace winmm {
namespace {

// The queued buffers as one readable stream. The bytes are read in place
// from the callers' buffers.
class QueueStream final : public QIODevice {
public:
    void Append(const char* data, std::size_t bytes) {
        if (bytes > 0) {
            Pieces.push_back({data, bytes});
            Available += bytes;
            Q_EMIT readyRead();
        }
    }
    void Clear() {
        Pieces.clear();
        Offset = 0;
        Available = 0;
        TakenBytes = 0;
    }
    // Bytes read from the queue since the last Clear.
    std::uint64_t Taken() const { return TakenBytes; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        return static_cast<qint64>(Available) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 copied = 0;
        while (copied < maxSize && !Pieces.empty()) {
            const Piece& piece = Pieces.front();
            const std::size_t n =
                std::min(piece.Bytes - Offset, static_cast<std::size_t>(maxSize - copied));
            std::memcpy(data + copied, piece.Data + Offset, n);
            copied += static_cast<qint64>(n);
            Offset += n;
            Available -= n;
            TakenBytes += n;
            if (Offset == piece.Bytes) {
                Pieces.pop_front();
                Offset = 0;
            }
        }
        return copied;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    struct Piece {
        const char* Data;
        std::size_t Bytes;
    };
    std::deque<Piece> Pieces;
    std::size_t Offset = 0;
    std::size_t Available = 0;
    std::uint64_t TakenBytes = 0;
};

// The sound goes to the device; the position is kept by the clock, as
// the silent engine keeps it, and never runs ahead of what the device has
// taken from the queue, so a device that stalls holds the position back.
// (The sinks' own count of processed time moves in coarse, late steps on
// some back ends.)
class DeviceWaveEngine final : public WaveEngine {
public:
    DeviceWaveEngine(const QAudioDevice& device, const QAudioFormat& format, const WAVEFORMATEX& wave,
                     std::unique_ptr<WaveEngine> clock)
        : BlockAlign(wave.nBlockAlign), Clock(std::move(clock)), Sink(device, format) {
        Stream.open(QIODevice::ReadOnly);
    }
    ~DeviceWaveEngine() override { Sink.stop(); }

    void Append(const char* data, std::size_t bytes) override {
        Stream.Append(data, bytes);
        Clock->Append(data, bytes);
        if (Sink.state() != QAudio::ActiveState) {
            // A sink that ran dry (or never ran) starts again.
            Sink.stop();
            Sink.start(&Stream);
        }
    }

    std::uint64_t PlayedFrames() override {
        return std::min<std::uint64_t>(Clock->PlayedFrames(), Stream.Taken() / BlockAlign);
    }

    void Reset() override {
        Sink.stop();
        Stream.Clear();
        Clock->Reset();
    }

private:
    const std::uint64_t BlockAlign;
    std::unique_ptr<WaveEngine> Clock;
    QueueStream Stream;
    QAudioSink Sink;
};

} // namespace

} // namespace winmm

// The module's one entry: the default output device for `wave`, or null
// when there is none that takes the format. The engine keeps its position
// by `clock` (a silent engine of the same format), which it owns.
extern "C" CLY_EXPORT winmm::WaveEngine* CalyraMakeDeviceEngine(const WAVEFORMATEX* wave,
                                                                winmm::WaveEngine* clock) {
    std::unique_ptr<winmm::WaveEngine> owned(clock);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(wave->nSamplesPerSec));
    format.setChannelCount(wave->nChannels);
    format.setSampleFormat(wave->wBitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    if (device.isNull() || !device.isFormatSupported(format)) {
        return nullptr;
    }
    return new winmm::DeviceWaveEngine(device, format, *wave, std::move(owned));
}
