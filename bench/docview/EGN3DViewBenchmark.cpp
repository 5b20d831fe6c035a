// A redraw of the 3D jaw-motion scene for a 10-minute jaw-tracking
// recording (100 Hz: 60 000 path points) off screen at 1600 x 900, beside
// its anchor in the same run and the same rendering context:
// - Anchor, BM_BarePathLineStrip: the window cleared and the full path's
//   60 000 points drawn once as one line strip with glDrawArrays from a
//   vertex array, under the scene's camera and GL state. Any picture of
//   the path has to clear the window and put the path's pixels down; one
//   strip of every point, with no colours, no shadows, no grid and no
//   display lists, is the least a drawing of every point does, so the
//   scene drawn from every point can only be slower. The scene's goal is
//   a redraw within twice this.
// - BM_EGN3DSceneRedraw: the scene drawn again under the same camera and
//   window (a repaint), its path and three shadows thinned to what the
//   window shows. This is the redraw the goal is about.
// - BM_EGN3DSceneTurning: the scene redrawn while the eye turns a step
//   each frame (the F7 sweep, a drag): the first frame of every camera
//   draws every point from the display lists, as thinning would cost
//   more than it saves in one frame.
// - BM_EGN3DSceneFullPath: the scene drawn from every point of the path
//   and its shadows every frame, as before thinning: four 60 000-point
//   strips.
//
// Run headless: QT_QPA_PLATFORM=offscreen bench_egn3dview

#include "bench/support/BenchMain.h"
#include <benchmark/benchmark.h>

#include <QApplication>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/support/JawRecording.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/EGN3DDocument.h"
#include "docview/EGN3DScene.h"
#include "platform/ogl/RenderContext.h"

namespace {

constexpr unsigned int Frames = 60000; // 10 minutes at 100 Hz
constexpr int Width = 1600;
constexpr int Height = 900;

unsigned short SampleOf(unsigned int frame, unsigned int slot) {
    const double t = frame / 100.0;
    // The anterior/posterior moves back as the jaw opens.
    if (slot == 1)
        return static_cast<unsigned short>(30000 - 6000 * benchrec::OpeningAt(t));
    return benchrec::OpeningJawSample(t, slot);
}

std::unique_ptr<RawDataFile16> MakeRecording() {
    return benchrec::MakeJawRecording(100, Frames, {1, 0, 3}, SampleOf);
}

// One recording, 3D document and scene for every benchmark of the run.
struct Fixture {
    Fixture() {
        trace.AttachData(MakeRecording().release());
        model = std::make_unique<TEGN_3D_Document>(&trace);
        scene.Document = model.get();
        scene.Create(nullptr);
        scene.ResizeScene(Width, Height);
        scene.InitScene();
        // The path in scene units, as the scene draws it.
        const VertexList& path = *model->GetObjectA(0)->GetVertexList();
        const Vec scale = model->GetAxisScale();
        for (int k = 0; k < path.Count; ++k) {
            const Vec p = path[k].Position.XYZ() * scale;
            points.insert(points.end(), {static_cast<float>(p.x), static_cast<float>(p.y),
                                         static_cast<float>(p.z)});
        }
        // The renderer compiles its shaders for the first frame.
        scene.RenderScene();
    }
    static Fixture& Get() {
        static Fixture fixture;
        return fixture;
    }
    TDataDocument trace;
    std::unique_ptr<TEGN_3D_Document> model;
    TEGN3DScene scene;
    std::vector<float> points;
};

void BM_EGN3DSceneRedraw(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    f.scene.FullPath = false;
    for (auto _ : state) {
        f.scene.RenderScene();
        benchmark::DoNotOptimize(f.scene.GetContext()->PixelAt(Width / 2, Height / 2));
    }
    state.counters["points"] = static_cast<double>(f.points.size() / 3);
}
BENCHMARK(BM_EGN3DSceneRedraw)->Unit(benchmark::kMillisecond);

void BM_EGN3DSceneTurning(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    f.scene.FullPath = false;
    const Vec eye = f.scene.GetEyePoint();
    double angle = 0.0;
    double step = std::numbers::pi / 100.0; // the view's sweep step
    for (auto _ : state) {
        angle += step;
        if (angle <= 0.0 || angle >= std::numbers::pi / 2.0) {
            step = -step;
        }
        f.scene.SetEyePoint(TEGN3DScene::RotateEye(eye, angle));
        f.scene.RenderScene();
        benchmark::DoNotOptimize(f.scene.GetContext()->PixelAt(Width / 2, Height / 2));
    }
    f.scene.SetEyePoint(eye);
}
BENCHMARK(BM_EGN3DSceneTurning)->Unit(benchmark::kMillisecond);

void BM_EGN3DSceneFullPath(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    f.scene.FullPath = true;
    for (auto _ : state) {
        f.scene.RenderScene();
        benchmark::DoNotOptimize(f.scene.GetContext()->PixelAt(Width / 2, Height / 2));
    }
    f.scene.FullPath = false;
}
BENCHMARK(BM_EGN3DSceneFullPath)->Unit(benchmark::kMillisecond);

void BM_BarePathLineStrip(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    // The scene's own context and state; the scene's matrices are set
    // here as its Render sets them.
    f.scene.MakeCurrent();
    const Vec eye = f.scene.GetEyePoint();
    const Vec look = f.scene.GetLookAt();
    const Vec up = f.scene.GetUpDirection();
    for (auto _ : state) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glViewport(0, 0, Width, Height);
        gluPerspective(25.0, static_cast<double>(Width) / Height, 0.5, 100.0);
        gluLookAt(eye.x, eye.y, eye.z, look.x, look.y, look.z, up.x, up.y, up.z);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1.0f, 0.0f, 0.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, f.points.data());
        glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(f.points.size() / 3));
        glDisableClientState(GL_VERTEX_ARRAY);
        glFinish();
        benchmark::DoNotOptimize(f.scene.GetContext()->PixelAt(Width / 2, Height / 2));
    }
}
BENCHMARK(BM_BarePathLineStrip)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calybench::RunQtBenchmarks(argc, argv);
}
