// The 10,000-polygon model of the 3D library's renderer benchmark (the
// sphere of BenchmarkModel.h) drawn through the OpenGL layer's in-memory
// context at 800 x 600, under the same camera (eye (20, 15, 25) looking at
// the origin, 1.02 radians field of view): one full picture per iteration
// (clear colour and depth, draw, wait for the frame), as wire frames and as
// flat filled facets, depth-tested, from a display list recorded once. Set
// beside bench_model3d's depth-buffer renderer for the ratio.
//
// Run headless: QT_QPA_PLATFORM=offscreen bench_ogl_model

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "bench/model3d/BenchmarkModel.h"
#include "platform/ogl/RenderContext.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

enum class Style { WireFrames, FilledFacets };

GLuint RecordModel(const TModelObject& model, Style style) {
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    for (const PolygonPtr& polygon : *model.Polygons) {
        const Vec& c = polygon->FaceColour;
        glColor3d(c.x, c.y, c.z);
        glBegin(style == Style::WireFrames ? GL_LINE_LOOP : GL_POLYGON);
        for (int i = 0; i < polygon->NumVertices; ++i) {
            const Vec4& p = polygon->Vertices[i]->Position;
            glVertex3d(p.x, p.y, p.z);
        }
        glEnd();
    }
    glEndList();
    return list;
}

void DrawPictures(benchmark::State& state, Style style) {
    std::unique_ptr<TModelObject> model(cly3dbench::MakeBenchmarkModel());
    ogl::RenderContext context;
    if (!context.MakeCurrent(kWidth, kHeight)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const GLuint list = RecordModel(*model, style);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    for (auto _ : state) {
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(1.02 * 180.0 / std::numbers::pi, static_cast<double>(kWidth) / kHeight, 1.0,
                       200.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(20.0, 15.0, 25.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glCallList(list);
        context.Finish();
        benchmark::DoNotOptimize(context.PixelAt(kWidth / 2, kHeight / 2));
    }
    glDeleteLists(list, 1);
    state.counters["polygons"] = static_cast<double>(model->Polygons->size());
}

void BM_OpenGLWireFrames(benchmark::State& state) {
    DrawPictures(state, Style::WireFrames);
}
void BM_OpenGLFilledFacets(benchmark::State& state) {
    DrawPictures(state, Style::FilledFacets);
}

BENCHMARK(BM_OpenGLWireFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGLFilledFacets)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
