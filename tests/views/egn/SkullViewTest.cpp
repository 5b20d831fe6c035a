// The skull view: its set-up, the time slider exchanging samples with the
// recording's views, keyboard zoom and Esc, the camera steps and the angle
// dialog with its validator, the model and drawing commands, its menu and
// copying; and its picture.

#include "tests/platform/ogl/OglTestSupport.h"
#include "tests/views/egn/EgnTestSupport.h"
#include "tests/views/egn/SkullTestSupport.h"

#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/FileDialog.h"
#include "platform/owl/Menu.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Resources.h"
#include "views/egn/EGNViewModule.h"
#include "views/egn/SkullDocument.h"
#include "views/egn/SkullView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

using namespace clyegnvw;

namespace {

// With the slider's range of 100, one slider step is 10000 / 100 = 100 samples.
constexpr unsigned kSamples = 10000;

// A view of the recording that notes the samples other views announce.
class SampleListener : public OWL::TWindowView {
public:
    explicit SampleListener(OWL::TDocument& doc) : OWL::TWindowView(doc, nullptr) {}
    static const OWL::TResponseTable<SampleListener> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    // Keeps the samples in order of arrival, so a test can check both the last one and that no
    // further one came.
    bool VnSyncSample(LPARAM sample) {
        Samples.push_back(static_cast<unsigned>(sample));
        return true;
    }
    std::vector<unsigned> Samples;
};

// The base table comes first in the chain, so the view keeps its inherited responses besides the
// sample notification.
const OWL::TResponseTable<SampleListener> SampleListener::ResponseTable{
    {&OWL::TWindowView::ResponseTable},
    {OWL::OnViewNotify(vnSyncSample, &SampleListener::VnSyncSample)}};

class SkullViewTest : public ::testing::Test {
protected:
    // Qt needs its application object before a window or image is used, so it is made once ahead
    // of the first test.
    static void SetUpTestSuite() { docviewtest::EnsureQtApp(); }

    void SetUp() override {
        // A failed assertion here skips the test's body, but TearDown still runs; resetting
        // pointers that are still null does nothing.
        ASSERT_TRUE(ogl::RenderingAvailable());
        Trace.AttachData(egntest::MakeJawRecording(true, false, kSamples, 30000, 1000).release());
        // The listener sits on the recording while the view sits on the skull document, so a
        // sample it notes has passed from one document to the other.
        Listener = new SampleListener(Trace);
        Doc = std::make_unique<T3D_Skull_Document>(&Trace);
        View = std::make_unique<T3D_Skull_View>(*Doc, nullptr);
        // The size is set before Create, because the slider's expected height and the pixel areas
        // counted in the pictures assume a view of 400 by 400.
        View->Attr.W = 400;
        View->Attr.H = 400;
        ASSERT_TRUE(View->Create());
        ASSERT_TRUE(View->HasRenderingContext());
    }
    void TearDown() override {
        // The view goes before the document it was built on. Trace and Models are members declared
        // ahead of both, so the recording and the model resources outlive them.
        View.reset();
        Doc.reset();
    }

    // SendMessage returns after the handler has run, so a test can check the result on the next
    // line.
    void Command(UINT id) { View->SendMessage(WM_COMMAND, id, 0); }

    // Forces a paint before reading the back buffer, so the image shows the state left by the
    // latest command. The conversion gives pixel comparisons a fixed format and a picture that
    // later paints don't change.
    QImage Shown(const char* name = nullptr) {
        View->Invalidate(false);
        View->UpdateWindow();
        QImage image = View->GetBackBuffer()->convertToFormat(QImage::Format_RGB32);
        if (name) {
            egntest::SavePng(image, name);
        }
        return image;
    }

