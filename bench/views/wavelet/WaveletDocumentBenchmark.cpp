// The wavelet document's whole transform as the view's recompute runs it:
// both signals on the two worker threads and both surfaces built (a vertex
// per coefficient, two triangles per quad of every second column), for
// 1,000 samples at 100 scales (the sweep view's first transform) and 2,000
// samples at 400 scales (a long vibration at the view's largest scale
// count), with the Mexican hat.
//
// The anchor runs the two transforms one after the other on one thread and
// builds nothing: the difference is the surfaces' cost less what the
// second thread saves.

#include "views/wavelet/CWT.h"
#include "views/wavelet/Wavelet3DDocument.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The document reads and writes its settings: keep them in a folder of the
// benchmark's own, away from the user's.
const bool kOwnSettings = [] {
    const auto folder = std::filesystem::temp_directory_path() / "calyra-bench-wavelet-settings";
    std::filesystem::create_directories(folder);
    setenv("CALYRA_USER_REGISTRY_DIR", folder.c_str(), 1);
    return true;
}();

float* Vibration(int samples, double centre) {
    auto* s = new float[static_cast<std::size_t>(samples)];
    for (int i = 0; i < samples; ++i) {
        const double t = (i - centre) / (samples / 12.0);
        s[i] = static_cast<float>(std::exp(-t * t) * std::sin(0.21 * i) + 0.05 * std::sin(1.3 * i));
    }
    return s;
}

void BM_DocumentTransform(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    const int scales = static_cast<int>(state.range(1));
    TWavelet_3D_Document doc;
    doc.SetSignalData(Vibration(samples, samples / 3.0), Vibration(samples, 2.0 * samples / 3.0),
                      "Left", "Right", samples, scales, 400, 1.0);
    doc.WaveletName("mexh");
    for (auto _ : state) {
        if (!doc.WaveletTransform()) {
            state.SkipWithError("the transform failed");
            break;
        }
        benchmark::DoNotOptimize(doc.GetPolygons2().data());
    }
    state.counters["triangles"] = static_cast<double>(doc.GetPolygons1().size() * 2);
}
BENCHMARK(BM_DocumentTransform)
    ->Args({1000, 100})
    ->Args({2000, 400})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TwoTransformsOneThreadAnchor(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    const int scales = static_cast<int>(state.range(1));
    const std::unique_ptr<float[]> left(Vibration(samples, samples / 3.0));
    const std::unique_ptr<float[]> right(Vibration(samples, 2.0 * samples / 3.0));
    clywave::WaveletCoefficients rows1;
    clywave::WaveletCoefficients rows2;
    for (auto _ : state) {
        rows1.Allocate(scales, samples);
        rows2.Allocate(scales, samples);
        clywave::ComputeCWT(left.get(), samples, scales, "mexh", rows1.Rows.data());
        clywave::ComputeCWT(right.get(), samples, scales, "mexh", rows2.Rows.data());
        benchmark::DoNotOptimize(rows2.Block.data());
    }
}
BENCHMARK(BM_TwoTransformsOneThreadAnchor)
    ->Args({1000, 100})
    ->Args({2000, 400})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
