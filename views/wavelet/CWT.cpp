#include "views/wavelet/CWT.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <new>

namespace clywave {
namespace {

// The cascade starts from the high-pass filter and refines seven times
// through the low-pass filter, eight levels in all; its samples are 1/256
// apart and are scaled by 16 to unit height.
constexpr int kCascadeRefinements = 7;
constexpr int kCascadeLevels = kCascadeRefinements + 1;
constexpr float kCascadeStep = 1.0f / 256.0f;
constexpr float kCascadeHeight = 16.0f;
// Samples of the wavelets without filters (Meyer, Morlet, Mexican hat),
// which span [-8, 8].
constexpr int kSampledWaveletCount = 256;
constexpr double kSampledWaveletStart = -8.0;
constexpr double kSampledWaveletSpan = 16.0;
constexpr double kMorletFrequency = 5.0;
constexpr double kMexicanHatNorm = 0.8673250705840776; // 2 / (sqrt(3) pi^(1/4))

bool Contains(const char* name, const char* part) {
    return std::strstr(name, part) != nullptr;
}

// The number of samples of the wavelet that the transform integrates: the
// cascade's length after eight levels less its ends for the filter wavelets.
int SampleCount(int type, int filterSize) {
    if (type != kOrthogonalWavelet && type != kBiorthogonalWavelet)
        return kSampledWaveletCount;
    long long d = 1;
    for (int level = 0; level < kCascadeLevels; ++level)
        d = 2 * d + filterSize - 2;
    return static_cast<int>(d + 2);
}

// The filter wavelets whose cascade comes out upside down are turned over:
// the coiflets, the symlets and the biorthogonal wavelets other than
// "bior1.x" and "bior5.x".
bool TurnedOver(const char* name, int type) {
    return Contains(name, "co") || Contains(name, "sy") ||
           (type == kBiorthogonalWavelet && !Contains(name, "bior5") && !Contains(name, "bior1"));
}

// ---- Sampling the wavelets.

int SampleFilterWavelet(const char* name, int type, float* psi, float* x, int count) {
    const int size = WaveletProperty(name, "fsize");
    FloatBuffer lowPass = AllocateFloats(size);
    FloatBuffer highPass = AllocateFloats(size);
    if (!lowPass || !highPass)
        return kCWTOutOfMemory;
    const int filters = WaveletFilters(name, lowPass.get(), highPass.get(), size);
    if (filters != kCWTOk)
        return filters;
    int length = 0;
    const FloatBuffer cascade = CascadeWavelet(lowPass.get(), highPass.get(), size, &length);
    if (!cascade)
        return kCWTOutOfMemory;
    // The centre of the cascade, between two zero end samples.
    const int offset = (length - count + 2) / 2;
    const bool turnedOver = TurnedOver(name, type);
    psi[0] = psi[count - 1] = 0.0f;
    for (int i = 1; i < count - 1; ++i) {
        const int at = offset + i;
        const float value = at >= 0 && at < length ? kCascadeHeight * cascade[at] : 0.0f;
        psi[i] = turnedOver ? -value : value;
    }
    for (int i = 0; i < count; ++i)
        x[i] = static_cast<float>(i) * kCascadeStep;
    return kCWTOk;
}

void SampleMeyerWavelet(float* psi, float* x, int count) {
    const float* table = MeyerTable();
    for (int i = 0; i < count; ++i) {
        x[i] = static_cast<float>(kSampledWaveletStart + i * kSampledWaveletSpan / count);
        psi[i] = i < kMeyerSamples ? table[i] : 0.0f;
    }
}

void SampleFormulaWavelet(int family, float* psi, float* x, int count) {
    for (int i = 0; i < count; ++i) {
        const float t =
            static_cast<float>(kSampledWaveletStart + i * kSampledWaveletSpan / (count - 1));
        x[i] = t;
        if (family == kMorletFamily) {
            psi[i] =
                static_cast<float>(std::exp(-double(t) * t / 2.0) * std::cos(kMorletFrequency * t));
        } else {
            const float t2 = t * t;
            psi[i] = static_cast<float>(kMexicanHatNorm * (1.0 - t2) * std::exp(-double(t2) / 2.0));
        }
    }
}

// ---- Convolution through FFTW.

struct FFTWFree {
    void operator()(void* p) const { fftwf_free(p); }
};
using RealBuffer = std::unique_ptr<float[], FFTWFree>;
using ComplexBuffer = std::unique_ptr<fftwf_complex[], FFTWFree>;

RealBuffer AllocateReal(int count) {
    return RealBuffer(
        static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<std::size_t>(count))));
}

