// The application's own commands: each entry of the response table reaches
// its handler, and its enabler greys and enables it by its rule.

#include "app/shell/CALYRAApp.h"

#include "app/shell/ClyDocManager.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "docview/NotebookDocument.h"
#include "platform/help/Help.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/docview/core/TestRecordings.h"
#include "tests/support/UrlCatcher.h"

#include <QCoreApplication>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A program started with a recording on its command line: the main frame,
// the document manager and the recording's first view, no splash.
class CommandTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        const auto trace = docviewtest::WriteTestTrace("command-table");
        app_ = std::make_unique<CALYRAApp>(shelltest::Arguments({trace.string()}));
        app_->InitInstance();
        ASSERT_NE(app_->GetMainWindow(), nullptr);
        ASSERT_NE(app_->GetClyDocManager(), nullptr);
        app_->HelpFile = "/opt/calyra/help/calyra.htm";
        app_->MasticationHelpFile = "/opt/calyra/help/chewing.htm";
    }
    void TearDown() override {
        app_.reset();
        TScanActive(false);
    }

    int Enabled(UINT id) { return shelltest::CommandState(*app_, id); }

    shelltest::ProgramEnvironment environment_{"command-table"};
    win::MessageBoxRecorder boxes_;
    // Takes the place of the browser and the file manager.
    calytest::UrlCatcher urls_{"http", "https", "file", "ftp"};
    std::unique_ptr<CALYRAApp> app_;
};

TEST_F(CommandTableTest, EveryEnablerFollowsItsRule) {
    struct Case {
        const char* what;
        UINT id;
        std::function<void(CALYRAApp&)> set;
        int enabled; // 1 enabled, 0 greyed by its enabler, -1 no entry
    };
    const auto nothing = [](CALYRAApp&) {};
    const std::vector<Case> cases = {
        {"help contents", 7001, nothing, 1},
        {"using help", 7002, nothing, 1},
        {"context help", 7007, nothing, 1},
        {"mastication help", 7008, nothing, 1},
        {"home page", 214, nothing, 1},
        {"InstaCal page", 238, nothing, 1},
        {"video page", 234, nothing, 1},
        {"help desk", 7009, nothing, 1},
        {"web documents", 227, nothing, 1},
        {"restore presets", 127, nothing, 1},
        {"database wizard", 128, nothing, 1},
        // Preset commands without an enabler: enabled by their handler.
        {"edit a preset", 113, nothing, 1},
        {"delete a preset", 102, nothing, 1},
        {"change the preset order", 136, nothing, 1},
        {"next preset", 117, nothing, 1},
        {"previous preset", 118, nothing, 1},
        {"stay on top", 239, nothing, 1},
        {"movie library with a folder", 210, [](CALYRAApp& a) { a.MovieFolder = "/srv/movies"; },
         1},
        {"movie library without a folder", 210, [](CALYRAApp& a) { a.MovieFolder.clear(); }, 0},
        {"notebook without a patient", 211, [](CALYRAApp& a) { a.PatientSelected = false; }, 0},
        {"notebook with a patient", 211, [](CALYRAApp& a) { a.PatientSelected = true; }, 1},
        // The recording's view is the active one after the start.
        {"restore trace on a recording's view", 236, nothing, 1},
        // Patient selection: the list needs the database, closing a patient.
        {"close patient without a patient", 142, [](CALYRAApp& a) { a.PatientSelected = false; }, 0},
        {"close patient with a patient", 142, [](CALYRAApp& a) { a.PatientSelected = true; }, 1},
        // Online reports: the account and the notice always; a request
        // needs a stored trace (the start's recording is not stored).
        {"report account", 229, nothing, 1},
        {"report notice", 231, nothing, 1},
        {"report request without a stored trace", 228, nothing, 0},
        // Always available.
        {"amplifier gains", 138, nothing, 1},
        {"about box", 7003, nothing, 1},
        {"image library", 103, nothing, 1},
    };
    for (const Case& c : cases) {
        c.set(*app_);
        EXPECT_EQ(Enabled(c.id), c.enabled) << c.what << " (" << c.id << ")";
    }
    EXPECT_EQ(Enabled(141), app_->Database ? 1 : 0) << "the patient list needs the database";
    EXPECT_EQ(Enabled(230), app_->Database ? 1 : 0) << "the report list needs the database";
}

