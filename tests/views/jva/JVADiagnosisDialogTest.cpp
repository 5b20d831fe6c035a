// The doctor's diagnosis dialog: the quality-control advice by code, the
// buttons and texts each mirror state sets up, the texts a pick builds
// (limited joints, mirror images, unclassified, with and without an
// automatic classification), the quality-control check box, the dialog on
// screen, and its printed form rasterised and probed.

#include "views/jva/JVADiagnosisDialog.h"

#include "docview/DisplaySettings.h"
#include "platform/help/Help.h"
#include "platform/owl/Application.h"
#include "platform/owl/CheckBox.h"
#include "platform/owl/Controls.h"
#include "platform/owl/DC.h"
#include "platform/owl/Frame.h"
#include "platform/owl/GdiObjects.h"
#include "platform/owl/Printer.h"
#include "platform/win/MessageBox.h"
#include "tests/docview/core/Canvas.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/PdfPages.h"
#include "tests/views/jva/JVATestSupport.h"
#include "views/jva/JVASummaryDocument.h"
#include "views/jva/JVAViewModule.h"
#include "views/jva/MeanFrequencyView.h"

#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace clyjvavw;

namespace {

// Button ids run in two columns of twelve: 6003 to 6014 on the left and 6015 to 6026 on the right.
// A right button's id is that of the left button in the same row plus 12. Row 0 is unclassified,
// row 1 the mirror image, and row 2 the first row with checks of its own.
constexpr int kLeftUnclassified = 6003;
constexpr int kLeftMirror = 6004;
constexpr int kLeftQuiet = 6005;
constexpr int kRightUnclassified = 6015;
constexpr int kRightMirror = 6016;
constexpr int kRightQuiet = 6017;

// The rows sit on both sides of each limit, so a change from "less than" to "at most" shows up.
// Code 4, for example, accepts a total integral of 90 and objects to 89, while code 5 objects to
// 90 and accepts 91. Items that fail are joined by commas in a fixed order, starting with the
// range of motion, and an empty string means that no check failed.
TEST(DiagnosisAdviceTest, EachCodeChecksItsMeasurements) {
    // Values by index: 0 total integral, 2 integral above the cut-off,
    // 4 peak amplitude, 6 median frequency, 7 onset distance.
    struct Case {
        int code;
        double rom, v0, v2, v4, v6, v7;
        const char* advice;
    };
    const Case cases[] = {
        {1, 36, 25, 3, 2.0, 0, 0, "range of motion, total integral, peak amplitude"},
        {1, 40, 10, 5, 1.5, 0, 0, "integral > 300 Hz"},
        {2, 40, 100, 0, 0, 0, 31, "vibration near maximum opening"}, // 31 / 40 = 0.775
        {2, 40, 100, 0, 0, 0, 32, ""},                               // 0.8 is near enough
        {2, 30, 80, 0, 0, 0, 30, "range of motion, total integral"},
        {2, 0, 100, 0, 0, 0, 31, "range of motion"}, // no measured opening: no share of it
        {3, 38, 20, 6, 1.5, 0, 0, "integral > 300 Hz, peak amplitude"},
        {3, 37, 81, 5, 6.0, 0, 0, "range of motion, total integral, peak amplitude"},
        {3, 38, 50, 5, 3.0, 0, 0, ""},
        {4, 37, 89, 170, 0, 216, 0,
         "range of motion, total integral, integral > 300 Hz, median frequency"},
        {4, 38, 90, 169, 0, 215, 0, ""},
        {5, 37, 90, 170, 0, 215, 0,
         "range of motion, total integral, integral > 300 Hz, median frequency"},
        {5, 38, 91, 171, 0, 216, 0, ""},
        {6, 38, 20, 5, 1.6, 0, 0,
         "range of motion, total integral, integral > 300 Hz, peak amplitude"},
        {6, 37, 19, 4, 1.5, 0, 0, ""},
        {7, 38, 20, 6, 6, 0, 0,
         "range of motion, total integral, integral > 300 Hz, peak amplitude"},
        {7, 40, 50, 5, 5.9, 0, 0, "range of motion"},
        {8, 41, 80, 5.9, 15, 0, 0, "total integral, integral > 300 Hz, peak amplitude"},
        {8, 42, 21, 6, 14, 0, 0, "range of motion"},
        // Early and advanced joint disease have no range-of-motion check.
        {9, 10, 20, 15, 6, 0, 0, "total integral, integral > 300 Hz, peak amplitude"},
        {9, 10, 50, 14, 5, 0, 0, ""},
        {10, 10, 79, 14, 5.9, 0, 0, "total integral, integral > 300 Hz, peak amplitude"},
        {10, 10, 80, 15, 6, 0, 0, ""},
        // Unclassified and mirror image vibration have no checks.
        {14, 10, 0, 0, 0, 0, 0, ""},
        {0, 10, 0, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + ", rom " + std::to_string(c.rom));
        // Zeroing the whole array leaves every measurement that the table does not name at 0, so
        // an expected text depends on the listed values alone.
        double v[JVAValueCount] = {};
        v[JVATotalIntegral] = c.v0;
        v[JVAHighIntegral] = c.v2;
        v[JVAPeakAmplitude] = c.v4;
        v[JVAMedianFrequency] = c.v6;
        v[JVAOnsetDistance] = c.v7;
        EXPECT_EQ(TJVADiagnosisDialog::Advice(c.code, v, c.rom, 300), c.advice);
    }
}

// These are the values of the second code 1 row above, where the integral above the cut-off is the
// one item that fails. Changing the last argument may therefore change nothing but the number in
// the text.
TEST(DiagnosisAdviceTest, TheHighIntegralItemNamesTheSummarysCutOff) {
    double v[JVAValueCount] = {};
    v[JVATotalIntegral] = 10;
    v[JVAHighIntegral] = 5;
    v[JVAPeakAmplitude] = 1.5;
    EXPECT_EQ(TJVADiagnosisDialog::Advice(1, v, 40, 250), "integral > 250 Hz");
    EXPECT_EQ(TJVADiagnosisDialog::Advice(1, v, 40, 400), "integral > 400 Hz");
}

TEST(DiagnosisAdviceTest, ButtonsOfOneRowShareTheirCode) {
    // Listed by row: 14 for unclassified, 0 for the mirror image, then 1 to 10. Row 2, for
    // example, gives code 1 for both 6005 and 6017.
    const int codes[12] = {14, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int row = 0; row < 12; ++row) {
        EXPECT_EQ(TJVADiagnosisDialog::ClassificationCode(6003 + row), codes[row]) << row;
        EXPECT_EQ(TJVADiagnosisDialog::ClassificationCode(6015 + row), codes[row]) << row;
    }
    // 6002 and 6027 are the neighbours just outside the two columns. An id that belongs to no row
    // counts as unclassified, so the fallback is 14 and not 0, which would mean a mirror image.
    for (int other : {6002, 6027, 6031, 9, 0}) {
        EXPECT_EQ(TJVADiagnosisDialog::ClassificationCode(other), 14) << other;
    }
}

// Holds one recording, its summary and one dialog per test. A test first calls Summary, then sets
// flags or the mirror state on the result, then calls Open, because the dialog sets up its buttons
// and texts from the summary at that moment. Afterwards the tests act on the dialog through its
// controls and read the texts back.
class JVADiagnosisDialogTest : public ::testing::Test {
protected:
    void SetUp() override { docviewtest::EnsureQtApp(); }
    // Takes things down in the reverse order of their making: the dialog before the summary it
    // refers to, and the mirror view before the trace whose documents it was built on. The
    // pointers are cleared so that a test can call this between rounds and the framework can call
    // it again at the end.
    void TearDown() override {
        delete frame_; // deletes the dialog with it
        frame_ = nullptr;
        dialog_ = nullptr;
        mirror_.reset();
        trace_.reset();
    }