    // Runs the angle dialog of `command`, typing `text` and pressing OK;
    // then Cancel when OK did not close it. Returns what the edit showed.
    std::string AnswerAngleDialog(UINT command, const char* text, std::string* caption = nullptr) {
        // The driver runs inside Command, while the dialog is open. It reads the edit before
        // typing, so the result is the angle the dialog opened with and not the one entered.
        std::string shown;
        OWL::TDialogDriver previous = OWL::SetDialogDriver([&](OWL::TDialog& d) {
            auto& dialog = dynamic_cast<TDegreeDialog&>(d);
            shown = dialog.GetEdit()->GetText();
            if (caption) {
                *caption = d.GetCaption();
            }
            dialog.GetEdit()->SetText(text);
            dynamic_cast<OWL::TButton*>(d.GetDlgItemWindow(IDOK))->Click();
            // A refused value leaves the window open after OK. Cancel then ends the dialog without
            // applying the text.
            if (d.IsWindow()) {
                dynamic_cast<OWL::TButton*>(d.GetDlgItemWindow(IDCANCEL))->Click();
            }
        });
        Command(command);
        // The driver captures locals of this call by reference, so it has to be taken out before
        // they go out of scope.
        OWL::SetDialogDriver(previous);
        return shown;
    }

    // Declared first, so that the fixture models are installed before SetUp creates the skull
    // document.
    skulltest::ModelScope Models;
    TDataDocument Trace;
    SampleListener* Listener = nullptr; // owned by the trace document
    std::unique_ptr<T3D_Skull_Document> Doc;
    std::unique_ptr<T3D_Skull_View> View;
};

TEST_F(SkullViewTest, SetUpGivesTheSceneItsDocumentTheSliderItsRangeAndTheCamera) {
    EXPECT_EQ(View->GetSkullScene().Document, Doc.get());
    EXPECT_EQ(View->GetScene(), &View->GetSkullScene());
    EXPECT_EQ(&View->GetSkullDocument(), Doc.get());
    EXPECT_EQ(View->GetSliderRange(), 100);
    int low = -1;
    int high = -1;
    View->GetSlider()->GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 100);
    // These starting values are what other tests count from: tilt -10 becomes 0 after one step up,
    // and pan 0 becomes -10 after one step left.
    EXPECT_EQ(View->GetSliderPosition(), 0);
    EXPECT_EQ(View->GetDistance(), 4.0f);
    EXPECT_EQ(View->GetPan(), 0.0f);
    EXPECT_EQ(View->GetTilt(), -10.0f);
    EXPECT_STREQ(View->GetViewName(), "3D Skull Animation");
    // The slider runs along the bottom twentieth of the view.
    const OWL::TRect slider = View->GetSlider()->GetWindowRect();
    const OWL::TRect view = View->GetWindowRect();
    EXPECT_EQ(slider.Width(), view.Width());
    EXPECT_EQ(slider.Height(), 400 / 20);
    EXPECT_EQ(slider.bottom, view.bottom);
}

TEST_F(SkullViewTest, TheSliderAnnouncesItsSampleToTheRecordingsViewsAndTakesTheirsSilently) {
    // The slider starts at 0, so 50 is a real change and is announced as 50 * 100 = 5000.
    View->SliderMoved(50);
    ASSERT_EQ(Listener->Samples, std::vector<unsigned>{5000});
    View->SliderMoved(50); // the same position: nothing
    EXPECT_EQ(Listener->Samples.size(), 1u);
    // A sample from elsewhere moves the slider without an answer.
    Doc->NotifyViews(vnSyncSample, 2500);
    // 2500 / 100 gives position 25. The listener's count has to stay at 1, since answering a
    // received sample would let two views notify each other without end.
    EXPECT_EQ(View->GetSlider()->GetPosition(), 25);
    EXPECT_EQ(View->GetSliderPosition(), 25);
    EXPECT_EQ(Listener->Samples.size(), 1u);
    // The user's own move of the slider reaches the view as a notification.
    View->GetSlider()->SetPosition(70);
    View->EvSliderNotify();
    EXPECT_EQ(Listener->Samples.back(), 7000u);
    // Dragging the thumb.
    View->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 80),
                      reinterpret_cast<LPARAM>(View->GetSlider()->GetHandle()));
    // The message carries SB_THUMBTRACK in its low word and the position 80 in its high word, with
    // the slider's handle naming the control that scrolled. 80 * 100 gives sample 8000.
    EXPECT_EQ(Listener->Samples.back(), 8000u);
    EXPECT_EQ(View->GetSliderPosition(), 80);
}

