// The wavelet view drawn off screen and probed by pixel: both surfaces in
// their magnitude colours, the slant trace and the window lines, the
// cutting plane and marker cube after the slider moves, the picture for
// paper; the axes' numbering; and the view's commands, dialogs, animation,
// keys and the slider that passes keys on.

#include "views/wavelet/Wavelet3DView.h"

#include "docview/DataDocument.h"
#include "docview/DocViewModule.h"
#include "platform/ogl/RenderContext.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/FileDialog.h"
#include "platform/owl/Menu.h"
#include "platform/win/MessageBox.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/docview/views/View3DTestSupport.h"
#include "tests/platform/ogl/OglTestSupport.h"
#include "tests/support/RegistryScope.h"
#include "tests/support/ScratchFolder.h"
#include "views/wavelet/Wavelet3DDocument.h"
#include "views/wavelet/WaveletModule.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWidget>

#include <GL/gl.h>
#include <GL/glu.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace clywave;
using ogltest::Rgb;

namespace {

using viewtest::ShowsNear;
constexpr int kSamples = 256;
constexpr int kScales = 30;
// The slant trace: 600 values, the signals' window from 100 to 356.
constexpr int kSlantCount = 600;
constexpr int kWindowStart = 100;
constexpr int kWindowEnd = kWindowStart + kSamples;
// The largest coefficient of signal 1: 0.9 of the intensity scale (1.0).
constexpr double kPeak = 0.9;

constexpr std::uint32_t kBlack = Rgb(0, 0, 0);
constexpr std::uint32_t kWhite = Rgb(255, 255, 255);
constexpr std::uint32_t kYellow = Rgb(255, 255, 0);     // the ramp's last stop
constexpr std::uint32_t kLightGreen = Rgb(51, 255, 51); // its first stop: a zero coefficient
constexpr std::uint32_t kGreen = Rgb(0, 255, 0);        // the slant trace
constexpr std::uint32_t kCyan = Rgb(0, 255, 255);       // window lines and marker cube

// Where each block's box stands: shifted along x, then its corner moved to
// the block's centre.
constexpr double kBlockX[2] = {-0.625, 0.625};
const Vec kBoxCorner(-0.5, -0.25, -0.5);

// A smooth pulse at the middle of n samples: its transform is one broad
// hill, so the surface's top is wide enough to be seen.
float* Pulse(int n, double amplitude) {
    auto* signal = new float[static_cast<std::size_t>(n)];
    for (int i = 0; i < n; ++i) {
        const double t = (i - n / 2.0) / 6.0;
        signal[i] = static_cast<float>(amplitude * std::exp(-t * t));
    }
    return signal;
}

float* Silence(int n) {
    auto* signal = new float[static_cast<std::size_t>(n)];
    std::fill(signal, signal + n, 0.0f);
    return signal;
}

// A jaw opening from 0.2 to 0.6 (drawn at 0.9 - value, so falling).
float Slant(int i) {
    return static_cast<float>(0.2 + 0.4 * i / kSlantCount);
}

float* SlantTrace() {
    auto* slant = new float[kSlantCount];
    for (int i = 0; i < kSlantCount; ++i) {
        slant[i] = Slant(i);
    }
    return slant;
}

double LargestCoefficient(const TWavelet_3D_Document& doc) {
    double largest = 0.0;
    float* const* rows = doc.GetCoefficients1();
    for (int s = 0; rows && s < doc.GetScales(); ++s) {
        for (int j = 0; j < doc.GetSamples(); ++j) {
            largest = std::max(largest, static_cast<double>(std::fabs(rows[s][j])));
        }
    }
    return largest;
}

// Types characters into an edit as the keyboard would.
void Type(OWL::TEdit& edit, const std::string& text) {
    for (char c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar::fromLatin1(c)));
        QApplication::sendEvent(edit.GetWidget(), &press);
    }
}

void Click(OWL::TDialog& dialog, int id) {
    dynamic_cast<OWL::TButton*>(dialog.GetDlgItemWindow(id))->Click();
}

OWL::TEdit& EditOf(OWL::TDialog& dialog, int id) {
    return *dynamic_cast<OWL::TEdit*>(dialog.GetDlgItemWindow(id));
}

class WaveletViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { docviewtest::EnsureQtApp(); }

    void TearDown() override {
        View.reset();
        Doc.reset();
    }

    // Signal 1 a pulse whose largest coefficient is kPeak, signal 2
    // silent; the slant trace and its window unless `slant` is false.
    void MakeDocument(bool slant = true) {
        // The transform is linear: one pass finds the amplitude that gives
        // the wanted peak.
        TWavelet_3D_Document probe;
        probe.SetSignalData(Pulse(kSamples, 1.0), Silence(kSamples), "Left", "Right", kSamples,
                            kScales, 400, 1.0);
        ASSERT_TRUE(probe.WaveletTransform());
        const double amplitude = kPeak / LargestCoefficient(probe);

        Doc = std::make_unique<TWavelet_3D_Document>();
        Doc->SetSignalData(Pulse(kSamples, amplitude), Silence(kSamples), "Left", "Right", kSamples,
                           kScales, 400, 1.0);
        if (slant) {
            Doc->SetSlantData(SlantTrace(), kSlantCount, kWindowStart, kWindowEnd);
        }
        Doc->SetTimeScale(2.0f);
        Doc->SetVerticalScale(1.0f);
        ASSERT_TRUE(Doc->WaveletTransform());
    }

    void Open(bool slant = true) {
        MakeDocument(slant);
        ASSERT_NO_FATAL_FAILURE(viewtest::Create3DView(View, *Doc, 900, 520));
    }

    TWaveletScene& Scene() { return View->GetWaveletScene(); }

    // The view's picture as a person sees it.
    QImage Shown(const char* name = nullptr) {
        QImage image = ogltest::RepaintedImage(*View);
        if (name) {
            docviewtest::SavePngIn("wavelet", image, name);
        }
        return image;
    }

    // Where a point of block 0 or 1 (in the block's unit box) shows in the
    // last frame (top row 0).
    QPoint WindowPoint(int block, const Vec& local) {
        const Vec p = local + kBoxCorner;
        const double angle = Scene().GetRotationAngle() * std::numbers::pi / 180.0;
        // The blocks turn about the vertical axis.
        const Vec turned(p.x * std::cos(angle) + p.z * std::sin(angle), p.y,
                         -p.x * std::sin(angle) + p.z * std::cos(angle));
        return Project(turned + Vec(kBlockX[block], 0.0, 0.0));
    }
    // Where a scene point shows in the last frame.
    QPoint Project(const Vec& world) {
        EXPECT_TRUE(Scene().MakeCurrent());
        return ogltest::ProjectedPoint(world.x, world.y, world.z);
    }
    // The highest vertex of surface 1, of all or only of those at the
    // corners of its triangles (the even samples).
    const Vertex& Peak(bool drawnOnly = false) const {
        const VertexList& left = *Doc->GetVertices1();
        const int samples = Doc->GetSamples();
        const Vertex* peak = &left[0];
        for (int k = 0; k < left.Count; ++k) {
            const int column = k % samples;
            const bool drawn = column % 2 == 0 && column < samples - 1;
            if ((drawn || !drawnOnly) && left[k].Position.y > peak->Position.y) {
                peak = &left[k];
            }
        }
        return *peak;
    }

    static int CountAll(const QImage& image, std::uint32_t colour, int tolerance = 8) {
        return ogltest::Count(image, colour, 0, 0, image.width(), image.height(), tolerance);
    }

    // A surface vertex in its block's unit box, as the scene places it.
    Vec SurfacePoint(const Vertex& v) const {
        return Vec(v.Position.x / Doc->GetSamples(),
                   v.Position.y / Doc->GetIntensityScale() + 0.005,
                   v.Position.z / Doc->GetScales());
    }

    // Presses a key on the slider as the keyboard would.
    void PressOnSlider(Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(View->GetSlider()->GetWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(View->GetSlider()->GetWidget(), &release);
    }

    calytest::ScratchFolder Folder;
    calytest::RegistryScope Registry{Folder.Path()};
    win::MessageBoxRecorder Boxes;
    std::unique_ptr<TWavelet_3D_Document> Doc;
    std::unique_ptr<TWavelet3DView> View;
};

// ---- The picture -----------------------------------------------------------------------------