    // A summary of the mirrored burst with one window marked (the mirror
    // question answered "no mirror image"), its averages known.
    TJVASummaryDocument& Summary() {
        // Replaces the recording before mirror_ is replaced, so a second call within one test
        // needs a TearDown first. Otherwise the old mirror view would outlive the documents it was
        // built on.
        trace_ = std::make_unique<jvatest::JVATrace>(
            jvatest::MakeJVARecording(jvatest::MirroredBurst()));
        TJVASummaryDocument& summary = trace_->Summary();
        // The answering view has to exist before MarkWindow runs, since marking the window is what
        // raises the mirror question.
        mirror_ =
            std::make_unique<jvatest::MirrorAnswerView>(trace_->Trace(), summary, JVAMirrorNone);
        EXPECT_NE(summary.MarkWindow(4096, 512), nullptr);
        return summary;
    }

    // The dialog in a frame of its own, set up.
    TJVADiagnosisDialog& Open(TJVASummaryDocument& summary) {
        // The frame takes the dialog as its client and deletes it, so dialog_ is just a borrowed
        // pointer and must not be deleted separately.
        dialog_ = new TJVADiagnosisDialog(summary);
        frame_ = new OWL::TFrameWindow(nullptr, "Doctor's Diagnosis", dialog_);
        // A starting size much larger than the dialog. Creating the frame is expected to shrink it
        // to fit, which a later test measures.
        frame_->Attr.W = 900;
        frame_->Attr.H = 900;
        EXPECT_TRUE(frame_->Create());
        EXPECT_TRUE(dialog_->IsWindow());
        return *dialog_;
    }