TEST_F(SkullViewTest, KeysZoomWithinTheirLimitsAndEscAsksTheAnimationToStop) {
    TSkullScene& scene = View->GetSkullScene();
    // A slanted direction, so that a zoom which changed just one coordinate would turn the line of
    // sight and fail the dot product check below.
    const Vec direction = Vec(0.3, 0.4, 1.0).Normalize();
    // A step is 0.1, so 1.15 would become 1.05; the result is held at the nearest distance, 1.1.
    scene.SetEyePoint(scene.GetLookAt() + direction * 1.15);
    View->EvKeyDown('I', 1, 0);
    EXPECT_NEAR(View->GetEyeDistance(), 1.1, 1e-12);
    View->EvKeyDown(38, 1, 0); // Up: stays at the nearest distance
    EXPECT_NEAR(View->GetEyeDistance(), 1.1, 1e-12);
    // The dot product of two unit vectors is 1 just when they point the same way, so zooming moved
    // the eye along its line and did not turn it.
    const Vec after = (scene.GetEyePoint() - scene.GetLookAt()).Normalize();
    EXPECT_NEAR(after.Dot(direction), 1.0, 1e-12);

    // The far limit in the same manner: 7.95 + 0.1 = 8.05 is held at 8.0. The last key then steps
    // back in to 7.9, which shows that the limit doesn't block the way back.
    scene.SetEyePoint(scene.GetLookAt() + direction * 7.95);
    View->EvKeyDown(111, 1, 0); // numeric keypad divide
    EXPECT_NEAR(View->GetEyeDistance(), 8.0, 1e-12);
    View->EvKeyDown('O', 1, 0);
    EXPECT_NEAR(View->GetEyeDistance(), 8.0, 1e-12);
    View->EvKeyDown(105, 1, 0); // numeric keypad 9
    EXPECT_NEAR(View->GetEyeDistance(), 7.9, 1e-12);

    // Checked before Esc is sent, so none of the zoom keys above has set the flag.
    EXPECT_FALSE(Doc->StopRequested);
    // Esc reaches the view through the slider as well.
    View->GetSlider()->SendMessage(WM_KEYDOWN, 27, 0);
    EXPECT_TRUE(Doc->StopRequested);
}