TEST_F(WaveletViewTest, SurfacesShowInTheirMagnitudeColours) {
    Open();
    const QImage shown = Shown("wavelet-view.png");
    EXPECT_EQ(ogltest::At(shown, 3, 3), kBlack); // the graph background

    // Signal 1's largest coefficient (0.9 of the intensity) lies past the
    // colour ramp's end: yellow, at its place on the left surface.
    ASSERT_NEAR(Peak().Position.y, kPeak, 1e-3);
    const Vertex& peak = Peak(true);
    ASSERT_GE(peak.Position.y, 0.3);
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(0, SurfacePoint(peak)), kYellow, 3));
    EXPECT_FALSE(ShowsNear(shown, WindowPoint(1, SurfacePoint(peak)), kYellow, 4));
    // Signal 2 is silent: the right surface lies flat in the ramp's first
    // colour, between the floor's lines.
    const QPoint flat = WindowPoint(1, Vec(0.5625, 0.005, 0.55));
    EXPECT_TRUE(ogltest::Near(ogltest::At(shown, flat.x(), flat.y()), kLightGreen, 6));
    // The labels lie on the floor in front of their blocks, in the grid
    // colour (white).
    for (const double x : {-0.8, 0.5}) {
        const QPoint label = Project(Vec(x + 0.1, -0.25, 0.72));
        EXPECT_TRUE(ShowsNear(shown, label, kWhite, 8, 40)) << x;
    }
}

TEST_F(WaveletViewTest, SlantTraceIsGreenBetweenCyanWindowLines) {
    Open();
    const QImage shown = Shown();
    // On the right block's back wall (the silent surface hides nothing).
    const int i = 240;
    const Vec onTrace(static_cast<double>(i) / kSlantCount, 0.9 - Slant(i), 0.002);
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(1, onTrace), kGreen));
    for (const int at : {kWindowStart, kWindowEnd}) {
        const Vec onLine(static_cast<double>(at) / kSlantCount, 0.55, 0.0);
        EXPECT_TRUE(ShowsNear(shown, WindowPoint(1, onLine), kCyan)) << at;
    }
    // No cutting plane and no marker until the slider moves.
    EXPECT_EQ(Scene().GetPlaneList(), 0u);
    EXPECT_EQ(Scene().GetMarkerPosition(), Vec());
}

TEST_F(WaveletViewTest, WithoutASlantTraceThereIsNoTraceWindowOrMarker) {
    Open(false);
    const QImage shown = Shown("wavelet-view-no-slant.png");
    EXPECT_EQ(Scene().GetSlantList(), 0u);
    EXPECT_EQ(Scene().GetCubeList(), 0u);
    EXPECT_EQ(Scene().GetWindowList(), 0u);
    EXPECT_EQ(CountAll(shown, kGreen), 0);
    EXPECT_EQ(CountAll(shown, kCyan), 0);
    // The slider still moves the plane, and nothing else.
    View->GetSlider()->SetPosition(128);
    View->EvSliderNotify(SB_THUMBPOSITION);
    EXPECT_NE(Scene().GetPlaneList(), 0u);
    EXPECT_EQ(Scene().GetMarkerPosition(), Vec());
}

TEST_F(WaveletViewTest, TheSliderMovesTheCuttingPlaneAndTheMarker) {
    Open();
    const Vec inPlane(102.0 / kSamples, 0.6, 0.5);
    QImage shown = Shown();
    const QPoint probe = WindowPoint(1, inPlane);
    ASSERT_EQ(ogltest::At(shown, probe.x(), probe.y()), kBlack);

    // Two pages of the slider: 2 x 256 / 5 samples.
    PressOnSlider(Qt::Key_PageUp);
    PressOnSlider(Qt::Key_PageUp);
    ASSERT_EQ(View->GetSlider()->GetPosition(), 102);
    shown = Shown("wavelet-view-cut.png");
    // (0.5, 0.5, 1) at alpha 0.7, drawn with both windings: the blending
    // (1 - alpha) x source + alpha x destination twice over black.
    EXPECT_TRUE(ogltest::Near(ogltest::At(shown, probe.x(), probe.y()), Rgb(65, 65, 130), 6));
    // The marker on the slant sample under the cut, drawn in cyan.
    const int i = kWindowStart + 102;
    const Vec marker((102.0 + kWindowStart) / kSlantCount, 0.9 - Slant(i), 0.002);
    EXPECT_NEAR(Scene().GetMarkerPosition().x, marker.x, 1e-9);
    EXPECT_NEAR(Scene().GetMarkerPosition().y, marker.y, 1e-6);
    EXPECT_NEAR(Scene().GetMarkerPosition().z, marker.z, 1e-9);
    EXPECT_TRUE(ShowsNear(shown, WindowPoint(1, marker), kCyan, 1));

    // End: the plane at the far end of the time axis.
    PressOnSlider(Qt::Key_End);
    ASSERT_EQ(View->GetSlider()->GetPosition(), kSamples);
    shown = Shown("wavelet-view-cut-end.png");
    EXPECT_TRUE(ogltest::Near(ogltest::At(shown, probe.x(), probe.y()), kBlack, 6));
    const QPoint atEnd = WindowPoint(1, Vec(1.0, 0.6, 0.5));
    EXPECT_TRUE(ShowsNear(shown, atEnd, Rgb(65, 65, 130), 1, 6));
    // The marker on the window's last sample.
    EXPECT_NEAR(Scene().GetMarkerPosition().x, static_cast<double>(kWindowEnd) / kSlantCount, 1e-9);
    EXPECT_NEAR(Scene().GetMarkerPosition().y, 0.9 - Slant(kWindowEnd - 1), 1e-6);
    // Home: the first sample.
    PressOnSlider(Qt::Key_Home);
    ASSERT_EQ(View->GetSlider()->GetPosition(), 0);
    EXPECT_NEAR(Scene().GetMarkerPosition().x, static_cast<double>(kWindowStart) / kSlantCount,
                1e-9);
    EXPECT_NEAR(Scene().GetMarkerPosition().y, 0.9 - Slant(kWindowStart), 1e-6);
}