ComplexBuffer AllocateComplex(int count) {
    return ComplexBuffer(static_cast<fftwf_complex*>(
        fftwf_malloc(sizeof(fftwf_complex) * static_cast<std::size_t>(count))));
}

// The forward and inverse real transforms of one length.
struct RealTransformPlans {
    fftwf_plan Forward = nullptr;
    fftwf_plan Inverse = nullptr;
    explicit operator bool() const { return Forward && Inverse; }
};

// FFTW's planner is not thread-safe, while running a plan on arrays of its
// own is. The plans of every length are made once, under a lock, and kept
// for the life of the process: lengths come from a short list (four to an
// octave), so there are few, and no plan is destroyed while a transform on
// another thread may still run it. All arrays come from fftwf_malloc, so
// they share the alignment the plans were made for.
class PlanCache {
public:
    static PlanCache& Instance() {
        static PlanCache* cache = new PlanCache; // kept until the process ends
        return *cache;
    }

    // The plans of `length`, empty when FFTW could not make them.
    RealTransformPlans Get(int length) {
        std::lock_guard<std::mutex> lock(Mutex);
        const auto found = Plans.find(length);
        if (found != Plans.end())
            return found->second;
        RealTransformPlans plans = Make(length);
        if (!plans)
            return {};
        try {
            Plans.emplace(length, plans);
        } catch (const std::bad_alloc&) {
            fftwf_destroy_plan(plans.Forward);
            fftwf_destroy_plan(plans.Inverse);
            return {};
        }
        return plans;
    }

private:
    static RealTransformPlans Make(int length) {
        RealTransformPlans plans;
        RealBuffer real = AllocateReal(length);
        ComplexBuffer spectrum = AllocateComplex(length / 2 + 1);
        if (!real || !spectrum)
            return plans;
        plans.Forward = fftwf_plan_dft_r2c_1d(length, real.get(), spectrum.get(), FFTW_ESTIMATE);
        plans.Inverse = fftwf_plan_dft_c2r_1d(length, spectrum.get(), real.get(),
                                              FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
        if (!plans) {
            if (plans.Forward)
                fftwf_destroy_plan(plans.Forward);
            if (plans.Inverse)
                fftwf_destroy_plan(plans.Inverse);
            return {};
        }
        return plans;
    }

    std::mutex Mutex;
    std::map<int, RealTransformPlans> Plans;
};

// The transform length for at least `needed` values: 2^k, 5 2^k / 4,
// 3 2^k / 2 or 7 2^k / 4, lengths FFTW transforms fast; 0 when it would not
// fit an int.
int TransformLength(long long needed) {
    for (long long octave = 4; octave <= (1LL << 30); octave *= 2) {
        for (long long quarters : {4, 5, 6, 7}) {
            const long long length = octave / 4 * quarters;
            if (length >= needed)
                return static_cast<int>(length);
        }
    }
    return 0;
}

// Which part of a full convolution of the signal with a kernel is wanted:
// `Samples` values from index `First` on.
struct ConvolutionWindow {
    int Samples;
    int Taps;
    int First;
    // The shortest circular convolution that holds the window unmixed: the
    // values that wrap around fall before the window's start.
    long long CircularLength() const {
        return std::max<long long>(static_cast<long long>(Samples) + Taps - 1 - First,
                                   static_cast<long long>(First) + Samples);
    }
};

// A window of the full convolution of `signal` with `kernel`, times
// `factor`, added up directly (in double precision).
void DirectConvolve(const float* signal, const float* kernel, const ConvolutionWindow& w,
                    double factor, float* out) {
    for (int j = 0; j < w.Samples; ++j) {
        const int p = w.First + j;
        const int low = std::max(0, p - (w.Samples - 1));
        const int high = std::min(w.Taps - 1, p);
        double sum = 0.0;
        for (int m = low; m <= high; ++m)
            sum += static_cast<double>(signal[p - m]) * kernel[m];
        out[j] = static_cast<float>(sum * factor);
    }
}

// Whether a window is cheaper through FFTW than added up directly. The
// estimate counts multiply-adds: one a tap and sample directly, against
// two real transforms and a spectrum product of the circular length.
bool CheaperThroughFFT(const ConvolutionWindow& w, int length) {
    constexpr int kShortKernel = 16;
    constexpr double kTransformCost = 2.0;
    if (w.Taps <= kShortKernel)
        return false;
    const double direct = static_cast<double>(w.Samples) * w.Taps;
    const double transform = kTransformCost * length * std::log2(static_cast<double>(length));
    return transform < direct;
}

// Convolves one signal with the kernels of many scales through FFTW. The
// signal's spectrum is kept while the transform length stays the same
// (kernels grow with the scale, so the length changes a few times a call).
class SpectrumConvolver {
public:
    SpectrumConvolver(const float* signal, int samples) : Signal(signal), Samples(samples) {}

