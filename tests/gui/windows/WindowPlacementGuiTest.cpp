// The main window and its windows on a real X display: with a window manager
// (maximising, the splash over the maximised frame, dialogs over their
// owner) and without one (the record status strip beside the menu bar).
// Run through tests/gui/xsession.sh with QT_QPA_PLATFORM=xcb.

#include "app/shell/CALYRAApp.h"

#include "app/acquisition/RecordStatusDialog.h"
#include "app/shell/SplashDialog.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace OWL;

namespace {

// Runs the event loop until `done` holds, at most `ms` milliseconds;
// whether it held.
bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool HasWindowManager() {
    const char* wm = std::getenv("CALYRA_GUI_WM");
    return !wm || std::string(wm) != "0";
}

QRect ScreenRect() { return QGuiApplication::primaryScreen()->availableGeometry(); }

class WindowPlacementGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        if (QGuiApplication::platformName() != "xcb") {
            GTEST_SKIP() << "needs an X display (run through tests/gui/xsession.sh)";
        }
        App = std::make_unique<CALYRAApp>(shelltest::Arguments());
    }
    void TearDown() override { App.reset(); }

    void StartMaximised() {
        App->InitInstance();
        ASSERT_NE(Frame(), nullptr);
        FrameWidget()->showMaximized();
        ASSERT_TRUE(WaitFor([this] { return IsMaximisedOnScreen(); }))
            << Describe(FrameWidget()->frameGeometry());
    }
    TMDIFrame* Frame() const { return dynamic_cast<TMDIFrame*>(App->GetMainWindow()); }
    QWidget* FrameWidget() const { return Frame()->GetWidget(); }
    bool IsMaximisedOnScreen() const {
        const QRect frame = FrameWidget()->frameGeometry();
        return FrameWidget()->isMaximized() && frame.width() <= ScreenRect().width() + 2 &&
               frame.width() >= ScreenRect().width() - 2;
    }
    static std::string Describe(const QRect& r) {
        return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
               std::to_string(r.y());
    }

    shelltest::ProgramEnvironment Environment{"gui-windows"};
    win::MessageBoxRecorder Boxes;
    std::unique_ptr<CALYRAApp> App;
};

class ReviewModeGuiTest : public WindowPlacementGuiTest, public ::testing::WithParamInterface<bool> {};

// Entering review mode builds the review toolbar with its tab strip. The
// frame stays maximised within the screen, so the views' right edges (and
// their close buttons) stay in sight.
TEST_P(ReviewModeGuiTest, ReviewModeLeavesTheMaximisedFrameOnTheScreen) {
    if (!HasWindowManager()) {
        GTEST_SKIP() << "maximising needs the window manager";
    }
    App->LargeIcons = GetParam();
    App->DockedToolbars = false;
    StartMaximised();
    App->EnterReviewMode();
    // The window manager would un-maximise a frame whose least width
    // exceeds the screen as soon as it hears of it.
    EXPECT_FALSE(WaitFor([this] { return !IsMaximisedOnScreen(); }, 1500))
        << Describe(FrameWidget()->frameGeometry());
    EXPECT_LE(FrameWidget()->minimumSizeHint().width(), ScreenRect().width());
    const QRect client = Frame()->GetClientWindow()->GetWidget()->geometry();
    const QPoint clientRight = FrameWidget()->mapToGlobal(QPoint(client.right(), client.top()));
    EXPECT_LE(clientRight.x(), ScreenRect().right());

    // Patient mode and review mode again: the same.
    App->EnterRecordMode();
    App->EnterReviewMode();
    EXPECT_FALSE(WaitFor([this] { return !IsMaximisedOnScreen(); }, 1500))
        << Describe(FrameWidget()->frameGeometry());
}

INSTANTIATE_TEST_SUITE_P(Icons, ReviewModeGuiTest, ::testing::Values(false, true),
                         [](const auto& testCase) { return testCase.param ? "Large" : "Small"; });

// The splash is made before the window manager has maximised the frame; it
// ends up centred over the maximised frame.
TEST_F(WindowPlacementGuiTest, TheSplashIsCentredOverTheMaximisedFrame) {
    if (!HasWindowManager()) {
        GTEST_SKIP() << "maximising needs the window manager";
    }
    App->InitInstance();
    ASSERT_NE(Frame(), nullptr);
    FrameWidget()->showNormal();
    FrameWidget()->resize(640, 480);
    FrameWidget()->move(0, 0);
    auto* splash = new TSplashDialog(Frame(), TSplashDialog::kDialogId, TSplashDialog::kPictureId, App.get());
    ASSERT_TRUE(splash->Create());
    App->SplashDialog = splash;
    FrameWidget()->showMaximized();
    ASSERT_TRUE(WaitFor([this] { return IsMaximisedOnScreen(); }));
    const auto centred = [this, splash] {
        const QPoint frame = FrameWidget()->frameGeometry().center();
        const QPoint shown = splash->GetWidget()->frameGeometry().center();
        return std::abs(frame.x() - shown.x()) <= 2 && std::abs(frame.y() - shown.y()) <= 2;
    };
    EXPECT_TRUE(WaitFor(centred)) << Describe(splash->GetWidget()->frameGeometry()) << " over "
                                  << Describe(FrameWidget()->frameGeometry());
    UINT_PTR noTimer = 0;
    TSplashDialog::Remove(App->SplashDialog, noTimer);
}

