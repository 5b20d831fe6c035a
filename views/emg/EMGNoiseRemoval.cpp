/*
 * Cleans a window of an EMG recording in the frequency domain and produces the spectra shown for
 * it. TransformEMGWindow is the common entry: it checks the window, reads one channel and returns
 * its bins, or nothing if the window is unusable. RemoveEMGNoise then clears bins, restores the
 * channel's level, transforms back and overwrites the samples in place, whereas EMGWindowSpectrum
 * only smooths and copies. Because cleaning alters the recording itself, a caller who wants the
 * samples back must create a TEMGWindowKeeper before it. EMGChannels decides for all of them which
 * slots count as EMG.
 */
#include "views/emg/EMGNoiseRemoval.h"

#include "views/emg/SpectralFunctions.h"

#include "data/RawDataFile.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace clyemgvw {

namespace {

constexpr const char* kChannelValues[8] = {"Ch1", "Ch2", "Ch3", "Ch4", "Ch5", "Ch6", "Ch7", "Ch8"};
// Same order as CutoffPairChannels: Write uses one index for both.
constexpr const char* kPairValues[4] = {"Ch14", "Ch23", "Ch58", "Ch67"};

// A text value of the cutoff key; empty when missing.
std::string ReadValue(HKEY key, const char* name) {
    char text[32] = {};
    // One byte is held back for the zero set below, since a registry string need not be stored
    // with one. A value too long for the buffer makes the query fail and reads as empty.
    DWORD size = sizeof(text) - 1;
    DWORD type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
        ERROR_SUCCESS) {
        return {};
    }
    text[std::min<DWORD>(size, sizeof(text) - 1)] = '\0';
    return text;
}

// The stored size includes the closing zero, as REG_SZ requires.
void WriteValue(HKEY key, const char* name, const std::string& text) {
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                  static_cast<DWORD>(text.size() + 1));
}

// n & (n - 1) clears the lowest set bit, so only a power of two leaves zero: 1024 & 1023 is 0,
// while 1000 & 999 is 992.
bool PowerOfTwo(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

// Whether `count` frames from `start` lie inside the recording.
bool WindowFits(RawDataFile& recording, unsigned start, int count) {
    // The sum is formed in 64 bits so that a start near the top of the unsigned range can't wrap
    // round and appear to fit.
    return count > 0 && static_cast<unsigned long long>(start) + static_cast<unsigned>(count) <=
                            recording.SampleCount();
}

// Removes the mains peak of one channel's bins (at the base frequency or
// its double) and the harmonics that follow at the measured spacing.
// False when neither peak stands out of the smoothed spectrum.
bool BustMains(std::vector<complex>& bins, double frequency, double binsPerHertz, int halfWidth,
               unsigned rate) {
    const int count = static_cast<int>(bins.size());
    // Peaks are sought in the lower half only, because the upper half of a real signal's transform
    // mirrors it.
    const int half = count / 2;
    FFT_Results smoothed(half, bins.data());
    smoothed.FilterPoints(3);
    // The strongest bin near `centre`, when it stands 25% above the
    // smoothed spectrum at the same bin.
    auto peakStandsOut = [&](int centre) {
        // The search range is half-open and cut to the lower half, so it can be empty when the
        // centre lies beyond it. The tests in the return line come before smoothed[peak] to keep
        // that index in range.
        const int first = std::max(0, centre - halfWidth);
        const int end = std::min(half, centre + halfWidth);
        double amplitude = 0.0;
        const int peak = FindPeakFrequencyAndAmplitude(first, end, bins.data(), amplitude);
        return first < end && peak < half && amplitude > 1.25 * smoothed[peak];
    };
    double base = frequency;
    int centre = NearestBin(frequency, binsPerHertz);
    if (!peakStandsOut(centre)) {
        base = 2.0 * frequency;
        centre = NearestBin(base, binsPerHertz);
        if (!peakStandsOut(centre)) {
            return false;
        }
    }
    const int peak = NoiseBust(centre, halfWidth, count, bins.data());
    // The bin of the peak actually found, not the nominal frequency, gives the spacing in whole
    // hertz. At 1.024 bins per hertz, peak bin 61 is 59.57 Hz and becomes 60.
    const double spacing = std::floor(peak / binsPerHertz + 0.5);
    // A spacing of 0 would keep the loop below from ever advancing.
    if (spacing > 0.0) {
        // Runs up to half the sample rate. If the double was the peak found, base and spacing both
        // sit near it: for 60 Hz mains the loop goes on at 240 and 360.
        for (double f = base + spacing; f <= static_cast<double>(rate / 2); f += spacing) {
            NoiseBust(NearestBin(f, binsPerHertz), halfWidth, count, bins.data());
        }
    }
    return true;
}

// Writes one channel's cleaned window back, faded to the window mean over
// the first and last 32 samples; values are kept inside the converter's
// range instead of wrapping round.
void WriteBack(RawDataFile& recording, int slot, unsigned start, const std::vector<complex>& bins,
               double mean) {
    const int count = static_cast<int>(bins.size());
    const unsigned channels = recording.NumberOfChannels();
    // A recording that gives no maximum is limited by the 16-bit sample type instead.
    const double top = recording.MaximumValue() > 0 ? recording.MaximumValue() : 65535.0;
    for (int j = 0; j < count; ++j) {
        const double v = std::floor(bins[j].re + 0.5);
        double value = v;
        // The weight of the cleaned value rises from 0 at the first sample through 0.5 at sample
        // 16, and falls back to 0 at the very last one, so both outermost samples equal the mean.
        if (j < kNoiseBustMargin) {
            const double a = j / static_cast<double>(kNoiseBustMargin);
            value = v * a + (1.0 - a) * mean;
        } else if (j >= count - kNoiseBustMargin) {
            const double a = (count - j - 1) / static_cast<double>(kNoiseBustMargin);
            value = v * a + (1.0 - a) * mean;
        }
        value = std::clamp(std::trunc(value), 0.0, top);
        // Samples are interleaved by frame: frame number times channel count, plus the slot.
        recording.write((start + static_cast<unsigned>(j)) * channels + static_cast<unsigned>(slot),
                        static_cast<unsigned short>(value));
    }
}

} // namespace

