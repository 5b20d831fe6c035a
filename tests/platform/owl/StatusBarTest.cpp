// The status bar and its gadgets, the decorated MDI frame that shows it,
// menu hints in its message field, and the harbour that docks tool bars.

#include "TestSupport.h"

#include "platform/owl/Controls.h"
#include "platform/owl/DecoratedFrame.h"
#include "platform/owl/Harbor.h"
#include "platform/owl/Slider.h"
#include "platform/owl/StatusBar.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>


using namespace OWL;

namespace {

// The ids serve both as menu commands and as string numbers, which is how a menu item finds its
// hint. Only kOpen has a string, so kSave stands for a command without one.
constexpr UINT kOpen = 24330;
constexpr UINT kSave = 24331;

// The module is built on the first call and then shared by all the tests, so it outlives every
// frame that refers to it. Menu 50 is the number the frames are given.
TModule& FrameModule() {
    using win::MenuItemTemplate;
    static TModule module("FRAMES", [](win::ResourceModule& r) {
        r.AddMenu(50, {{MenuItemTemplate::Popup("&File", {MenuItemTemplate::Item("&Open...\tCtrl+O", kOpen),
                                                          MenuItemTemplate::Item("&Save", kSave)})}});
        // The line break divides the string: the part before it is the status-bar hint, the part
        // after it the tooltip.
        r.AddStrings({{kOpen, "Opens a patient trace\nOpen a file"}});
    });
    return module;
}

// The gadgets' texts from left to right as the status bar shows them.
std::vector<std::string> ShownTexts(QStatusBar& bar) {
    std::vector<std::pair<int, std::string>> labels;
    for (QLabel* label : bar.findChildren<QLabel*>()) {
        // Visibility is asked relative to the bar, so labels count even while the frame itself has
        // not been shown.
        if (label->isVisibleTo(&bar)) {
            labels.emplace_back(label->x(), label->text().toStdString());
        }
    }
    // Pairs sort by their first member, so the x position puts the texts in order from left to
    // right, whatever order Qt lists the labels in.
    std::sort(labels.begin(), labels.end());
    std::vector<std::string> texts;
    for (auto& [x, text] : labels) {
        texts.push_back(text);
    }
    return texts;
}

// The status bar of the main window, built the program's way.
class StatusBarTest : public ::testing::Test {
protected:
    // The bar brings a message gadget of its own. Before without a neighbour puts 80 ahead of it
    // and After puts the clock last; the others go in from right to left, each before a gadget
    // that is already there. The result is 80, message, 75, 76, 77, 78.
    void SetUp() override {
        frame_ = new TDecoratedMDIFrame("Calyra - Patient Mode", 50, nullptr, true, &FrameModule());
        bar_ = new TStatusBar(frame_, TGadget::Recessed, 0, new TGadgetWindowFont(10, false, false));
        bar_->Insert(*new TTextGadget(80, TGadget::Recessed, TTextGadget::Left, 8, " "), TGadgetWindow::Before);
        // The clock asks this function for its text, so a test sets the time through now_. The
        // function holds the fixture's address, so the gadget must not outlive the fixture.
        clock_ = new TTimeGadget([this](std::string& text) { text = now_; }, 78, TGadget::Recessed,
                                 TTextGadget::Center, 8);
        bar_->Insert(*clock_, TGadgetWindow::After);
        auto* patient = new TTextGadget(77, TGadget::Recessed, TTextGadget::Left, 10, " ");
        bar_->Insert(*patient, TGadgetWindow::Before, clock_);
        auto* reports = new TTextGadget(76, TGadget::Recessed, TTextGadget::Left, 8, " ");
        bar_->Insert(*reports, TGadgetWindow::Before, patient);
        bar_->Insert(*new TTextGadget(75, TGadget::Recessed, TTextGadget::Left, 4, " "), TGadgetWindow::Before,
                     reports);
        frame_->Insert(*bar_, TDecoratedMDIFrame::Bottom);
    }
    void TearDown() override {
        // Only the frame is deleted here; the bar and its gadgets were made under it and are not
        // deleted separately.
        delete frame_;
        owltest::Drain();
    }
    // Dereferences the cast without a check, so it may be called only once the frame has been
    // created.
    QMainWindow& MainWindow() { return *qobject_cast<QMainWindow*>(frame_->GetWidget()); }

