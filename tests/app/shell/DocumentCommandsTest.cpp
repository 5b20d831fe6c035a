// The document manager's commands on a started program with its own fresh
// database: enabling, saving to the database, deleting, closing, the pick
// lists, stored traces, the analysis-views menu, file drops by kind and the
// reading of large recordings.

#include "app/shell/CALYRAApp.h"

#include "app/settings/ColorDialog.h"
#include "app/settings/CommentForms.h"
#include "app/settings/SettingsForm.h"
#include "app/shell/ClyDocManager.h"
#include "app/shell/ClyDocTemplate.h"
#include "app/shell/EndSession.h"
#include "app/shell/RecordingLoader.h"
#include "app/shell/RecordingStream.h"
#include "app/shell/TraceTabs.h"
#include "data/RecordingHeader.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "image/ImageDocument.h"
#include "platform/owl/FileDialog.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "platform/owl/StatusBar.h"
#include "platform/win/DropFiles.h"
#include "platform/win/MessageBox.h"
#include "tests/app/shell/StartedProgram.h"
#include "tests/support/ScratchFolder.h"
#include "tests/docview/core/TestRecordings.h"

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QEvent>
#include <QImage>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// A started program whose splash has been closed (the database is connected then).
struct StartedProgram : shelltest::StartedProgramWithPatient {
    explicit StartedProgram(const std::string& name) : StartedProgramWithPatient(name, Patient()) {}

    static PatientRecord Patient() {
        PatientRecord patient;
        patient.FirstName = "Test";
        patient.LastName = "Patient";
        patient.Sex = "F";
        patient.PatientId = "DOC-1";
        patient.SetBirthDate(1970, 5, 14);
        return patient;
    }

    void Drop(const std::vector<std::string>& files) { DropFiles(files); }

    TClyDocManager& Manager() { return *App.GetClyDocManager(); }

    // Opens a recording file as the command line opens it, as the only
    // open document; null when that did not happen.
    TDataDocument* OpenFromCommandLine(const std::string& file) {
        App.TraceToOpen = file;
        const bool opened = App.OpenCommandLineTrace();
        EXPECT_TRUE(opened);
        EXPECT_EQ(Manager().GetDocList().size(), 1u);
        return opened && Manager().GetDocList().size() == 1
                   ? dynamic_cast<TDataDocument*>(Manager().GetDocList().front())
                   : nullptr;
    }
};

// The file of a recording written for a test.
std::string Trace(const std::string& name, const docviewtest::RecordingOptions& options = {}) {
    return docviewtest::WriteTestTrace(name, options).string();
}

TEST(DocumentCommandsTest, EnablersFollowTheCurrentDocumentAndThePatient) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("doc-enablers");
    boxes.Clear(); // what the start-up showed
    ASSERT_NE(program.App.Database, nullptr);

    // Nothing open, no patient: only the colours.
    program.App.PatientSelected = false;
    for (UINT id : {24332u, 242u, 24339u, 24333u, 24343u, 24334u, 24344u, 121u, 240u}) {
        EXPECT_FALSE(program.Enabled(id)) << id;
    }
    EXPECT_TRUE(program.Enabled(125));
    program.App.PatientSelected = true;
    EXPECT_TRUE(program.Enabled(24332));

    // A dropped recording is the current document and is not stored yet.
    program.Drop({Trace("enablers")});
    ASSERT_EQ(program.Manager().GetDocList().size(), 1u);
    OWL::TDocument* doc = program.Manager().GetDocList()[0];
    ASSERT_EQ(program.Manager().GetCurrentDoc(), doc);
    struct Case {
        UINT id;
        bool enabled;
    };
    const Case cases[] = {
        {24332, true}, {242, true},    {24339, true},
        {24333, true}, {24343, false}, // one changed document
        {24334, true}, {24344, false}, // changed: not deleted
        {121, true},   {240, true},    // no views menu on the toolbar: the button stays usable
    };
    for (const Case& c : cases) {
        EXPECT_EQ(program.Enabled(c.id), c.enabled) << c.id;
    }
    // While printing nothing closes.
    program.App.Printing = true;
    EXPECT_FALSE(program.Enabled(24339));
    program.App.Printing = false;

    // Two changed documents: Save All.
    program.Drop({Trace("enablers-2")});
    EXPECT_TRUE(program.Enabled(24343));

    // An empty analysis-views menu greys its button.
    HMENU menu = ::CreatePopupMenu();
    program.App.ViewsMenu = menu;
    EXPECT_FALSE(program.Enabled(240));
    ::AppendMenu(menu, MF_STRING, 8020, "EMG Analysis");
    EXPECT_TRUE(program.Enabled(240));
    program.App.ViewsMenu = nullptr;
    ::DestroyMenu(menu);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(DocumentCommandsTest, SaveStoresTheRecordingAndDeleteRemovesIt) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("doc-save");
    boxes.Clear(); // what the start-up showed
    ASSERT_NE(program.App.Database, nullptr);
    ASSERT_GT(program.App.CurrentPatient.PatNum, 0);
    program.Drop({Trace("save")});
    auto* data = dynamic_cast<TDataDocument*>(program.Manager().GetCurrentDoc());
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->IsDirty());

    // Save: stored under a trace number, clean, reported in the status bar.
    ASSERT_TRUE(program.App.RouteCommand(24333));
    EXPECT_FALSE(data->IsDirty());
    const unsigned int number = data->GetTraceNumber();
    ASSERT_GT(number, 0u);
    std::unique_ptr<RawDataFile> stored(
        program.App.Database->OpenTrace(std::to_string(number).c_str()));
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->Description(), "Clench and open-close test");
    ASSERT_NE(program.App.StatusBar, nullptr);
    EXPECT_STREQ(program.App.StatusBar->GetText(), "File(s) saved successfully.");

    // Saving again: nothing to save.
    program.App.RouteCommand(24333);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "This file has already been saved.");

    // Delete, answered No: nothing happens; Yes: the stored trace and the
    // document go, and with them the trace's report request still waiting
    // for its billed report, which the question says.
    boxes.Clear();
    EXPECT_TRUE(program.Enabled(24344));
    boxes.QueueAnswer(IDNO);
    program.App.RouteCommand(24344);
    EXPECT_EQ(program.Manager().GetDocList().size(), 1u);
    program.Execute("insert into REPORT_REQUEST (REQUESTNUM, TRACENUM, REQUESTID, STATUS) values (1, " +
                    std::to_string(number) + ", 'REQ-W', 0)");
    boxes.QueueAnswer(IDYES);
    program.App.RouteCommand(24344);
    EXPECT_TRUE(program.Manager().GetDocList().empty());
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Would you like to delete this trace?");
    EXPECT_EQ(shown[1].text, "Would you like to delete this trace?\n\n1 billed report for this trace has not "
                             "arrived yet. It will not be received once the trace is deleted.");
    EXPECT_EQ(shown[1].caption, "Delete Trace Document");
    std::unique_ptr<RawDataFile> gone(
        program.App.Database->OpenTrace(std::to_string(number).c_str()));
    EXPECT_EQ(gone, nullptr);
}

