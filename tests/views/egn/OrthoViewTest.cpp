// The orthographic scene and view: the four panes and their reference
// lines, the jaw turned per pane, the helical axis of the moment drawn from
// one vertex array, the slider's mapping to frames and its keys, and
// pictures of the view at several moments of a generated recording.

#include "tests/views/egn/OrthoTestModel.h"

#include "tests/docview/core/TestRecordings.h"
#include "tests/platform/ogl/OglTestSupport.h"
#include "tests/views/egn/EgnTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "views/egn/OrthoModelDocument.h"
#include "views/egn/OrthoScene.h"
#include "views/egn/OrthoView.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

using ogltest::At;
using ogltest::Near;
using ogltest::Rgb;

namespace {

constexpr std::uint32_t kYellow = Rgb(255, 255, 0);
constexpr std::uint32_t kRed = Rgb(255, 0, 0);
constexpr std::uint32_t kGreen = Rgb(0, 255, 0);
constexpr std::uint32_t kCyan = Rgb(0, 255, 255);
constexpr std::uint32_t kMagenta = Rgb(255, 0, 255);

class Source : public TEGNOrthoMotionSource {
public:
    Source(unsigned frames, std::function<double(int, unsigned)> value)
        : Frames(frames), Values(std::move(value)) {}
    unsigned FrameCount() const override { return Frames; }
    double SampleRate() const override { return 1000.0; }
    bool HasRotation() const override { return true; }
    double Value(int channel, unsigned frame) override { return Values(channel, frame); }

private:
    unsigned Frames;
    std::function<double(int, unsigned)> Values;
};

// A jaw opening about its condyles by 0.2 degrees per 10 ms block while
// the condyles slide 0.05 mm forward, for one second; then still.
double Hinge(int channel, unsigned frame) {
    const unsigned block = std::min(frame / 10, 100u);
    const double degrees = 0.2 * block;
    const Transform3 r = TEGNOrthoModelDocument::Orientation(degrees, 0.0, 0.0);
    const Vec hinge(0.0, -11.0, 1.0);
    const Vec tracking(0.0, -50.0, 70.0);
    const Vec p = hinge - tracking - r * (hinge - tracking) + Vec(0.0, 0.0, 0.05 * block);
    switch (channel) {
    case 3:
        return p.x;
    case 1:
        return -p.y;
    case 0:
        return -p.z;
    case 13:
        return degrees;
    default:
        return 0.0;
    }
}

// The pixels of one pane in a picture (top row first), as (x0, y0, x1, y1).
struct PaneRect {
    int x0, y0, x1, y1;
};
PaneRect PaneOf(const TEGNOrthoScene& scene, int pane, int height) {
    const TEGNOrthoScene::Viewport& v = scene.GetViewport(pane);
    return {v.x, height - v.y - v.height, v.x + v.width, height - v.y};
}
int CountIn(const QImage& image, const PaneRect& r, std::uint32_t colour) {
    return ogltest::Count(image, colour, r.x0, r.y0, r.x1, r.y1, 2);
}

class OrthoSceneTest : public testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        SetBackgroundColor(OWL::TColor::Black);
    }

    QImage Draw(TEGNOrthoScene& scene, int width = 800, int height = 600) {
        if (!scene.HasContext()) {
            EXPECT_TRUE(scene.Create(nullptr));
            scene.ResizeScene(width, height);
            scene.InitScene();
        }
        scene.RenderScene();
        return ogltest::ImageOf(*scene.GetContext());
    }

    orthotest::ModelResource Model{orthotest::ModelText()};
};

