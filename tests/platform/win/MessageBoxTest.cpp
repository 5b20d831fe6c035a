/*
 * Checks who answers a MessageBox call while a recorder or a program's own handler is in place. A
 * recorder works by its lifetime: while it lives it takes the calls, keeps what they said and
 * returns a button, and at the end of its scope the handler before it is back. Scopes therefore
 * decide which recorder or handler sees a box.
 */
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

TEST(MessageBoxTest, RecorderKeepsTextCaptionAndType) {
    win::MessageBoxRecorder recorder;
    EXPECT_EQ(MessageBox(nullptr, "File read error.", "Error", MB_OK | MB_ICONERROR), IDOK);
    ASSERT_EQ(recorder.Count(), 1u);
    const auto box = recorder.Boxes().front();
    EXPECT_EQ(box.text, "File read error.");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.type, MB_OK | MB_ICONERROR);
}

TEST(MessageBoxTest, RecorderAnswersQueuedThenDefaultButton) {
    win::MessageBoxRecorder recorder;
    recorder.QueueAnswer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Run Again?", "Abnormal Termination", MB_YESNO), IDNO);
    // The queued answer was used up by the call before, so the same box now gives its first
    // button, Yes.
    EXPECT_EQ(MessageBox(nullptr, "Run Again?", "Abnormal Termination", MB_YESNO), IDYES);
    // The third of Yes, No and Cancel is the default here, hence IDCANCEL.
    EXPECT_EQ(MessageBox(nullptr, "?", "", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    EXPECT_EQ(recorder.Count(), 3u);
}

TEST(MessageBoxTest, RecordersNestAndRestoreThePreviousHandler) {
    win::MessageBoxRecorder outer;
    {
        win::MessageBoxRecorder inner;
        MessageBox(nullptr, "inner", "", MB_OK);
        EXPECT_EQ(inner.Count(), 1u);
    }
    MessageBox(nullptr, "outer", "", MB_OK);
    ASSERT_EQ(outer.Count(), 1u);
    EXPECT_EQ(outer.Boxes()[0].text, "outer");
}

TEST(MessageBoxTest, HandlerInstalledWhileARecorderLivesWaitsForItToEnd) {
    int programBoxes = 0;
    win::MessageBoxHandler before;
    {
        win::MessageBoxRecorder recorder;
        // The program installs its own handler after the test's recorder.
        before = win::SetMessageBoxHandler([&](HWND, const std::string&, const std::string&, UINT) {
            ++programBoxes;
            return IDOK;
        });
        MessageBox(nullptr, "recorded", "", MB_OK);
        EXPECT_EQ(recorder.Count(), 1u);
        EXPECT_EQ(programBoxes, 0);
    }
    MessageBox(nullptr, "shown", "", MB_OK);
    EXPECT_EQ(programBoxes, 1);
    // The handler refers to programBoxes, a local, so it must be taken out before the test
    // returns.
    win::SetMessageBoxHandler(before);
}