    // Window `w` of the convolution with `kernel`, times `factor`, into
    // `out`; false when the transform could not be made (no memory or no
    // plan), and nothing written.
    bool Convolve(const float* kernel, const ConvolutionWindow& w, double factor, float* out) {
        const int length = TransformLength(w.CircularLength());
        if (length == 0 || !Prepare(length))
            return false;
        std::fill(Real.get(), Real.get() + Length, 0.0f);
        // A kernel longer than the transform wraps around: circular
        // convolution folds its taps, and the window lies where the folded
        // values do not reach.
        for (int k = 0; k < w.Taps; ++k)
            Real[k % Length] += kernel[k];
        fftwf_execute_dft_r2c(Plans.Forward, Real.get(), Product.get());
        for (int k = 0; k < Length / 2 + 1; ++k) {
            const float re =
                Product[k][0] * SignalSpectrum[k][0] - Product[k][1] * SignalSpectrum[k][1];
            const float im =
                Product[k][0] * SignalSpectrum[k][1] + Product[k][1] * SignalSpectrum[k][0];
            Product[k][0] = re;
            Product[k][1] = im;
        }
        fftwf_execute_dft_c2r(Plans.Inverse, Product.get(), Real.get());
        const double scale = factor / Length; // FFTW's inverse is unnormalised
        for (int j = 0; j < w.Samples; ++j)
            out[j] = static_cast<float>(Real[w.First + j] * scale);
        return true;
    }

private:
    bool Prepare(int length) {
        if (length == Length)
            return true;
        Length = 0;
        Plans = PlanCache::Instance().Get(length);
        if (!Plans)
            return false;
        Real = AllocateReal(length);
        SignalSpectrum = AllocateComplex(length / 2 + 1);
        Product = AllocateComplex(length / 2 + 1);
        if (!Real || !SignalSpectrum || !Product)
            return false;
        std::fill(Real.get(), Real.get() + length, 0.0f);
        std::copy(Signal, Signal + Samples, Real.get());
        fftwf_execute_dft_r2c(Plans.Forward, Real.get(), SignalSpectrum.get());
        Length = length;
        return true;
    }

