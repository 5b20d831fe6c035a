/*
 * Computes the wavelet transform by plain loops: the wavelet's integral is sampled once, turned
 * into one kernel per scale, and convolved with the signal term by term. Grid positions are worked
 * out in float, the sums in double.
 */
#include "tests/views/wavelet/CWTReference.h"

#include "views/wavelet/CWT.h"

#include <cmath>

namespace clywave::testing {
namespace {

struct SampledIntegral {
    std::vector<float> Integral;
    float Step = 0;
    float Extent = 0;
};

SampledIntegral Integrate(const char* name) {
    const int type = WaveletProperty(name, "wtype");
    // Types 1 and 2 grow with their filter: an fsize of 2 gives 255 * 2 - 252 = 258 samples.
    const int count = type == 1 || type == 2 ? 255 * WaveletProperty(name, "fsize") - 252 : 256;
    SampledIntegral s;
    s.Integral.resize(count);
    std::vector<float> x(count);
    IntegrateWavelet(name, s.Integral.data(), x.data(), count);
    float lowest = x[0];
    for (float v : x)
        lowest = std::min(lowest, v);
    s.Step = x[1] - lowest;
    s.Extent = x[count - 1] - lowest;
    return s;
}

std::vector<double> Kernel(const SampledIntegral& s, int a) {
    // The cast drops the fraction: an extent of 15.9375 at scale 1 gives n = 15 and 16 values.
    const int n = static_cast<int>(static_cast<float>(a) * s.Extent);
    // Two equal values keep the difference below defined when the stretched wavelet is shorter
    // than one sample.
    if (n == 0)
        return {s.Integral[0], s.Integral[0]};
    const float scaledStep = static_cast<float>(a) * s.Step;
    std::vector<double> kernel(n + 1);
    for (int k = 0; k <= n; ++k)
        kernel[n - k] = s.Integral[static_cast<int>(static_cast<float>(k) / scaledStep)];
    return kernel;
}

} // namespace

std::vector<double> ReferenceKernel(const char* name, int a) {
    return Kernel(Integrate(name), a);
}

std::vector<std::vector<double>> ReferenceCWT(const std::vector<float>& signal, int scales, const char* name) {
    const SampledIntegral s = Integrate(name);
    const int samples = static_cast<int>(signal.size());
    std::vector<std::vector<double>> rows;
    for (int a = 1; a <= scales; ++a) {
        const std::vector<double> kernel = Kernel(s, a);
        const int taps = static_cast<int>(kernel.size());
        std::vector<double> c(samples + taps - 1, 0.0);
        for (int i = 0; i < samples; ++i)
            for (int j = 0; j < taps; ++j)
                c[i + j] += signal[i] * kernel[j];
        const int n = static_cast<int>(static_cast<float>(a) * s.Extent);
        // With n = 16 the offset is 7, so row[0] is taken from c[8] - c[7].
        const int offset = (n - 1) / 2;
        std::vector<double> row(samples);
        for (int j = 0; j < samples; ++j)
            row[j] = -std::sqrt(double(a)) * (c[offset + j + 1] - c[offset + j]);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace clywave::testing
