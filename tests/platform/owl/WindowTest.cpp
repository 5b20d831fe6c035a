// Windows: painting into the back buffer, pictures of a window, response
// tables, command routing, posted messages, timers and input.

#include "TestSupport.h"

#include "platform/owl/Application.h"
#include "platform/owl/BoundEntries.h"
#include "platform/owl/DC.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Window.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace OWL;

namespace {

// Drives windows through creation, painting, messages and input, and checks what small recording
// subclasses noted down. Sent messages are handled inside the call, while posted ones and timer
// ticks wait until the test runs the Qt event loop, through owltest::Drain or processEvents.
// Handlers are looked up in static response tables that name their base tables, so a subclass can
// add or replace an entry without touching its base. Painting is checked by single pixels, read
// from the window's back buffer and from a grab of its widget.
constexpr UINT kRestoreImage = 0x800B;
constexpr UINT kCopy = 24323;
constexpr UINT kLibrary = 502;

// Paints a small scene: a framed red box, a blue diagonal and a caption.
class SceneWindow : public TWindow {
public:
    using TWindow::TWindow;

    // The scene is the same whatever area is asked for, so tests can name fixed pixels. (60, 50)
    // lies inside the red box, (190, 10) on bare background, and (20, 15) on the line from (0, 0)
    // to (200, 150), because 20 * 150 / 200 = 15.
    void Paint(TDC& dc, bool erase, TRect& rect) override {
        ++Paints;
        LastErase = erase;
        LastRect = rect;
        TPen frame(TColor::Black, 2);
        TBrush red(TColor(220, 30, 30));
        dc.SelectObject(frame);
        dc.SelectObject(red);
        dc.Rectangle(20, 20, 120, 80);
        // Drawn after the box, so the line crosses over it. At x = 60 it passes y = 45, five
        // pixels above the red pixel that the test reads.
        TPen blue(TColor(0, 0, 255), 0);
        dc.SelectObject(blue);
        dc.MoveTo(0, 0);
        dc.LineTo(200, 150);
        TFont font("Arial", -16, 0, 0, 0, FW_BOLD);
        dc.SelectObject(font);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(30, 100, "Calyra \xB5V"); // code page 1252 text
    }

    int Paints = 0;
    // Starts as true, so a false seen by a test can only come from a call of Paint.
    bool LastErase = true;
    TRect LastRect;
};

TEST(WindowTest, PaintsIntoItsBackBufferAndShowsIt) {
    SceneWindow window(nullptr, "Scene");
    window.Attr.X = 0;
    window.Attr.Y = 0;
    window.Attr.W = 200;
    window.Attr.H = 150;
    window.Attr.Style |= WS_VISIBLE;
    window.SetBkgndColor(TColor(216, 216, 216));
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(window.GetClientRect(), TRect(0, 0, 200, 150));
    window.UpdateWindow();
    EXPECT_EQ(window.Paints, 1);
    // The background was erased by the window, so Paint is told it need not.
    EXPECT_FALSE(window.LastErase);
    EXPECT_EQ(window.LastRect, TRect(0, 0, 200, 150));
    const QImage* buffer = window.GetBackBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->pixel(60, 50), qRgb(220, 30, 30));
    EXPECT_EQ(buffer->pixel(190, 10), qRgb(216, 216, 216));
    EXPECT_EQ(buffer->pixel(20, 15), qRgb(0, 0, 255)); // on the diagonal

    // The grab renders the widget itself, so these checks cover the way from the back buffer to
    // the widget, not only the buffer.
    const QImage picture = window.GetWidget()->grab().toImage();
    const auto file = owltest::OutputDir() / "owl-window.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    EXPECT_EQ(picture.pixel(60, 50), qRgb(220, 30, 30));
    EXPECT_EQ(picture.pixel(190, 10), qRgb(216, 216, 216));

