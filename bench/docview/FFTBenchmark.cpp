// FFT::Transform beside a bare FFTW call on the same data, at 1024 and
// 65536 values. The bare call executes a plan made once beforehand, with
// the same planner setting Transform uses (FFTW's estimate); a second bare
// variant runs a plan made by measurement, for comparison.
//
// Each iteration first copies the same random input into the work array
// (a transform in place changes it); BM_CopyOnly measures that copy alone,
// so the transforms' own times are the differences.
//
// Run: bench_fft

#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <cstring>
#include <random>
#include <vector>

#include "docview/Spectrum.h"

namespace {

struct Data {
    explicit Data(int n) : Input(static_cast<std::size_t>(n)), Work(static_cast<std::size_t>(n)) {
        std::mt19937 random(42);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        for (complex& c : Input) {
            c = {value(random), value(random)};
        }
    }
    void Refresh() { std::memcpy(Work.data(), Input.data(), Input.size() * sizeof(complex)); }
    fftw_complex* Raw() { return reinterpret_cast<fftw_complex*>(Work.data()); }

    std::vector<complex> Input;
    std::vector<complex> Work;
};

void BM_CopyOnly(benchmark::State& state) {
    Data data(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        data.Refresh();
        benchmark::DoNotOptimize(data.Work.data());
        benchmark::ClobberMemory();
    }
}

// Flag 0: the unscaled direction, FFTW's backward sign.
void BM_Transform(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Data data(n);
    for (auto _ : state) {
        data.Refresh();
        FFT::Transform(0, n, data.Work.data());
        benchmark::DoNotOptimize(data.Work.data());
        benchmark::ClobberMemory();
    }
}

// A non-zero flag: FFTW's forward sign and the 1/n scaling.
void BM_TransformScaled(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Data data(n);
    for (auto _ : state) {
        data.Refresh();
        FFT::Transform(1, n, data.Work.data());
        benchmark::DoNotOptimize(data.Work.data());
        benchmark::ClobberMemory();
    }
}

void BareFFTW(benchmark::State& state, int sign, unsigned flags) {
    const int n = static_cast<int>(state.range(0));
    Data data(n);
    fftw_plan plan = fftw_plan_dft_1d(n, data.Raw(), data.Raw(), sign, flags);
    for (auto _ : state) {
        data.Refresh();
        fftw_execute(plan);
        benchmark::DoNotOptimize(data.Work.data());
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
}

// The same direction as BM_Transform, and as BM_TransformScaled (which
// also scales, as its result requires).
void BM_BareFFTW(benchmark::State& state) {
    BareFFTW(state, FFTW_BACKWARD, FFTW_ESTIMATE);
}
void BM_BareFFTWForward(benchmark::State& state) {
    BareFFTW(state, FFTW_FORWARD, FFTW_ESTIMATE);
}
void BM_BareFFTWMeasured(benchmark::State& state) {
    BareFFTW(state, FFTW_BACKWARD, FFTW_MEASURE);
}

BENCHMARK(BM_CopyOnly)->Arg(1024)->Arg(65536);
BENCHMARK(BM_Transform)->Arg(1024)->Arg(65536);
BENCHMARK(BM_BareFFTW)->Arg(1024)->Arg(65536);
BENCHMARK(BM_TransformScaled)->Arg(1024)->Arg(65536);
BENCHMARK(BM_BareFFTWForward)->Arg(1024)->Arg(65536);
BENCHMARK(BM_BareFFTWMeasured)->Arg(1024)->Arg(65536);

} // namespace

BENCHMARK_MAIN();