TEST(OrthoSceneLayout, PanesAndAspectFollowTheWindow) {
    struct Case {
        int width, height;
        int paneWidth, paneHeight;
        double aspect;
    };
    const Case cases[] = {
        {800, 600, 400, 300, 4.0 / 3.0},
        {801, 600, 400, 300, 4.0 / 3.0},
        {300, 901, 150, 450, 1.0 / 3.0},
        {1, 1, 0, 0, 1.0 / 3.0}, // a pane height of 0 keeps the aspect
    };
    TEGNOrthoScene scene;
    for (const Case& c : cases) {
        scene.Resize(c.width, c.height);
        EXPECT_NEAR(scene.GetAspect(), c.aspect, 1e-12) << c.width;
        const int hw = c.paneWidth;
        const int hh = c.paneHeight;
        const int expected[4][4] = {
            {0, 0, hw, hh}, {0, hh, hw, hh}, {hw, hh, hw, hh}, {hw, 0, hw, hh}};
        for (int pane = 0; pane < 4; ++pane) {
            const auto& v = scene.GetViewport(pane);
            EXPECT_EQ(v.x, expected[pane][0]);
            EXPECT_EQ(v.y, expected[pane][1]);
            EXPECT_EQ(v.width, expected[pane][2]);
            EXPECT_EQ(v.height, expected[pane][3]);
        }
    }
}

TEST(OrthoSceneLayout, SetFrameScalesPositionAndKeepsAngles) {
    TEGNOrthoScene scene;
    scene.SetFrame(42, Vec(10, -20, 30), Vec(1.5, -2.5, 3.25));
    EXPECT_EQ(scene.GetSampleIndex(), 42);
    const double s = scene.GetModelScale();
    EXPECT_NEAR(scene.GetTranslation().y, -20 * s, 1e-12);
    EXPECT_EQ(scene.GetAngles(), Vec(1.5, -2.5, 3.25));
    EXPECT_EQ(scene.LabelText(TEGNOrthoScene::Above), "-2.5 degrees");
    EXPECT_EQ(scene.LabelText(TEGNOrthoScene::Front), "1.5 degrees");
    EXPECT_EQ(scene.LabelText(TEGNOrthoScene::Side), "3.2 degrees");
}