    // Only the invalid area is painted again.
    window.InvalidateRect(TRect(10, 10, 30, 30), false);
    window.UpdateWindow();
    // The count goes from 1 to 2 for the invalidated area alone, which also shows that the grab in
    // between did not call Paint.
    EXPECT_EQ(window.Paints, 2);
    EXPECT_EQ(window.LastRect, TRect(10, 10, 30, 30));
}

TEST(WindowTest, ClientDcDrawsIntoTheSameBufferAndSchedulesAnUpdate) {
    SceneWindow window(nullptr, "Scene");
    window.Attr.W = 100;
    window.Attr.H = 100;
    window.Attr.Style |= WS_VISIBLE;
    ASSERT_TRUE(window.Create());
    window.UpdateWindow();
    {
        // The block ends the DC's life before the buffer is read, so the checks see finished
        // drawing.
        TClientDC dc(window);
        // R2_NOT inverts the pixels already there, so a black line proves that the DC works on the
        // window's painted contents and not on an empty surface. Row 95 is still background at x =
        // 50: the box ends at 80 and the caption starts at 100.
        dc.SetROP2(R2_NOT);
        dc.MoveTo(0, 95);
        dc.LineTo(100, 95);
    }
    EXPECT_EQ(window.GetBackBuffer()->pixel(50, 95), qRgb(0, 0, 0)); // white inverted
    EXPECT_EQ(window.GetWidget()->grab().toImage().pixel(50, 95), qRgb(0, 0, 0));
    EXPECT_EQ(window.Paints, 1); // drawing outside Paint does not repaint
}

