// A full redraw of TSweepView for recordings of 1, 10 and 60 minutes (16
// channels, 16 bits, 1000 Hz) in a 1600 x 900 view, each beside two
// floors of the same picture in the same run. The redraw repaints the
// whole view into its back buffer: background, frame, axes, labels, time
// axis and the samples of all 16 bands.
//
// The floors draw the same picture bare, as little as any drawing of it
// can do, compiled with the project's own flags:
//   BM_ScanFloor     the background filled, the minimum, maximum and last
//                    frame of every pixel column computed from the raw
//                    samples (the scan kept in vector registers, as the
//                    project's own scan does), and each band's vertical run
//                    in every column written straight into a QImage's
//                    bits: the pixels of the picture with nothing between
//                    the samples and the pixels. No grid, text or arrows:
//                    those only add to a drawing.
//   BM_PyramidFloor  the same, with each column's bounds taken from the
//                    recording's min/max pyramid (built before the timing,
//                    as the view has it once the recording is open) and
//                    its ragged ends from the raw samples.
// The pyramid floor is the fairer one for the view, which keeps the same
// pyramid: a floor that scans every sample measures a cost the view no
// longer pays. Both are reported as "x_scan_floor" and "x_pyramid_floor":
// the redraw's time in floors of that run (wall time of the timed loops).
//
// BM_SweepViewRedrawPlainScan redraws with the pyramid switched off.
//
// Run headless: QT_QPA_PLATFORM=offscreen bench_sweepview

#include "bench/support/BenchMain.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <emmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "data/ChannelRecord.h"
#include "data/RawDataFile.h"
#include "data/SamplePyramid.h"
#include "docview/DataChannel.h"
#include "docview/DataDocument.h"
#include "docview/SweepGraph.h"
#include "docview/SweepView.h"

namespace {

constexpr unsigned int Rate = 1000; // frames per second
constexpr unsigned int Channels = 16;
constexpr int ViewWidth = 1600;
constexpr int ViewHeight = 900;
constexpr int GraphLeft = 70; // the sweep view's x origin
constexpr int GraphTop = 35;  // its y origin: the traces stay below
constexpr unsigned int Columns = ViewWidth - GraphLeft;

unsigned int FramesOf(int minutes) { return static_cast<unsigned int>(minutes) * 60 * Rate; }

unsigned short SampleOf(unsigned int frame, unsigned int slot) {
    const double t = static_cast<double>(frame) / Rate;
    const double cycle = std::fmod(t, 2.0);
    const double opening = cycle < 1.2 ? std::sin(std::numbers::pi * cycle / 1.2) : 0.0;
    switch (slot) {
    case 0: return static_cast<unsigned short>(12000 + 30000 * opening);         // vertical
    case 1: return static_cast<unsigned short>(30000 - 6000 * opening);          // anterior/posterior
    case 2: return static_cast<unsigned short>(29491 + 2000 * std::sin(t));      // lateral
    default: {
        // Rotations and EMG: bursts over a baseline, deterministic noise.
        const unsigned int noise = (frame * 2654435761u + slot * 40503u) >> 20;
        return static_cast<unsigned short>(32768 + (noise % 4000) * (opening > 0.5 ? 3 : 1) - 4000);
    }
    }
}

std::unique_ptr<RawDataFile16> MakeRecording(unsigned int frames) {
    auto recording = std::make_unique<RawDataFile16>(frames * Channels * 2);
    const int numbers[Channels] = {1, 0, 3, 2, 12, 13, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15};
    std::vector<ChannelRecord> channels;
    for (int number : numbers) {
        channels.emplace_back(number, 0, 1, "Ch");
    }
    recording->InitializeSampling(Channels, channels.data(), false);
    recording->SampleRate(Rate);
    unsigned short frame[Channels];
    for (unsigned int f = 0; f < frames; ++f) {
        for (unsigned int s = 0; s < Channels; ++s) {
            frame[s] = SampleOf(f, s);
        }
        recording->write_sample(frame, Channels);
    }
    recording->CalculateStatistics(recording->SampleCount(), false);
    return recording;
}

// The view with its graph in reach: the floors take the bands' geometry
// and baselines from it.
class BenchSweepView : public TSweepView {
public:
    using TSweepView::TSweepView;
    TSweepGraph* SweepGraph() const { return Graph; }
};

// One recording, document and view per length, shared by the floors and
// the redraw of that length.
struct Scene {
    explicit Scene(unsigned int frames) : Frames(frames) {
        document.AttachData(MakeRecording(frames).release());
        view = std::make_unique<BenchSweepView>(document);
        view->Attr.W = ViewWidth;
        view->Attr.H = ViewHeight;
        view->Create();
        view->Invalidate(true);
        view->UpdateWindow();
    }
    unsigned int Frames;
    TDataDocument document;
    std::unique_ptr<BenchSweepView> view;
};

// Milliseconds per floor, by length, as last measured in this run.
std::map<int, double>& ScanFloorMs() {
    static std::map<int, double> ms;
    return ms;
}

std::map<int, double>& PyramidFloorMs() {
    static std::map<int, double> ms;
    return ms;
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

Scene& SceneOf(int minutes) {
    static std::map<int, std::unique_ptr<Scene>> scenes;
    auto& scene = scenes[minutes];
    if (!scene) {
        scene = std::make_unique<Scene>(FramesOf(minutes));
    }
    return *scene;
}

void BM_SweepViewRedraw(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    Scene& scene = SceneOf(minutes);
    const OWL::TRect client = scene.view->GetClientRect();
    if (client.right != ViewWidth || client.bottom != ViewHeight) {
        state.SkipWithError("the view did not get its 1600 x 900 client area");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.view->Invalidate(true);
        scene.view->UpdateWindow();
    }
    const double ms = MsSince(start) / static_cast<double>(state.iterations());
    state.counters["frames"] = scene.Frames;
    state.counters["columns"] = Columns;
    if (ScanFloorMs().count(minutes) != 0) {
        state.counters["x_scan_floor"] = ms / ScanFloorMs()[minutes];
    }
    if (PyramidFloorMs().count(minutes) != 0) {
        state.counters["x_pyramid_floor"] = ms / PyramidFloorMs()[minutes];
    }
}

// The same redraw with every column scanning its frames (the drawing
// before the pyramid), for the pyramid's gain in the same run.
void BM_SweepViewRedrawPlainScan(benchmark::State& state) {
    TSweepDataSet::PyramidColumnFrames(0);
    BM_SweepViewRedraw(state);
    TSweepDataSet::PyramidColumnFrames(TSweepDataSet::DefaultPyramidColumnFrames);
}

// ---- The floors ------------------------------------------------------------------------------

// Minimum, maximum and last frame of `frames` frames of 16 slots, the
// bounds in vector registers (16-bit values moved into the signed range,
// where SSE2 has minimum and maximum instructions).
void ScanColumn(const unsigned short* samples, unsigned int frames, unsigned short* minimum,
                unsigned short* maximum, unsigned short* last) {
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
    auto load = [&bias](const unsigned short* at) {
        return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), bias);
    };
    __m128i lo0 = load(samples);
    __m128i lo1 = load(samples + 8);
    __m128i hi0 = lo0;
    __m128i hi1 = lo1;
    const unsigned short* frame = samples;
    for (unsigned int f = 0; f < frames; ++f, frame += Channels) {
        const __m128i a = load(frame);
        const __m128i b = load(frame + 8);
        lo0 = _mm_min_epi16(lo0, a);
        lo1 = _mm_min_epi16(lo1, b);
        hi0 = _mm_max_epi16(hi0, a);
        hi1 = _mm_max_epi16(hi1, b);
    }
    auto store = [&bias](unsigned short* at, __m128i value) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_xor_si128(value, bias));
    };
    store(minimum, lo0);
    store(minimum + 8, lo1);
    store(maximum, hi0);
    store(maximum + 8, hi1);
    std::copy_n(frame - Channels, Channels, last);
}