// Each orthographic pane shows its own reference line (x yellow in the
// front view, y red in the side view, z green from above); the
// perspective shows all three, the condyle paths and the helical axis.
TEST_F(OrthoSceneTest, EachPaneShowsItsReferenceLines) {
    Source source(2000, Hinge);
    TEGNOrthoModelDocument document(nullptr, source);
    TEGNOrthoScene scene;
    scene.Document = &document;
    scene.SetFrame(505, Vec(), Vec(0.0, 0.0, 10.0));
    const QImage image = Draw(scene);
    ogltest::Keep(image, "ortho-scene-hinge.png");
    egntest::SavePng(image, "ortho-scene-hinge.png");

    const PaneRect above = PaneOf(scene, TEGNOrthoScene::Above, 600);
    const PaneRect front = PaneOf(scene, TEGNOrthoScene::Front, 600);
    const PaneRect side = PaneOf(scene, TEGNOrthoScene::Side, 600);
    const PaneRect perspective = PaneOf(scene, TEGNOrthoScene::Perspective, 600);
    EXPECT_GT(CountIn(image, front, kYellow), 100);
    EXPECT_EQ(CountIn(image, front, kRed) + CountIn(image, front, kGreen), 0);
    EXPECT_GT(CountIn(image, side, kRed), 50);
    EXPECT_EQ(CountIn(image, side, kYellow) + CountIn(image, side, kGreen), 0);
    EXPECT_GT(CountIn(image, above, kGreen), 50);
    EXPECT_EQ(CountIn(image, above, kYellow) + CountIn(image, above, kRed), 0);
    for (std::uint32_t colour : {kYellow, kRed, kGreen, kCyan, kMagenta}) {
        EXPECT_GT(CountIn(image, perspective, colour), 5) << std::hex << colour;
    }
    // The fixed x line in the front view runs through the tracking point's
    // height, out beyond the jaw on both sides.
    const double s = scene.GetModelScale();
    const int row = 300 - static_cast<int>(std::lround((-50.0 * s + 0.5 + 1.0) / 2.0 * 300.0));
    bool left = false;
    bool right = false;
    for (int y = row - 2; y <= row + 2; ++y) {
        left = left || Near(At(image, 60, y), kYellow, 2);
        right = right || Near(At(image, 340, y), kYellow, 2);
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
    // Only the orthographic panes carry no condyle paths or axis.
    for (const PaneRect& r : {above, front, side}) {
        EXPECT_EQ(CountIn(image, r, kCyan) + CountIn(image, r, kMagenta), 0);
    }
}

// The sagittal angle turns the jaw in the side view only, the horizontal
// angle in the view from above only, the frontal one in the front view.
TEST_F(OrthoSceneTest, EachOrthographicPaneTurnsByItsOwnAngle) {
    Source source(200, [](int, unsigned) { return 0.0; });
    TEGNOrthoModelDocument document(nullptr, source);
    TEGNOrthoScene scene;
    scene.Document = &document;
    const QImage rest = Draw(scene);
    const int panes[3] = {TEGNOrthoScene::Above, TEGNOrthoScene::Front, TEGNOrthoScene::Side};
    const Vec turns[3] = {{0, 12, 0}, {12, 0, 0}, {0, 0, 12}};
    for (int turned = 0; turned < 3; ++turned) {
        scene.SetFrame(0, Vec(), turns[turned]);
        const QImage image = Draw(scene);
        egntest::SavePng(image, "ortho-scene-turn-" + std::to_string(turned) + ".png");
        for (int pane : panes) {
            const PaneRect r = PaneOf(scene, pane, 600);
            int different = 0;
            for (int y = r.y0; y < r.y1; ++y) {
                for (int x = r.x0; x < r.x1; ++x) {
                    different += Near(At(image, x, y), At(rest, x, y), 3) ? 0 : 1;
                }
            }
            if (pane == panes[turned]) {
                EXPECT_GT(different, 200) << "pane " << pane;
            } else {
                EXPECT_EQ(different, 0) << "pane " << pane;
            }
        }
    }
}

// The model's orientation is the turn the scene draws the jaw with: the
// document's matrix equals OpenGL's for the same angles in the same order.
TEST_F(OrthoSceneTest, ModelOrientationMatchesTheDrawnTurn) {
    TEGNOrthoScene scene;
    ASSERT_TRUE(scene.Create(nullptr));
    ASSERT_TRUE(scene.MakeCurrent());
    const Vec angles[] = {{10, 0, 0}, {0, 10, 0}, {0, 0, 10}, {12.5, -7, 31}, {-80, 45, 170}};
    for (const Vec& a : angles) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotated(a.x, 1.0, 0.0, 0.0);
        glRotated(a.y, 0.0, 1.0, 0.0);
        glRotated(a.z, 0.0, 0.0, 1.0);
        GLdouble gl[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, gl);
        const Transform3 r = TEGNOrthoModelDocument::Orientation(a.x, a.y, a.z);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                // OpenGL keeps the matrix column by column.
                EXPECT_NEAR(r[row][col], gl[col * 4 + row], 1e-6) << row << col; // GL in float
            }
        }
    }
}

TEST_F(OrthoSceneTest, WithoutObjectsTheScaleIsTheDefault) {
    orthotest::ModelResource empty("0\n");
    Source source(100, [](int, unsigned) { return 0.0; });
    TEGNOrthoModelDocument document(nullptr, source);
    EXPECT_EQ(document.GetObjectCount(), 0);
    TEGNOrthoScene scene;
    scene.Document = &document;
    const QImage image = Draw(scene);
    EXPECT_NEAR(scene.GetModelScale(), 0.012, 1e-15);
    // Reference lines are still drawn.
    EXPECT_GT(CountIn(image, PaneOf(scene, TEGNOrthoScene::Front, 600), kYellow), 100);
}

