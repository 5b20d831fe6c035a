// The main frame's hint texts and captions, and the MDI child passing the
// T-Scan link's messages on to its view.

#include "app/shell/CALYRAApp.h"

#include "app/shell/MDIFrame.h"
#include "docview/DataDocument.h"
#include "platform/owl/DC.h"
#include "platform/owl/Printer.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"
#include "views/emg/EMGSweepView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMdiSubWindow>
#include <QWidget>

#include <functional>

namespace {

// Gives the hint as a string built from the returned length, not from the terminator. A length of
// 0 gives "" whatever the buffer holds, so the preset text never passes for a hint.
std::string Hint(const TCALYRAMDIFrame& frame, UINT id, OWL::THintText kind) {
    char buffer[256] = "unchanged";
    const int length = frame.GetHintText(id, buffer, sizeof buffer, kind);
    return length ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// The program started in a private world of its own, with its main frame;
// the message boxes it shows are recorded.
template <class App = CALYRAApp>
struct RunningProgram {
    // `prepare` sees the application before its main window is made.
    explicit RunningProgram(const std::string& world, int cmdShow = 1,
                            const std::function<void(CALYRAApp&)>& prepare = {})
        : environment((docviewtest::EnsureQtApp(), world)), app(shelltest::Arguments({}, cmdShow)) {
        // The last moment to change resources or settings that the main window reads while it is
        // made by InitInstance.
        if (prepare) {
            prepare(app);
        }
        app.InitInstance();
        // Stays null when the main window is not a TCALYRAMDIFrame; tests that use the frame check
        // it or rely on it, and Client() dereferences it unchecked.
        frame = dynamic_cast<TCALYRAMDIFrame*>(app.GetMainWindow());
    }

    OWL::TMDIClient& Client() { return *frame->GetClientWindow(); }

    // A created child of the client window showing `view`.
    template <class Child = CALYRAMDIChild>
    Child* AddChild(const char* title, OWL::TWindow* view) {
        // The view goes to the child as a raw pointer and the application as its module. Create is
        // checked here, so a test gets a child whose window exists.
        auto* child = new Child(Client(), title, view, false, &app);
        EXPECT_TRUE(child->Create());
        return child;
    }

    // The order of these members matters: the environment and the recorder are built before the
    // application and destroyed after it, so its start and its end both run in the private world
    // with their boxes recorded.
    shelltest::ProgramEnvironment environment;
    win::MessageBoxRecorder boxes;
    App app;
    TCALYRAMDIFrame* frame = nullptr;
};

// A window that records the messages it is sent.
class RecordingWindow : public OWL::TWindow {
public:
    RecordingWindow() : OWL::TWindow(nullptr) {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Messages from WM_APP up are the program's own and the registered ones (0xC000 and
        // above). Leaving out the ordinary window messages below keeps painting and sizing out of
        // the record.
        if (msg >= WM_APP) {
            Received.push_back({msg, wParam, lParam});
        }
        return OWL::TWindow::WindowProc(msg, wParam, lParam);
    }
    struct Message {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> Received;
};

TEST(FrameTest, HintsComeFromTheMenuAndTheCommandsString) {
    RunningProgram program("frame-hints", 1, [](CALYRAApp& app) {
        // The string has to be there before the frame is made. Its line break splits it: the part
        // before is the tooltip, the part after is the longer user hint.
        app.GetResources().AddString(141, "Open a patient trace\nOpen a file");
    });
    CALYRAApp& app = program.app;
    TCALYRAMDIFrame* frame = program.frame;
    ASSERT_NE(frame, nullptr);

    EXPECT_EQ(Hint(*frame, 141, OWL::htStatus), "Patient List"); // "&Patient List..."
    EXPECT_EQ(Hint(*frame, 141, OWL::htTooltip), "Open a patient trace");
    EXPECT_EQ(Hint(*frame, 141, OWL::htUser), "Open a file");
    // The string of this command has no second part, so there is no user hint although its tooltip
    // exists.
    EXPECT_EQ(Hint(*frame, 124, OWL::htUser), "");
    EXPECT_EQ(Hint(*frame, 145, OWL::htTooltip), ""); // no string resource: no tooltip
    EXPECT_EQ(Hint(*frame, 9999, OWL::htStatus), ""); // no menu item

    // Document titles leave the caption alone.
    EXPECT_TRUE(frame->SetDocTitle("SMITH.TRC", 1));
    EXPECT_STREQ(frame->GetCaption(), "Calyra - Patient Mode");
    EXPECT_TRUE(app.CanClose());
}

// The program's own hint strings of the Setup menu's commands and of the
// page layout.
TEST(FrameTest, TheSetupCommandsAndThePageLayoutHaveTheirHints) {
    // No prepare function here: the strings have to come from the program's own resources.
    RunningProgram program("frame-setup-hints");
    ASSERT_NE(program.frame, nullptr);
    const struct {
        UINT id;
        const char* hint;
    } hints[] = {
        {123, "Edit the list of default trace comments"},
        {124, "Customize Calyra font usage"},
        {125, "Change Calyra graph colors"},
        {126, "Configure program behavior"},
        {24342, "Change layout of the printed pages"},
    };
    for (const auto& expected : hints) {
        SCOPED_TRACE(expected.id);
        EXPECT_EQ(Hint(*program.frame, expected.id, OWL::htTooltip), expected.hint);
    }
    // Patient mode's Setup menu: the status bar names the menu item.
    EXPECT_EQ(Hint(*program.frame, 126, OWL::htStatus), "Preferences");
    EXPECT_TRUE(program.app.CanClose());
}

TEST(FrameTest, ThePlaceOnTheScreenIsRememberedUnlessPartlyOffIt) {
    // The program starts minimized and is restored first, so the moves below act on a frame at its
    // normal size.
    RunningProgram program("frame-place", SW_SHOWMINIMIZED);
    CALYRAApp& app = program.app;
    OWL::TFrameWindow* frame = app.GetMainWindow();
    frame->ShowWindow(SW_RESTORE);
    docviewtest::ProcessEvents();

    frame->MoveWindow(30, 40, 500, 400, true);
    docviewtest::ProcessEvents();
    // A copy, because the second move must be compared with what was remembered after the first.
    const OWL::TRect placed = app.MainWindowRect;
    EXPECT_EQ(placed.left, 30);
    EXPECT_EQ(placed.top, 40);

    // A left edge of -20 puts the frame partly off the screen, so the remembered left edge has to
    // stay 30.
    frame->MoveWindow(-20, 40, 500, 400, true);
    docviewtest::ProcessEvents();
    EXPECT_EQ(app.MainWindowRect.left, placed.left); // partly off the screen: unchanged
    EXPECT_TRUE(app.CanClose());
}

TEST(FrameTest, AChildPassesTheLinkMessagesOnToItsView) {
    RunningProgram program("frame-child");
    CALYRAApp& app = program.app;
    TCALYRAMDIFrame* frame = program.frame;
    auto* view = new RecordingWindow;
    auto* child = program.AddChild("View", view);
    docviewtest::ProcessEvents();
    // Activating the new child already posts messages to the view; without this the counts below
    // would include them.
    view->Received.clear(); // what its activation brought

    // Registering the same name gives the same number throughout the session, so the test and the
    // child agree on the message without a shared constant.
    const UINT bite3 = RegisterWindowMessage("Tscan_Calyra-ALine-Bite3");
    // The 1 says that the child took the message. The view gets it from the queue later, with both
    // parameters as they were sent.
    EXPECT_EQ(child->SendMessage(bite3, 12, 34), 1);
    EXPECT_EQ(child->SendMessage(calyra::kMsgSyncViews, 5, 6), 1);
    EXPECT_TRUE(view->Received.empty()); // posted, not sent
    docviewtest::ProcessEvents();
    // Posted messages keep their order, so the first entry is the link's message and the second
    // the request to sync the views.
    ASSERT_EQ(view->Received.size(), 2u);
    EXPECT_EQ(view->Received[0].msg, bite3);
    EXPECT_EQ(view->Received[0].wParam, 12u);
    EXPECT_EQ(view->Received[0].lParam, 34);
    EXPECT_EQ(view->Received[1].msg, calyra::kMsgSyncViews);

    // The child carries the children's icon, the frame the program's.
    QWidget* sub = child->GetWidget();
    // The icon sits on the Qt sub-window that encloses the child's widget, so the search climbs
    // the parents until it meets one or runs out.
    while (sub && !qobject_cast<QMdiSubWindow*>(sub)) {
        sub = sub->parentWidget();
    }
    ASSERT_NE(sub, nullptr);
    const QImage childIcon = sub->windowIcon().pixmap(32, 32).toImage();
    // The size is checked before the pixels, since their coordinates are chosen for an icon 32
    // pixels wide.
    ASSERT_EQ(childIcon.width(), 32);
    EXPECT_EQ(childIcon.pixelColor(16, 5).rgb(), QColor(24, 86, 168).rgb()); // title band of the sheet
    EXPECT_EQ(childIcon.pixelColor(8, 26).rgb(), QColor(255, 255, 255).rgb()); // the sheet
    EXPECT_EQ(childIcon.pixelColor(1, 1).alpha(), 0); // outside the sheet
    const QImage programIcon = frame->GetWidget()->window()->windowIcon().pixmap(32, 32).toImage();
    ASSERT_EQ(programIcon.width(), 32);
    EXPECT_EQ(programIcon.pixelColor(4, 16).rgb(), QColor(24, 86, 168).rgb()); // the tile
    EXPECT_EQ(programIcon.pixelColor(0, 0).alpha(), 0); // the tile's rounded corner
    childIcon.save(QString::fromStdString((shelltest::OutputFolder() / "child-icon.png").string()));
    programIcon.save(QString::fromStdString((shelltest::OutputFolder() / "program-icon.png").string()));

    // The child keeps its own title whatever the document is called.
    EXPECT_TRUE(child->SetDocTitle("SMITH.TRC", 2));
    EXPECT_STREQ(child->GetCaption(), "View");
    EXPECT_TRUE(app.CanClose());
}

} // namespace

namespace {

// An EMG sweep that notes the activations posted to it.
class ActivationNotingSweep : public TEMGSweepView {
public:
    using TEMGSweepView::TEMGSweepView;
    // Notes the wParam of WM_ACTIVATE, where 1 means activated and 0 deactivated, and still passes
    // the message on so that the sweep behaves as usual.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_ACTIVATE) {
            Activations.push_back(wParam);
        }
        return TEMGSweepView::WindowProc(msg, wParam, lParam);
    }
    std::vector<WPARAM> Activations;
};

std::unique_ptr<TDataDocument> EMGRecording() {
    auto doc = std::make_unique<TDataDocument>();
    docviewtest::RecordingOptions options;
    options.emg = true;
    // The document gets the raw pointer; after release() the test no longer deletes the recording.
    doc->AttachData(docviewtest::MakeRecording(options).release());
    return doc;
}

TEST(FrameTest, WhileTheTScanLinkIsUpTheNewlyActiveRecordingsEMGSweepIsActivated) {
    RunningProgram program("frame-link-activate");
    CALYRAApp& app = program.app;
    TCALYRAMDIFrame* frame = program.frame;
    OWL::TMDIClient& client = program.Client();
    const std::unique_ptr<TDataDocument> firstDoc = EMGRecording();
    const std::unique_ptr<TDataDocument> secondDoc = EMGRecording();
    auto* first = new ActivationNotingSweep(*firstDoc);
    auto* second = new ActivationNotingSweep(*secondDoc);
    auto* firstChild = program.AddChild("EMG Sweep", first);
    auto* secondChild = program.AddChild("EMG Sweep", second);
    // The second child starts as the active one, so that activating the first below is a real
    // change. The notes are then cleared of what the setup brought.
    client.ActivateChild(secondChild);
    docviewtest::ProcessEvents();
    first->Activations.clear();
    second->Activations.clear();

    // A window handle that is not null counts as the link being up; the frame's own handle serves
    // for that here.
    app.TScanWindow = frame->GetHandle();
    client.ActivateChild(firstChild);
    docviewtest::ProcessEvents();
    // Exactly one entry is expected: the activated sweep hears of it once, and no 0 for a
    // deactivation was noted before.
    EXPECT_EQ(first->Activations, std::vector<WPARAM>{1});
    client.ActivateChild(secondChild);
    docviewtest::ProcessEvents();
    EXPECT_EQ(second->Activations, std::vector<WPARAM>{1});

    // Without the link the views are left alone.
    app.TScanWindow = nullptr;
    client.ActivateChild(firstChild);
    docviewtest::ProcessEvents();
    // Still the one entry from the first activation, so this second one added nothing.
    EXPECT_EQ(first->Activations, std::vector<WPARAM>{1});
    // The documents were declared after the program and so are destroyed before it. The children
    // go here first, or their sweeps would outlive the documents they were made with.
    firstChild->Destroy();
    secondChild->Destroy();
    delete firstChild;
    delete secondChild;
    docviewtest::ProcessEvents();
}

TEST(FrameTest, AnActivatedChildAsksItsViewToRealiseItsPalette) {
    RunningProgram program("frame-activate");
    CALYRAApp& app = program.app;
    TCALYRAMDIFrame* frame = program.frame;
    auto* first = new RecordingWindow;
    auto* second = new RecordingWindow;
    auto* firstChild = program.AddChild("First", first);
    program.AddChild("Second", second);
    docviewtest::ProcessEvents();
    // Creating the children activated them in turn; those messages are removed so that just the
    // switch below counts.
    first->Received.clear();
    second->Received.clear();

    program.Client().ActivateChild(firstChild);
    docviewtest::ProcessEvents();
    ASSERT_FALSE(first->Received.empty());
    // The first message after the switch must be the palette request, with the frame's handle as
    // wParam to say who asks.
    EXPECT_EQ(first->Received.front().msg, calyra::kMsgRealizePalette);
    EXPECT_EQ(first->Received.front().wParam, reinterpret_cast<WPARAM>(frame->GetHandle()));
    EXPECT_TRUE(second->Received.empty()); // the one losing activation is not asked
    EXPECT_TRUE(app.CanClose());
}

} // namespace

