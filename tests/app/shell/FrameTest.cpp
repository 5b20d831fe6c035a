// The main frame's hint texts and captions, and the MDI child passing the
// T-Scan link's messages on to its view.

#include "app/shell/CALYRAApp.h"

#include "app/shell/MDIFrame.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <gtest/gtest.h>

namespace {

std::string Hint(const TCALYRAMDIFrame& frame, UINT id, OWL::THintText kind) {
    char buffer[256] = "unchanged";
    const int length = frame.GetHintText(id, buffer, sizeof buffer, kind);
    return length ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// A window that records the messages it is sent.
class RecordingWindow : public OWL::TWindow {
public:
    RecordingWindow() : OWL::TWindow(nullptr) {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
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
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("frame-hints");
    win::MessageBoxRecorder boxes;
    CALYRAApp app(shelltest::Arguments());
    app.GetResources().AddString(141, "Open a patient trace\nOpen a file");
    app.GetResources().AddString(124, "Choose the fonts");
    app.InitInstance();
    auto* frame = dynamic_cast<TCALYRAMDIFrame*>(app.GetMainWindow());
    ASSERT_NE(frame, nullptr);

    EXPECT_EQ(Hint(*frame, 141, OWL::htStatus), "Patient List"); // "&Patient List..."
    EXPECT_EQ(Hint(*frame, 141, OWL::htTooltip), "Open a patient trace");
    EXPECT_EQ(Hint(*frame, 141, OWL::htUser), "Open a file");
    EXPECT_EQ(Hint(*frame, 124, OWL::htTooltip), "Choose the fonts");
    EXPECT_EQ(Hint(*frame, 124, OWL::htUser), "");
    EXPECT_EQ(Hint(*frame, 145, OWL::htTooltip), ""); // no string resource: no tooltip
    EXPECT_EQ(Hint(*frame, 9999, OWL::htStatus), ""); // no menu item

    // Document titles leave the caption alone.
    EXPECT_TRUE(frame->SetDocTitle("SMITH.TRC", 1));
    EXPECT_STREQ(frame->GetCaption(), "Calyra - Patient Mode");
    EXPECT_TRUE(app.CanClose());
}

TEST(FrameTest, ThePlaceOnTheScreenIsRememberedUnlessPartlyOffIt) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("frame-place");
    win::MessageBoxRecorder boxes;
    CALYRAApp app(shelltest::Arguments({}, SW_SHOWMINIMIZED));
    app.InitInstance();
    OWL::TFrameWindow* frame = app.GetMainWindow();
    frame->ShowWindow(SW_RESTORE);
    docviewtest::ProcessEvents();

    frame->MoveWindow(30, 40, 500, 400, true);
    docviewtest::ProcessEvents();
    const OWL::TRect placed = app.MainWindowRect;
    EXPECT_EQ(placed.left, 30);
    EXPECT_EQ(placed.top, 40);

    frame->MoveWindow(-20, 40, 500, 400, true);
    docviewtest::ProcessEvents();
    EXPECT_EQ(app.MainWindowRect.left, placed.left); // partly off the screen: unchanged
    EXPECT_TRUE(app.CanClose());
}

TEST(FrameTest, AChildPassesTheLinkMessagesOnToItsView) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("frame-child");
    win::MessageBoxRecorder boxes;
    CALYRAApp app(shelltest::Arguments());
    app.InitInstance();
    auto* frame = dynamic_cast<TCALYRAMDIFrame*>(app.GetMainWindow());
    auto* view = new RecordingWindow;
    auto* child = new CALYRAMDIChild(*frame->GetClientWindow(), "View", view, false, &app);
    ASSERT_TRUE(child->Create());
    docviewtest::ProcessEvents();
    view->Received.clear(); // what its activation brought

    const UINT bite3 = RegisterWindowMessage("Tscan_Calyra-ALine-Bite3");
    EXPECT_EQ(child->SendMessage(bite3, 12, 34), 1);
    EXPECT_EQ(child->SendMessage(calyra::kMsgSyncViews, 5, 6), 1);
    EXPECT_TRUE(view->Received.empty()); // posted, not sent
    docviewtest::ProcessEvents();
    ASSERT_EQ(view->Received.size(), 2u);
    EXPECT_EQ(view->Received[0].msg, bite3);
    EXPECT_EQ(view->Received[0].wParam, 12u);
    EXPECT_EQ(view->Received[0].lParam, 34);
    EXPECT_EQ(view->Received[1].msg, calyra::kMsgSyncViews);

    // The child keeps its own title whatever the document is called.
    EXPECT_TRUE(child->SetDocTitle("SMITH.TRC", 2));
    EXPECT_STREQ(child->GetCaption(), "View");
    EXPECT_TRUE(app.CanClose());
}

} // namespace

namespace {

TEST(FrameTest, AnActivatedChildAsksItsViewToRealiseItsPalette) {
    docviewtest::EnsureQtApp();
    shelltest::ProgramEnvironment environment("frame-activate");
    win::MessageBoxRecorder boxes;
    CALYRAApp app(shelltest::Arguments());
    app.InitInstance();
    auto* frame = dynamic_cast<TCALYRAMDIFrame*>(app.GetMainWindow());
    auto* first = new RecordingWindow;
    auto* second = new RecordingWindow;
    auto* firstChild = new CALYRAMDIChild(*frame->GetClientWindow(), "First", first, false, &app);
    auto* secondChild = new CALYRAMDIChild(*frame->GetClientWindow(), "Second", second, false, &app);
    ASSERT_TRUE(firstChild->Create());
    ASSERT_TRUE(secondChild->Create());
    docviewtest::ProcessEvents();
    first->Received.clear();
    second->Received.clear();

    frame->GetClientWindow()->ActivateChild(firstChild);
    docviewtest::ProcessEvents();
    ASSERT_FALSE(first->Received.empty());
    EXPECT_EQ(first->Received.front().msg, calyra::kMsgRealizePalette);
    EXPECT_EQ(first->Received.front().wParam, reinterpret_cast<WPARAM>(frame->GetHandle()));
    EXPECT_TRUE(second->Received.empty()); // the one losing activation is not asked
    EXPECT_TRUE(app.CanClose());
}

} // namespace
