// The numerical work of the JVA summary on one marked window: the
// magnitude spectrum of each joint's vibration channel, the seven spectral
// values, the vibration onset with the jaw's distance and velocity there,
// and the small network that estimates whether a window is a tooth
// contact.

#include "views/jva/JVASummaryDocument.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Converts the sum of spectrum magnitudes times the bin width to the
// clinical integral's unit.
constexpr double kIntegralScale = static_cast<double>(0.09846153855323792f);
// Scale of a vibration sample per unit of the channel's calibration.
constexpr double kSampleScale = 2600.0;
// The window starts near centric occlusion below this jaw distance (mm).
constexpr double kNearOcclusion = 10.0;

// n & (n - 1) clears the lowest set bit, which leaves 0 only when a single bit was set: 1024 &
// 1023 is 0, 1000 & 999 is 992. Zero would pass that test too, so it is ruled out first.
bool IsPowerOfTwo(unsigned n) {
    return n != 0 && (n & (n - 1)) == 0;
}

// A bin index in Hz, rounded the way the stored values always were: the
// product in single precision, then to the nearest whole number.
double BinToHertz(int bin, double hzPerBin) {
    // With bins 1.953125 Hz wide, bin 51 gives 99.609375 and is reported as 100 Hz.
    const float f = static_cast<float>(bin) * static_cast<float>(hzPerBin);
    return std::floor(static_cast<double>(f) + 0.5);
}

// The sample of a slot at a frame.
unsigned short SampleAt(RawDataFile& data, unsigned frame, int slot) {
    // Samples are interleaved by frame: with 4 channels, slot 2 of frame 10 is element 42. Callers
    // check the frame and the slot beforehand.
    return data[frame * data.NumberOfChannels() + static_cast<unsigned>(slot)];
}

// ---- The tooth-contact network: six inputs, six hidden units, one output.

struct InputRange {
    double Min;
    double Max;
};
// The rows stand in the order of the inputs array built in MeasureOnset; moving one without the
// other, or without the weight columns below, feeds the network the wrong quantity.
constexpr InputRange kInputRanges[6] = {
    {4.0, 400.0},    // total integral
    {1.0, 90.0},     // integral above the cut-off
    {0.2, 25.0},     // peak amplitude
    {40.0, 400.0},   // median frequency (Hz)
    {0.0, 65.0},     // onset distance (mm)
    {-400.0, 400.0}, // onset velocity (mm/s)
};

enum class Activation { Gaussian, Logistic, ComplementaryGaussian };

struct HiddenUnit {
    Activation Kind;
    double Bias;
    double Weights[6];
};
// Each weight column belongs to the input of the same index, and each row to the output weight
// that ToothContactProbability applies to h[k].
constexpr HiddenUnit kHiddenUnits[6] = {
    {Activation::Gaussian,
     3.481709,
     {0.974117, -1.163391, 1.480362, 0.9391797, -1.404369, 4.887805}},
    {Activation::Gaussian,
     9.89265,
     {0.6911938, -0.2668609, -0.869881, 0.2847361, 11.21804, 7.221313}},
    {Activation::Logistic,
     1.530303,
     {0.1640931, 0.2215997, 0.715005, 0.5786386, 0.4183283, 3.136759}},
    {Activation::Logistic,
     3.108922,
     {-0.1601344, -0.6882731, -0.02383395, -0.2016723, 4.360132, 0.1770021}},
    {Activation::ComplementaryGaussian,
     -4.660457,
     {-1.297925, -0.7758698, 0.9191746, 0.0947349, -2.808798, -6.601007}},
    {Activation::ComplementaryGaussian,
     -2.01913,
     {-0.05459327, 0.181154, 0.04145879, -0.09987446, -3.283942, -2.476768}},
};

// At s = 0 the three kinds give 1, 0 and 0. Far from zero the Gaussian falls to 0 and its
// complement rises to 1, while the logistic kind runs from -1 to 1.
double Activate(Activation kind, double s) {
    switch (kind) {
    case Activation::Gaussian:
        return std::exp(-s * s);
    case Activation::Logistic:
        return 2.0 / (1.0 + std::exp(-s)) - 1.0;
    case Activation::ComplementaryGaussian:
        return 1.0 - std::exp(-s * s);
    }
    return 0.0;
}

} // namespace