TEST_F(WaveletViewTest, ThePictureForPaperIsBlackOnWhiteAndSavedUnderTheViewName) {
    Open();
    PressOnSlider(Qt::Key_PageUp);
    ASSERT_EQ(View->GetSlider()->GetPosition(), 51);
    const QImage screen = Shown();
    const QPoint inPlane = WindowPoint(1, Vec(51.0 / kSamples, 0.6, 0.5));
    ASSERT_TRUE(ogltest::Near(ogltest::At(screen, inPlane.x(), inPlane.y()), Rgb(65, 65, 130), 6));
    const std::filesystem::path path = Folder.Path() / "wavelet.png";
    std::string shownName;
    OWL::TFileDialogDriver previous = OWL::SetFileDialogDriver([&](OWL::TOpenSaveDialog& dialog) {
        shownName = dialog.GetData().FileName;
        dialog.GetData().SetFileName(path.string().c_str());
        return IDOK;
    });
    View->DispatchCommand(clydocvw::CM_SAVEASIMAGE);
    OWL::SetFileDialogDriver(previous);
    EXPECT_EQ(shownName, "Wavelet Transform View");
    QImage saved(QString::fromStdString(path.string()));
    ASSERT_FALSE(saved.isNull());
    saved = saved.convertToFormat(QImage::Format_RGB32);
    docviewtest::SavePngIn("wavelet", saved, "wavelet-view-paper.png");
    ASSERT_EQ(saved.size(), screen.size());
    EXPECT_EQ(ogltest::At(saved, 3, 3), kWhite);
    // Two of the grid's lines on the right block's back wall, in black.
    EXPECT_TRUE(ShowsNear(saved, WindowPoint(1, Vec(0.3, 1.0, 0.0)), kBlack, 1, 40));
    EXPECT_TRUE(ShowsNear(saved, WindowPoint(1, Vec(0.3, 0.5, 0.0)), kBlack, 1, 40));
    // The cutting plane in black at alpha 0.7, twice over white.
    EXPECT_TRUE(ogltest::Near(ogltest::At(saved, inPlane.x(), inPlane.y()), Rgb(125, 125, 125), 6));
    // On the screen the same line is in the grid colour, white.
    const QPoint wall = WindowPoint(1, Vec(0.3, 1.0, 0.0));
    EXPECT_TRUE(ShowsNear(screen, wall, kWhite, 1, 40));
    // The screen picture is as before.
    EXPECT_EQ(Shown(), screen);
}

TEST_F(WaveletViewTest, CopyAnswersTheViewProtocolWithAPictureOfTheAskedSize) {
    Open();
    EXPECT_EQ(View->SendMessage(clydocvw::WM_COPYVIEW, 320, 240), 1);
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(320, 240));
}

// ---- The axes --------------------------------------------------------------------------------

struct AxisCase {
    const char* name;
    int samples;
    int scales;
    float samplesPerMs;
    float verticalScale;
    int axis;
    double firstNumber;
    double lastNumber;
    std::size_t count;
};

