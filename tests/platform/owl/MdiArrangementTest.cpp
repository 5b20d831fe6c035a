// The MDI client's arrangements (cascade, tile), the Window menu's list of
// open children, where new children and dialogs appear, the frame's tool
// bars that never widen it, and the icon of the frame's system menu.

#include "TestSupport.h"

#include "platform/owl/ComboBox.h"
#include "platform/owl/ControlBar.h"
#include "platform/owl/DecoratedFrame.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Module.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OWL;

namespace {

// Builds a real MDI frame from a small resource module and checks the geometry and menus that
// result. Commands go to the client as WM_COMMAND messages, and the outcome is read from the Qt
// widgets beneath the OWL objects. Much of that layout happens in queued events, so the tests
// drain the queue after a change before they measure. The later tests use the same module for a
// frame with an oversized tool bar and for a dialog built from a template.
constexpr UINT kCascade = CM_CASCADECHILDREN;
constexpr UINT kTile = CM_TILECHILDREN;

// The module is built on the first call and shared by the tests from then on; being static, it
// outlives the frames and dialogs that are given its address.
TModule& WindowsModule() {
    using win::MenuItemTemplate;
    static TModule module("MDIWINDOWS", [](win::ResourceModule& r) {
        // The order matters: WindowMenu() finds the Window menu by its place, second in the bar.
        r.AddMenu(50, {{MenuItemTemplate::Popup("&File", {MenuItemTemplate::Item("E&xit", 24310)}),
                        MenuItemTemplate::Popup("&Window", {MenuItemTemplate::Item("&Cascade", kCascade),
                                                            MenuItemTemplate::Item("&Tile", kTile)})}});
        // The text choice dialog: its combo box is made with room for its
        // drop-down list, which reaches over the buttons below it.
        win::DialogTemplate choice;
        choice.caption = "Select a comment";
        choice.cx = 220;
        choice.cy = 90;
        choice.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        // Each item gives class, text, id, x, y, width, height and style. The combo box reaches
        // from 22 to 82, past the buttons' top at 70, so taking its height literally would cover
        // them.
        choice.items = {
            {"STATIC", "Select a comment from the list or type a new one", -1, 8, 8, 204, 10, WS_CHILD | WS_VISIBLE},
            {"COMBOBOX", "", 2211, 8, 22, 204, 60, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN},
            {"BUTTON", "OK", IDOK, 56, 70, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {"BUTTON", "Cancel", IDCANCEL, 114, 70, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP},
        };
        r.AddDialog(2210, choice);
    });
    return module;
}

// Makes a bare view without a parent; the TMDIChild it is handed to takes it as its client.
TWindow* View(const char* name) {
    auto* view = new TWindow(nullptr, name);
    view->Attr.Style = WS_CHILD | WS_VISIBLE;
    return view;
}

class MdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Frame.Create());
        // Large enough for the views of 300 and 400 pixels that the placement test puts inside the
        // client.
        Frame.GetWidget()->resize(1000, 700);
        Frame.GetWidget()->show();
        owltest::Drain();
    }
    TMDIClient& Client() { return *Frame.GetClientWindow(); }
    QMdiArea& Area() { return *qobject_cast<QMdiArea*>(Client().GetWidget()); }
    // In the viewport's own coordinates, which are also those of the child windows' geometry. It
    // is measured anew at each call, since the layout can change the size.
    QRect Room() { return QRect(QPoint(0, 0), Area().viewport()->size()); }
    TMDIChild* AddChild(const char* title) {
        auto* child = new TMDIChild(Client(), title, View(title));
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(child->Create());
        owltest::Drain();
        return child;
    }
    static QMdiSubWindow& Sub(TMDIChild* child) { return *qobject_cast<QMdiSubWindow*>(child->GetWidget()); }
    QMenu& WindowMenu() {
        auto* main = qobject_cast<QMainWindow*>(Frame.GetWidget());
        QMenu* menu = main->menuBar()->actions().at(1)->menu();
        // Opening the menu is only announced, not done: the signal lets the list of views be
        // brought up to date without a popup on screen.
        Q_EMIT menu->aboutToShow();
        return *menu;
    }

    TMDIFrame Frame{"Calyra", 50, nullptr, &WindowsModule()};
};

