// Dialogs from templates with their data transfer, controls, owner-drawn
// buttons, and the message box shown by the program.

#include "TestSupport.h"

#include "platform/owl/Controls.h"
#include "platform/owl/DC.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/ProgressBar.h"
#include "platform/owl/Gdi.h"
#include "platform/owl/GdiObjects.h"
#include "platform/win/MessageBox.h"
#include "platform/win/UnansweredMessageBox.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QStyle>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

using namespace OWL;

namespace {

// Builds dialogs, controls and message boxes through the OWL and Win32 layers, then checks both
// the OWL objects and the Qt widgets beneath them. Modal dialogs run inside Execute, so each such
// test installs a driver callback first and puts the previous one back afterwards. Message boxes
// block in the same way and are answered by a zero-delay timer that has to be queued before the
// call. The templates are registered in code by modules held in function-local statics, built on
// first use and shared by the later tests. A dialog class ties itself to its template by the
// resource number and the control ids.
TModule& DialogModule() {
    static TModule module("DIALOGS", [](win::ResourceModule& r) {
        win::DialogTemplate tpl;
        tpl.caption = "Image Properties";
        tpl.x = 100;
        tpl.y = 100;
        tpl.cx = 240;
        tpl.cy = 120;
        tpl.style = DS_MODALFRAME | DS_CONTEXTHELP | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        // Positions and sizes are in dialog units, given as left, top, width, height. Ids 522 and
        // 521 are the ones PropertiesDialog binds its edits to. Tests below repeat some of these
        // rectangles as corners, so a change here must be made there too: the title edit 20, 20,
        // 206, 12 becomes (20, 20)-(226, 32).
        tpl.items = {
            {"STATIC", "Title", -1, 20, 10, 100, 8, SS_LEFT},
            {"EDIT", "", 522, 20, 20, 206, 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
            {"STATIC", "Description", -1, 20, 42, 100, 8, SS_LEFT},
            {"EDIT", "", 521, 20, 52, 206, 34, ES_MULTILINE | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP},
            {"BUTTON", "OK", IDOK, 44, 96, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
            {"BUTTON", "Cancel", IDCANCEL, 146, 96, 50, 14, BS_PUSHBUTTON | WS_TABSTOP},
        };
        r.AddDialog(520, tpl);
        // A narrow dialog with a long caption, its OK button in the middle.
        win::DialogTemplate narrow;
        narrow.caption = "Select the Speed of the Playback";
        narrow.cx = 100;
        narrow.cy = 40;
        narrow.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        // The button's centre is 25 + 50 / 2 = 50, half of the template's width of 100. The
        // caption test relies on this when it looks for OK at the middle of the widened dialog.
        narrow.items = {{"BUTTON", "OK", IDOK, 25, 20, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP}};
        r.AddDialog(530, narrow);
    });
    return module;
}

// Transfer buffer of PropertiesDialog. The dialog is handed only its address, so the fields must
// lie in the order in which the dialog constructs its edits, each as long as that edit's limit.
struct PropertiesBuffer {
    char title[40];
    char description[257];
};
// 40 + 257 = 297: char arrays need no padding, so a different size means the layout no longer
// matches the controls.
static_assert(sizeof(PropertiesBuffer) == 297);

class PropertiesDialog : public TDialog {
public:
    // The buffer is read when the dialog opens and written when it ends with OK, both after this
    // constructor has returned, so it must outlive the dialog. The tests declare it first for that
    // reason.
    PropertiesDialog(TWindow* parent, PropertiesBuffer& buffer) : TDialog(parent, 520, &DialogModule()) {
        // This form of TEdit takes only an id, since place and style come from the template. The
        // limit counts the terminating zero: 40 bytes hold 39 characters.
        Title = new TEdit(this, 522, sizeof buffer.title);
        Description = new TEdit(this, 521, sizeof buffer.description);
        SetTransferBuffer(&buffer);
    }
    TEdit* Title;
    TEdit* Description;
};

TEST(DialogTest, TransferFillsTheControlsAndOkCopiesThemBack) {
    PropertiesBuffer buffer{};
    std::strcpy(buffer.title, "Old title");
    std::strcpy(buffer.description, "Old description");
    TWindow owner(nullptr);
    ASSERT_TRUE(owner.Create());
    PropertiesDialog dialog(&owner, buffer);
    std::string seenTitle;
    // The driver is called while Execute is running, with the controls already created and filled.
    // It captures locals of this test by reference, so it must not stay installed after the test
    // ends.
    TDialogDriver previous = SetDialogDriver([&](TDialog& d) {
        auto& props = static_cast<PropertiesDialog&>(d);
        seenTitle = props.Title->GetText();
        EXPECT_STREQ(d.GetCaption(), "Image Properties");
        props.Title->SetText("A title much longer than the forty bytes the field can hold");
        props.Description->SetText("Line one\r\nline two");
        // PropertiesDialog makes no object for OK, so the cast depends on the dialog supplying a
        // TButton for the template's BUTTON item. Clicking it takes the same path as a user's
        // click, including the copy back into the buffer.
        dynamic_cast<TButton*>(d.GetDlgItemWindow(IDOK))->Click();
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    SetDialogDriver(previous);
    EXPECT_EQ(seenTitle, "Old title");
    // The first 40 characters end in "bytes"; with one byte kept for the terminating zero, 39
    // remain and the field ends in "byte".
    EXPECT_EQ(std::string(buffer.title), std::string("A title much longer than the forty bytes").substr(0, 39));
    EXPECT_STREQ(buffer.description, "Line one\r\nline two");
}

TEST(DialogTest, CancelLeavesTheBufferAsItWas) {
    PropertiesBuffer buffer{};
    std::strcpy(buffer.title, "Kept");
    PropertiesDialog dialog(nullptr, buffer);
    TDialogDriver previous = SetDialogDriver([](TDialog& d) {
        static_cast<PropertiesDialog&>(d).Title->SetText("Changed");
        // Sends what a click on Cancel would send: the command message with the button's id in
        // wParam.
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    SetDialogDriver(previous);
    EXPECT_STREQ(buffer.title, "Kept");
    // The window is gone once Execute returns, although the C++ object still exists.
    EXPECT_FALSE(dialog.IsWindow());
}

TEST(DialogTest, TemplateUnitsFollowTheDialogFont) {
    PropertiesBuffer buffer{};
    PropertiesDialog dialog(nullptr, buffer);
    TDialogDriver previous = SetDialogDriver([](TDialog& d) {
        const TRect edit = d.GetDlgItemWindow(522)->GetWindowRect();
        const TRect ok = d.GetDlgItemWindow(IDOK)->GetWindowRect();
        // A horizontal unit is a quarter of the font's average character
        // width, a vertical one an eighth of its height (8-point sans serif).
        const TRect hundred = d.MapDialogRect(TRect(0, 0, 400, 800));
        // 400 horizontal units are 400 / 4 = 100 average character widths, so 500 to 800 pixels
        // allow a character 5 to 8 pixels wide. 800 vertical units are 800 / 8 = 100 font heights,
        // so 1100 to 1600 allow a height of 11 to 16. The ranges leave room for different
        // installed fonts.
        EXPECT_GE(hundred.Width(), 500);
        EXPECT_LE(hundred.Width(), 800);
        EXPECT_GE(hundred.Height(), 1100);
        EXPECT_LE(hundred.Height(), 1600);
        EXPECT_EQ(edit.Width(), d.MapDialogRect(TRect(20, 20, 226, 32)).Width());
        // The template's 240 x 120 units measure the client area; caption and border are added
        // outside it.
        EXPECT_EQ(d.GetClientRect().Size(), d.MapDialogRect(TRect(0, 0, 240, 120)).Size());
        EXPECT_GT(ok.top, edit.bottom);
        // Ends the modal loop without a button, and the value given here is what Execute returns.
        d.CloseWindow(IDOK);
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    SetDialogDriver(previous);
}

// A child dialog: a bar of edits inside its parent window, ended by Enter.
TModule& BarModule() {
    static TModule module("BARS", [](win::ResourceModule& r) {
        win::DialogTemplate tpl;
        tpl.cx = 100;
        tpl.cy = 20;
        // WS_CHILD in place of WS_POPUP is what puts the dialog inside its parent. The template
        // lists no controls, so there is no default button, which the Enter test below depends on.
        tpl.style = WS_CHILD | WS_VISIBLE | WS_BORDER | DS_SETFONT;
        r.AddDialog(980, tpl);
    });
    return module;
}

class BarDialog : public TDialog {
public:
    explicit BarDialog(TWindow* parent) : TDialog(parent, 980, &BarModule()) {
        // The template has no item 981, so this edit is given its own text, rectangle and limit
        // and is created along with the dialog.
        Edit = new TEdit(this, 981, "text", 0, 0, 60, 20, 100);
    }
    // Counts before passing on, because the base method ends the dialog. The count lets a test
    // tell whether OK was reached at all.
    void CmOk() override {
        ++Oks;
        TDialog::CmOk();
    }
    TEdit* Edit;
    int Oks = 0;
};

// A created 300 x 200 window for a bar to sit in.
class BarParent : public TWindow {
public:
    BarParent() : TWindow(nullptr) {
        Attr.W = 300;
        Attr.H = 200;
        // EXPECT and not ASSERT: a failing ASSERT returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(Create());
    }
};

TEST(DialogTest, AChildTemplateMakesADialogInsideItsParent) {
    BarParent parent;
    BarDialog bar(&parent);
    ASSERT_TRUE(bar.Create());
    QWidget* widget = bar.GetWidget();
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(widget->isWindow());
    EXPECT_EQ(widget->parentWidget(), parent.GetWidget());
    // It moves and sizes as a child, in the parent's client coordinates.
    bar.MoveWindow(-2, -1, 250, 20);
    // geometry() of a child widget is relative to its parent, so the negative corner must arrive
    // unchanged and not be moved to 0, 0.
    EXPECT_EQ(widget->geometry(), QRect(-2, -1, 250, 20));
}

TEST(DialogTest, TheDialogProcedureAnswersInitDialogOnly) {
    class CountingBar : public BarDialog {
    public:
        using BarDialog::BarDialog;
        // Counts the calls and still lets the base class do its initialisation.
        bool EvInitDialog(HWND focus) override {
            ++Inits;
            return BarDialog::EvInitDialog(focus);
        }
        int Inits = 0;
    };
    TWindow parent(nullptr);
    ASSERT_TRUE(parent.Create());
    CountingBar bar(&parent);
    ASSERT_TRUE(bar.Create());
    // Creating the dialog may already have run EvInitDialog, so the check below compares with this
    // count and not with a fixed number.
    const int created = bar.Inits;
    EXPECT_TRUE(bar.DialogFunction(WM_INITDIALOG, 0, 0));
    EXPECT_EQ(bar.Inits, created + 1);
    // Messages of its owner pass through untouched.
    EXPECT_FALSE(bar.DialogFunction(WM_COMMAND, IDOK, 0));
    // False means not handled. The zero count and the live window below show that neither the OK
    // command nor Enter had a side effect when passed in this way.
    EXPECT_FALSE(bar.DialogFunction(WM_KEYDOWN, VK_RETURN, 0));
    EXPECT_EQ(bar.Oks, 0);
    EXPECT_TRUE(bar.IsWindow());
}

TEST(DialogTest, EnterWithoutADefaultButtonEndsTheDialogWithOk) {
    BarParent parent;
    BarDialog bar(&parent);
    ASSERT_TRUE(bar.Create());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the results can be checked at once without
    // running an event loop.
    QApplication::sendEvent(bar.Edit->GetWidget(), &enter);
    EXPECT_EQ(bar.Oks, 1);
    EXPECT_FALSE(bar.IsWindow());
    // The return value can still be read after the window has been destroyed.
    EXPECT_EQ(bar.GetReturnValue(), IDOK);
}

// An owner-drawn button that records what it was asked to draw.
class DrawnButton : public TControl {
public:
    // The owner-draw style must be in Attr before the control is created, so it is set here. Id 77
    // is the one ButtonParent's response table listens for.
    DrawnButton(TWindow* parent) : TControl(parent, 77, "", 5, 5, 40, 20) { Attr.Style |= BS_OWNERDRAW; }
    // The class name decides which kind of widget is created; with "BUTTON" the test below finds a
    // QPushButton.
    const char* GetClassName() override { return "BUTTON"; }
    void ODADrawEntire(DRAWITEMSTRUCT& dis) override { Draw(dis, TColor(0, 128, 0)); }
    // Called for a press as well as a release, so the action alone does not tell which; the colour
    // follows the ODS_SELECTED bit, red while pressed and green otherwise.
    void ODASelect(DRAWITEMSTRUCT& dis) override {
        Draw(dis, (dis.itemState & ODS_SELECTED) ? TColor(128, 0, 0) : TColor(0, 128, 0));
    }
    void Draw(DRAWITEMSTRUCT& dis, const TColor& color) {
        Actions.push_back(dis.itemAction);
        TDC dc(dis.hDC);
        dc.FillRect(dis.rcItem, TBrush(color));
    }
    std::vector<UINT> Actions;
};

class ButtonParent : public TWindow {
public:
    using TWindow::TWindow;
    static const TResponseTable<ButtonParent> ResponseTable;
    // Message lookup starts from the table returned here; without this override the entry for
    // button 77 would not be found.
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    void BnClicked() { ++Clicks; }
    int Clicks = 0;
};

// The first braces name the base table to go on to when no entry here matches, the second hold
// this class's own entries.
const TResponseTable<ButtonParent> ButtonParent::ResponseTable{
    {&TWindow::ResponseTable}, {OnChildNotify(77, BN_CLICKED, &ButtonParent::BnClicked)}};

TEST(ControlTest, OwnerDrawnButtonsDrawThroughDrawItem) {
    ButtonParent parent(nullptr);
    parent.Attr.W = 100;
    parent.Attr.H = 50;
    // Constructed with its parent before Create, so creating the parent creates the button as
    // well.
    auto* button = new DrawnButton(&parent);
    ASSERT_TRUE(parent.Create());
    // grab() renders the widget during the call, so the draw actions are recorded by the time it
    // returns.
    const QImage first = button->GetWidget()->grab().toImage();
    ASSERT_FALSE(button->Actions.empty());
    EXPECT_EQ(button->Actions.front(), ODA_DRAWENTIRE);
    EXPECT_EQ(first.pixel(10, 10), qRgb(0, 128, 0));
    auto* qbutton = qobject_cast<QPushButton*>(button->GetWidget());
    ASSERT_NE(qbutton, nullptr);
    // setDown changes the pressed look without emitting a click. That is why the single click()
    // further down must leave the count at exactly 1.
    qbutton->setDown(true);
    const QImage pressed = button->GetWidget()->grab().toImage();
    EXPECT_EQ(button->Actions.back(), ODA_SELECT);
    EXPECT_EQ(pressed.pixel(10, 10), qRgb(128, 0, 0));
    qbutton->setDown(false);
    qbutton->click();
    EXPECT_EQ(parent.Clicks, 1);
}

// A parent that colours its static controls: yellow text on blue, or the
// controls' usual colours while `Colour` is off.
class ColouringParent : public TWindow {
public:
    ColouringParent() : TWindow(nullptr) {}
    // Answers a control's request for colours: the text colour is set on its DC and the returned
    // brush paints its background. Each request is recorded, also when the base class answers it.
    HBRUSH EvCtlColor(HDC dc, HWND child, UINT ctlType) override {
        Asked.push_back({child, ctlType});
        if (!Colour) {
            return TWindow::EvCtlColor(dc, child, ctlType);
        }
        ::SetTextColor(dc, RGB(255, 255, 0));
        // Only the handle is returned and it is used after this method ends, so the brush is a
        // member and not a local.
        return Blue;
    }
    bool Colour = true;
    std::vector<std::pair<HWND, UINT>> Asked;
    TBrush Blue{TColor(0, 0, 255)};
};

TEST(ControlTest, AStaticTakesTheColoursItsParentGivesIt) {
    ColouringParent parent;
    parent.Attr.W = 200;
    parent.Attr.H = 60;
    auto* text = new TStatic(&parent, 5, "WWWWWWWW", 0, 0, 200, 40);
    ASSERT_TRUE(parent.Create());
    QImage picture = text->GetWidget()->grab().toImage();
    ASSERT_FALSE(parent.Asked.empty());
    EXPECT_EQ(parent.Asked.back().first, text->GetHandle());
    EXPECT_EQ(parent.Asked.back().second, CTLCOLOR_STATIC);
    int yellow = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // Adds 1 for each nearly yellow pixel. The thresholds leave out smoothed letter edges,
            // where yellow blends into the blue.
            yellow += qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 60;
        }
    }
    EXPECT_EQ(picture.pixel(190, 35), qRgb(0, 0, 255)); // the background, right of the text
    EXPECT_GT(yellow, 10);                              // the text

    parent.Colour = false;
    // The flag changes without the control being created again, so this passes only if the parent
    // is asked on every paint.
    picture = text->GetWidget()->grab().toImage();
    EXPECT_NE(picture.pixel(190, 35), qRgb(0, 0, 255));
}

TEST(WindowRegionTest, OnlyThePartInsideTheRegionShows) {
    TWindow window(nullptr);
    window.Attr.W = 100;
    window.Attr.H = 60;
    ASSERT_TRUE(window.Create());
    // GetWindowRgn copies into a region that must already exist, so an empty one is made to
    // receive the result.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(window.GetHandle(), copy), ERROR); // none yet

    // Once set, the region belongs to the window, so it is not deleted here; only the test's own
    // copy is.
    ASSERT_EQ(SetWindowRgn(window.GetHandle(), CreateRoundRectRgn(0, 0, 100, 60, 20, 20), TRUE), 1);
    ASSERT_NE(GetWindowRgn(window.GetHandle(), copy), ERROR);
    struct Point {
        int x, y;
        bool inside;
    };
    // The corner ellipse of 20 x 20 has a radius of 10 around (10, 10). Point (2, 2) is 8 away in
    // both directions, and 64 + 64 = 128 is more than 100, so it lies outside. (50, 0) and (0, 30)
    // are on the straight parts of the edges.
    for (const Point p : {Point{0, 0, false}, Point{99, 59, false}, Point{2, 2, false}, Point{10, 10, true},
                          Point{50, 0, true}, Point{0, 30, true}, Point{89, 49, true}}) {
        EXPECT_EQ(PtInRegion(copy, p.x, p.y) != FALSE, p.inside) << p.x << "," << p.y;
    }
    // A null region removes the shape, after which the query fails as it did at the start.
    ASSERT_EQ(SetWindowRgn(window.GetHandle(), nullptr, TRUE), 1);
    EXPECT_EQ(GetWindowRgn(window.GetHandle(), copy), ERROR);
    DeleteObject(copy);
}

TEST(ControlTest, EditsKeepTheirTextLimit) {
    TWindow parent(nullptr);
    auto* edit = new TEdit(&parent, 10, "start", 0, 0, 80, 20, 6);
    ASSERT_TRUE(parent.Create());
    EXPECT_EQ(edit->GetText(), "start");
    edit->SetText("abcdefgh");
    EXPECT_EQ(edit->GetText(), "abcde"); // five characters and the terminating zero
    EXPECT_EQ(qobject_cast<QLineEdit*>(edit->GetWidget())->maxLength(), 5);
    // Byte B5 is the micro sign in the program's single-byte text. The widget must hold it as the
    // Unicode character, two bytes in UTF-8, and GetText must give back the one byte.
    edit->SetText("\xB5V");
    EXPECT_EQ(qobject_cast<QLineEdit*>(edit->GetWidget())->text(), QString::fromUtf8("\xC2\xB5V"));
    EXPECT_EQ(edit->GetText(), "\xB5V");
}

// Clicks the given button of the message box that is showing.
void AnswerMessageBox(QMessageBox::StandardButton button, QString* seenText) {
    // The timer fires inside the event loop that MessageBox runs while it waits, so this must be
    // called before the box is opened. It tries again until a box appears, so each call needs one
    // box to follow, and seenText must live until then. The text is read before the click, which
    // ends the box.
    QTimer::singleShot(0, [button, seenText] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                *seenText = box->text();
                box->button(button)->click();
                return;
            }
        }
        AnswerMessageBox(button, seenText); // not shown yet: try again
    });
}

TEST(MessageBoxTest, TheProgramShowsQtMessageBoxesFromAnyThread) {
    QString seen;
    AnswerMessageBox(QMessageBox::No, &seen);
    EXPECT_EQ(::MessageBox(nullptr, "Save changes to \xB5V scale?", "Calyra", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(seen, QString::fromUtf8("Save changes to \xC2\xB5V scale?"));

    // From a worker thread the box is shown by the user-interface thread.
    QString seenFromWorker;
    // Queued on the main thread, so the box's widgets are touched there even though the request
    // comes from the worker.
    AnswerMessageBox(QMessageBox::Retry, &seenFromWorker);
    int answer = 0;
    std::thread worker([&answer] { answer = ::MessageBox(nullptr, "Database Error", "Error", MB_RETRYCANCEL); });
    while (answer == 0) {
        // The worker waits in MessageBox until this thread has shown the box and taken its answer,
        // so events must be processed before join; joining first would block both threads.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    worker.join();
    EXPECT_EQ(answer, IDRETRY);
    EXPECT_EQ(seenFromWorker, QStringLiteral("Database Error"));
}

// Closes the message box that is showing without any of its buttons, as
// the window's close box or the program's end closes it.
void CloseMessageBoxWithoutAButton(QString* seenText) {
    QTimer::singleShot(0, [seenText] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                *seenText = box->text();
                // reject() leaves no clicked button behind, so the answer has to be worked out
                // from the type flags.
                box->reject();
                return;
            }
        }
        CloseMessageBoxWithoutAButton(seenText);
    });
}

TEST(MessageBoxTest, ABoxClosedWithoutAButtonAnswersWhatChangesNothingWhateverItsDefault) {
    // The expected answer is Cancel where there is one, else No, Abort or the lone OK. With
    // MB_DEFBUTTON2 the default of Abort, Retry, Ignore is Retry, yet Abort is expected.
    const struct {
        UINT type;
        int answer;
    } cases[] = {
        {MB_YESNO, IDNO},
        {MB_YESNO | MB_DEFBUTTON1, IDNO},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_OKCANCEL, IDCANCEL},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDABORT},
        {MB_OK, IDOK},
    };
    for (const auto& c : cases) {
        QString seen;
        CloseMessageBoxWithoutAButton(&seen);
        EXPECT_EQ(::MessageBox(nullptr, "Would you like to delete this trace?", "Calyra", c.type | MB_ICONQUESTION),
                  c.answer)
            << std::hex << c.type;
        EXPECT_EQ(seen, QStringLiteral("Would you like to delete this trace?"));
        // Asks the rule directly, this time without the icon flag, so the flag must make no
        // difference to the answer.
        EXPECT_EQ(win::UnansweredMessageBoxAnswer(c.type), c.answer);
    }
}

// A dialog too narrow for its caption is widened until the title bar holds
// the whole caption in a bold font beside the icon and three buttons (each
// about a title bar's height wide), its controls kept in the middle; a
// dialog whose caption fits keeps its template's width.
TEST(DialogTest, ADialogIsWideEnoughForItsWholeCaption) {
    TWindow owner(nullptr);
    ASSERT_TRUE(owner.Create());
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int titleBar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);

    TDialog narrow(&owner, 530, &DialogModule());
    ASSERT_TRUE(narrow.Create());
    const QWidget* widget = narrow.GetWidget();
    const int caption = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Select the Speed of the Playback"));
    // Four title bar heights: one for the icon and three for the buttons.
    EXPECT_GE(widget->width(), caption + 4 * titleBar) << "caption " << caption << ", title bar " << titleBar;
    EXPECT_GT(widget->width(), narrow.MapDialogRect(TRect(0, 0, 100, 40)).Width());
    const QWidget* ok = narrow.GetDlgItemWindow(IDOK)->GetWidget();
    // The two pixels allow for rounding when the added width is halved and units are turned into
    // pixels.
    EXPECT_NEAR(ok->geometry().center().x(), widget->width() / 2, 2);
    narrow.Destroy();

    PropertiesBuffer buffer{};
    PropertiesDialog wide(&owner, buffer);
    ASSERT_TRUE(wide.Create());
    EXPECT_EQ(wide.GetWidget()->width(), wide.MapDialogRect(TRect(0, 0, 240, 120)).Width());
    // No width was added, so OK keeps its template place: left 44, right 44 + 50 = 94, top 96,
    // bottom 96 + 14 = 110.
    EXPECT_EQ(wide.GetDlgItemWindow(IDOK)->GetWidget()->x(), wide.MapDialogRect(TRect(44, 96, 94, 110)).left);
    wide.Destroy();
}

// Where the box asked for with `owner` lies while it is open.
QRect OpenBoxGeometry(HWND owner) {
    QRect seen;
    // A std::function, because the lambda has to name itself to be queued again. Its references to
    // locals stay valid since MessageBox returns only after the click, and no further try is
    // queued after that.
    std::function<void()> answer = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                seen = box->frameGeometry();
                box->button(QMessageBox::Ok)->click();
                return;
            }
        }
        QTimer::singleShot(0, answer); // not shown yet: try again
    };
    QTimer::singleShot(0, answer);
    EXPECT_EQ(::MessageBox(owner, "Unable to save trace.", "Error", MB_OK | MB_ICONHAND), IDOK);
    return seen;
}