    const float* Signal;
    int Samples;
    int Length = 0; // the length the buffers and the signal's spectrum are for; 0 for none
    RealTransformPlans Plans;
    RealBuffer Real;
    ComplexBuffer SignalSpectrum;
    ComplexBuffer Product;
};

// ---- The kernel of one scale.

// The sampled integral of the wavelet, its abscissae shifted to start at 0.
struct IntegratedWavelet {
    const float* Integral;
    int Count;
    float Step;   // the abscissa of sample 1
    float Extent; // the abscissa of the last sample
};

// The kernel of scale a is the sampled integral stretched by a and reversed:
// n + 1 values for n = a x extent, value n - k taken at sample
// k / (a x step). The transform is the first difference of the signal's
// convolution with it; the kernel is differenced here instead (with a zero
// on each side, so it has n + 2 values), which gives the same values without
// subtracting large neighbouring sums. Writes the kernel into `kernel` and
// returns the window of the convolution that the scale keeps: from the
// centre offset (n - 1) / 2 on, one past it for the difference.
ConvolutionWindow DifferencedKernel(const IntegratedWavelet& w, int scale, int samples,
                                    float* kernel) {
    const int n = static_cast<int>(static_cast<float>(scale) * w.Extent);
    const float scaledStep = static_cast<float>(scale) * w.Step; // single precision, as sampled
    const auto sampleAt = [&](int k) {
        const float at = static_cast<float>(k) / scaledStep;
        return at < static_cast<float>(w.Count - 1) ? static_cast<int>(at) : w.Count - 1;
    };
    // The undifferenced kernel has n + 1 values, or two for n = 0.
    const int values = n == 0 ? 2 : n + 1;
    float previous = 0.0f;
    for (int m = 0; m < values; ++m) {
        const float value = n == 0 ? w.Integral[0] : w.Integral[sampleAt(n - m)];
        kernel[m] = value - previous;
        previous = value;
    }
    kernel[values] = -previous;
    const int offset = (n - 1) / 2;
    return {samples, values + 1, offset + 1};
}

int Transform(const float* signal, int samples, int scales, const char* name, float** rows,
              const CWTControl& control) {
    const int count = WaveletSampleCount(name);
    if (count == 0)
        return kCWTUnknownWavelet;
    if (samples <= 0 || scales <= 0)
        return kCWTOk; // nothing to transform
    // One value that is not a number would spread over every row the
    // kernels reach: such a signal is refused untouched.
    for (int i = 0; i < samples; ++i)
        if (!std::isfinite(signal[i]))
            return kCWTBadSignal;

    FloatBuffer integral = AllocateFloats(count);
    FloatBuffer x = AllocateFloats(count);
    if (!integral || !x)
        return kCWTOutOfMemory;
    const int integrated = IntegrateWavelet(name, integral.get(), x.get(), count);
    if (integrated != kCWTOk)
        return integrated;
    const float start = MinimumValue(x.get(), count);
    for (int i = 0; i < count; ++i)
        x[i] -= start;
    const IntegratedWavelet wavelet{integral.get(), count, x[1], x[count - 1]};
    x.reset();

    // One kernel buffer for every scale, as long as the largest one. A
    // kernel that, with the signal, outgrows what an int counts cannot be
    // held either.
    const double longest = static_cast<double>(static_cast<float>(scales) * wavelet.Extent);
    if (longest + samples + 3 > std::numeric_limits<int>::max())
        return kCWTOutOfMemory;
    FloatBuffer kernel = AllocateFloats(static_cast<long long>(longest) + 3);
    if (!kernel)
        return kCWTOutOfMemory;
    SpectrumConvolver spectrum(signal, samples);
    for (int a = 1; a <= scales; ++a) {
        if (control.Cancel && control.Cancel->load(std::memory_order_acquire))
            return kCWTCancelled;
        const ConvolutionWindow window = DifferencedKernel(wavelet, a, samples, kernel.get());
        const double factor = -std::sqrt(static_cast<double>(a));
        const int length = TransformLength(window.CircularLength());
        if (!CheaperThroughFFT(window, length) ||
            !spectrum.Convolve(kernel.get(), window, factor, rows[a - 1]))
            DirectConvolve(signal, kernel.get(), window, factor, rows[a - 1]);
        if (control.ScalesDone)
            control.ScalesDone->fetch_add(1, std::memory_order_release);
    }
    return kCWTOk;
}

} // namespace

