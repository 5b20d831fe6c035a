/*
 * Measures windows marked in a multi-channel recording and summarises them per muscle. The
 * constructor picks the muscle channels and loads the per-user settings; the later steps rely on
 * both. Marking a window runs a fixed chain: the base class accepts the record, MeasureWindow
 * fills it from the interleaved samples, NormalizeOnsetTimes shifts its onsets, and
 * CalcGrandAverages rebuilds the document-wide figures from all markers, with ComputeRatios added
 * in functional mode. Muscles are addressed by their index in the channel arrays, which maps to a
 * channel number for pairing and to a slot for finding samples within a frame. Changes to windows
 * or mode clear the narrative text, because it described the earlier figures.
 */
#include "views/emg/EMGSummaryDocument.h"

#include "views/emg/EMGNoiseRemoval.h"
#include "views/emg/SpectralFunctions.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/Spectrum.h"
#include "docview/Statistics.h"
#include "shared/RegistryPaths.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// ---------------------------------------------------------------------------
// TEMGRecord

TEMGRecord::TEMGRecord(unsigned start, unsigned width, short number)
    : TDataMarker(start, width, number) {}

// Values counts calls, not distinct muscles, so storing the same muscle twice raises it twice. The
// single-value setters below leave the count alone.
void TEMGRecord::SetValues(int i, double level, unsigned onsetSample, double onsetTime,
                           int medianFrequency) {
    if (i < 0 || i >= kMuscles)
        return;
    Levels[i] = level;
    OnsetSamples[i] = onsetSample;
    OnsetTimes[i] = onsetTime;
    MedianFrequencies[i] = medianFrequency;
    ++Values;
}

void TEMGRecord::SetMedianFrequency(int i, int hertz) {
    if (i >= 0 && i < kMuscles)
        MedianFrequencies[i] = hertz;
}

void TEMGRecord::SetOnsetTime(int i, double time) {
    if (i >= 0 && i < kMuscles)
        OnsetTimes[i] = time;
}

double TEMGRecord::Level(int i) const {
    return i >= 0 && i < kMuscles ? Levels[i] : 0.0;
}
double TEMGRecord::OnsetTime(int i) const {
    return i >= 0 && i < kMuscles ? OnsetTimes[i] : 0.0;
}
unsigned TEMGRecord::OnsetSample(int i) const {
    return i >= 0 && i < kMuscles ? OnsetSamples[i] : 0;
}
int TEMGRecord::MedianFrequency(int i) const {
    return i >= 0 && i < kMuscles ? MedianFrequencies[i] : 0;
}

// ---------------------------------------------------------------------------
// Construction and settings

namespace {

constexpr const char* kPropertyName = "EMG Summary";
// A channel's gain times this factor is the microvolts per sample count. Thresholds are divided by
// that product to get counts, and levels are multiplied by it.
constexpr double kMicrovoltsPerGainUnit = 1600.0;

// Sub-keys bring their own leading backslash, so "\\Resting" ends up under "\\EMG\\Resting".
std::string EMGKey(const char* subKey) {
    return RegistryRootKey + "\\EMG" + subKey;
}

// The default text value of a settings sub-key (created when missing); empty
// when it cannot be read.
std::string ReadSetting(const char* subKey) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(RegistryRoot, EMGKey(subKey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                       &key, nullptr) != ERROR_SUCCESS)
        return {};
    // The buffer is one byte longer than the size given to the query, which leaves room for a
    // terminator when the stored text fills all 20 bytes. Longer text makes the query fail and
    // reads as empty.
    char text[21] = {};
    DWORD size = 20;
    DWORD type = 0;
    LONG result =
        RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return {};
    // Registry strings need not be stored with a terminator, so one is set at the returned size.
    text[std::min<DWORD>(size, 20)] = '\0';
    return text;
}

void WriteSetting(const char* subKey, const std::string& text) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(RegistryRoot, EMGKey(subKey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                       &key, nullptr) != ERROR_SUCCESS)
        return;
    // The size of a REG_SZ value includes the terminating null, hence the extra byte.
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                  static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
}

// A float setting; `fallback` when missing or 0.
void ReadFloat(const char* subKey, float& value, float fallback) {
    // Empty or non-numeric text converts to 0 and so takes the fallback. The finite check is
    // needed because atof also accepts "inf" and "nan".
    float read = static_cast<float>(std::atof(ReadSetting(subKey).c_str()));
    value = read != 0.0f && std::isfinite(read) ? read : fallback;
}

