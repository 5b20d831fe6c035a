// The 3D jaw-motion scene draws its path and shadows, when it draws a
// camera's picture again, from the points the window can show. Rendered
// off screen at several sizes and cameras, the thinned strips must give
// the picture the full strips give; and the
// thinning itself keeps what the rasteriser needs of every pixel run and
// leaves out passes over pixels already drawn.

#include "tests/docview/core/TestRecordings.h"
#include "tests/platform/ogl/OglTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/EGN3DDocument.h"
#include "docview/EGN3DScene.h"
#include "docview/PixelStrip.h"
#include "platform/ogl/RenderContext.h"
#include "platform/owl/GdiObjects.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Ten minutes of chewing at 100 frames a second (60 000 path points):
// cycles of 0.8 to 1.3 s opening 2 to 5 scene units, swinging left or
// right and forward, with a few converter units of noise on every channel
// as a real jaw tracker has.
std::unique_ptr<RawDataFile> MakeChewing() {
    constexpr unsigned kFrames = 60000;
    docviewtest::RecordingOptions options;
    options.emg = false;
    options.frames = kFrames;
    options.rate = 100;
    auto data = docviewtest::MakeRecording(options);
    std::uint32_t seed = 12345;
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    unsigned cycleStart = 0;
    unsigned cycleLength = 100;
    double depth = 8000.0;
    double swing = 1500.0;
    for (unsigned k = 0; k < kFrames; ++k) {
        if (k - cycleStart >= cycleLength) {
            cycleStart = k;
            cycleLength = 80 + static_cast<unsigned>(random() * 50.0);
            depth = 5000.0 + random() * 7500.0;
            swing = (random() < 0.5 ? -1.0 : 1.0) * (800.0 + random() * 1500.0);
        }
        const double phase = static_cast<double>(k - cycleStart) / cycleLength;
        const double opening = std::sin(std::numbers::pi * phase);
        const double noise[3] = {random() * 12.0 - 6.0, random() * 12.0 - 6.0,
                                 random() * 12.0 - 6.0};
        const unsigned at = k * 3;
        data->replace(at + 0, static_cast<unsigned short>(20000.0 + depth * opening + noise[0]));
        data->replace(at + 1, static_cast<unsigned short>(30000.0 - 0.3 * depth * opening +
                                                          noise[1]));
        data->replace(at + 2, static_cast<unsigned short>(
                                  30000.0 + swing * std::sin(2.0 * std::numbers::pi * phase) +
                                  noise[2]));
    }
    data->CalculateStatistics(kFrames, true);
    return data;
}

// A camera: the eye, the look-at point and the up direction.
struct Camera {
    const char* Name;
    Vec Eye;
    Vec LookAt;
    Vec Up;
};

class EGN3DSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        docviewtest::EnsureQtApp();
        Trace = new TDataDocument;
        Trace->AttachData(MakeChewing().release());
        Model = new TEGN_3D_Document(Trace);
    }
    static void TearDownTestSuite() {
        delete Model;
        delete Trace;
        Model = nullptr;
        Trace = nullptr;
    }

    void SetUp() override {
        Scene.Document = Model;
        ASSERT_TRUE(Scene.Create(nullptr));
    }

    // The scene as drawn at `width` x `height` under `camera`, with the
    // full path or the thinned one.
    QImage Draw(int width, int height, const Camera& camera, bool full) {
        Scene.SetEyePoint(camera.Eye);
        Scene.SetLookAt(camera.LookAt);
        Scene.SetUpDirection(camera.Up);
        Scene.FullPath = full;
        EXPECT_TRUE(Scene.ResizeScene(width, height));
        EXPECT_TRUE(Scene.InitScene());
        EXPECT_TRUE(Scene.RenderScene());
        return ogltest::ImageOf(*Scene.GetContext());
    }

    static inline TDataDocument* Trace = nullptr;
    static inline TEGN_3D_Document* Model = nullptr;
    TEGN3DScene Scene;
};

int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            n += ogltest::At(a, x, y) != ogltest::At(b, x, y) ? 1 : 0;
        }
    }
    return n;
}

// Where the opening and the closing part of the path cross one pixel at
// almost the same depth, the depth test picks between fragments whose
// depth differs by a fraction of a pixel's depth step: a thinned run draws
// the pixel from another segment, with a slightly different depth, and
// now and then the other colour wins. The same happens where a shadow and
// a grid line lie in one wall. Over the 15 pictures below this changes 0
// to 7 pixels of a picture; every other pixel is the same.
constexpr int kMostDiffering = 12;