// What the floors need of a band: where it is drawn and how.
struct Band {
    int slot;
    bool emg;     // a minimum-to-maximum run per column
    bool peak;    // the column's maximum (the vertical channel), else its last frame
    bool wide;    // a two-pixel pen
    int x0;       // the band's first column
    double y0;    // the origin's row
    double scale; // rows per raw unit
    int baseline;
    QRgb colour;
    int previous; // the row the band's line reached in the last column
};

std::vector<Band> BandsOf(Scene& scene) {
    TSweepDataSet& data = *scene.view->SweepGraph()->GetDataSet();
    RawDataFile& recording = *scene.document.GetData();
    std::vector<Band> bands;
    for (int k = 0; k < data.NumberOfGraphChannels(); ++k) {
        const TDataChannel& channel = *data.GetDataChannel(k);
        const int number = channel.ChannelNumber();
        const int slot = recording.GetChannelOrder(number);
        const OWL::TColor colour = channel.PlotColor();
        bands.push_back({slot, number >= 4 && number <= 11, number == 1,
                         number <= 3 || number == 12 || number == 13, channel.Origin().x,
                         static_cast<double>(channel.Origin().y), channel.VerticalScale(), data.GetBaseline(slot),
                         qRgb(colour.Red(), colour.Green(), colour.Blue()), channel.Origin().y});
    }
    return bands;
}

// The vertical run of rows [from, to] in column x, clipped to the data area.
inline void Run(QRgb* bits, std::ptrdiff_t stride, int x, int from, int to, QRgb colour) {
    from = std::max(from, GraphTop);
    to = std::min(to, ViewHeight - 1);
    QRgb* pixel = bits + static_cast<std::ptrdiff_t>(from) * stride + x;
    for (int y = from; y <= to; ++y, pixel += stride) {
        *pixel = colour;
    }
}

