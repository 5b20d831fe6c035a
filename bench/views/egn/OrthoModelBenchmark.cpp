// The orthographic motion model of a jaw-tracking recording at 1000 Hz
// (one point every 10 ms: condyle paths and finite helical axes) for 5 and
// 10 minutes, beside a bare pass over the same values in the same run that
// smooths the six channels and computes the same orientation matrices and
// condyle positions. The targets: time linear in the length, and the model
// within 3x of the bare pass.
//
//   BM_OrthoModel/<frames>     TEGNOrthoModelDocument over the values
//   BM_BareTransforms/<frames> the six channels read and smoothed, and per
//                              point Rx * Ry * Rz and both condyles
//
// Run headless: QT_QPA_PLATFORM=offscreen bench_egn_ortho

#include "bench/support/BenchMain.h"
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cmath>
#include <numbers>
#include <vector>

#include "data/Filter.h"
#include "model3d/Transform.h"
#include "views/egn/OrthoModelDocument.h"

namespace {

constexpr int kChannels[6] = {0, 1, 3, 2, 12, 13};

// Generated opening and closing with side shift and rotations, held in
// memory so that both passes read the same values the same way.
class MemorySource : public TEGNOrthoMotionSource {
public:
    explicit MemorySource(unsigned frames) : Frames(frames), Values(6 * std::size_t{frames}) {
        for (unsigned f = 0; f < frames; ++f) {
            const double t = f / 1000.0;
            const double cycle = std::fmod(t, 2.0);
            const double opening = cycle < 1.2 ? std::sin(std::numbers::pi * cycle / 1.2) : 0.0;
            double* v = &Values[6 * std::size_t{f}];
            v[0] = -3.0 * opening;    // anterior/posterior
            v[1] = 35.0 * opening;    // vertical
            v[2] = 1.5 * std::sin(t); // lateral
            v[3] = 2.0 * std::sin(t); // horizontal rotation
            v[4] = 1.0 * std::cos(t); // frontal rotation
            v[5] = 25.0 * opening;    // sagittal rotation
        }
    }
    unsigned FrameCount() const override { return Frames; }
    double SampleRate() const override { return 1000.0; }
    bool HasRotation() const override { return true; }
    double Value(int channel, unsigned frame) override {
        int slot = 0;
        while (slot < 5 && kChannels[slot] != channel) {
            ++slot;
        }
        return Values[6 * std::size_t{frame} + static_cast<std::size_t>(slot)];
    }

private:
    unsigned Frames;
    std::vector<double> Values;
};

void BM_OrthoModel(benchmark::State& state) {
    MemorySource source(static_cast<unsigned>(state.range(0)));
    for (auto _ : state) {
        TEGNOrthoModelDocument document(nullptr, source);
        benchmark::DoNotOptimize(document.GetAxisAngles().data());
    }
    state.SetComplexityN(state.range(0));
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BareTransforms(benchmark::State& state) {
    const unsigned frames = static_cast<unsigned>(state.range(0));
    MemorySource source(frames);
    const Vec condylePosX(51.5, 39.0, -69.0);
    const Vec condyleNegX(-51.5, 39.0, -69.0);
    const Vec tracking(0.0, -50.0, 70.0);
    for (auto _ : state) {
        std::vector<Vec> paths(2 * std::size_t{frames / 10});
        Filter<double> lateral(10), vertical(10), forward(10), aboutX(10), aboutY(10), aboutZ(10);
        std::size_t k = 0;
        for (unsigned f = 0; f < frames; ++f) {
            lateral.Add(source.Value(3, f));
            vertical.Add(-source.Value(1, f));
            forward.Add(-source.Value(0, f));
            aboutZ.Add(source.Value(12, f));
            aboutY.Add(source.Value(2, f));
            aboutX.Add(source.Value(13, f));
            if (f % 10 != 9) {
                continue;
            }
            const Vec p(lateral.Output(), vertical.Output(), forward.Output());
            const Transform3 r = TEGNOrthoModelDocument::Orientation(
                aboutX.Output(), aboutY.Output(), aboutZ.Output());
            paths[k++] = r * condylePosX + p + tracking;
            paths[k++] = r * condyleNegX + p + tracking;
        }
        benchmark::DoNotOptimize(paths.data());
    }
    state.SetComplexityN(state.range(0));
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// 5 and 10 minutes at 1000 Hz.
BENCHMARK(BM_OrthoModel)->Arg(300000)->Arg(600000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_BareTransforms)->Arg(300000)->Arg(600000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return calybench::RunBenchmarks(argc, argv);
}