// The program opens the recording named on its command line straight after
// it has shown the frame maximised, before the window manager has maximised
// it. The view's window still ends up with three quarters of the maximised
// MDI area, as a window with a default size does, not of the frame's size
// before it was maximised; a view the user has sized keeps its size.
TEST_F(WindowPlacementGuiTest, AViewMadeAsTheFrameShowsMaximisedTakesThreeQuartersOfTheMaximisedArea) {
    if (!HasWindowManager()) {
        GTEST_SKIP() << "maximising needs the window manager";
    }
    App->InitInstance(); // shows the frame maximised
    ASSERT_NE(Frame(), nullptr);
    auto* child = new TMDIChild(*Frame()->GetClientWindow(), "View", new TWindow(nullptr, "view"));
    ASSERT_TRUE(child->Create());
    auto* sized = new TMDIChild(*Frame()->GetClientWindow(), "Sized", new TWindow(nullptr, "sized"));
    ASSERT_TRUE(sized->Create());
    sized->GetWidget()->resize(420, 310);
    ASSERT_TRUE(WaitFor([this] { return IsMaximisedOnScreen(); })) << Describe(FrameWidget()->frameGeometry());
    auto* area = qobject_cast<QMdiArea*>(Frame()->GetClientWindow()->GetWidget());
    ASSERT_NE(area, nullptr);
    const auto threeQuarters = [area, child] {
        const QSize room = area->viewport()->size();
        const QSize size = child->GetWidget()->size();
        return std::abs(size.width() - room.width() * 3 / 4) <= 2 && std::abs(size.height() - room.height() * 3 / 4) <= 2;
    };
    EXPECT_TRUE(WaitFor(threeQuarters)) << child->GetWidget()->width() << "x" << child->GetWidget()->height()
                                        << " in " << area->viewport()->width() << "x" << area->viewport()->height();
    EXPECT_GE(area->viewport()->width(), ScreenRect().width() - 40);
    EXPECT_EQ(sized->GetWidget()->size(), QSize(420, 310));
}

// Without a window manager nothing moves windows: the record status strip
// sits where the program puts it, and that is not over the menu bar.
TEST_F(WindowPlacementGuiTest, TheRecordStatusStripLeavesTheMenuBarInSight) {
    App->InitInstance();
    ASSERT_NE(Frame(), nullptr);
    FrameWidget()->setGeometry(ScreenRect().adjusted(0, HasWindowManager() ? 30 : 0, 0, 0));
    FrameWidget()->show();
    auto* main = qobject_cast<QMainWindow*>(FrameWidget());
    ASSERT_TRUE(WaitFor([main] { return main->menuBar()->isVisible() && main->isVisible(); }));
    // A window manager frames and may move the window after it is shown: the
    // strip is placed once the client area has kept its place for a while.
    QWidget* clientWidget = Frame()->GetClientWindow()->GetWidget();
    QRect lastClient;
    QElapsedTimer still;
    still.start();
    ASSERT_TRUE(WaitFor([&] {
        const QRect now(clientWidget->mapToGlobal(QPoint(0, 0)), clientWidget->size());
        if (now != lastClient) {
            lastClient = now;
            still.restart();
        }
        return still.elapsed() > 500;
    }));
    TPresetPromptBlock block;
    block.Set("Opening", "Open as wide as you can, then close.");
    TRecordStatusDialog strip(Frame(), TRecordStatusDialog::kDialogId, block.Text, App.get());
    ASSERT_TRUE(strip.Create());
    strip.ShowWindow(SW_SHOW);
    const auto menuBar = [main] {
        return QRect(main->menuBar()->mapToGlobal(QPoint(0, 0)), main->menuBar()->size());
    };
    ASSERT_TRUE(WaitFor([&strip] { return strip.GetWidget()->isVisible(); }));
    QApplication::processEvents();
    const QRect shown = strip.GetWidget()->frameGeometry();
    EXPECT_FALSE(shown.intersects(menuBar())) << Describe(shown) << " over the menu bar " << Describe(menuBar());
    const QRect client(Frame()->GetClientWindow()->GetWidget()->mapToGlobal(QPoint(0, 0)),
                       Frame()->GetClientWindow()->GetWidget()->size());
    EXPECT_TRUE(client.contains(strip.GetWidget()->geometry().topLeft())) << Describe(shown);
    strip.Destroy();
}

} // namespace
