#include "data/CalyraFilter.h"

#include "data/RawDataFile.h"

#include <iomanip>
#include <istream>
#include <string>
#include <vector>

namespace {

// Labels of the EMG channels by muscle set: channels 4 to 7 take the labels
// of group [set], channels 8 to 11 those of group [set + 1].
constexpr int MuscleGroupCount = 8;
constexpr const char* MuscleLabels[MuscleGroupCount][4] = {
    {"TA-R ", "MM-R ", "MM-L ", "TA-L "},
    {"TP-R ", "DA-R ", "DA-L ", "TP-L "},
    {"TA-R ", "MM-R ", "MM-L ", "TA-L "},
    {"SCM-R", "DA-R ", "DA-L ", "SCM-L"},
    {"TA-R ", "MM-R ", "MM-L ", "TA-L "},
    {"TMJ-R", "DA-R ", "DA-L ", "TMJ-L"},
    {"CH1  ", "CH2  ", "CH3  ", "CH4  "},
    {"CH5  ", "CH6  ", "CH7  ", "CH8  "},
};

// The muscle set whose channels 8 to 11 hold the joint vibrations.
constexpr int VibrationMuscleSet = 4;

constexpr std::size_t MaxLineLength = 255;
constexpr std::streamsize MaxWordLength = 255;

// Everything the text header tells about the recording.
struct TextHeader {
    std::string description;
    unsigned int dataSize = 0;
    bool jaw = false;
    bool musclesAB = false;
    bool musclesCD = false;
    int jawGains[4] = {}; // vertical, anterior/posterior, lateral, velocity
    int rateCode = 0;
    int emgGains[4] = {};
    int muscleSet = 0;
    // The old gain values become gain codes only when the EMG part of the
    // header is there; a header that ends earlier keeps them as stored.
    bool gainsMapped = false;
};

std::string ReadWord(std::istream& in) {
    std::string word;
    in >> std::setw(MaxWordLength) >> word;
    return word;
}

bool ReadFlag(std::istream& in) { return ReadWord(in) == "TRUE"; }

void SkipIntegers(std::istream& in, int count) {
    int ignored = 0;
    for (int i = 0; i < count; ++i) {
        in >> ignored;
    }
}

// Whether nothing but white space is left. Old headers end their last line
// with a line break, which does not make a further optional part.
bool AtEnd(std::istream& in) {
    if (!in.eof()) {
        in >> std::ws;
    }
    return in.eof();
}

std::string ReadDescription(std::istream& in) {
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.size() > MaxLineLength) {
        line.resize(MaxLineLength);
    }
    if (!line.empty() && static_cast<unsigned char>(line.front()) < ' ') {
        line.erase(0, 1);
    }
    return line;
}

// Reads the header; false when the stream failed before its end.
bool ReadTextHeader(std::istream& in, TextHeader& header) {
    header.description = ReadDescription(in);
    SkipIntegers(in, 1);
    ReadWord(in);
    in >> header.dataSize;
    header.jaw = ReadFlag(in);
    header.musclesAB = ReadFlag(in);
    header.musclesCD = ReadFlag(in);
    for (int& gain : header.jawGains) {
        in >> gain;
    }
    if (!in.fail() && !AtEnd(in)) {
        in >> header.rateCode;
        for (int& gain : header.emgGains) {
            in >> gain;
        }
        header.gainsMapped = true;
        in >> header.muscleSet;
        SkipIntegers(in, 4);
        if (!in.fail() && !AtEnd(in)) {
            ReadWord(in);
            ReadWord(in);
            SkipIntegers(in, 10);
        }
    }
    return !in.fail();
}

// One column of the data file.
struct ImportChannel {
    int number;
    unsigned char gain;
    const char* label;
};

// Frames per second and the frames that the duration is computed from.
struct RateAndFrames {
    unsigned short rate;
    unsigned int frames;
};

RateAndFrames RateFromCode(int rateCode, unsigned int dataSize, unsigned int channels) {
    switch (rateCode) {
    case 100:
        return {240, 512};
    case 1:
        return {1200, 512};
    case 50:
        return {600, 512};
    case 500:
        return {100, dataSize / channels};
    default:
        return {50, dataSize / channels};
    }
}

} // namespace

RawDataFile* CalyraFilter::Translate(const char* dataFile, const char* headerFile) {
    TextHeader header;
    {
        std::ifstream in(headerFile);
        if (!in.is_open()) {
            ShowError(OpenError, headerFile);
            return nullptr;
        }
        if (!ReadTextHeader(in, header)) {
            ShowError(ReadError, headerFile);
            return nullptr;
        }
    }
    if (header.dataSize == 0) {
        ShowError(DamagedFile, dataFile);
        return nullptr;
    }
    // The label groups exist for muscle sets 0 to 7; a set outside them is
    // not a header this filter can read.
    const int set = header.muscleSet;
    if ((header.musclesAB && (set < 0 || set >= MuscleGroupCount)) ||
        (header.musclesCD && (set < 0 || set + 1 >= MuscleGroupCount))) {
        ShowError(ReadError, headerFile);
        return nullptr;
    }

    auto code = [&header](int gain) {
        return header.gainsMapped ? GainCode(gain, true) : static_cast<unsigned char>(gain);
    };
    std::vector<ImportChannel> channels;
    if (header.jaw) {
        channels.push_back({1, code(header.jawGains[0]), "Vert"});
        channels.push_back({0, code(header.jawGains[1]), "A/P"});
        channels.push_back({3, code(header.jawGains[2]), "Lat"});
        channels.push_back({255, code(header.jawGains[3]), "Vel"});
    }
    if (header.musclesAB) {
        for (int i = 0; i < 4; ++i) {
            channels.push_back({4 + i, code(header.emgGains[i]), MuscleLabels[set][i]});
        }
    }
    if (header.musclesCD) {
        for (int i = 0; i < 4; ++i) {
            channels.push_back({8 + i, code(header.emgGains[i]), MuscleLabels[set + 1][i]});
        }
    }
    if (channels.empty()) {
        ShowError(DamagedFile, dataFile);
        return nullptr;
    }

    std::ifstream data;
    if (!OpenDataFile(dataFile, header.dataSize, data)) {
        return nullptr;
    }
    std::unique_ptr<RawDataFile8> recording = CreateRecording(header.dataSize);
    if (!recording) {
        return nullptr;
    }

    recording->Description(header.description.c_str());
    if (header.jaw) {
        recording->EnableTranslationData();
    }
    if (header.musclesAB) {
        recording->EnableMusclesA();
        recording->EnableMusclesB();
    }
    if (set == VibrationMuscleSet) {
        recording->EnableVibrationData();
    }
    if (header.musclesCD) {
        recording->EnableMusclesC();
        recording->EnableMusclesD();
    }
    for (const ImportChannel& channel : channels) {
        recording->AddChannel(channel.number, channel.gain, channel.label);
    }

    const unsigned int count = recording->NumberOfChannels();
    // A recording of the jaw columns alone was always taken at the slow rate.
    const int rateCode = count <= 4 ? 0 : header.rateCode;
    const RateAndFrames timing = RateFromCode(rateCode, header.dataSize, count);
    recording->SampleRate(timing.rate);
    recording->SamplePeriod((1000u / timing.rate) * timing.frames);

    if (!ReadSamples(*recording, data, dataFile)) {
        return nullptr;
    }
    return Finish(std::move(recording), dataFile);
}