TEST_F(SkullViewTest, CameraStepsWrapAroundHalfATurn) {
    // A sum beyond the range is brought back by a full turn: -180 - 10 = -190 becomes 170, and 190
    // becomes -170. Sums of exactly 180 or -180 stay as they are, so both ends are valid results.
    const struct {
        float angle;
        float step;
        float result;
    } cases[] = {{-180, -10, 170}, {180, 10, -170}, {170, 10, 180}, {-170, -10, -180}, {0, 10, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(T3D_Skull_View::StepAngle(c.angle, c.step), c.result) << c.angle << " " << c.step;
    }
    Command(CM_SKULL_TILTUP);
    EXPECT_EQ(View->GetTilt(), 0.0f);
    Command(CM_SKULL_PANLEFT);
    EXPECT_EQ(View->GetPan(), -10.0f);
    // The dialog puts the camera right on the limit, so the next step has to wrap through the
    // command itself and not just through StepAngle.
    AnswerAngleDialog(CM_SKULL_TILT, "-180");
    Command(CM_SKULL_TILTDOWN);
    EXPECT_EQ(View->GetTilt(), 170.0f);
    AnswerAngleDialog(CM_SKULL_PAN, "180");
    Command(CM_SKULL_PANRIGHT);
    EXPECT_EQ(View->GetPan(), -170.0f);
}

TEST_F(SkullViewTest, TheAngleDialogShowsTheAngleAndRefusesWhatIsOutOfRange) {
    std::string caption;
    // The text returned is the starting tilt, -10; the 45 typed shows in GetTilt afterwards.
    EXPECT_EQ(AnswerAngleDialog(CM_SKULL_TILT, "45", &caption), "-10");
    EXPECT_EQ(caption, "Enter Camera Tilt Angle");
    EXPECT_EQ(View->GetTilt(), 45.0f);
    // Tilted up, the eye is above the look-at point.
    TSkullScene& scene = View->GetSkullScene();
    EXPECT_GT(scene.GetEyePoint().y, scene.GetLookAt().y);

    // Records message boxes during the refusals, so their number can be checked.
    win::MessageBoxRecorder boxes;
    // One value above 180, one just below -180 and one that is no number. Each is refused and then
    // cancelled, so the tilt stays at 45.
    for (const char* bad : {"200", "-181", "abc"}) {
        AnswerAngleDialog(CM_SKULL_TILT, bad);
        EXPECT_EQ(View->GetTilt(), 45.0f) << bad;
    }
    EXPECT_EQ(boxes.Count(), 3u); // the validator said why each time
    EXPECT_EQ(AnswerAngleDialog(CM_SKULL_PAN, "-90", &caption), "0");
    EXPECT_EQ(caption, "Enter Camera Pan Angle");
    EXPECT_EQ(View->GetPan(), -90.0f);
}

TEST_F(SkullViewTest, ModelAndDrawingCommandsReloadAndRedraw) {
    TSkullScene& scene = View->GetSkullScene();
    // Both fixtures span 160 from y -60 to 100, so the scale can't tell them apart. The hinge axis
    // does: x is 40 for the simple model and 50 for the detailed one.
    const float detailedScale = scene.GetModelScale();
    Command(CM_SKULL_SIMPLE);
    EXPECT_FALSE(Doc->ComplexModel);
    EXPECT_EQ(Doc->HingeAxis.x, skulltest::kSimpleHingeAxis.x);
    EXPECT_EQ(scene.GetModelScale(), detailedScale); // same extent in the fixtures
    Command(CM_SKULL_COMPLEX);
    EXPECT_TRUE(Doc->ComplexModel);
    EXPECT_EQ(Doc->HingeAxis.x, skulltest::kDetailedHingeAxis.x);

    // Filled, then lines: the middle of the skull's face empties.
    const QImage filled = Shown("skull-view-fixture-filled.png");
    const OWL::TColor bg = GetBackgroundColor();
    const std::uint32_t background = ogltest::Rgb(bg.Red(), bg.Green(), bg.Blue());
    // Counts pixels near the background colour, so a higher number means an emptier area. The
    // filled picture is the measure for the two that follow.
    const int filledCount = ogltest::Count(filled, background, 150, 100, 250, 160, 4);
    Command(CM_SKULL_VECTOR);
    EXPECT_FALSE(Doc->Shaded);
    const QImage lines = Shown("skull-view-fixture-lines.png");
    const int linesCount = ogltest::Count(lines, background, 150, 100, 250, 160, 4);
    EXPECT_GT(linesCount, filledCount + 3000);
    Command(CM_SKULL_SHADED);
    EXPECT_TRUE(Doc->Shaded);
    const QImage again = Shown();
    // An exact match, because going back to shading has to give the same picture and not merely a
    // fuller one.
    EXPECT_EQ(ogltest::Count(again, background, 150, 100, 250, 160, 4), filledCount);
}

TEST_F(SkullViewTest, TheRightButtonOpensTheOptionsAtTheMouse) {
    OWL::TPopupMenuRecorder menus;
    // Queued before the click, because the recorder answers the menu while the button handler is
    // still running.
    menus.QueueChoice(CM_SKULL_SIMPLE);
    View->EvRButtonDown(0, OWL::TPoint(30, 40));
    ASSERT_EQ(menus.Count(), 1u);
    const OWL::TPopupMenuRequest request = menus.Menus()[0];
    // Six commands and two separators. The assertion also guards the reads of items 0 and 7 below.
    ASSERT_EQ(request.Items.size(), 8u);
    EXPECT_EQ(request.Items[0].Text, "Simple");
    EXPECT_EQ(request.Items[7].Id, CM_SKULL_TILT);
    EXPECT_EQ(request.Owner, View->GetHandle());
    // The handler receives client coordinates but the menu opens at a screen position, so the
    // expected point is converted in the same way.
    OWL::TPoint expected(30, 40);
    View->ClientToScreen(expected);
    EXPECT_EQ(request.ScreenPoint, expected);
    docviewtest::ProcessEvents(); // the chosen command arrives as a posted message
    EXPECT_FALSE(Doc->ComplexModel);
}

TEST_F(SkullViewTest, CopyAnswersTheViewProtocol) {
    EXPECT_EQ(View->SendMessage(clydocvw::WM_COPYVIEW, 320, 240), 1);
}

TEST_F(SkullViewTest, SaveAsImageWritesThePictureForPaperUnderTheViewName) {
    const std::filesystem::path path = docviewtest::ScratchFolder("skull-save") / "skull.png";
    std::string shownName;
    OWL::TFileDialogDriver previous = OWL::SetFileDialogDriver([&](OWL::TOpenSaveDialog& dialog) {
        // The suggested name is read before the scratch path replaces it.
        shownName = dialog.GetData().FileName;
        dialog.GetData().SetFileName(path.string().c_str());
        return IDOK;
    });
    Command(clydocvw::CM_SAVEASIMAGE);
    OWL::SetFileDialogDriver(previous);
    EXPECT_EQ(shownName, "3D Skull Animation");
    QImage saved(QString::fromStdString(path.string()));
    // Stops here if no readable file was written, since the pixel checks below need an image.
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.width(), View->GetClientRect().Width());
    // For paper: a white background, the skull drawn in the middle.
    EXPECT_EQ(ogltest::At(saved, 2, 2), ogltest::Rgb(255, 255, 255));
    // The exact shade depends on the lighting, so the check asks merely for something other than
    // white paper.
    const std::uint32_t middle = ogltest::At(saved, saved.width() / 2, saved.height() / 3);
    EXPECT_NE(middle, ogltest::Rgb(255, 255, 255));
}

