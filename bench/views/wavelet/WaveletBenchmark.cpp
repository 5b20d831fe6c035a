// The continuous wavelet transform of one vibration signal, as the wavelet
// document runs it on each of its two worker threads: 1,000 samples at 100
// scales (the view's default) and 10,000 samples at 400 scales (the most
// the view allows), with the Mexican hat and with db4.
//
// The anchor transforms the same way with plain means: every scale builds
// its index, kernel and convolution buffers, convolves directly in single
// precision, differences and keeps the centre.

#include "views/wavelet/CWT.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using namespace clywave;

std::vector<float> VibrationSignal(int samples) {
    std::vector<float> s(samples);
    for (int i = 0; i < samples; ++i)
        s[i] = static_cast<float>(std::sin(0.21 * i) * std::exp(-0.5 * std::pow((i - samples / 2.0) / (samples / 6.0), 2)) +
                                  0.05 * std::sin(1.3 * i));
    return s;
}

const char* WaveletName(int index) {
    return index == 0 ? "mexh" : "db4";
}

struct Output {
    Output(int scales, int samples) : Values(scales, std::vector<float>(samples)) {
        for (auto& row : Values)
            Rows.push_back(row.data());
    }
    std::vector<std::vector<float>> Values;
    std::vector<float*> Rows;
};

// The plain transform: the integrated-wavelet steps with a direct
// convolution per scale.
int PlainCWT(const float* signal, int samples, int scales, const char* name, float** rows) {
    const int count = WaveletSampleCount(name);
    std::vector<float> integral(count), x(count);
    if (IntegrateWavelet(name, integral.data(), x.data(), count) != kCWTOk)
        return kCWTOutOfMemory;
    const float start = MinimumValue(x.data(), count);
    for (float& v : x)
        v -= start;
    const float dx = x[1], xmax = x[count - 1];
    for (int a = 1; a <= scales; ++a) {
        const int n = static_cast<int>(static_cast<float>(a) * xmax);
        const float step = static_cast<float>(a) * dx;
        std::vector<int> index(n + 1);
        for (int k = 0; k <= n; ++k)
            index[k] = std::min(count - 1, static_cast<int>(static_cast<float>(k) / step));
        std::vector<float> kernel(n + 1);
        for (int k = 0; k <= n; ++k)
            kernel[n - k] = integral[index[k]];
        std::vector<float> c(samples + n, 0.0f);
        for (int i = 0; i < samples; ++i)
            for (int j = 0; j <= n; ++j)
                c[i + j] += signal[i] * kernel[j];
        for (int j = 0; j + 1 < samples + n; ++j)
            c[j] = c[j + 1] - c[j];
        const int offset = (n - 1) / 2;
        const float factor = -std::sqrt(static_cast<float>(a));
        for (int j = 0; j < samples; ++j)
            rows[a - 1][j] = factor * c[offset + j];
    }
    return kCWTOk;
}

template <int (*Transform)(const float*, int, int, const char*, float**)>
void RunTransform(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    const int scales = static_cast<int>(state.range(1));
    const char* name = WaveletName(static_cast<int>(state.range(2)));
    const std::vector<float> signal = VibrationSignal(samples);
    Output out(scales, samples);
    for (auto _ : state) {
        const int result = Transform(signal.data(), samples, scales, name, out.Rows.data());
        if (result != kCWTOk)
            state.SkipWithError("the transform failed");
        benchmark::DoNotOptimize(out.Values[scales - 1][samples / 2]);
    }
    state.SetLabel(name);
}

int LibraryCWT(const float* signal, int samples, int scales, const char* name, float** rows) {
    return ComputeCWT(signal, samples, scales, name, rows);
}

void BM_ComputeCWT(benchmark::State& state) {
    RunTransform<LibraryCWT>(state);
}

void BM_PlainDirectCWT(benchmark::State& state) {
    RunTransform<PlainCWT>(state);
}

// Arguments: samples, scales, wavelet (0 "mexh", 1 "db4").
BENCHMARK(BM_ComputeCWT)
    ->Args({1000, 100, 0})
    ->Args({1000, 100, 1})
    ->Args({10000, 400, 0})
    ->Args({10000, 400, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDirectCWT)->Args({1000, 100, 0})->Args({1000, 100, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDirectCWT)
    ->Args({10000, 400, 0})
    ->Args({10000, 400, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