    OWL::TRadioButton& Button(int id) {
        auto* button = dynamic_cast<OWL::TRadioButton*>(dialog_->GetDlgItemWindow(id));
        EXPECT_NE(button, nullptr) << id;
        return *button;
    }
    // Gives the text the static shows, which is not always the text the dialog keeps: with quality
    // control off the static is empty while GetLeftText and GetRightText still return the last
    // text. A missing control is reported and read as an empty string.
    std::string Message(int id) {
        auto* message = dynamic_cast<OWL::TStatic*>(dialog_->GetDlgItemWindow(id));
        EXPECT_NE(message, nullptr) << id;
        return message ? message->GetText() : std::string();
    }
    // A click toggles the box, so it is sent only if the state differs from the wanted one.
    // Clicking, rather than setting the check directly, makes the dialog react as it does to a
    // user.
    void QualityControl(bool on) {
        auto* box = dynamic_cast<OWL::TCheckBox*>(dialog_->GetDlgItemWindow(IDC_QUALITY_CONTROL));
        ASSERT_NE(box, nullptr);
        if ((box->GetCheck() == BST_CHECKED) != on) {
            box->Click();
        }
    }

    // The scopes come first among the members and are therefore destroyed last, after the
    // recording and the views that were used under them.
    docviewtest::AppStringsScope strings_;
    docviewtest::UserRegistryScope registry_;
    win::MessageBoxRecorder boxes_;
    std::unique_ptr<jvatest::JVATrace> trace_;
    std::unique_ptr<jvatest::MirrorAnswerView> mirror_;
    OWL::TFrameWindow* frame_ = nullptr;
    TJVADiagnosisDialog* dialog_ = nullptr;
};

// The side that is a mirror image starts with its mirror button checked and its whole column
// disabled, and its text is the bare title. The other side stays open to any pick and starts
// unclassified. With no mirror image, or an undetermined one, both columns are enabled except for
// their mirror buttons.
TEST_F(JVADiagnosisDialogTest, EachMirrorStateSetsUpTheButtonsAndTexts) {
    struct Case {
        int mirror;
        int leftChecked, rightChecked;
        bool leftColumnEnabled, rightColumnEnabled;
        bool leftMirrorEnabled, rightMirrorEnabled;
        int leftCode, rightCode;
        const char* leftText;
        const char* rightText;
    };
    const Case cases[] = {
        // The left vibration is the mirror image of the right one.
        {JVAMirrorFromRight, kLeftMirror, kRightUnclassified, false, true, false, true, 0, 14,
         "Left Side\n", "Right Side\nUNCLASSIFIED\n"},
        {JVAMirrorFromLeft, kLeftUnclassified, kRightMirror, true, false, true, false, 14, 0,
         "Left Side\nUNCLASSIFIED\n", "Right Side\n"},
        {JVAMirrorNone, kLeftUnclassified, kRightUnclassified, true, true, false, false, 14, 14,
         "Left Side\nUNCLASSIFIED\n", "Right Side\nUNCLASSIFIED\n"},
        {JVAMirrorUndetermined, kLeftUnclassified, kRightUnclassified, true, true, false, false, 14,
         14, "Left Side\nUNCLASSIFIED\n", "Right Side\nUNCLASSIFIED\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mirror state " + std::to_string(c.mirror));
        // Each state needs a new dialog, because buttons are enabled and checked once, at set-up.
        // Changing the summary under an open dialog would leave them as they were.
        TearDown();
        TJVASummaryDocument& summary = Summary();
        summary.SetMirrorVibration(c.mirror);
        TJVADiagnosisDialog& dialog = Open(summary);
        for (int row = 0; row < 12; ++row) {
            const int left = 6003 + row;
            const int right = 6015 + row;
            EXPECT_EQ(Button(left).GetCheck() == BST_CHECKED, left == c.leftChecked) << left;
            EXPECT_EQ(Button(right).GetCheck() == BST_CHECKED, right == c.rightChecked) << right;
            // Row 1, the mirror button, has an expected state of its own: it is disabled in an
            // otherwise enabled column when there is no mirror image to choose.
            const bool leftEnabled = row == 1 ? c.leftMirrorEnabled : c.leftColumnEnabled;
            const bool rightEnabled = row == 1 ? c.rightMirrorEnabled : c.rightColumnEnabled;
            EXPECT_EQ(Button(left).IsWindowEnabled(), leftEnabled) << left;
            EXPECT_EQ(Button(right).IsWindowEnabled(), rightEnabled) << right;
        }
        EXPECT_EQ(dialog.GetLeftCode(), c.leftCode);
        EXPECT_EQ(dialog.GetRightCode(), c.rightCode);
        EXPECT_EQ(Message(IDC_LEFT_QC_MESSAGE), c.leftText);
        EXPECT_EQ(Message(IDC_RIGHT_QC_MESSAGE), c.rightText);
        EXPECT_EQ(dialog.GetTransfer().QualityControl, BST_CHECKED);
        EXPECT_FALSE(dialog.GetDlgItemWindow(IDC_LEFT_CLASSIFICATION_GROUP)->IsWindowVisible());
    }
}

// Advice is given when a pick disagrees with an automatic classification. Without one there is
// nothing to disagree with, so even picks whose checks would fail show no list.
TEST_F(JVADiagnosisDialogTest, APickWithoutAnAutomaticClassificationGivesNoAdvice) {
    TJVASummaryDocument& summary = Summary();
    // The whole test rests on this: a recording that came with a classification could bring advice
    // for some rows.
    ASSERT_EQ(summary.GetLeftClassification(), nullptr);
    Open(summary);
    // Every classification row of both sides: the side's title alone.
    for (int row = 2; row < 12; ++row) {
        Button(6003 + row).Click();
        EXPECT_EQ(Message(IDC_LEFT_QC_MESSAGE), "Left Side\n") << row;
        Button(6015 + row).Click();
        EXPECT_EQ(Message(IDC_RIGHT_QC_MESSAGE), "Right Side\n") << row;
        EXPECT_EQ(dialog_->GetRightCode(), TJVADiagnosisDialog::ClassificationCode(6015 + row));
    }
    // Going back to row 0 after the other rows shows that the word for unclassified returns on a
    // click, and not just at set-up.
    Button(kLeftUnclassified).Click();
    EXPECT_EQ(Message(IDC_LEFT_QC_MESSAGE), "Left Side\nUNCLASSIFIED\n");
    EXPECT_EQ(dialog_->GetLeftCode(), 14);
    // One button per column is checked.
    EXPECT_EQ(Button(kLeftQuiet).GetCheck(), static_cast<UINT>(BST_UNCHECKED));
    // The transfer data already reflects the click at this point. Index 0 stands for row 0, button
    // 6003.
    EXPECT_EQ(dialog_->GetTransfer().Left[0], BST_CHECKED);
}

// A classification holds two candidate codes, each with a probability. A candidate counts as
// confident above 0.5: the table has 0.5 as not confident and 0.55 as confident. The advice
// appears if at least one candidate is confident and no confident candidate equals the pick.
TEST_F(JVADiagnosisDialogTest, AConfidentAutomaticClassificationThatDisagreesBringsTheAdvice) {
    TJVASummaryDocument& summary = Summary();
    // The same left-side measurements that the dialog works from, collected here so that the
    // expected advice can be computed independently of any control.
    double values[JVAValueCount];
    for (short i = 0; i < JVAValueCount; ++i) {
        values[i] = summary.GetMeasurement(JVALeftSide, i);
    }
    // A pick whose checks find something for these measurements.
    int button = 0;
    // The pick is searched for rather than fixed, since which checks fail depends on the
    // measurements of the generated recording. The loop stops at the first row with advice,
    // leaving button and advice as a matching pair.
    std::string advice;
    for (int row = 2; row < 12 && advice.empty(); ++row) {
        button = 6003 + row;
        advice = TJVADiagnosisDialog::Advice(TJVADiagnosisDialog::ClassificationCode(button),
                                             values, summary.GetMaxOpening(),
                                             summary.GetCutoffFrequency());
    }
    ASSERT_FALSE(advice.empty());
    const int code = TJVADiagnosisDialog::ClassificationCode(button);
    // Any code other than the picked one will do: a pick of code 1 gives 2, and every other pick
    // gives 1.
    const int other = code == 1 ? 2 : 1;
    struct Case {
        const char* name;
        TJVAAutoClassification automatic;
        bool advised;
    };
    // The codes are derived from the pick so that "different" stays true whichever row was found.
    // If the pick is code 9, for example, the second row uses 10 as its second candidate. In the
    // first row the second candidate may happen to equal the pick, which does no harm because 0.05
    // is not confident.
    const Case cases[] = {
        {"confident and different", {other, 0.9, other == 1 ? 3 : 4, 0.05}, true},
        {"the second is confident but different too", {other, 0.6, 9 == code ? 10 : 9, 0.55}, true},
        {"not confident", {other, 0.5, code, 0.1}, false},
        {"agrees", {code, 0.9, other, 0.1}, false},
        {"the confident second agrees", {other, 0.6, code, 0.55}, false},
        {"the second agrees but is not confident", {other, 0.9, code, 0.5}, true},
    };
    Open(summary);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The summary takes ownership and the new classification replaces that of the round
        // before. The dialog is already open, so this also requires it to look the classification
        // up at each click and not keep one from set-up.
        summary.SetClassification(JVALeftSide,
                                  std::make_unique<TJVAAutoClassification>(c.automatic));
        // From the second round on the button is already checked, and the click must still build
        // the text again.
        Button(button).Click();
        const std::string expected =
            c.advised ? "Left Side\nCheck the following:\n" + advice : "Left Side\n";
        EXPECT_EQ(Message(IDC_LEFT_QC_MESSAGE), expected);
        // CheckLeft returns the advice in every round, including those that show none. Deciding
        // whether to show it by confidence is therefore a separate step from computing it.
        EXPECT_EQ(dialog_->CheckLeft(button), advice);
    }
}