// The helical axes of all points are one array: drawing a long recording
// makes no more display lists than a short one, and the axis drawn is the
// one of the current moment.
TEST_F(OrthoSceneTest, TheAxisOfTheMomentComesFromOneArray) {
    auto nextList = [] {
        const GLuint id = glGenLists(1);
        glDeleteLists(id, 1);
        return id;
    };
    Source shortSource(100, Hinge);
    TEGNOrthoModelDocument shortDocument(nullptr, shortSource);
    TEGNOrthoScene shortScene;
    shortScene.Document = &shortDocument;
    Draw(shortScene);
    ASSERT_TRUE(shortScene.MakeCurrent());
    const GLuint afterShort = nextList();

    Source longSource(60000, Hinge);
    TEGNOrthoModelDocument longDocument(nullptr, longSource);
    TEGNOrthoScene longScene;
    longScene.Document = &longDocument;
    Draw(longScene);
    ASSERT_TRUE(longScene.MakeCurrent());
    EXPECT_EQ(nextList(), afterShort);
    EXPECT_EQ(longScene.GetAxisCount(), 6000);

    // Sample 505 is in point 50, whose axis is parallel to the hinge (+x).
    const double s = longScene.GetModelScale();
    longScene.SetFrame(505, Vec(), Vec());
    Vec from;
    Vec to;
    ASSERT_TRUE(longScene.CurrentAxis(from, to));
    const Vec point = longDocument.GetAxisPoints()[50] * s;
    EXPECT_NEAR((from - point).Length(), 0.0, 1e-6);
    EXPECT_NEAR((to - from - Vec(1, 0, 0)).Length(), 0.0, 1e-6);
    // After the jaw stops there is no rotation and nothing to draw; past
    // the last point neither.
    longScene.SetFrame(3000, Vec(), Vec());
    EXPECT_FALSE(longScene.CurrentAxis(from, to));
    longScene.SetFrame(60000 + 10, Vec(), Vec());
    EXPECT_FALSE(longScene.CurrentAxis(from, to));
    longScene.SetFrame(-1, Vec(), Vec());
    EXPECT_FALSE(longScene.CurrentAxis(from, to));
}

// ---- The view -----------------------------------------------------------------------------

class OrthoProbe : public TEGNOrthoView {
public:
    explicit OrthoProbe(TDataDocument& doc) : TEGNOrthoView(doc) {
        Attr.W = 800;
        Attr.H = 600;
    }
    ~OrthoProbe() override { Destroy(); }
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override {
        Keys.push_back(key);
        TEGNOrthoView::EvKeyDown(key, repeatCount, flags);
    }
    std::vector<UINT> Keys;
};

// The views draw the library's own model.
class OrthoViewTest : public testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        SetBackgroundColor(OWL::TColor::Black);
    }
    // A generated jaw-tracking recording with rotations.
    TDataDocument* MakeTrace(bool rotations, unsigned frames = 4000) {
        docviewtest::RecordingOptions options;
        options.emg = false;
        options.rotations = rotations;
        options.frames = frames;
        auto* trace = new TDataDocument(nullptr);
        trace->AttachData(docviewtest::MakeRecording(options).release());
        Traces.emplace_back(trace);
        return trace;
    }
    QImage Shown(OrthoProbe& view) {
        view.Invalidate(false);
        view.UpdateWindow();
        const QImage* buffer = view.GetBackBuffer();
        return buffer ? buffer->convertToFormat(QImage::Format_RGB32) : QImage();
    }
    std::vector<std::unique_ptr<TDataDocument>> Traces;
};

// The library's model: lower teeth and a mandible whose condyles lie in
// the boxes the document searches, so neither condyle takes its default.
TEST_F(OrthoViewTest, TheLibraryModelHasTeethMandibleAndCondyles) {
    TDataDocument trace(nullptr);
    auto* document = new TEGNOrthoModelDocument(&trace);
    ASSERT_EQ(document->GetObjectCount(), 2);
    const Vec tracking = document->GetTrackingPoint();
    const Vec posX = document->GetCondylePosX() + tracking - Vec(5, 0, 0);
    const Vec negX = document->GetCondyleNegX() + tracking + Vec(5, 0, 0);
    EXPECT_GE(posX.x, 40.0);
    EXPECT_LE(posX.x, 50.0);
    EXPECT_LE(negX.x, -40.0);
    EXPECT_GE(negX.x, -50.0);
    for (const Vec& condyle : {posX, negX}) {
        EXPECT_GE(condyle.y, -20.0);
        EXPECT_LE(condyle.y, 0.0);
        EXPECT_GE(condyle.z, 0.0);
        EXPECT_LE(condyle.z, 10.0);
    }
}