TEST(WindowTest, ResizingSendsWmSizeAtOnceAndRepaints) {
    struct Sized : SceneWindow {
        using SceneWindow::SceneWindow;
        // Notes the size first and then passes it on, so that TWindow still does its own handling
        // of the message.
        void EvSize(UINT type, const TSize& size) override {
            Types.push_back(type);
            Sizes.push_back(size);
            TWindow::EvSize(type, size);
        }
        std::vector<UINT> Types;
        std::vector<TSize> Sizes;
    } window(nullptr, "Sized");
    window.Attr.W = 100;
    window.Attr.H = 80;
    ASSERT_TRUE(window.Create()); // not shown: Windows sizes hidden windows too
    // The flags make the call ignore the null window and the two zeros for the position; only 300
    // by 120 takes effect.
    window.SetWindowPos(nullptr, 0, 0, 300, 120, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    ASSERT_FALSE(window.Sizes.empty());
    // No event loop runs between the resize and this check, so the new size must have been
    // reported inside SetWindowPos. Only the last entry counts, as creation may report a size too.
    EXPECT_EQ(window.Sizes.back(), TSize(300, 120));
    EXPECT_EQ(window.Types.back(), SIZE_RESTORED);
    window.UpdateWindow();
    EXPECT_EQ(window.GetBackBuffer()->size(), QSize(300, 120));
    // The whole new area is painted, not just the part added to the former 100 by 80.
    EXPECT_EQ(window.LastRect, TRect(0, 0, 300, 120));
}

// A window with its own table over a base with another one.
class BaseHandler : public TWindow {
public:
    using TWindow::TWindow;
    static const TResponseTable<BaseHandler> ResponseTable;
    // The lookup starts from the table returned here, so a subclass with a table of its own must
    // override this as well, or its entries are not found.
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    void CmLibrary() { Log.push_back("base library"); }
    LRESULT EvRestore(WPARAM, LPARAM) {
        Log.push_back("base restore");
        return 1;
    }
    // Base and derived handlers write to the same log, so its text shows which class answered and
    // its order shows when.
    std::vector<std::string> Log;
};

// The first list names the tables to search after this one, the second holds this class's own
// entries.
const TResponseTable<BaseHandler> BaseHandler::ResponseTable{
    {&TWindow::ResponseTable},
    {OnCommand(kLibrary, &BaseHandler::CmLibrary), OnMessage(kRestoreImage, &BaseHandler::EvRestore)}};

class DerivedHandler : public BaseHandler {
public:
    using BaseHandler::BaseHandler;
    static const TResponseTable<DerivedHandler> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    // Not virtual: it merely hides the base member, and the table entry decides which of the two
    // runs. It returns 0 where the base returns 1, so the result of SendMessage tells them apart
    // as well.
    LRESULT EvRestore(WPARAM wParam, LPARAM lParam) {
        Log.push_back("derived restore " + std::to_string(wParam) + "," + std::to_string(lParam));
        return 0;
    }
    void CmCopy() { Log.push_back("copy"); }
    // Reads the flag at the moment of asking, so a change of HasPicture shows in the next query
    // without further notice.
    void CeCopy(TCommandEnabler& ce) { ce.Enable(HasPicture); }
    // Overrides a virtual handler, so it needs no entry in this class's table. A window without a
    // parent ignores the click.
    void EvRButtonUp(UINT, const TPoint&) override {
        // As a picture window does: tell the parent through a posted command.
        if (Parent) {
            Parent->PostMessage(WM_COMMAND, 32778, 0);
        }
    }
    bool HasPicture = false;
};

const TResponseTable<DerivedHandler> DerivedHandler::ResponseTable{
    {&BaseHandler::ResponseTable},
    {OnMessage(kRestoreImage, &DerivedHandler::EvRestore), OnCommand(kCopy, &DerivedHandler::CmCopy),
     OnCommandEnable(kCopy, &DerivedHandler::CeCopy)}};

TEST(ResponseTableTest, OwnEntriesFirstThenTheBaseClassChain) {
    DerivedHandler window(nullptr);
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(window.SendMessage(kRestoreImage, 3, 4), 0);
    // The derived table has no entry for kLibrary, so the search goes on to the base table.
    EXPECT_EQ(::SendMessage(window, WM_COMMAND, kLibrary, 0), 0);
    EXPECT_EQ(window.SendMessage(WM_COMMAND, kCopy, 0), 0);
    EXPECT_EQ(window.Log, (std::vector<std::string>{"derived restore 3,4", "base library", "copy"}));

    TCommandEnabler copy(kCopy);
    window.EvCommandEnable(copy);
    EXPECT_TRUE(copy.GetHandled());
    EXPECT_FALSE(copy.GetEnabled());
    window.HasPicture = true;
    // A new enabler for the second query, because the first one still carries the answer it was
    // given.
    TCommandEnabler again(kCopy);
    window.EvCommandEnable(again);
    EXPECT_TRUE(again.GetEnabled());
    // A command with a handler and no enabler is enabled; an unknown one is not handled.
    TCommandEnabler library(kLibrary);
    window.EvCommandEnable(library);
    EXPECT_TRUE(library.GetHandled() && library.GetEnabled());
    TCommandEnabler unknown(999);
    window.EvCommandEnable(unknown);
    EXPECT_FALSE(unknown.GetHandled());
}

// A family of commands answered by one member each, the arguments bound in
// a table of its own that the window's table takes as a base.
class ScaledWindow : public TWindow {
public:
    using TWindow::TWindow;
    static const TResponseTable<ScaledWindow> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    // Both arguments come from the table entry, not from the message, which lets one member serve
    // 601 with 0.5 and 602 with 2.0. In the log, 2.0 becomes "2.000000" and is cut to its first
    // three characters, "2.0".
    void CmScale(unsigned command, double scale) {
        Log.push_back(std::to_string(command) + "=" + std::to_string(scale).substr(0, 3));
        Scale = scale;
    }
    // Comparing doubles exactly works here because Scale is only ever assigned, never calculated.
    // Its starting value 1.0 matches neither bound scale, so nothing is checked before the first
    // command.
    void CeScale(TCommandEnabler& ce, double scale) { SetChecked(ce, scale == Scale); }
    void CmOwn() { Log.push_back("own"); }
    std::vector<std::string> Log;
    double Scale = 1.0;
};

// Has no base tables itself. It has to be defined ahead of ScaledWindow::ResponseTable, which
// takes its address.
const TResponseTableBase ScaleEntries{
    {},
    {OnCommandWith(601, &ScaledWindow::CmScale, 601u, 0.5),
     OnCommandWith(602, &ScaledWindow::CmScale, 602u, 2.0),
     OnCommandEnableWith(601, &ScaledWindow::CeScale, 0.5),
     OnCommandEnableWith(602, &ScaledWindow::CeScale, 2.0)}};

// Commands and enablers are separate entries: the 601 here replaces only the command, while the
// enabler for 601 is still found in ScaleEntries.
const TResponseTable<ScaledWindow> ScaledWindow::ResponseTable{
    {&ScaleEntries, &TWindow::ResponseTable},
    {OnCommand(601, &ScaledWindow::CmOwn), OnCommand(603, &ScaledWindow::CmOwn)}};

TEST(ResponseTableTest, BoundArgumentsReachTheHandlerAndOwnEntriesComeFirst) {
    ScaledWindow window(nullptr);
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(window.SendMessage(WM_COMMAND, 602, 0), 0);
    // The window's own entry for 601 is found before the base table's.
    EXPECT_EQ(window.SendMessage(WM_COMMAND, 601, 0), 0);
    // CmOwn leaves Scale alone, so it stays at the 2.0 set by 602. Had CmScale answered 601, Scale
    // would be 0.5 and both expected check marks below would be the other way round.
    EXPECT_EQ(window.Log, (std::vector<std::string>{"602=2.0", "own"}));

    // Each enabler gets its own bound scale: only the current one is checked.
    struct Case {
        UINT id;
        int check;
    };
    for (const Case& c : {Case{601, TCommandEnabler::Unchecked}, Case{602, TCommandEnabler::Checked}}) {
        TCommandEnabler ce(c.id);
        window.EvCommandEnable(ce);
        EXPECT_TRUE(ce.GetHandled()) << c.id;
        EXPECT_EQ(ce.GetCheck(), c.check) << c.id;
    }
}

// The application's own commands, the last stop of routing.
class RoutingApp : public TApplication {
public:
    RoutingApp() : TApplication("Routing") {}
    static const TResponseTable<RoutingApp> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    void CmExit() { ++Exits; }
    int Exits = 0;
};

const TResponseTable<RoutingApp> RoutingApp::ResponseTable{{&TApplication::ResponseTable},
                                                           {OnCommand(24310, &RoutingApp::CmExit)}};

// Counts its two commands separately, so the one posted by the view's right click cannot be
// mistaken for a menu command.
class RoutingFrame : public TFrameWindow {
public:
    using TFrameWindow::TFrameWindow;
    static const TResponseTable<RoutingFrame> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    void CmFrame() { ++FrameCommands; }
    void CmPicture() { ++PictureCommands; }
    int FrameCommands = 0;
    int PictureCommands = 0;
};

// 32778 is the command that DerivedHandler posts to its parent when the right button is released.
const TResponseTable<RoutingFrame> RoutingFrame::ResponseTable{
    {&TFrameWindow::ResponseTable},
    {OnCommand(24333, &RoutingFrame::CmFrame), OnCommand(32778, &RoutingFrame::CmPicture)}};

TEST(ResponseTableTest, MenuCommandsGoFromTheViewToTheFrameToTheApplication) {
    // The frame is not handed the application; routing finds it by itself, so the object must be
    // alive while commands are sent.
    RoutingApp app;
    auto* view = new DerivedHandler(nullptr);
    RoutingFrame frame(nullptr, "Frame", view);
    ASSERT_TRUE(frame.Create());
    ASSERT_EQ(frame.GetClientWindow(), view);
    ASSERT_TRUE(view->IsWindow());
    // A menu command (no control) reaches the frame; the view handles it first.
    frame.SendMessage(WM_COMMAND, kCopy, 0);
    EXPECT_EQ(view->Log, std::vector<std::string>{"copy"});
    // The view has no entry for 24333, so the command moves on to the frame. 24310 is in neither
    // the view's nor the frame's own entries and ends at the application.
    frame.SendMessage(WM_COMMAND, 24333, 0);
    EXPECT_EQ(frame.FrameCommands, 1);
    frame.SendMessage(WM_COMMAND, 24310, 0);
    EXPECT_EQ(app.Exits, 1);
    // Enablers travel the same way; nobody handling means not handled.
    TCommandEnabler exit(24310);
    frame.RouteCommandEnable(view->GetHandle(), exit);
    // RoutingApp adds only a command handler for 24310 and no enabler, which is enough for the
    // command to count as handled and enabled.
    EXPECT_TRUE(exit.GetHandled() && exit.GetEnabled());
    TCommandEnabler nobody(12345);
    frame.RouteCommandEnable(view->GetHandle(), nobody);
    EXPECT_FALSE(nobody.GetHandled());

    // The view's right click posts command 32778 to its parent: not at once, but soon.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers within the call, so the view's handler has already run when it returns
    // and only the posted command is still waiting.
    QCoreApplication::sendEvent(view->GetWidget(), &release);
    EXPECT_EQ(frame.PictureCommands, 0);
    owltest::Drain();
    EXPECT_EQ(frame.PictureCommands, 1);
}

// Keeps what arrives in plain lists, so tests can check the number, order and arguments of
// messages after the event loop has run.
class Recorder : public TWindow {
public:
    using TWindow::TWindow;
    // Messages from WM_USER upwards stop here and get 0 as their answer. Those below must go on to
    // TWindow, which turns them into calls of the Ev handlers that follow.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg >= WM_USER) {
            Seen.emplace_back(msg, static_cast<int>(wParam));
            return 0;
        }
        return TWindow::WindowProc(msg, wParam, lParam);
    }
    void EvTimer(UINT id) override { Ticks.push_back(id); }
    void EvLButtonDown(UINT keys, const TPoint& p) override {
        Clicks.push_back(p);
        ClickKeys = keys;
    }
    void EvKeyDown(UINT key, UINT repeat, UINT) override {
        Keys.push_back(key);
        Repeats = repeat;
    }
    std::vector<std::pair<UINT, int>> Seen;
    std::vector<UINT> Ticks;
    std::vector<TPoint> Clicks;
    UINT ClickKeys = 0;
    std::vector<UINT> Keys;
    UINT Repeats = 0;
};