// Sets the precedence of the texts: a limited joint comes before everything a pick could bring,
// and a mirror state comes before the advice. The flags are given as left, then right.
TEST_F(JVADiagnosisDialogTest, LimitedJointsAndMirrorImagesOverrideTheAdvice) {
    TJVASummaryDocument& summary = Summary();
    summary.SetLimitedFlags(false, true);
    summary.SetMirrorVibration(JVAMirrorFromRight);
    Open(summary);
    EXPECT_EQ(Message(IDC_LEFT_QC_MESSAGE), "Left Side\n");
    // The warning takes the place of the word for unclassified, although the right column still
    // starts on that button.
    EXPECT_EQ(Message(IDC_RIGHT_QC_MESSAGE), "Right Side\n*** LIMITED ***\n");
    Button(kRightQuiet).Click();
    EXPECT_EQ(Message(IDC_RIGHT_QC_MESSAGE), "Right Side\n*** LIMITED ***\n");

    // The mirror state changes after set-up: the right buttons keep their
    // state, and a right pick other than the mirror image asks to check it.
    summary.SetLimitedFlags(false, false);
    summary.SetMirrorVibration(JVAMirrorFromLeft);
    Button(kRightQuiet).Click();
    // Unlike the other texts, this one ends without a line break, and the comparison is exact.
    EXPECT_EQ(Message(IDC_RIGHT_QC_MESSAGE), "Right Side\nCheck for a mirror image vibration.");
    // The mirror button is still enabled from a set-up in which the left side was the mirror
    // image. Picking it agrees with the new state, so the request disappears.
    Button(kRightMirror).Click();
    EXPECT_EQ(Message(IDC_RIGHT_QC_MESSAGE), "Right Side\n");
    EXPECT_EQ(dialog_->GetRightCode(), 0);
}

