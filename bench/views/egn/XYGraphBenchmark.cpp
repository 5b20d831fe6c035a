// A whole X-Y drawing of a 10-minute jaw-tracking recording (channels 1, 0
// and 3, 16 bits, 1000 Hz: 600 000 frames, one point per 10 ms: 60 000
// points per plot) at 1600 x 900, beside a floor of the same picture in the
// same run. The target: the whole drawing within 3x of the floor.
//
//   BM_XYGraphWholeDrawing  Show (background, grid, labels, time line),
//                           InitializeData and DrawData at once: the paths
//                           in three planes, the velocity and the
//                           annotations
//   BM_BarePathLines        the floor: the picture's background filled, the
//                           points the drawing draws (the last frame of each
//                           10 ms, through the same three-value moving
//                           average, centres and factors) mapped to their
//                           screen points in the sagittal, frontal and
//                           horizontal plots as the plots map them, and the
//                           one-pixel lines between them written straight
//                           into a QImage's bits (Bresenham, the pen's
//                           colour). Every pixel of the three paths and
//                           nothing else: no grid, text, velocity plot or
//                           pen changes, so no drawing of the picture can
//                           do less. Reported as "x_floor" beside the
//                           drawing (wall time of the timed loops).
//
// Run headless: QT_QPA_PLATFORM=offscreen bench_xygraph

#include "bench/support/BenchMain.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/support/JawRecording.h"
#include "data/Filter.h"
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

// Vertical, anterior/posterior and lateral.
unsigned short SampleOf(unsigned int frame, unsigned int slot) {
    return benchrec::OpeningJawSample(frame / 1000.0, slot);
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

// Milliseconds per floor, as last measured in this run.
double& FloorMs() {
    static double ms = 0.0;
    return ms;
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The floor first, so the drawing can report its time in floors.
void BM_BarePathLines(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    TXYGraph graph(0, 0, 0, 0, Width, Height, f.recording.get(), f.scales, GlobalGraphColors(),
                   true, true);
    const TXYDataSet& data = *graph.GetDataSet();
    const TDataChannel* plots[3] = {graph.SagittalChannel(), graph.FrontalChannel(), graph.HorizontalChannel()};
    RawDataFile& recording = *f.recording;
    const auto* samples = static_cast<const unsigned short*>(recording.SampleBuffer());
    const int verticalSlot = recording.GetChannelOrder(1);
    const int apSlot = recording.GetChannelOrder(0);
    const int lateralSlot = recording.GetChannelOrder(3);
    const double verticalCentre = recording.GetMinimum(1);
    const double apCentre = recording.GetAverage(0);
    const double lateralCentre = recording.GetAverage(3);
    const double vf = data.GetVerticalFactor();
    const double af = data.GetAPFactor();
    const double lf = data.GetLateralFactor();
    QImage picture(Width, Height, QImage::Format_ARGB32_Premultiplied);
    auto* bits = reinterpret_cast<QRgb*>(picture.bits());
    const std::ptrdiff_t stride = picture.bytesPerLine() / static_cast<std::ptrdiff_t>(sizeof(QRgb));
    const QRgb ink = qRgb(0, 255, 0);
    // One line from a to b, b excluded, as the drawing's lines are.
    auto line = [bits, stride, ink](OWL::TPoint a, OWL::TPoint b) {
        const bool inside = a.x >= 0 && a.x < Width && a.y >= 0 && a.y < Height && b.x >= 0 && b.x < Width &&
                            b.y >= 0 && b.y < Height;
        int x = a.x;
        int y = a.y;
        const int dx = std::abs(b.x - x);
        const int dy = -std::abs(b.y - y);
        const int sx = x < b.x ? 1 : -1;
        const int sy = y < b.y ? 1 : -1;
        int err = dx + dy;
        while (x != b.x || y != b.y) {
            if (inside || (x >= 0 && x < Width && y >= 0 && y < Height)) {
                bits[static_cast<std::ptrdiff_t>(y) * stride + x] = ink;
            }
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    };
    auto place = [](const TDataChannel* plot, double x, double y) {
        return OWL::TPoint(static_cast<int>(x * plot->HorizontalScale() + plot->Origin().x),
                           static_cast<int>(y * plot->VerticalScale() + plot->Origin().y));
    };
    std::size_t lines = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        picture.fill(qRgb(0, 0, 0));
        Filter<double> vertical(3);
        Filter<double> ap(3);
        Filter<double> lateral(3);
        OWL::TPoint last[3];
        lines = 0;
        for (unsigned int frame = 9; frame < Frames; frame += 10) {
            const unsigned short* values = samples + static_cast<std::size_t>(frame) * Channels;
            vertical.Add((verticalCentre - values[verticalSlot]) * vf);
            ap.Add((values[apSlot] - apCentre) * af);
            lateral.Add((values[lateralSlot] - lateralCentre) * lf);
            const double v = vertical.Output();
            const double a = ap.Output();
            const double l = lateral.Output();
            const OWL::TPoint points[3] = {place(plots[0], a, v), place(plots[1], l, v), place(plots[2], a, -l)};
            for (int p = 0; p < 3; ++p) {
                if (frame != 9) {
                    line(last[p], points[p]);
                    ++lines;
                }
                last[p] = points[p];
            }
        }
        benchmark::DoNotOptimize(picture.constBits());
        benchmark::ClobberMemory();
    }
    FloorMs() = MsSince(start) / static_cast<double>(state.iterations());
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_BarePathLines)->Unit(benchmark::kMillisecond);

void BM_XYGraphWholeDrawing(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    TXYGraph graph(0, 0, 0, 0, Width, Height, f.recording.get(), f.scales, GlobalGraphColors(),
                   true, true);
    graph.Grid(true);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        graph.Show(f.dc);
        graph.InitializeData(f.dc, true);
        graph.DrawData(f.dc, 0, 0);
        benchmark::DoNotOptimize(f.dc.GetPixel(Width / 2, Height / 2));
    }
    const double ms = MsSince(start) / static_cast<double>(state.iterations());
    state.counters["points"] = Frames / 10.0;
    if (FloorMs() > 0.0) {
        state.counters["x_floor"] = ms / FloorMs();
    }
}
BENCHMARK(BM_XYGraphWholeDrawing)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calybench::RunQtBenchmarks(argc, argv);
}