// A box opens over its owner's window; when the owner is not on the screen
// (never shown, or hidden), over the program's active window, not over the
// owner's unseen rectangle at the screen's top left.
TEST(MessageBoxTest, ABoxOpensOverItsOwnerOrOverTheActiveWindowWhenItsOwnerIsHidden) {
    TWindow frame(nullptr);
    frame.Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    // The middle of the frame is near (260 + 200, 220 + 150) = (460, 370), far enough from the
    // screen's top left that a box placed there by mistake fails the check.
    frame.Attr.X = 260;
    frame.Attr.Y = 220;
    frame.Attr.W = 400;
    frame.Attr.H = 300;
    ASSERT_TRUE(frame.Create());
    QWidget* frameWidget = frame.GetWidget();
    frameWidget->show();
    auto activate = [frameWidget] {
        frameWidget->activateWindow();
        // The window system activates a window in its own time, so events are processed until it
        // has happened, for at most 50 passes of up to 20 ms. The result tells the caller whether
        // it did.
        for (int pass = 0; pass < 50 && QApplication::activeWindow() != frameWidget; ++pass) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return QApplication::activeWindow() == frameWidget;
    };
    TWindow child(&frame);
    ASSERT_TRUE(child.Create());
    // Created but never shown: it has a valid handle, yet no place on the screen to centre a box
    // over.
    TWindow neverShown(nullptr);
    ASSERT_TRUE(neverShown.Create());
    TWindow inNeverShown(&neverShown);
    ASSERT_TRUE(inNeverShown.Create());

    const struct {
        const char* owner;
        HWND handle;
    } cases[] = {
        {"the shown window", frame.GetHandle()},
        {"a child of the shown window", child.GetHandle()},
        {"a window never shown", neverShown.GetHandle()},
        {"a child of a window never shown", inNeverShown.GetHandle()},
    };
    for (const auto& c : cases) {
        // The user works in the shown window when the box comes.
        ASSERT_TRUE(activate()) << c.owner;
        // Within a title bar's height of the middle, whichever of the frame
        // or the inside the box is centred on.
        const QPoint centre = frameWidget->geometry().center();
        const QRect box = OpenBoxGeometry(c.handle);
        // manhattanLength adds both distances, so 30 bounds their sum: 10 across and 15 down
        // passes, 10 across and 25 down does not.
        EXPECT_LE((box.center() - centre).manhattanLength(), 30)
            << c.owner << ": box at " << box.x() << "," << box.y() << ", " << box.width() << "x" << box.height();
    }
}