    std::string now_ = "09:15:00";
    TDecoratedMDIFrame* frame_ = nullptr;
    TStatusBar* bar_ = nullptr;
    TTimeGadget* clock_ = nullptr;
};

TEST_F(StatusBarTest, GadgetsTakeTheirPlacesAndWidths) {
    std::vector<int> ids;
    for (TGadget* gadget : bar_->GetGadgets()) {
        ids.push_back(gadget->GetId());
    }
    // The order is already settled before any widget exists; the texts further down check that the
    // labels on screen follow it.
    EXPECT_EQ(ids, (std::vector<int>{80, IDG_MESSAGE, 75, 76, 77, 78}));

    ASSERT_TRUE(frame_->Create());
    frame_->GetWidget()->resize(900, 600);
    owltest::Drain();
    EXPECT_EQ(MainWindow().statusBar(), bar_->GetWidget());
    QStatusBar& bar = *qobject_cast<QStatusBar*>(bar_->GetWidget());
    // The empty second text is the message field; the single blanks are the starting texts of the
    // other gadgets.
    EXPECT_EQ(ShownTexts(bar), (std::vector<std::string>{" ", "", " ", " ", " ", "09:15:00"}));

    // Widths follow the font's average character (10 points: 13 pixels high).
    const int average = bar_->GetFontAverageCharWidth();
    EXPECT_EQ(bar.font().pixelSize(), 13);
    // The character counts repeat those given in SetUp. What is left of a label's width after that
    // many average characters must be the frame plus two pixels of margin on either side.
    for (auto [id, chars] : {std::pair{80, 8}, {75, 4}, {76, 8}, {77, 10}, {78, 8}}) {
        auto* label = qobject_cast<QLabel*>(bar_->GadgetWithId(id)->GetWidget());
        ASSERT_NE(label, nullptr) << id;
        const int frameAndMargins = label->width() - chars * average;
        EXPECT_EQ(frameAndMargins, 2 * (label->frameWidth() + 2)) << id;
        EXPECT_EQ(label->frameShape(), QFrame::Panel) << id;
        EXPECT_EQ(label->frameShadow(), QFrame::Sunken) << id;
    }
    auto* clockLabel = qobject_cast<QLabel*>(clock_->GetWidget());
    EXPECT_TRUE(clockLabel->alignment() & Qt::AlignHCenter);
    // The message field takes the rest of the bar.
    auto* message = qobject_cast<QLabel*>(bar_->GadgetWithId(IDG_MESSAGE)->GetWidget());
    // The bar is 900 pixels wide and the fixed gadgets take 38 characters and their frames, so the
    // message field must get well over 300.
    EXPECT_GT(message->width(), 300);
    EXPECT_EQ(bar_->GadgetWithId(12345), nullptr);
}

TEST_F(StatusBarTest, TextsShowBeforeAndAfterCreation) {
    // Set while the gadget has no label yet, so the text has to be kept and handed to the label
    // when it is made.
    static_cast<TTextGadget*>(bar_->GadgetWithId(77))->SetText("Smith, Anna");
    ASSERT_TRUE(frame_->Create());
    auto* patient = static_cast<TTextGadget*>(bar_->GadgetWithId(77));
    EXPECT_EQ(qobject_cast<QLabel*>(patient->GetWidget())->text(), "Smith, Anna");
    // The byte B5 is the micro sign in the Windows western code page. GetText returns the byte
    // unchanged, while the label must show the Unicode character.
    patient->SetText("Jones \xB5");
    EXPECT_STREQ(patient->GetText(), "Jones \xB5");
    EXPECT_EQ(qobject_cast<QLabel*>(patient->GetWidget())->text(), QString::fromUtf8("Jones µ"));
    bar_->SetText("Connected");
    EXPECT_STREQ(static_cast<TTextGadget*>(bar_->GadgetWithId(IDG_MESSAGE))->GetText(), "Connected");
}

TEST_F(StatusBarTest, TimeGadgetShowsTheClockAndRefreshes) {
    ASSERT_TRUE(frame_->Create());
    EXPECT_STREQ(clock_->GetText(), "09:15:00");
    // Changing now_ alone shows nothing; UpdateTime makes the gadget ask its function again and
    // refresh the label.
    now_ = "09:15:01";
    clock_->UpdateTime();
    EXPECT_EQ(qobject_cast<QLabel*>(clock_->GetWidget())->text(), "09:15:01");

    std::string text;
    TTimeGadget::GetSystemTime(text);
    // Checks only the form, two digits three times with colons, because the actual time cannot be
    // known here.
    const QRegularExpression clock("^[0-2][0-9]:[0-5][0-9]:[0-6][0-9]$");
    EXPECT_TRUE(clock.match(QString::fromStdString(text)).hasMatch()) << text;
}

TEST_F(StatusBarTest, MenuHintsShowInTheMessageFieldWhileTheMenuIsOpen) {
    ASSERT_TRUE(frame_->Create());
    bar_->SetText("Ready");
    auto* message = static_cast<TTextGadget*>(bar_->GadgetWithId(IDG_MESSAGE));

    QMenu* file = MainWindow().menuBar()->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    QAction* open = file->actions().at(0);
    QAction* save = file->actions().at(1);
    // The menu's signals are emitted by hand, so the hint is tested without opening a menu on the
    // screen.
    Q_EMIT file->hovered(open);
    EXPECT_STREQ(message->GetText(), "Opens a patient trace");
    Q_EMIT file->hovered(save); // no string resource: an empty hint
    EXPECT_STREQ(message->GetText(), "");
    bar_->SetText("Saved"); // a message while a hint shows waits for the menu to close
    EXPECT_STREQ(message->GetText(), "");
    // Closing the menu brings up the latest message set by the program, "Saved", and not the
    // "Ready" that showed before the hints.
    Q_EMIT file->aboutToHide();
    EXPECT_STREQ(message->GetText(), "Saved");
    EXPECT_STREQ(bar_->GetText(), "Saved");
}

TEST(HintTextTest, StatusAndTooltipPartsOfTheString) {
    // The window is never created; it needs only the module to look strings up in.
    TWindow window(nullptr, "hints", &FrameModule());
    char buffer[64];
    // The result is the length copied, without the closing zero: 21 characters before the line
    // break, 11 after it. A kind of hint the string does not hold gives 0.
    EXPECT_EQ(window.GetHintText(kOpen, buffer, sizeof buffer, htStatus), 21);
    EXPECT_STREQ(buffer, "Opens a patient trace");
    EXPECT_EQ(window.GetHintText(kOpen, buffer, sizeof buffer, htTooltip), 11);
    EXPECT_STREQ(buffer, "Open a file");
    EXPECT_EQ(window.GetHintText(kOpen, buffer, sizeof buffer, htUser), 0);
    EXPECT_EQ(window.GetHintText(kSave, buffer, sizeof buffer, htStatus), 0);
    EXPECT_STREQ(buffer, "");
    // Six bytes hold five characters and the closing zero, so the hint is cut to "Opens" and the
    // result is 5, not the full 21.
    char small[6];
    EXPECT_EQ(window.GetHintText(kOpen, small, sizeof small, htStatus), 5);
    EXPECT_STREQ(small, "Opens");
}

TEST(MenuTrackingTest, FrameWithoutTrackingLeavesTheMessageAlone) {
    // The fourth argument, false, turns menu tracking off. The message sent below names kOpen,
    // which does have a hint, so an unchanged "Ready" shows that the frame ignored it.
    auto* frame = new TDecoratedMDIFrame("Calyra", 50, nullptr, false, &FrameModule());
    auto* bar = new TStatusBar(frame);
    frame->Insert(*bar, TDecoratedMDIFrame::Bottom);
    ASSERT_TRUE(frame->Create());
    bar->SetText("Ready");
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(kOpen, MF_STRING), 0);
    EXPECT_STREQ(static_cast<TTextGadget*>(bar->GadgetWithId(IDG_MESSAGE))->GetText(), "Ready");
    delete frame;
    owltest::Drain();
}

