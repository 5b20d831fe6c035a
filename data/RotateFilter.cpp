/*
 * Turns an old jaw-rotation recording, a header file plus a raw sample file, into a recording
 * object. The header decides whether the two vibration channels exist, and so how much data to
 * expect and which channels to add. Channels are set up before the samples are read, and one
 * channel is then inverted in place. A failed header read, start or sample read gives null, and
 * the unique_ptr frees a half-built recording.
 */
#include "data/RotateFilter.h"

#include "data/OldBinaryHeader.h"
#include "data/RawDataFile.h"

namespace {

// Fields of the jaw-rotation header.
constexpr std::size_t GainVertical = 258;
constexpr std::size_t GainAnteriorPosterior = 260;
constexpr std::size_t GainLateral = 262;
constexpr std::size_t GainVibration = 264;
constexpr std::size_t GainRotation = 274;
constexpr std::size_t MetronomeFlag = 285;
constexpr std::size_t MetronomeValue = 286;
constexpr std::size_t VibrationFlag = 306;

// Both sizes hold the same 2000 frames of one-byte samples: 10000 / 5 channels and 14000 / 7
// channels. At 200 frames a second that is 10 s, which matches SamplePeriod in milliseconds.
constexpr unsigned int DataSize = 10000;
constexpr unsigned int DataSizeWithVibration = 14000;
constexpr unsigned int SamplePeriod = 10000;
constexpr unsigned short SampleRate = 200;

// The horizontal rotation channel, stored inverted by the old program.
constexpr int HorizontalRotation = 2;

} // namespace

RawDataFile* RotateFilter::Translate(const char* dataFile, const char* headerFile) {
    OldBinaryHeader header;
    if (!ReadBinaryHeader(headerFile, header)) {
        return nullptr;
    }
    const bool vibration = header.Byte(VibrationFlag) != 0;
    const unsigned int dataSize = vibration ? DataSizeWithVibration : DataSize;

    std::ifstream data;
    std::unique_ptr<RawDataFile8> recording = StartOldRecording(dataFile, dataSize, header, data);
    if (!recording) {
        return nullptr;
    }

    if (header.Byte(MetronomeFlag) != 0) {
        recording->Metronome(static_cast<unsigned short>(header.SignedByte(MetronomeValue)));
    }
    // One stored gain serves both rotation channels, "Fron" and "Hor".
    const unsigned char rotationGain = GainCode(header.Word(GainRotation), false);
    recording->EnableTranslationData();
    recording->EnableRotationData();
    recording->AddChannel(12, rotationGain, "Fron");
    recording->AddChannel(1, GainCode(header.Word(GainVertical), false), "Vert");
    recording->AddChannel(0, GainCode(header.Word(GainAnteriorPosterior), false), "A/P");
    recording->AddChannel(3, GainCode(header.Word(GainLateral), false), "Lat");
    recording->AddChannel(HorizontalRotation, rotationGain, "Hor");
    if (vibration) {
        const unsigned char vibrationGain = GainCode(header.Word(GainVibration), false);
        recording->EnableVibrationData();
        recording->AddChannel(11, vibrationGain, "TMJ-R");
        recording->AddChannel(8, vibrationGain, "TMJ-L");
    }
    recording->SamplePeriod(SamplePeriod);
    recording->SampleRate(SampleRate);

    if (!ReadSamples(*recording, data, dataFile)) {
        return nullptr;
    }
    const int slot = recording->GetChannelOrder(HorizontalRotation);
    const unsigned int channels = recording->NumberOfChannels();
    // Samples lie interleaved by frame, so with five channels frame 2 of this slot is at 10 +
    // slot. Inversion mirrors the 8-bit range: 200 becomes 55. Running it twice would undo it.
    for (unsigned int frame = 0; frame < recording->SampleCount(); ++frame) {
        const unsigned int index = frame * channels + static_cast<unsigned int>(slot);
        recording->replace(index, static_cast<unsigned short>(255 - (*recording)[index]));
    }
    return Finish(std::move(recording), dataFile);
}
