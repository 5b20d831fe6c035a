// The query server of the running program: made once the program holds a
// database, answering from the database connected at the time, carrying
// out commands only while the user allows them; finding the view a copy
// asks for; and the practice software's link set-up.

#include "app/patients/DentrixLink.h"
#include "app/patients/QueryServer.h"
#include "app/patients/QueryService.h"
#include "app/patients/QueryViews.h"
#include "app/patients/RegistryKey.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ClyDocManager.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "platform/ibpp/ibpp.h"
#include "platform/owl/Dialog.h"
#include "platform/owl/DocView.h"
#include "platform/win/MessageBox.h"
#include "shared/RegistryPaths.h"
#include "tests/app/patients/QueryClient.h"
#include "tests/app/shell/StartedProgram.h"
#include "tests/support/RegistryScope.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

using calyra::query::QueryRecord;
using querytest::Query;

PatientRecord Patient(const char* first, const char* id) {
    PatientRecord patient;
    patient.FirstName = first;
    patient.LastName = "Query";
    patient.Sex = "F";
    patient.PatientId = id;
    patient.SetBirthDate(1970, 5, 14);
    return patient;
}

// The program started with a current patient; queries go to its socket.
struct QueryProgram : shelltest::StartedProgramWithPatient {
    explicit QueryProgram(const std::string& world) : StartedProgramWithPatient(world, Patient("Ann", "Q-1")) {}

    std::optional<std::string> Ask(const QueryRecord& record) {
        querytest::Client client(calyra::query::QuerySocketPath(calyra::kProgramQueryName));
        if (!client.Connected())
            return std::nullopt;
        return client.Ask(record);
    }
    static void AllowControl(bool allowed) {
        calyra::RegistryKey::Create(RegistryRoot, RegistryRootKey + "\\Query").WriteInteger("AllowControl", allowed);
    }
    int StoreTrace(int patnum, const char* traceId) {
        auto recording = docviewtest::MakeRecording();
        return App.Database->StoreTrace(recording.get(), patnum, traceId, false, 0);
    }
    const std::vector<OWL::TDocument*>& Documents() { return App.GetClyDocManager()->GetDocList(); }
};

bool HasLineStarting(const std::string& list, const std::string& start) {
    return list.rfind(start, 0) == 0 || list.find("\r\n" + start) != std::string::npos;
}

