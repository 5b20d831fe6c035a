// A redraw of the 3D jaw-motion scene for a 10-minute jaw-tracking
// recording (100 Hz: 60 000 path points) off screen at 1600 x 900, beside
// bare draws in the same kind of context under the same camera:
// - the path's vertex array drawn once as a line strip with glDrawArrays
//   (the least any drawing of the path has to do);
// - the four line strips the scene draws of it (the path and its shadows
//   on the three walls), depth-tested as in the scene: the same geometry
//   without the scene's display lists and other parts.
// The scene draws the grid box, the axes, the path, its three shadows, the
// crosses and the cylinder from its display lists.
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
    const double cycle = std::fmod(t, 2.0);
    const double opening = cycle < 1.2 ? std::sin(std::numbers::pi * cycle / 1.2) : 0.0;
    switch (slot) {
    case 0:
        return static_cast<unsigned short>(12000 + 30000 * opening); // vertical
    case 1:
        return static_cast<unsigned short>(30000 - 6000 * opening); // anterior/posterior
    default:
        return static_cast<unsigned short>(29491 + 2000 * std::sin(t)); // lateral
    }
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
    for (auto _ : state) {
        f.scene.RenderScene();
        benchmark::DoNotOptimize(f.scene.GetContext()->PixelAt(Width / 2, Height / 2));
    }
    state.counters["points"] = static_cast<double>(f.points.size() / 3);
}
BENCHMARK(BM_EGN3DSceneRedraw)->Unit(benchmark::kMillisecond);

void BM_BarePathLineStrip(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    ogl::RenderContext context;
    context.MakeCurrent(Width, Height);
    const Vec eye = f.scene.GetEyePoint();
    const Vec look = f.scene.GetLookAt();
    const Vec up = f.scene.GetUpDirection();
    for (auto _ : state) {
        glViewport(0, 0, Width, Height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(25.0, static_cast<double>(Width) / Height, 0.5, 100.0);
        gluLookAt(eye.x, eye.y, eye.z, look.x, look.y, look.z, up.x, up.y, up.z);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1.0f, 0.0f, 0.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, f.points.data());
        glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(f.points.size() / 3));
        glDisableClientState(GL_VERTEX_ARRAY);
        context.Finish();
        benchmark::DoNotOptimize(context.PixelAt(Width / 2, Height / 2));
    }
}
BENCHMARK(BM_BarePathLineStrip)->Unit(benchmark::kMillisecond);

void BM_BarePathAndShadowStrips(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    // The shadows: the path with z at the back wall, y on the floor and x
    // on the side wall.
    std::vector<float> strips = f.points;
    const std::pair<int, float> walls[3] = {{2, -4.0f}, {1, -6.0f}, {0, -3.0f}};
    for (const auto& [axis, value] : walls) {
        std::vector<float> shadow = f.points;
        for (std::size_t i = static_cast<std::size_t>(axis); i < shadow.size(); i += 3) {
            shadow[i] = value;
        }
        strips.insert(strips.end(), shadow.begin(), shadow.end());
    }
    const GLsizei count = static_cast<GLsizei>(f.points.size() / 3);
    ogl::RenderContext context;
    context.MakeCurrent(Width, Height);
    const Vec eye = f.scene.GetEyePoint();
    const Vec look = f.scene.GetLookAt();
    const Vec up = f.scene.GetUpDirection();
    glEnable(GL_DEPTH_TEST);
    for (auto _ : state) {
        glViewport(0, 0, Width, Height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(25.0, static_cast<double>(Width) / Height, 0.5, 100.0);
        gluLookAt(eye.x, eye.y, eye.z, look.x, look.y, look.z, up.x, up.y, up.z);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, strips.data());
        for (int strip = 0; strip < 4; ++strip) {
            glColor3f(strip == 0 ? 1.0f : 0.75f, strip == 0 ? 0.0f : 0.75f,
                      strip == 0 ? 0.0f : 0.75f);
            glDrawArrays(GL_LINE_STRIP, strip * count, count);
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        context.Finish();
        benchmark::DoNotOptimize(context.PixelAt(Width / 2, Height / 2));
    }
}
BENCHMARK(BM_BarePathAndShadowStrips)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calybench::RunQtBenchmarks(argc, argv);
}