TEST(DocumentCommandsTest, ClosingAChangedRecordingAsksAndAnEmptyDescriptionMustBeGiven) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("doc-close");
    boxes.Clear(); // what the start-up showed
    docviewtest::RecordingOptions options;
    options.description = "";
    program.Drop({Trace("close-empty", options)});
    auto* data = dynamic_cast<TDataDocument*>(program.Manager().GetCurrentDoc());
    ASSERT_NE(data, nullptr);

    // Yes, then the comment dialog cancelled: the recording stays open and changed.
    calyra::SetSettingsFormDriver([](calyra::TSettingsForm&) { return IDCANCEL; });
    boxes.QueueAnswer(IDYES);
    program.App.RouteCommand(24339);
    ASSERT_EQ(program.Manager().GetDocList().size(), 1u);
    EXPECT_TRUE(data->IsDirty());
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "This file has not been saved.\n\nDo you want to save it?");
    EXPECT_EQ(boxes.Boxes()[0].type & 0x0f, static_cast<UINT>(MB_YESNOCANCEL));

    // Cancel keeps it open as well.
    boxes.QueueAnswer(IDCANCEL);
    program.App.RouteCommand(24339);
    EXPECT_EQ(program.Manager().GetDocList().size(), 1u);

    // Yes with a description typed in the dialog: stored, then closed.
    calyra::SetSettingsFormDriver([](calyra::TSettingsForm& form) {
        auto* dialog = dynamic_cast<calyra::TCommentDialog*>(&form);
        if (dialog) {
            dialog->Transfer.Text = "Opening and closing";
        }
        return IDOK;
    });
    ASSERT_NE(data->GetDocPath(), nullptr);
    const std::string traceId = std::string(data->GetDocPath()).substr(0, 8);
    boxes.QueueAnswer(IDYES);
    program.App.RouteCommand(24339);
    calyra::SetSettingsFormDriver(nullptr);
    EXPECT_TRUE(program.Manager().GetDocList().empty());
    ASSERT_NE(program.App.Database, nullptr);
    const int number =
        program.App.Database->FindTrace(program.App.CurrentPatient.PatNum, traceId.c_str());
    ASSERT_GT(number, 0);
    std::unique_ptr<RawDataFile> stored(
        program.App.Database->OpenTrace(std::to_string(number).c_str()));
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->Description(), "Opening and closing");
}