// Here the warning must come from set-up alone, without a click, and must stay on its own side.
TEST_F(JVADiagnosisDialogTest, ALimitedJointKeepsItsWarningAtSetUp) {
    TJVASummaryDocument& summary = Summary();
    summary.SetLimitedFlags(true, false);
    Open(summary);
    EXPECT_EQ(Message(IDC_LEFT_QC_MESSAGE), "Left Side\n*** LIMITED ***\n");
    EXPECT_EQ(Message(IDC_RIGHT_QC_MESSAGE), "Right Side\nUNCLASSIFIED\n");
}

// The box controls what the statics show and not what the dialog keeps. Picks made while it is off
// have to be remembered, so that turning it on shows the current texts and not those from before.
TEST_F(JVADiagnosisDialogTest, TheQualityControlCheckBoxShowsOrHidesTheTexts) {
    TJVASummaryDocument& summary = Summary();
    Open(summary);
    QualityControl(false);
    EXPECT_EQ(Message(IDC_LEFT_QC_MESSAGE), "");
    EXPECT_EQ(Message(IDC_RIGHT_QC_MESSAGE), "");
    // Picks update the texts but the statics stay empty.
    Button(kLeftQuiet).Click();
    Button(kRightUnclassified).Click();
    EXPECT_EQ(Message(IDC_LEFT_QC_MESSAGE), "");
    // The kept texts have followed the two picks even though nothing was shown.
    EXPECT_EQ(dialog_->GetLeftText(), "Left Side\n");
    EXPECT_EQ(dialog_->GetRightText(), "Right Side\nUNCLASSIFIED\n");
    // Turned on, both sides show their last texts.
    QualityControl(true);
    EXPECT_EQ(Message(IDC_LEFT_QC_MESSAGE), "Left Side\n");
    EXPECT_EQ(Message(IDC_RIGHT_QC_MESSAGE), "Right Side\nUNCLASSIFIED\n");
    // The summary is not changed by the dialog.
    EXPECT_TRUE(summary.QualityControl());
}