std::vector<EMGChannelSlot> EMGChannels(RawDataFile& recording) {
    std::vector<EMGChannelSlot> channels;
    const bool vibration = recording.VibrationData();
    // Slots beyond the first 16 are not looked at.
    const int slots = std::min<int>(recording.NumberOfChannels(), 16);
    for (int slot = 0; slot < slots && channels.size() < 8; ++slot) {
        const int number = recording.GetChannelNumber(slot);
        if (number < 4 || number > 11 || (vibration && (number == 8 || number == 11))) {
            continue;
        }
        channels.push_back({number, slot});
    }
    return channels;
}

// The channel list is taken once here and reused by the destructor, so the samples return to the
// slots they came from. A start at or past the recording's end keeps nothing, and the subtraction
// is then never made.
TEMGWindowKeeper::TEMGWindowKeeper(RawDataFile& recording, unsigned start, unsigned count)
    : Recording(recording), Start(start), Channels(EMGChannels(recording)) {
    const std::uint64_t frames = recording.SampleCount();
    const unsigned kept =
        start < frames ? static_cast<unsigned>(std::min<std::uint64_t>(count, frames - start)) : 0;
    const unsigned slots = recording.NumberOfChannels();
    Samples.resize(Channels.size());
    for (std::size_t k = 0; k < Channels.size(); ++k) {
        Samples[k].resize(kept);
        for (unsigned j = 0; j < kept; ++j)
            Samples[k][j] = recording[(start + j) * slots + static_cast<unsigned>(Channels[k].Slot)];
    }
}

// Runs on every way out of the scope, exceptions included. The recording is held by reference and
// must outlive the keeper.
TEMGWindowKeeper::~TEMGWindowKeeper() {
    const unsigned slots = Recording.NumberOfChannels();
    for (std::size_t k = 0; k < Channels.size(); ++k)
        for (unsigned j = 0; j < Samples[k].size(); ++j)
            Recording.write((Start + j) * slots + static_cast<unsigned>(Channels[k].Slot),
                            Samples[k][j]);
}

// At 1.024 bins per hertz, 60 Hz gives 61.44 and so bin 61.
int NearestBin(double hertz, double binsPerHertz) {
    return static_cast<int>(std::floor(hertz * binsPerHertz + 0.5));
}

std::string TEMGCutoffSettings::Key() {
    return RegistryRootKey + "\\EMG\\FrequencyCutOff";
}

