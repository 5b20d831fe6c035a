// The mode toolbars of the main window: their buttons in order, what each
// sends, the enablers greying them, the trace tabs at the end of the
// review toolbar, and pictures of the main window in each mode probed for
// the buttons' glyphs.

#include "app/shell/CALYRAApp.h"

#include "app/settings/PreferencesForm.h"
#include "app/settings/PresetBar.h"
#include "app/shell/ClyButtonGadget.h"
#include "app/shell/MenuButtonGadget.h"
#include "app/shell/SmartToolbar.h"
#include "app/shell/TraceTabs.h"
#include "docview/DataDocument.h"
#include "platform/owl/ButtonGadget.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Harbor.h"
#include "platform/owl/Menu.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QTabBar>
#include <QToolBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <set>

using namespace OWL;

namespace {

// A view that takes every toolbar command, and enables those not listed
// in Disabled.
class CommandRecorder : public TWindow {
public:
    CommandRecorder() : TWindow(nullptr) {}
    // Commands and enable requests find their handlers through this table, so an id must be listed
    // in it to be recorded or enabled.
    static const TResponseTable<CommandRecorder> ResponseTable;
    const TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    std::vector<UINT> Received;
    // May be changed at any time, but the buttons follow only at the next CommandEnable of their
    // bar.
    std::set<UINT> Disabled;
};

// Makes the table entry that records command `id`. The id is captured in the lambda, so one
// function serves every button. The handler must be a CommandRecorder, or the reference cast
// throws.
TResponseTableEntry Take(UINT id) {
    return {TEntryKind::Command, id, 0, [id](TEventHandler& handler, WPARAM, LPARAM) {
                dynamic_cast<CommandRecorder&>(handler).Received.push_back(id);
                return LRESULT{0};
            }};
}

// Makes the entry that answers an enable request for `id`. The request carries a pointer to its
// TCommandEnabler in lp, and Disabled is read afresh each time, so a test can grey a button after
// the table was built.
TResponseTableEntry Allow(UINT id) {
    return {TEntryKind::CommandEnable, id, 0, [id](TEventHandler& handler, WPARAM, LPARAM lp) {
                auto& recorder = dynamic_cast<CommandRecorder&>(handler);
                reinterpret_cast<TCommandEnabler*>(lp)->Enable(!recorder.Disabled.contains(id));
                return LRESULT{0};
            }};
}

// Each id appears twice, once to be recorded and once to be enabled. A button added to a toolbar
// needs its pair here, or the click test finds it greyed. 18890 is no button of its own but a
// choice in the menu of button 23557.
const TResponseTable<CommandRecorder> CommandRecorder::ResponseTable{
    {&TWindow::ResponseTable},
    {Take(141),   Allow(141),   Take(103),   Allow(103),   Take(210),   Allow(210),   Take(215),   Allow(215),
     Take(24337), Allow(24337), Take(230),   Allow(230),   Take(234),   Allow(234),   Take(227),   Allow(227),
     Take(7001),  Allow(7001),  Take(7007),  Allow(7007),  Take(115),   Allow(115),   Take(24332), Allow(24332),
     Take(24333), Allow(24333), Take(24343), Allow(24343), Take(24365), Allow(24365), Take(23550), Allow(23550),
     Take(23551), Allow(23551), Take(23553), Allow(23553), Take(23557), Allow(23557), Take(240),   Allow(240),
     Take(23558), Allow(23558), Take(325),   Allow(325),   Take(23559), Allow(23559), Take(23580), Allow(23580),
     Take(380),   Allow(380),   Take(389),   Allow(389),   Take(326),   Allow(326),   Take(201),   Allow(201),
     Take(209),   Allow(209),   Take(211),   Allow(211),   Take(212),   Allow(212),   Take(228),   Allow(228),
     Take(18890), Allow(18890)}};

// What a bar holds, gadget by gadget: a command id, "|" for a separator
// of 6, "||" for one of 12, "tabs" for the tab gadget.
std::vector<std::string> Layout(const TGadgetWindow& bar) {
    std::vector<std::string> layout;
    for (TGadget* gadget : bar.GetGadgets()) {
        // Separators and the tab gadget are recognised by type before the id is used. A separator
        // of any size other than 12 is written as "|", so the layouts do not check for exactly 6.
        if (auto* separator = dynamic_cast<TSeparatorGadget*>(gadget)) {
            layout.push_back(separator->GetSize() == 12 ? "||" : "|");
        } else if (dynamic_cast<TTabGadget*>(gadget)) {
            layout.push_back("tabs");
        } else {
            layout.push_back(std::to_string(gadget->GetId()));
        }
    }
    return layout;
}

// Lets the expected layouts be written as plain literals; the range constructor turns each into a
// std::string.
std::vector<std::string> Words(std::initializer_list<const char*> words) {
    return std::vector<std::string>(words.begin(), words.end());
}

// A named recording.
std::unique_ptr<TDataDocument> Recording(const char* path, const std::string& description, bool emg, bool vibration) {
    auto doc = std::make_unique<TDataDocument>();
    doc->SetDocPath(path);
    docviewtest::RecordingOptions options;
    options.description = description;
    options.emg = emg;
    options.vibration = vibration;
    // release() gives up the test's ownership of the recording, which is the document's from here
    // on.
    doc->AttachData(docviewtest::MakeRecording(options).release());
    return doc;
}

// The program with its main window, in a world of its own.
class ModeToolbarsTest : public ::testing::Test {
protected:
    // Makes the application without starting it. Tests set the options that shape the toolbars
    // first and then call Start, which builds the main window.
    void SetUp() override {
        docviewtest::EnsureQtApp();
        App = std::make_unique<CALYRAApp>(shelltest::Arguments());
    }
    // Order matters: the application is told of each closing while the document still exists, then
    // the documents go, and the application goes last.
    void TearDown() override {
        for (auto& doc : Docs) {
            App->EvDocumentClosed(*doc);
        }
        Docs.clear();
        App.reset();
    }
    // A failed ASSERT here leaves only Start, not the test that called it, so the test body would
    // still run on.
    void Start() {
        App->InitInstance();
        ASSERT_NE(Frame(), nullptr);
        Settle();
    }
    TMDIFrame* Frame() const { return dynamic_cast<TMDIFrame*>(App->GetMainWindow()); }
    QWidget* FrameWidget() const { return Frame()->GetWidget(); }
    // Runs three rounds, because handling one event can post another, as when showing a bar leads
    // to a new layout. A longer chain of events may need a further call.
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents();
        }
    }
    // A view that takes the toolbar commands, in an MDI child of the frame.
    CommandRecorder& AddRecorder() {
        auto* recorder = new CommandRecorder;
        auto* child = new TMDIChild(*Frame()->GetClientWindow(), "Commands", recorder);
        child->Create();
        // Toolbar commands go to the active child's view, so after a second call the newest
        // recorder receives them and the earlier one gets nothing.
        Frame()->GetClientWindow()->ActivateChild(child);
        Settle();
        return *recorder;
    }
    // Three recordings that differ in EMG and vibration data, the last without a description. The
    // test makes the documents itself, so it also reports them to the application itself; in
    // review mode each report adds a trace tab.
    void OpenRecordings() {
        Docs.push_back(Recording("/traces/one.trc", "Open and close wide", true, false));
        Docs.push_back(Recording("/traces/two.trc", "Chewing gum", false, false));
        Docs.push_back(Recording("/traces/three.trc", "", true, true));
        for (auto& doc : Docs) {
            App->EvDocumentCreated(*doc);
        }
        Settle();
    }
    QImage Picture(const char* name) const {
        Settle();
        // RGB32 gives every picture the same plain pixel layout, so the colour probes can compare
        // values directly.
        const QImage picture = FrameWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        picture.save(QString::fromStdString((shelltest::OutputFolder() / name).string()));
        return picture;
    }
    // The gadget's rectangle in the frame's coordinates. These are also the pixel coordinates of
    // Picture as long as the screen has one device pixel to each logical pixel.
    QRect InFrame(const TGadget& gadget) const {
        QWidget* widget = gadget.GetWidget();
        return QRect(widget->mapTo(FrameWidget(), QPoint(0, 0)), widget->size());
    }
    // Declared before App, so the private world exists before the application is made and outlasts
    // it.
    shelltest::ProgramEnvironment Environment{"mode-toolbars"};
    win::MessageBoxRecorder Boxes;
    std::unique_ptr<CALYRAApp> App;
    std::vector<std::unique_ptr<TDataDocument>> Docs;
};