TEST_F(JVADiagnosisDialogTest, TheDialogIsAViewOfTheSummaryInAFrameItFits) {
    TJVASummaryDocument& summary = Summary();
    TJVADiagnosisDialog& dialog = Open(summary);
    EXPECT_STREQ(dialog.GetViewName(), "Doctor's Diagnosis");
    EXPECT_STREQ(TJVADiagnosisDialog::StaticName(), "Doctor's Diagnosis");
    EXPECT_EQ(&dialog.GetDocument(), &summary);
    // The frame was sized to the dialog (280 x 213 dialog units).
    const OWL::TRect client = dialog.GetClientRect();
    // The expected size is converted from dialog units at run time, because a unit's size in
    // pixels depends on the dialog's font. The small tolerances allow for rounding and, for the
    // frame, its borders.
    const OWL::TRect box = dialog.MapDialogRect(OWL::TRect(0, 0, 280, 213));
    EXPECT_NEAR(client.Width(), box.Width(), 2);
    EXPECT_NEAR(client.Height(), box.Height(), 2);
    EXPECT_NEAR(frame_->GetWindowRect().Width(), client.Width(), 8);
    // The height gets more room than the width, up to three caption heights, since the frame adds
    // its title bar as well as borders.
    EXPECT_LT(frame_->GetWindowRect().Height(),
              box.Height() + 3 * ::GetSystemMetrics(SM_CYCAPTION));
    // Its windows are the view's.
    bool answer = false;
    // The return value says that the notification was handled, and the actual reply comes back in
    // answer. A control inside the dialog belongs to the view, but the frame around it does not.
    ASSERT_TRUE(dialog.DispatchViewNotify(
        OWL::vnIsWindow, reinterpret_cast<LPARAM>(Button(kLeftQuiet).GetHandle()), answer));
    EXPECT_TRUE(answer);
    ASSERT_TRUE(dialog.DispatchViewNotify(OWL::vnIsWindow,
                                          reinterpret_cast<LPARAM>(frame_->GetHandle()), answer));
    EXPECT_FALSE(answer);

    // Help shows the dialog's topic.
    {
        // The recorder collects the help request for inspection and lives just for this block.
        HelpRecorder help;
        dynamic_cast<OWL::TButton*>(dialog.GetDlgItemWindow(IDC_DIAGNOSIS_HELP))->Click();
        const auto requests = help.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].Command, HH_HELP_CONTEXT);
        EXPECT_EQ(requests[0].Data, 6002u);
        EXPECT_EQ(requests[0].File, WinHelpPath());
    }

    // On screen: picks checked, the quality-control message shown.
    Button(kLeftQuiet).Click();
    // Row 7 of the right column: 6015 + 7 = 6022, which is code 6.
    Button(6022).Click();
    // Pending events are handled first so that the grabbed picture shows the state after both
    // clicks.
    docviewtest::ProcessEvents();
    const QImage screen = dialog.GetWidget()->grab().toImage();
    jvatest::SavePng(screen, "diagnosis-dialog.png");
    // The loops below use client coordinates as pixel positions in the picture, which is right
    // only if the two have the same width.
    ASSERT_EQ(screen.width(), client.Width());
    // The quality-control message area holds dark text.
    const OWL::TRect messages = dialog.MapDialogRect(OWL::TRect(10, 165, 272, 197));
    int dark = 0;
    for (int y = messages.top; y < messages.bottom; ++y) {
        for (int x = messages.left; x < messages.right; ++x) {
            dark += qGray(screen.pixel(x, y)) < 80;
        }
    }
    EXPECT_GT(dark, 50);
}