// Runs the network forward once. The inputs array is also an output: each entry is replaced by the
// value actually used, after limiting it to its range.
void TJVASummaryDocument::ToothContactProbability(double inputs[6], double* probability) {
    double u[6];
    for (int i = 0; i < 6; ++i) {
        const InputRange& range = kInputRanges[i];
        // NaN is replaced before the clamp, because its comparisons are all false and it would
        // pass through std::clamp unchanged.
        double x = std::isnan(inputs[i]) ? range.Min : inputs[i];
        x = std::clamp(x, range.Min, range.Max);
        inputs[i] = x;
        const double reciprocal = 1.0 / (range.Max - range.Min);
        // Maps the range onto -1 to 1: a total integral of 4 becomes -1, 202 becomes 0 and 400
        // becomes 1.
        u[i] = (x - range.Min) * 2.0 * reciprocal - 1.0;
    }
    double h[6];
    for (int k = 0; k < 6; ++k) {
        const HiddenUnit& unit = kHiddenUnits[k];
        double s = unit.Bias;
        for (int i = 0; i < 6; ++i)
            s += unit.Weights[i] * u[i];
        h[k] = Activate(unit.Kind, s);
    }
    // The output unit's weighted sum. The three lone constants together form its bias, 0.42700091;
    // adding them elsewhere in the sequence could change the last digits of the result.
    double z = -0.04112549;
    z += -2.163853 * h[0];
    z += -3.360701 * h[1];
    z += 0.1743035;
    z += -1.662534 * h[2];
    z += -2.143829 * h[3];
    z += 0.2938229;
    z += -1.661971 * h[4];
    z += 1.953814 * h[5];
    const double q = 1.0 / (1.0 + std::exp(-z));
    // Stretches the output band 0.1 to 0.9 onto 0 to 1, so 0.5 stays 0.5. Outputs beyond the band
    // fall outside 0 to 1 and are cut by the clamp that follows.
    const double p = (q - 0.1) * 1.25;
    if (probability)
        *probability = std::clamp(p, 0.0, 1.0);
}

// ---------------------------------------------------------------------------
// Frequency range and spectral values

void TJVASummaryDocument::UpdateFrequencyRange() {
    RawDataFile* data = GetData();
    // Without bins or a sample rate there is no bin width. WindowSpectrum takes the resulting
    // HzPerBin of 0 as a reason to return an empty spectrum instead of dividing by it.
    if (NumberOfBins <= 0 || !data || data->SampleRate() == 0) {
        HzPerBin = 0.0;
        CutoffBin = 0;
        UpperBin = 0;
        return;
    }
    // The bins cover 0 Hz to half the sample rate: 2000 samples per second and 512 bins give
    // 1.953125 Hz each.
    HzPerBin = static_cast<double>(data->SampleRate()) / (2.0 * NumberOfBins);
    auto binOf = [this](int hertz) {
        // At 1.953125 Hz per bin, 300 Hz becomes 301 / 1.953125 = 154.1, so bin 154. The result is
        // held between 0 and NumberOfBins while still a double, before the conversion to int could
        // overflow.
        const double bin = std::trunc((hertz + 1) / HzPerBin);
        return bin <= 0.0 ? 0 : bin >= NumberOfBins ? NumberOfBins : static_cast<int>(bin);
    };
    CutoffBin = binOf(CutoffFrequency);
    UpperBin = binOf(UpperFrequency);
}

void TJVASummaryDocument::MeasureSpectrum(const FFT_Results* spectrum, double* values) const {
    if (!values)
        return;
    if (!spectrum || spectrum->Count() == 0) {
        // Clears the entries up to and including JVAMedianFrequency; the onset entries are written
        // by MeasureOnset.
        std::fill(values, values + JVAMedianFrequency + 1, 0.0);
        return;
    }
    // The bin limits belong to the document's current bin count, while a spectrum may hold fewer
    // bins, so both are cut to its own length.
    const int cutoff = std::min(CutoffBin, spectrum->Count());
    const int upper = std::min(UpperBin, spectrum->Count());
    // The sum over bins is multiplied by the bin width, so that windows of different lengths give
    // comparable integrals.
    values[JVALowIntegral] = spectrum->Integrate(0, cutoff) * HzPerBin * kIntegralScale;
    values[JVAHighIntegral] = spectrum->Integrate(cutoff, upper) * HzPerBin * kIntegralScale;
    values[JVATotalIntegral] = values[JVALowIntegral] + values[JVAHighIntegral];
    // A silent low band gives a ratio of 0 rather than a division by zero.
    values[JVARatio] =
        values[JVALowIntegral] > 0.0 ? values[JVAHighIntegral] / values[JVALowIntegral] : 0.0;
    double amplitude = 0.0;
    const int peak = spectrum->FindPeakFrequencyAndAmplitude(0, upper, amplitude);
    values[JVAPeakAmplitude] = std::max(0.0, amplitude);
    values[JVAPeakFrequency] = BinToHertz(peak, HzPerBin);
    values[JVAMedianFrequency] = BinToHertz(spectrum->FindMedianFrequency(upper), HzPerBin);
}