// A recording the desktop opens through the command line is not in the
// database yet: closing it asks to store it, and Yes stores it.
TEST(DocumentCommandsTest, ARecordingOpenedFromTheCommandLineIsOfferedForStoringWhenClosed) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("doc-command-line");
    boxes.Clear(); // what the start-up showed
    docviewtest::RecordingOptions options;
    options.description = "From the file manager";
    TDataDocument* data = program.OpenFromCommandLine(Trace("cmdline", options));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->IsDirty());

    boxes.QueueAnswer(IDYES);
    EXPECT_TRUE(program.Manager().FlushDocument(*data)); // what closing it asks first
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "This file has not been saved.\n\nDo you want to save it?");
    ASSERT_NE(program.App.Database, nullptr);
    const int number = program.App.Database->FindTrace(program.App.CurrentPatient.PatNum, "cmdline");
    ASSERT_GT(number, 0);
    std::unique_ptr<RawDataFile> stored(program.App.Database->OpenTrace(std::to_string(number).c_str()));
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->Description(), "From the file manager");
}

TEST(DocumentCommandsTest, NoToTheSaveQuestionRevertsAndCloses) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("doc-close-no");
    boxes.Clear(); // what the start-up showed
    program.Drop({Trace("close-no")});
    ASSERT_EQ(program.Manager().GetDocList().size(), 1u);
    boxes.QueueAnswer(IDNO);
    program.App.RouteCommand(24339);
    EXPECT_TRUE(program.Manager().GetDocList().empty());

    // Without a patient a stored recording closes without a question.
    boxes.Clear();
    program.Drop({Trace("close-no-patient")});
    ASSERT_EQ(program.Manager().GetDocList().size(), 1u);
    auto* dropped = dynamic_cast<TDataDocument*>(program.Manager().GetDocList().front());
    ASSERT_NE(dropped, nullptr);
    dropped->SetDatabaseTrace(program.App.Database, 77);
    dropped->SetDirty(true);
    program.App.PatientSelected = false;
    program.App.RouteCommand(24339);
    EXPECT_TRUE(program.Manager().GetDocList().empty());
    EXPECT_EQ(boxes.Count(), 0u);
}

// A recording the database does not hold, opened from the command line
// while no patient is selected, is asked about as with a patient: Cancel
// keeps it open, Yes keeps it open and says that its patient must be
// selected first, No closes it. Once a patient is selected Yes stores it.
TEST(DocumentCommandsTest, ARecordingOpenedFromTheCommandLineWithoutAPatientIsAskedAbout) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("doc-command-line-no-patient");
    program.App.PatientSelected = false;
    boxes.Clear(); // what the start-up showed
    docviewtest::RecordingOptions options;
    options.description = "From the file manager";
    ASSERT_NE(program.OpenFromCommandLine(Trace("cmdline-alone", options)), nullptr);
    const std::string question = "This file has not been saved.\n\nDo you want to save it?";

    boxes.QueueAnswer(IDCANCEL);
    program.App.RouteCommand(24339);
    ASSERT_EQ(program.Manager().GetDocList().size(), 1u);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, question);

    boxes.Clear();
    boxes.QueueAnswer(IDYES);
    program.App.RouteCommand(24339);
    ASSERT_EQ(program.Manager().GetDocList().size(), 1u);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, question);
    EXPECT_EQ(boxes.Boxes()[1].caption, "Save Recording");
    EXPECT_NE(boxes.Boxes()[1].text.find("Select the patient of this recording"), std::string::npos);
    // The program does not end over it either.
    boxes.Clear();
    boxes.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(program.Manager().GetDocList().front()->CanClose());

    // With the patient selected, Yes stores it.
    program.App.PatientSelected = true;
    boxes.Clear();
    boxes.QueueAnswer(IDYES);
    program.App.RouteCommand(24339);
    EXPECT_TRUE(program.Manager().GetDocList().empty());
    ASSERT_NE(program.App.Database, nullptr);
    EXPECT_GT(program.App.Database->FindTrace(program.App.CurrentPatient.PatNum, "cmdline-alone"), 0);

    // No closes it unstored.
    program.App.PatientSelected = false;
    ASSERT_NE(program.OpenFromCommandLine(Trace("cmdline-dropped", options)), nullptr);
    boxes.Clear();
    boxes.QueueAnswer(IDNO);
    program.App.RouteCommand(24339);
    EXPECT_TRUE(program.Manager().GetDocList().empty());
    EXPECT_EQ(boxes.Count(), 1u);
}

TEST(DocumentCommandsTest, DiscardAllAsksAndThenClosesEverything) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("doc-discard");
    boxes.Clear(); // what the start-up showed
    program.Drop({Trace("discard-1"), Trace("discard-2")});
    ASSERT_EQ(program.Manager().GetDocList().size(), 2u);
    boxes.QueueAnswer(IDNO);
    program.App.RouteCommand(245);
    EXPECT_EQ(program.Manager().GetDocList().size(), 2u);
    boxes.QueueAnswer(IDYES);
    program.App.RouteCommand(245);
    EXPECT_TRUE(program.Manager().GetDocList().empty());
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Are you sure you want to discard all files?");
    EXPECT_EQ(shown[0].caption, "Confirm");
}