TEMGCutoffSettings TEMGCutoffSettings::Read(bool writeDefault) {
    TEMGCutoffSettings settings;
    // Replaces the member's default of 100, so a key that can't be opened reads as no cutoff.
    settings.Cutoff = 0;
    HKEY key = nullptr;
    // This call creates the key when it is absent, so even a plain read can leave an empty key
    // behind.
    if (RegCreateKeyEx(RegistryRoot, Key().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr) != ERROR_SUCCESS) {
        return settings;
    }
    std::string cutoff = ReadValue(key, "Cutoff");
    if (cutoff.empty() && writeDefault) {
        cutoff = "100";
        WriteValue(key, "Cutoff", cutoff);
    }
    // Text that doesn't start with a number gives 0, and a negative number is raised to 0.
    settings.Cutoff = std::max(0, std::atoi(cutoff.c_str()));
    // A channel is on only when its text is exactly "1", whereas a pair is on for any number other
    // than 0.
    for (int n = 0; n < 8; ++n) {
        settings.Channels[static_cast<std::size_t>(n)] = ReadValue(key, kChannelValues[n]) == "1";
    }
    for (int p = 0; p < 4; ++p) {
        settings.Pairs[static_cast<std::size_t>(p)] =
            std::atoi(ReadValue(key, kPairValues[p]).c_str()) != 0;
    }
    RegCloseKey(key);
    return settings;
}

void TEMGCutoffSettings::Write(const std::string& cutoffText, const std::array<bool, 4>& pairs) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(RegistryRoot, Key().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr) != ERROR_SUCCESS) {
        return;
    }
    WriteValue(key, "Cutoff", cutoffText);
    for (int p = 0; p < 4; ++p) {
        const std::string state = pairs[static_cast<std::size_t>(p)] ? "1" : "0";
        WriteValue(key, kPairValues[p], state);
        // The cleaning goes by the channel values, not the pair values, so both must be kept in
        // step. The first pair holds channel numbers 4 and 7 and thus sets "Ch1" and "Ch4".
        for (int number : CutoffPairChannels()[static_cast<std::size_t>(p)]) {
            WriteValue(key, kChannelValues[number - 4], state);
        }
    }
    RegCloseKey(key);
}

const std::array<std::array<int, 2>, 4>& CutoffPairChannels() {
    static const std::array<std::array<int, 2>, 4> pairs{{{4, 7}, {5, 6}, {8, 11}, {9, 10}}};
    return pairs;
}

std::vector<complex> TransformEMGWindow(RawDataFile& recording, int slot, unsigned start, int count,
                                        double* mean) {
    const unsigned rate = recording.SampleRate();
    const unsigned channels = recording.NumberOfChannels();
    // All preconditions are checked before the first sample is read. The rate is later a divisor,
    // and the slot and window checks keep the interleaved index inside the recording.
    if (!PowerOfTwo(count) || rate == 0 || channels == 0 || slot < 0 ||
        static_cast<unsigned>(slot) >= channels || !WindowFits(recording, start, count)) {
        return {};
    }
    std::vector<complex> bins(static_cast<std::size_t>(count));
    double sum = 0.0;
    for (int j = 0; j < count; ++j) {
        const double sample =
            recording[(start + static_cast<unsigned>(j)) * channels + static_cast<unsigned>(slot)];
        bins[static_cast<std::size_t>(j)] = {sample, 0.0};
        sum += sample;
    }
    // Taken from the raw samples, since bin 0, which holds the same value after the transform, is
    // cleared below.
    if (mean) {
        *mean = sum / count;
    }
    if (!FFT::Transform(1, count, bins.data())) {
        return {};
    }
    const double binsPerHertz = static_cast<double>(count) / rate;
    // The bin at 5 Hz is cleared too: at 1.024 bins per hertz that makes bins 0 to 5. The min
    // keeps a very short window from being overrun.
    const int lowest = std::min(count - 1, NearestBin(5.0, binsPerHertz));
    for (int k = 0; k <= lowest; ++k) {
        bins[static_cast<std::size_t>(k)] = {0.0, 0.0};
    }
    return bins;
}

TEMGCleaning TEMGCleaning::Mains(double hertz) {
    TEMGCleaning cleaning;
    cleaning.How = Kind::Mains;
    cleaning.Frequency = hertz;
    return cleaning;
}

TEMGCleaning TEMGCleaning::BelowCutoff(const TEMGCutoffSettings& settings) {
    TEMGCleaning cleaning;
    cleaning.How = Kind::Cutoff;
    cleaning.Cutoff = settings.Cutoff;
    cleaning.CutoffChannels = settings.Channels;
    return cleaning;
}

// Together with CleanedWidth this undoes the trimming of a mark: start 1000 and width 960 give
// back start 968 and width 1024. A start below 32 becomes 0, as the unsigned subtraction would
// wrap.
unsigned TEMGCleaning::CleanedStart(unsigned start) const {
    if (!Cleans()) {
        return start;
    }
    return start >= static_cast<unsigned>(kNoiseBustMargin) ? start - kNoiseBustMargin : 0;
}

unsigned TEMGCleaning::CleanedWidth(unsigned width) const {
    return Cleans() ? width + 2u * kNoiseBustMargin : width;
}

