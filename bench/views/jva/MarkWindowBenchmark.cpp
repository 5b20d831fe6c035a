// Marking a vibration window in the JVA summary of a 4000 Hz recording
// with a tone burst on both joints, far from occlusion so that no question
// is asked. The target: under 5 ms for a window of 4096 frames (two
// spectra of 2048 points, seven values per side, onsets, the averages).
//
//   BM_MarkWindow/<frames>   MarkWindow of one window of that length
//                            (the window is removed again untimed)
//
// Run headless: QT_QPA_PLATFORM=offscreen bench_jva

#include <benchmark/benchmark.h>

#include "docview/DisplaySettings.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/views/jva/JVATestSupport.h"
#include "views/jva/JVASummaryDocument.h"

namespace {

void BM_MarkWindow(benchmark::State& state) {
    docviewtest::EnsureQtApp();
    const auto frames = static_cast<unsigned>(state.range(0));
    jvatest::JVARecordingOptions options;
    options.Frames = 40000;
    options.OpeningEnd = 40000;
    options.OpeningSlope = 1.0;
    options.Bursts.push_back({11, 20000 + frames / 2, frames / 2, 250.0, 8000.0});
    options.Bursts.push_back({8, 20000 + frames / 2 + 100, frames / 2 - 100, 375.0, 6000.0});
    jvatest::JVATrace trace(jvatest::MakeJVARecording(options));
    TJVASummaryDocument& summary = trace.Summary();
    summary.SetMirrorVibration(JVAMirrorNone);
    for (auto _ : state) {
        TJVARecord* record = summary.MarkWindow(20000, frames);
        benchmark::DoNotOptimize(record);
        state.PauseTiming();
        if (!record) {
            state.SkipWithError("the window was refused");
            break;
        }
        summary.UnMark(record);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MarkWindow)->Arg(512)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