TEST(DocumentCommandsTest, ExportWithoutThePatientsNameWritesTheSentTraceNumber) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("doc-export");
    boxes.Clear(); // what the start-up showed
    program.Drop({Trace("export")});
    auto* data = dynamic_cast<TDataDocument*>(program.Manager().GetCurrentDoc());
    ASSERT_NE(data, nullptr);
    const auto target = program.Environment.Folder() / "exported.TRC";
    OWL::SetFileDialogDriver([&](OWL::TOpenSaveDialog& dialog) {
        EXPECT_EQ(dialog.GetKind(), OWL::TOpenSaveDialog::TKind::Save);
        dialog.GetData().FileName = target.string();
        return IDOK;
    });
    boxes.QueueAnswer(IDYES);
    program.App.RouteCommand(24334);
    OWL::SetFileDialogDriver(nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Remove PHI? (The name will be replaced with a number.)");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Export Data");
    EXPECT_FALSE(data->IsDirty());
    EXPECT_STREQ(data->GetData()->PatientName(), "Test Patient");
    std::ifstream in(target, std::ios::binary);
    const std::unique_ptr<RawDataFile> written = calyra::ReadRecordingStream(in);
    ASSERT_NE(written, nullptr);
    const std::string name = written->PatientName();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find_first_not_of("0123456789"), std::string::npos) << "[" << name << "]";
    EXPECT_NE(name, "0");
}

namespace {

int SentTraceRows(CALYRAApp& app) {
    IBPP::Database db = app.Database->GetDatabase();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute("select cast(count(*) as integer) from SENTTRACES");
    int32_t rows = -1;
    if (st->Fetch()) {
        st->Get(1, rows);
    }
    tr->Commit();
    return rows;
}

} // namespace

TEST(DocumentCommandsTest, AnExportThatCannotBeWrittenLeavesNoDepartureLogged) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("doc-export-fails");
    boxes.Clear(); // what the start-up showed
    program.Drop({Trace("export-fails")});
    auto* data = dynamic_cast<TDataDocument*>(program.Manager().GetCurrentDoc());
    ASSERT_NE(data, nullptr);
    // A folder that does not exist, and a device that refuses every write.
    for (const std::filesystem::path& target :
         {program.Environment.Folder() / "no-such-folder" / "exported.TRC", std::filesystem::path("/dev/full")}) {
        SCOPED_TRACE(target.string());
        const int before = SentTraceRows(program.App);
        OWL::SetFileDialogDriver([&](OWL::TOpenSaveDialog& dialog) {
            dialog.GetData().FileName = target.string();
            return IDOK;
        });
        boxes.QueueAnswer(IDYES);
        program.App.RouteCommand(24334);
        OWL::SetFileDialogDriver(nullptr);
        EXPECT_EQ(SentTraceRows(program.App), before);
    }
    EXPECT_STREQ(data->GetData()->PatientName(), "Test Patient");
}