TEST_F(OrthoViewTest, OpensWithItsModelDocumentAndPanes) {
    TDataDocument* trace = MakeTrace(true);
    OrthoProbe view(*trace);
    ASSERT_TRUE(view.Create());
    ASSERT_TRUE(view.HasRenderingContext());
    EXPECT_STREQ(view.GetViewName(), "Orthographic EGN");
    ASSERT_NE(view.GetModelDocument(), nullptr);
    EXPECT_EQ(view.GetOrthoScene().Document, view.GetModelDocument());
    ASSERT_EQ(trace->GetChildDocs().size(), 1u);
    EXPECT_EQ(trace->GetChildDocs()[0], view.GetModelDocument());
    EXPECT_EQ(view.GetModelDocument()->GetNumPoints(), 400);

    const OWL::TRect client = view.GetClientRect();
    ASSERT_EQ(client.Width(), 800);
    ASSERT_EQ(client.Height(), 600);
    EXPECT_EQ(view.GetOrthoScene().GetViewport(TEGNOrthoScene::Perspective).width, 400);
    EXPECT_EQ(view.GetOrthoScene().GetViewport(TEGNOrthoScene::Perspective).height, 300);
    EXPECT_NEAR(view.GetOrthoScene().GetAspect(), 1.3333, 1e-4);
}

// Resizing rebuilds the ruler (2000 evenly spaced marks) and gives the
// slider a range of the new width along the bottom sixteenth.
TEST_F(OrthoViewTest, ResizingRebuildsTheSlider) {
    OrthoProbe view(*MakeTrace(true));
    ASSERT_TRUE(view.Create());
    for (int width : {800, 533}) {
        view.EvSize(0, OWL::TSize(width, 480));
        const std::vector<int>& ruler = view.GetRuler();
        ASSERT_EQ(ruler.size(), 2000u);
        EXPECT_EQ(ruler[0], 0);
        EXPECT_EQ(ruler[1000], static_cast<int>(1000 * width * 0.0005 + 0.5));
        EXPECT_EQ(ruler[1999], static_cast<int>(1999 * width * 0.0005 + 0.5));
        int low = -1;
        int high = -1;
        view.GetSlider()->GetRange(low, high);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, width - 1);
        const OWL::TRect placed = view.GetSlider()->GetWindowRect();
        EXPECT_EQ(placed.Height(), 480 / 16);
        EXPECT_EQ(placed.Width(), width);
    }
}

TEST(OrthoSlider, PositionsMapToFrames) {
    struct Case {
        unsigned samples;
        int position;
        int width;
        unsigned frame;
    };
    const Case cases[] = {
        {4000, 0, 800, 0},       {4000, 400, 800, 2000},
        {4000, 799, 800, 3995},  {4000, 800, 800, 3999},
        {4000, 5000, 800, 3999}, {4000, 400, 0, 0},
        {0, 400, 800, 0},        {7, 1, 3, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TEGNOrthoView::FrameAt(c.samples, c.position, c.width), c.frame)
            << c.samples << " " << c.position << " " << c.width;
    }
}

// The slider at its right end shows the last frame; the angles shown are
// the recording's at that frame.
TEST_F(OrthoViewTest, SliderPicksTheFrameAndItsAngles) {
    TDataDocument* trace = MakeTrace(true);
    OrthoProbe view(*trace);
    ASSERT_TRUE(view.Create());
    RawDataFile& data = *trace->GetData();
    const unsigned count = data.SampleCount();
    view.GetSlider()->SetPosition(799);
    view.SliderMoved();
    const TEGNOrthoScene& scene = view.GetOrthoScene();
    EXPECT_EQ(scene.GetSampleIndex(), static_cast<int>(count * 799 / 800));
    const unsigned at = static_cast<unsigned>(scene.GetSampleIndex());
    EXPECT_DOUBLE_EQ(scene.GetAngles().x, data.GetEGNChannelValue(12, at));
    EXPECT_DOUBLE_EQ(scene.GetAngles().y, data.GetEGNChannelValue(2, at));
    EXPECT_DOUBLE_EQ(scene.GetAngles().z, data.GetEGNChannelValue(13, at));
    EXPECT_NEAR(scene.GetTranslation().y, -data.GetEGNChannelValue(1, at) * scene.GetModelScale(),
                1e-12);
}

