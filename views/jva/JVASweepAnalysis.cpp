/*
 * Picks windows out of a jaw recording and turns its raw samples into signals for the noise, zoom
 * and wavelet commands. The earlier functions need only a recording or plain numbers; the last
 * three also work with the summary. For AutoNoise, QuietestStillWindow takes its candidates from
 * StillStretchWindows and has the summary measure them in turn. For the wavelet,
 * PrepareWaveletInput builds both joint signals, tapers the masked areas out and then adds the
 * smoothed slant trace around the vibration. Nothing is kept here between calls, but measuring
 * replaces the summary's noise record.
 */
#include "views/jva/JVASweepAnalysis.h"

#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVASweepView.h"

#include "data/RawDataFile.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace clyjvavw {
namespace {

// Reads one channel frame by frame, with its slot, the frame size and the
// sample count looked up once (the recording locks for the count).
class ChannelReader {
public:
    // The reader holds a reference and a count taken once, so the recording must outlive it, and
    // samples added later are not seen.
    ChannelReader(RawDataFile& recording, int number)
        : Recording(recording), Slot(recording.GetChannelOrder(number)),
          Channels(recording.NumberOfChannels()), Count(recording.SampleCount()) {}

    bool Present() const { return Slot >= 0; }
    // 0 for a channel that is not recorded or a frame past the end.
    unsigned short At(unsigned frame) const {
        if (Slot < 0 || frame >= Count) {
            return 0;
        }
        // Samples are interleaved by frame, and the slot is the channel's place within a frame,
        // not its number: with 8 channels and slot 2, frame 100 is at index 802.
        return Recording[frame * Channels + static_cast<unsigned>(Slot)];
    }

private:
    RawDataFile& Recording;
    int Slot;
    unsigned Channels;
    unsigned Count;
};

} // namespace

// Looks everything up on each call, so it suits single reads; loops over many frames use
// ChannelReader.
unsigned short ChannelSample(RawDataFile& recording, int number, unsigned frame) {
    const int slot = recording.GetChannelOrder(number);
    if (slot < 0 || frame >= recording.SampleCount()) {
        return 0;
    }
    return recording[frame * recording.NumberOfChannels() + static_cast<unsigned>(slot)];
}

unsigned FittingWindowLength(unsigned zoomWidth, unsigned count) {
    if (count >= zoomWidth) {
        return zoomWidth;
    }
    if (count < 2) {
        return 0;
    }
    // Doubles while the next power still fits: a count of 700 under a zoom width of 1024 gives
    // 512.
    unsigned length = 1;
    while (length * 2 <= count) {
        length *= 2;
    }
    return length;
}

std::vector<unsigned> StillStretchWindows(RawDataFile& recording, unsigned zoomWidth) {
    std::vector<unsigned> starts;
    const unsigned count = recording.SampleCount();
    // Requiring more samples than one zoom width also keeps the unsigned subtraction for `end`
    // from wrapping.
    if (zoomWidth == 0 || count <= zoomWidth || !recording.ChannelPresent(kVerticalChannel)) {
        return starts;
    }
    // A maximum sample value of 4095 gives a threshold of 64; a difference of exactly 64 still
    // counts as still.
    const int threshold = (static_cast<int>(recording.MaximumValue()) + 1) / 64;
    const unsigned end = count - zoomWidth;
    const ChannelReader vertical(recording, kVerticalChannel);
    int last = 0;
    unsigned pos = 0;
    while (pos < end) {
        unsigned i = pos;
        int examined = last;
        for (; i < end; ++i) {
            examined = vertical.At(i);
            if (std::abs(examined - last) > threshold) {
                break;
            }
        }
        // The sample that ended this stretch becomes the reference for the next, so slow drift is
        // measured against one fixed value and not from sample to sample.
        last = examined;
        const unsigned still = i - pos;
        // A stretch counts only when a change ends it before `end`.
        if (still >= zoomWidth && i < end) {
            // Centres the window in the stretch: from 1000 to a change at 1600 with a zoom width
            // of 256, 600 samples are still and the window starts at 1000 + 344 / 2 = 1172. The
            // search then resumes one zoom width after the change, at 1856.
            starts.push_back(pos + (still - zoomWidth) / 2);
            pos = i + zoomWidth;
        } else {
            pos = i + 1;
        }
    }
    return starts;
}

unsigned ZoomStartForOnset(unsigned onset, unsigned zoomWidth, unsigned count) {
    const unsigned half = zoomWidth / 2;
    // Holding the centre back keeps the window inside the recording: with a width of 1024, 10000
    // samples and an onset at 9800, the centre becomes 9488 and the start 8976. An onset at 300
    // gives start 0.
    const unsigned latest = count > half ? count - half : 0;
    const unsigned centre = std::min(onset, latest);
    return centre > half ? centre - half : 0;
}

unsigned EarlierOnset(unsigned left, unsigned right, unsigned none) {
    // `none` is tested before the comparison, so its numeric value does not matter.
    if (left == none) {
        return right;
    }
    if (right == none) {
        return left;
    }
    return right <= left ? right : left;
}