// Replaces each bin by the mean of itself and the two bins before it. The bins 3, 6, 9 become 4,
// 5, 6: (3+6+3)/3, (6+3+6)/3 and (3+6+9)/3.
void TJVASummaryDocument::SmoothSpectrum(FFT_Results* spectrum) {
    if (!spectrum || spectrum->Count() == 0)
        return;
    FFT_Results& x = *spectrum;
    const int n = x.Count();
    std::vector<double> p(static_cast<std::size_t>(n));
    // The first two bins are averaged with their mirror across bin 0.
    double a = x[0];
    double b = n > 1 ? x[1] : x[0];
    for (int i = 0; i < n; ++i) {
        p[static_cast<std::size_t>(i)] = a + b + x[i];
        a = b;
        b = x[i];
    }
    const double third = static_cast<double>(0.33333334f);
    for (int i = 0; i < n; ++i)
        x[i] = p[static_cast<std::size_t>(i)] * third;
}

// ---------------------------------------------------------------------------
// Window spectra

bool TJVASummaryDocument::CanMeasure(unsigned start, unsigned length) const {
    RawDataFile* data = GetData();
    // The sum is formed in 64 bits, because a start near the top of the unsigned range would wrap
    // and appear to fit. The window must lie wholly within the recording.
    return data && data->SampleRate() > 0 && length >= 2 && IsPowerOfTwo(length) &&
           static_cast<std::uint64_t>(start) + length <= data->SampleCount();
}

// Builds one side's magnitude spectrum: samples minus their average, masks, scaling, transform,
// clipping, noise subtraction, smoothing. UpdateFrequencyRange must have set HzPerBin before. The
// result is newly allocated on every path, and both callers hand it to SetSpectrum. With noise
// set, only the plain transform is made, without masks, clipping, subtraction or smoothing.
FFT_Results* TJVASummaryDocument::WindowSpectrum(unsigned start, unsigned length, int channel,
                                                 int side, std::vector<complex>& work,
                                                 bool noise) const {
    RawDataFile* data = GetData();
    // The input is real, so the upper half of the transform mirrors the lower and only length / 2
    // bins carry information.
    const int bins = static_cast<int>(length / 2);
    const int slot = data ? data->GetChannelOrder(channel) : 255;
    if (!data || slot == 255 || HzPerBin <= 0.0)
        return new FFT_Results(bins); // a joint that was not recorded is silent

    // Clipping of the spectrum above the clip frequency (measured windows only).
    int clip = noise ? 0 : GetJVAClipFrequency();
    const bool clipping = clip > 0;
    // Limited to half the sample rate. At 2000 samples per second and 1.953125 Hz per bin the
    // limit gives 1001 / 1.953125, so bin 512, just past the 512 bins that are kept.
    clip = std::min(clip, static_cast<int>(data->SampleRate() / 2));
    const auto clipBin = static_cast<long long>(std::trunc((clip + 1) / HzPerBin));

    const double scale = kSampleScale * data->gain_as_float(slot);
    // The samples are unsigned and rest at their average. Taking it away puts the rest level at 0,
    // which is also what lets a masked stretch be written as 0 without a step.
    const int baseline = data->GetAverage(channel);
    work.assign(length, complex{0.0, 0.0});
    for (unsigned k = 0; k < length; ++k)
        work[k].re = static_cast<int>(SampleAt(*data, start + k, slot)) - baseline;
    if (!noise) {
        for (const auto& mask : Masks) {
            if (!mask->Overlaps(start, length))
                continue;
            // Turns the mask into offsets within the window. A window at 1000 of length 1024 and a
            // mask at 900 of length 200 give 0 to 100. The subtraction of start relies on Overlaps
            // having skipped masks that end before the window.
            const unsigned from = mask->GetStart() >= start ? mask->GetStart() - start : 0;
            const auto to = static_cast<unsigned>(std::min<std::uint64_t>(
                static_cast<std::uint64_t>(mask->GetStart()) + mask->GetLength() - start, length));
            for (unsigned k = from; k < to; ++k)
                work[k].re = 0.0;
        }
    }
    for (complex& c : work) {
        c.re *= scale;
        c.im *= scale;
    }
    // The scaled transform (every result divided by the length).
    FFT::Transform(1, static_cast<int>(length), work.data());
    // Bin 0 holds the constant part of the signal, not vibration, and would otherwise count in the
    // low integral and the peak search.
    work[0] = complex{0.0, 0.0};
    if (clipping && clipBin < static_cast<long long>(length))
        std::fill(work.begin() + clipBin, work.end(), complex{0.0, 0.0});

    auto* spectrum = new FFT_Results(bins, work.data());
    // Takes the resting noise of the same side away bin by bin. A bin weaker than the noise
    // becomes 0, since a magnitude cannot be negative, and bins beyond the shorter spectrum stay
    // as they are.
    if (!noise && Noise) {
        if (const FFT_Results* floor = Noise->GetSpectrum(side)) {
            const int common = std::min(bins, floor->Count());
            for (int k = 0; k < common; ++k)
                (*spectrum)[k] = std::max(0.0, (*spectrum)[k] - (*floor)[k]);
        }
    }
    // A clipped spectrum is left unsmoothed; the average over the two preceding bins would put
    // values back into the first bins that were just cleared.
    if (!noise && !clipping)
        SmoothSpectrum(spectrum);
    return spectrum;
}