// A window whose widget is a tool bar.
class ToolBarWindow : public TWindow {
public:
    using TWindow::TWindow;

protected:
    // The harbour and the frame look at the kind of widget, so supplying a QToolBar here is what
    // makes this window count as a tool bar.
    QWidget* CreateWidget(QWidget* parentWidget) override {
        auto* bar = new QToolBar(parentWidget);
        bar->addAction("Record");
        return bar;
    }
    bool UsesBackBuffer() const override { return false; }
};

TEST(HarborTest, DocksToolBarsMovablyAndDecorationsFixed) {
    auto* frame = new TDecoratedMDIFrame("Calyra", 50, nullptr, true, &FrameModule());
    THarbor harbor(*frame);
    auto* fixed = new ToolBarWindow(frame);
    frame->Insert(*fixed, TDecoratedMDIFrame::Top);
    ASSERT_TRUE(frame->Create());
    auto* docked = new ToolBarWindow(frame);
    // The window was not created beforehand, yet it has its widget afterwards, so Insert makes it
    // when needed.
    EXPECT_TRUE(harbor.Insert(*docked, alLeft));
    // A refused Insert must not disturb a bar that is already docked; the area checked below is
    // still the left one.
    EXPECT_FALSE(harbor.Insert(*docked, alNone));

    auto* mainWindow = qobject_cast<QMainWindow*>(frame->GetWidget());
    auto* fixedBar = qobject_cast<QToolBar*>(fixed->GetWidget());
    auto* dockedBar = qobject_cast<QToolBar*>(docked->GetWidget());
    ASSERT_NE(dockedBar, nullptr);
    EXPECT_EQ(mainWindow->toolBarArea(fixedBar), Qt::TopToolBarArea);
    EXPECT_FALSE(fixedBar->isMovable());
    EXPECT_EQ(mainWindow->toolBarArea(dockedBar), Qt::LeftToolBarArea);
    EXPECT_TRUE(dockedBar->isMovable());

    // A window that is not a tool bar is refused, made already or not.
    auto* plain = new TWindow(frame, "plain");
    plain->Create();
    EXPECT_FALSE(harbor.Insert(*plain, alTop));
    EXPECT_FALSE(harbor.Insert(*new TWindow(frame, "later"), alTop));
    delete frame;
    owltest::Drain();
}