TEST_F(MdiTest, CascadeKeepsEveryViewLargeAndInsideAndLeavesIconsAlone) {
    std::vector<TMDIChild*> children;
    for (const char* title : {"One", "Two", "Three", "Four"}) {
        children.push_back(AddChild(title));
    }
    children[1]->ShowWindow(SW_MINIMIZE);
    owltest::Drain();
    // Taken after the drain, when the icon has settled, to compare with its place after the
    // cascade.
    const QRect icon = Sub(children[1]).geometry();

    Client().HandleMessage(WM_COMMAND, kCascade, 0);
    owltest::Drain();

    const QRect room = Room();
    // Starts left of and above the room, so a first view at (0, 0) passes the strict comparisons
    // below.
    QPoint previous(-1, -1);
    QSize size;
    for (TMDIChild* child : {children[0], children[2], children[3]}) {
        const QRect placed = Sub(child).geometry();
        EXPECT_TRUE(room.contains(placed)) << child->GetCaption();
        EXPECT_GE(placed.width(), room.width() / 2) << child->GetCaption();
        EXPECT_GE(placed.height(), room.height() / 2) << child->GetCaption();
        EXPECT_GT(placed.x(), previous.x());
        EXPECT_GT(placed.y(), previous.y());
        // A default QSize is invalid, so the first view only sets the size that the following ones
        // must match.
        if (size.isValid()) {
            EXPECT_EQ(placed.size(), size);
        }
        size = placed.size();
        previous = placed.topLeft();
    }
    EXPECT_TRUE(children[1]->IsIconic());
    EXPECT_EQ(Sub(children[1]).geometry(), icon);
}

TEST_F(MdiTest, TileLeavesTheIconRowUncoveredAndFillsTheRest) {
    std::vector<TMDIChild*> children;
    for (const char* title : {"One", "Two", "Three", "Four"}) {
        children.push_back(AddChild(title));
    }
    children[3]->ShowWindow(SW_MINIMIZE);
    owltest::Drain();
    const QRect icon = Sub(children[3]).geometry();
    // The icon must lie low in the client for its top edge to serve below as the height left to
    // the tiled views.
    ASSERT_GT(icon.top(), Room().height() / 2);

    Client().HandleMessage(WM_COMMAND, kTile, 0);
    owltest::Drain();

    int covered = 0;
    for (TMDIChild* child : {children[0], children[1], children[2]}) {
        const QRect placed = Sub(child).geometry();
        EXPECT_FALSE(placed.intersects(icon)) << child->GetCaption();
        EXPECT_TRUE(Room().contains(placed)) << child->GetCaption();
        // Adds up the areas; together with the checks above, a large sum means little room is left
        // unused.
        covered += placed.width() * placed.height();
    }
    // Three views in two columns fill everything above the icons.
    EXPECT_GE(covered, Room().width() * icon.top() * 95 / 100);
    // Half the width, not a third: three views are laid out in two columns, not side by side.
    EXPECT_EQ(Sub(children[0]).geometry().width(), Room().width() / 2);
    EXPECT_TRUE(children[3]->IsIconic());
}

