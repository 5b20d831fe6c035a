// The wait box, the jaw-tracker calibration prompt and the pop-up pick list.

#include "app/shell/MessageDialogs.h"
#include "app/shell/PickList.h"

#include "platform/owl/Menu.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

using namespace OWL;

namespace {

// A top-level window that records the private messages it is sent.
class ParentWindow : public TWindow {
public:
    ParentWindow() : TWindow(nullptr, "Parent", &shelltest::ProgramModule()) {
        Attr.Style = WS_OVERLAPPEDWINDOW;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Messages below WM_APP, such as those from creating and moving the window, stay out of
        // the record, so a test can compare the whole list with what a dialog sent.
        if (msg >= WM_APP) {
            Received.push_back(msg);
        }
        return TWindow::WindowProc(msg, wParam, lParam);
    }
    std::vector<UINT> Received;
};

TEST(MessageDialogTest, ShowsItsTextCentredAndTakesNewTexts) {
    docviewtest::EnsureQtApp();
    ParentWindow parent;
    ASSERT_TRUE(parent.Create());
    // Far larger than the wait box, so that centring leaves a margin on every side.
    parent.MoveWindow(50, 40, 1000, 700);
    TMessageDialog wait(&parent, "Importing patients...");
    ASSERT_TRUE(wait.Create());
    EXPECT_TRUE(wait.IsWindowVisible());
    EXPECT_EQ(wait.Message->GetText(), "Importing patients...");

    const TRect outer = parent.GetWindowRect();
    const TRect box = wait.GetWindowRect();
    // Centred means equal margins on opposite sides: a box 300 wide in this 1000-wide parent would
    // have 350 on each. Up to 8 pixels of difference are allowed.
    EXPECT_NEAR(box.left - outer.left, outer.right - box.right, 8);
    EXPECT_NEAR(box.top - outer.top, outer.bottom - box.bottom, 8);

    // Lets pending layout and painting finish before the picture is taken. The picture is only
    // saved for viewing; nothing compares it.
    QApplication::processEvents();
    wait.GetWidget()->grab().save(
        QString::fromStdString((shelltest::OutputFolder() / "wait-box.png").string()));

    // A later text, however long, is shown whole; the dialog keeps the first.
    const std::string longer = "Converting traces of patient 12 of 240: " + std::string(150, 'x');
    // 190 characters: a prefix of 40 and 150 times x. SetText changes the Message control, not the
    // dialog's own text.
    wait.SetText(longer.c_str());
    EXPECT_EQ(wait.Message->GetText(), longer);
    EXPECT_EQ(wait.GetText(), "Importing patients...");
    wait.Destroy();
    EXPECT_FALSE(wait.IsWindow());
}

TEST(MessageDialogTest, ParentSmallerThanTheDialogTakesItAtItsTopLeftCorner) {
    docviewtest::EnsureQtApp();
    ParentWindow parent;
    ASSERT_TRUE(parent.Create());
    // Centring would put the box outside this parent: one 200 wide would start at 300 + (60 - 200)
    // / 2 = 230, left of the parent's edge at 300.
    parent.MoveWindow(300, 200, 60, 30);
    TMessageDialog wait(&parent, "Please wait");
    ASSERT_TRUE(wait.Create());
    const TRect outer = parent.GetWindowRect();
    const TRect box = wait.GetWindowRect();
    // Within the window frame's margin, which shows once the box is up.
    EXPECT_NEAR(box.left, outer.left, 4);
    EXPECT_NEAR(box.top, outer.top, 4);
    EXPECT_LT(box.left, outer.left + 10);
}

// One answer to the prompt: the flag that picks the wording, the button pressed, the wording
// expected and whether the parent is to be told to zero the jaw tracker.
struct CalibrationCase {
    bool teethTogether;
    int button;
    const char* instruction;
    bool zeroes;
};

class CalibrationPromptTest : public ::testing::TestWithParam<CalibrationCase> {};

TEST_P(CalibrationPromptTest, OkZeroesTheJawTrackerCancelDoesNot) {
    docviewtest::EnsureQtApp();
    const CalibrationCase& c = GetParam();
    ParentWindow parent;
    ASSERT_TRUE(parent.Create());
    TEGNCalibrationDlg prompt(&parent, c.teethTogether);
    std::vector<UINT> seenWhileOpen;
    // Execute hands the open dialog to this driver, which checks the texts and presses the button.
    // The driver captures locals by reference, so the previous one must be put back before the
    // test returns.
    const TDialogDriver previous = SetDialogDriver([&](TDialog& d) {
        // An unchecked cast: it holds because the prompt is the only dialog executed while this
        // driver is set.
        auto& dialog = static_cast<TEGNCalibrationDlg&>(d);
        EXPECT_STREQ(dialog.GetCaption(), "Calibrate EGN (Jaw Tracker)");
        EXPECT_EQ(dialog.Instruction->GetText(), c.instruction);
        // Both teeth-together cases write the same picture file, so the later one replaces the
        // earlier.
        if (c.teethTogether) {
            d.ShowWindow(SW_SHOW);
            QApplication::processEvents();
            d.GetWidget()->grab().save(QString::fromStdString(
                (shelltest::OutputFolder() / "calibration-prompt.png").string()));
        }
        (c.button == IDOK ? dialog.OkButton : dialog.CancelButton)->Click();
        seenWhileOpen = parent.Received;
    });
    EXPECT_EQ(prompt.Execute(), c.button);
    SetDialogDriver(previous);
    // The whole list is compared: OK sends the message exactly once, and Cancel sends no private
    // message at all.
    EXPECT_EQ(parent.Received,
              c.zeroes ? std::vector<UINT>{WM_ZERO_JAW_TRACKER} : std::vector<UINT>{});
}

// The wording follows the teethTogether flag, while zeroing follows the button alone: OK zeroes
// with either wording.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalibrationPromptTest,
    ::testing::Values(CalibrationCase{true, IDOK, "with teeth together.", true},
                      CalibrationCase{false, IDOK, "with teeth at rest.", true},
                      CalibrationCase{true, IDCANCEL, "with teeth together.", false}));