TEST(WindowTest, PostedMessagesArriveLaterInPostingOrderFromAnyThread) {
    Recorder window(nullptr);
    ASSERT_TRUE(window.Create());
    window.PostMessage(WM_USER + 1, 1);
    window.PostMessage(WM_USER + 1, 2);
    ::SendMessage(window, WM_USER + 2, 0, 0); // sent: handled at once, before the posted ones
    ASSERT_EQ(window.Seen.size(), 1u);
    // The thread gets the bare handle and not the window object. The copy also serves after
    // Destroy, to post to a window that is gone.
    HWND handle = window;
    std::thread worker([handle] {
        for (int i = 0; i < 50; ++i) {
            ::PostMessage(handle, WM_USER + 3, static_cast<WPARAM>(i), 0);
        }
    });
    // Joining before the queue is drained means that all fifty messages are already waiting,
    // behind the two posted from this thread, so the expected order is fixed.
    worker.join();
    owltest::Drain();
    // One sent, two posted here and fifty from the worker make 53. The first three take indexes 0
    // to 2, so the worker's message i is found at 3 + i.
    ASSERT_EQ(window.Seen.size(), 53u);
    EXPECT_EQ(window.Seen[1], std::make_pair(WM_USER + 1, 1));
    EXPECT_EQ(window.Seen[2], std::make_pair(WM_USER + 1, 2));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(window.Seen[3 + i], std::make_pair(WM_USER + 3, i));
    }
    // A window that is gone takes no more messages.
    window.Destroy();
    EXPECT_FALSE(::PostMessage(handle, WM_USER + 1, 0, 0));
}