TEST_F(MdiTest, WindowMenuListsTheOpenViewsAndBringsOneBack) {
    TMDIChild* first = AddChild("EMG Sweep");
    TMDIChild* second = AddChild("Jaw & Teeth");
    first->ShowWindow(SW_MINIMIZE);
    // Makes the second view the active one, so the check mark has a known place in the list.
    Client().ActivateChild(second);
    owltest::Drain();
    ASSERT_TRUE(first->IsIconic());

    std::vector<std::string> texts;
    std::vector<bool> checked;
    QAction* firstEntry = nullptr;
    for (QAction* action : WindowMenu().actions()) {
        // Separators are written as "-", so the comparison also covers where the list is parted
        // from the commands.
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        checked.push_back(action->isChecked());
        if (action->text() == "&1 EMG Sweep") {
            firstEntry = action;
        }
    }
    // The number is the entry's shortcut key. An ampersand in a title is doubled, or Qt would take
    // it for a shortcut mark and not show it.
    EXPECT_EQ(texts, (std::vector<std::string>{"&Cascade", "&Tile", "-", "&1 EMG Sweep", "&2 Jaw && Teeth"}));
    // Runs parallel to the texts, separator included; only the active view is checked.
    EXPECT_EQ(checked, (std::vector<bool>{false, false, false, false, true}));

    ASSERT_NE(firstEntry, nullptr);
    // Choosing an entry both restores the minimised view and makes it active.
    firstEntry->trigger();
    owltest::Drain();
    EXPECT_FALSE(first->IsIconic());
    EXPECT_EQ(Client().GetActiveMDIChild(), first);
}

TEST_F(MdiTest, WindowMenuOfAFrameWithoutViewsHoldsOnlyItsCommands) {
    std::vector<std::string> texts;
    for (QAction* action : WindowMenu().actions()) {
        texts.push_back(action->text().toStdString());
    }
    // With no views there is no separator either, so the menu does not end in a stray line.
    EXPECT_EQ(texts, (std::vector<std::string>{"&Cascade", "&Tile"}));
}

TEST_F(MdiTest, ANewViewThatWouldReachBeyondTheClientIsMovedOnToIt) {
    const QRect room = Room();
    // Pairs the rectangle asked for with the position expected; the size must come out unchanged.
    struct Case {
        QRect made;
        QPoint expected;
    };
    // The first view starts 100 pixels before the right edge and is 400 wide, so it moves left by
    // 300 and keeps its y of 20. For the oversized one, lining up the right edges would give x =
    // -50, which is held at 0.
    const std::vector<Case> cases = {
        {QRect(room.width() - 100, 20, 400, 300), QPoint(room.width() - 400, 20)},
        {QRect(30, room.height() - 50, 300, 200), QPoint(30, room.height() - 200)},
        {QRect(room.width() - 10, room.height() - 10, 300, 200), QPoint(room.width() - 300, room.height() - 200)},
        // Larger than the client: its top-left corner stays in sight.
        {QRect(200, 100, room.width() + 50, 200), QPoint(0, 100)},
        {QRect(10, 10, 300, 200), QPoint(10, 10)},
    };
    for (const Case& c : cases) {
        // The children of earlier cases stay open, so the placement must not depend on them.
        auto* child = new TMDIChild(Client(), "Placed", View("placed"));
        child->Attr.X = c.made.x();
        child->Attr.Y = c.made.y();
        child->Attr.W = c.made.width();
        child->Attr.H = c.made.height();
        ASSERT_TRUE(child->Create());
        owltest::Drain();
        EXPECT_EQ(Sub(child).pos(), c.expected) << c.made.x() << "," << c.made.y();
        EXPECT_EQ(Sub(child).size(), c.made.size());
    }
}

TEST_F(MdiTest, TheSystemMenuButtonShowsTheFramesOwnIcon) {
    QImage picture(16, 16, QImage::Format_ARGB32);
    // One solid colour, so that a single pixel from the middle tells whose icon is shown.
    picture.fill(QColor(200, 30, 40));
    // Set after the frame was created, so the button has to follow a later change of icon.
    Frame.GetWidget()->setWindowIcon(QIcon(QPixmap::fromImage(picture)));
    auto* main = qobject_cast<QMainWindow*>(Frame.GetWidget());
    auto* button = qobject_cast<QToolButton*>(main->menuBar()->cornerWidget(Qt::TopLeftCorner));
    ASSERT_NE(button, nullptr);
    const QImage shown = button->icon().pixmap(16, 16).toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(8, 8), QColor(200, 30, 40));
}

