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
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg >= calyra::kMsgFinishRecording && msg <= calyra::kMsgResumeRecording) {
            Messages.push_back(msg);
            return 0;
        }
        return OWL::TWindow::WindowProc(msg, wParam, lParam);
    }
    std::vector<UINT> Messages;
};

void Drain() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

class RecordStatusDialogTest : public ::testing::Test {
protected:
    RecordStatusDialogTest() {
        Main.Create();
        Block.Set("Opening", "Open as wide as you can, then close.");
        Dialog = std::make_unique<TRecordStatusDialog>(&Main, TRecordStatusDialog::kDialogId, Block.Text);
        Dialog->Create();
        Dialog->ShowWindow(SW_SHOW);
    }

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
        Main.Messages.clear();
        Dialog = std::make_unique<TRecordStatusDialog>(&Main, TRecordStatusDialog::kDialogId, Block.Text);
        Dialog->Create();
        Dialog->Enable(c.Enabled);
        for (int id : c.Commands) {
            Command(id);
        }
        Drain();
        EXPECT_EQ(Main.Messages, c.Messages) << c.Commands.front() << " enabled " << c.Enabled;
        EXPECT_EQ(Dialog->IsWindow(), c.Open) << c.Commands.front();
        if (!c.Open) {
            EXPECT_EQ(Dialog->GetReturnValue(), c.ReturnValue);
        }
    }
}

TEST_F(RecordStatusDialogTest, ClosingTheStripAbandonsOnce) {
    ::SendMessage(Dialog->GetHandle(), WM_CLOSE, 0, 0);
    Drain();
    EXPECT_EQ(Main.Messages, (std::vector<UINT>{calyra::kMsgAbandonRecording}));
    EXPECT_FALSE(Dialog->IsWindow());
}

TEST_F(RecordStatusDialogTest, TheRecordingClosingItSendsNothing) {
    Dialog->CloseWindow(IDCANCEL);
    Drain();
    EXPECT_TRUE(Main.Messages.empty());
    EXPECT_EQ(Dialog->GetReturnValue(), IDCANCEL);
}
