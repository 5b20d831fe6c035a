// The record status dialog: its buttons and the S key become the private
// messages that drive the recording; while it is not enabled (a recording
// linked with T-Scan) only Accept and Cancel act.

#include "app/acquisition/RecordStatusDialog.h"

#include "platform/owl/Controls.h"
#include "platform/owl/Window.h"
#include "platform/win/Resources.h"
#include "tests/app/acquisition/AcquisitionTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

// The main window's stand-in: records the recording's messages.
class MessageSink : public OWL::TWindow {
public:
    MessageSink() : OWL::TWindow(nullptr, "Main") {
        SetModule(&acqtest::TestModule());
        Attr.W = 200;
        Attr.H = 100;
    }
    // Takes the recording's messages out of the normal handling and stores them in the order they
    // arrive. The range test relies on the message numbers lying together, with finish the lowest
    // and resume the highest; a number outside it would go to the base class unseen.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg >= calyra::kMsgFinishRecording && msg <= calyra::kMsgResumeRecording) {
            Messages.push_back(msg);
            Parameters.push_back(wParam);
            return 0;
        }
        return OWL::TWindow::WindowProc(msg, wParam, lParam);
    }
    std::vector<UINT> Messages;
    // Filled together with Messages, so equal indexes belong to the same message. A test that
    // compares both must clear both.
    std::vector<WPARAM> Parameters;
};

// Three passes, so that events posted while earlier ones are handled get their turn as well. The
// tests call it before they check whether the dialog is gone.
void Drain() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

// Gives each test a shown dialog with a main window that records. The member order matters:
// members are destroyed from the last to the first, so the dialog goes before its parent and
// before the block whose text it was given.
class RecordStatusDialogTest : public ::testing::Test {
protected:
    RecordStatusDialogTest() {
        // The parent needs its window before the dialog is created under it.
        Main.Create();
        Block.Set("Opening", "Open as wide as you can, then close.");
        Dialog = std::make_unique<TRecordStatusDialog>(&Main, TRecordStatusDialog::kDialogId, Block.Text);
        Dialog->Create();
        Dialog->ShowWindow(SW_SHOW);
    }

    // Acts like a click: the low word holds the button's id and the high word 0, which is
    // BN_CLICKED. SendMessage returns only when the dialog has handled it, so messages the dialog
    // sends on directly are already recorded.
    void Command(int id) { ::SendMessage(Dialog->GetHandle(), WM_COMMAND, static_cast<WPARAM>(id), 0); }

    MessageSink Main;
    TPresetPromptBlock Block;
    std::unique_ptr<TRecordStatusDialog> Dialog;
};

} // namespace

TEST(PresetPromptBlockTest, KeepsTheFirst80OfThePromptAnd16OfTheName) {
    TPresetPromptBlock block;
    const std::string longPrompt(100, 'p');
    block.Set("ABCDEFGHIJKLMNOPQRST", longPrompt.c_str());
    // Read up to the terminating zero, so this also shows that a text cut at its full length is
    // still terminated. The 20 letters of the name end at P, the 16th.
    EXPECT_EQ(std::string(block.Prompt()), std::string(80, 'p'));
    EXPECT_EQ(std::string(block.Name()), "ABCDEFGHIJKLMNOP");
}

TEST_F(RecordStatusDialogTest, ShowsThePromptAndTheCaptionWithThePresetName) {
    EXPECT_EQ(Dialog->PromptText()->GetText(), "Open as wide as you can, then close.");
    EXPECT_EQ(Dialog->GetWidget()->windowTitle().toStdString(), "Recording - Opening");
    EXPECT_TRUE(Dialog->PauseButton()->IsWindowVisible());
    EXPECT_FALSE(Dialog->ResumeButton()->IsWindowVisible());
    EXPECT_FALSE(Dialog->ResumeButton()->IsWindowEnabled());
    const auto* table = acqtest::TestModule().GetResources().FindAccelerators(TRecordStatusDialog::kAcceleratorId);
    ASSERT_NE(table, nullptr);
    // Two entries for one key, because character accelerators tell upper from lower case.
    ASSERT_EQ(table->size(), 2u);
    EXPECT_EQ((*table)[0].key, 'S');
    EXPECT_EQ((*table)[1].key, 's');
    EXPECT_EQ((*table)[0].command, TRecordStatusDialog::kTogglePauseId);
    acqtest::SaveWidgetPng(*Dialog->GetWidget(), "record_status_dialog.png");
}