TEST(DocumentCommandsTest, PickListsOfferTheFittingTemplates) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("doc-picks");
    boxes.Clear(); // what the start-up showed
    OWL::TPopupMenuRecorder menus;

    // A new document: every visible template, by description.
    menus.QueueChoice(11);
    OWL::TDocument* created =
        program.Manager().ChooseAndCreateDocument(nullptr, OWL::dtNewDoc | OWL::dtNoAutoView);
    ASSERT_NE(created, nullptr);
    ASSERT_EQ(menus.Count(), 1u);
    std::vector<std::string> texts;
    const auto typeMenus = menus.Menus();
    for (const auto& item : typeMenus[0].Items) {
        texts.push_back(item.Text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"--Document Type--", "", "TMJ Vibrations (JVA Sweep)", "Muscles (EMG Sweep)",
                                               "Mastication Sweep", "Jaw Tracker X-Y", "Dual X-Y View",
                                               "3D Jaw Tracker", "Orthographic EGN", "EGN Sweep", "Jaw Tracker (EGN Sweep)",
                                               "Trace Information", "Combined Sweep", "X-Y", "EGNSweep"}));
    EXPECT_STREQ(created->GetTemplate()->GetFileFilter(), "COMBO");
    delete created;

    // A further view of an EMG and jaw recording without views: the jaw
    // views, the EMG sweep and the information (the combined sweep has no mask).
    auto* fresh = new TDataDocument;
    fresh->AttachData(docviewtest::MakeRecording().release());
    ASSERT_EQ(fresh->DataPresent() & 0x30, 0x10);
    menus.QueueChoice(9);
    OWL::TView* view = program.Manager().ChooseAndCreateView(*fresh, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetViewName(), "Trace Information");
    ASSERT_EQ(menus.Count(), 2u);
    texts.clear();
    const auto viewMenus = menus.Menus();
    for (const auto& item : viewMenus[1].Items) {
        texts.push_back(item.Text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"--Add View--", "", "Muscles (EMG Sweep)", "Mastication Sweep", "Jaw Tracker X-Y", "Dual X-Y View",
                                               "3D Jaw Tracker", "Orthographic EGN", "EGN Sweep", "Jaw Tracker (EGN Sweep)", "Trace Information"}));
    // A single view already shown is offered no more.
    menus.QueueChoice(5);
    view = program.Manager().ChooseAndCreateView(*fresh, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetViewName(), "3D Jaw Tracker");
    ASSERT_EQ(menus.Count(), 3u);
    texts.clear();
    const auto moreMenus = menus.Menus();
    for (const auto& item : moreMenus[2].Items) {
        texts.push_back(item.Text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"--Add View--", "", "Muscles (EMG Sweep)", "Mastication Sweep", "Jaw Tracker X-Y", "Dual X-Y View",
                                               "3D Jaw Tracker", "Orthographic EGN", "EGN Sweep", "Jaw Tracker (EGN Sweep)"}));
    EXPECT_EQ(fresh->GetViewCount(), 2);
    // The orthographic view joins the jaw recording's views.
    menus.QueueChoice(5);
    view = program.Manager().ChooseAndCreateView(*fresh, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetViewName(), "Orthographic EGN");
    EXPECT_EQ(fresh->GetViewCount(), 3);

    program.Drop({Trace("picks")});
    OWL::TDocument* doc = program.Manager().GetCurrentDoc();
    ASSERT_NE(doc, nullptr);

    // A dismissed list creates nothing.
    EXPECT_EQ(program.Manager().ChooseAndCreateDocument(nullptr, OWL::dtNewDoc), nullptr);

    // A path already open: "Trace already loaded." and nothing made.
    boxes.Clear();
    OWL::SetFileDialogDriver([&](OWL::TOpenSaveDialog& dialog) {
        dialog.GetData().FileName = doc->GetDocPath();
        return IDOK;
    });
    const std::size_t open = program.Manager().GetDocList().size();
    EXPECT_EQ(program.Manager().ChooseAndCreateDocument(nullptr, 0), nullptr);
    OWL::SetFileDialogDriver(nullptr);
    EXPECT_EQ(program.Manager().GetDocList().size(), open);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Trace already loaded.");
}

TEST(DocumentCommandsTest, StoredTracesOpenCleanAndOnce) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("doc-stored");
    boxes.Clear(); // what the start-up showed
    ASSERT_NE(program.App.Database, nullptr);
    auto recording = docviewtest::MakeRecording();
    const int number = program.App.Database->StoreTrace(
        recording.get(), program.App.CurrentPatient.PatNum, "24051401", false, 0);
    ASSERT_GT(number, 0);

    CALYRAApp::TTraceChoice choice;
    choice.TraceNumbers = {std::to_string(number)};
    choice.TraceNames = {"24051401"};
    OWL::TDocument* doc = program.App.OpenChosenTraces(choice, false, 255, true);
    auto* data = dynamic_cast<TDataDocument*>(doc);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->GetDocPath(), "24051401.TRC");
    EXPECT_EQ(data->GetTraceNumber(), static_cast<unsigned int>(number));
    EXPECT_FALSE(data->IsDirty());
    EXPECT_STREQ(data->GetTitle(), "Clench and open-close test");
    EXPECT_NE(data->GetViewList(), nullptr);

    // Chosen again while its view is minimised: "Trace already loaded.",
    // nothing new, and the view is back from its icon and active.
    OWL::TWindow* viewFrame = data->GetViewList()->GetWindow()->GetParentO();
    auto* viewChild = dynamic_cast<OWL::TMDIChild*>(viewFrame);
    ASSERT_NE(viewChild, nullptr);
    viewChild->ShowWindow(SW_MINIMIZE);
    docviewtest::ProcessEvents();
    ASSERT_TRUE(viewChild->IsIconic());
    EXPECT_EQ(program.App.OpenChosenTraces(choice, false, 255, true), nullptr);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Trace already loaded.");
    EXPECT_EQ(program.Manager().GetDocList().size(), 1u);
    docviewtest::ProcessEvents();
    EXPECT_FALSE(viewChild->IsIconic());
    auto* client = dynamic_cast<OWL::TMDIClient*>(viewChild->GetParentO());
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->GetActiveMDIChild(), viewChild);

    // A mask the recording shares no bit with, or an unknown trace: nothing.
    ASSERT_TRUE(program.Manager().CloseDocument(data));
    EXPECT_EQ(program.App.OpenChosenTraces(choice, false, 0x80, true), nullptr);
    choice.TraceNumbers = {"999999"};
    EXPECT_EQ(program.App.OpenChosenTraces(choice, false, 255, true), nullptr);
}