// Only the exact text "off" switches the setting off; a missing or unreadable value leaves it on.
void ReadSwitch(const char* subKey, bool& value) {
    value = ReadSetting(subKey) != "off";
}

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A null label gives an empty string. The cast to unsigned char is required because toupper is
// undefined for negative character values.
std::string UpperPrefix(const char* label) {
    std::string text = label ? std::string(label).substr(0, 10) : std::string();
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Builds the muscle table from the recording's slots, then chooses the mode and the settings.
// Without a recording Channels stays 0, so the loops over muscles do nothing.
TEMGSummaryDocument::TEMGSummaryDocument(OWL::TDocument* parent) : TSummaryDocument(parent) {
    MaxMarkers = kMaxWindows;
    AnalysisType = "EMG";
    for (auto& row : TScan)
        row.fill(-1);
    double lastGain = 0.0;
    if (RawDataFile* data = GetData()) {
        bool vibration = data->VibrationData();
        int slots = std::min<int>(data->NumberOfChannels(), 16);
        for (int slot = 0; slot < slots && Channels < kMuscles; ++slot) {
            int number = data->GetChannelNumber(slot);
            // Only channel numbers 4 to 11 are taken as muscles, and in a vibration recording 8
            // and 11 are left out as well. Accepted channels are packed without gaps, so a muscle
            // index generally differs from its slot.
            if (number < 4 || number > 11 || (vibration && (number == 8 || number == 11)))
                continue;
            Labels[Channels] = data->ChannelLabel(slot) ? data->ChannelLabel(slot) : "";
            ChannelAverages[Channels] = data->GetAverage(number);
            ChannelNumbers[Channels] = static_cast<short>(number);
            ChannelSlots[Channels] = slot;
            lastGain = data->gain_as_float(slot);
            // The gain test depends on the sample width: 8-bit data compares the low byte of the
            // gain setting, other widths the magnification. A single low channel is enough to
            // start the whole summary in functional mode.
            bool low = data->DataWidth() == 8 ? (data->ChannelGain(slot) & 0xFF) < 32
                                              : data->ChannelMagnification(slot) < 5;
            LowGainChannels = LowGainChannels || low;
            ++Channels;
        }
    }
    Mode = LowGainChannels ? EMGTypeFunctional : EMGTypeResting;
    ReadThresholds();
    // A threshold of 0 means none was stored, so one is derived from the last accepted channel's
    // gain. The counts are 1/32 of the full range at 8, 12 and 16 bits. With 12 bits and a gain of
    // 0.001, 128 * 1600 * 0.001 = 204.8 is kept as 204 microvolts. Channels > 0 also guarantees
    // that GetData() returned a recording above.
    if (Normal.Threshold == 0 && Channels > 0) {
        int width = GetData()->DataWidth();
        double counts = width == 8 ? 8.0 : width == 12 ? 128.0 : 2048.0;
        Normal.Threshold = static_cast<int>(counts * kMicrovoltsPerGainUnit * lastGain);
    }
}

TEMGSummaryDocument::~TEMGSummaryDocument() = default;

// The fallbacks repeat the defaults of Ranges and must be kept in step with them. A missing
// threshold reads as 0, which the constructor takes as its cue to derive one.
void TEMGSummaryDocument::ReadThresholds() {
    Normal.Threshold = std::atoi(ReadSetting("\\Threshold").c_str());
    ReadSwitch("\\Resting", Normal.RestingEnabled);
    ReadFloat("\\RestingLow", Normal.RestingLow, 1.5f);
    ReadFloat("\\RestingHigh", Normal.RestingHigh, 2.0f);
    ReadSwitch("\\Functional", Normal.FunctionalEnabled);
    ReadFloat("\\FunctionalLow", Normal.FunctionalLow, 1.3f);
    ReadFloat("\\FunctionalHigh", Normal.FunctionalHigh, 2.0f);
    ReadFloat("\\ClenchLow", Normal.ClenchLow, 100.0f);
    ReadFloat("\\ClenchHigh", Normal.ClenchHigh, 300.0f);
    ReadFloat("\\SwallowLow", Normal.SwallowLow, 30.0f);
    ReadFloat("\\SwallowHigh", Normal.SwallowHigh, 80.0f);
    Normal.ReversePercentages = std::atoi(ReadSetting("\\Percentages").c_str()) != 0;
    ReadFloat("\\PercentageLow", Normal.PercentageLow, 130.0f);
    ReadFloat("\\PercentageHigh", Normal.PercentageHigh, 200.0f);
    ReadFloat("\\MedianFrequencyLow", Normal.MedianFrequencyLow, 180.0f);
    ReadFloat("\\MedianFrequencyHigh", Normal.MedianFrequencyHigh, 210.0f);
}

// Each sub-key must match the one in ReadThresholds. Limits are written with two decimals, so
// 1.234 comes back as 1.23.
void TEMGSummaryDocument::SaveThresholds() {
    WriteSetting("\\Threshold", std::to_string(Normal.Threshold));
    WriteSetting("\\Resting", Normal.RestingEnabled ? "on" : "off");
    WriteSetting("\\RestingLow", Format("%4.2f", Normal.RestingLow));
    WriteSetting("\\RestingHigh", Format("%4.2f", Normal.RestingHigh));
    WriteSetting("\\Functional", Normal.FunctionalEnabled ? "on" : "off");
    WriteSetting("\\FunctionalLow", Format("%4.2f", Normal.FunctionalLow));
    WriteSetting("\\FunctionalHigh", Format("%4.2f", Normal.FunctionalHigh));
    WriteSetting("\\SwallowLow", Format("%4.2f", Normal.SwallowLow));
    WriteSetting("\\SwallowHigh", Format("%4.2f", Normal.SwallowHigh));
    WriteSetting("\\ClenchLow", Format("%4.2f", Normal.ClenchLow));
    WriteSetting("\\ClenchHigh", Format("%4.2f", Normal.ClenchHigh));
    WriteSetting("\\Percentages", Normal.ReversePercentages ? "1" : "0");
    WriteSetting("\\PercentageLow", Format("%4.2f", Normal.PercentageLow));
    WriteSetting("\\PercentageHigh", Format("%4.2f", Normal.PercentageHigh));
    WriteSetting("\\MedianFrequencyLow", Format("%4.2f", Normal.MedianFrequencyLow));
    WriteSetting("\\MedianFrequencyHigh", Format("%4.2f", Normal.MedianFrequencyHigh));
}

// An index outside the table is clamped to its nearest end instead of being refused, and entries
// past the last muscle are empty strings. The pointer refers to the document's own string, so it
// must not outlive the document.
const char* TEMGSummaryDocument::GetLabel(int i) const {
    return Labels[std::clamp(i, 0, kMuscles - 1)].c_str();
}

// The pairs mirror each other within 4 to 7 and within 8 to 11: the two numbers add up to 11 in
// the first group and to 19 in the second.
int TEMGSummaryDocument::OppositeChannelNumber(int number) {
    switch (number) {
    case 4:
        return 7;
    case 7:
        return 4;
    case 5:
        return 6;
    case 6:
        return 5;
    case 8:
        return 11;
    case 11:
        return 8;
    case 9:
        return 10;
    case 10:
        return 9;
    default:
        return 0;
    }
}

// Partners are neighbours, an even number with the odd one after it, such as 4 with 5 or 10 with
// 11.
int TEMGSummaryDocument::PartnerChannelNumber(int number) {
    switch (number) {
    case 4:
        return 5;
    case 5:
        return 4;
    case 6:
        return 7;
    case 7:
        return 6;
    case 8:
        return 9;
    case 9:
        return 8;
    case 10:
        return 11;
    case 11:
        return 10;
    default:
        return 0;
    }
}

// Only the label is upper-cased, so the text searched for must already be in upper case to match.
bool TEMGSummaryDocument::LabelContains(const char* label, const char* text) {
    return text && UpperPrefix(label).find(text) != std::string::npos;
}

bool TEMGSummaryDocument::IsElevator(const char* label) {
    return LabelContains(label, "TA") || LabelContains(label, "MM") || LabelContains(label, "TP");
}

// ---------------------------------------------------------------------------
// Windows and measures

bool TEMGSummaryDocument::Mark(unsigned start, unsigned width) {
    return MarkWindow(start, width) != nullptr;
}

// The record has to be accepted before it is averaged, since CalcGrandAverages walks the marker
// list. Onsets are normalised before that as well, so that the mean timings are built from
// relative times.
TEMGRecord* TEMGSummaryDocument::MarkWindow(unsigned start, unsigned width) {
    auto* record = new TEMGRecord(start, width, 0);
    if (!TSummaryDocument::Mark(record)) {
        // A refused record still belongs to this method; an accepted one belongs to the document,
        // and the caller gets a plain pointer it must not delete.
        delete record;
        return nullptr;
    }
    MeasureWindow(*record);
    NormalizeOnsetTimes(*record);
    CalcGrandAverages();
    SetNarrativeText("");
    return record;
}

TEMGRecord* TEMGSummaryDocument::MarkWindow(unsigned start, unsigned width,
                                            const clyemgvw::TEMGCleaning& cleaning) {
    using clyemgvw::kNoiseBustMargin;
    RawDataFile* data = GetData();
    // A window no wider than both margins would leave nothing to measure, and the unsigned
    // subtraction below would wrap around.
    if (!cleaning.Cleans() || !data || width <= 2u * kNoiseBustMargin)
        return MarkWindow(start, width);
    // The window is measured cleaned; the recording keeps its own samples.
    const clyemgvw::TEMGWindowKeeper keeper(*data, start, width);
    // The keeper has to exist before this call changes the samples in place, and it must stay in
    // scope until the last measurement is done.
    clyemgvw::RemoveEMGNoise(*data, cleaning, start, static_cast<int>(width));
    // The margins at both ends are dropped from the marked window. With a margin of 32, a window
    // of 512 frames from 1000 is marked as 448 frames from 1032.
    TEMGRecord* record = MarkWindow(start + kNoiseBustMargin, width - 2u * kNoiseBustMargin);
    if (!record)
        return nullptr;
    // Stored so that ZoomStart and ZoomWidth can give back the window before trimming, which
    // RecalculateNumerics needs.
    record->SetCleaning(cleaning);
    // The median frequencies are those of the whole cleaned window.
    for (int k = 0; k < Channels; ++k)
        record->SetMedianFrequency(
            k, GetMedianFrequency(ChannelNumbers[k], start, static_cast<int>(width)));
    return record;
}

// Takes each muscle's level as the mean absolute deviation from a mean computed block by block, so
// a slow baseline drift adds little to it. The onset is the first frame whose deviation exceeds
// the threshold.
void TEMGSummaryDocument::MeasureWindow(TEMGRecord& record) {
    RawDataFile* data = GetData();
    if (!data)
        return;
    const unsigned n = data->NumberOfChannels();
    const unsigned start = record.GetStart();
    const unsigned width = record.GetLength();
    const unsigned dataEnd = data->DataEnd();
    if (n == 0)
        return;
    // Samples are interleaved, one per channel in each frame, so frame numbers are multiplied by
    // the channel count. The product is formed in 64 bits because it can exceed 32.
    const std::uint64_t a = static_cast<std::uint64_t>(start) * n;
    std::uint64_t e = static_cast<std::uint64_t>(width) * n + a;
    // Keeps reads inside the recording, since e is the last index that may be read. A data end of
    // 0 leaves the window unclipped.
    if (dataEnd > 0 && e >= dataEnd)
        e = dataEnd - 1;
    const double msPerFrame = data->SampleRate() > 0 ? 1000.0 / data->SampleRate() : 0.0;

    // Blocks of at most 64 frames; frames after the last whole block are not used.
    unsigned block = width;
    // Halving 1000 frames gives 500, 250, 125 and then 62. That makes 16 blocks covering 992
    // frames, and the last 8 are skipped.
    while (block > 64)
        block /= 2;
    const unsigned blocks = block > 0 ? width / block : 0;

    for (int k = 0; k < Channels; ++k) {
        const int slot = ChannelSlots[k];
        const double g = data->gain_as_float(slot) * kMicrovoltsPerGainUnit;
        // Converts the threshold from microvolts to sample counts so it can be compared with raw
        // deviations. For 204 microvolts at 1.6 per count that is 127. With no gain the threshold
        // is 0 and the first non-zero deviation counts as the onset.
        const long threshold = g > 0.0 ? static_cast<long>(Normal.Threshold / g) : 0;
        std::uint64_t sum = 0;
        std::uint64_t count = 0;
        std::int64_t onset = -1;
        for (unsigned b = 0; b < blocks; ++b) {
            const std::uint64_t first = a + static_cast<std::uint64_t>(b) * block * n + slot;
            std::uint64_t blockSum = 0;
            unsigned inBlock = 0;
            for (unsigned f = 0; f < block; ++f) {
                std::uint64_t index = first + static_cast<std::uint64_t>(f) * n;
                if (index > e)
                    break;
                blockSum += (*data)[static_cast<unsigned>(index)];
                ++inBlock;
            }
            if (inBlock == 0)
                break;
            const long mean = static_cast<long>(blockSum / block);
            for (unsigned f = 0; f < inBlock; ++f) {
                std::uint64_t index = first + static_cast<std::uint64_t>(f) * n;
                long deviation =
                    std::labs(static_cast<long>((*data)[static_cast<unsigned>(index)]) - mean);
                sum += static_cast<std::uint64_t>(deviation);
                ++count;
                // Only the first crossing is kept. Subtracting the slot moves the index to the
                // start of its frame, so dividing by the channel count later gives an exact frame
                // number.
                if (onset < 0 && deviation > threshold)
                    onset = static_cast<std::int64_t>(index - slot);
            }
        }
        const double level =
            count > 0 ? static_cast<double>(sum) * g / static_cast<double>(count) : 0.0;
        // The onset sample is a frame number counted from the start of the recording. Without an
        // onset it is the window's end.
        const unsigned onsetFrame =
            static_cast<unsigned>((onset >= 0 ? static_cast<std::uint64_t>(onset) : e) / n);
        // The time is counted in milliseconds from the window's start, and -1 means no onset,
        // because 0 is a valid onset at the first frame. With 8 channels at 2000 frames per
        // second, an onset 400 samples in is 50 frames, or 25 ms.
        const double onsetTime =
            onset >= 0 ? static_cast<double>(static_cast<std::uint64_t>(onset) - a) * msPerFrame / n
                       : -1.0;
        record.SetValues(k, level, onsetFrame, onsetTime, 0);
        record.SetMedianFrequency(
            k, GetMedianFrequency(ChannelNumbers[k], start, static_cast<int>(width)));
    }
}

// Makes onsets relative to the earliest muscle: 12.5, 20 and -1 become 0, 7.5 and -1. Muscles
// without an onset are left out of the minimum and keep their -1. If an onset is already 0, the
// minimum is 0 and nothing moves.
void TEMGSummaryDocument::NormalizeOnsetTimes(TEMGRecord& record) {
    double earliest = 1000000.0;
    for (int k = 0; k < Channels; ++k)
        if (record.OnsetTime(k) >= 0.0)
            earliest = std::min(earliest, record.OnsetTime(k));
    for (int k = 0; k < Channels; ++k)
        if (record.OnsetTime(k) > 0.0)
            record.SetOnsetTime(k, record.OnsetTime(k) - earliest);
}

// Takes a channel number, not a muscle index, and looks up the slot itself.
int TEMGSummaryDocument::GetMedianFrequency(int channelNumber, unsigned start, int width) {
    RawDataFile* data = GetData();
    if (!data || width < 2 || data->SampleRate() == 0 || data->NumberOfChannels() == 0)
        return 0;
    const int slot = data->GetChannelOrder(channelNumber);
    if (slot < 0)
        return 0;
    // The length is rounded up to a power of two for the transform, so frames after the window are
    // read too: a width of 1000 takes 1024 frames. The cap keeps the doubling from overflowing.
    int n = 1;
    while (n < width && n < (1 << 24))
        n *= 2;
    const unsigned channels = data->NumberOfChannels();
    // One buffer for all transforms of the summary: a fresh one per call
    // would be mapped, faulted in and unmapped every time.
    std::vector<complex>& bins = Scratch;
    // The buffer still holds the previous call's data, but the two loops below overwrite all n
    // entries. Because it is shared, calls on the same document must not overlap.
    bins.resize(n);
    // The transform takes n frames from `start` on. Frames past the end of
    // the recording hold nothing: they are filled with the mean of the
    // frames read, so that the window does not seem to drop to zero there
    // (a step whose spectrum would give a median where the signal has none).
    const std::uint64_t frames = data->SampleCount();
    double sum = 0.0;
    int read = 0;
    for (int i = 0; i < n; ++i) {
        const std::uint64_t frame = static_cast<std::uint64_t>(start) + i;
        const std::uint64_t index = frame * channels + slot;
        if (frame >= frames || index > 0xFFFFFFFFu)
            break;
        const double value = (*data)[static_cast<unsigned>(index)];
        bins[i] = complex{value, 0.0};
        sum += value;
        ++read;
    }
    const double fill = read > 0 ? sum / read : 0.0;
    for (int i = read; i < n; ++i)
        bins[i] = complex{fill, 0.0};
    FFT::Transform(0, n, bins.data());
    const double binWidth = static_cast<double>(data->SampleRate()) / n;
    const int cleared = std::min(n - 1, static_cast<int>(std::floor(5.0 * binWidth + 0.5)));
    // The samples are transformed with their constant offset, which lands in bin 0, so that bin is
    // cleared with the lowest ones before the median is sought.
    for (int k = 0; k <= cleared; ++k)
        bins[k] = complex{0.0, 0.0};
    // The upper half of the transform mirrors the lower one: the spectrum
    // ends at half the sample rate whatever the range asks for.
    const int highest = std::min(n / 2, static_cast<int>((Spectrum + 1) / binWidth));
    // The result is a bin index and is turned into hertz below. At 2000 frames per second and 512
    // points a bin is 3.90625 Hz wide, so bin 41 gives 160 Hz.
    const int median = FindMedianFrequency(highest, bins.data());
    return static_cast<int>(std::floor(median * binWidth + 0.5));
}

// Unlike MeasureWindow, this subtracts the channel's average for the recording instead of block
// means, so its levels can differ from those of a marked window.
double TEMGSummaryDocument::WindowLevel(unsigned start, unsigned width, int muscle) {
    RawDataFile* data = GetData();
    if (!data || width == 0 || !InRange(muscle) || data->NumberOfChannels() == 0)
        return 0.0;
    const unsigned n = data->NumberOfChannels();
    const int slot = ChannelSlots[muscle];
    std::uint64_t end = static_cast<std::uint64_t>(start) + width;
    const unsigned dataEnd = data->DataEnd();
    // Stopping before this frame keeps the highest index read below the data end. A start beyond
    // it leaves no frames, and the result is 0.
    if (dataEnd > 0)
        end = std::min<std::uint64_t>(end, (dataEnd - 1) / n);
    double sum = 0.0;
    std::uint64_t frames = 0;
    for (std::uint64_t f = start; f < end; ++f, ++frames)
        sum += std::abs(static_cast<double>((*data)[static_cast<unsigned>(f * n + slot)]) -
                        ChannelAverages[muscle]);
    if (frames == 0)
        return 0.0;
    return sum / static_cast<double>(frames) * data->gain_as_float(slot) * kMicrovoltsPerGainUnit;
}

// The averages are rebuilt because the ratios are computed only in functional mode and must be
// zeroed when leaving it.
void TEMGSummaryDocument::SetDisplayMode(EMGType type) {
    Mode = type;
    CalcGrandAverages();
    SetNarrativeText("");
    SetDirty(true);
}

// Everything is cleared first because the timings are accumulated in place and ComputeRatios tests
// for synergy entries that are still 0. Without markers the zeros stand and no views are notified
// here.
void TEMGSummaryDocument::CalcGrandAverages() {
    Means.fill(0.0);
    Timings.fill(0.0);
    Balance.fill(0.0);
    Synergy.fill(0.0);
    StandardDeviations.fill(0.0);
    if (Markers.empty())
        return;
    std::array<int, kMuscles> onsets{};
    std::vector<std::unique_ptr<TNumericArray>> levels;
    for (int k = 0; k < Channels; ++k)
        levels.push_back(std::make_unique<TNumericArray>(static_cast<int>(Markers.size())));
    int m = 0;
    for (const auto& marker : Markers) {
        auto* record = dynamic_cast<TEMGRecord*>(marker.get());
        if (!record)
            continue;
        for (int k = 0; k < Channels; ++k) {
            levels[k]->Add(m, record->Level(k));
            // Only windows with an onset enter the mean timing: 10, 20 and -1 average to 15. A
            // muscle without an onset in all windows gets -1.
            if (record->OnsetTime(k) >= 0.0) {
                Timings[k] += record->OnsetTime(k);
                ++onsets[k];
            }
        }
        ++m;
    }
    for (int k = 0; k < Channels; ++k) {
        // The arrays were sized for all markers, but those that are not TEMGRecord were skipped,
        // so the count is set to the entries actually filled.
        levels[k]->NumberOfValues(m);
        levels[k]->ComputeMeanAndSD();
        Means[k] = levels[k]->Mean();
        StandardDeviations[k] = levels[k]->StandardDeviation();
        Timings[k] = onsets[k] > 0 ? Timings[k] / onsets[k] : -1.0;
    }
    if (Mode == EMGTypeFunctional)
        ComputeRatios();
    NotifyViews(kSummaryChanged);
}

// Gives each ratio to the stronger muscle of a pair and leaves the weaker at 0: means of 30 and 20
// give 1.5 and 0. A zero mean gives no ratio. Expects Balance and Synergy to be cleared
// beforehand.
void TEMGSummaryDocument::ComputeRatios() {
    auto find = [this](int number) {
        for (int j = 0; j < Channels; ++j)
            if (number != 0 && ChannelNumbers[j] == number)
                return j;
        // Channels is the index meaning "not recorded"; it is also what Opposite and Partner then
        // hold, so test an index against the channel count before using it.
        return Channels;
    };
    for (int k = 0; k < Channels; ++k) {
        int o = find(OppositeChannelNumber(ChannelNumbers[k]));
        Opposite[k] = static_cast<short>(o);
        if (o < Channels) {
            double d = Means[k], e = Means[o];
            // Both muscles of a pair are visited and compute the same entry, so the order does not
            // matter. Equal means give both of them 1.
            if (d >= e && e > 0.0)
                Balance[k] = d / e;
            else if (d < e && d > 0.0)
                Balance[o] = e / d;
        }
        // Synergy is limited to channels 4 to 7. The zero tests make a pair with equal means store
        // its 1 only at the muscle visited first.
        if (ChannelNumbers[k] <= 7) {
            int p = find(PartnerChannelNumber(ChannelNumbers[k]));
            Partner[k] = static_cast<short>(p);
            if (p < Channels) {
                double g = Means[k], h = Means[p];
                if (g >= h && h > 0.0 && Synergy[p] == 0.0)
                    Synergy[k] = g / h;
                else if (g < h && g > 0.0 && Synergy[k] == 0.0)
                    Synergy[p] = h / g;
            }
        }
    }
}

void TEMGSummaryDocument::RecalculateNumerics() {
    struct Window {
        unsigned Start, Width;
        clyemgvw::TEMGCleaning Cleaning;
    };
    // The windows are copied out first because unmarking discards the records. The zoom window is
    // saved, not the trimmed one, since MarkWindow trims again: 448 frames from 1032 go back in as
    // 512 from 1000 instead of shrinking on each recalculation.
    std::vector<Window> windows;
    for (const auto& marker : Markers) {
        if (const auto* record = dynamic_cast<const TEMGRecord*>(marker.get()))
            windows.push_back({record->ZoomStart(), record->ZoomWidth(), record->Cleaning()});
        else
            windows.push_back({marker->GetStart(), marker->GetLength(), {}});
    }
    UnMarkAll();
    for (const Window& w : windows)
        MarkWindow(w.Start, w.Width, w.Cleaning);
    NotifyViews(kSummaryChanged);
}

void TEMGSummaryDocument::UnMark(TDataMarker* marker) {
    TSummaryDocument::UnMark(marker);
    // Has to follow the base call, so that the removed window no longer counts in the averages.
    CalcGrandAverages();
    SetNarrativeText("");
    // With the last window gone there is no analysis left to store.
    if (Markers.empty())
        SetDirty(false);
}

void TEMGSummaryDocument::UnMarkAll() {
    TSummaryDocument::UnMarkAll();
    Means.fill(0.0);
    Balance.fill(0.0);
    Synergy.fill(0.0);
    SetDirty(false);
}

void TEMGSummaryDocument::SetTScanCursor(int sample) {
    Cursor = sample;
    // The notification goes through the trace document, so it reaches the views attached there and
    // not only those of this summary.
    if (DataDocument)
        DataDocument->NotifyViews(kSummaryChanged);
}

// ---------------------------------------------------------------------------
// Properties

int TEMGSummaryDocument::FindProperty(const char* name) {
    // The comparison is exact and case-sensitive, and 0 stands for an unknown name.
    return name && std::strcmp(name, kPropertyName) == 0 ? kEMGSummaryProperty : 0;
}

// Answers for the document's own index only; other indices go to the base class, as in
// PropertyName.
int TEMGSummaryDocument::PropertyFlags(int index) {
    return index == kEMGSummaryProperty ? 1 : TSummaryDocument::PropertyFlags(index);
}

const char* TEMGSummaryDocument::PropertyName(int index) {
    return index == kEMGSummaryProperty ? kPropertyName : TSummaryDocument::PropertyName(index);
}
