// The software depth-buffer renderer on a 10,000-polygon model (the sphere
// of BenchmarkModel.h) in an 800 × 600 memory picture: one full picture per
// iteration, as the 3D window view paints it (clear the depth buffer, fill,
// transform the vertices, render). Wire frames are the depth-buffer
// renderer's own drawing; filled facets (the inherited GDI polygons) and the
// plain polygon renderer's wire frames run beside it for comparison. No
// culling: every polygon is drawn.
//
// Run headless: QT_QPA_PLATFORM=offscreen bench_model3d
// With --model_text=PATH it also writes the model in the text format.

#include "bench/support/BenchMain.h"
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/model3d/BenchmarkModel.h"
#include "model3d/ZBufferRenderer.h"
#include "platform/owl/DC.h"
#include "platform/owl/GdiObjects.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

template <class Renderer>
void DrawPictures(benchmark::State& state, RenderingMode mode) {
    std::unique_ptr<TModelObject> model(cly3dbench::MakeBenchmarkModel());
    OWL::TScreenDC screen;
    OWL::TBitmap bitmap(screen, kWidth, kHeight);
    OWL::TMemoryDC dc(screen);
    dc.SelectObject(bitmap);
    Renderer renderer(TLight(Vec(-1, -1, -2), Vec(1, 1, 1)), Vec(0.2, 0.2, 0.2), Vec(20, 15, 25),
                      Vec(), Vec(0, 1, 0), OWL::TRect(0, 0, kWidth, kHeight), false, 1.02);
    for (auto _ : state) {
        renderer.ClearDepthBuffer();
        dc.PatBlt(0, 0, kWidth, kHeight, BLACKNESS);
        renderer.TransformVertexList(model->Vertices);
        renderer.Render(dc, model.get(), mode);
    }
    dc.RestoreObjects();
    state.counters["polygons"] = static_cast<double>(model->Polygons->size());
}

void BM_DepthBufferWireFrames(benchmark::State& state) {
    DrawPictures<ZBufferRenderer>(state, WireFrameShaded);
}

void BM_DepthBufferFilledFacets(benchmark::State& state) {
    DrawPictures<ZBufferRenderer>(state, FilledFacets);
}

void BM_PolygonRendererWireFrames(benchmark::State& state) {
    DrawPictures<TPolygonRenderer>(state, WireFrameShaded);
}

BENCHMARK(BM_DepthBufferWireFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DepthBufferFilledFacets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonRendererWireFrames)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const char* prefix = "--model_text=";
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) {
            if (!cly3dbench::WriteBenchmarkModel(argv[i] + std::strlen(prefix))) {
                return 1;
            }
            for (int j = i; j + 1 < argc; ++j) {
                argv[j] = argv[j + 1];
            }
            --argc;
            break;
        }
    }
    return calybench::RunBenchmarks(argc, argv);
}