TEST(DocumentCommandsTest, SaveAllAddViewCommentsAndColoursReachTheirHandlers) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("doc-more");
    boxes.Clear();
    ASSERT_GT(program.App.CurrentPatient.PatNum, 0);
    program.Drop({Trace("more-1"), Trace("more-2")});
    ASSERT_EQ(program.Manager().GetDocList().size(), 2u);

    // Save All stores every changed recording without asking.
    ASSERT_TRUE(program.Enabled(24343));
    program.App.RouteCommand(24343);
    for (OWL::TDocument* doc : program.Manager().GetDocList()) {
        auto* data = dynamic_cast<TDataDocument*>(doc);
        ASSERT_NE(data, nullptr);
        EXPECT_FALSE(data->IsDirty());
        EXPECT_GT(data->GetTraceNumber(), 0u);
    }
    EXPECT_EQ(boxes.Count(), 0u);

    // Add View: the first view offered for the recording is added.
    OWL::TDocument* current = program.Manager().GetCurrentDoc();
    ASSERT_NE(current, nullptr);
    const int views = current->GetViewCount();
    OWL::TPopupMenuRecorder menus;
    menus.QueueChoice(1);
    program.App.RouteCommand(24341);
    EXPECT_EQ(current->GetViewCount(), views + 1);

    // Trace comments: a new description changes the recording.
    calyra::SetSettingsFormDriver([](calyra::TSettingsForm& form) {
        if (auto* dialog = dynamic_cast<calyra::TCommentDialog*>(&form)) {
            dialog->Transfer.Text = "Left side clench";
            return IDOK;
        }
        return IDCANCEL;
    });
    program.App.RouteCommand(121);
    auto* data = dynamic_cast<TDataDocument*>(current);
    EXPECT_STREQ(data->GetData()->Description(), "Left side clench");
    EXPECT_TRUE(data->IsDirty());

    // The graph colours: the colour dialog runs; cancelled, nothing changes.
    const auto colours = program.App.Colors;
    bool colourDialog = false;
    calyra::SetSettingsFormDriver([&](calyra::TSettingsForm& form) {
        colourDialog = dynamic_cast<calyra::TColorDialog*>(&form) != nullptr;
        return IDCANCEL;
    });
    program.App.RouteCommand(125);
    calyra::SetSettingsFormDriver(nullptr);
    EXPECT_TRUE(colourDialog);
    EXPECT_EQ(program.App.Colors, colours);
}

// A view that has only a name.
class NamedView : public OWL::TView {
public:
    NamedView(OWL::TDocument& doc, std::string name) : OWL::TView(doc), Name(std::move(name)) {}
    const char* GetViewName() override { return Name.c_str(); }
    std::string Name;
};

TEST(AnalysisViewsMenuTest, ViewsGetTheFirstItemTheirNameCalls) {
    StartedProgram program("views-menu");
    HMENU menu = ::CreatePopupMenu();
    program.App.ViewsMenu = menu;
    TDataDocument doc;
    struct Case {
        const char* name;
        UINT id; // 0: no item
        const char* text;
    };
    const Case cases[] = {
        {"EMG Summary", 8020, "EMG Analysis"},
        {"EMG Averaged View", 8026, "Ave. EMG"},
        {"EGN Summary", 8021, "EGN Analysis"},
        {"X-Y Summary", 8024, "EGN X-Y Analysis"},
        {"Combined Sweep", 8027, "Combined Sweep"},
        {"TMJ Vibrations (JVA Sweep)", 8022, "JVA Analysis"},
        {"ACP Summary", 8023, "Mastication Analysis"},
        {"ACC Summary", 8025, "EMG RMS Analysis"},
        {"EGN Summary of the EMG Summary", 8020,
         "EMG Analysis"}, // the first item in the table wins
        {"Zoom", 0, nullptr},
    };
    for (const Case& c : cases) {
        program.App.ClearViewsMenu();
        NamedView view(doc, c.name);
        program.App.AddViewToViewsMenu(view);
        ASSERT_EQ(::GetMenuItemCount(menu), c.id ? 1 : 0) << c.name;
        if (c.id) {
            EXPECT_EQ(::GetMenuItemID(menu, 0), c.id) << c.name;
        }
    }

    // The menu of a document lists its views, then its children's.
    program.App.ClearViewsMenu();
    auto* sweep = new NamedView(doc, "Combined Sweep");
    auto* child = new TDataDocument(&doc);
    auto* summary = new NamedView(*child, "EMG Summary");
    program.App.GetMainWindow()->SendMessage(0x8024, 0, reinterpret_cast<LPARAM>(&doc));
    ASSERT_EQ(::GetMenuItemCount(menu), 2);
    EXPECT_EQ(::GetMenuItemID(menu, 0), 8027u);
    EXPECT_EQ(::GetMenuItemID(menu, 1), 8020u);

    // A new document empties it.
    program.App.EvDocumentCreated(doc);
    EXPECT_EQ(::GetMenuItemCount(menu), 0);
    (void)sweep;
    (void)summary;
    program.App.ViewsMenu = nullptr;
    ::DestroyMenu(menu);
}

