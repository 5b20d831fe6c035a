#pragma once

// Mains noise and low-frequency removal on one window of an EMG recording,
// and the transformed windows the spectra of a marked window are made of.
//
// A window is `count` frames from frame `start` (count a power of two: the
// transform takes nothing else). Each EMG channel of the window is
// transformed (bins per hertz B = count / sample rate, a frequency f at bin
// floor(f x B + 0.5)); the bins up to 5 Hz are cleared; then either the
// mains peak (or its double) with every harmonic at the measured spacing,
// or, for the channels chosen in the cutoff settings, every bin below the
// cutoff. A changed channel is transformed back around its stored average
// and written into the recording, its first and last 32 samples faded
// to the window's mean so the window joins its neighbours.
//
// The cutoff settings are per user under "\EMG\FrequencyCutOff": "Cutoff"
// (Hz, text) and "Ch1".."Ch8" ("1": the cutoff applies to EMG channel n,
// channel number n + 3), with the four pair boxes of the cutoff dialog as
// "Ch14", "Ch23", "Ch58", "Ch67".

#include "docview/Spectrum.h"
#include "shared/Export.h"

#include <array>
#include <string>
#include <vector>

class RawDataFile;

namespace clyemgvw {

// Samples at each end of a cleaned window that fade to the window mean;
// a noise-busted mark leaves them out.
constexpr int kNoiseBustMargin = 32;

// One EMG channel of a recording: its number (4..11) and slot.
struct EMGChannelSlot {
    int Number = 0;
    int Slot = 0;
};

// The EMG channels in the recording's channel order: numbers 4 to 11, 8 and
// 11 left out when the recording holds vibration data; at most 8.
CLY_EXPORT std::vector<EMGChannelSlot> EMGChannels(RawDataFile& recording);

// Bins of `hertz` at `binsPerHertz`: floor(hertz x B + 0.5).
CLY_EXPORT int NearestBin(double hertz, double binsPerHertz);

// The user's cutoff settings.
struct CLY_EXPORT TEMGCutoffSettings {
    // The per-user key below the program key.
    static std::string Key();

    int Cutoff = 100;               // Hz, never negative
    std::array<bool, 8> Channels{}; // "Ch1".."Ch8"
    std::array<bool, 4> Pairs{};    // "Ch14", "Ch23", "Ch58", "Ch67"

    // Reads the settings; a missing "Cutoff" reads as 0 unless
    // `writeDefault`, which stores "100" and reads that.
    static TEMGCutoffSettings Read(bool writeDefault);
    // Stores the cutoff as typed and each pair's state in the pair value and
    // in both of its channels' values.
    static void Write(const std::string& cutoffText, const std::array<bool, 4>& pairs);
};

// How the samples of a marked window were cleaned before they were
// measured: not at all, of the mains noise of a frequency, or below a
// cutoff on the channels chosen for it (the cutoff settings of that time).
// A cleaned window leaves out its faded ends: it is marked 32 samples later
// and 64 narrower than the window that was cleaned.
struct CLY_EXPORT TEMGCleaning {
    enum class Kind { None, Mains, Cutoff };
    Kind How = Kind::None;
    double Frequency = 0.0;               // Hz, Mains only
    int Cutoff = 0;                       // Hz, Cutoff only
    std::array<bool, 8> CutoffChannels{}; // Cutoff only: EMG channels 1..8

    static TEMGCleaning Mains(double hertz);
    static TEMGCleaning BelowCutoff(const TEMGCutoffSettings& settings);
    bool Cleans() const { return How != Kind::None; }
    // The window a cleaned window of `width` samples (from `start`) was cut
    // from; the window itself when nothing was cleaned.
    unsigned CleanedStart(unsigned start) const;
    unsigned CleanedWidth(unsigned width) const;
    friend bool operator==(const TEMGCleaning&, const TEMGCleaning&) = default;
};

// The channel numbers of the cutoff dialog's pair boxes, in box order.
CLY_EXPORT const std::array<std::array<int, 2>, 4>& CutoffPairChannels();

// The window of one channel slot, transformed forward (scaled by 1/count:
// bin 0 is the mean), with the bins 0 to 5 Hz cleared; `mean` gets the mean
// of the window's samples. Empty when the window does not fit the
// recording, count is not a power of two or the recording has no rate.
CLY_EXPORT std::vector<complex> TransformEMGWindow(RawDataFile& recording, int slot, unsigned start,
                                                   int count, double* mean = nullptr);

// Removes the mains noise of `frequency` (or, with `useCutoff`, the
// frequencies below the user's cutoff on the channels chosen for it) from
// the window of every EMG channel, rewriting the recording. Channels
// without a mains peak stay untouched. Returns the fade length (32); a
// window that cannot be transformed changes nothing.
CLY_EXPORT int RemoveEMGNoise(RawDataFile& recording, double frequency, unsigned start, int count,
                              bool useCutoff);
// The same as `cleaning` says; nothing for a cleaning that cleans nothing.
CLY_EXPORT int RemoveEMGNoise(RawDataFile& recording, const TEMGCleaning& cleaning, unsigned start,
                              int count);

// Keeps the EMG channels' samples of a window (`count` frames from frame
// `start`, cut at the recording's end) and writes them back when it goes.
// A measurement on a cleaned window cleans the window in place while the
// keeper lives, so the recording comes out as it went in.
class CLY_EXPORT TEMGWindowKeeper {
public:
    TEMGWindowKeeper(RawDataFile& recording, unsigned start, unsigned count);
    ~TEMGWindowKeeper();
    TEMGWindowKeeper(const TEMGWindowKeeper&) = delete;
    TEMGWindowKeeper& operator=(const TEMGWindowKeeper&) = delete;

private:
    RawDataFile& Recording;
    unsigned Start;
    std::vector<EMGChannelSlot> Channels;
    std::vector<std::vector<unsigned short>> Samples; // per channel
};

// One channel pair the spectra of a marked window can show: its channel
// numbers (0 for a channel the recording lacks) and the caption of its
// check box, the labels of its recorded channels joined by "\".
struct TEMGSpectrumPair {
    int First = 0;
    int Second = 0;
    std::string Caption;
};

// The four pairs (4, 7), (5, 6), (8, 11), (9, 10) of a recording; 8 and 11
// count only without vibration data.
CLY_EXPORT std::array<TEMGSpectrumPair, 4> EMGSpectrumPairs(RawDataFile& recording);

// The smoothed magnitude spectrum (all `count` bins, 8-point moving
// average) of one channel slot's window, as the frequency view shows it;
// empty when the window cannot be transformed.
CLY_EXPORT std::vector<double> EMGWindowSpectrum(RawDataFile& recording, int slot, unsigned start,
                                                 int count);

} // namespace clyemgvw