void TJVASummaryDocument::MeasureRecord(TJVARecord& record) {
    std::vector<complex> work;
    for (int side : {JVALeftSide, JVARightSide}) {
        FFT_Results* spectrum = WindowSpectrum(record.GetStart(), record.GetLength(),
                                               JVAChannelOfSide(side), side, work, false);
        // The values are measured while the pointer is still held here, before the record receives
        // the spectrum.
        MeasureSpectrum(spectrum, record.Values(side));
        record.SetSpectrum(side, spectrum);
    }
    // Runs after the loop above because MeasureOnset reads the integrals, the peak and the median
    // stored there. Its -1 for "not estimated" becomes 0 percent.
    for (int side : {JVALeftSide, JVARightSide})
        ToothContactPercent[side] = std::max(0.0, MeasureOnset(record, side));
}

bool TJVASummaryDocument::MeasureNoise(unsigned start, unsigned length) {
    if (!CanMeasure(start, length))
        return false;
    Noise = std::make_unique<TJVANoiseRecord>(start, length);
    // The bin count and the frequency range must be set before the spectra are made, since
    // WindowSpectrum needs HzPerBin. They belong to the document and remain in force after this
    // call.
    NumberOfBins = static_cast<int>(length / 2);
    UpdateFrequencyRange();
    std::vector<complex> work;
    for (int side : {JVALeftSide, JVARightSide})
        Noise->SetSpectrum(side,
                           WindowSpectrum(start, length, JVAChannelOfSide(side), side, work, true));
    MeasureSpectrum(Noise->GetRightSpectrum(), Noise->GetRightValues());
    MeasureSpectrum(Noise->GetLeftSpectrum(), Noise->GetLeftValues());
    return true;
}

// ---------------------------------------------------------------------------
// Onsets

int TJVASummaryDocument::CalculateOnsetThreshold() {
    RawDataFile* data = GetData();
    if (!data) {
        OnsetThreshold = 0;
        return OnsetThreshold;
    }
    // One threshold serves both sides. It is taken from the left channel, or from the right one
    // when the left was not recorded.
    int slot = data->GetChannelOrder(kJVALeftChannel);
    if (slot == 255)
        slot = data->GetChannelOrder(kJVARightChannel);
    long double magnification = 1.0L;
    long double scale = 1.0L;
    if (slot != 255) {
        magnification = RawDataFile::GainToMagnification(data->ChannelGain(slot) & 0xFF);
        if (const TDataDocument* trace = GetTraceDocument())
            scale = trace->Scale(slot);
    }
    // Written as a negation so that NaN is replaced as well as zero and negative scales.
    if (!(scale > 0.0L))
        scale = 1.0L;
    // Five percent of the largest sample value, adjusted for gain and display scale. A maximum of
    // 4095 with magnification 1 and scale 2 gives 102.375, stored as 102. The cap at 1e9 keeps the
    // conversion to int in range.
    const long double threshold = data->MaximumValue() * 0.05L * magnification / scale;
    // A threshold of 0 would take every sample for an onset.
    OnsetThreshold = std::max(1, static_cast<int>(std::min<long double>(threshold, 1e9L)));
    return OnsetThreshold;
}