TEST_F(EGN3DSceneTest, ThinnedPathDrawsTheFullPathsPicture) {
    const Vec initialEye(10.0, 6.0, 15.0);
    const Camera cameras[] = {
        {"initial", TEGN3DScene::RotateEye(initialEye, std::numbers::pi / 6), Vec(0.0, -3.0, -1.0),
         Vec(0.0, 100.0, 0.0)},
        {"turned", TEGN3DScene::RotateEye(initialEye, 1.13), Vec(0.0, -3.0, -1.0),
         Vec(0.0, 100.0, 0.0)},
        {"front", Vec(0.0, -3.0, 16.0), Vec(0.0, -3.0, -1.0), Vec(0.0, 100.0, 0.0)},
        {"top", Vec(0.0, 16.0, 0.0), Vec(0.0, -3.0, -1.0), Vec(0.0, -100.0, 0.0)},
        {"near", Vec(3.0, 1.0, 6.0), Vec(0.0, -3.0, -1.0), Vec(0.0, 100.0, 0.0)},
    };
    const QSize sizes[] = {{1600, 900}, {600, 450}, {317, 211}};
    for (const QSize& size : sizes) {
        for (const Camera& camera : cameras) {
            SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()) +
                         ", " + camera.Name);
            const QImage full = Draw(size.width(), size.height(), camera, true);
            // The first frame of a camera draws every point; the frame
            // drawn again draws the thinned strips.
            const QImage first = Draw(size.width(), size.height(), camera, false);
            EXPECT_EQ(Differing(full, first), 0);
            ASSERT_TRUE(Scene.RenderScene());
            const QImage thinned = ogltest::ImageOf(*Scene.GetContext());
            EXPECT_LE(Differing(full, thinned), kMostDiffering);
            // The picture is the path's: its colours show.
            EXPECT_GT(ogltest::Count(thinned, ogltest::Rgb(255, 0, 0), 0, 0, size.width(),
                                     size.height(), 0),
                      0);
            if (size.width() == 600) {
                ogltest::Keep(thinned, std::string("egn3d-scene-") + camera.Name + ".png");
            }
        }
    }
}

TEST_F(EGN3DSceneTest, PrintedPictureIsDrawnFromEveryPoint) {
    // A bitmap is one frame in print colours: every point, as before.
    const Camera initial{"initial", Scene.GetEyePoint(), Scene.GetLookAt(), Scene.GetUpDirection()};
    Draw(600, 450, initial, true);
    std::unique_ptr<OWL::TBitmap> full(Scene.DrawToBitmap(nullptr));
    Draw(600, 450, initial, false);
    ASSERT_TRUE(Scene.RenderScene()); // the screen picture thinned
    std::unique_ptr<OWL::TBitmap> printed(Scene.DrawToBitmap(nullptr));
    ASSERT_TRUE(full && printed);
    const QImage picture = ogltest::ImageOf(*printed);
    ogltest::Keep(picture, "egn3d-scene-printed.png");
    EXPECT_EQ(ogltest::At(picture, 2, 2), ogltest::Rgb(255, 255, 255));
    EXPECT_EQ(Differing(ogltest::ImageOf(*full), picture), 0);
    // The screen is thinned again after the bitmap, and looks as before.
    ASSERT_TRUE(Scene.RenderScene());
    ASSERT_TRUE(Scene.RenderScene());
    const QImage screen = ogltest::ImageOf(*Scene.GetContext());
    Scene.FullPath = true;
    ASSERT_TRUE(Scene.RenderScene());
    EXPECT_LE(Differing(ogltest::ImageOf(*Scene.GetContext()), screen), kMostDiffering);
}

// The thinning on its own, in a window where scene point (x, y, 1) lands
// at window point (x, y): pixel (i, j) holds [i, i + 1) x [j, j + 1), its
// centre at (i + 0.5, j + 0.5). Points with z below 0 are behind the eye.
pixelstrip::WindowMapping PixelMapping() {
    pixelstrip::WindowMapping m;
    m.Matrix[0] = 2.0 / 100.0;
    m.Matrix[5] = 2.0 / 100.0;
    m.Matrix[12] = -1.0;
    m.Matrix[13] = -1.0;
    m.Matrix[11] = 1.0; // w = z
    m.ViewportWidth = 100.0;
    m.ViewportHeight = 100.0;
    return m;
}

const pixelstrip::Lines kNoLines;

std::vector<Vec> Points(std::initializer_list<std::pair<double, double>> xy) {
    std::vector<Vec> points;
    for (const auto& [x, y] : xy) {
        points.emplace_back(x, y, 1.0);
    }
    return points;
}

