#pragma once

// The sample work behind the JVA sweep view's analysis commands, apart from
// the view so that it can be checked on its own: the still stretches that
// AutoNoise measures, where Find Vibration puts the zoom, the quick-scan
// scaling, and the signals, slant trace and mask tapers of a vibration
// handed to the wavelet transform. Every position is clamped to the
// recording: a recording shorter than the zoom width gives short or empty
// results, never a wrapped index.

#include "shared/Export.h"

#include <vector>

class RawDataFile;

namespace clyjvavw {

// The sample value of channel `number` at `frame`; 0 when the channel is
// not recorded or the frame lies past the recording.
CLY_EXPORT unsigned short ChannelSample(RawDataFile& recording, int number, unsigned frame);

// The window length that fits a recording of `count` samples: the zoom
// width, or the largest power of two not above the count when the
// recording is shorter (0 below 2 samples).
CLY_EXPORT unsigned FittingWindowLength(unsigned zoomWidth, unsigned count);

// The starts of the AutoNoise candidate windows: each still stretch of the
// vertical channel (no sample differs from the previous stretch's value by
// more than (maximum sample value + 1) / 64) at least one zoom width long
// gives the window of one zoom width at its centre.
CLY_EXPORT std::vector<unsigned> StillStretchWindows(RawDataFile& recording, unsigned zoomWidth);

// The first sample of a zoom window of `zoomWidth` that shows `onset` in
// its middle, kept inside a recording of `count` samples.
CLY_EXPORT unsigned ZoomStartForOnset(unsigned onset, unsigned zoomWidth, unsigned count);

// The onset Find Vibration goes to from the left joint's and the right
// joint's next onsets (each `none` when there is none): the earlier one,
// the right one when both are at the same sample; `none` when neither.
CLY_EXPORT unsigned EarlierOnset(unsigned left, unsigned right, unsigned none);

// The factor that makes channel 1's recorded `range` (sample units) read
// `opening` mm with `millimetresPerUnit` (the slot's gain x 80); 0 when the
// range or the gain is 0 (nothing can be scaled).
CLY_EXPORT double OpeningScaleFactor(int opening, double millimetresPerUnit, unsigned range);

// A vibration's signal of one joint: gain x (sample - channel average) over
// [start, start + length), cut at the recording's end.
CLY_EXPORT std::vector<float> VibrationSignal(RawDataFile& recording, int channel, double gain,
                                              unsigned start, unsigned length);

// The part of the recording around a vibration that the slant trace shows:
// from the jaw's last closed position before the vibration's centre to the
// first after it, at least half a second on each side and a second in all,
// cut at the recording's end. `first` <= `end`.
struct SlantWindow {
    unsigned first = 0;
    unsigned end = 0;
};
CLY_EXPORT SlantWindow FindSlantWindow(RawDataFile& recording, unsigned start, unsigned length);

// The slant trace over the window: channel 1 above its minimum plus, when
// recorded, channel 0 about its average, each times its slot's gain;
// smoothed by SmoothSlant.
CLY_EXPORT std::vector<float> SlantTrace(RawDataFile& recording, const SlantWindow& window);

// A centred seven-point moving average of the unsmoothed values; the first
// three values take the first mean and the last three the last mean. A
// trace of fewer than seven values stays as it is.
CLY_EXPORT void SmoothSlant(std::vector<float>& values);

// Fades a vibration's signal of `length` samples out over the 16 samples
// from a masked area's start `offset` (relative to the vibration), zeroes
// it up to 16 samples before the mask's end, and fades it back in over
// those 16 samples.
CLY_EXPORT void TaperSignal(long offset, unsigned maskLength, unsigned length, float* signal);

} // namespace clyjvavw

class TDataMarker;
class TJVASummaryDocument;

namespace clyjvavw {

// AutoNoise's choice: measures the noise over every still-stretch window
// (StillStretchWindows) and returns the start of the one whose total
// integrals of both joints add up to the least; 0 when there is none. The
// summary's noise record is the last one measured afterwards.
CLY_EXPORT unsigned QuietestStillWindow(TJVASummaryDocument& summary, RawDataFile& recording,
                                        unsigned zoomWidth);

// The vibration handed to the wavelet transform: the marker holding
// `cursorCentre` (when `withCursor`), else the summary's last marker; null
// without markers.
CLY_EXPORT TDataMarker* WaveletVibration(TJVASummaryDocument& summary, bool withCursor,
                                         unsigned cursorCentre);

// What the wavelet transform of a vibration is given: the two joints'
// signals (left first, or right first when the summary shows the sides
// reversed) with the masked areas tapered out, and the slant trace with
// the vibration's place in it.
struct WaveletInput {
    std::vector<float> first;
    std::vector<float> second;
    const char* firstLabel = "Left";
    const char* secondLabel = "Right";
    std::vector<float> slant;
    unsigned windowStart = 0; // index of the vibration's first sample in the slant trace
    unsigned windowEnd = 0;   // one past its last
    float samplesPerMillisecond = 1.0f;
};
CLY_EXPORT WaveletInput PrepareWaveletInput(TJVASummaryDocument& summary, RawDataFile& recording,
                                            const TDataMarker& vibration);

} // namespace clyjvavw