// Needs the module's resources alone, so it runs without the fixture's window and rendering
// context.
TEST(SkullViewResourcesTest, TheMenuAndItsHintsAreTheLibrarys) {
    win::ResourceModule& r = clyegnvw::Module().GetResources();
    const win::MenuTemplate* menu = r.FindMenu(kSkullViewMenu);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 1u);
    EXPECT_EQ(menu->items[0].text, "&Options");
    std::vector<UINT> ids;
    for (const auto& item : menu->items[0].children) {
        ids.push_back(item.id);
    }
    // The zeros are the separators, so the comparison also fixes how the commands are grouped.
    EXPECT_EQ(ids, (std::vector<UINT>{CM_SKULL_SIMPLE, CM_SKULL_COMPLEX, 0, CM_SKULL_VECTOR,
                                      CM_SKULL_SHADED, 0, CM_SKULL_PAN, CM_SKULL_TILT}));
    const struct {
        UINT id;
        const char* text;
    } strings[] = {
        {551, "Draw using shaded surfaces"},       {552, "Draw using lines"},
        {554, "Position camera to left or right"}, {555, "Tilt camera up or down."},
        {560, "Display a simplified model"},       {561, "Display a more detailed model"},
        {562, "Enter Camera Tilt Angle"},          {563, "Enter Camera Pan Angle"}};
    for (const auto& s : strings) {
        // A missing string becomes "" and fails the comparison with its id shown, and the loop
        // goes on to the remaining strings.
        EXPECT_EQ(r.FindString(s.id).value_or(""), s.text) << s.id;
    }
}

} // namespace
