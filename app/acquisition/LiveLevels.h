#pragma once

// The arithmetic the live modes (bite registration, EMG activity and the
// live EMG monitor) share: how raw samples of the acquisition interface
// become EMG levels and jaw positions, and when the live EMG averages are
// renewed. Plain functions, so the modes' rules can be checked without a
// window or an interface.

#include <cstdint>

class RawDataFile;

namespace calyra {

// EMG channels are numbered 4 to 11.
constexpr int kFirstEMGChannel = 4;
constexpr int kLastEMGChannel = 11;
inline bool IsEMGChannel(int number) {
    return number >= kFirstEMGChannel && number <= kLastEMGChannel;
}

// Microvolts per raw unit of an interface of `resolution` bits: 1600 / 2^resolution.
double EMGScaleForResolution(int resolution);

// Bite registration: the factor from interface units to the units of a
// recording `recordingWidth` bits wide, for an interface of `resolution`
// bits (after a 16-bit interface has converted the recording to 16 bits).
double BiteRegJawScale(int resolution, int recordingWidth);

// Bite registration: the EMG bars' full scale, 5.0 when the last EMG
// channel's gain code is 48, else 10.0 (also without EMG channels).
float BiteRegFullScale(bool hasEMG, int lastGain);

// EMG activity: the indicators' full scale from the recording's maximum
// sample value and the last EMG channel's magnification; magnifications
// of 10 and above use the second set of thresholds.
struct TActivityScale {
    int FullScale = 0;
    bool SecondThresholds = false;
};
TActivityScale ActivityFullScale(unsigned maximumValue, int magnification);

// The jaw filters' width: the setting, at least 1 and at most 1000.
int BiteRegFilterWidth(int setting);

// The live EMG averages are renewed once more than a quarter second of
// frames (rate / 4) has arrived since the last renewal.
bool LiveAveragesDue(unsigned frames, unsigned averaged, int rate);

// What one EMG sample adds to its moving average: its distance from the
// channel's resting level.
std::uint16_t RectifiedDeviation(std::uint16_t value, unsigned baseline);

// A resting level from a channel's average, raised by a quarter
// (truncated) when `raise` is set.
unsigned BaselineFromAverage(unsigned average, bool raise);

} // namespace calyra
