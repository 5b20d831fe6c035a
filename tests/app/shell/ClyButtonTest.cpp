// The bars' push button: sizing to its caption, the click message to its
// parent, and mouse moves handed on in the parent's coordinates.

#include "app/shell/ClyButton.h"

#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace OWL;

namespace {

// Puts a button into a real parent window and checks what that parent sees. The parent notes the
// click message and mouse moves before its base class handles them, and the tests compare that
// list with whole expected messages. Mouse events go through Qt to the button's widget, while the
// move is handed straight to the button's message handler. What the button passes on is posted, so
// the queue is flushed before each comparison.
struct Posted {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Posted&) const = default;
};

class BarWindow : public TWindow {
public:
    BarWindow() : TWindow(nullptr, "Bar") {
        Attr.Style = WS_OVERLAPPEDWINDOW;
        Attr.W = 400;
        Attr.H = 80;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == calyra::kMsgPresetChosen || msg == WM_MOUSEMOVE) {
            Received.push_back({msg, wParam, lParam});
        }
        return TWindow::WindowProc(msg, wParam, lParam);
    }
    std::vector<Posted> Received;
};

// Measures with the screen's device context, giving the test its own figures to hold the button's
// size against. The previous font is selected back before the context is released.
SIZE Extent(HFONT font, const char* text) {
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ previous = ::SelectObject(screen, font);
    SIZE size{};
    ::GetTextExtentPoint32(screen, text, static_cast<int>(std::strlen(text)), &size);
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    return size;
}

TEST(ClyButtonTest, FontSizesTheButtonToItsCaption) {
    docviewtest::EnsureQtApp();
    BarWindow bar;
    auto* button = new TClyButton(&bar, 3001, "Maximum Clench", 40, 6, 20, 20);
    ASSERT_TRUE(bar.Create());
    TFont font("Arial", -13);
    button->SetWindowFont(font, true);
    const SIZE caption = Extent(font, "Maximum Clench");
    const SIZE margin = Extent(font, "Oy");
    // The width is the caption plus the width of "Oy" as margin, both in the new font, so the 20
    // by 20 from the constructor no longer counts.
    EXPECT_EQ(button->Attr.W, caption.cx + margin.cx);
    // Whole-number arithmetic, multiplied first: a text height of 15 gives 75 / 4 = 18.
    EXPECT_EQ(button->Attr.H, caption.cy * 5 / 4);
    const TRect box = button->GetWindowRect();
    EXPECT_EQ(box.Width(), button->Attr.W);
    EXPECT_EQ(box.Height(), button->Attr.H);
    EXPECT_EQ(button->GetWidget()->pos(), QPoint(40, 6));
}

TEST(ClyButtonTest, ReleaseInsidePostsTheClickAndOutsidePostsNothing) {
    docviewtest::EnsureQtApp();
    BarWindow bar;
    auto* button = new TClyButton(&bar, 3001, "Chewing", 40, 6, 90, 24);
    ASSERT_TRUE(bar.Create());
    bar.ShowWindow(SW_SHOW);
    QWidget* widget = button->GetWidget();
    auto mouse = [widget](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        // The button state is the one after the event, which is why a release is sent with no
        // button held.
        QMouseEvent event(type, p, widget->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };

    mouse(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(10, 10), Qt::NoButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(bar.Received, (std::vector<Posted>{{calyra::kMsgPresetChosen, 3001, 0}}));

    // Pressed, then released beyond its right edge.
    bar.Received.clear();
    mouse(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    // The button is 90 wide, so x = 95 lies outside it although the press began inside.
    mouse(QEvent::MouseButtonRelease, QPoint(95, 10), Qt::NoButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(bar.Received.empty());

    // A move over the button reaches the bar in the bar's coordinates.
    button->HandleMessage(WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(5, 7));
    QCoreApplication::sendPostedEvents();
    // The button sits at (40, 6) in the bar, so (5, 7) arrives as (45, 13), with the shift flag
    // unchanged.
    EXPECT_EQ(bar.Received, (std::vector<Posted>{{WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(45, 13)}}));
}

} // namespace
