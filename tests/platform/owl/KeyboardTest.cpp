// The keyboard state: keys pressed and released over the program's windows.

#include "TestSupport.h"

#include "platform/owl/Keyboard.h"
#include "platform/owl/Window.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace OWL;

namespace {

class KeyWindow : public TWindow {
public:
    using TWindow::TWindow;
    // The state of the key while its own WM_KEYDOWN is being handled.
    void EvKeyDown(UINT key, UINT, UINT) override { StateAtKeyDown = GetKeyState(static_cast<int>(key)); }
    SHORT StateAtKeyDown = 0;
};

void Send(TWindow& window, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(type, key, modifiers);
    QCoreApplication::sendEvent(window.GetWidget(), &event);
}

TEST(KeyboardTest, AKeyIsDownFromItsPressToItsRelease) {
    KeyWindow window(nullptr);
    ASSERT_TRUE(window.Create());
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);

    Send(window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_LT(window.StateAtKeyDown, 0);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    Send(window, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);

    Send(window, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    Send(window, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST(KeyboardTest, ModifiersHeldOverOtherWidgetsCountAsDown) {
    // A key typed into a widget of no window of ours (a menu, say) with
    // Shift held: Qt's modifier state says Shift is down.
    QWidget other;
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_B, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&other, &shifted);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier);
    QCoreApplication::sendEvent(&other, &plain);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST(KeyboardTest, AKeyLetGoOverAnotherWidgetIsUp) {
    // Ctrl pressed over our window, then let go while a dialog of Qt's own
    // (a file dialog) has the keyboard: a later "p" must not be Ctrl+P.
    KeyWindow window(nullptr);
    ASSERT_TRUE(window.Create());
    Send(window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_LT(GetKeyState(VK_CONTROL), 0);
    QWidget dialog;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &release);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

TEST(KeyboardTest, KeysHeldWhenTheProgramLosesTheKeyboardAreUp) {
    KeyWindow window(nullptr);
    ASSERT_TRUE(window.Create());
    Send(window, QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
    ASSERT_LT(GetKeyState(VK_F11), 0);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &deactivate);
    EXPECT_GE(GetKeyState(VK_F11), 0);
}

TEST(KeyboardTest, EveryPressTogglesTheLowBit) {
    KeyWindow window(nullptr);
    ASSERT_TRUE(window.Create());
    const SHORT before = GetKeyState(VK_F11);
    Send(window, QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
    Send(window, QEvent::KeyRelease, Qt::Key_F11, Qt::NoModifier);
    const SHORT after = GetKeyState(VK_F11);
    EXPECT_GE(after, 0);
    EXPECT_NE(before & 1, after & 1);
    EXPECT_EQ(GetKeyState(0), 0);
    EXPECT_EQ(GetKeyState(300), 0);
}

} // namespace