TEST(ProgramQueryTest, TheProgramAnswersOnceItsDatabaseConnectsAndWhileItStays) {
    win::MessageBoxRecorder boxes;
    shelltest::ProgramEnvironment environment("query-start");
    CALYRAApp app(shelltest::Arguments());
    docviewtest::EnsureQtApp();
    app.InitInstance();
    // The splash still shows: no database, no server yet.
    EXPECT_EQ(app.Database, nullptr);
    EXPECT_EQ(app.QueryService, nullptr);
    shelltest::CloseSplash(app);
    ASSERT_NE(app.Database, nullptr);
    ASSERT_NE(app.QueryService, nullptr);
    EXPECT_TRUE(app.QueryService->Listening());
    // In the user's private runtime folder.
    EXPECT_EQ(app.QueryService->SocketPath().rfind((environment.Folder() / "runtime").string(), 0), 0u)
        << app.QueryService->SocketPath();

    PatientRecord patient = Patient("Ann", "Q-1");
    const int patnum = app.Database->InsertPatient(&patient);
    const auto ask = [](const QueryRecord& record) {
        querytest::Client client(calyra::query::QuerySocketPath(calyra::kProgramQueryName));
        return client.Connected() ? client.Ask(record) : std::nullopt;
    };
    const std::optional<std::string> list = ask(Query(1, 0, "Q-1"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(HasLineStarting(*list, std::to_string(patnum) + "\t")) << *list;

    // Without a connected database nothing is answered; with the next
    // one, again.
    app.Database->Disconnect();
    EXPECT_EQ(ask(Query(1, 0, "Q-1")), std::nullopt);
    app.ConnectDatabase();
    ASSERT_NE(app.Database, nullptr);
    EXPECT_EQ(ask(Query(1, 0, "nobody")), "Not found");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(ProgramQueryTest, CommandsRunOnlyWhileTheUserAllowsThem) {
    win::MessageBoxRecorder boxes;
    QueryProgram program("query-commands");
    boxes.Clear(); // what the start-up showed
    const int patnum = program.App.CurrentPatient.PatNum;
    const int trace = program.StoreTrace(patnum, "24051401");
    ASSERT_GT(trace, 0);
    const QueryRecord open = Query(5, 1, "", std::to_string(trace));

    // Read-only until the user allows commands.
    for (const QueryRecord& command : {open, Query(6, 1, "", "1"), Query(7), Query(8)})
        EXPECT_EQ(program.Ask(command), "Not allowed") << command.Kind;
    EXPECT_TRUE(program.Documents().empty());

    QueryProgram::AllowControl(true);
    EXPECT_EQ(program.Ask(open), "OK");
    ASSERT_EQ(program.Documents().size(), 1u);
    auto* data = dynamic_cast<TDataDocument*>(program.Documents()[0]);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->GetDocPath(), "24051401.TRC");
    EXPECT_EQ(data->GetTraceNumber(), static_cast<unsigned>(trace));
    EXPECT_FALSE(data->IsDirty());
    // Asked again: the open trace is brought forward, not read again.
    EXPECT_EQ(program.Ask(open), "OK");
    EXPECT_EQ(program.Documents().size(), 1u);
    EXPECT_EQ(program.Ask(Query(5, 1, "", "999999")), "Not found");

    // Copying a view of the current document: an entry the view's name
    // holds answers as the view does; one outside the table is not found.
    docviewtest::ProcessEvents();
    OWL::TView* view = data->GetViewList();
    ASSERT_NE(view, nullptr);
    QueryRecord copy = Query(8, 3);
    copy.ViewIndex = 16; // "Sweep"
    copy.Width = 320;
    copy.Height = 200;
    ASSERT_NE(std::string(view->GetViewName()).find("Sweep"), std::string::npos) << view->GetViewName();
    EXPECT_EQ(program.Ask(copy), "OK");
    copy.ViewIndex = 21;
    EXPECT_EQ(program.Ask(copy), "Not found");

    // Closing the trace is posted to the main window.
    EXPECT_EQ(program.Ask(Query(7)), "OK");
    docviewtest::ProcessEvents();
    EXPECT_TRUE(program.Documents().empty());

    // Another patient's trace: the open documents close and that patient
    // becomes the current one.
    ASSERT_EQ(program.Ask(open), "OK");
    PatientRecord other = Patient("Bea", "Q-2");
    const int otherPatnum = program.App.Database->InsertPatient(&other);
    const int otherTrace = program.StoreTrace(otherPatnum, "24051402");
    EXPECT_EQ(program.Ask(Query(5, 1, "", std::to_string(otherTrace))), "OK");
    EXPECT_EQ(program.App.CurrentPatient.PatNum, otherPatnum);
    ASSERT_EQ(program.Documents().size(), 1u);
    EXPECT_STREQ(program.Documents()[0]->GetDocPath(), "24051402.TRC");

    // Turned off again: refused at once.
    QueryProgram::AllowControl(false);
    EXPECT_EQ(program.Ask(open), "Not allowed");
    EXPECT_EQ(program.Documents().size(), 1u);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(ProgramQueryTest, ASummaryOpensItsTraceInTheSummarysViewUnlessTheTraceIsOpen) {
    win::MessageBoxRecorder boxes;
    QueryProgram program("query-summary");
    boxes.Clear();
    QueryProgram::AllowControl(true);
    // The summary row holds no analysis, so the view asks which one to
    // make: the dialog is cancelled.
    int dialogs = 0;
    const OWL::TDialogDriver previous = OWL::SetDialogDriver([&dialogs](OWL::TDialog&) { ++dialogs; });
    const int trace = program.StoreTrace(program.App.CurrentPatient.PatNum, "24051403");
    ASSERT_GT(trace, 0);
    IBPP::Database db = program.App.Database->GetDatabase();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(
        db, tr, "insert into ANALYSIS values (0, '2024-05-14', 'Clench', 'EMG', null, " + std::to_string(trace) + ")");
    st->Execute();
    st->Execute("select max(ANALYSISNUM) from ANALYSIS");
    ASSERT_TRUE(st->Fetch());
    int32_t summary = 0;
    st->Get(1, summary);
    tr->Commit();

    EXPECT_EQ(program.Ask(Query(6, 1, "", "999999")), "Not found");
    EXPECT_EQ(program.Ask(Query(6, 1, "", std::to_string(summary))), "OK");
    ASSERT_EQ(program.Documents().size(), 1u);
    EXPECT_STREQ(program.Documents()[0]->GetDocPath(), "24051403.TRC");
    // The trace open already: brought forward, nothing opened again.
    EXPECT_EQ(program.Ask(Query(6, 1, "", std::to_string(summary))), "OK");
    EXPECT_EQ(program.Documents().size(), 1u);
    // The view was asked to open the stored summary once.
    EXPECT_EQ(dialogs, 1);
    OWL::SetDialogDriver(previous);
}

// Views with the names given, for the view search.
class NamedView : public OWL::TView {
public:
    NamedView(OWL::TDocument& doc, const char* name) : TView(doc), Name(name) {}
    const char* GetViewName() override { return Name; }
    const char* Name;
};

TEST(QueryViewTest, ViewsAreSearchedInDocumentOrderThenChildDocuments) {
    OWL::TDocument root(nullptr);
    auto* child = new OWL::TDocument(&root); // the root deletes it
    new NamedView(root, "EMG RMS Sweep");
    new NamedView(root, "Narrative");
    new NamedView(*child, "EMG Sweep");
    new NamedView(*child, "Muscle Levels");

    std::vector<OWL::TView*> views;
    EXPECT_EQ(calyra::CollectViews(root, views), 4);
    ASSERT_EQ(views.size(), 4u);
    EXPECT_STREQ(views[2]->GetViewName(), "EMG Sweep");

    struct Case {
        int index;
        const char* found; // null: none
    };
    const Case cases[] = {
        {16, "EMG RMS Sweep"}, // "Sweep": the first collected view holding it
        {11, "EMG RMS Sweep"},
        {12, nullptr},         // no "RMS Zoomed View"
        {19, "Narrative"},
        {3, "Muscle Levels"},   // from the child document
        {0, nullptr},
        {21, nullptr},
        {-1, nullptr},
    };
    for (const Case& c : cases) {
        OWL::TView* view = calyra::FindQueryView(root, c.index);
        if (c.found == nullptr)
            EXPECT_EQ(view, nullptr) << c.index;
        else
            EXPECT_STREQ(view ? view->GetViewName() : "<none>", c.found) << c.index;
    }
}

TEST(DentrixLinkTest, WritesTheSocketOnlyForAnInstalledPracticeSoftwareWithoutTheLink) {
    calytest::ScratchFolder folder;
    calytest::ScratchFolder hives;
    calytest::RegistryScope registry(hives.Path());
    calytest::ScratchFolder runtime;
    calytest::EnvironmentScope runtimeScope("XDG_RUNTIME_DIR", runtime.Path().string());
    const std::string practice = (folder.Path() / "practice").string() + "/";
    std::filesystem::create_directories(practice);
    const auto touch = [](const std::string& path) { std::ofstream(path) << "x"; };
    const auto socket = [] {
        const calyra::RegistryKey key = calyra::RegistryKey::Open(RegistryRoot, RegistryRootKey + "\\Query", false);
        return key.IsOpen() ? key.ReadString("Socket") : std::nullopt;
    };
    using calyra::TDentrixLinkResult;

    // Not installed: nothing is written.
    EXPECT_EQ(calyra::InstallDentrixLink(), TDentrixLinkResult::NotInstalled);
    // Installed (the 32-bit key), but without its link registration program.
    calyra::RegistryKey::Create(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Dentrix Dental Systems, Inc.\\Dentrix\\General")
        .WriteString("ExePath", practice);
    EXPECT_EQ(calyra::DentrixFolder(), practice);
    EXPECT_EQ(calyra::InstallDentrixLink(), TDentrixLinkResult::NotInstalled);
    EXPECT_EQ(socket(), std::nullopt);

    touch(practice + "dtxlinkregkey.exe");
    EXPECT_EQ(calyra::InstallDentrixLink(), TDentrixLinkResult::Written);
    EXPECT_EQ(socket(), calyra::query::QuerySocketPath(calyra::kProgramQueryName));
    // Commands stay the user's own choice.
    const calyra::RegistryKey query = calyra::RegistryKey::Open(RegistryRoot, RegistryRootKey + "\\Query", false);
    EXPECT_EQ(query.ReadInteger("AllowControl"), std::nullopt);

    // The link library in place: nothing more to do.
    touch(practice + "Halvorstead.dll");
    EXPECT_EQ(calyra::InstallDentrixLink(), TDentrixLinkResult::AlreadyLinked);
    // The main key decides when it is there.
    calyra::RegistryKey::Create(HKEY_LOCAL_MACHINE, "Software\\Dentrix Dental Systems, Inc.\\Dentrix\\General")
        .WriteString("ExePath", "");
    EXPECT_EQ(calyra::DentrixFolder(), "");
    EXPECT_EQ(calyra::InstallDentrixLink(), TDentrixLinkResult::NotInstalled);
}

// At start-up the program offers the set-up once the practice software is
// there without its link; only Yes sets it up, and once set up nothing is
// asked again.
TEST(DentrixLinkTest, StartUpOffersTheSetUpAndRunsItOnlyOnYes) {
    win::MessageBoxRecorder boxes;
    shelltest::ProgramEnvironment environment("dentrix-offer");
    const std::string practice = (environment.Folder() / "practice").string() + "/";
    std::filesystem::create_directories(practice);
    std::ofstream(practice + "dtxlinkregkey.exe") << "x";
    calyra::RegistryKey::Create(HKEY_LOCAL_MACHINE, "Software\\Dentrix Dental Systems, Inc.\\Dentrix\\General")
        .WriteString("ExePath", practice);
    const auto socket = [] {
        const calyra::RegistryKey key = calyra::RegistryKey::Open(RegistryRoot, RegistryRootKey + "\\Query", false);
        return key.IsOpen() ? key.ReadString("Socket") : std::nullopt;
    };
    const auto offers = [&boxes] {
        int count = 0;
        for (const auto& box : boxes.Boxes())
            count += box.caption == "Dentrix Link" ? 1 : 0;
        return count;
    };
    struct Start {
        int answer;
        int offered;
        bool written;
    };
    for (const Start start : {Start{IDNO, 1, false}, Start{IDYES, 1, true}, Start{IDYES, 0, true}}) {
        SCOPED_TRACE(start.answer);
        boxes.Clear();
        boxes.QueueAnswer(start.answer);
        {
            docviewtest::EnsureQtApp();
            CALYRAApp app(shelltest::Arguments());
            app.InitInstance();
            app.CanClose();
        }
        EXPECT_EQ(offers(), start.offered);
        EXPECT_EQ(socket().has_value(), start.written);
    }
    EXPECT_EQ(socket(), calyra::query::QuerySocketPath(calyra::kProgramQueryName));
}

} // namespace