TEST_F(WaveletViewTest, AxesAreNumberedFromTheDocument) {
    const AxisCase cases[] = {
        // 100 scales: every tenth, 10 to 100.
        {"scales 100", 256, 100, 2.0f, 1.0f, 2, 10, 100, 10},
        // 15 scales: every scale, 1 to 15.
        {"scales 15", 256, 15, 2.0f, 1.0f, 2, 1, 15, 15},
        // 400 samples at 2000 Hz: every 25 ms to 200 ms.
        {"time 400 at 2 kHz", 400, 100, 2.0f, 1.0f, 0, 25, 200, 8},
        // Vertical scale 2: the magnitude axis in fives.
        {"vertical 1", 256, 100, 2.0f, 1.0f, 1, 10, 100, 10},
        {"vertical 2", 256, 100, 2.0f, 2.0f, 1, 5, 50, 10},
    };
    for (const AxisCase& c : cases) {
        TWavelet_3D_Document doc;
        doc.SetSignalData(Silence(c.samples), Silence(c.samples), "Left", "Right", c.samples,
                          c.scales, 400, 1.0);
        doc.SetTimeScale(c.samplesPerMs);
        doc.SetVerticalScale(c.verticalScale);
        TWaveletScene scene;
        scene.SetDocument(&doc);
        const auto labels = scene.AxisLabels(c.axis);
        ASSERT_EQ(labels.size(), c.count) << c.name;
        EXPECT_NEAR(labels.front().Number, c.firstNumber, 1e-9) << c.name;
        EXPECT_NEAR(labels.back().Number, c.lastNumber, 1e-9) << c.name;
        // The last number stands at the end of the unit box.
        EXPECT_NEAR(labels.back().Place, 1.0, 1e-9) << c.name;
    }
}

TEST_F(WaveletViewTest, FloorLinesComeEveryTenthOfTheScalesAndAtEachOfFifteen) {
    for (const auto& [scales, lines] :
         {std::pair{100, 11u}, std::pair{15, 16u}, std::pair{37, 13u}}) {
        TWavelet_3D_Document doc;
        doc.SetSignalData(Silence(64), Silence(64), "L", "R", 64, scales, 400, 1.0);
        TWaveletScene scene;
        scene.SetDocument(&doc);
        const double step = scene.GridStep(2);
        EXPECT_NEAR(step, static_cast<double>(scales / 10) / scales, 1e-12) << scales;
        EXPECT_EQ(TWaveletScene::GridLinePlaces(0.0, 1.0, step).size(), lines) << scales;
    }
    // A step that is not positive draws nothing (and never loops).
    EXPECT_TRUE(TWaveletScene::GridLinePlaces(0.0, 1.0, 0.0).empty());
    EXPECT_TRUE(TWaveletScene::AxisLabelPlaces(0.0, 1.0, 0.0, 5.0).empty());
    // Fewer than eight samples: no time lines.
    TWavelet_3D_Document tiny;
    tiny.SetSignalData(Silence(5), Silence(5), "L", "R", 5, 10, 400, 1.0);
    TWaveletScene scene;
    scene.SetDocument(&tiny);
    EXPECT_EQ(scene.GridStep(0), 0.0);
}

// ---- Commands --------------------------------------------------------------------------------

TEST_F(WaveletViewTest, ChangingTheTypeRecomputesAndMovesTheCheckMark) {
    Open();
    EXPECT_EQ(View->GetTypeName(), "mexh");
    EXPECT_EQ(View->GetTypeCommand(), 404u);
    EXPECT_EQ(View->GetCaption(), "Wavelet Type: mexh");
    const QImage before = Shown();
    const float oldValue = Doc->GetCoefficients1()[9][kSamples / 2];

    EXPECT_TRUE(View->DispatchCommand(430)); // Biorthogonal Splines 2x2
    EXPECT_EQ(View->GetTypeName(), "bior2.2");
    EXPECT_EQ(View->GetTypeCommand(), 430u);
    EXPECT_EQ(View->GetCaption(), "Wavelet Type: bior2.2");
    EXPECT_EQ(Scene().GetCaption(), "Wavelet Type: bior2.2");
    EXPECT_STREQ(Doc->GetWaveletType(), "bior2.2");
    ASSERT_NE(Doc->GetCoefficients1(), nullptr);
    EXPECT_NE(Doc->GetCoefficients1()[9][kSamples / 2], oldValue);
    const QImage after = Shown("wavelet-view-bior22.png");
    // The caption above the left block reads differently.
    const QPoint captionStart = Project(Vec(-1.1, 0.8, -0.5));
    const QRect captionArea(captionStart.x(), captionStart.y() - 25, 300, 30);
    EXPECT_NE(before.copy(captionArea), after.copy(captionArea));
    EXPECT_GT(ogltest::Count(after, kWhite, captionArea.left(), captionArea.top(),
                             captionArea.right(), captionArea.bottom(), 40),
              20);

    for (const auto& [command, checked] :
         {std::pair{430u, true}, std::pair{404u, false}, std::pair{401u, false}}) {
        OWL::TCommandEnabler enabler(command);
        EXPECT_TRUE(View->DispatchCommandEnable(enabler));
        EXPECT_TRUE(enabler.GetEnabled());
        EXPECT_EQ(enabler.GetCheck(),
                  checked ? OWL::TCommandEnabler::Checked : OWL::TCommandEnabler::Unchecked)
            << command;
    }
}