// A view that records the notifications it gets.
class ListeningView : public OWL::TView {
public:
    explicit ListeningView(OWL::TDocument& doc) : OWL::TView(doc) {}
    static const OWL::TResponseTable<ListeningView> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    const char* GetViewName() override { return "Listening"; }
    bool VnSwitch(LPARAM code) {
        Codes.push_back(static_cast<int>(code));
        return true;
    }
    std::vector<int> Codes;
};
const OWL::TResponseTable<ListeningView> ListeningView::ResponseTable{
    {&OWL::TEventHandler::ResponseTable}, {OWL::OnViewNotify(105, &ListeningView::VnSwitch)}};

TEST(AnalysisViewsMenuTest, TheCommandsTellTheCurrentRecordingsViewsWhichAnalysis) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("views-commands");
    boxes.Clear(); // what the start-up showed
    program.Drop({Trace("analysis")});
    OWL::TDocument* doc = program.Manager().GetCurrentDoc();
    ASSERT_NE(doc, nullptr);
    auto* listener = new ListeningView(*doc);
    for (UINT id : {240u, 8020u, 8021u, 8022u, 8023u, 8024u, 8025u, 8026u, 8027u}) {
        EXPECT_TRUE(program.App.RouteCommand(id)) << id;
    }
    EXPECT_EQ(listener->Codes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// ---- file drops ------------------------------------------------------------------

TEST(FileDropKindsTest, EachKindOfFileOpensAsItsKindOrIsRefused) {
    struct Case {
        const char* file;
        int kind; // 0 nothing (refused), 1 recording, 2 picture
    };
    const Case cases[] = {
        {"good.TRC", 1},
        {"lower.trc", 1},
        {"garbage.TRC", 0},
        {"short.TRC", 0},
        {"picture.png", 2},
        {"picture.TRC", 2}, // a picture named like a recording is still a
                            // picture
        {"notes.txt", 0},
        {"noextension", 0},
    };
    win::MessageBoxRecorder boxes;
    StartedProgram program("drop-kinds");
    boxes.Clear(); // what the start-up showed
    const auto folder = program.Environment.Folder();
    const std::string trace = Trace("drop-kinds");
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    for (const Case& c : cases) {
        const auto path = folder / c.file;
        const std::string name = c.file;
        if (name == "good.TRC" || name == "lower.trc") {
            std::filesystem::copy_file(trace, path);
        } else if (name == "short.TRC") {
            std::filesystem::copy_file(trace, path);
            std::filesystem::resize_file(path, 1000); // the header is cut
        } else if (name.rfind("picture", 0) == 0) {
            ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
        } else {
            std::ofstream(path) << "not a recording, not a picture\n";
        }
        boxes.Clear();
        program.Drop({path.string()});
        const auto& docs = program.Manager().GetDocList();
        if (c.kind == 0) {
            EXPECT_TRUE(docs.empty()) << c.file;
            ASSERT_EQ(boxes.Count(), 1u) << c.file;
            EXPECT_EQ(boxes.Boxes()[0].text, "Unsupported file format.");
        } else {
            ASSERT_EQ(docs.size(), 1u) << c.file;
            EXPECT_EQ(dynamic_cast<TDataDocument*>(docs[0]) != nullptr, c.kind == 1) << c.file;
            EXPECT_EQ(dynamic_cast<TImageDocument*>(docs[0]) != nullptr, c.kind == 2) << c.file;
            EXPECT_TRUE(docs[0]->IsDirty()) << c.file;
            EXPECT_EQ(boxes.Count(), 0u) << c.file;
            boxes.QueueAnswer(IDYES);
            program.App.RouteCommand(245); // discard
        }
    }
}

// ---- large recordings ------------------------------------------------------------

// A recording file of `bytes` bytes: a real recording's header claiming
// that many sample bytes, the samples left as a hole (a sparse file).
std::filesystem::path LargeRecording(const std::filesystem::path& folder, const std::string& name,
                                     std::uint32_t sampleBytes) {
    const auto path = folder / name;
    std::filesystem::copy_file(Trace(name), path);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char header[2];
    file.read(reinterpret_cast<char*>(header), 2);
    const std::uint32_t headerLength = header[0] | (header[1] << 8);
    file.seekp(RecordingHeader::DataByteCount);
    const unsigned char count[4] = {static_cast<unsigned char>(sampleBytes),
                                    static_cast<unsigned char>(sampleBytes >> 8),
                                    static_cast<unsigned char>(sampleBytes >> 16),
                                    static_cast<unsigned char>(sampleBytes >> 24)};
    file.write(reinterpret_cast<const char*>(count), 4);
    file.close();
    std::filesystem::resize_file(path, headerLength + sampleBytes);
    return path;
}

// The progress form while it shows, or null.
QDialog* ProgressForm() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible() && dialog->windowTitle() == "Opening Recording") {
            return dialog;
        }
    }
    return nullptr;
}