TEST_F(RecordStatusDialogTest, STwicePausesAndResumes) {
    Command(TRecordStatusDialog::kTogglePauseId);
    EXPECT_EQ(Main.Messages, (std::vector<UINT>{calyra::kMsgPauseRecording}));
    EXPECT_TRUE(Dialog->IsPaused());
    // The two buttons take turns: exactly one is visible, and Resume is enabled only while it is.
    EXPECT_FALSE(Dialog->PauseButton()->IsWindowVisible());
    EXPECT_TRUE(Dialog->ResumeButton()->IsWindowVisible());
    EXPECT_TRUE(Dialog->ResumeButton()->IsWindowEnabled());
    acqtest::SaveWidgetPng(*Dialog->GetWidget(), "record_status_dialog_paused.png");

    Command(TRecordStatusDialog::kTogglePauseId);
    EXPECT_EQ(Main.Messages, (std::vector<UINT>{calyra::kMsgPauseRecording, calyra::kMsgResumeRecording}));
    EXPECT_FALSE(Dialog->IsPaused());
    EXPECT_TRUE(Dialog->PauseButton()->IsWindowVisible());
    EXPECT_FALSE(Dialog->ResumeButton()->IsWindowVisible());
}

TEST_F(RecordStatusDialogTest, EachButtonSendsItsMessage) {
    struct Case {
        std::vector<int> Commands;
        // Passed to Enable before the commands are sent; false stands for the linked recording.
        bool Enabled;
        std::vector<UINT> Messages;
        bool Open;       // the dialog is still there
        int ReturnValue; // when it closed
    };
    const Case cases[] = {
        {{TRecordStatusDialog::kPauseId, TRecordStatusDialog::kResumeId}, true,
         {calyra::kMsgPauseRecording, calyra::kMsgResumeRecording}, true, 0},
        {{TRecordStatusDialog::kRestartId}, true, {calyra::kMsgRestartRecording}, true, 0},
        {{TRecordStatusDialog::kAcceptId}, true, {calyra::kMsgFinishRecording}, false, IDOK},
        {{IDCANCEL}, true, {calyra::kMsgAbandonRecording}, false, IDCANCEL},
        // Linked with T-Scan: S, Pause, Resume and Restart do nothing.
        {{TRecordStatusDialog::kTogglePauseId, TRecordStatusDialog::kPauseId, TRecordStatusDialog::kResumeId,
          TRecordStatusDialog::kRestartId},
         false, {}, true, 0},
        {{TRecordStatusDialog::kPauseId, TRecordStatusDialog::kAcceptId}, false, {calyra::kMsgFinishRecording}, false, IDOK},
        {{IDCANCEL}, false, {calyra::kMsgAbandonRecording}, false, IDCANCEL},
    };
    for (const Case& c : cases) {
        // Cleared before the old dialog is replaced. The assignment below destroys that dialog, so
        // a message sent on its way out would land in this case's list and fail the comparison.
        Main.Messages.clear();
        Dialog = std::make_unique<TRecordStatusDialog>(&Main, TRecordStatusDialog::kDialogId, Block.Text);
        Dialog->Create();
        Dialog->Enable(c.Enabled);
        for (int id : c.Commands) {
            Command(id);
        }
        Drain();
        // The whole list is compared, so a message too many fails as surely as a missing one. For
        // the linked case with four commands the list must be empty.
        EXPECT_EQ(Main.Messages, c.Messages) << c.Commands.front() << " enabled " << c.Enabled;
        EXPECT_EQ(Dialog->IsWindow(), c.Open) << c.Commands.front();
        // The return value means something only after closing; the cases that stay open carry 0
        // merely to fill the field.
        if (!c.Open) {
            EXPECT_EQ(Dialog->GetReturnValue(), c.ReturnValue);
        }
    }
}

TEST_F(RecordStatusDialogTest, ClosingTheStripAbandonsOnce) {
    ::SendMessage(Dialog->GetHandle(), WM_CLOSE, 0, 0);
    Drain();
    // Exactly one entry: closing the window must not report the abandoning a second time.
    EXPECT_EQ(Main.Messages, (std::vector<UINT>{calyra::kMsgAbandonRecording}));
    EXPECT_FALSE(Dialog->IsWindow());
}