TEST_F(OrthoViewTest, WithoutRotationDataTheLabelsReadZero) {
    OrthoProbe view(*MakeTrace(false));
    ASSERT_TRUE(view.Create());
    view.GetSlider()->SetPosition(300);
    view.SliderMoved();
    for (int pane : {TEGNOrthoScene::Above, TEGNOrthoScene::Front, TEGNOrthoScene::Side}) {
        EXPECT_EQ(view.GetOrthoScene().LabelText(pane), "0.0 degrees");
    }
    EXPECT_NE(view.GetOrthoScene().GetTranslation(), Vec());
}

// Paging and arrow keys stay with the slider; every other key goes to the
// view.
TEST_F(OrthoViewTest, SliderForwardsOtherKeysToTheView) {
    OrthoProbe view(*MakeTrace(true));
    ASSERT_TRUE(view.Create());
    TEGNOrthoSlider& slider = *view.GetSlider();
    for (UINT key : {33u, 34u, 35u, 36u, 37u, 38u, 39u, 40u}) {
        slider.HandleMessage(WM_KEYDOWN, key, 0);
    }
    EXPECT_TRUE(view.Keys.empty());
    for (UINT key : {static_cast<UINT>('F'), 27u, 112u}) {
        slider.HandleMessage(WM_KEYDOWN, key, 0);
    }
    EXPECT_EQ(view.Keys, (std::vector<UINT>{'F', 27u, 112u}));
}

// Pictures of the view at 800 x 600 as the slider moves through a
// recording with rotations: the moved jaw parts from the translucent rest
// jaw where the angles are not zero.
TEST_F(OrthoViewTest, PicturesAsTheSliderMoves) {
    TDataDocument* trace = MakeTrace(true);
    OrthoProbe view(*trace);
    ASSERT_TRUE(view.Create());
    RawDataFile& data = *trace->GetData();
    QImage still;
    for (int position : {0, 200, 400, 799}) {
        view.GetSlider()->SetPosition(position);
        view.SliderMoved();
        const QImage image = Shown(view);
        ASSERT_FALSE(image.isNull());
        egntest::SavePng(image, "ortho-view-" + std::to_string(position) + ".png");
        const unsigned at = static_cast<unsigned>(view.GetOrthoScene().GetSampleIndex());
        SCOPED_TRACE(testing::Message()
                     << "frame " << at << " angles " << data.GetEGNChannelValue(12, at) << " "
                     << data.GetEGNChannelValue(2, at) << " " << data.GetEGNChannelValue(13, at));
        const PaneRect front = PaneOf(view.GetOrthoScene(), TEGNOrthoScene::Front, 600);
        EXPECT_GT(CountIn(image, front, kYellow), 100);
        if (position == 0) {
            still = image;
        }
    }
    // The same moment with all angles zero: the jaw in the side view
    // differs from it when the sagittal angle is not zero.
    const unsigned last = static_cast<unsigned>(view.GetOrthoScene().GetSampleIndex());
    if (std::fabs(data.GetEGNChannelValue(13, last)) > 2.0) {
        const QImage turned = Shown(view);
        view.GetOrthoScene().SetFrame(static_cast<int>(last), Vec(), Vec());
        const QImage flat = Shown(view);
        const PaneRect side = PaneOf(view.GetOrthoScene(), TEGNOrthoScene::Side, 600);
        int different = 0;
        for (int y = side.y0; y < side.y1; ++y) {
            for (int x = side.x0; x < side.x1; ++x) {
                different += Near(At(turned, x, y), At(flat, x, y), 3) ? 0 : 1;
            }
        }
        EXPECT_GT(different, 200);
    }
}

} // namespace
