// The chewing analysis of a generated chewing recording (16 channels,
// 1000 Hz: the three jaw channels chewing, eight EMG channels bursting,
// five more channels) of 1, 10 and 60 minutes, beside a bare pass over the
// same recording in the same run. The targets: the analysis linear in the
// length and within 3x of the bare pass; one accept/reject with the
// pattern recomputed under 20 ms at 10 minutes.
//
//   BM_ChewingAnalysis/<minutes>  cycle detection and validation
//                                 (Analyze), then the average chewing
//                                 pattern with its series, jerkiness and
//                                 angles (CalculateACP)
//   BM_BareJawPass/<minutes>      channels 1, 0 and 3 read once straight
//                                 from the sample buffer, the jaw's
//                                 distance from rest and its 7-point
//                                 velocity at every frame, stored: the floor
//   BM_ToggleCycle                one cycle rejected or accepted again
//                                 (ToggleCurrentCycle) and the pattern
//                                 recomputed, at 10 minutes
//
// Run headless: QT_QPA_PLATFORM=offscreen bench_mastication

#include "bench/support/BenchMain.h"
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "tests/views/mastication/ChewingRecording.h"
#include "views/egn/XYDataSet.h"
#include "views/mastication/analysis/MasticationDocument.h"

namespace {

// One recording document per length, made once.
TDataDocument& RecordingOf(int minutes) {
    static std::map<int, std::unique_ptr<TDataDocument>> documents;
    std::unique_ptr<TDataDocument>& document = documents[minutes];
    if (!document) {
        chewrec::ChewingOptions options;
        options.sixteenChannels = true;
        options.emg = true;
        options.cycles = chewrec::CyclesForMinutes(options, minutes);
        chewrec::ChewingRecording chewing = chewrec::MakeChewingRecording(options);
        document = std::make_unique<TDataDocument>();
        document->AttachData(chewing.recording.release());
    }
    return *document;
}

void BM_ChewingAnalysis(benchmark::State& state) {
    TDataDocument& recording = RecordingOf(static_cast<int>(state.range(0)));
    int cycles = 0;
    for (auto _ : state) {
        TMasticationDocument analysis(&recording);
        analysis.Analyze();
        analysis.CalculateACP();
        cycles = analysis.NumberOfCycles();
        benchmark::DoNotOptimize(analysis.OpeningJerk());
    }
    state.counters["cycles"] = cycles;
    state.counters["frames"] = recording.GetData()->SampleCount();
}
BENCHMARK(BM_ChewingAnalysis)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_BareJawPass(benchmark::State& state) {
    RawDataFile& data = *RecordingOf(static_cast<int>(state.range(0))).GetData();
    const unsigned frames = data.SampleCount();
    const unsigned channels = data.NumberOfChannels();
    const unsigned vertical = data.GetChannelOrder(1);
    const unsigned antPost = data.GetChannelOrder(0);
    const unsigned lateral = data.GetChannelOrder(3);
    const double gain = data.gain_as_float(static_cast<int>(vertical)) * 80.0;
    const unsigned gap = 25; // 25 ms at 1000 Hz, as the jerk's derivative spaces its values
    const double dt = gap / 1000.0;
    // The floor reads the 16-bit samples straight from the buffer, without
    // the virtual sample access the analysis pays for.
    const auto* samples = static_cast<const unsigned short*>(data.SampleBuffer());
    if (!samples || dynamic_cast<const RawDataFile12*>(&data) == nullptr) {
        state.SkipWithError("the recording has no buffer of 16-bit words");
        return;
    }
    std::vector<double> distance(frames);
    std::vector<double> velocity(frames);
    for (auto _ : state) {
        for (unsigned f = 0; f < frames; ++f) {
            const unsigned short* frame = samples + static_cast<std::size_t>(f) * channels;
            const double v = frame[vertical] * gain;
            const double a = frame[antPost] * gain;
            const double l = frame[lateral] * gain;
            distance[f] = std::sqrt(v * v + a * a + l * l);
        }
        for (unsigned f = 3 * gap; f + 3 * gap < frames; ++f) {
            const double y[7] = {
                distance[f - 3 * gap], distance[f - 2 * gap], distance[f - gap],    distance[f],
                distance[f + gap],     distance[f + 2 * gap], distance[f + 3 * gap]};
            velocity[f] = CalculateVelocity(y, dt);
        }
        benchmark::DoNotOptimize(velocity.data());
        benchmark::ClobberMemory();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_BareJawPass)->Arg(1)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_ToggleCycle(benchmark::State& state) {
    TDataDocument& recording = RecordingOf(10);
    TMasticationDocument analysis(&recording);
    analysis.Analyze();
    analysis.CalculateACP();
    analysis.CurrentCycle(analysis.GetCycle(3));
    for (auto _ : state) {
        analysis.ToggleCurrentCycle();
        analysis.CalculateACP();
        benchmark::DoNotOptimize(analysis.OpeningJerk());
    }
    state.counters["cycles"] = analysis.NumberOfCycles();
}
BENCHMARK(BM_ToggleCycle)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calybench::RunQtBenchmarks(argc, argv);
}