TEST_F(RecordStatusDialogTest, TheRecordingClosingItSendsNothing) {
    // Closes from the recording's side, without a button. A message here would tell the recording
    // to abandon what it is already ending.
    Dialog->CloseWindow(IDCANCEL);
    Drain();
    EXPECT_TRUE(Main.Messages.empty());
    EXPECT_EQ(Dialog->GetReturnValue(), IDCANCEL);
}

// A recording that holds data is not dropped by one key: Cancel, Esc and
// closing the strip ask the application (0x8004 with the ask flag) and the
// strip stays; an empty recording is dropped at once.
TEST_F(RecordStatusDialogTest, ARecordingWithDataIsAskedAboutBeforeItIsDropped) {
    struct Case {
        const char* Way;
        bool HoldsData;
        // The wParam is what separates the outcomes: the message is the same in all four cases,
        // with the ask flag while there is data and 0 without.
        WPARAM Parameter;
        bool Open;
    };
    const Case cases[] = {
        {"cancel", true, calyra::kAbandonAskFirst, true},
        {"close", true, calyra::kAbandonAskFirst, true},
        {"cancel", false, 0, false},
        {"close", false, 0, false},
    };
    for (const Case& c : cases) {
        Main.Messages.clear();
        Main.Parameters.clear();
        Dialog = std::make_unique<TRecordStatusDialog>(&Main, TRecordStatusDialog::kDialogId, Block.Text);
        Dialog->Create();
        // The dialog asks this function when it is to be dropped, so it has to be in place before
        // the command or WM_CLOSE is sent.
        Dialog->SetHoldsData([&c] { return c.HoldsData; });
        if (std::string(c.Way) == "cancel") {
            Command(IDCANCEL);
        } else {
            ::SendMessage(Dialog->GetHandle(), WM_CLOSE, 0, 0);
        }
        Drain();
        EXPECT_EQ(Main.Messages, (std::vector<UINT>{calyra::kMsgAbandonRecording})) << c.Way << " " << c.HoldsData;
        EXPECT_EQ(Main.Parameters, (std::vector<WPARAM>{c.Parameter})) << c.Way << " " << c.HoldsData;
        // With data the strip stays open, since the answer is still to come; without data it is
        // gone after the one message.
        EXPECT_EQ(Dialog->IsWindow(), c.Open) << c.Way << " " << c.HoldsData;
    }
}

TEST_F(RecordStatusDialogTest, DiscardDropsWithoutAskingAndCloses) {
    Dialog->SetHoldsData([] { return true; });
    Dialog->Discard();
    Drain();
    EXPECT_EQ(Main.Messages, (std::vector<UINT>{calyra::kMsgAbandonRecording}));
    // 0 although the recording holds data: Discard goes past the question that Cancel would have
    // raised with the ask flag.
    EXPECT_EQ(Main.Parameters, (std::vector<WPARAM>{0}));
    EXPECT_FALSE(Dialog->IsWindow());
    EXPECT_EQ(Dialog->GetReturnValue(), IDCANCEL);
}

// Alt with a letter of a shown button is the strip's; others (F for the
// File menu) belong to the main window's menu. Resume is hidden until the
// recording pauses.
TEST_F(RecordStatusDialogTest, KnowsItsOwnMnemonics) {
    // The lower-case a is there to show that case makes no difference.
    for (const UINT key : {'A', 'P', 'R', 'C', 'a'}) {
        EXPECT_TRUE(Dialog->HasMnemonic(key)) << static_cast<char>(key);
    }
    for (const UINT key : {'F', 'M', 'W', 'H', 'S'}) {
        EXPECT_FALSE(Dialog->HasMnemonic(key)) << static_cast<char>(key);
    }
    Command(TRecordStatusDialog::kPauseId);
    // Pausing swaps the buttons, and the mnemonics follow: S for Resume is now known, and P for
    // the hidden Pause no longer is.
    EXPECT_TRUE(Dialog->HasMnemonic('S'));
    EXPECT_FALSE(Dialog->HasMnemonic('P'));
}