TEST(DecoratedFrameTest, OtherWindowsFillRowsOfTheirOwnBetweenTheToolBarsAndTheClient) {
    auto* frame = new TDecoratedMDIFrame("Calyra", 50, new TMDIClient, true, &FrameModule());
    auto* tools = new ToolBarWindow(frame);
    frame->Insert(*tools, TDecoratedMDIFrame::Top);
    ASSERT_TRUE(frame->Create());
    QWidget* window = frame->GetWidget();
    window->resize(600, 400);
    // Counted before the label and slider go in, so that the same count at the end shows that no
    // row was left behind.
    const auto rowsBefore = window->findChildren<QToolBar*>().size();

    // Inserted after the frame exists, as a mode adds them.
    auto* label = new TStatic(frame, -1, "EGN Filter", 0, 0, 100, 16);
    frame->Insert(*label, TDecoratedMDIFrame::Top);
    auto* slider = new THSlider(frame, 83, 0, 0, 100, 20);
    frame->Insert(*slider, TDecoratedMDIFrame::Top);
    window->show();
    owltest::Drain();
    // The widgets may sit in different parents, so their own positions cannot be compared; mapping
    // them to the frame gives one common origin.
    auto placeOf = [window](QWidget* widget) {
        return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    };
    const QRect bar = placeOf(tools->GetWidget());
    const QRect text = placeOf(label->GetWidget());
    const QRect track = placeOf(slider->GetWidget());
    const QRect client = placeOf(frame->GetClientWindow()->GetWidget());
    // The heights given to the constructors, 16 and 20, are kept, while the width of 100 gives way
    // to the width of the frame.
    EXPECT_EQ(text.height(), 16);
    EXPECT_EQ(track.height(), 20);
    // QRect's bottom is the last row inside it, top + height - 1, so bars that touch without
    // overlapping still pass these comparisons.
    EXPECT_LE(bar.bottom(), text.top());
    EXPECT_LE(text.bottom(), track.top());
    EXPECT_LE(track.bottom(), client.top());
    EXPECT_GT(track.width(), 500) << "a row spans the frame";
    EXPECT_EQ(slider->GetParentO(), frame) << "notifications still go to the frame";

    // A destroyed window takes its row with it.
    delete slider;
    delete label;
    owltest::Drain();
    EXPECT_EQ(window->findChildren<QToolBar*>().size(), rowsBefore);
    delete frame;
    owltest::Drain();
}

} // namespace