double OpeningScaleFactor(int opening, double millimetresPerUnit, unsigned range) {
    if (range == 0 || millimetresPerUnit <= 0.0) {
        return 0.0;
    }
    // With 0.05 mm per unit, a range of 800 reads 40 mm; for an entered opening of 45 the factor
    // is 45 / 0.05 / 800 = 1.125.
    return opening / millimetresPerUnit / range;
}

std::vector<float> VibrationSignal(RawDataFile& recording, int channel, double gain, unsigned start,
                                   unsigned length) {
    const unsigned count = recording.SampleCount();
    // The subtraction runs only when the start lies inside the recording, so it cannot wrap; a
    // start past the end gives an empty signal.
    const unsigned n = start < count ? std::min(length, count - start) : 0;
    const int average = recording.GetAverage(channel);
    const ChannelReader samples(recording, channel);
    std::vector<float> signal(n);
    for (unsigned i = 0; i < n; ++i) {
        signal[i] = static_cast<float>(gain * (static_cast<int>(samples.At(start + i)) - average));
    }
    return signal;
}

SlantWindow FindSlantWindow(RawDataFile& recording, unsigned start, unsigned length) {
    SlantWindow window;
    const unsigned count = recording.SampleCount();
    const unsigned long long rate = recording.SampleRate();
    if (count == 0 || rate == 0 || start >= count) {
        return window;
    }
    // The 64-bit type leaves room for the products with 1000 below.
    const unsigned long long halfSecond = rate * 500 / 1000;
    const unsigned short minimum = recording.GetMinimum(kVerticalChannel);
    const int tolerance = recording.MaximumValue() / 16 + 1;
    const unsigned long long centre = std::min<unsigned long long>(start + length / 2, count - 1);

    unsigned long long first = recording.FindValue(
        kVerticalChannel, minimum, static_cast<unsigned>(centre), 0, tolerance, AtMost);
    // A closed position nearer than half a second is replaced by the point half a second before
    // the centre, or by the recording's start.
    if ((centre - first) * 1000 / rate < 500) {
        first = centre > halfSecond ? centre - halfSecond : 0;
    }
    unsigned long long end = recording.FindValue(
        kVerticalChannel, minimum, static_cast<unsigned>(centre), count, tolerance, AtMost);
    // `end < centre` is tested first because the unsigned difference would wrap.
    if (end < centre || (end - centre) * 1000 / rate < 500) {
        end = centre + halfSecond;
    }
    // Makes up for a side cut at the start: at 2000 samples per second and centre 400, `first` is
    // 0 and an `end` of 1400 spans only 700 ms, so `end` moves to 2000.
    if ((end - first) * 1000 / rate < 1000) {
        end = first + rate;
    }
    // This clamp comes last and wins over the minimum lengths, so a window near the recording's
    // end can be shorter than a second.
    if (end >= count) {
        end = count - 1;
    }
    window.first = static_cast<unsigned>(first);
    window.end = static_cast<unsigned>(std::max(first, end));
    return window;
}

std::vector<float> SlantTrace(RawDataFile& recording, const SlantWindow& window) {
    const unsigned length = window.end > window.first ? window.end - window.first : 0;
    std::vector<float> slant(length);
    const int verticalSlot = recording.GetChannelOrder(kVerticalChannel);
    // Without the vertical channel the trace stays all zeros but keeps the window's length.
    if (verticalSlot < 0) {
        return slant;
    }
    const double verticalGain = recording.gain_as_float(verticalSlot);
    const int minimum = recording.GetMinimum(kVerticalChannel);
    const int apSlot = recording.GetChannelOrder(kAPChannel);
    const double apGain = apSlot >= 0 ? recording.gain_as_float(apSlot) : 0.0;
    const int apAverage = apSlot >= 0 ? recording.GetAverage(kAPChannel) : 0;
    const ChannelReader vertical(recording, kVerticalChannel);
    const ChannelReader ap(recording, kAPChannel);
    for (unsigned j = 0; j < length; ++j) {
        const unsigned frame = window.first + j;
        double value = verticalGain * (vertical.At(frame) - minimum);
        if (apSlot >= 0) {
            value += apGain * (ap.At(frame) - apAverage);
        }
        slant[j] = static_cast<float>(value);
    }
    SmoothSlant(slant);
    return slant;
}

void SmoothSlant(std::vector<float>& values) {
    const std::size_t n = values.size();
    if (n < 7) {
        return;
    }
    // The means need the untouched values; averaging in place would feed smoothed values into
    // later means.
    const std::vector<float> raw = values;
    auto mean = [&raw](std::size_t centre) {
        double sum = 0.0;
        for (std::size_t k = centre - 3; k <= centre + 3; ++k) {
            sum += raw[k];
        }
        return static_cast<float>(sum / 7.0);
    };
    for (std::size_t j = 3; j + 3 < n; ++j) {
        values[j] = mean(j);
    }
    // Runs after the main loop because it copies the first and last means. With exactly seven
    // values both are the same element, so the whole trace becomes one mean.
    for (std::size_t j = 0; j < 3; ++j) {
        values[j] = values[3];
        values[n - 1 - j] = values[n - 4];
    }
}