TEST_F(CommandTableTest, HelpCommandsAskForTheirFileCommandAndTopic) {
    HelpRecorder help;
    for (UINT id : {7001u, 7002u, 7008u}) {
        EXPECT_TRUE(app_->RouteCommand(id)) << id;
    }
    const std::vector<HelpRequest> requests = help.Requests();
    ASSERT_EQ(requests.size(), 3u);
    const HWND main = app_->GetMainWindow()->GetHandle();
    EXPECT_EQ(requests[0].Caller, main);
    EXPECT_EQ(requests[0].File, app_->HelpFile);
    EXPECT_EQ(requests[0].Command, HH_DISPLAY_TOC);
    EXPECT_EQ(requests[0].Data, 0u);
    EXPECT_EQ(requests[1].File, app_->HelpFile);
    EXPECT_EQ(requests[1].Command, HH_HELP_CONTEXT);
    EXPECT_EQ(requests[1].Data, 7002u);
    EXPECT_EQ(requests[2].File, app_->MasticationHelpFile);
    EXPECT_EQ(requests[2].Command, HH_DISPLAY_TOC);

    // Context help turns the help mode on with the help cursor.
    EXPECT_TRUE(app_->RouteCommand(7007));
    EXPECT_TRUE(app_->HelpCursorMode);
    EXPECT_EQ(win::CursorId(GetCursor()), 32651);
    app_->HelpCursorMode = false;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(CommandTableTest, WebCommandsOpenTheirAddressAndFoldersInTheDesktop) {
    app_->HomePage = "https://halvorstead.example/";
    app_->InstaCalPage = "http://downloads.example/instacal";
    app_->VideoPage = "https://halvorstead.example/videos";
    app_->HelpDeskPage = "https://help.example/desk";
    const std::filesystem::path movies = environment_.Folder() / "movies";
    const std::filesystem::path webDocs = environment_.Folder() / "web docs";
    std::filesystem::create_directories(movies);
    std::filesystem::create_directories(webDocs);
    app_->MovieFolder = movies.string();
    app_->WebDocumentsFolder = webDocs.string();

    for (UINT id : {214u, 238u, 234u, 7009u, 210u, 227u}) {
        EXPECT_TRUE(app_->RouteCommand(id)) << id;
    }
    const std::vector<std::string> expected = {
        "https://halvorstead.example/",
        "http://downloads.example/instacal",
        "https://halvorstead.example/videos",
        "https://help.example/desk",
        QUrl::fromLocalFile(QString::fromStdString(movies.string())).toString().toStdString(),
        QUrl::fromLocalFile(QString::fromStdString(webDocs.string())).toString().toStdString(),
    };
    EXPECT_EQ(urls_.Opened, expected);
}

TEST_F(CommandTableTest, AStoredAddressNeverOpensAProgramOrAFile) {
    const std::filesystem::path file = environment_.Folder() / "page.htm";
    std::filesystem::create_directories(environment_.Folder());
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    for (const std::string& address :
         {std::string("/usr/bin/xterm"), std::string("file://") + file.string(),
          std::string("ftp://files.example/x"), std::string("https://"), std::string()}) {
        app_->HomePage = address;
        app_->RouteCommand(214);
    }
    // A folder command on a file or a missing folder opens nothing either.
    app_->MovieFolder = file.string();
    app_->RouteCommand(210);
    app_->WebDocumentsFolder = (environment_.Folder() / "missing").string();
    app_->RouteCommand(227);
    EXPECT_TRUE(urls_.Opened.empty()) << urls_.Opened.front();
}

TEST_F(CommandTableTest, TheNotebookOpensWithThePatientsNotesOnceOnly) {
    app_->PatientSelected = true;
    app_->CurrentPatient.Notes = "Clicking on opening, left side.";
    ASSERT_EQ(Enabled(211), 1);
    EXPECT_TRUE(app_->RouteCommand(211));

    TNotebookDocument* notebook = nullptr;
    for (OWL::TDocument* doc : app_->GetDocManager()->GetDocList()) {
        if (auto* found = dynamic_cast<TNotebookDocument*>(doc)) {
            notebook = found;
        }
    }
    ASSERT_NE(notebook, nullptr);
    EXPECT_EQ(notebook->GetText(), "Clicking on opening, left side.");
    ASSERT_NE(notebook->GetDocPath(), nullptr);
    EXPECT_STREQ(notebook->GetDocPath(), "PATIENT.NBK");
    EXPECT_EQ(notebook->GetViewCount(), 1);
    // While it is open the command is greyed; once closed it is offered again.
    EXPECT_EQ(Enabled(211), 0);
    ASSERT_TRUE(app_->GetDocManager()->CloseDoc(*notebook));
    EXPECT_EQ(Enabled(211), 1);
}

TEST_F(CommandTableTest, RestoreTraceBringsTheMinimizedRecordingBack) {
    OWL::TView* view = app_->GetCurrentView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(dynamic_cast<TDataDocument*>(&view->GetDocument()), nullptr);
    OWL::TWindow* child = view->GetWindow()->GetParentO();
    ASSERT_NE(child, nullptr);
    child->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(child->IsIconic());
    EXPECT_TRUE(app_->RouteCommand(236));
    EXPECT_FALSE(child->IsIconic());

    // With no view open the command is greyed. (The recording is in no
    // database; dropping it is not what this test asks about.)
    view->GetDocument().SetDirty(false);
    app_->GetDocManager()->CloseDoc(view->GetDocument());
    QCoreApplication::processEvents();
    EXPECT_EQ(app_->GetCurrentView(), nullptr);
    EXPECT_EQ(Enabled(236), 0);
}

TEST_F(CommandTableTest, StayOnTopTogglesItsCheckMarkAndTheWindowOnlyWithTheLink) {
    OWL::TFrameWindow* frame = app_->GetMainWindow();
    QWidget* widget = frame->GetWidget();
    const bool before = app_->StayOnTop;
    const auto checked = [frame] {
        return (OWL::TSystemMenu(frame->GetHandle()).GetMenuState(239, MF_BYCOMMAND) &
                MF_CHECKED) != 0;
    };

    // The system menu's item posts WM_SYSCOMMAND, which the application takes.
    MSG msg{frame->GetHandle(), WM_SYSCOMMAND, 239, 0, 0, {}};
    EXPECT_TRUE(app_->ProcessAppMsg(msg));
    EXPECT_EQ(app_->StayOnTop, !before);
    EXPECT_EQ(checked(), !before);
    // Without the T-Scan link the window's place among the others stays.
    EXPECT_FALSE(widget->windowFlags() & Qt::WindowStaysOnTopHint);

    TScanActive(true);
    app_->StayOnTop = false;
    EXPECT_TRUE(app_->ProcessAppMsg(msg));
    EXPECT_TRUE(app_->StayOnTop);
    EXPECT_TRUE(checked());
    EXPECT_TRUE(widget->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(app_->RouteCommand(239));
    EXPECT_FALSE(app_->StayOnTop);
    EXPECT_FALSE(checked());
    EXPECT_FALSE(widget->windowFlags() & Qt::WindowStaysOnTopHint);
}

} // namespace

