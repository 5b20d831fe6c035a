#pragma once

// An in-memory RIFF/WAVE sound: the RIFF header, the format chunk and the
// data chunk, with stream operators in the file layout (little-endian
// numbers) and a method that writes a complete file.
//
// Written layout: "RIFF", file size - 8, "WAVE", "fmt " chunk of 16 bytes
// (PCM tag, channels, samples per second, bytes per second, block align,
// bits per sample), "data" chunk (length, interleaved samples).
//
// Reading never trusts the file: the RIFF and WAVE ids are checked, chunks
// other than "fmt " and "data" ("fact", "LIST", ...) are skipped by their
// declared size (padded to even), a format chunk longer than 16 bytes has
// its rest skipped, and no declared length makes the reader allocate more
// than the stream actually delivers. A stream that ends early, foreign ids
// or a format chunk shorter than 16 bytes set the stream's failbit; the
// WaveFile read from it then reports ReadFailed().

#include "shared/Export.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

// A four-character chunk id, exactly as it stands in the file.
using WaveChunkId = std::array<char, 4>;

class WaveHeader {
public:
    explicit WaveHeader(int size = 0);

    WaveChunkId ChunkId;    // "RIFF"
    std::uint32_t RiffSize; // file size - 8
    WaveChunkId FormType;   // "WAVE"
};

class WaveFormatChunk {
public:
    WaveFormatChunk();
    WaveFormatChunk(int channels, int samplesPerSecond, unsigned bitsPerSample);

    WaveChunkId ChunkId;            // "fmt "
    std::uint32_t ChunkSize;        // 16 as written
    std::uint16_t FormatTag;        // 1: PCM
    std::uint16_t Channels;
    std::uint32_t SamplesPerSecond;
    std::uint32_t BytesPerSecond;   // samples per second x block align
    std::uint16_t BlockAlign;       // channels x bytes per sample
    std::uint16_t BitsPerSample;
    std::uint16_t ExtraSize;        // read from chunks of 18 bytes or more, never written
};

class WaveDataChunk {
public:
    WaveDataChunk();
    // Room for `values` 16-bit samples; the data length is values x bits / 8 bytes.
    WaveDataChunk(unsigned values, unsigned bitsPerSample);

    // The sample bytes as they go to the file or the device.
    const char* Bytes() const { return reinterpret_cast<const char*>(Samples.data()); }

    WaveChunkId ChunkId;              // "data"
    std::uint32_t DataLength;         // bytes of samples
    std::vector<std::int16_t> Samples; // always holds at least DataLength bytes
};

class CLY_EXPORT WaveFile {
public:
    // A PCM sound of `frames` frames, silent until the caller fills
    // DataChunk().Samples (interleaved, channel 0 first).
    WaveFile(int channels, int samplesPerSecond, unsigned frames, int bitsPerSample);
    // Reads a sound from `in`; see ReadFailed.
    explicit WaveFile(std::istream& in);
    virtual ~WaveFile();
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    // Writes the whole file and patches its RIFF size. False when the file
    // cannot be opened or written. The name is in code page 1252.
    bool WriteToFile(const char* fileName) const;

    // True when the stream constructor met foreign ids, a short format
    // chunk or the end of the stream before the data was complete. What
    // was read stays (the data chunk holds the bytes that arrived).
    bool ReadFailed() const { return ReadError; }

    // What a player hands to the device.
    const char* Bytes() const { return Data->Bytes(); }
    std::uint32_t DataLength() const { return Data->DataLength; }
    // Whole frames in the data (data length / block align; 0 without a block align).
    std::uint32_t Frames() const;

    WaveHeader& Header() { return *Riff; }
    const WaveHeader& Header() const { return *Riff; }
    WaveFormatChunk& Format() { return *Fmt; }
    const WaveFormatChunk& Format() const { return *Fmt; }
    WaveDataChunk& DataChunk() { return *Data; }
    const WaveDataChunk& DataChunk() const { return *Data; }

    // Frames given to the constructor; 0 for a sound read from a stream.
    std::uint32_t SampleFrames;

private:
    std::unique_ptr<WaveHeader> Riff;
    std::unique_ptr<WaveFormatChunk> Fmt;
    std::unique_ptr<WaveDataChunk> Data;
    bool ReadError = false;
};

CLY_EXPORT std::ostream& operator<<(std::ostream& out, const WaveHeader* header);
CLY_EXPORT std::ostream& operator<<(std::ostream& out, const WaveFormatChunk* format);
// Writes the id, the length and exactly that many bytes; fails (failbit,
// nothing written) when the buffer holds fewer bytes than the length.
CLY_EXPORT std::ostream& operator<<(std::ostream& out, const WaveDataChunk* data);
CLY_EXPORT std::ostream& operator<<(std::ostream& out, const WaveFile* file);

// Reads "RIFF", the size and "WAVE"; failbit on other ids or a short stream.
CLY_EXPORT std::istream& operator>>(std::istream& in, WaveHeader* header);
// Reads chunks up to and including "fmt ", skipping the others.
CLY_EXPORT std::istream& operator>>(std::istream& in, WaveFormatChunk* format);
// Reads chunks up to and including "data", skipping the others.
CLY_EXPORT std::istream& operator>>(std::istream& in, WaveDataChunk* data);
CLY_EXPORT std::istream& operator>>(std::istream& in, WaveFile* file);