int RemoveEMGNoise(RawDataFile& recording, double frequency, unsigned start, int count,
                   bool useCutoff) {
    // Reading with false leaves the registry without a default, so a missing cutoff counts as 0
    // here and clears no bins.
    return RemoveEMGNoise(recording,
                          useCutoff ? TEMGCleaning::BelowCutoff(TEMGCutoffSettings::Read(false))
                                    : TEMGCleaning::Mains(frequency),
                          start, count);
}

int RemoveEMGNoise(RawDataFile& recording, const TEMGCleaning& cleaning, unsigned start,
                   int count) {
    const unsigned rate = recording.SampleRate();
    // The margin is returned here as well, so the result doesn't tell whether anything was
    // cleaned.
    if (rate == 0 || !PowerOfTwo(count) || !cleaning.Cleans()) {
        return kNoiseBustMargin;
    }
    const bool useCutoff = cleaning.How == TEMGCleaning::Kind::Cutoff;
    const double frequency = cleaning.Frequency;
    const double binsPerHertz = static_cast<double>(count) / rate;
    // Half of a 20 Hz band: at 1.024 bins per hertz, 20 bins in all and 10 to each side of a peak.
    const int halfWidth = NearestBin(20.0, binsPerHertz) / 2;
    // The cutoff clears bins from both ends of the array, and the cap at half the window keeps the
    // two runs from crossing.
    const int cutBins = std::min(count / 2, NearestBin(cleaning.Cutoff, binsPerHertz));

    for (const EMGChannelSlot& channel : EMGChannels(recording)) {
        double mean = 0.0;
        std::vector<complex> bins =
            TransformEMGWindow(recording, channel.Slot, start, count, &mean);
        if (bins.empty()) {
            continue;
        }
        // In cutoff mode each channel that could be transformed is written back, chosen or not,
        // with its bins up to 5 Hz cleared. In mains mode the peak search decides.
        bool rewrite = useCutoff;
        if (useCutoff) {
            if (cleaning.CutoffChannels[static_cast<std::size_t>(channel.Number - 4)]) {
                for (int h = 0; h < cutBins; ++h) {
                    bins[static_cast<std::size_t>(h)] = {0.0, 0.0};
                    bins[static_cast<std::size_t>(count - 1 - h)] = {0.0, 0.0};
                }
            }
        } else {
            rewrite = BustMains(bins, frequency, binsPerHertz, halfWidth, rate);
        }
        if (!rewrite) {
            continue;
        }
        // Puts back the level that the transform cleared. Without it the samples would swing
        // around 0 and WriteBack would clamp the negative ones away.
        bins[0] = {static_cast<double>(recording.GetAverage(channel.Number)), 0.0};
        FFT::Transform(0, count, bins.data());
        WriteBack(recording, channel.Slot, start, bins, mean);
    }
    return kNoiseBustMargin;
}

std::array<TEMGSpectrumPair, 4> EMGSpectrumPairs(RawDataFile& recording) {
    // Each number left out by EMGChannels, such as 8 and 11 with vibration data, leaves its side
    // of the pair at 0.
    static constexpr int kPairs[4][2] = {{4, 7}, {5, 6}, {8, 11}, {9, 10}};
    const std::vector<EMGChannelSlot> channels = EMGChannels(recording);
    auto find = [&channels](int number) -> const EMGChannelSlot* {
        for (const EMGChannelSlot& c : channels) {
            if (c.Number == number) {
                return &c;
            }
        }
        return nullptr;
    };
    std::array<TEMGSpectrumPair, 4> pairs;
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        TEMGSpectrumPair& pair = pairs[p];
        for (int side = 0; side < 2; ++side) {
            const EMGChannelSlot* channel = find(kPairs[p][side]);
            if (!channel) {
                continue;
            }
            (side == 0 ? pair.First : pair.Second) = channel->Number;
            const char* label = recording.ChannelLabel(channel->Slot);
            // The separator goes in only after a first label, so a pair with one recorded channel
            // shows that label alone.
            if (!pair.Caption.empty()) {
                pair.Caption += "\\";
            }
            pair.Caption += label ? label : "";
        }
    }
    return pairs;
}

std::vector<double> EMGWindowSpectrum(RawDataFile& recording, int slot, unsigned start, int count) {
    std::vector<complex> bins = TransformEMGWindow(recording, slot, start, count);
    if (bins.empty()) {
        return {};
    }
    FFT_Results spectrum(count, bins.data());
    spectrum.FilterPoints(8);
    // Copies the values out, because the spectrum object ends with this function.
    return std::vector<double>(spectrum.Values(), spectrum.Values() + spectrum.Count());
}

} // namespace clyemgvw