// Notes whether the progress form was shown at all. It listens for the
// form's show event, which arrives while the form opens, so a read that ends
// before any timer could look is still seen.
class ProgressFormWatcher : public QObject {
public:
    ProgressFormWatcher() { QCoreApplication::instance()->installEventFilter(this); }
    ~ProgressFormWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool Shown() const { return SawForm; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            SawForm = SawForm || (dialog && dialog->windowTitle() == "Opening Recording");
        }
        return false;
    }

private:
    bool SawForm = false;
};

TEST(LargeRecordingTest, CancellingTheReadLeavesNothingOpenAndSaysNothing) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("large-cancel");
    boxes.Clear(); // what the start-up showed
    const auto path =
        LargeRecording(program.Environment.Folder(), "large.TRC", 1024u * 1024 * 1024);
    bool sawForm = false;
    bool mainWindowDisabled = false;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (QDialog* form = ProgressForm()) {
            if (!sawForm) {
                form->grab().save(QString::fromStdString(
                    (shelltest::OutputFolder() / "large-recording-progress.png").string()));
            }
            sawForm = true;
            mainWindowDisabled = !program.App.GetMainWindow()->IsWindowEnabled();
            for (QPushButton* button : form->findChildren<QPushButton*>()) {
                if (button->text() == "Cancel") {
                    button->click();
                }
            }
        }
    });
    cancel.start(5);
    program.Drop({path.string()});
    cancel.stop();
    EXPECT_TRUE(sawForm);
    EXPECT_TRUE(mainWindowDisabled);
    EXPECT_TRUE(program.Manager().GetDocList().empty());
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(program.App.GetMainWindow()->IsWindowEnabled());
    EXPECT_EQ(ProgressForm(), nullptr);
}

TEST(LargeRecordingTest, ALargeRecordingOpensWithTheProgressForm) {
    win::MessageBoxRecorder boxes;
    StartedProgram program("large-open");
    boxes.Clear(); // what the start-up showed
    const std::uint32_t sampleBytes = 48u * 1024 * 1024;
    const auto path = LargeRecording(program.Environment.Folder(), "large.TRC", sampleBytes);
    const ProgressFormWatcher watch;
    program.Drop({path.string()});
    EXPECT_TRUE(watch.Shown());
    ASSERT_EQ(program.Manager().GetDocList().size(), 1u);
    auto* data = dynamic_cast<TDataDocument*>(program.Manager().GetDocList()[0]);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetData(), nullptr);
    EXPECT_EQ(data->GetData()->FileStatus(), RawDataFile::StatusGood);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST(LargeRecordingTest, ARecordingTheMemoryCannotHoldIsRefusedBeforeItIsRead) {
    docviewtest::EnsureQtApp();
    win::MessageBoxRecorder boxes;
    calytest::ScratchFolder folder;
    const std::uint32_t sampleBytes = 48u * 1024 * 1024;
    const auto path = LargeRecording(folder.Path(), "large.TRC", sampleBytes);
    const std::uint64_t needs = std::filesystem::file_size(path) * calyra::TRecordingLoader::kMemoryPerFileByte;
    const ProgressFormWatcher watch;

    calyra::TRecordingLoad load = calyra::TRecordingLoad::Loaded;
    EXPECT_EQ(calyra::TRecordingLoader(nullptr, needs - 1).Load(path.string(), load), nullptr);
    EXPECT_EQ(load, calyra::TRecordingLoad::TooLarge);
    EXPECT_FALSE(watch.Shown()); // nothing was read
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Opening Recording");
    EXPECT_NE(boxes.Boxes()[0].text.find("The recording large.TRC is too large to open"), std::string::npos)
        << boxes.Boxes()[0].text;

    // With just enough memory it opens.
    EXPECT_NE(calyra::TRecordingLoader(nullptr, needs).Load(path.string(), load), nullptr);
    EXPECT_EQ(load, calyra::TRecordingLoad::Loaded);
    EXPECT_TRUE(watch.Shown());
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_GT(calyra::TRecordingLoader::AvailableMemory(), 0u);
}

// The end of the session stops a long read as the form's Cancel does. The
// end of the session is the process's own state: the read runs in a
// process of its own.
[[noreturn]] void EndTheSessionWhileReading(const std::filesystem::path& path) {
    docviewtest::EnsureQtApp();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (ProgressForm() && !calyra::IsEndingSession()) {
            calyra::RequestEndSession();
        }
    });
    watch.start(1);
    calyra::TRecordingLoad load = calyra::TRecordingLoad::Loaded;
    const bool read = calyra::TRecordingLoader(nullptr).Load(path.string(), load) != nullptr;
    std::_Exit(!read && load == calyra::TRecordingLoad::Cancelled ? 0 : 1);
}

TEST(LargeRecordingTest, TheEndOfTheSessionStopsTheRead) {
    calytest::ScratchFolder folder;
    const auto path = LargeRecording(folder.Path(), "large.TRC", 1024u * 1024 * 1024);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndTheSessionWhileReading(path), testing::ExitedWithCode(0), "");
}

} // namespace
