// The application's message loop: the quit code Run returns, thread timers
// and the message filter that sees key presses and clicks first.

#include "platform/owl/Application.h"
#include "platform/owl/Frame.h"
#include "platform/owl/MessageLoop.h"
#include "tests/docview/core/TestRecordings.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A main window that counts the key presses it receives.
class KeyCountingFrame : public OWL::TFrameWindow {
public:
    KeyCountingFrame() : OWL::TFrameWindow(nullptr, "Loop") {}
    void EvKeyDown(UINT, UINT, UINT) override { ++KeyDowns; }
    int KeyDowns = 0;
};

// An application with that main window, recording what its filter sees.
class RecordingApp : public OWL::TApplication {
public:
    RecordingApp() : OWL::TApplication("Loop") {}

    void InitMainWindow() override { SetMainWindow(new KeyCountingFrame); }

    bool ProcessAppMsg(MSG& msg) override {
        Seen.push_back(msg);
        if (msg.message == WM_TIMER && msg.wParam == QuitTimer) {
            ::KillTimer(nullptr, QuitTimer);
            PostQuitMessage(QuitCode);
        }
        return SwallowKeys && msg.message == WM_KEYDOWN;
    }

    std::vector<MSG> Seen;
    UINT_PTR QuitTimer = 0;
    int QuitCode = 0;
    bool SwallowKeys = false;
};

// The thread timers alive now: each is a child of the Qt application.
qsizetype ThreadTimerCount() {
    return QCoreApplication::instance()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly).size();
}

TEST(MessageLoopTest, RunReturnsTheQuitCodeOfAThreadTimersQuit) {
    docviewtest::EnsureQtApp();
    const qsizetype timersBefore = ThreadTimerCount();
    RecordingApp app;
    app.QuitCode = 100;
    app.QuitTimer = ::SetTimer(nullptr, 0, 20, nullptr);
    ASSERT_NE(app.QuitTimer, 0u);
    EXPECT_EQ(app.Run(), 100);
    ASSERT_FALSE(app.Seen.empty());
    EXPECT_EQ(app.Seen.back().message, WM_TIMER);
    EXPECT_EQ(app.Seen.back().hwnd, nullptr);
    EXPECT_FALSE(::KillTimer(nullptr, app.QuitTimer)); // already stopped
    EXPECT_TRUE(app.GetMainWindow()->IsWindow());
    // Killed in its own timeout, it was freed once that had returned.
    EXPECT_EQ(ThreadTimerCount(), timersBefore);
}

TEST(MessageLoopTest, AThreadTimerKilledOutsideItsTimeoutIsFreedAtOnce) {
    docviewtest::EnsureQtApp();
    const qsizetype timersBefore = ThreadTimerCount();
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 1000, nullptr);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(ThreadTimerCount(), timersBefore + 1);
    // No event loop runs after this: nothing may be left for one to free.
    EXPECT_TRUE(::KillTimer(nullptr, timer));
    EXPECT_EQ(ThreadTimerCount(), timersBefore);
    EXPECT_FALSE(::KillTimer(nullptr, timer));
}

TEST(MessageLoopTest, AQuitPostedBeforeTheLoopEndsItAtOnce) {
    docviewtest::EnsureQtApp();
    RecordingApp app;
    PostQuitMessage(7);
    EXPECT_EQ(app.Run(), 7);
}

TEST(MessageLoopTest, KeyPressesAndClicksReachTheFilterOnceAndMayBeSwallowed) {
    docviewtest::EnsureQtApp();
    RecordingApp app;
    app.InitInstance();
    QWidget* widget = app.GetMainWindow()->GetWidget();
    ASSERT_NE(widget, nullptr);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent altPress(QEvent::KeyPress, Qt::Key_F, Qt::AltModifier, "f");
    QCoreApplication::sendEvent(widget, &altPress);
    const QPointF at(5, 6);
    QMouseEvent click(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &click);

    ASSERT_EQ(app.Seen.size(), 3u);
    EXPECT_EQ(app.Seen[0].message, WM_KEYDOWN);
    EXPECT_EQ(app.Seen[0].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(app.Seen[0].hwnd, app.GetMainWindow()->GetHandle());
    EXPECT_EQ(app.Seen[1].message, WM_SYSKEYDOWN);
    EXPECT_EQ(app.Seen[2].message, WM_RBUTTONDOWN);
    EXPECT_EQ(app.Seen[2].lParam, MAKELPARAM(5, 6));

    // Handled as usual unless the filter swallows it.
    auto* frame = dynamic_cast<KeyCountingFrame*>(app.GetMainWindow());
    EXPECT_EQ(frame->KeyDowns, 2);
    app.SwallowKeys = true;
    QKeyEvent swallowed(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QCoreApplication::sendEvent(widget, &swallowed);
    EXPECT_EQ(app.Seen.size(), 4u);
    EXPECT_EQ(frame->KeyDowns, 2);
}

} // namespace
