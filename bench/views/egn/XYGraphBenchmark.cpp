// A whole X-Y drawing of a 10-minute jaw-tracking recording (channels 1, 0
// and 3, 16 bits, 1000 Hz: 600 000 frames, one point per 10 ms: 60 000
// points per plot) at 1600 x 900, beside a bare pass over the same samples
// in the same run. The target: the whole drawing within 3x of the bare pass.
//
//   BM_XYGraphWholeDrawing     Show (background, grid, labels, time line),
//                              InitializeData and DrawData at once: the
//                              paths in three planes, the velocity and the
//                              annotations
//   BM_BarePassOverEverySample every sample read and mapped to its screen
//                              point in the three plots, the points stored
//
// Run headless: QT_QPA_PLATFORM=offscreen bench_xygraph

#include "bench/support/BenchMain.h"
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/support/JawRecording.h"
#include "data/RawDataFile.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"
#include "docview/DataChannel.h"
#include "views/egn/XYDataSet.h"
#include "views/egn/XYGraph.h"

namespace {

constexpr unsigned int Frames = 600000; // 10 minutes at 1000 Hz
constexpr unsigned int Channels = 3;
constexpr int Width = 1600;
constexpr int Height = 900;

unsigned short SampleOf(unsigned int frame, unsigned int slot) {
    const double t = frame / 1000.0;
    const double cycle = std::fmod(t, 2.0);
    const double opening = cycle < 1.2 ? std::sin(std::numbers::pi * cycle / 1.2) : 0.0;
    switch (slot) {
    case 0:
        return static_cast<unsigned short>(12000 + 30000 * opening); // vertical
    case 1:
        return static_cast<unsigned short>(30000 + 6000 * opening); // anterior/posterior
    default:
        return static_cast<unsigned short>(29491 + 2000 * std::sin(t)); // lateral
    }
}

std::unique_ptr<RawDataFile16> MakeRecording() {
    return benchrec::MakeJawRecording(1000, Frames, {1, 0, 3}, SampleOf);
}

struct Fixture {
    Fixture() : recording(MakeRecording()), bitmap(screen, Width, Height), dc(screen) {
        dc.SelectObject(bitmap);
        OWL::TRect rect(0, 0, Width, Height);
        SetupDC(dc, rect);
        for (double& s : scales) {
            s = 1.0;
        }
    }
    static Fixture& Get() {
        static Fixture fixture;
        return fixture;
    }
    std::unique_ptr<RawDataFile16> recording;
    OWL::TScreenDC screen;
    OWL::TBitmap bitmap;
    OWL::TMemoryDC dc;
    double scales[16];
};

void BM_XYGraphWholeDrawing(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    TXYGraph graph(0, 0, 0, 0, Width, Height, f.recording.get(), f.scales, GlobalGraphColors(),
                   true, true);
    graph.Grid(true);
    for (auto _ : state) {
        graph.Show(f.dc);
        graph.InitializeData(f.dc, true);
        graph.DrawData(f.dc, 0, 0);
        benchmark::DoNotOptimize(f.dc.GetPixel(Width / 2, Height / 2));
    }
    state.counters["points"] = Frames / 10.0;
}
BENCHMARK(BM_XYGraphWholeDrawing)->Unit(benchmark::kMillisecond);

// The bare pass the whole drawing is measured against: every sample of the
// recording is read, turned into millimetres with the data set's own
// centres and factors, and mapped to its screen point in the sagittal,
// frontal and horizontal plots as the plots map it; the points are stored.
void BM_BarePassOverEverySample(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    TXYGraph graph(0, 0, 0, 0, Width, Height, f.recording.get(), f.scales, GlobalGraphColors(),
                   true, true);
    const TXYDataSet& data = *graph.GetDataSet();
    const TDataChannel* sagittal = graph.SagittalChannel();
    const TDataChannel* frontal = graph.FrontalChannel();
    const TDataChannel* horizontal = graph.HorizontalChannel();
    RawDataFile& recording = *f.recording;
    const int verticalSlot = recording.GetChannelOrder(1);
    const int apSlot = recording.GetChannelOrder(0);
    const int lateralSlot = recording.GetChannelOrder(3);
    const double verticalCentre = recording.GetMinimum(1);
    const double apCentre = recording.GetAverage(0);
    const double lateralCentre = recording.GetAverage(3);
    const double vf = data.GetVerticalFactor();
    const double af = data.GetAPFactor();
    const double lf = data.GetLateralFactor();
    auto place = [](const TDataChannel* plot, double x, double y) {
        return plot->Origin() + OWL::TPoint(static_cast<int>(plot->HorizontalScale() * x),
                                            static_cast<int>(plot->VerticalScale() * y));
    };
    std::vector<OWL::TPoint> sagittalPoints(Frames);
    std::vector<OWL::TPoint> frontalPoints(Frames);
    std::vector<OWL::TPoint> horizontalPoints(Frames);
    for (auto _ : state) {
        for (unsigned int frame = 0; frame < Frames; ++frame) {
            const unsigned int at = frame * Channels;
            const double v = (verticalCentre - recording[at + verticalSlot]) * vf;
            const double a = (recording[at + apSlot] - apCentre) * af;
            const double l = (recording[at + lateralSlot] - lateralCentre) * lf;
            sagittalPoints[frame] = place(sagittal, a, v);
            frontalPoints[frame] = place(frontal, l, v);
            horizontalPoints[frame] = place(horizontal, a, -l);
        }
        benchmark::DoNotOptimize(sagittalPoints.data());
        benchmark::DoNotOptimize(frontalPoints.data());
        benchmark::DoNotOptimize(horizontalPoints.data());
        benchmark::ClobberMemory();
    }
    state.counters["samples"] = Frames;
}
BENCHMARK(BM_BarePassOverEverySample)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calybench::RunQtBenchmarks(argc, argv);
}
