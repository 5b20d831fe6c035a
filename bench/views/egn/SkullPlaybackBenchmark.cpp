// Skull playback of a 10-minute, 1000 Hz jaw-tracking recording with
// rotations: one animation frame per iteration, as the sweep view's skull
// animation makes it (read the jaw channels at the next sample, Animate,
// render the detailed skull and teeth at 800 x 600 off screen and wait for
// the frame), beside a bare draw of the same triangles with the same
// lighting from one display list in an in-memory context of its own. The
// playback steps 100 samples (a tenth of a second) per frame and wraps
// around the recording.
//
// Run headless: QT_QPA_PLATFORM=offscreen bench_egn_skull

#include "bench/support/BenchMain.h"
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/support/JawRecording.h"
#include "data/RawDataFile.h"
#include "model3d/ModelObject.h"
#include "platform/ogl/RenderContext.h"
#include "views/egn/SkullDocument.h"
#include "views/egn/SkullScene.h"

namespace {

constexpr unsigned int kFrames = 600000; // 10 minutes at 1000 Hz
constexpr unsigned int kStep = 100;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Vertical, A/P, lateral, then horizontal, frontal and sagittal rotation:
// an opening every two seconds with a slow lateral swing.
unsigned short SampleOf(unsigned int frame, unsigned int slot) {
    const double t = frame / 1000.0;
    switch (slot) {
    case 0:
    case 1:
    case 2:
        return benchrec::OpeningJawSample(t, slot);
    case 5:
        return static_cast<unsigned short>(32768 - 8000 * benchrec::OpeningAt(t));
    default:
        return static_cast<unsigned short>(32768 + 500 * std::sin(t));
    }
}

std::unique_ptr<RawDataFile16> MakeRecording() {
    return benchrec::MakeJawRecording(1000, kFrames, {1, 0, 3, 2, 12, 13}, SampleOf, true);
}

struct Playback {
    std::unique_ptr<RawDataFile16> recording = MakeRecording();
    T3D_Skull_Document document;
    TSkullScene scene;
    unsigned int sample = 0;

    bool Start() {
        if (!document.LoadModel(true)) {
            return false;
        }
        document.MaxOpenPosition =
            Vec(recording->GetEGNChannelValue(3, 600), recording->GetEGNChannelValue(1, 600),
                recording->GetEGNChannelValue(0, 600));
        document.HasRotationData = true;
        scene.Document = &document;
        return scene.Create(nullptr) && scene.ResizeScene(kWidth, kHeight) && scene.InitScene();
    }

    // One animation frame: the jaw at the next sample, drawn.
    void Frame() {
        Vec rotation = TSkullScene::JawRotationFromChannels(
            recording->GetEGNChannelValue(12, sample), recording->GetEGNChannelValue(2, sample),
            recording->GetEGNChannelValue(13, sample));
        Vec position(recording->GetEGNChannelValue(3, sample),
                     -recording->GetEGNChannelValue(1, sample),
                     -recording->GetEGNChannelValue(0, sample));
        scene.Animate(position, rotation);
        scene.RenderScene();
        sample = (sample + kStep) % kFrames;
    }
};

int TriangleCount(const T3D_Skull_Document& document) {
    int n = 0;
    for (const ModelObjectPtr& object : *document.GetObjectList()) {
        n += static_cast<int>(object->Polygons->size());
    }
    return n;
}

void BM_SkullPlaybackFrame(benchmark::State& state) {
    Playback playback;
    if (!playback.Start()) {
        state.SkipWithError("no skull model or no OpenGL context");
        return;
    }
    for (auto _ : state) {
        playback.Frame();
        benchmark::DoNotOptimize(playback.scene.GetContext()->PixelAt(kWidth / 2, kHeight / 2));
    }
    state.counters["triangles"] = TriangleCount(playback.document);
}

// The same triangles, colours and normals with the scene's lighting, from
// one display list, under the scene's camera.
void BM_BareSkullDraw(benchmark::State& state) {
    T3D_Skull_Document document;
    ogl::RenderContext context;
    if (!document.LoadModel(true) || !context.MakeCurrent(kWidth, kHeight)) {
        state.SkipWithError("no skull model or no OpenGL context");
        return;
    }
    TSkullScene sizing; // only for the model scale the scene would use
    double largest = 0.0;
    {
        Vec low(1e6, 1e6, 1e6);
        Vec high(-1e6, -1e6, -1e6);
        for (const ModelObjectPtr& object : *document.GetObjectList()) {
            Vec a;
            Vec b;
            object->CalculateExtent(a, b);
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = std::min(low[axis], a[axis]);
                high[axis] = std::max(high[axis], b[axis]);
            }
        }
        const Vec size = high - low;
        largest = std::max({size.x, size.y, size.z});
    }
    const double s = 1.0 / largest;
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (const ModelObjectPtr& object : *document.GetObjectList()) {
        for (const PolygonPtr& polygon : *object->Polygons) {
            glNormal3d(polygon->Normal.x, polygon->Normal.y, polygon->Normal.z);
            for (int i = 0; i < polygon->NumVertices; ++i) {
                const Vertex* v = polygon->Vertices[i];
                glColor3d(v->Colour.x, v->Colour.y, v->Colour.z);
                glVertex3d(v->Position.x * s, v->Position.y * s, v->Position.z * s);
            }
        }
    }
    glEnd();
    glEndList();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const Vec eye = sizing.GetEyePoint();
    for (auto _ : state) {
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(30.0, static_cast<double>(kWidth) / kHeight, 0.1, 1000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(eye.x, eye.y, eye.z, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glCallList(list);
        context.Finish();
        benchmark::DoNotOptimize(context.PixelAt(kWidth / 2, kHeight / 2));
    }
    glDeleteLists(list, 1);
    state.counters["triangles"] = TriangleCount(document);
}

BENCHMARK(BM_SkullPlaybackFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSkullDraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return calybench::RunQtBenchmarks(argc, argv);
}
