// The trace tabs: their texts, the strip's selection, right click and
// tooltips, and a picture of the strip probed for its tabs.

#include "app/shell/TraceTabs.h"

#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace OWL;

namespace {

// The channel bits give the names before the colon, and the description, cut to ten characters,
// gives what follows it.
struct TabTextCase {
    unsigned channels;
    const char* description;
    const char* text;
};

class TraceTabTextTest : public ::testing::TestWithParam<TabTextCase> {};

TEST_P(TraceTabTextTest, NamesTheDataAndTheStartOfTheDescription) {
    const TabTextCase& c = GetParam();
    EXPECT_EQ(TraceTabText(c.channels, c.description), c.text);
}

// The table pins the naming rules: an empty description drops the colon, while a description
// without channel bits keeps it, as in ":Short". With 0x80 or 0x100 set, a scan name comes first;
// 0x180 | 0x0F gives plain "TSCAN", so 0x80 goes before 0x100, and the low bits that give "EMG"
// elsewhere add nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceTabTextTest,
    ::testing::Values(TabTextCase{0x01 | 0x10, "Open and close", "EMG/EGN:Open and c"},
                      TabTextCase{0x80 | 0x20, "", "TSCAN/EGN"},
                      TabTextCase{0x180 | 0x0F, "", "TSCAN"},
                      TabTextCase{0x100 | 0x40, "Click", "MSCAN/JVA:Click"},
                      TabTextCase{0x40, "", "JVA"},
                      TabTextCase{0x08 | 0x30 | 0x40, "", "EMG/EGN/JVA"}, TabTextCase{0, "", ""},
                      TabTextCase{0, "Short", ":Short"}));

// A top-level parent for the strip that records the command id of each WM_COMMAND it gets, so a
// test can tell whether the strip sent one.
class StripOwner : public TWindow {
public:
    StripOwner() : TWindow(nullptr, "Review") {
        Attr.Style = WS_OVERLAPPEDWINDOW;
        Attr.W = 420;
        Attr.H = 60;
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COMMAND) {
            Commands.push_back(LOWORD(wParam));
        }
        return TWindow::WindowProc(msg, wParam, lParam);
    }
    std::vector<UINT> Commands;
};

// Sends both halves of a click straight to the widget, so its handlers have run on return;
// whatever they post still waits for the event loop. The release names the button but reports none
// as still held.
void Press(QWidget* widget, const QPoint& p, Qt::MouseButton button) {
    QMouseEvent press(QEvent::MouseButtonPress, p, widget->mapToGlobal(p), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, widget->mapToGlobal(p), button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

TEST(TraceTabStripTest, ClicksSelectAndCloseAndTheStripShowsItsTabs) {
    docviewtest::EnsureQtApp();
    StripOwner owner;
    auto* strip = new TScrollingTabControl(&owner, 3100, 0, 0, 400, 28);
    std::vector<LPARAM> closed;
    strip->CloseTabDocument = [&closed](LPARAM document) { closed.push_back(document); };
    // The strip is built before its parent is created and has no Create call of its own: the
    // parent creates its children along with itself.
    ASSERT_TRUE(owner.Create());
    owner.ShowWindow(SW_SHOW);

    strip->Insert(TraceTabText(0x11, "Open and close").c_str(), 101);
    strip->Insert(TraceTabText(0x30, "").c_str(), 102);
    strip->SetTip(0, "Open and close");
    EXPECT_EQ(strip->GetCount(), 2);
    EXPECT_EQ(strip->GetText(0), "EMG/EGN:Open and c");
    EXPECT_EQ(strip->GetTip(0), "Open and close");
    EXPECT_EQ(strip->GetData(1), 102);

    // Selecting from the program does not post; a click does.
    strip->SetSel(1);
    // Delivers whatever SetSel might have posted; without this the check for no commands would
    // pass too early.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(owner.Commands.empty());
    auto* bar = qobject_cast<QTabBar*>(strip->GetWidget());
    ASSERT_NE(bar, nullptr);
    Press(bar, bar->tabRect(0).center(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(strip->GetSel(), 0);
    EXPECT_EQ(owner.Commands, std::vector<UINT>{CM_SELECT_TRACE_TAB});

    // A right click on a tab asks to close its recording; beside the tabs, nothing.
    Press(bar, bar->tabRect(1).center(), Qt::RightButton);
    const TRect second = strip->GetItemRect(1);
    Press(bar, QPoint(second.right + 30, second.top + 5), Qt::RightButton);
    EXPECT_EQ(closed, std::vector<LPARAM>{102});
    EXPECT_EQ(strip->TabFromPoint(TPoint(second.right + 30, 5)), -1);

    // The picture: ink of each tab's text inside its rectangle, none beyond the last.
    QApplication::processEvents();
    const QImage picture = bar->grab().toImage();
    picture.save(QString::fromStdString((shelltest::OutputFolder() / "trace-tabs.png").string()));
    // Counts pixels with a gray value under 100, with the rectangle clamped to the picture so that
    // no pixel outside it is read.
    auto darkPixels = [&picture](const TRect& r) {
        int dark = 0;
        for (int y = std::max(0, r.top); y < std::min(picture.height(), r.bottom); ++y) {
            for (int x = std::max(0, r.left); x < std::min(picture.width(), r.right); ++x) {
                dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
            }
        }
        return dark;
    };
    EXPECT_GT(darkPixels(strip->GetItemRect(0)), 20);
    EXPECT_GT(darkPixels(strip->GetItemRect(1)), 10);
    EXPECT_EQ(darkPixels(TRect(second.right + 10, 0, picture.width(), picture.height())), 0);
}

TEST(TraceTabStripTest, SelectedTabBeyondTheRightEdgeScrollsIntoView) {
    docviewtest::EnsureQtApp();
    StripOwner owner;
    auto* strip = new TScrollingTabControl(&owner, 3100, 0, 0, 200, 28);
    ASSERT_TRUE(owner.Create());
    owner.ShowWindow(SW_SHOW);
    for (int i = 0; i < 8; ++i) {
        // Cut to ten characters, each description becomes "Recording " and loses its number, so
        // the tabs look alike and only their data, 200 to 207, tells them apart.
        strip->Insert(TraceTabText(0x11, "Recording " + std::to_string(i)).c_str(), 200 + i);
    }
    strip->SetSel(7);
    strip->EnsureSelectedVisible();
    QApplication::processEvents();
    const TRect last = strip->GetItemRect(7);
    // The strip is 200 wide, so these two checks together mean that some part of the last tab lies
    // within it.
    EXPECT_LT(last.left, 200);
    EXPECT_GT(last.right, 0);
    EXPECT_EQ(strip->GetData(strip->GetSel()), 207);
}

} // namespace
