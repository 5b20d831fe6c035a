#pragma once

// Helpers of the recording tests: recordings built in memory with known
// samples, and hand-made recording images (as older programs wrote them).

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "data/RecordingHeader.h"

namespace recording_test {

using H = RecordingHeader;

// Sample of slot s in frame f.
using SampleFunction = std::function<unsigned short(unsigned int frame, int slot)>;

// A recording of the given width (8, 12 or 16) with the listed channel
// numbers (gain code, magnification 1, label "C<number>"), `frames` frames at
// `rate` Hz, filled through write_sample. Statistics are not computed.
inline std::unique_ptr<RawDataFile> MakeRecording(int width, const std::vector<int>& numbers, unsigned int frames,
                                                  unsigned short rate, const SampleFunction& sample,
                                                  int gainCode = 0) {
    const auto channels = static_cast<unsigned int>(numbers.size());
    const unsigned int samples = channels * frames;
    std::unique_ptr<RawDataFile> recording;
    if (width == 8) {
        recording = std::make_unique<RawDataFile8>(samples);
    } else if (width == 12) {
        recording = std::make_unique<RawDataFile12>(samples * 2);
    } else {
        recording = std::make_unique<RawDataFile16>(samples * 2);
    }
    std::vector<ChannelRecord> records;
    for (int number : numbers) {
        records.emplace_back(number, gainCode, 1, ("C" + std::to_string(number)).c_str());
    }
    recording->InitializeSampling(channels, records.data(), false);
    recording->SampleRate(rate);
    recording->SamplePeriod(rate != 0 ? frames * 1000 / rate : 0);
    std::vector<unsigned short> frame(channels);
    for (unsigned int f = 0; f < frames; ++f) {
        for (unsigned int s = 0; s < channels; ++s) {
            frame[s] = sample(f, static_cast<int>(s));
        }
        recording->write_sample(frame.data(), static_cast<int>(channels));
    }
    return recording;
}

// The samples of a recording in buffer order.
inline std::vector<unsigned short> SamplesOf(RawDataFile& recording) {
    std::vector<unsigned short> samples(recording.MaxIndex());
    for (unsigned int i = 0; i < recording.MaxIndex(); ++i) {
        samples[i] = recording[i];
    }
    return samples;
}

// A hand-made recording image: a header (kept as the bytes an older writer
// would store) and the raw sample bytes that follow it.
struct Image {
    RecordingHeader header;
    std::vector<unsigned char> samples;
    // Header bytes actually written: the first `headerBytes` of the header,
    // padded with `padding` extra bytes (a longer header).
    std::size_t headerBytes = H::Size;
    std::size_t padding = 0;

    Image() = default;

    // A minimal valid image: the format mark with the version, channel count,
    // width, rate, frames and the samples (8-bit: one byte each; 12/16-bit:
    // little-endian words). Channel numbers are 0, 1, 2, ... per slot.
    Image(int version, int width, unsigned int channels, unsigned int frames,
          const std::vector<unsigned short>& values, unsigned short rate = 100) {
        header.SetU16(H::HeaderLength, static_cast<std::uint16_t>(H::Size));
        header.SetU16(H::VersionWord, static_cast<std::uint16_t>(0x7F00 | version));
        header.SetU16(H::DataWidth, static_cast<std::uint16_t>(width));
        header.SetU16(H::NumberOfChannels, static_cast<std::uint16_t>(channels));
        header.SetU16(H::SampleRate, rate);
        header.SetU32(H::SampleCount, frames);
        for (unsigned int slot = 0; slot < H::Slots; ++slot) {
            header.SetU8(H::ChannelNumbers + slot, slot < channels ? static_cast<std::uint8_t>(slot) : 0xFF);
        }
        for (unsigned short v : values) {
            samples.push_back(static_cast<unsigned char>(v));
            if (width != 8) {
                samples.push_back(static_cast<unsigned char>(v >> 8));
            }
        }
        header.SetU32(H::DataByteCount, static_cast<std::uint32_t>(samples.size()));
        header.SetU32(H::DataEnd, static_cast<std::uint32_t>(values.size()));
    }

    std::string Bytes() const {
        std::string bytes(reinterpret_cast<const char*>(header.Bytes()), std::min(headerBytes, H::Size));
        bytes.append(padding, '\x5A');
        bytes.append(samples.begin(), samples.end());
        return bytes;
    }
};

// The width-matched full reader, as the trace document chooses it.
inline std::unique_ptr<RawDataFile> ReadRecording(int width, const std::string& bytes) {
    std::istringstream in(bytes);
    if (width == 8) {
        return std::make_unique<RawDataFile8>(in);
    }
    if (width == 12) {
        return std::make_unique<RawDataFile12>(in);
    }
    return std::make_unique<RawDataFile16>(in);
}

inline std::string Save(RawDataFile& recording) {
    std::ostringstream out;
    recording.save(out);
    return out.str();
}

// The header bytes of a saved image.
inline RecordingHeader HeaderOf(const std::string& image) {
    RecordingHeader header;
    std::copy_n(image.begin(), std::min(image.size(), H::Size), header.Bytes());
    return header;
}

} // namespace recording_test