// The offset is signed because a mask may begin before the vibration; the fade then enters the
// signal partway. With offset 100 and mask length 50, samples 100 to 115 fade out, 116 to 133
// become zero and 134 to 149 fade in. In a mask of 20 samples the fades overlap and both factors
// apply.
void TaperSignal(long offset, unsigned maskLength, unsigned length, float* signal) {
    if (!signal) {
        return;
    }
    const long n = static_cast<long>(length);
    // Fade out: 1, 15/16, ..., 1/16 from the mask's start.
    long i = offset;
    for (; i < offset + 16 && i < n; ++i) {
        if (i >= 0) {
            signal[i] *= static_cast<float>(16 - (i - offset)) / 16.0f;
        }
    }
    // A mask running past the signal is cut here, so its fade-in ends at the signal's last sample.
    const long end = std::min(offset + static_cast<long>(maskLength), n);
    // Zero up to the fade-in.
    for (long k = std::max(i, 0L); k < end - 16; ++k) {
        signal[k] = 0.0f;
    }
    // Fade in: 0, 1/16, ..., 15/16 up to the mask's end.
    for (long k = std::max(end - 16, 0L); k < end; ++k) {
        signal[k] *= static_cast<float>(k - (end - 16)) / 16.0f;
    }
}

} // namespace clyjvavw

namespace clyjvavw {

// The returned start is not necessarily the window measured last, so AutoMeasureNoise measures
// again there. On equal sums the earlier window wins, and a window the summary cannot measure is
// passed over.
unsigned QuietestStillWindow(TJVASummaryDocument& summary, RawDataFile& recording,
                             unsigned zoomWidth) {
    double best = 10000000.0;
    unsigned chosen = 0;
    for (unsigned start : StillStretchWindows(recording, zoomWidth)) {
        if (!summary.MeasureNoise(start, zoomWidth)) {
            continue;
        }
        const TJVANoiseRecord* noise = summary.GetNoiseRecord();
        if (!noise) {
            continue;
        }
        const double value = noise->GetValue(JVALeftSide, JVATotalIntegral) +
                             noise->GetValue(JVARightSide, JVATotalIntegral);
        if (value < best) {
            best = value;
            chosen = start;
        }
    }
    return chosen;
}

TDataMarker* WaveletVibration(TJVASummaryDocument& summary, bool withCursor,
                              unsigned cursorCentre) {
    const int count = summary.NumberOfMarks();
    if (count <= 0) {
        return nullptr;
    }
    if (withCursor) {
        // The unsigned argument looks up by sample, the short one below by index. A cursor outside
        // every marker falls through to the last marker.
        if (TDataMarker* marker = summary.GetMark(cursorCentre)) {
            return marker;
        }
    }
    return summary.GetMark(static_cast<short>(count - 1));
}

WaveletInput PrepareWaveletInput(TJVASummaryDocument& summary, RawDataFile& recording,
                                 const TDataMarker& vibration) {
    WaveletInput input;
    const unsigned start = vibration.GetStart();
    const int leftSlot = recording.GetChannelOrder(kLeftJointChannel);
    // Both joints are scaled by the left joint's gain.
    const double gain = leftSlot >= 0 ? recording.gain_as_float(leftSlot) : 0.0;
    std::vector<float> left =
        VibrationSignal(recording, kLeftJointChannel, gain, start, vibration.GetLength());
    std::vector<float> right =
        VibrationSignal(recording, kRightJointChannel, gain, start, vibration.GetLength());
    const unsigned n = static_cast<unsigned>(std::min(left.size(), right.size()));
    left.resize(n);
    right.resize(n);
    for (int i = 0; i < summary.NumberOfMasks(); ++i) {
        const TDataMask* mask = summary.GetMask(static_cast<short>(i));
        // Only masks that start inside the vibration are applied, so the offset here is never
        // negative.
        if (!mask || mask->GetStart() < start || mask->GetStart() >= start + n) {
            continue;
        }
        const long offset = static_cast<long>(mask->GetStart() - start);
        TaperSignal(offset, mask->GetLength(), n, left.data());
        TaperSignal(offset, mask->GetLength(), n, right.data());
    }
    // The swap follows the tapering, so signals and labels change places together; the default
    // labels already fit the normal order.
    if (summary.SidesReversed()) {
        input.first = std::move(right);
        input.second = std::move(left);
        input.firstLabel = "Right";
        input.secondLabel = "Left";
    } else {
        input.first = std::move(left);
        input.second = std::move(right);
    }
    const SlantWindow window = FindSlantWindow(recording, start, n);
    input.slant = SlantTrace(recording, window);
    // Places the vibration within the slant trace: start 5000 in a window from 4200 gives 800, and
    // 512 samples end at 1312.
    input.windowStart = start >= window.first ? start - window.first : 0;
    input.windowEnd = input.windowStart + n;
    input.samplesPerMillisecond = static_cast<float>(recording.SampleRate() * 0.001);
    return input;
}

} // namespace clyjvavw
