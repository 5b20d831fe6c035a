// Files dropped from the desktop on a window, and the system menu of frames
// and MDI children.

#include "TestSupport.h"

#include "platform/owl/Application.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"

#include <QAction>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QDropEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

using namespace OWL;

namespace {

// Checks how Qt events become Windows messages for OWL windows: a drop of files turns into a
// posted WM_DROPFILES, and use of the system menu, caption or close button turns into system
// commands and non-client messages. DropFrame, RecordingChild and FilterApp log what reaches their
// handlers, at the level of the frame, the MDI child and the application. A test sends an event or
// message, lets owltest::Drain deliver what was posted and compares the logs; a log that is still
// empty before Drain shows that the message was posted and not sent.
constexpr UINT kStayOnTop = 239;

// A client window for a frame.
TWindow* ClientWindow() {
    // Made without a parent, because the frame or MDI child that receives it as its client becomes
    // the parent.
    auto* client = new TWindow(nullptr, "client");
    client->Attr.Style = WS_CHILD | WS_VISIBLE;
    return client;
}

// What one drop message carried, copied so that it outlives the drop handle.
struct Drop {
    std::vector<std::string> Names;
    TPoint Point;
    bool InClient = false;
};

class DropFrame : public TFrameWindow {
public:
    explicit DropFrame(TWindow* client = nullptr) : TFrameWindow(nullptr, "Drops", client) {}
    // Everything is copied out before DragFinish, which releases the drop; after that the handle
    // no longer gives any names.
    void EvDropFiles(TDropInfo drop) override {
        Drop d;
        for (UINT i = 0; i < drop.DragQueryFileCount(); ++i) {
            d.Names.push_back(drop.DragQueryFile(i));
        }
        // Fills in the point relative to the client area and returns whether it lies inside that
        // area.
        d.InClient = drop.DragQueryPoint(d.Point);
        Drops.push_back(d);
        drop.DragFinish();
    }
    // Logs the command before passing it on, so the log is complete whatever the base class does
    // with it. The value is kept as it came, low bits included.
    void EvSysCommand(UINT cmdType, const TPoint& point) override {
        SysCommands.push_back(cmdType);
        TFrameWindow::EvSysCommand(cmdType, point);
    }
    std::vector<Drop> Drops;
    std::vector<UINT> SysCommands;
};

// Drags `urls` over the frame's widget and drops them at `pos`; whether
// the drop was accepted.
bool DropUrls(QWidget& widget, const QList<QUrl>& urls, QPoint pos) {
    // This data lives only as long as the call. The posted message is handled later, so the window
    // has to take the names out during the drop event itself.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &enter);
    // Qt delivers no drop to a widget that refused the drag on entry, so the helper stops here
    // too.
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &drop);
    return drop.isAccepted();
}

TEST(DropFilesTest, DroppedLocalFilesArriveAsDropFiles) {
    DropFrame frame(ClientWindow());
    frame.DragAcceptFiles(true); // before the window exists
    ASSERT_TRUE(frame.Create());
    QWidget& outer = *frame.GetWidget();
    outer.resize(400, 300);
    owltest::Drain(); // lays the frame out
    // The wish to accept files was stated before there was a widget, and Create has to carry it
    // over.
    EXPECT_TRUE(outer.acceptDrops());

    // Where the client area starts within the outer widget, below the menu bar. Dropping at this
    // origin plus (30, 20) must therefore be reported as exactly (30, 20).
    const QPoint clientOrigin = frame.GetClientWindow()->GetWidget()->mapTo(&outer, QPoint(0, 0));
    ASSERT_TRUE(DropUrls(outer,
                         {QUrl::fromLocalFile("/data/traces/JONES.TRC"),
                          QUrl("https://example.org/page.html"), // not a local file: left out
                          QUrl::fromLocalFile(QString::fromUtf8("/data/pictures/µ smile.png"))},
                         clientOrigin + QPoint(30, 20)));
    EXPECT_TRUE(frame.Drops.empty()); // delivered once the drop has ended
    owltest::Drain();
    // One message for the whole drop, though it held three addresses.
    ASSERT_EQ(frame.Drops.size(), 1u);
    // The names as the file system spells them (UTF-8), so they open the files.
    EXPECT_EQ(frame.Drops[0].Names,
              (std::vector<std::string>{"/data/traces/JONES.TRC", "/data/pictures/\xC2\xB5 smile.png"}));
    EXPECT_EQ(frame.Drops[0].Point.x, 30);
    EXPECT_EQ(frame.Drops[0].Point.y, 20);
    EXPECT_TRUE(frame.Drops[0].InClient);

    // Only web addresses: nothing for this window.
    EXPECT_FALSE(DropUrls(outer, {QUrl("https://example.org/")}, clientOrigin));
    // Refused once the window no longer accepts files.
    frame.DragAcceptFiles(false);
    // On a window that already exists the setting reaches the widget at once.
    EXPECT_FALSE(outer.acceptDrops());
    EXPECT_FALSE(DropUrls(outer, {QUrl::fromLocalFile("/data/a.TRC")}, clientOrigin));
    owltest::Drain();
    // Still the one drop from before: neither refused attempt left a message in the queue.
    EXPECT_EQ(frame.Drops.size(), 1u);
}