// Pixels of a clearly coloured (not grey) shade inside `rect`.
int ColouredPixels(const QImage& picture, const QRect& rect) {
    int count = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=. The
    // limits are clamped, so a rectangle partly outside the picture counts only what is inside.
    for (int y = std::max(0, rect.top()); y <= std::min(picture.height() - 1, rect.bottom()); ++y) {
        for (int x = std::max(0, rect.left()); x <= std::min(picture.width() - 1, rect.right()); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // Greys have saturation 0 and drop out, as do near-blacks, whose saturation means
            // little. A blue of (20, 80, 200) has saturation 229 and value 200, so it counts.
            count += c.hsvSaturation() > 90 && c.value() > 60 ? 1 : 0;
        }
    }
    return count;
}

int PixelsOf(const QImage& picture, const QRect& rect, QRgb colour) {
    int count = 0;
    for (int y = std::max(0, rect.top()); y <= std::min(picture.height() - 1, rect.bottom()); ++y) {
        for (int x = std::max(0, rect.left()); x <= std::min(picture.width() - 1, rect.right()); ++x) {
            // The mask drops the alpha byte. The match is exact, so pixels blended at a shape's
            // edge do not count.
            count += (picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
        }
    }
    return count;
}

// Presses and releases the left button at the widget's centre. The release reports no button as
// still held, as Qt does for a real click. Callers run Settle before they look at the commands
// received.
void Click(QWidget* widget) {
    const QPoint p(widget->width() / 2, widget->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, p, widget->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, widget->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// ---------------------------------------------------------------------------

struct MainToolbarCase {
    std::string movieFolder;
    bool webDocs;
    std::vector<std::string> layout;
};

class MainToolbarLayoutTest : public ModeToolbarsTest, public ::testing::WithParamInterface<MainToolbarCase> {};

// Both settings are made before Start, because the main toolbar is built while the application
// starts.
TEST_P(MainToolbarLayoutTest, ButtonsFollowTheSettings) {
    App->MovieFolder = GetParam().movieFolder;
    App->ShowWebDocs = GetParam().webDocs;
    Start();
    ASSERT_NE(App->MainToolbar, nullptr);
    EXPECT_EQ(Layout(*App->MainToolbar), GetParam().layout);
}

// The two cases switch both settings together. Buttons 210 and 227 are there when the folder is
// set and the web documents are shown, and absent when neither is.
INSTANTIATE_TEST_SUITE_P(
    Settings, MainToolbarLayoutTest,
    ::testing::Values(
        MainToolbarCase{"", false, Words({"141", "|", "103", "215", "|", "24337", "|", "230", "234", "|", "7001", "7007"})},
        MainToolbarCase{"/movies", true,
                        Words({"141", "|", "103", "210", "215", "|", "24337", "|", "230", "234", "227", "|", "7001",
                               "7007"})}));

struct ReviewToolbarCase {
    bool tscan;
    bool matscan;
    std::vector<std::string> middle; // from the mastication buttons to the notebook
};

class ReviewToolbarLayoutTest : public ModeToolbarsTest, public ::testing::WithParamInterface<ReviewToolbarCase> {};

// The expected layout is a fixed head, the case's middle part and a fixed tail. Fixed toolbars are
// chosen because they carry the tab strip as their last gadget; docked ones have it in a toolbar
// of its own.
TEST_P(ReviewToolbarLayoutTest, LinkButtonsFollowThePartnerPrograms) {
    App->TScanInstalled = GetParam().tscan;
    App->MatScanInstalled = GetParam().matscan;
    App->DockedToolbars = false;
    Start();
    App->EnterReviewMode();
    ASSERT_NE(App->ReviewToolbar, nullptr);
    std::vector<std::string> expected =
        Words({"115", "||", "24332", "24333", "24343", "24365", "|", "23550", "23551", "23553", "23557", "240", "|",
               "23558", "325", "23559", "23580", "|", "380", "389", "326"});
    expected.insert(expected.end(), GetParam().middle.begin(), GetParam().middle.end());
    const std::vector<std::string> tail =
        Words({"|", "211", "212", "103", "215", "|", "24337", "|", "228", "234", "|", "7001", "7007", "|", "tabs"});
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(Layout(*App->ReviewToolbar), expected);
}

// Each partner program brings its own separator with its button. With neither installed the middle
// is empty, and the tail's separator follows button 326 directly.
INSTANTIATE_TEST_SUITE_P(Partners, ReviewToolbarLayoutTest,
                         ::testing::Values(ReviewToolbarCase{false, false, {}},
                                           ReviewToolbarCase{true, false, Words({"|", "201"})},
                                           ReviewToolbarCase{true, true, Words({"|", "201", "|", "209"})},
                                           ReviewToolbarCase{false, true, Words({"|", "209"})}));

TEST_F(ModeToolbarsTest, ReviewButtonsUseTheTableGlyphsAndKinds) {
    App->TScanInstalled = true;
    App->LargeIcons = false;
    App->DockedToolbars = false;
    Start();
    App->EnterReviewMode();
    TSmartToolbar& bar = *App->ReviewToolbar;
    // The report request shows the view-reports pictures.
    auto* request = dynamic_cast<TClyButtonGadget*>(bar.GadgetWithId(228));
    // Null would mean either that no gadget has this id or that it is of another kind, so the cast
    // checks both at once.
    ASSERT_NE(request, nullptr);
    // Glyph numbers are separate from command numbers: command 228 shows picture 230, while 230 is
    // also the command of a button on the main toolbar.
    EXPECT_EQ(request->GetGlyph().GetInt(), 230);
    EXPECT_EQ(request->GetDisabledGlyph().GetInt(), 539);
    auto* link = dynamic_cast<TClyButtonGadget*>(bar.GadgetWithId(201));
    ASSERT_NE(link, nullptr);
    // A non-exclusive button switches on and off by itself, not as one of a group.
    EXPECT_EQ(link->GetButtonType(), TButtonGadget::NonExclusive);
    auto* scale = dynamic_cast<TMenuButtonGadget*>(bar.GadgetWithId(23557));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->GetPopupMenu().GetMenuItemCount(), 6);
    EXPECT_EQ(scale->GetPopupMenu().GetMenuItemID(0), 18894u);
    // The menu's choices are sent to the main window, from where they reach the active view like
    // any button's command.
    EXPECT_EQ(scale->GetCommandWindow(), App->GetMainWindow());
    // Small glyphs make 20-pixel pictures.
    TSize size;
    // A 20-pixel picture and 6 pixels of border make 26. With large glyphs the same border makes
    // 32 into 38.
    request->GetDesiredSize(size);
    EXPECT_EQ(size.cx, 26);
    // The tooltip is the hint text's part before the line feed.
    EXPECT_EQ(bar.GadgetWithId(24332)->GetWidget()->toolTip().toStdString(), "Open a patient trace");
    EXPECT_EQ(request->GetWidget()->toolTip().toStdString(), "Send a report request for this trace");
}

// Clicks the buttons of both toolbars one after another and expects the active recorder to receive
// the same ids in the same order; then greys two commands and checks clicks and colours.
TEST_F(ModeToolbarsTest, EachButtonSendsItsCommandAndEnablersGreyThem) {
    App->MovieFolder = "/movies";
    App->ShowWebDocs = true;
    App->TScanInstalled = true;
    App->MatScanInstalled = true;
    Start();
    CommandRecorder& recorder = AddRecorder();

    auto clickAll = [&](TGadgetWindow& bar) {
        std::vector<UINT> expected;
        // The enable pass comes first, because a button that is still greyed would ignore the
        // click. The cast is unchecked: only dockable bars may be passed in.
        static_cast<TDockableControlBar&>(bar).CommandEnable();
        for (TGadget* gadget : bar.GetGadgets()) {
            auto* button = dynamic_cast<TButtonGadget*>(gadget);
            // Separators and the tab gadget are no buttons. Menu buttons are left out because a
            // click on them opens a menu instead of sending their own id.
            if (!button || dynamic_cast<TMenuButtonGadget*>(button)) {
                continue;
            }
            EXPECT_TRUE(button->GetEnabled()) << button->GetId();
            Click(button->GetWidget());
            expected.push_back(static_cast<UINT>(button->GetId()));
        }
        // The commands must have arrived before the caller compares them with the returned list.
        Settle();
        return expected;
    };

    std::vector<UINT> expected = clickAll(*App->MainToolbar);
    EXPECT_EQ(recorder.Received, expected);
    // The main toolbar with both optional buttons: 141, 103, 210, 215, 24337, 230, 234, 227, 7001
    // and 7007.
    EXPECT_EQ(expected.size(), 10u);

    recorder.Received.clear();
    App->EnterReviewMode();
    Settle();
    AddRecorder();
    // The new recorder is the active view now.
    auto* active = dynamic_cast<CommandRecorder*>(Frame()->GetClientWindow()->GetActiveMDIChild()->GetClientWindow());
    ASSERT_NE(active, nullptr);
    active->Disabled = {};
    expected = clickAll(*App->ReviewToolbar);
    // 115 leaves review mode through the recorder, which takes it first.
    EXPECT_EQ(active->Received, expected);
    EXPECT_EQ(expected.size(), 27u);

    // Disabled commands grey their buttons, which then ignore clicks.
    active->Received.clear();
    active->Disabled = {24333, 211};
    // Changing Disabled alone does nothing to the buttons; this pass asks the recorder again and
    // greys the two.
    App->ReviewToolbar->CommandEnable();
    auto* save = dynamic_cast<TButtonGadget*>(App->ReviewToolbar->GadgetWithId(24333));
    auto* notebook = dynamic_cast<TButtonGadget*>(App->ReviewToolbar->GadgetWithId(211));
    auto* open = dynamic_cast<TButtonGadget*>(App->ReviewToolbar->GadgetWithId(24332));
    EXPECT_FALSE(save->GetEnabled());
    EXPECT_FALSE(notebook->GetEnabled());
    EXPECT_TRUE(open->GetEnabled());
    Click(save->GetWidget());
    Click(open->GetWidget());
    Settle();
    // Save was clicked first, so its absence here shows that the greyed button sent nothing.
    EXPECT_EQ(active->Received, std::vector<UINT>{24332});

    // The picture: the greyed save button shows its grey picture, the open
    // button its coloured one.
    const QImage picture = Picture("review-toolbar-greyed.png");
    // A single coloured pixel would mean that the normal picture is still drawn. The other two are
    // lower limits, which leave room for small changes to the drawings.
    EXPECT_EQ(ColouredPixels(picture, InFrame(*save)), 0);
    EXPECT_GT(PixelsOf(picture, InFrame(*save), qRgb(128, 128, 128)), 30);
    EXPECT_GT(ColouredPixels(picture, InFrame(*open)), 60);
}

TEST_F(ModeToolbarsTest, MenuButtonsDropTheirMenuToTheRightAndNeverStayDown) {
    Start();
    CommandRecorder& recorder = AddRecorder();
    App->EnterReviewMode();
    Settle();
    auto* scale = dynamic_cast<TMenuButtonGadget*>(App->ReviewToolbar->GadgetWithId(23557));
    ASSERT_NE(scale, nullptr);
    // Greyed while nobody handles the command.
    App->ReviewToolbar->CommandEnable();
    // The recorder lists 23557 and disables nothing, so the button is enabled here.
    EXPECT_TRUE(scale->GetEnabled());
    TPopupMenuRecorder menus;
    // The choice has to wait in the recorder before the click, since the click opens the menu and
    // needs its answer.
    menus.QueueChoice(18890);
    Click(scale->GetWidget());
    Settle();
    ASSERT_EQ(menus.Count(), 1u);
    const TPopupMenuRequest request = menus.Menus()[0];
    EXPECT_EQ(request.Items.size(), 6u);
    EXPECT_EQ(request.Items[1].Text, "1X");
    // The menu opens with its corner at the button's top right, in screen coordinates, so it drops
    // beside the button and does not cover it.
    const QPoint topRight = scale->GetWidget()->mapToGlobal(QPoint(scale->GetWidget()->width(), 0));
    EXPECT_EQ(request.ScreenPoint, TPoint(topRight.x(), topRight.y()));
    EXPECT_EQ(request.Owner, App->GetMainWindow()->GetHandle());
    EXPECT_FALSE(scale->IsPressed());
    // Only the chosen entry's id arrives; the button's own 23557 is never sent.
    EXPECT_EQ(recorder.Received, std::vector<UINT>{18890});
}

// Walks through patient, review and record mode and back, taking a picture in each. The steps
// build on one another: the tabs need review mode, and the last part needs the recordings closed.
TEST_F(ModeToolbarsTest, PicturesOfEachModeShowTheirToolbarsAndTabs) {
    App->MovieFolder = "/movies";
    App->TScanInstalled = true;
    App->CurrentPatient.FirstName = "Ada";
    App->CurrentPatient.LastName = "Lovelace";
    Start();
    // A frame with room for the whole review toolbar and its tabs beside it.
    FrameWidget()->resize(1600, 900);
    QToolBar* mainBar = qobject_cast<QToolBar*>(App->MainToolbar->GetWidget());
    ASSERT_NE(mainBar, nullptr);

    // Patient mode: the main toolbar at the top; the patient list button
    // (greyed without a database) shows its grey picture.
    QImage picture = Picture("mode-patient.png");
    EXPECT_FALSE(mainBar->isHidden());
    const TGadget* patients = App->MainToolbar->GadgetWithId(141);
    const QRect patientsRect = InFrame(*patients);
    EXPECT_LT(patientsRect.top(), 80);
    // This exact grey belongs to the greyed picture, so more than 20 such pixels show that it was
    // really drawn.
    EXPECT_GT(PixelsOf(picture, patientsRect, qRgb(128, 128, 128)), 20);
    // Light grey of the pictures shows as the button face.
    EXPECT_EQ(PixelsOf(picture, patientsRect, qRgb(192, 192, 192)), 0);
    EXPECT_GT(PixelsOf(picture, patientsRect, qRgb(240, 240, 240)), 200);

    // Review mode with three recordings: the review toolbar and its tabs.
    App->OnPatientSelected(false);
    EXPECT_EQ(App->Mode, CALYRAApp::mdReview);
    OpenRecordings();
    ASSERT_NE(App->TraceTabs, nullptr);
    EXPECT_EQ(App->TraceTabs->GetCount(), 3);
    EXPECT_TRUE(mainBar->isHidden());
    picture = Picture("mode-review.png");
    QWidget* strip = App->TraceTabs->GetWidget();
    ASSERT_FALSE(strip->isHidden());
    // The strip keeps the selected tab (the last recording's) in view.
    EXPECT_EQ(App->TraceTabs->GetSel(), 2);
    // Despite its name this is the selected tab's rectangle, that of index 2. It is relative to
    // the strip, so the strip's own place in the frame is added below.
    const TRect first = App->TraceTabs->GetItemRect(App->TraceTabs->GetSel());
    const QPoint stripAt = strip->mapTo(FrameWidget(), QPoint(0, 0));
    const QRect firstTab(stripAt.x() + first.left, stripAt.y() + first.top, first.Width(), first.Height());
    int dark = 0;
    // bottom() and right() are already the last row and column, so with < the loops leave out the
    // tab's final edge: a tab 20 high at 30 is read from 30 to 48.
    for (int y = firstTab.top(); y < firstTab.bottom(); ++y) {
        for (int x = firstTab.left(); x < firstTab.right(); ++x) {
            // Text is the dark part of a tab. Grey values under 100 count as text, lighter
            // backgrounds do not.
            dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20);
    // The strip starts after the last button of the review toolbar.
    const TGadget* help = App->ReviewToolbar->GadgetWithId(7007);
    EXPECT_GE(stripAt.x(), InFrame(*help).right());

    // Record mode: no acquisition layer here, so a demonstration with the
    // preset bar; the status bar says so.
    App->EnterRecordMode();
    EXPECT_EQ(App->Mode, CALYRAApp::mdRecord);
    EXPECT_TRUE(App->DemoMode);
    picture = Picture("mode-record.png");
    EXPECT_TRUE(App->ReviewToolbar->GetWidget()->isHidden());
    ASSERT_NE(App->PresetBar, nullptr);

    // Back to patient mode.
    for (auto& doc : Docs) {
        App->EvDocumentClosed(*doc);
    }
    // Emptied here so that TearDown does not report the same documents as closed a second time.
    Docs.clear();
    App->ExitCurrentMode();
    EXPECT_EQ(App->Mode, CALYRAApp::mdPatient);
    EXPECT_EQ(App->PresetBar, nullptr);
    EXPECT_FALSE(mainBar->isHidden());
    // Called for the saved file alone; the returned image is not probed.
    Picture("mode-patient-again.png");
}

TEST_F(ModeToolbarsTest, LargeAndSmallGlyphsAreDrawnAtTheirSizes) {
    App->LargeIcons = true;
    Start();
    TSize large;
    // 32 pixels of large glyph and 6 of border make 38.
    App->MainToolbar->GadgetWithId(141)->GetDesiredSize(large);
    EXPECT_EQ(large, TSize(38, 38));
    // These are picture numbers, not commands: button 141 is 38 wide with its large glyph, while
    // picture 141 is a small one of 20 pixels, as is 522. The other four are large.
    for (UINT id : {453u, 484u, 522u, 141u, 511u, 463u}) {
        const TBitmap bitmap(*App, id);
        ASSERT_TRUE(bitmap.IsValid()) << id;
        const int expected = (id == 522u || id == 141u) ? 20 : 32;
        EXPECT_EQ(bitmap.Width(), expected) << id;
        EXPECT_EQ(bitmap.Height(), expected) << id;
    }
}

// The help buttons' question marks, drawn as shapes: the hook's top, its
// stem and the dot have the mark's colour, the gap above the dot does not.
TEST_F(ModeToolbarsTest, TheHelpPicturesShowTheirQuestionMarks) {
    Start();
    struct Case {
        UINT bitmap;     // the large normal picture
        QRgb mark;       // the mark's colour
        double x, y, size; // the mark's square in the 32-pixel drawing space
    };
    const Case cases[] = {
        {458, qRgb(245, 205, 50), 6, 6, 18}, // help contents: yellow on a blue book
        {459, qRgb(20, 80, 200), 13, 8, 20}, // context help: blue beside an arrow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bitmap);
        const TBitmap bitmap(*App, c.bitmap);
        ASSERT_TRUE(bitmap.IsValid());
        TMemoryDC dc;
        dc.SelectObject(bitmap);
        // Reads the pixel at a fraction of the mark's square, cut down to whole pixels. For
        // picture 458 the hook is at x = 6 + 0.5 * 18 = 15, y = 6 + 0.14 * 18 = 8.52, so 8; stem,
        // gap and dot lie below it at y = 17, 19 and 21.
        auto at = [&](double fx, double fy) {
            const TColor colour = dc.GetPixel(static_cast<int>(c.x + fx * c.size), static_cast<int>(c.y + fy * c.size));
            return qRgb(colour.Red(), colour.Green(), colour.Blue());
        };
        EXPECT_EQ(at(0.5, 0.14), c.mark) << "hook";
        EXPECT_EQ(at(0.5, 0.62), c.mark) << "stem";
        EXPECT_EQ(at(0.5, 0.86), c.mark) << "dot";
        // Without this probe a plain vertical bar in the mark's colour would pass as well.
        EXPECT_NE(at(0.5, 0.75), c.mark) << "gap";
        // Takes the bitmap out of the device context before both are destroyed at the end of the
        // pass.
        dc.RestoreBitmap();
    }
}

// The preferences form answered with "Large Icons" set to `large`.
void ChooseLargeIcons(CALYRAApp& app, bool large) {
    // CmPreferences opens the form, and this driver answers it in place of a user. FormShow runs
    // before the choice is made, so the choice is set on a form already filled in. If OK refuses
    // the form, the answer is Cancel.
    const auto previous = calyra::SetSettingsFormDriver([large](calyra::TSettingsForm& form) {
        auto& preferences = dynamic_cast<calyra::TPreferencesForm&>(form);
        preferences.FormShow();
        preferences.LargeIcons = large;
        return preferences.OKButtonClick() ? IDOK : IDCANCEL;
    });
    app.CmPreferences();
    // Put back so that a later settings form is not answered with this choice.
    calyra::SetSettingsFormDriver(previous);
}

// The width a button asks for, which shows the glyph size in use: 26 with small glyphs, 38 with
// large ones. The bar must hold a gadget with this id, as the result is not checked for null.
int GadgetWidth(const TGadgetWindow& bar, int id) {
    TSize size;
    bar.GadgetWithId(id)->GetDesiredSize(size);
    return size.cx;
}

// Runs docked and fixed bars in patient and review mode, each with a fresh application that starts
// with small glyphs, then changes the preference to large and back.
TEST_F(ModeToolbarsTest, LargeIconsChosenInThePreferencesRebuildTheBarsAtOnce) {
    struct Case {
        bool docked;
        bool review;
    };
    for (const Case c :
         {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(std::string(c.docked ? "docked" : "fixed") +
                     (c.review ? " review" : " patient"));
        // The new application is constructed before the assignment destroys the old one, so for a
        // moment both exist. The first pass replaces the one made by SetUp.
        App = std::make_unique<CALYRAApp>(shelltest::Arguments());
        App->LargeIcons = false;
        App->DockedToolbars = c.docked;
        Start();
        if (c.review) {
            App->EnterReviewMode();
            OpenRecordings();
        }
        // Points at the application's member and not at the bar itself. Changing the glyph size
        // may replace the bar, and *bar then gives the current one where a copied pointer would be
        // stale.
        TSmartToolbar* const* bar = c.review ? &App->ReviewToolbar : &App->MainToolbar;
        const int button = c.review ? 24332 : 141;
        ASSERT_NE(*bar, nullptr);
        const int small = GadgetWidth(**bar, button);

        ChooseLargeIcons(*App, true);
        Settle();
        ASSERT_NE(*bar, nullptr);
        EXPECT_GT(GadgetWidth(**bar, button), small);
        EXPECT_TRUE((*bar)->GetWidget()->isVisible());
        if (c.review) {
            // The trace tabs and the analysis-views menu come back with the bar.
            ASSERT_NE(App->TraceTabs, nullptr);
            EXPECT_EQ(App->TraceTabs->GetCount(), 3);
            auto* views = dynamic_cast<TMenuButtonGadget*>((*bar)->GadgetWithId(240));
            ASSERT_NE(views, nullptr);
            // The application keeps the handle of the views menu apart from the button, so it must
            // match the menu of the button now in the bar.
            EXPECT_EQ(App->ViewsMenu, views->GetPopupMenu().GetHandle());
        }

        // Back to small glyphs; the other mode's bar follows when it shows.
        ChooseLargeIcons(*App, false);
        Settle();
        EXPECT_EQ(GadgetWidth(**bar, button), small);
        // The documents are closed within the pass, because the next one replaces the application
        // they were reported to.
        for (auto& doc : Docs) {
            App->EvDocumentClosed(*doc);
        }
        Docs.clear();
    }
}

// A view known only by its name.
class NamedView : public TView {
public:
    NamedView(TDocument& doc, std::string name) : TView(doc), Name(std::move(name)) {}
    // The pointer refers to the view's own string, so it is good only while the view lives.
    const char* GetViewName() override { return Name.c_str(); }
    TWindow* GetWindow() override { return nullptr; }

private:
    std::string Name;
};

TEST_F(ModeToolbarsTest, TheAnalysisViewsButtonListsTheViewsOfTheActivatedTrace) {
    Start();
    App->EnterReviewMode();
    auto* button = dynamic_cast<TMenuButtonGadget*>(App->ReviewToolbar->GadgetWithId(240));
    ASSERT_NE(button, nullptr);
    // Reads the button's menu afresh on each call, giving the command id and text of every entry
    // in order.
    auto items = [button] {
        std::vector<std::pair<UINT, std::string>> listed;
        const TMenu& menu = button->GetPopupMenu();
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            // Room for 63 characters and the ending zero; the menu texts expected here are far
            // shorter.
            char text[64] = {};
            menu.GetMenuString(static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            listed.emplace_back(menu.GetMenuItemID(i), text);
        }
        return listed;
    };
    // Nothing is listed before a trace shows its views.
    EXPECT_TRUE(items().empty());

    auto first = Recording("/traces/one.trc", "Open and close wide", true, false);
    // Constructing a view on a document is all that ties the two together here. The views are
    // declared after their document, so they are destroyed before it.
    NamedView summary(*first, "EMG Summary 1");
    NamedView sweep(*first, "Combined Sweep");
    NamedView notes(*first, "Notes");
    auto second = Recording("/traces/two.trc", "Chewing gum", true, false);
    NamedView xy(*second, "X-Y Summary");

    App->ActivateDocument(first.get());
    // The menu shows its own wording: "EMG Summary 1" is listed as "EMG Analysis", while "Combined
    // Sweep" keeps its name. "Notes" has no entry.
    EXPECT_EQ(items(), (std::vector<std::pair<UINT, std::string>>{{8020, "EMG Analysis"},
                                                                  {8027, "Combined Sweep"}}));
    App->ActivateDocument(second.get());
    // Activating another trace replaces the list; nothing of the first trace's two entries
    // remains.
    EXPECT_EQ(items(), (std::vector<std::pair<UINT, std::string>>{{8024, "EGN X-Y Analysis"}}));
}

// ---------------------------------------------------------------------------
// Docked toolbars remember their place

TEST_F(ModeToolbarsTest, ADockedBarComesBackWhereItWasMoved) {
    Start();
    TSmartToolbar& bar = *App->MainToolbar;
    THarbor& harbor = *App->Harbor;
    // Starting the program has already placed the bar once, so from now on its remembered place
    // counts.
    EXPECT_FALSE(bar.IsFirstPlacement());
    EXPECT_EQ(harbor.GetLocation(bar), alTop);

    // The user drags it to the left edge; it is removed and inserted again.
    harbor.Move(bar, alLeft, TPoint(0, 0));
    Settle();
    EXPECT_EQ(harbor.GetLocation(bar), alLeft);
    bar.RemoveFromHarbor();
    Settle();
    EXPECT_EQ(harbor.GetLocation(bar), alNone);
    // The harbor says where the bar is docked now, which is nowhere; the bar itself still
    // remembers the left edge.
    EXPECT_EQ(bar.GetLocation(), alLeft);
    // No edge is passed, so the bar can return to the left only from its own memory.
    bar.InsertInHarbor(harbor);
    Settle();
    EXPECT_EQ(harbor.GetLocation(bar), alLeft);
    EXPECT_FALSE(qobject_cast<QToolBar*>(bar.GetWidget())->isHidden());
}

// Leaving review mode takes docked bars out of the harbor but keeps them, so the tabs are still
// there on return. Fixed bars are destroyed and built again instead.
TEST_F(ModeToolbarsTest, DockedReviewToolbarKeepsItsTabsAcrossModes) {
    Start();
    App->EnterReviewMode();
    ASSERT_NE(App->TabToolbar, nullptr);
    OpenRecordings();
    EXPECT_EQ(App->Harbor->GetLocation(*App->TabToolbar), alTop);
    // The tab toolbar sits right of the review toolbar.
    EXPECT_GT(App->Harbor->GetBarRect(*App->TabToolbar).left, App->Harbor->GetBarRect(*App->ReviewToolbar).left);
    // Kept to compare after the mode changes: the same pointer shows that the control was never
    // rebuilt.
    TScrollingTabControl* tabs = App->TraceTabs;
    App->EnterRecordMode();
    EXPECT_EQ(App->Harbor->GetLocation(*App->ReviewToolbar), alNone);
    EXPECT_EQ(App->Harbor->GetLocation(*App->TabToolbar), alNone);
    App->EnterReviewMode();
    EXPECT_EQ(App->TraceTabs, tabs);
    EXPECT_EQ(tabs->GetCount(), 3);
    EXPECT_EQ(App->Harbor->GetLocation(*App->ReviewToolbar), alTop);
}

TEST_F(ModeToolbarsTest, FixedReviewToolbarIsBuiltAgainWithTheOpenRecordings) {
    App->DockedToolbars = false;
    Start();
    App->EnterReviewMode();
    // Documents known to the document manager get their tabs back.
    auto* manager = App->GetDocManager();
    ASSERT_NE(manager, nullptr);
    App->EnterRecordMode();
    // A fixed bar goes when its mode ends, and the application's pointers to it and to its tabs
    // become null. Code that runs in other modes has to check them.
    EXPECT_EQ(App->ReviewToolbar, nullptr);
    EXPECT_EQ(App->TraceTabs, nullptr);
    App->EnterReviewMode();
    ASSERT_NE(App->ReviewToolbar, nullptr);
    ASSERT_NE(App->TraceTabs, nullptr);
    // No recording was opened in this test, so the rebuilt strip is empty, yet the strip itself is
    // there as the last gadget.
    EXPECT_EQ(App->TraceTabs->GetCount(), 0);
    EXPECT_EQ(Layout(*App->ReviewToolbar).back(), "tabs");
}

struct FrameWidthCase {
    bool docked;
    bool large;
};

class ReviewFrameWidthTest : public ModeToolbarsTest, public ::testing::WithParamInterface<FrameWidthCase> {};

// The review toolbar ends in a tab strip that reaches to the frame's right
// edge; the frame must not need more than that: a maximised frame stays as
// wide as its screen, and can be made narrower again.
TEST_P(ReviewFrameWidthTest, ReviewModeKeepsAMaximisedFrameAsWideAsItsScreen) {
    App->DockedToolbars = GetParam().docked;
    App->LargeIcons = GetParam().large;
    Start();
    // Maximised before review mode, so that the width measured below does not yet depend on the
    // review toolbar.
    FrameWidget()->showMaximized();
    Settle();
    const int screenWidth = FrameWidget()->screen()->availableGeometry().width();
    const int maximisedWidth = FrameWidget()->width();
    ASSERT_LE(maximisedWidth, screenWidth);
    App->EnterReviewMode();
    OpenRecordings();
    Settle();
    // Qt does not let a window's layout go below its minimum, so a minimum wider than the screen
    // would push the frame past the screen's edge.
    EXPECT_LE(FrameWidget()->minimumSizeHint().width(), screenWidth);
    EXPECT_EQ(FrameWidget()->width(), maximisedWidth);
    FrameWidget()->showNormal();
    // Three quarters of a 1920-pixel screen is 1440. A resize stops at the minimum width, so
    // reaching exactly this value shows that the toolbar does not hold the frame wider.
    FrameWidget()->resize(screenWidth * 3 / 4, 400);
    Settle();
    EXPECT_EQ(FrameWidget()->width(), screenWidth * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Toolbars, ReviewFrameWidthTest,
                         ::testing::Values(FrameWidthCase{false, false}, FrameWidthCase{false, true},
                                           FrameWidthCase{true, false}, FrameWidthCase{true, true}),
                         [](const auto& testCase) {
                             // Names the cases, for example DockedLarge. GoogleTest needs each
                             // name to be unique and made of letters, digits or underscores.
                             return std::string(testCase.param.docked ? "Docked" : "Fixed") +
                                    (testCase.param.large ? "Large" : "Small");
                         });

TEST_F(ModeToolbarsTest, FixedReviewToolbarEndsInTheTabStrip) {
    App->DockedToolbars = false;
    App->LargeIcons = false;
    Start();
    App->EnterReviewMode();
    OpenRecordings();
    const QImage picture = Picture("mode-review-fixed-small.png");
    ASSERT_NE(App->TraceTabs, nullptr);
    QWidget* strip = App->TraceTabs->GetWidget();
    ASSERT_FALSE(strip->isHidden());
    // The strip starts where the last separator ends, in the same bar.
    const std::vector<TGadget*>& gadgets = App->ReviewToolbar->GetGadgets();
    // The tab gadget is last, so the one before it is the separator. The index needs a bar of at
    // least two gadgets.
    const TGadget* last = gadgets[gadgets.size() - 2];
    ASSERT_NE(dynamic_cast<const TSeparatorGadget*>(last), nullptr);
    const QPoint stripAt = strip->mapTo(FrameWidget(), QPoint(0, 0));
    // right() is the separator's last column, so the next one is right() + 1. With right() at 899
    // and a Spacing of 6 the strip may start anywhere from 900 to 906.
    EXPECT_GE(stripAt.x(), InFrame(*last).right() + 1);
    EXPECT_LE(stripAt.x(), InFrame(*last).right() + 1 + App->ReviewToolbar->Spacing);
    // The selected tab (the last recording's) is in view with its text.
    const TRect r = App->TraceTabs->GetItemRect(App->TraceTabs->GetSel());
    int dark = 0;
    for (int y = stripAt.y() + r.top; y < stripAt.y() + r.bottom; ++y) {
        // In a scrolled strip a tab can begin left of the visible part, so the scan starts no
        // further left than the strip itself.
        for (int x = std::max(stripAt.x(), stripAt.x() + r.left); x < stripAt.x() + r.right; ++x) {
            dark += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 10);
    // Every tab, text and all, lies inside the strip's height.
    auto* tabBar = qobject_cast<QTabBar*>(strip);
    ASSERT_NE(tabBar, nullptr);
    for (int i = 0; i < tabBar->count(); ++i) {
        // The tab's bottom() is its last row, so in a strip 24 high it may be at most 23.
        EXPECT_LE(tabBar->tabRect(i).bottom(), tabBar->height() - 1) << i;
        // Room for a full line of text and 2 pixels more, so that letters are not cut off.
        EXPECT_GE(tabBar->tabRect(i).height(), tabBar->fontMetrics().height() + 2) << i;
    }
    // Small glyphs: the open button is 26 pixels square.
    const TGadget* open = App->ReviewToolbar->GadgetWithId(24332);
    // The size as laid out on screen, again 20 pixels of picture and 6 of border each way, where
    // other tests look only at the size asked for.
    EXPECT_EQ(InFrame(*open).size(), QSize(26, 26));
}

} // namespace