TEST(WindowTest, TimersTickUntilKilled) {
    Recorder window(nullptr);
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(window.SetTimer(7, 5), 7u);
    QElapsedTimer clock;
    clock.start();
    // Two ticks show that the timer repeats. The five seconds only limit the wait when no ticks
    // come.
    while (window.Ticks.size() < 2 && clock.elapsed() < 5000) {
        // Sleeps until an event arrives instead of spinning, but for at most 50 ms, so that the
        // time limit is looked at again.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_GE(window.Ticks.size(), 2u);
    EXPECT_EQ(window.Ticks[0], 7u);
    EXPECT_TRUE(window.KillTimer(7));
    const std::size_t ticks = window.Ticks.size();
    clock.restart();
    // 40 ms is eight periods of the 5 ms timer, time enough for one that was still running to add
    // a tick.
    while (clock.elapsed() < 40) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    EXPECT_EQ(window.Ticks.size(), ticks);
    // The first call removed the timer, so a second one finds nothing to kill and reports that.
    EXPECT_FALSE(window.KillTimer(7));
}

TEST(WindowTest, QtInputArrivesAsWindowsMessages) {
    Recorder window(nullptr);
    window.Attr.W = 100;
    window.Attr.H = 100;
    ASSERT_TRUE(window.Create());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(12, 34), QPointF(12, 34), Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
    QCoreApplication::sendEvent(window.GetWidget(), &press);
    ASSERT_EQ(window.Clicks.size(), 1u);
    EXPECT_EQ(window.Clicks[0], TPoint(12, 34));
    // The button and the keyboard modifier arrive together in one set of flags: 1 for the left
    // button and 4 for Shift make 5.
    EXPECT_EQ(window.ClickKeys, MK_LBUTTON | MK_SHIFT);
    QKeyEvent menuKey(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
    QCoreApplication::sendEvent(window.GetWidget(), &menuKey);
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    QCoreApplication::sendEvent(window.GetWidget(), &f6);
    EXPECT_EQ(window.Keys, (std::vector<UINT>{VK_APPS, VK_F6}));
    // A single press counts as one repeat, not zero. The value is that of F6, the last key sent.
    EXPECT_EQ(window.Repeats, 1u);
}

TEST(WindowTest, ChildWindowsAreCreatedWithTheirParentAndFoundByHandle) {
    TWindow parent(nullptr, "Parent");
    auto* child = new TWindow(&parent, "Child");
    // The attributes are filled in before Create, since the window is made with the position, size
    // and id found in them.
    child->Attr.Id = 42;
    child->Attr.X = 10;
    child->Attr.Y = 20;
    child->Attr.W = 30;
    child->Attr.H = 40;
    EXPECT_FALSE(child->IsWindow());
    ASSERT_TRUE(parent.Create());
    ASSERT_TRUE(child->IsWindow());
    EXPECT_EQ(TWindow::FromHandle(child->GetHandle()), child);
    EXPECT_EQ(::GetParent(*child), parent.GetHandle());
    EXPECT_EQ(parent.ChildWithId(42), child);
    TPoint p(0, 0);
    // The child's own origin (0, 0), seen from the parent, is the position given in its
    // attributes.
    child->MapWindowPoints(parent, &p, 1);
    EXPECT_EQ(p, TPoint(10, 20));
    // Taken while the window exists, so that the checks after Destroy can ask about the old
    // handle.
    HWND handle = child->GetHandle();
    parent.Destroy();
    EXPECT_FALSE(::IsWindow(handle));
    EXPECT_EQ(TWindow::FromHandle(handle), nullptr);
    EXPECT_EQ(parent.NumChildren(), 1); // the objects stay until deleted
}

TEST(WindowTest, TheFocusedWindowOwnsMessageBoxes) {
    Recorder window(nullptr);
    window.Attr.Style |= WS_VISIBLE;
    ASSERT_TRUE(window.Create());
    // Qt gives the keyboard focus only to a widget in the active window, so activation comes
    // before SetFocus. Draining lets the resulting events arrive before GetFocus is asked.
    window.GetWidget()->activateWindow();
    window.SetFocus();
    owltest::Drain();
    EXPECT_EQ(::GetFocus(), window.GetHandle());
}

} // namespace