TEST_F(WaveletViewTest, TwoViewsEachShowTheirOwnType) {
    Open();
    TWavelet_3D_Document other;
    other.SetSignalData(Silence(kSamples), Silence(kSamples), "Left", "Right", kSamples, 10, 400,
                        1.0);
    ASSERT_TRUE(other.WaveletTransform());
    TWavelet3DView second(other, nullptr);
    second.Attr.W = 300;
    second.Attr.H = 200;
    ASSERT_TRUE(second.Create());
    View->DispatchCommand(412); // Daubechies 8
    EXPECT_EQ(View->GetCaption(), "Wavelet Type: db8");
    EXPECT_EQ(second.GetCaption(), "Wavelet Type: mexh");
    EXPECT_EQ(second.GetTypeCommand(), 404u);
    EXPECT_STREQ(other.GetWaveletType(), "mexh");
}

TEST_F(WaveletViewTest, ADataChangeRecordsThePictureAgain) {
    Open();
    const QImage before = Shown();
    // The document changes behind the view's back: the lists still show
    // the old surfaces until the document says so.
    Doc->SetVerticalScale(0.5f);
    ASSERT_TRUE(Doc->WaveletTransform());
    EXPECT_EQ(Shown(), before);
    Doc->NotifyViews(vnDataChanged, 0);
    const QImage after = Shown();
    EXPECT_NE(after, before);
    // The peak, half as high now, shows at its new place.
    const Vertex& peak = Peak(true);
    EXPECT_TRUE(ShowsNear(after, WindowPoint(0, SurfacePoint(peak)), kYellow, 3));
}

TEST_F(WaveletViewTest, TypeNamesMatchTheirCommands) {
    const std::pair<UINT, const char*> cases[] = {
        {401, "haar"},    {402, "meyr"},    {403, "morl"},    {404, "mexh"},    {405, "db1"},
        {414, "db10"},    {415, "coif1"},   {419, "coif5"},   {420, "sym2"},    {426, "sym8"},
        {427, "bior1.1"}, {433, "bior2.8"}, {434, "bior3.1"}, {441, "bior6.8"},
    };
    for (const auto& [command, name] : cases) {
        EXPECT_STREQ(TWavelet3DView::TypeOfCommand(command), name);
        EXPECT_EQ(TWavelet3DView::CommandOfType(name), command);
    }
    EXPECT_STREQ(TWavelet3DView::TypeOfCommand(400), "");
    EXPECT_STREQ(TWavelet3DView::TypeOfCommand(442), "");
    EXPECT_EQ(TWavelet3DView::CommandOfType("db11"), 0u);
}

TEST_F(WaveletViewTest, TheScalesDialogKeepsItsRangeAndRecomputes) {
    Open();
    std::string caption;
    std::string shown;
    std::string typed;
    bool refusedStaysOpen = false;
    OWL::TDialogDriver previous = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        caption = dialog.GetCaption();
        OWL::TEdit& edit = EditOf(dialog, IDC_WAVELET_SCALES);
        shown = edit.GetText();
        // Three characters at most.
        edit.SetText("");
        Type(edit, "12345");
        typed = edit.GetText();
        // Above the document's maximum (400): refused, the dialog stays.
        edit.SetText("401");
        Click(dialog, IDOK);
        refusedStaysOpen = dialog.IsWindow();
        edit.SetText("20");
        Click(dialog, IDOK);
    });
    View->DispatchCommand(CM_WAVELETSCALES);
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(caption, "Wavelet Scales");
    EXPECT_EQ(shown, "30");
    EXPECT_EQ(typed, "123");
    EXPECT_TRUE(refusedStaysOpen);
    ASSERT_EQ(Boxes.Count(), 1u);
    EXPECT_EQ(Boxes.Boxes()[0].text, "Value is not in the range 1 to 400.");
    EXPECT_EQ(Doc->GetScales(), 20);
    ASSERT_NE(Doc->GetVertices1(), nullptr);
    EXPECT_EQ(Doc->GetVertices1()->Count, kSamples * 20);
    // The scale axis follows: every second scale to 20.
    EXPECT_NEAR(Scene().AxisLabels(2).back().Number, 20.0, 1e-9);

    // Cancel changes nothing.
    previous = OWL::SetDialogDriver([](OWL::TDialog& dialog) {
        EditOf(dialog, IDC_WAVELET_SCALES).SetText("40");
        Click(dialog, IDCANCEL);
    });
    View->DispatchCommand(CM_WAVELETSCALES);
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(Doc->GetScales(), 20);
}

