/*
 * Builds an 8-bit recording from a pair of old files, a binary header and a raw data file. The
 * header is read first, because its flags fix the amount of data to expect and the sampling
 * period. Its fields then set the lateral deflection, metronome, channel table and rate of the new
 * recording, and the samples come last. A step that fails ends the import with null, and a
 * unique_ptr holds the recording until Finish takes it over.
 */
#include "data/QuelmarFilter.h"

#include "data/OldBinaryHeader.h"
#include "data/RawDataFile.h"

#include <climits>
#include <cstdlib>
#include <string>

namespace {

// Fields of the sonography header.
constexpr std::size_t RateCodeA = 256;
constexpr std::size_t GainVertical = 258;
constexpr std::size_t GainAnteriorPosterior = 260;
constexpr std::size_t GainLateral = 262;
constexpr std::size_t RateCodeB = 266;
constexpr std::size_t MetronomeValue = 268;
constexpr std::size_t GainVibration = 274;
// This flag and the two below are read as single bytes, with nonzero meaning set; the rate, gain
// and metronome value fields are 16-bit words.
constexpr std::size_t MetronomeFlag = 285;
constexpr std::size_t TranslationFlag = 298;
constexpr std::size_t LongRecordingFlag = 305;
constexpr std::size_t LateralDeflectionText = OldBinaryHeader::SecondText;

constexpr unsigned int DataSize = 19000;
constexpr unsigned int DataSizeLong = 38000;
constexpr unsigned int SamplePeriod = 3000;
constexpr unsigned int SamplePeriodLong = 6000;
constexpr unsigned short SampleRate = 2600;
constexpr unsigned short SampleRateHalf = 1300;

// The lateral deflection as the old program wrote it: a number followed by
// the side letter. Deflections to the right are stored negative. A text
// without a number, or with 0, leaves the field unset.
void SetLateralDeflection(RawDataFile& recording, const std::string& text) {
    if (text.empty()) {
        return;
    }
    const char side = text.back();
    const std::string number = text.substr(0, text.size() - 1);
    // For "12R" the number part is "12" and the result is -12; "12L" gives 12. A lone "R" leaves
    // an empty number, which strtol reads as 0.
    long value = std::strtol(number.c_str(), nullptr, 10);
    if (value == 0) {
        return;
    }
    if (side == 'R') {
        value = -value;
    }
    // The field holds 16 bits; an absurd number is kept at its nearest end.
    if (value > SHRT_MAX) {
        value = SHRT_MAX;
    } else if (value < SHRT_MIN) {
        value = SHRT_MIN;
    }
    recording.LateralDeflection(static_cast<short>(value));
}

} // namespace

RawDataFile* QuelmarFilter::Translate(const char* dataFile, const char* headerFile) {
    OldBinaryHeader header;
    if (!ReadBinaryHeader(headerFile, header)) {
        return nullptr;
    }
    // A long recording doubles both the data size, 38000 instead of 19000, and the sample period,
    // 6000 instead of 3000.
    const bool longRecording = header.Byte(LongRecordingFlag) != 0;
    const unsigned int dataSize = longRecording ? DataSizeLong : DataSize;

    std::ifstream data;
    std::unique_ptr<RawDataFile8> recording = StartOldRecording(dataFile, dataSize, header, data);
    if (!recording) {
        return nullptr;
    }

    SetLateralDeflection(*recording, header.Text(LateralDeflectionText));
    const bool metronome = header.Byte(MetronomeFlag) != 0;
    if (metronome) {
        recording->Metronome(static_cast<unsigned short>(header.Word(MetronomeValue)));
    }
    // One gain word serves both joint channels, 8 and 11.
    const unsigned char vibrationGain = GainCode(header.Word(GainVibration), false);
    recording->EnableVibrationData();
    recording->AddChannel(8, vibrationGain, "TMJ-R");
    recording->AddChannel(1, GainCode(header.Word(GainVertical), false), "Vert");
    recording->AddChannel(0, GainCode(header.Word(GainAnteriorPosterior), false), "A/P");
    recording->AddChannel(3, GainCode(header.Word(GainLateral), false), "Lat");
    if (header.Byte(TranslationFlag) != 0) {
        recording->EnableTranslationData();
    } else {
        recording->QuickScan(1);
    }
    recording->AddChannel(11, vibrationGain, "TMJ-L");
    recording->SamplePeriod(longRecording ? SamplePeriodLong : SamplePeriod);
    // Equal rate codes or an active metronome select 1300; differing codes without a metronome
    // give 2600.
    const bool halfRate = header.Word(RateCodeA) == header.Word(RateCodeB) || metronome;
    recording->SampleRate(halfRate ? SampleRateHalf : SampleRate);

    if (!ReadSamples(*recording, data, dataFile)) {
        return nullptr;
    }
    return Finish(std::move(recording), dataFile);
}