TEST(DropFilesTest, DropOnTheMenuBarIsOutsideTheClientArea) {
    DropFrame frame(ClientWindow());
    ASSERT_TRUE(frame.Create());
    ::DragAcceptFiles(frame.GetHandle(), TRUE);
    QWidget& outer = *frame.GetWidget();
    outer.resize(400, 300);
    owltest::Drain(); // lays the frame out
    // The point (5, 2) lies in the menu bar. Measured from the client area it is above the top
    // edge: with a bar 22 pixels high, y would be 2 - 22 = -20.
    ASSERT_TRUE(DropUrls(outer, {QUrl::fromLocalFile("/data/b.TRC")}, QPoint(5, 2)));
    owltest::Drain();
    ASSERT_EQ(frame.Drops.size(), 1u);
    EXPECT_FALSE(frame.Drops[0].InClient);
    EXPECT_LT(frame.Drops[0].Point.y, 0);
}

// A plain frame with no drop handler of its own, so it falls to the default handling to release
// the drop; otherwise its file list would stay allocated.
TEST(DropFilesTest, UnhandledDropIsReleased) {
    TFrameWindow frame(nullptr, "Drops", ClientWindow());
    ASSERT_TRUE(frame.Create());
    frame.DragAcceptFiles(true);
    win::DroppedFiles files;
    files.Names = {"/data/c.TRC"};
    HDROP drop = win::CreateDropHandle(files);
    ASSERT_TRUE(frame.PostMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0));
    owltest::Drain();
    // The index 0xFFFFFFFF asks for the number of files. Zero shows that the handle no longer
    // leads to the one name it was made with.
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 0u);
}