namespace {

// A view that notes each Paint and the DC it got.
class PaintCountingWindow : public OWL::TWindow {
public:
    // Created without a parent; AddChild hands it to a child window, which takes it as its view.
    PaintCountingWindow() : OWL::TWindow(nullptr) {}
    void Paint(OWL::TDC& dc, bool erase, OWL::TRect&) override {
        ++Paints;
        LastDC = &dc;
        LastErase = erase;
    }
    int Paints = 0;
    OWL::TDC* LastDC = nullptr;
    // Starts as true, so that the check for false proves the child passed false on, although the
    // test calls it with true.
    bool LastErase = true;
};

TEST(FrameTest, WhilePrintingAllAChildPaintsItsViewAndMayGrowBeyondTheScreen) {
    RunningProgram program("frame-print-all");
    CALYRAApp& app = program.app;
    auto* view = new PaintCountingWindow;
    auto* child = program.AddChild("View", view);
    docviewtest::ProcessEvents();
    view->Paints = 0;

    OWL::TMemoryDC dc;
    OWL::TRect page(0, 0, 100, 80);
    OWL::TRect empty(0, 0, 0, 0);
    MINMAXINFO info{};
    struct Case {
        bool printer;
        bool printingAll;
        OWL::TRect* rect;
        int paints;
        int maxSize;
    };
    // A paint needs all three: a printer, print-all and a page that is not empty. The larger size
    // limit needs print-all alone, so the third case has 0 paints but 32000.
    const Case cases[] = {
        {false, false, &page, 0, 0},   // an ordinary paint: nothing of the child's own
        {true, false, &page, 0, 0},    // a printer, but no print-all
        {false, true, &page, 0, 32000}, // print-all without a printer paints nothing
        {true, true, &empty, 0, 32000},
        {true, true, &page, 1, 32000},
    };
    for (const Case& c : cases) {
        app.PrintingAll = c.printingAll;
        // The printer is made or removed for each case, so no case inherits the one before.
        if (c.printer) {
            app.Printer = std::make_unique<OWL::TPrinter>();
        } else {
            app.Printer.reset();
        }
        view->Paints = 0;
        // Paint is called directly with the test's own DC, so the view's LastDC can be compared
        // with it and no screen paint is involved.
        child->Paint(dc, true, *c.rect);
        EXPECT_EQ(view->Paints, c.paints);
        if (c.paints) {
            EXPECT_EQ(view->LastDC, &dc);
            EXPECT_FALSE(view->LastErase);
        }
        // Zeroed each time: outside print-all the fields must still be 0, which shows that the
        // child left the limits alone.
        info = MINMAXINFO{};
        child->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(info.ptMaxSize.x, c.maxSize);
        EXPECT_EQ(info.ptMaxSize.y, c.maxSize);
        EXPECT_EQ(info.ptMaxTrackSize.x, c.maxSize);
        EXPECT_EQ(info.ptMaxTrackSize.y, c.maxSize);
    }
    app.PrintingAll = false;
    EXPECT_TRUE(app.CanClose());
}

TEST(FrameTest, ARecordChildCannotBeSizedMinimizedMaximizedClosedOrDragged) {
    RunningProgram program("frame-record-child");
    CALYRAApp& app = program.app;
    auto* ordinary = program.AddChild("View", new RecordingWindow);
    auto* record = program.AddChild<RecordMDIChild>("Recording", new RecordingWindow);
    docviewtest::ProcessEvents();

    // The three style bits are tested together, so the result is 0 only when none of them is set.
    EXPECT_EQ(record->Attr.Style & (WS_SYSMENU | WS_MAXIMIZEBOX | WS_MINIMIZEBOX), 0u);
    EXPECT_NE(ordinary->Attr.Style & WS_SYSMENU, 0u);
    EXPECT_EQ(record->GetSystemMenu(false), nullptr); // no system menu to offer them

    // Each command works on an ordinary child and is swallowed by the record
    // child (Alt+F4 and the system menu's Close arrive as SC_CLOSE; the low
    // four bits carry how the command was given).
    record->MoveWindow(10, 20, 300, 200, true);
    docviewtest::ProcessEvents();
    // Taken after the move has settled; the later comparison then shows any shift or change of
    // size by the commands or the mouse.
    const OWL::TRect placed = record->GetWindowRect();
    // SC_CLOSE | 0x2 is 0xF062. A child that compared the whole value with 0xF060 would miss it
    // and close, so the low four bits have to be masked off.
    for (UINT command : {SC_MINIMIZE, SC_MAXIMIZE, SC_SIZE, SC_CLOSE | 0x2}) {
        record->SendMessage(WM_SYSCOMMAND, command, 0);
        docviewtest::ProcessEvents();
        // An ASSERT, because the questions that follow need a window that still exists.
        ASSERT_TRUE(record->IsWindow()) << command;
        EXPECT_FALSE(record->IsIconic()) << command;
        EXPECT_FALSE(record->IsZoomed()) << command;
    }
    // A press on the caption would start a drag on an ordinary child.
    record->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
    record->SendMessage(WM_RBUTTONUP, 0, 0);
    docviewtest::ProcessEvents();
    EXPECT_EQ(record->GetWindowRect(), placed);
    EXPECT_TRUE(record->IsWindow());

    // The same command on the ordinary child does minimize it, so the results above come from the
    // record child and not from a command that has no effect.
    ordinary->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    docviewtest::ProcessEvents();
    EXPECT_TRUE(ordinary->IsIconic());
    EXPECT_TRUE(app.CanClose());
}

TEST(FrameTest, CloseAllViewsLeavesTheRecordingsOwnWindows) {
    RunningProgram program("frame-close-all");
    CALYRAApp& app = program.app;
    TCALYRAMDIFrame* frame = program.frame;
    program.AddChild("View", new RecordingWindow);
    auto* record = program.AddChild<RecordMDIChild>("Recording", new RecordingWindow);
    docviewtest::ProcessEvents();

    frame->SendMessage(WM_COMMAND, OWL::CM_CLOSECHILDREN);
    docviewtest::ProcessEvents();
    // Asked from the client after the events have run, so children that close late are already
    // gone. What is left must be the record child itself, not merely one child.
    const std::vector<OWL::TMDIChild*> left = program.Client().GetMDIChildren();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front(), record);
    EXPECT_TRUE(record->IsWindow());
    EXPECT_TRUE(app.CanClose());
}