TEST(PixelStripTest, RunsInsideOnePixelKeepWhatDrawsThePixel) {
    struct Case {
        const char* what;
        std::vector<Vec> points;
        std::vector<int> kept;
    };
    // Each strip comes from pixel (9, 10), wanders in pixel (10, 10) and
    // leaves for pixel (11, 10).
    const Case cases[] = {
        {"first point inside the diamond: its ends suffice",
         Points({{9.5, 10.5}, {10.5, 10.5}, {10.1, 10.1}, {10.9, 10.1}, {10.9, 10.9}, {11.5, 10.5}}),
         {0, 1, 4, 5}},
        {"only an inner point inside the diamond: it stays",
         Points({{9.5, 10.5}, {10.05, 10.1}, {10.3, 10.4}, {10.9, 10.95}, {10.95, 10.1}, {11.5, 10.5}}),
         {0, 1, 2, 4, 5}},
        {"a segment across the diamond between points outside it stays",
         Points({{9.5, 10.5}, {10.1, 10.1}, {10.15, 10.12}, {10.9, 10.9}, {10.92, 10.85},
                 {10.95, 10.9}, {11.5, 10.5}}),
         {0, 1, 2, 3, 5, 6}},
        {"a run in a corner, its ends joined past the diamond",
         Points({{9.5, 10.5}, {10.05, 10.05}, {10.1, 10.02}, {10.12, 10.08}, {10.15, 10.05},
                 {11.5, 10.5}}),
         {0, 1, 4, 5}},
        {"a run too near the diamond's edge to tell keeps every point",
         Points({{9.5, 10.5}, {10.01, 10.01}, {10.99, 10.001}, {10.99, 10.02}, {11.5, 10.5}}),
         {0, 1, 2, 3, 4}},
        {"a run round the diamond along the pixel's edges keeps every point",
         Points({{9.5, 10.5}, {10.01, 10.01}, {10.01, 10.99}, {10.99, 10.99}, {10.99, 10.02},
                 {11.5, 10.5}}),
         {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pixelstrip::KeptPoints(c.points, {}, PixelMapping(), {}, &kNoLines), c.kept);
    }
}

TEST(PixelStripTest, ColourChangesAndPointsBehindTheEyeEndARun) {
    const std::vector<Vec> points =
        Points({{9.5, 10.5}, {10.5, 10.5}, {10.1, 10.1}, {10.9, 10.1}, {10.9, 10.9}, {11.5, 10.5}});
    const Vec red(1.0, 0.0, 0.0);
    const Vec cyan(0.0, 1.0, 1.0);
    // The colour turns between points 2 and 3: the blending segment stays.
    const std::vector<Vec> colours = {red, red, red, cyan, cyan, cyan};
    EXPECT_EQ(pixelstrip::KeptPoints(points, colours, PixelMapping(), {}, &kNoLines),
              (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Point 3 behind the eye: kept, and the runs on either side are short.
    std::vector<Vec> behind = points;
    behind[3].z = -1.0;
    EXPECT_EQ(pixelstrip::KeptPoints(behind, {}, PixelMapping(), {}, &kNoLines),
              (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(PixelStripTest, PassesOverPixelsAlreadyDrawnInTheSameColourAreLeftOut) {
    // Along row 20 to the right, back, to the right again, then up.
    std::vector<Vec> points;
    for (int pass = 0; pass < 3; ++pass) {
        for (int step = 0; step <= 10; ++step) {
            const double x = pass % 2 == 0 ? 5.5 + 5.0 * step : 55.5 - 5.0 * step;
            if (pass == 0 || step > 0) {
                points.emplace_back(x, 20.5, 1.0);
            }
        }
    }
    points.emplace_back(55.5, 40.5, 1.0);
    // The first pass draws the row but its last pixel (a segment leaves
    // out the pixel it ends in); the first step back draws that one, and
    // the rest of the way back and forth draws nothing new. The way up
    // does.
    EXPECT_EQ(pixelstrip::KeptPoints(points, {}, PixelMapping(), {}, &kNoLines),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, pixelstrip::kPenUp, 30, 31}));

    // The way back in another colour stays whole, and so does the pass
    // after it: the depth test chooses between the colours.
    std::vector<Vec> colours(points.size(), Vec(1.0, 0.0, 0.0));
    for (std::size_t k = 11; k < 21; ++k) {
        colours[k] = Vec(0.0, 1.0, 1.0);
    }
    const std::vector<int> coloured = pixelstrip::KeptPoints(points, colours, PixelMapping(), {}, &kNoLines);
    for (int k = 0; k <= 21; ++k) {
        EXPECT_NE(std::find(coloured.begin(), coloured.end(), k), coloured.end()) << k;
    }

    // A line drawn besides the strip across the row keeps every segment
    // near it.
    const pixelstrip::Lines across = {{Vec(30.5, 5.5, 1.0), Vec(30.5, 35.5, 1.0)}};
    const std::vector<int> crossed = pixelstrip::KeptPoints(points, {}, PixelMapping(), {}, &across);
    for (int k : {15, 16, 25, 26}) { // either side of x = 30.5 on the later passes
        EXPECT_NE(std::find(crossed.begin(), crossed.end(), k), crossed.end()) << k;
    }
    EXPECT_EQ(std::find(crossed.begin(), crossed.end(), 20), crossed.end());
}

} // namespace