TEST_F(WaveletViewTest, TheVerticalScaleDialogRefusesTextOutsideItsRange) {
    Open();
    const double peakBefore = Peak().Position.y;
    std::string caption;
    std::string shown;
    std::string typed;
    OWL::TDialogDriver previous = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        caption = dialog.GetCaption();
        OWL::TEdit& edit = EditOf(dialog, IDC_VERTICAL_SCALE);
        shown = edit.GetText();
        // Only digits and the point; four characters at most.
        edit.SetText("");
        Type(edit, "-2x.5+ 75");
        typed = edit.GetText();
        for (const char* refused : {"20", "0.05", "0"}) {
            edit.SetText(refused);
            Click(dialog, IDOK);
            EXPECT_TRUE(dialog.IsWindow()) << refused;
        }
        edit.SetText("2");
        Click(dialog, IDOK);
    });
    View->DispatchCommand(CM_WAVELETVERTICALSCALE);
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(caption, "Change Vertical Scale");
    EXPECT_EQ(shown, "1");
    EXPECT_EQ(typed, "2.57");
    ASSERT_EQ(Boxes.Count(), 3u);
    EXPECT_EQ(Boxes.Boxes()[0].text, "Value not in the range 0.1 to 10");
    EXPECT_FLOAT_EQ(Doc->GetVerticalScale(), 2.0f);
    // Recomputed: every height doubles, and the magnitude axis counts in fives.
    EXPECT_NEAR(Peak().Position.y, 2.0 * peakBefore, 1e-5);
    EXPECT_NEAR(Scene().AxisLabels(1).front().Number, 5.0, 1e-9);
    Shown("wavelet-view-vertical2.png");

    // The current scale is offered cut to four characters.
    Doc->SetVerticalScale(1.23456f);
    previous = OWL::SetDialogDriver([&](OWL::TDialog& dialog) {
        shown = EditOf(dialog, IDC_VERTICAL_SCALE).GetText();
        Click(dialog, IDCANCEL);
    });
    View->DispatchCommand(CM_WAVELETVERTICALSCALE);
    OWL::SetDialogDriver(previous);
    EXPECT_EQ(shown, "1.23");
    EXPECT_FLOAT_EQ(Doc->GetVerticalScale(), 1.23456f);
}

// ---- Animation and keys ------------------------------------------------------------------------

TEST_F(WaveletViewTest, AnimationTurnsOneDegreePerTickUntilEscape) {
    Open();
    auto enabled = [this](UINT command) {
        OWL::TCommandEnabler enabler(command);
        View->DispatchCommandEnable(enabler);
        return enabler.GetEnabled();
    };
    EXPECT_TRUE(enabled(CM_WAVELETANIMATE));
    EXPECT_FALSE(enabled(CM_WAVELETSTOPANIMATION));
    const QImage still = Shown();

    View->DispatchCommand(CM_WAVELETANIMATE);
    EXPECT_TRUE(View->IsAnimating());
    EXPECT_FALSE(enabled(CM_WAVELETANIMATE));
    EXPECT_TRUE(enabled(CM_WAVELETSTOPANIMATION));
    // Nothing turns before the timer ticks.
    EXPECT_EQ(Scene().GetRotationAngle(), 0.0);
    for (int tick = 0; tick < 30; ++tick) {
        View->SendMessage(WM_TIMER, TWavelet3DView::kAnimationTimer, 0);
    }
    EXPECT_DOUBLE_EQ(View->GetRotationAngle(), 30.0);
    EXPECT_DOUBLE_EQ(Scene().GetRotationAngle(), 30.0);
    EXPECT_EQ(Scene().GetRotationAxis(), Vec(0.0, 1.0, 0.0));
    const QImage turned = Shown("wavelet-view-turned.png");
    EXPECT_NE(turned, still);
    // The turned box still has its silent surface where the scene says.
    EXPECT_TRUE(ogltest::Near(ogltest::At(turned, WindowPoint(1, Vec(0.5625, 0.005, 0.55)).x(),
                                          WindowPoint(1, Vec(0.5625, 0.005, 0.55)).y()),
                              kLightGreen, 6));

    View->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(View->IsAnimating());
    View->SendMessage(WM_TIMER, TWavelet3DView::kAnimationTimer, 0);
    EXPECT_DOUBLE_EQ(View->GetRotationAngle(), 30.0);
    // F7 starts it again, the menu's stop ends it.
    View->SendMessage(WM_KEYDOWN, VK_F7, 1);
    EXPECT_TRUE(View->IsAnimating());
    View->DispatchCommand(CM_WAVELETSTOPANIMATION);
    EXPECT_FALSE(View->IsAnimating());
}