// Works out where the form should put its rows and columns, maps those places onto the rasterised
// page and counts dark pixels there. Exact pictures are not compared, so small differences in
// glyph shapes do not matter.
TEST_F(JVADiagnosisDialogTest, ThePrintoutIsTheBlankClassificationForm) {
    TJVASummaryDocument& summary = Summary();
    TJVADiagnosisDialog& dialog = Open(summary);
    const std::filesystem::path pdf = jvatest::OutputFolder() / "diagnosis-print.pdf";
    OWL::TPrinter printer;
    printer.SetOutputFile(pdf.string());
    printer.SetPage(210.0, 297.0, 100);
    OWL::TWindowPrintout printout("Doctor's Diagnosis", &dialog);
    ASSERT_TRUE(printer.Print(frame_, printout));
    const auto pages =
        calytest::RasterisePdf(pdf, 100, jvatest::OutputFolder() / "diagnosis-print");
    ASSERT_EQ(pages.size(), 1u);
    const QImage& page = pages[0];

    // Where the form puts things, in the dialog's client units, measured
    // with the form's font.
    const OWL::TRect client = dialog.GetClientRect();
    docviewtest::Canvas canvas(client.Width(), client.Height());
    // This has to be the form's own font, two smaller than the display setting and bold. Every
    // position below is derived from its text extents, so a change to the form's font must be made
    // here too.
    OWL::TFont font(FontName(), std::abs(FontSize()) - 2, 0, 0, 0, FW_BOLD);
    canvas.DC().SelectObject(font);
    const int h = canvas.DC().GetTextExtent("Condition").cy;
    // The distance from one line to the next is the text height plus a third: a height of 15 gives
    // 15 + 5 = 20. Line n of the form then starts at n * c.
    const int c = h + h / 3;
    const int w1 = canvas.DC().GetTextExtent("DISPLACED DISK WITHOUT REDUCTION").cx;
    const int f = canvas.DC().GetTextExtent("------").cx;
    canvas.DC().RestoreFont();
    // The column starts after a margin of one blank and the longest label, but is held back so
    // that three blank widths remain to its right. The right column begins two widths further on,
    // so its own blank still fits. With f = 30, w1 = 300 and a client 600 wide the columns start
    // at 330 and 390.
    int leftColumn = std::min(f + w1, client.right - 3 * f);
    int rightColumn = client.right < leftColumn + 2 * f ? leftColumn + f : leftColumn + 2 * f;

    // The printout maps the client area onto the page, keeping its shape.
    const double scale = std::min(static_cast<double>(page.width()) / client.Width(),
                                  static_cast<double>(page.height()) / client.Height());
    // Counts the dark pixels of a rectangle given in client units. The part that lies beyond the
    // page is skipped, so a rectangle entirely outside it counts as 0.
    auto ink = [&](int x, int y, int w, int hgt) {
        int n = 0;
        const int x0 = static_cast<int>(x * scale);
        const int y0 = static_cast<int>(y * scale);
        const int x1 = static_cast<int>((x + w) * scale);
        const int y1 = static_cast<int>((y + hgt) * scale);
        for (int py = y0; py < y1 && py < page.height(); ++py) {
            for (int px = x0; px < x1 && px < page.width(); ++px) {
                n += qGray(page.pixel(px, py)) < 128;
            }
        }
        return n;
    };
    // "Condition" at the top, the first heading at the left margin.
    EXPECT_GT(ink(30, 0, w1 / 2, h), 10);
    EXPECT_GT(ink(10, 2 * c, w1, h), 10);
    // The blanks of the value rows in both columns; the heading rows have none.
    for (int line : {3, 4, 5, 7, 8, 10, 11, 12, 14, 15}) {
        EXPECT_GT(ink(leftColumn, line * c, f, h), 5) << line;
        EXPECT_GT(ink(rightColumn, line * c, f, h), 5) << line;
    }
    for (int line : {2, 6, 9, 13}) {
        // Just the middle half of the line is examined, from a quarter to three quarters of its
        // height, which is where a row of dashes would leave ink.
        EXPECT_EQ(ink(leftColumn, line * c + h / 4, f, h / 2), 0) << line;
        EXPECT_EQ(ink(rightColumn, line * c + h / 4, f, h / 2), 0) << line;
    }
    // Nothing under the last row.
    EXPECT_EQ(ink(0, 17 * c, client.Width(), c), 0);
    // The ink counts show that something is printed in the right places, and the extracted text
    // shows that it is the right wording.
    const std::string text = calytest::PdfText(pdf);
    for (const char* expected :
         {"Condition", "Right", "NORMAL DISK/CONDYLE RELATION", "Eminence Click",
          "DISPLACED DISK WITHOUT REDUCTION", "with Vibration", "Advanced"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

// The main program opens both views of a summary through their templates,
// each in an MDI child of its own.
TEST(JVADiagnosisTemplatesTest, TheSummaryViewsOpenThroughTheirTemplates) {
    docviewtest::EnsureQtApp();
    docviewtest::AppStringsScope strings;
    docviewtest::UserRegistryScope registry;
    win::MessageBoxRecorder boxes;
    // The templates are declared outside the inner block, so they outlive the application and
    // document manager to which they are attached.
    OWL::TDocTemplateT<TJVASummaryDocument, TJVADiagnosisDialog> diagnosis(
        "JVA Diagnosis", "DIAGNO", nullptr, "INT", OWL::dtHidden);
    OWL::TDocTemplateT<TJVASummaryDocument, TMeanFrequencyView> means(
        "Mean Frequencies", "FFTAVE", nullptr, "INT", OWL::dtHidden);
    {
        OWL::TApplication app("Calyra");
        auto* frame = new OWL::TMDIFrame("Calyra", 0);
        frame->Attr.W = 1400;
        frame->Attr.H = 1000;
        app.SetMainWindow(frame);
        app.SetDocManager(new OWL::TDocManager(2, &app));
        app.GetDocManager()->AttachTemplate(diagnosis);
        app.GetDocManager()->AttachTemplate(means);
        ASSERT_TRUE(frame->Create());

        auto* trace = new TDataDocument(nullptr);
        // AttachData takes a raw pointer, so the recording is released from its smart pointer and
        // belongs to the document from here on.
        trace->AttachData(jvatest::MakeJVARecording(jvatest::MirroredBurst()).release());
        auto* summary = new TJVASummaryDocument(trace);
        // Deleted with the trace document.
        new jvatest::MirrorAnswerView(*trace, *summary, JVAMirrorNone);
        // The mean frequencies and the dialog both need a marked window, and the mirror view
        // created just before must be there to answer when it is marked.
        ASSERT_NE(summary->MarkWindow(4096, 512), nullptr);

        // The template is named explicitly because both templates serve the same document type and
        // differ only in the view they create. The cast also fails if the wrong kind of view comes
        // back.
        auto* dialog = dynamic_cast<TJVADiagnosisDialog*>(
            app.GetDocManager()->CreateView(*summary, &diagnosis));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->IsWindow());
        // The dialog must sit directly in an MDI child, which then takes on the dialog's size just
        // as the plain frame does in the fixture tests.
        ASSERT_NE(dynamic_cast<OWL::TMDIChild*>(dialog->GetParentO()), nullptr);
        // The child fits the dialog, at the client's top left.
        const OWL::TRect box = dialog->MapDialogRect(OWL::TRect(0, 0, 280, 213));
        EXPECT_NEAR(dialog->GetClientRect().Width(), box.Width(), 8);
        EXPECT_NEAR(dialog->GetParentO()->GetWindowRect().Width(), box.Width(), 8);
        auto* unclassified = dynamic_cast<OWL::TRadioButton*>(dialog->GetDlgItemWindow(6003));
        ASSERT_NE(unclassified, nullptr);
        EXPECT_EQ(unclassified->GetCheck(), static_cast<UINT>(BST_CHECKED));

        auto* view =
            dynamic_cast<TMeanFrequencyView*>(app.GetDocManager()->CreateView(*summary, &means));
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->IsWindow());
        EXPECT_EQ(view->GetMeans().Count(), 40);
        docviewtest::ProcessEvents();
        jvatest::SavePng(frame->GetWidget()->grab().toImage(), "diagnosis-and-means-in-frame.png");

        // Iterates over a copy of the manager's list, because deleting a document changes the list
        // itself. The documents go while the application and its manager still exist.
        for (OWL::TDocument* doc :
             std::vector<OWL::TDocument*>(app.GetDocManager()->GetDocList())) {
            doc->SetDirty(false);
            delete doc;
        }
    }
    // Events left over from closing the windows are handled here, while the templates and the
    // string and registry scopes are still alive.
    docviewtest::ProcessEvents();
}

} // namespace