// Column c's runs of every band into the picture.
void DrawColumn(std::vector<Band>& bands, QRgb* bits, std::ptrdiff_t stride, int c, const unsigned short* minimum,
                const unsigned short* maximum, const unsigned short* last) {
    for (Band& band : bands) {
        const int x = band.x0 + c;
        auto row = [&band](unsigned short value) {
            return static_cast<int>((static_cast<double>(value) - band.baseline) * band.scale + band.y0);
        };
        if (band.emg) {
            const int lo = row(minimum[band.slot]);
            const int hi = row(maximum[band.slot]);
            const int joint = (band.previous + lo) / 2;
            Run(bits, stride, x, std::min({lo, hi, joint}), std::max({lo, hi, joint}), band.colour);
            band.previous = hi;
            continue;
        }
        const int y = row(band.peak ? maximum[band.slot] : last[band.slot]);
        const int joint = (band.previous + y) / 2;
        const int from = std::min(joint, y);
        const int to = std::max(joint, y);
        Run(bits, stride, x, from, to, band.colour);
        if (band.wide) {
            Run(bits, stride, x - 1, from - 1, to, band.colour);
        }
        band.previous = y;
    }
}

// The picture the floors draw into, as the view's back buffer is.
QImage& FloorPicture() {
    static QImage picture(ViewWidth, ViewHeight, QImage::Format_ARGB32_Premultiplied);
    return picture;
}

template <class Bounds>
void DrawFloor(Scene& scene, std::vector<Band>& bands, Bounds&& bounds) {
    QImage& picture = FloorPicture();
    picture.fill(qRgb(0, 0, 0));
    auto* bits = reinterpret_cast<QRgb*>(picture.bits());
    const std::ptrdiff_t stride = picture.bytesPerLine() / static_cast<std::ptrdiff_t>(sizeof(QRgb));
    for (Band& band : bands) {
        band.previous = static_cast<int>(band.y0);
    }
    unsigned short minimum[Channels];
    unsigned short maximum[Channels];
    unsigned short last[Channels];
    const unsigned long long frames = scene.Frames;
    for (unsigned int c = 0; c < Columns; ++c) {
        const auto first = static_cast<unsigned int>(c * frames / Columns);
        const auto end = static_cast<unsigned int>((c + 1) * frames / Columns);
        bounds(first, end - first, minimum, maximum, last);
        DrawColumn(bands, bits, stride, static_cast<int>(c), minimum, maximum, last);
    }
}

void BM_ScanFloor(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    Scene& scene = SceneOf(minutes);
    std::vector<Band> bands = BandsOf(scene);
    const auto* samples = static_cast<const unsigned short*>(scene.document.GetData()->SampleBuffer());
    auto scan = [samples](unsigned int first, unsigned int count, unsigned short* minimum, unsigned short* maximum,
                          unsigned short* last) {
        ScanColumn(samples + static_cast<std::size_t>(first) * Channels, count, minimum, maximum, last);
    };
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        DrawFloor(scene, bands, scan);
        benchmark::DoNotOptimize(FloorPicture().constBits());
        benchmark::ClobberMemory();
    }
    ScanFloorMs()[minutes] = MsSince(start) / static_cast<double>(state.iterations());
    state.counters["frames"] = scene.Frames;
    state.counters["columns"] = Columns;
}

void BM_PyramidFloor(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    Scene& scene = SceneOf(minutes);
    std::vector<Band> bands = BandsOf(scene);
    RawDataFile& recording = *scene.document.GetData();
    const auto* samples = static_cast<const unsigned short*>(recording.SampleBuffer());
    const SamplePyramid* pyramid = recording.MinMaxPyramid();
    auto bounds = [samples, pyramid](unsigned int first, unsigned int count, unsigned short* minimum,
                                     unsigned short* maximum, unsigned short* last) {
        pyramid->MinMax(first, count, minimum, maximum, false);
        std::copy_n(samples + static_cast<std::size_t>(first + count - 1) * Channels, Channels, last);
    };
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        DrawFloor(scene, bands, bounds);
        benchmark::DoNotOptimize(FloorPicture().constBits());
        benchmark::ClobberMemory();
    }
    PyramidFloorMs()[minutes] = MsSince(start) / static_cast<double>(state.iterations());
    state.counters["frames"] = scene.Frames;
    state.counters["columns"] = Columns;
    state.counters["pyramid_share"] =
        static_cast<double>(pyramid->Bytes()) / (static_cast<double>(scene.Frames) * Channels * sizeof(unsigned short));
}

// Each length's floors right before its redraws.
void RegisterRuns() {
    for (int minutes : {1, 10, 60}) {
        benchmark::RegisterBenchmark("BM_ScanFloor", BM_ScanFloor)
            ->Arg(minutes)
            ->ArgName("minutes")
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_PyramidFloor", BM_PyramidFloor)
            ->Arg(minutes)
            ->ArgName("minutes")
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SweepViewRedraw", BM_SweepViewRedraw)
            ->Arg(minutes)
            ->ArgName("minutes")
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_SweepViewRedrawPlainScan", BM_SweepViewRedrawPlainScan)
            ->Arg(minutes)
            ->ArgName("minutes")
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    RegisterRuns();
    return calybench::RunBenchmarks(argc, argv);
}