// Returns the first frame in [first, end) that departs from the channel average by at least
// OnsetThreshold, in either direction, and lies under no mask. CalculateOnsetThreshold must have
// run for the threshold to fit the recording.
unsigned TJVASummaryDocument::FindVibrationOnset(unsigned first, unsigned end, int channel) const {
    RawDataFile* data = GetData();
    const int slot = data ? data->GetChannelOrder(channel) : 255;
    if (!data || slot == 255)
        return kNoVibrationOnset;
    end = std::min(end, data->SampleCount());
    const int baseline = data->GetAverage(channel);
    for (unsigned t = first; t < end; ++t) {
        if (std::abs(baseline - static_cast<int>(SampleAt(*data, t, slot))) < OnsetThreshold)
            continue;
        const bool masked =
            std::any_of(Masks.begin(), Masks.end(),
                        [t](const std::shared_ptr<TDataMask>& m) { return m->Contains(t); });
        if (!masked)
            return t;
    }
    return kNoVibrationOnset;
}

unsigned TJVASummaryDocument::FindVibrationEnd(unsigned first, unsigned end, int channel,
                                               int ms) const {
    RawDataFile* data = GetData();
    const int slot = data ? data->GetChannelOrder(channel) : 255;
    if (!data || slot == 255)
        return std::max(first, end);
    end = std::min(end, data->SampleCount());
    const int baseline = data->GetAverage(channel);
    // The run must be longer than this many samples. At 2000 samples per second and 5 ms the limit
    // is 10, so the loop returns the eleventh consecutive sample at or beyond the threshold. One
    // quieter sample starts the count again, and masks are not consulted.
    const long long limit = static_cast<long long>(data->SampleRate()) * ms / 1000;
    long long count = 0;
    unsigned t = first;
    for (; t < end; ++t) {
        if (std::abs(baseline - static_cast<int>(SampleAt(*data, t, slot))) < OnsetThreshold)
            ++count;
        else
            count = 0;
        if (count > limit)
            return t;
    }
    // No run was long enough: this is the end of the search range, or first when the range was
    // empty.
    return t;
}

double TJVASummaryDocument::MeasureOnset(TJVARecord& record, int side) {
    RawDataFile* data = GetData();
    double* v = record.Values(side);
    const unsigned s0 = record.GetStart();
    const unsigned length = record.GetLength();
    // The search skips the first quarter of the window: a window at 1000 of length 1024 is
    // searched from frame 1256.
    const unsigned from = s0 + length / 4;
    const unsigned end = s0 + length;
    const unsigned onset = FindVibrationOnset(from, end, JVAChannelOfSide(side));
    if (!data || onset == kNoVibrationOnset || onset < from || onset >= end) {
        v[JVAOnsetDistance] = -1.0;
        v[JVAOnsetVelocity] = -1.0;
        record.SetOnset(side, TJVARecord::kNoOnset);
        return -1.0;
    }
    record.SetOnset(side, static_cast<int>(onset));
    const double slant = data->GetSlant(onset);
    const double velocity = data->Velocity(onset, 5);
    // A value that cannot be computed is stored as 0, so the comparison below and the network see
    // finite numbers.
    v[JVAOnsetDistance] = std::isfinite(slant) ? slant : 0.0;
    v[JVAOnsetVelocity] = std::isfinite(velocity) ? velocity : 0.0;
    // The network is consulted only for onsets closer than 10 mm in recordings that are not quick
    // scans. Otherwise -1 is returned, while the onset, distance and velocity already stored are
    // kept.
    if (data->QuickScan() != 0 || !(v[JVAOnsetDistance] < kNearOcclusion))
        return -1.0;
    // The order must match kInputRanges. The network limits this copy in place, so the record
    // keeps its measured values.
    double inputs[6] = {v[JVATotalIntegral],   v[JVAHighIntegral],  v[JVAPeakAmplitude],
                        v[JVAMedianFrequency], v[JVAOnsetDistance], v[JVAOnsetVelocity]};
    double probability = 0.0;
    ToothContactProbability(inputs, &probability);
    return 100.0 * probability;
}