// ---------------------------------------------------------------------------

TEST(PickListTest, TitleIsGreyedAndTheFirstEntryIsOne) {
    docviewtest::EnsureQtApp();
    ParentWindow parent;
    ASSERT_TRUE(parent.Create());
    TPopupMenuRecorder recorder;
    // Queued before Execute, because the recorder answers the menu as it opens. The 2 is an
    // entry's number as AddItem returned it, not a position in the menu.
    recorder.QueueChoice(2);
    TPickList pick(32502, &parent);
    EXPECT_EQ(pick.AddItem("EMG Sweep"), 1);
    EXPECT_EQ(pick.AddItem("Jaw Tracker X-Y"), 2);
    EXPECT_EQ(pick.Execute(), 2);
    ASSERT_EQ(recorder.Count(), 1u);
    const std::vector<TPopupMenuItem> items = recorder.Menus()[0].Items;
    // Title, separator and two entries. The entries sit at positions 2 and 3, yet their numbers
    // start at 1.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].Text, "--Add View--");
    EXPECT_FALSE(items[0].Enabled);
    EXPECT_TRUE(items[1].Separator);
    EXPECT_EQ(items[2].Text, "EMG Sweep");
    EXPECT_EQ(items[2].Id, 1u);
    EXPECT_TRUE(items[2].Enabled);
    EXPECT_TRUE(items[3].Enabled);

    // One choice per list: the menu is gone.
    EXPECT_EQ(pick.Execute(), 0);
    // Still one menu: the second Execute returned 0 without opening another.
    EXPECT_EQ(recorder.Count(), 1u);
}

TEST(PickListTest, DismissingReturnsZeroAndNoTitleStartsWithTheFirstEntry) {
    docviewtest::EnsureQtApp();
    ParentWindow parent;
    ASSERT_TRUE(parent.Create());
    TPopupMenuRecorder recorder;
    // Title id 0 adds neither title nor separator. With no choice queued the menu counts as
    // dismissed, and 0 can say so because entry numbers start at 1.
    TPickList pick(0, &parent);
    pick.AddItem("Recording");
    EXPECT_EQ(pick.Execute(), 0);
    ASSERT_EQ(recorder.Count(), 1u);
    ASSERT_EQ(recorder.Menus()[0].Items.size(), 1u);
    EXPECT_EQ(recorder.Menus()[0].Items[0].Text, "Recording");

    // An empty list offers an empty menu and returns 0.
    TPickList empty(32501, &parent);
    EXPECT_EQ(empty.Execute(), 0);
}

} // namespace