// The items of a menu as text with their state, "Text[id]" with "+" when
// checked and "-" when greyed.
std::vector<std::string> Items(HMENU menu) {
    std::vector<std::string> items;
    // Wraps a menu that belongs to somebody else, here a window, to read it by position.
    TMenu m(menu);
    for (int i = 0; i < m.GetMenuItemCount(); ++i) {
        // Cleared for each item, so a separator, which has no text, comes out as an empty string
        // and is listed as "[0]".
        char text[64] = {};
        m.GetMenuString(static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        const UINT state = m.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
        std::string item = std::string(text) + "[" + std::to_string(m.GetMenuItemID(i)) + "]";
        if (state & MF_CHECKED) {
            item += "+";
        }
        if (state & MF_GRAYED) {
            item += "-";
        }
        items.push_back(item);
    }
    return items;
}

TEST(SystemMenuTest, ProgramItemsGoInFrontOfTheWindowCommands) {
    DropFrame frame;
    ASSERT_TRUE(frame.Create());
    TSystemMenu menu(frame.GetHandle());
    ASSERT_TRUE(menu.IsValid());
    EXPECT_EQ(menu.GetHandle(), frame.GetSystemMenu(false));
    // Position 0 puts the program's item ahead of the standard ones, and it starts out checked.
    ASSERT_TRUE(menu.InsertMenu(0, MF_BYPOSITION | MF_STRING | MF_CHECKED, kStayOnTop, "Stay On Top"));
    // The numbers are the SC_ commands in decimal: 61728 is 0xF120, SC_RESTORE, and 61536 is
    // 0xF060, SC_CLOSE. The entry "[0]" is the separator before Close.
    EXPECT_EQ(Items(menu), (std::vector<std::string>{"Stay On Top[239]+", "&Restore[61728]", "&Move[61456]",
                                                     "&Size[61440]", "Mi&nimize[61472]", "Ma&ximize[61488]",
                                                     "[0]", "&Close\tAlt+F4[61536]"}));
    EXPECT_TRUE(menu.CheckMenuItem(kStayOnTop, MF_BYCOMMAND | MF_UNCHECKED));
    // The state is a set of flags, so the check mark is tested by its own bit.
    EXPECT_EQ(menu.GetMenuState(kStayOnTop, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_TRUE(menu.EnableMenuItem(SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED));
    // Reverting brings the standard menu back.
    EXPECT_EQ(frame.GetSystemMenu(true), nullptr);
    // Eight items less the inserted one. The menu is fetched anew, because reverting returns null
    // and the handle held in menu is the one from before.
    EXPECT_EQ(Items(frame.GetSystemMenu(false)).size(), 7u);

    TWindow child(&frame, "no system menu");
    // A window without a system menu yields null, not an empty menu.
    EXPECT_EQ(child.GetSystemMenu(false), nullptr);
}

TEST(SystemMenuTest, FrameShowsItFromTheMenuBarAndPostsTheCommand) {
    DropFrame frame;
    ASSERT_TRUE(frame.Create());
    // The wrapper is gone at the end of this statement, but the inserted item stays, since the
    // menu belongs to the frame.
    TSystemMenu(frame.GetHandle()).InsertMenu(0, MF_BYPOSITION | MF_STRING | MF_CHECKED, kStayOnTop, "Stay On Top");
    auto* mainWindow = qobject_cast<QMainWindow*>(frame.GetWidget());
    // The frame offers its system menu through a tool button in the left corner of the menu bar.
    auto* button = qobject_cast<QToolButton*>(mainWindow->menuBar()->cornerWidget(Qt::TopLeftCorner));
    ASSERT_NE(button, nullptr);
    QMenu* qmenu = button->menu();
    // Emitted by hand in place of opening the menu on screen. The actions are looked at only
    // afterwards, when they reflect the item inserted above.
    Q_EMIT qmenu->aboutToShow();
    // The seven standard entries, separator included, and the inserted one.
    ASSERT_EQ(qmenu->actions().size(), 8);
    QAction* stayOnTop = qmenu->actions().at(0);
    EXPECT_EQ(stayOnTop->text(), "Stay On Top");
    EXPECT_TRUE(stayOnTop->isChecked());
    stayOnTop->trigger();
    EXPECT_TRUE(frame.SysCommands.empty()); // posted
    owltest::Drain();
    EXPECT_EQ(frame.SysCommands, (std::vector<UINT>{kStayOnTop}));
}

// An application that takes "Stay On Top" in its message filter and
// handles dropped files in its own table.
class FilterApp : public TApplication {
public:
    FilterApp() : TApplication("filter") {}
    static const TResponseTable<FilterApp> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // True ends the message here, so the window it was posted to never sees it; false lets it go
    // on. Only kStayOnTop is taken, and other system commands pass.
    bool ProcessAppMsg(MSG& msg) override {
        if (msg.message == WM_SYSCOMMAND && msg.wParam == kStayOnTop) {
            Filtered.push_back(msg.hwnd);
            return true;
        }
        return false;
    }
    // The drop handle arrives in wParam, and this handler has to release it once the name is
    // copied. Only the first file is read.
    LRESULT EvDropFiles(WPARAM wParam, LPARAM) {
        TDropInfo drop(reinterpret_cast<HDROP>(wParam));
        Dropped.push_back(drop.DragQueryFile(0));
        drop.DragFinish();
        return 0;
    }
    std::vector<HWND> Filtered;
    std::vector<std::string> Dropped;
};

// Puts the drop message in the application's own table and leaves everything else to
// TApplication's.
const TResponseTable<FilterApp> FilterApp::ResponseTable{{&TApplication::ResponseTable},
                                                         {OnMessage(WM_DROPFILES, &FilterApp::EvDropFiles)}};

TEST(SystemMenuTest, PostedCommandsPassTheApplicationsFilterAndDropsReachItsTable) {
    FilterApp app;
    auto* frame = new DropFrame;
    app.SetMainWindow(frame);
    ASSERT_TRUE(frame->Create());
    frame->PostMessage(WM_SYSCOMMAND, kStayOnTop, 0);
    // A second command that the filter lets through, to show that it picks by command and does not
    // swallow all of them.
    frame->PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    owltest::Drain();
    EXPECT_EQ(app.Filtered, (std::vector<HWND>{frame->GetHandle()}));
    // kStayOnTop is absent because the filter took it before it was dispatched to the frame.
    EXPECT_EQ(frame->SysCommands, (std::vector<UINT>{SC_MAXIMIZE}));

    // A plain frame as main window hands dropped files to the application.
    auto* plain = new TFrameWindow(nullptr, "plain", ClientWindow());
    // SetMainWindow hands back the previous main window, and the caller has to delete it. The
    // pointer frame is not valid after this line.
    delete app.SetMainWindow(plain);
    ASSERT_TRUE(plain->Create());
    win::DroppedFiles files;
    files.Names = {"/data/d.TRC"};
    // The handle goes straight into the message, and FilterApp::EvDropFiles releases it when the
    // message arrives.
    plain->PostMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(win::CreateDropHandle(files)), 0);
    owltest::Drain();
    EXPECT_EQ(app.Dropped, (std::vector<std::string>{"/data/d.TRC"}));
}

TEST(SystemMenuTest, StayOnTopKeepsTheFrameAboveOthers) {
    DropFrame frame;
    ASSERT_TRUE(frame.Create());
    // With SWP_NOMOVE and SWP_NOSIZE the four zeros are ignored and only the stacking changes.
    frame.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(frame.GetWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
    // Changing window flags makes Qt hide the widget, so the frame has to be shown again; hence
    // this check after each change.
    EXPECT_TRUE(frame.IsWindowVisible());
    frame.SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(frame.GetWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(frame.IsWindowVisible());
}

TEST(SystemMenuTest, StandardCommandsActOnTheWindow) {
    DropFrame frame;
    ASSERT_TRUE(frame.Create());
    frame.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(frame.IsZoomed());
    // The value sent is 0xF120 | 2 = 0xF122. Masked with 0xFFF0 it is SC_RESTORE again, so the
    // window must restore as usual.
    frame.SendMessage(WM_SYSCOMMAND, SC_RESTORE | 0x0002, 0); // the low bits are the system's own
    EXPECT_FALSE(frame.IsZoomed());
    frame.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(frame.IsIconic());
    frame.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(frame.IsIconic());
}

TEST(SystemMenuTest, MdiChildShowsItsOwnFromItsCaption) {
    TMDIFrame frame("Calyra", 0);
    ASSERT_TRUE(frame.Create());
    auto* child = new TMDIChild(*frame.GetClientWindow(), "View", new TWindow(nullptr, "view"));
    ASSERT_TRUE(child->Create());
    // The change is made on the Windows side of the menu; the checks below look for it in the Qt
    // menu of the subwindow.
    TSystemMenu(child->GetHandle()).EnableMenuItem(SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
    auto* sub = qobject_cast<QMdiSubWindow*>(child->GetWidget());
    ASSERT_NE(sub, nullptr);
    QMenu* qmenu = sub->systemMenu();
    ASSERT_NE(qmenu, nullptr);
    Q_EMIT qmenu->aboutToShow();
    std::vector<std::pair<std::string, bool>> actions;
    for (QAction* action : qmenu->actions()) {
        // Separators are left out, so the seven entries of the standard menu give six actions.
        if (!action->isSeparator()) {
            actions.emplace_back(action->text().toStdString(), action->isEnabled());
        }
    }
    EXPECT_EQ(actions.size(), 6u);
    // Without the separator the order is Restore, Move, Size, Minimize, Maximize, Close, which
    // puts the greyed Maximize at index 4.
    EXPECT_EQ(actions[4], (std::pair<std::string, bool>{"Ma&ximize", false}));
    EXPECT_EQ(actions[0], (std::pair<std::string, bool>{"&Restore", true}));
}

// An MDI child that records its activations and may refuse SC_CLOSE.
class RecordingChild : public TMDIChild {
public:
    RecordingChild(TMDIClient& client, const char* title, DWORD removeStyles = 0)
        : TMDIChild(client, title, ClientWindow()) {
        // Takes styles away before the window is created, while Attr still decides how it will
        // look. The default of 0 removes nothing.
        Attr.Style &= ~removeStyles;
    }
    // Records the pair only and does not pass it to the base class.
    void EvMDIActivate(HWND activated, HWND deactivated) override {
        Activations.emplace_back(activated, deactivated);
    }
    // The command is compared without its low four bits, since a move from the caption arrives as
    // SC_MOVE | HTCAPTION, 0xF012. A refused command is logged but never reaches the base class,
    // so nothing happens to the window.
    void EvSysCommand(UINT cmdType, const TPoint& point) override {
        SysCommands.push_back(cmdType);
        const UINT command = cmdType & 0xFFF0;
        if ((command == SC_CLOSE && RefuseClose) || (command == SC_MAXIMIZE && RefuseMaximize)) {
            return;
        }
        TMDIChild::EvSysCommand(cmdType, point);
    }
    // The base class turns a press on the caption into the move command, so returning early is
    // what pins the window.
    void EvNCLButtonDown(UINT hitTest, const TPoint& point) override {
        Presses.push_back(hitTest);
        if (hitTest == HTCAPTION && PinCaption) {
            return; // cannot be dragged
        }
        TMDIChild::EvNCLButtonDown(hitTest, point);
    }
    std::vector<std::pair<HWND, HWND>> Activations;
    std::vector<UINT> SysCommands;
    std::vector<UINT> Presses;
    bool RefuseClose = false;
    bool RefuseMaximize = false;
    bool PinCaption = false;
};

TEST(SystemMenuTest, ClosingFromTheCaptionIsASystemCommand) {
    TMDIFrame frame("Calyra", 0);
    ASSERT_TRUE(frame.Create());
    auto* child = new RecordingChild(*frame.GetClientWindow(), "Record");
    ASSERT_TRUE(child->Create());
    child->RefuseClose = true;
    QCloseEvent close;
    // A close event from Qt has to pass through SC_CLOSE and EvSysCommand. As the child refuses it
    // there, the window must survive even after Drain.
    QCoreApplication::sendEvent(child->GetWidget(), &close);
    owltest::Drain();
    ASSERT_TRUE(child->IsWindow());
    child->RefuseClose = false;
    // A new event, because the first one already carries the accept state left by the refused
    // attempt.
    QCloseEvent again;
    QCoreApplication::sendEvent(child->GetWidget(), &again);
    // The window is destroyed at once, while the child object lives until Drain; that is why it
    // can still be asked here but not after the next line.
    EXPECT_FALSE(child->IsWindow());
    owltest::Drain(); // the closed child is deleted
    EXPECT_TRUE(frame.GetClientWindow()->GetMDIChildren().empty());
}

// Presses the left button at `point` of an MDI child's own widget (its
// caption or border), once or twice.
void PressOnFrame(TMDIChild& child, QPoint point, QEvent::Type type = QEvent::MouseButtonPress) {
    QWidget* sub = child.GetWidget();
    // For a double click the type replaces the press: a single double-click event is sent, with no
    // ordinary press before it.
    QMouseEvent press(type, point, sub->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sub, &press);
    // The release ends the press, so no drag stays in progress for the next call.
    QMouseEvent release(QEvent::MouseButtonRelease, point, sub->mapToGlobal(point), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(sub, &release);
}

TEST(SystemMenuTest, CaptionPressesAreNonClientMessagesAndSystemCommands) {
    TMDIFrame frame("Calyra", 0);
    ASSERT_TRUE(frame.Create());
    frame.GetWidget()->resize(800, 600);
    auto* child = new RecordingChild(*frame.GetClientWindow(), "Record");
    ASSERT_TRUE(child->Create());
    owltest::Drain();
    // The inner widget starts below the caption, so its top edge gives the height of the strip
    // above it. With a top of 24, the point pressed is at y = 12, halfway up the caption.
    const QRect inner = qobject_cast<QMdiSubWindow*>(child->GetWidget())->widget()->geometry();
    ASSERT_GT(inner.top(), 4);
    const QPoint caption(inner.center().x(), inner.top() / 2);

    PressOnFrame(*child, caption);
    EXPECT_EQ(child->Presses, (std::vector<UINT>{HTCAPTION}));
    // The press went through the base class, which answered with a move command that carries the
    // hit-test code in its low bits.
    EXPECT_EQ(child->SysCommands, (std::vector<UINT>{SC_MOVE | HTCAPTION}));

    child->PinCaption = true;
    PressOnFrame(*child, caption);
    EXPECT_EQ(child->Presses.size(), 2u);
    EXPECT_EQ(child->SysCommands.size(), 1u); // taken by the window: no move

    child->RefuseMaximize = true;
    PressOnFrame(*child, caption, QEvent::MouseButtonDblClick);
    // PinCaption is still set, so this command cannot have come from the base class's handling of
    // a press. It is logged before it is refused, and the child therefore stays unzoomed.
    EXPECT_EQ(child->SysCommands.back(), SC_MAXIMIZE);
    EXPECT_FALSE(child->IsZoomed());
}

TEST(SystemMenuTest, MdiChildCaptionFollowsItsStyle) {
    TMDIFrame frame("Calyra", 0);
    ASSERT_TRUE(frame.Create());
    auto* normal = new RecordingChild(*frame.GetClientWindow(), "View");
    // Created without a system menu and without the maximise and minimise boxes, for comparison
    // with the untouched child.
    auto* fixed = new RecordingChild(*frame.GetClientWindow(), "Live", WS_SYSMENU | WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
    ASSERT_TRUE(normal->Create() && fixed->Create());
    const Qt::WindowFlags normalFlags = normal->GetWidget()->windowFlags();
    EXPECT_TRUE(normalFlags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(normalFlags & Qt::WindowMaximizeButtonHint);
    const Qt::WindowFlags fixedFlags = fixed->GetWidget()->windowFlags();
    // Taking away WS_SYSMENU removes the close button as well as the menu itself.
    EXPECT_FALSE(fixedFlags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(fixedFlags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(fixedFlags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(fixed->GetSystemMenu(false), nullptr);
}

TEST(SystemMenuTest, ActivationTellsBothChildren) {
    TMDIFrame frame("Calyra", 0);
    ASSERT_TRUE(frame.Create());
    TMDIClient& client = *frame.GetClientWindow();
    auto* first = new RecordingChild(client, "First");
    auto* second = new RecordingChild(client, "Second");
    ASSERT_TRUE(first->Create() && second->Create());
    // Sets a known starting point. The logs are then cleared, so activations caused by creating
    // the children do not count.
    client.ActivateChild(first);
    first->Activations.clear();
    second->Activations.clear();
    client.ActivateChild(second);
    // Both children get the same pair, the activated handle first. A child learns its part by
    // comparing the handles with its own.
    const std::pair<HWND, HWND> change{second->GetHandle(), first->GetHandle()};
    EXPECT_EQ(first->Activations, (std::vector<std::pair<HWND, HWND>>{change}));
    EXPECT_EQ(second->Activations, (std::vector<std::pair<HWND, HWND>>{change}));
}

} // namespace