TEST(FrameTest, TheEndOfTheSessionInstallsNoUpdateAtExit) {
    RunningProgram program("frame-query-end");
    CALYRAApp& app = program.app;
    TCALYRAMDIFrame* frame = program.frame;
    app.InstallUpdateAtExit = true;
    // The question alone clears the flag, and TRUE lets the session end.
    EXPECT_EQ(frame->SendMessage(WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_FALSE(app.InstallUpdateAtExit);
    // Set again by hand because the question cleared it. The next step shows that a cancelled end
    // leaves the flag as it is, not that it brings an earlier value back.
    app.InstallUpdateAtExit = true;
    frame->SendMessage(WM_ENDSESSION, FALSE, 0); // the session goes on
    EXPECT_TRUE(app.InstallUpdateAtExit);
}

// The application, with the dropped files' message recorded where the
// frame hands it over.
class ObservedDropApp : public CALYRAApp {
public:
    using CALYRAApp::CALYRAApp;
    static const OWL::TResponseTable<ObservedDropApp> ResponseTable;
    // Without this override the dispatch would use the table of CALYRAApp and never reach EvDrop.
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    // Notes the drop and ends there, without calling the base class, so the number is never used
    // as a real drop handle.
    LRESULT EvDrop(WPARAM drop, LPARAM) {
        Drops.push_back(drop);
        return 0;
    }
    std::vector<WPARAM> Drops;
};

// The table of CALYRAApp is named as the parent, so messages without an entry here are still
// handled as usual; the entry for WM_DROPFILES comes before the parent's.
const OWL::TResponseTable<ObservedDropApp> ObservedDropApp::ResponseTable{
    {&CALYRAApp::ResponseTable}, {OWL::OnMessage(WM_DROPFILES, &ObservedDropApp::EvDrop)}};

TEST(FrameTest, FilesDroppedOnTheClientGoToTheFrame) {
    RunningProgram<ObservedDropApp> program("frame-client-drop");
    ObservedDropApp& app = program.app;
    OWL::TWindow* client = app.GetMainWindow()->GetClientWindow();
    ASSERT_NE(dynamic_cast<CALYRAMDIClient*>(client), nullptr);
    // The message is sent to the client, yet it is noted by the application: it has to pass
    // through the frame to get there. The 1234 shows that its wParam arrives unchanged, and the
    // single entry that it is handed over once.
    client->SendMessage(WM_DROPFILES, 1234, 0);
    ASSERT_EQ(app.Drops.size(), 1u);
    EXPECT_EQ(app.Drops[0], 1234u);
    EXPECT_TRUE(app.CanClose());
}

} // namespace