TEST_F(WaveletViewTest, TheSliderPassesEveryKeyButItsOwnToTheView) {
    Open();
    OWL::TPopupMenuRecorder menus;
    TWaveletSlider& slider = *View->GetSlider();
    slider.SendMessage(WM_KEYDOWN, VK_F7, 1);
    EXPECT_TRUE(View->IsAnimating());
    slider.SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(View->IsAnimating());
    slider.SendMessage(WM_KEYDOWN, VK_APPS, 1);
    ASSERT_EQ(menus.Count(), 1u);
    const OWL::TPopupMenuRequest popup = menus.Menus()[0];
    OWL::TPoint origin(0, 0);
    View->ClientToScreen(origin);
    EXPECT_EQ(popup.ScreenPoint, origin);
    EXPECT_EQ(popup.Owner, View->GetHandle());
    EXPECT_TRUE(popup.Flags & TPM_RIGHTBUTTON);
    ASSERT_EQ(popup.Items.size(), 5u);
    EXPECT_EQ(popup.Items[0].Text, "Wavelet &Types");
    EXPECT_EQ(popup.Items[1].Id, CM_WAVELETSCALES);
    EXPECT_EQ(popup.Items[2].Id, CM_WAVELETVERTICALSCALE);
    EXPECT_EQ(popup.Items[3].Text, "A&nimate\tF7");
    EXPECT_EQ(popup.Items[4].Text, "S&top Animation\tEsc");
    // From the keyboard too.
    PressOnSlider(Qt::Key_F7);
    EXPECT_TRUE(View->IsAnimating());
    PressOnSlider(Qt::Key_Escape);
    EXPECT_FALSE(View->IsAnimating());
    // The slider's own keys stay with it: no menu, no animation.
    for (const WPARAM key :
         {VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}) {
        slider.SendMessage(WM_KEYDOWN, key, 1);
    }
    EXPECT_EQ(menus.Count(), 1u);
    EXPECT_FALSE(View->IsAnimating());
}

TEST_F(WaveletViewTest, TheSliderSitsInTheBottomStripAndSpansTheSamples) {
    Open();
    const OWL::TRect client = View->GetClientRect();
    const OWL::TRect strip = View->GetSlider()->GetWindowRect();
    OWL::TPoint corner(strip.left, strip.top);
    View->ScreenToClient(corner);
    const int height = client.Height() / 16;
    EXPECT_EQ(corner, OWL::TPoint(0, client.Height() - height));
    EXPECT_EQ(strip.Width(), client.Width());
    EXPECT_EQ(strip.Height(), height);
    int low = -1;
    int high = -1;
    View->GetSlider()->GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, kSamples);
    EXPECT_EQ(View->GetSlider()->GetPosition(), 0);
}

TEST_F(WaveletViewTest, TheViewIsNamedAndMenuedFromItsLibrary) {
    Open();
    EXPECT_STREQ(View->GetViewName(), "Wavelet Transform View");
    OWL::TMenuDescr* menu = View->GetViewMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetGroupCount(OWL::TMenuDescr::ContainerGroup), 1);
    // The types' popup: four wavelets and the five families.
    HMENU options = ::GetSubMenu(menu->GetHandle(), 0);
    HMENU types = ::GetSubMenu(options, 0);
    ASSERT_EQ(::GetMenuItemCount(types), 8);
    EXPECT_EQ(::GetMenuItemID(types, 3), 404u);
    HMENU splines = ::GetSubMenu(types, 7);
    ASSERT_EQ(::GetMenuItemCount(splines), 15);
    EXPECT_EQ(::GetMenuItemID(splines, 14), 441u);
}

} // namespace