int ComputeCWT(const float* signal, int samples, int scales, const char* name, float** rows,
               const CWTControl& control) {
    try {
        return Transform(signal, samples, scales, name, rows, control);
    } catch (const std::bad_alloc&) {
        return kCWTOutOfMemory;
    }
}

int WaveletSampleCount(const char* name) {
    const int type = WaveletProperty(name, "wtype");
    const int size = type == kOrthogonalWavelet || type == kBiorthogonalWavelet
                         ? WaveletProperty(name, "fsize")
                         : 1;
    return type == kNotAWavelet || size == 0 ? 0 : SampleCount(type, size);
}

int WaveletFunction(const char* name, float* psi, float* x, int count) {
    const int type = WaveletProperty(name, "wtype");
    if (type == kNotAWavelet)
        return kCWTUnknownWavelet;
    // Every wavelet needs two samples at least: one step between abscissae.
    if (count < 2)
        return kCWTOutOfMemory;
    switch (type) {
    case kOrthogonalWavelet:
    case kBiorthogonalWavelet:
        return SampleFilterWavelet(name, type, psi, x, count);
    case kTableWavelet:
        SampleMeyerWavelet(psi, x, count);
        return kCWTOk;
    default:
        SampleFormulaWavelet(WaveletProperty(name, "fname"), psi, x, count);
        return kCWTOk;
    }
}

int IntegrateWavelet(const char* name, float* integral, float* x, int count) {
    const int sampled = WaveletFunction(name, integral, x, count);
    if (sampled != kCWTOk)
        return sampled;
    const float step = x[1] - x[0];
    float sum = 0.0f;
    for (int j = 0; j < count; ++j) {
        sum += integral[j];
        integral[j] = step * sum;
    }
    return kCWTOk;
}

FloatBuffer CascadeWavelet(const float* lowPass, const float* highPass, int size, int* length) {
    *length = 0;
    if (size < 1)
        return nullptr;
    const float impulse[3] = {0.0f, 1.0f, 0.0f};
    FloatBuffer result = Convolve(impulse, 3, highPass, size);
    int m = size + 2;
    for (int level = 0; level < kCascadeRefinements && result; ++level) {
        // A zero, then each value followed by a zero.
        FloatBuffer upsampled = AllocateFloats(2LL * m + 1);
        if (!upsampled)
            return nullptr;
        upsampled[0] = 0.0f;
        for (int i = 0; i < m; ++i) {
            upsampled[2 * i + 1] = result[i];
            upsampled[2 * i + 2] = 0.0f;
        }
        result = Convolve(upsampled.get(), 2 * m + 1, lowPass, size);
        m = 2 * m + size;
    }
    if (result)
        *length = m;
    return result;
}

FloatBuffer Convolve(const float* a, int lengthA, const float* b, int lengthB) {
    if (lengthA < 1 || lengthB < 1)
        return nullptr;
    const int length = lengthA + lengthB - 1;
    FloatBuffer result = AllocateFloats(length);
    if (!result)
        return nullptr;
    for (int k = 0; k < length; ++k) {
        const int low = std::max(0, k - (lengthA - 1));
        const int high = std::min(lengthB - 1, k);
        double sum = 0.0;
        for (int j = low; j <= high; ++j)
            sum += static_cast<double>(a[k - j]) * b[j];
        result[k] = static_cast<float>(sum);
    }
    return result;
}

float MinimumValue(const float* values, int count) {
    if (count <= 0)
        return 0.0f;
    return *std::min_element(values, values + count);
}

} // namespace clywave