// ---------------------------------------------------------------------------
// Tool bars

// A gadget of a fixed size that draws nothing.
class WideGadget : public TGadget {
public:
    // The width comes from the test, which needs a gadget wider than whatever screen it runs on.
    explicit WideGadget(int width) : TGadget(0, None), Width(width) {}
    void GetDesiredSize(TSize& size) const override { size = TSize(Width, 24); }
    QWidget* CreateWidget(QWidget* parent) override { return new QWidget(parent); }

private:
    int Width;
};

TEST(DecoratedFrameTest, AToolBarWiderThanTheScreenNeitherWidensNorUnmaximisesTheFrame) {
    TDecoratedMDIFrame frame("Calyra", TResId(), nullptr, false, &WindowsModule());
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    auto* bar = new TDockableControlBar(&frame);
    // On a screen 1920 pixels wide the bar asks for at least 2220, more than the frame could ever
    // show.
    bar->Insert(*new WideGadget(screenWidth + 300));
    frame.Insert(*bar, TDecoratedMDIFrame::Top);
    ASSERT_TRUE(frame.Create());
    frame.GetWidget()->showMaximized();
    owltest::Drain();

    // Qt does not let a window get narrower than its minimum, so a bar that passed its full width
    // on would push the frame past the screen.
    EXPECT_LE(frame.GetWidget()->minimumSizeHint().width(), screenWidth);
    EXPECT_LE(frame.GetWidget()->minimumWidth(), screenWidth);
    EXPECT_LE(frame.GetWidget()->width(), screenWidth);
    EXPECT_TRUE(frame.GetWidget()->isMaximized());
    // The bar still asks for all of its gadgets' width.
    EXPECT_GE(bar->GetWidget()->sizeHint().width(), screenWidth + 300);
}

// ---------------------------------------------------------------------------
// Dialogs

class ChoiceDialog : public TDialog {
public:
    explicit ChoiceDialog(TWindow* parent) : TDialog(parent, 2210, &WindowsModule()) {
        // Given an id but no position: 2211 ties the object to the combo box in the template,
        // which supplies the rectangle.
        Combo = new TComboBox(this, 2211, 120);
    }
    TComboBox* Combo;
};

TEST_F(MdiTest, ADialogOpensCentredOverItsOwnerWithItsComboAboveItsButtons) {
    // Moved away from the screen's corner, so a dialog left at a default position is not taken for
    // a centred one.
    Frame.GetWidget()->move(100, 50);
    owltest::Drain();
    ChoiceDialog dialog(&Frame);
    // Create() rather than a modal run, so the test keeps control and can measure the dialog while
    // it is shown.
    ASSERT_TRUE(dialog.Create());
    dialog.GetWidget()->show();
    owltest::Drain();

    const QRect owner = Frame.GetWidget()->frameGeometry();
    const QRect shown = dialog.GetWidget()->frameGeometry();
    // Two pixels of tolerance, since halving odd widths and heights rounds.
    EXPECT_NEAR(shown.center().x(), owner.center().x(), 2);
    EXPECT_NEAR(shown.center().y(), owner.center().y(), 2);

    auto* combo = qobject_cast<QComboBox*>(dialog.Combo->GetWidget());
    ASSERT_NE(combo, nullptr);
    for (QPushButton* button : dialog.GetWidget()->findChildren<QPushButton*>()) {
        EXPECT_LT(combo->geometry().bottom(), button->geometry().top()) << button->text().toStdString();
    }
    // The closed box has its natural height; the template's 60 units also count the drop-down
    // list.
    EXPECT_EQ(combo->height(), combo->sizeHint().height());
    dialog.GetWidget()->hide();
}

} // namespace