TEST(DialogTest, ASystemModalDialogCreatedModelessTakesTheProgramsInput) {
    PropertiesBuffer buffer{};
    PropertiesDialog plain(nullptr, buffer);
    ASSERT_TRUE(plain.Create());
    EXPECT_FALSE(plain.GetWidget()->isModal());

    PropertiesDialog system(nullptr, buffer);
    // The styles are read on creation, so they must be added before Create. WS_VISIBLE makes the
    // dialog show at once.
    system.Attr.Style |= DS_SYSMODAL | WS_VISIBLE;
    ASSERT_TRUE(system.Create());
    EXPECT_TRUE(system.GetWidget()->isVisible());
    EXPECT_EQ(system.GetWidget()->windowModality(), Qt::ApplicationModal);
    // It stays modeless: closing it from outside goes through Cancel.
    EXPECT_FALSE(system.IsModal());
    qobject_cast<QDialog*>(system.GetWidget())->reject();
    EXPECT_FALSE(system.IsWindow());
    EXPECT_EQ(system.GetReturnValue(), IDCANCEL);
}

TEST(ProgressBarTest, StepsThroughA32BitRangeAndWrapsPastItsEnd) {
    PropertiesBuffer buffer{};
    PropertiesDialog dialog(nullptr, buffer);
    ASSERT_TRUE(dialog.Create());
    auto* bar = new TProgressBar(&dialog, -1, 10, 10, 200, 16);
    bar->Attr.Style |= WS_VISIBLE;
    // The dialog was created before this control was constructed, so the bar needs its own Create
    // call.
    ASSERT_TRUE(bar->Create());
    EXPECT_STREQ(bar->GetClassName(), "msctls_progress32");
    auto* widget = qobject_cast<QProgressBar*>(bar->GetWidget());
    ASSERT_NE(widget, nullptr);

    // Range and position both lie above 65535, so a value cut to 16 bits would show: 70000 would
    // become 4464.
    bar->SetRange(0, 100000);
    bar->SetStep(1);
    bar->SetPosition(70000);
    bar->StepIt();
    EXPECT_EQ(bar->GetPosition(), 70001);
    EXPECT_EQ(widget->maximum(), 100000);
    EXPECT_EQ(widget->value(), 70001);
    // Out of range positions are held at the ends; a step past the end
    // starts over.
    bar->SetPosition(200000);
    EXPECT_EQ(bar->GetPosition(), 100000);
    // The bar stands at 100000, so a step of 1 would pass the end and the position goes back to
    // the start of the range.
    bar->StepIt();
    EXPECT_EQ(bar->GetPosition(), 0);
    bar->SetRange(0, 10);
    bar->SetPosition(-5);
    EXPECT_EQ(bar->GetPosition(), 0);
}

} // namespace


