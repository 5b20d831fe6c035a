// The whole road of an online report in the program, against the local
// test server and a database of the test's own: the request with its
// questionnaire and confirmation, the upload and the request's row, the
// poll thread storing the finished report beside its trace, and the report
// list opening it there. Then each way the request can fail (a table):
// nothing is stored and the user is told why.

#include "app/reports/KeptRequests.h"
#include "app/reports/OnlineTransport.h"
#include "app/reports/PDFView.h"
#include "app/reports/Questionnaire.h"
#include "app/reports/ReportAccountStore.h"
#include "app/reports/ReportForms.h"
#include "app/reports/ReportThread.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ClyDocManager.h"
#include "data/RawDataFile.h"
#include "database/FileCompression.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "platform/ibpp/ibpp.h"
#include "platform/win/MessageBox.h"
#include "platform/win/TempFile.h"
#include "tests/app/reports/ReportRoadSupport.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/app/shell/FormDriver.h"
#include "tests/docview/core/TestRecordings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace {

namespace fs = std::filesystem;
using namespace calyra::reports;
using testsupport::Misbehaviour;
using testsupport::ServerService;

using Driver = shelltest::FormDriver;

// HasBox compares whole texts, so this must equal the program's message character by character.
// The failure table below spells the same sentence out again, so a change of wording has to be
// made in both places.
const char* const kUnavailable =
    "The report server is unavailable. Check your internet connection or try again later.";
// Expected when an upload went out and no answer came back, whether the wait ran out or the user
// cancelled it. Being compared in full, it pins the line breaks as well as the words.
const char* const kMayHaveArrived =
    "Unable to send report request.\n\nThe request may nevertheless have reached the report server. It is kept as "
    "pending in the report list, and its report arrives as usual if the server has it.\n\nIf its report does not "
    "arrive, the report list (View Reports) can send it again under its own ID, which the server bills only once, "
    "or delete it.";

// The user in front of the progress form: presses Cancel (closes the form)
// once `ready` holds while the form shows, as often as a form shows.
class CancelWhen {
public:
    // The command under test blocks in its own event loop while a modal form shows, so the user
    // has to act from a timer that fires inside that loop. The lambda holds `this`, which is sound
    // because the timer is a member and its connection ends with the object.
    explicit CancelWhen(std::function<bool()> ready) : ready_(std::move(ready)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The title keeps the timer from closing the questionnaire or any other modal form.
            // `ready_` comes last in the test, so it is asked only while the progress form is
            // visible.
            if (form != nullptr && form->windowTitle() == "Online Reports" && form->isVisible() && ready_()) {
                // The timer runs on after a close: if the command shows a second progress form and
                // `ready_` still holds, that one is closed too, at the next tick 10 ms later.
                form->close();
            }
        });
        timer_.start();
    }

private:
    // Called again and again from the timer, so it must be quick, and whatever it refers to must
    // outlive this object.
    std::function<bool()> ready_;
    QTimer timer_;
};

// Looks only at the first PDF child and the head of its view list. The result is null when there
// is no such child, and also when that first view is of another type; later children are not
// tried.
TPDFView* PdfViewOf(OWL::TDocument& doc) {
    for (OWL::TDocument* child : doc.GetChildDocs()) {
        if (auto* pdf = dynamic_cast<TPDFDocument*>(child)) {
            return dynamic_cast<TPDFView*>(pdf->GetViewList());
        }
    }
    return nullptr;
}

// The fixture holds one running program with one patient, one stored trace and that trace open as
// a document. The cases drive it through the program's own commands, answer its forms through a
// Driver and its message boxes through `boxes`, and then compare three sides: the rows in the
// database, what the server received, and what the user was told.
class OnlineReportRoadTest : public ::testing::Test {
public: // the cases' tables reach the fixture
    void SetUp() override {
        docviewtest::EnsureQtApp();
        // A form that no case answers is closed unanswered, never left open.
        previousDriver = SetShellFormDriver([](TShellForm&) {});
        app = std::make_unique<CALYRAApp>(shelltest::Arguments());
        app->InitInstance();
        docviewtest::ProcessEvents();
        app->ConnectDatabase();
        ASSERT_NE(app->Database, nullptr);
        // A tenth of a second between polls keeps the cases that wait for a report short; they
        // also wake the thread themselves.
        app->ReportPollMilliseconds = 100;
        // Patient number 1 is used three times and must agree: in this row, in StoreTrace, and as
        // "1" in FindPatientByNumber. Gender F is looked for later in the upload's description.
        // IBPP counts parameters from 1, hence Set(1, ...) for the single question mark.
        Run("insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, INITIAL, PATIENTID) "
            "values (1, ?, 'ANN', 'F', 'LEE', 'Q', 'ID1')",
            [](IBPP::Statement& st) { st->Set(1, IBPP::Date(1960, 1, 1)); });
        auto recording = docviewtest::MakeRecording();
        recording->EGNFunction(1);
        // The name is put into the recording itself so that the first test can show that it is
        // missing from the uploaded copy and still present in the open document.
        recording->PatientName("LEE, ANN");
        // The number given back here identifies the trace for the rest of the fixture: it is
        // opened by it just below, and cases use it to store requests for the trace or to delete
        // it.
        trace = app->Database->StoreTrace(recording.get(), 1, "24051401", false, 0);
        ASSERT_GT(trace, 0);
        std::unique_ptr<PatientRecord> patient(app->Database->FindPatientByNumber("1"));
        ASSERT_NE(patient, nullptr);
        app->CurrentPatient = *patient;
        CALYRAApp::TTraceChoice choice;
        choice.TraceNumbers = {std::to_string(trace)};
        choice.TraceNames = {"24051401"};
        document = dynamic_cast<TDataDocument*>(app->OpenChosenTraces(choice, false, 255, true));
        ASSERT_NE(document, nullptr);
        docviewtest::ProcessEvents();
        app->SetReportAccount(onlinetest::kAccount, onlinetest::kPassword);
        // Drops whatever boxes the start-up raised, so that a case that counts boxes or reads the
        // first one sees only its own.
        boxes.Clear();
    }
    void TearDown() override {
        // The program must agree to close after every case, including those that ended in a
        // failure or a Cancel. It is destroyed before the driver is put back, so a form shown
        // during closing still meets the fixture's driver.
        EXPECT_TRUE(app->CanClose());
        app.reset();
        SetShellFormDriver(previousDriver);
    }
    // Runs one statement in a transaction of its own and commits it, so the program sees the
    // change at once. It does not take DatabaseLock: a caller that needs the poll thread held off
    // takes the lock around the call.
    void Run(const std::string& sql, const std::function<void(IBPP::Statement&)>& bind) {
        IBPP::Transaction tr = IBPP::TransactionFactory(app->Database->GetDatabase());
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(app->Database->GetDatabase(), tr, sql);
        bind(st);
        st->Execute();
        tr->Commit();
    }
    int Count(const std::string& sql) { return onlinetest::CountOf(app->Database->GetDatabase(), sql); }
    // Ids of the requests still waiting for a report, read under DatabaseLock because the poll
    // thread works on the same database. The lock is a plain std::mutex, so this must not be
    // called by code that already holds it. Callers rely on the order of the ids, with the newest
    // last.
    std::vector<std::string> Outstanding() {
        std::vector<std::string> ids;
        std::lock_guard<std::mutex> lock(app->DatabaseLock);
        app->GetOutstandingReportIDs(ids);
        return ids;
    }
    // Takes DatabaseLock like Outstanding, and for each call anew, so that a WaitFor condition can
    // ask repeatedly while the poll thread gets its turns in between.
    int Unread() {
        std::lock_guard<std::mutex> lock(app->DatabaseLock);
        return app->GetUnreadReportCount();
    }
    // Answers the questionnaire (No to every topic, then one answer in the
    // review) and the confirmation as `confirm` says.
    Driver UserWhoAnswers(bool confirm = true) {
        // Queued when this function is called, not when the form shows. Box answers are used in
        // order, so an answer to an earlier question, such as the one about a pending request,
        // must be queued before calling this.
        for (int i = 0; i < 7; ++i) {
            boxes.QueueAnswer(IDNO);
        }
        // One driver serves each form the command shows and tells them apart by type; a form of
        // another type gets no answer from it.
        return Driver([this, confirm](TShellForm& form) {
            if (auto* q = dynamic_cast<TQuestionnaire*>(&form)) {
                ++questionnaires;
                // Runs with the questionnaire on screen, after the first login has succeeded and
                // before the second. A case can thus make the server fail from that point on and
                // leave the earlier steps alone.
                if (onQuestionnaire) {
                    onQuestionnaire();
                }
                // The one answer given in the review. Uploads are checked later for the sentence
                // about opening wide or yawning in their description.
                q->Control("RadioButton8")->click();
                q->DoneButton->click();
            } else if (auto* c = dynamic_cast<TConfirmationForm*>(&form)) {
                // The text is taken before the click that ends the form, so that a case can check
                // the prices the user was shown.
                confirmation = c->Memo1->toPlainText().toStdString();
                (confirm ? c->OKButton : c->CancelButton)->click();
            } else if (auto* a = dynamic_cast<TReportAccountForm*>(&form)) {
                ++accountForms;
                // Cancelling ends the retry that a refused login offers, so the command finishes
                // and the count shows how often the form came up.
                a->CancelButton->click();
            }
        });
    }
    // Used for failure messages: when an expected box is missing, the captions of those that did
    // appear are printed instead.
    std::vector<std::string> Captions() {
        std::vector<std::string> captions;
        for (const auto& box : boxes.Boxes()) {
            if (!box.caption.empty()) { // the questionnaire's topics have theirs; keep the flow's
                captions.push_back(box.caption);
            }
        }
        return captions;
    }
    // Caption and text must both match exactly, in any one box. It says nothing about order or
    // number, so a case that needs "twice" counts the boxes itself.
    bool HasBox(const std::string& caption, const std::string& text) {
        for (const auto& box : boxes.Boxes()) {
            if (box.caption == caption && box.text == text) {
                return true;
            }
        }
        return false;
    }
    static int UploadFilesLeft() {
        int left = 0;
        for (const auto& entry : fs::directory_iterator(win::UserTempFolder())) {
            // rfind with position 0 can match only at the start, so this asks whether the name
            // begins with "rq", and the bool adds 0 or 1. Any file so named in the folder counts,
            // whichever request left it.
            left += entry.path().filename().string().rfind("rq", 0) == 0;
        }
        return left;
    }

    // A request whose upload never reached the server (the server read it
    // and never answered, the answer's time ran out): kept as pending.
    std::string KeepUnansweredRequest() {
        // The third value, 1500 ms, is the wait for the server's answer, kept short because this
        // upload is meant to run into it. The setting stays in force after the function returns.
        online::SetTimeouts({2000, 3000, 1500});
        world.Server().SetBehaviour(ServerService::Report, "UploadFile", {Misbehaviour::Timeout});
        // Taken before the command for two reasons: it tells whether the program will ask about a
        // pending request first, and it is the base for checking that exactly one request was
        // added.
        const std::vector<std::string> before = Outstanding();
        if (!before.empty()) {
            // Must go in ahead of the seven No answers that UserWhoAnswers queues. Otherwise the
            // first No would answer this question and end the command before anything was sent.
            boxes.QueueAnswer(IDYES); // another report for the trace, on purpose
        }
        {
            Driver answers = UserWhoAnswers();
            app->CmRequestReport();
        }
        // From here the server answers normally again, so a case can send the kept request or
        // fetch its report.
        world.Server().ClearBehaviours();
        EXPECT_TRUE(HasBox("Send Error", kMayHaveArrived)) << ::testing::PrintToString(Captions());
        const std::vector<std::string> after = Outstanding();
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot stand
        // in a function that returns a string. With {a} before and {a, b} after, the result is b;
        // with no row at all it is empty, which callers can test.
        EXPECT_EQ(after.size(), before.size() + 1);
        return after.empty() ? std::string() : after.back();
    }
    // Shows the report list with its row of `requestId` current and hands
    // it to `use`; other forms shown meanwhile are left to themselves.
    void WithListAt(const std::string& requestId, const std::function<void(TReportStatusForm&)>& use) {
        Driver user([&](TShellForm& form) {
            auto* list = dynamic_cast<TReportStatusForm*>(&form);
            if (list == nullptr) {
                return;
            }
            // A failing ASSERT leaves only this lambda, so `use` never runs on a wrong row. In the
            // same way an ASSERT inside `use` ends only `use`, and the list is still closed below.
            ASSERT_TRUE(list->RequestQuery().Locate("REQUESTID", IBO::TIB_Value::Text(requestId))) << requestId;
            use(*list);
            list->CloseButton->click();
        });
        app->CmViewReports();
    }
    // Counts files, not requests: each kept request has two, so one request gives 2 and two give
    // 4. The folder is tested first because iterating over a missing one throws; a missing folder
    // counts as none.
    static int KeptFiles() {
        const fs::path folder = fs::path(calyra::reports::ReportSettingsFolder()) / "report-requests";
        int kept = 0;
        if (fs::exists(folder)) {
            for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
                ++kept;
            }
        }
        return kept;
    }

    // Members are built in this order and destroyed in reverse. The environment, the server and
    // the box recorder are therefore there before the program starts and outlast it.
    shelltest::ProgramEnvironment environment{"online-reports"};
    onlinetest::ReportServerWorld world{false};
    win::MessageBoxRecorder boxes;
    std::unique_ptr<CALYRAApp> app;
    // Not owned here: the program's document manager has it, and the pointer must not be used once
    // a case has closed the document.
    TDataDocument* document = nullptr;
    int trace = 0;
    // Text of the last confirmation form shown; it stays empty if the command ended before that
    // form.
    std::string confirmation;
    // This counter and the next only grow. A case that runs the command more than once sets them
    // back itself before each round.
    int accountForms = 0;
    int questionnaires = 0;
    // May be empty, which means nothing happens at the questionnaire. It outlives a single
    // command, so a case that sets it clears it again.
    std::function<void()> onQuestionnaire;
    TShellFormDriver previousDriver;
};

TEST_F(OnlineReportRoadTest, ARequestComesBackAsAReportBesideItsTrace) {
    {
        // The driver lives only for this one command; the later blocks put their own in its place.
        // Each block builds on the state the one before it left.
        Driver user = UserWhoAnswers();
        app->CmRequestReport();
    }
    EXPECT_TRUE(HasBox("Success", "The report request has been submitted.")) << ::testing::PrintToString(Captions());
    // The confirmation must name the server's price before the user agrees to it. The same 120.00
    // is expected below as the cost sent with the upload.
    EXPECT_NE(confirmation.find("billed $120.00 US for the report"), std::string::npos);
    EXPECT_NE(confirmation.find("billed $25.00 US)"), std::string::npos);

    // The server has the anonymised recording; the database has the request.
    const auto uploads = world.Server().Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    const auto ids = Outstanding();
    ASSERT_EQ(ids.size(), 1u);
    // Row and upload must carry the same id, since that id is what later ties the finished report
    // to its request and so to its trace.
    EXPECT_EQ(uploads[0].FileID, ids[0]);
    EXPECT_EQ(uploads[0].Filename, document->GetDocPath());
    EXPECT_EQ(uploads[0].ReportCost, "120.00");
    EXPECT_NE(uploads[0].FileDescription.find("Patient Gender: F\r\n"), std::string::npos);
    EXPECT_NE(uploads[0].FileDescription.find("\r\nDifficulty opening wide or yawning reported.\n"),
              std::string::npos);
    const fs::path received = world.Folder() / "received.gz";
    // The stream is a temporary, destroyed at the end of the statement, so the file is written out
    // and closed before it is unpacked.
    std::ofstream(received, std::ios::binary).write(uploads[0].File.constData(), uploads[0].File.size());
    // Unpacks in place, as the same path is read next. It has to be an ASSERT: in data still
    // packed the name would not be found either, and the check for it would pass without proving
    // anything.
    ASSERT_TRUE(file_uncompress(received.c_str()));
    std::ifstream in(received, std::ios::binary);
    // The parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string plain((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(plain.find("LEE, ANN"), std::string::npos);
    // Removing the name must touch only what is sent; the document on screen keeps its patient.
    EXPECT_STREQ(document->GetData()->PatientName(), "LEE, ANN");
    EXPECT_EQ(UploadFilesLeft(), 0) << "the upload file is deleted after sending";
    EXPECT_EQ(app->OutstandingReportRequests, 1);

    // While it is unanswered the list does not open it, but offers to send
    // it again or to delete it.
    {
        Driver user([&](TShellForm& form) {
            auto* list = dynamic_cast<TReportStatusForm*>(&form);
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(list->RequestQuery().RecordCount(), 1);
            list->RequestQuery().SetRowNum(0);
            EXPECT_FALSE(list->ReportButton->isEnabled());
            EXPECT_TRUE(list->ResendButton->isEnabled());
            EXPECT_TRUE(list->DeleteButton->isEnabled());
            // Calls the handler directly because Qt ignores click() on a disabled button. This
            // checks that the handler itself does nothing for an unanswered request, whatever the
            // button's state.
            list->ReportButtonClick();
            list->CloseButton->click();
        });
        app->CmViewReports();
    }
    EXPECT_EQ(Outstanding().size(), 1u);

    // The poll thread runs and brings the finished report.
    ASSERT_NE(app->ReportThread, nullptr);
    const QByteArray pdf = onlinetest::SmallPdf();
    // Filed under the request's own id. The number the server gives the report is the one the
    // program must acknowledge.
    const int number = world.Server().AddReport(onlinetest::kAccount, ids[0], pdf, "Findings", true);
    app->ReportThread->Wake();
    // Waits for both: the report is stored first and acknowledged after, so waiting for the unread
    // count alone could let the next check run before the acknowledgement arrived.
    ASSERT_TRUE(onlinetest::WaitFor([&] { return Unread() == 1 && !world.Server().Acknowledged().empty(); }));
    EXPECT_EQ(world.Server().Acknowledged(), std::vector<int>{number});
    EXPECT_TRUE(Outstanding().empty());
    // The condition above says nothing about the notice to the user, so it is waited for
    // separately.
    ASSERT_TRUE(onlinetest::WaitFor([&] { return !app->ReportNoticeText.empty(); }));
    EXPECT_EQ(app->ReportNoticeText, "1 new Calyra report(s) ready for review.");

    // The report list opens it beside a fresh view of its trace.
    ASSERT_TRUE(app->GetClyDocManager()->CloseDocument(document));
    docviewtest::ProcessEvents();
    int listed = 0;
    {
        Driver user([&](TShellForm& form) {
            auto* list = dynamic_cast<TReportStatusForm*>(&form);
            ASSERT_NE(list, nullptr);
            listed = list->RequestQuery().RecordCount();
            list->RequestQuery().SetRowNum(0);
            ASSERT_TRUE(list->ReportButton->isEnabled());
            ASSERT_TRUE(list->DeleteButton->isEnabled());
            EXPECT_FALSE(list->ResendButton->isEnabled()) << "an answered request is not sent again";
            list->ReportButton->click();
        });
        app->CmViewReports();
    }
    docviewtest::ProcessEvents();
    EXPECT_EQ(listed, 1);
    TDataDocument* reopened = nullptr;
    for (OWL::TDocument* doc : app->GetClyDocManager()->GetDocList()) {
        if (auto* data = dynamic_cast<TDataDocument*>(doc)) {
            // Fails at the second recording found, so opening the report must not leave the trace
            // open twice.
            EXPECT_EQ(reopened, nullptr) << "one recording open";
            reopened = data;
        }
    }
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(static_cast<int>(reopened->GetTraceNumber()), trace);
    TPDFView* view = PdfViewOf(*reopened);
    ASSERT_NE(view, nullptr) << "the report opens as a child of its trace";
    // Opening the report from the list marks it as read: the count was 1 after the poll.
    EXPECT_EQ(Unread(), 0);

    // Deleting the answered request keeps its report.
    {
        Driver user([&](TShellForm& form) {
            auto* list = dynamic_cast<TReportStatusForm*>(&form);
            ASSERT_NE(list, nullptr);
            list->RequestQuery().SetRowNum(0);
            list->DeleteButton->click();
            // Checked while the list is still open, so the row must vanish from the form's own
            // query and not just from the database.
            EXPECT_EQ(list->RequestQuery().RecordCount(), 0);
            list->CloseButton->click();
        });
        app->CmViewReports();
    }
    EXPECT_EQ(Count("select count(*) from REPORT_REQUEST"), 0);
    EXPECT_EQ(Count("select count(*) from REPORT"), 1);
}

TEST_F(OnlineReportRoadTest, AFailedRequestStoresNothingAndSaysWhy) {
    // Each row names what goes wrong and the one box the user must see. The last row deletes the
    // trace, which the loop does not restore, so rows that need the trace belong before it.
    struct Case {
        const char* name;
        // Takes the fixture as an argument, so the table's lambdas need no captures; this is why
        // the fixture's members are public.
        std::function<void(OnlineReportRoadTest&)> arrange;
        const char* caption;
        const char* text;
        // Whether the server ends up holding the upload. It is true only where sending worked and
        // the writing of the row failed afterwards; a refused upload does not enter the server's
        // list.
        bool uploaded;
    } cases[] = {
        {"server down", [](auto& t) { t.world.SetServerUrl(onlinetest::ClosedServerUrl()); }, "Connection Error",
         "The report server is unavailable. Check your internet connection or try again later.", false},
        {"first login never answered",
         [](auto& t) { t.world.Server().SetBehaviour(ServerService::Report, "Login", {Misbehaviour::Timeout}); },
         "Connection Error", "The report server is unavailable. Check your internet connection or try again later.",
         false},
        {"first login answers a time-out",
         [](auto& t) { t.world.Server().SetBehaviour(ServerService::Report, "Login", {Misbehaviour::Status, 1}); },
         "Connection Error", "The report server is unavailable. Check your internet connection or try again later.",
         false},
        {"HTTP error at login",
         [](auto& t) { t.world.Server().SetBehaviour(ServerService::Report, "Login", {Misbehaviour::HttpError}); },
         "Connection Error", "The report server is unavailable. Check your internet connection or try again later.",
         false},
        {"malformed answer at login",
         [](auto& t) { t.world.Server().SetBehaviour(ServerService::Report, "Login", {Misbehaviour::Malformed}); },
         "Connection Error", "The report server is unavailable. Check your internet connection or try again later.",
         false},
        {"login refused", [](auto& t) { t.app->SetReportAccount(onlinetest::kAccount, "wrong"); }, "Login Error",
         "Please re-enter your Account Number and Password.", false},
        {"upload refused",
         [](auto& t) { t.world.Server().SetBehaviour(ServerService::Report, "UploadFile", {Misbehaviour::HttpError}); },
         "Send Error", "Unable to send report request.", false},
        {"CRC error on every attempt",
         [](auto& t) { t.world.Server().SetBehaviour(ServerService::Report, "UploadFile", {Misbehaviour::Status, 4}); },
         "Send Error", "Unable to send report request.", false},
        {"the request's row cannot be written",
         [](auto& t) {
             // The trace goes from the database under the open document.
             t.Run("delete from TRACE where TRACENUM = ?",
                   [&](IBPP::Statement& st) { st->Set(1, static_cast<int32_t>(t.trace)); });
         },
         "Send Error", "The report request was sent but could not be recorded in the database.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.Server().ClearBehaviours();
        // Undoes the case that points the program at a closed server. The next line does the same
        // for the one with a wrong password.
        world.SetServerUrl(world.Server().BaseUrl().toStdString());
        app->SetReportAccount(onlinetest::kAccount, onlinetest::kPassword);
        boxes.Clear();
        accountForms = 0;
        // The server's list grows over the whole test, so each case is judged by the difference.
        const size_t uploadsBefore = world.Server().Uploads().size();
        c.arrange(*this);
        // Read after `arrange`, so that only beeps from the command itself count.
        const unsigned beeps = win::MessageBeepCount();
        {
            Driver user = UserWhoAnswers();
            app->CmRequestReport();
        }
        EXPECT_TRUE(HasBox(c.caption, c.text)) << ::testing::PrintToString(Captions());
        EXPECT_FALSE(HasBox("Success", "The report request has been submitted."));
        EXPECT_GE(win::MessageBeepCount(), beeps + 1);
        // No row is left in any of the cases, even where the upload arrived, and the program's own
        // counter must agree.
        EXPECT_TRUE(Outstanding().empty());
        EXPECT_EQ(world.Server().Uploads().size() - uploadsBefore, c.uploaded ? 1u : 0u);
        EXPECT_EQ(app->OutstandingReportRequests, 0);
        EXPECT_EQ(UploadFilesLeft(), 0);
        // Exactly one: the refusal brings the account form up, the driver cancels it, and the
        // command must not ask again.
        if (std::string(c.caption) == "Login Error") {
            EXPECT_EQ(accountForms, 1) << "the account form is offered again";
        }
    }
}

// A request goes on only with the server's prices, and what the user is
// told follows what happened: a failed price query is the server's, the
// user's own Cancel is said as such, and an upload that went out whole but
// got no answer is kept as pending, since the server may bill its report.
TEST_F(OnlineReportRoadTest, EachEndOfARequestIsToldAsItHappened) {
    // Gives back a function instead of acting at once, so one table can set a behaviour either
    // before the command or in the middle of it, while the questionnaire shows.
    auto behave = [this](const char* operation, testsupport::Behaviour behaviour) {
        return [this, operation, behaviour] { world.Server().SetBehaviour(ServerService::Report, operation, behaviour); };
    };
    // Requests of `operation` the server has seen since the case began.
    std::map<std::string, int> base;
    // Holds `base` by reference because the table is built before the loop fills it. If Login
    // stood at 3 when the case began, arrived("Login", 2) holds once the count reaches 5, so the
    // Cancel falls in the second login and not the first.
    auto arrived = [this, &base](const char* operation, int count) {
        return [this, &base, operation, count] { return world.Server().RequestCount(operation) - base[operation] >= count; };
    };
    struct Case {
        const char* name;
        std::function<void()> before;          // before the command
        std::function<void()> atQuestionnaire; // while the questionnaire shows
        // An empty function means the user does not cancel; the loop tests it as a bool to choose
        // the time-out and to decide whether a canceller is needed.
        std::function<bool()> cancelWhen;      // the user cancels once this holds
        const char* caption;
        const char* text;
        // Whether the command gets as far as the questionnaire. Failures at the prices or the
        // first login must end it before the user has answered anything.
        bool questionnaire;
        bool kept; // the request is kept as pending
    };
    // The Cancel rows follow the order of the command, and the text changes with how far it got:
    // nothing was sent, it was cancelled before reaching the server, or it may have arrived. Only
    // the rows that end in the upload keep the request.
    const Case cases[] = {
        {"prices answered with an HTTP error", behave("QueryPrices", {Misbehaviour::HttpError}), {}, {},
         "Connection Error", kUnavailable, false, false},
        {"prices refused", behave("QueryPrices", {Misbehaviour::Status, 2}), {}, {}, "Connection Error", kUnavailable,
         false, false},
        {"cancelled while the prices are awaited", behave("QueryPrices", {Misbehaviour::Timeout}), {},
         arrived("QueryPrices", 1), "Report Request", "The report request was cancelled; nothing was sent.", false,
         false},
        {"cancelled at the first login", behave("Login", {Misbehaviour::Timeout}), {}, arrived("Login", 1),
         "Report Request", "The report request was cancelled; nothing was sent.", false, false},
        {"cancelled at the second login", {}, behave("Login", {Misbehaviour::Timeout}), arrived("Login", 2),
         "Report Request", "The report request was cancelled before it reached the report server.", true, false},
        {"cancelled after the upload arrived", behave("UploadFile", {Misbehaviour::Timeout}), {},
         arrived("UploadFile", 1), "Send Error", kMayHaveArrived, true, true},
        {"the upload's answer never came", behave("UploadFile", {Misbehaviour::Timeout}), {}, {}, "Send Error",
         kMayHaveArrived, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.Server().ClearBehaviours();
        {
            std::lock_guard<std::mutex> lock(app->DatabaseLock); // the poll thread may run
            // A row kept by an earlier case would make the command ask about a pending request
            // first and so upset the queued answers. Run does not lock by itself, so holding the
            // lock around it is needed and cannot deadlock.
            Run("delete from REPORT_REQUEST", [](IBPP::Statement&) {});
        }
        // The statement above goes past the program, so its counter has to be set back by hand to
        // match the empty table.
        app->OutstandingReportRequests = 0;
        boxes.Clear();
        questionnaires = 0;
        for (const char* operation : {"Login", "QueryPrices", "UploadFile"}) {
            base[operation] = world.Server().RequestCount(operation);
        }
        // A Cancel, not a time-out, ends a case the user cancels.
        online::SetTimeouts({2000, 3000, c.cancelWhen ? 60000 : 1500});
        if (c.before) {
            c.before();
        }
        onQuestionnaire = c.atQuestionnaire;
        {
            // Exists only in the cases that cancel. It ends with this block, and its timer with
            // it, so it cannot close a form of the next case.
            std::optional<CancelWhen> user;
            if (c.cancelWhen) {
                user.emplace(c.cancelWhen);
            }
            Driver answers = UserWhoAnswers();
            app->CmRequestReport();
        }
        onQuestionnaire = {};
        EXPECT_TRUE(HasBox(c.caption, c.text)) << ::testing::PrintToString(Captions());
        EXPECT_FALSE(HasBox("Connection Error", kUnavailable) && c.cancelWhen) << "a Cancel is no server failure";
        EXPECT_EQ(questionnaires, c.questionnaire ? 1 : 0);
        // The upload is seen once or not at all: an upload that got no answer must not be repeated
        // by the program itself, and a request ended earlier must not send one.
        EXPECT_EQ(world.Server().RequestCount("UploadFile") - base["UploadFile"], c.kept ? 1 : 0);
        const auto ids = Outstanding();
        // An ASSERT, since the check of the sent request below reads ids[0].
        ASSERT_EQ(ids.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(app->OutstandingReportRequests, c.kept ? 1 : 0);
        if (c.kept) {
            // The row names the request the server took.
            const QByteArray sent = world.Server().LastRequest("UploadFile");
            EXPECT_TRUE(sent.contains(QByteArray::fromStdString(ids[0]))) << ids[0];
        }
        EXPECT_EQ(UploadFilesLeft(), 0);
    }
}

// A request whose upload the server took before the user cancelled is not
// lost: its report, once ready, arrives through the poll thread as any
// other.
TEST_F(OnlineReportRoadTest, ARequestCancelledAfterItsUploadStillBringsItsReport) {
    online::SetTimeouts({2000, 3000, 60000}); // a Cancel, not a time-out, ends the upload
    world.Server().SetBehaviour(ServerService::Report, "UploadFile", {Misbehaviour::Timeout});
    {
        // A plain "more than none" is enough here, because this test has its own server and sends
        // no upload before.
        CancelWhen user([this] { return world.Server().RequestCount("UploadFile") > 0; });
        Driver answers = UserWhoAnswers();
        app->CmRequestReport();
    }
    EXPECT_TRUE(HasBox("Send Error", kMayHaveArrived)) << ::testing::PrintToString(Captions());
    const auto ids = Outstanding();
    ASSERT_EQ(ids.size(), 1u);
    // The unanswered upload must not go on shaping the server's answers while the poll thread
    // fetches the report.
    world.Server().ClearBehaviours();
    ASSERT_NE(app->ReportThread, nullptr);
    world.Server().AddReport(onlinetest::kAccount, ids[0], onlinetest::SmallPdf(), "Findings", true);
    app->ReportThread->Wake();
    // Stored first, then acknowledged.
    ASSERT_TRUE(onlinetest::WaitFor([&] { return Unread() == 1 && !world.Server().Acknowledged().empty(); }));
    EXPECT_TRUE(Outstanding().empty());
}

TEST_F(OnlineReportRoadTest, AnAccountIsKeptOnlyWhenTheServerAcceptsIt) {
    struct Case {
        const char* name;
        std::function<void(OnlineReportRoadTest&)> arrange;
        const char* password;
        bool kept;
        // Null means that no box may appear at all; otherwise exactly one is expected, with this
        // caption.
        const char* caption;
        bool userCancels = false; // while the server is asked
    } cases[] = {
        {"accepted", [](auto&) {}, onlinetest::kPassword, true, nullptr},
        {"refused", [](auto&) {}, "wrong", false, "Account Error"},
        {"server down", [](auto& t) { t.world.SetServerUrl(onlinetest::ClosedServerUrl()); }, onlinetest::kPassword,
         false, "Connection Error"},
        {"login never answered",
         [](auto& t) { t.world.Server().SetBehaviour(ServerService::Report, "Login", {Misbehaviour::Timeout}); },
         onlinetest::kPassword, false, "Connection Error"},
        {"cancelled by the user",
         [](auto& t) { t.world.Server().SetBehaviour(ServerService::Report, "Login", {Misbehaviour::Timeout}); },
         onlinetest::kPassword, false, "Report Account", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.Server().ClearBehaviours();
        world.SetServerUrl(world.Server().BaseUrl().toStdString());
        // An earlier account that differs from anything typed, so that the end of each case shows
        // whether it was replaced or left alone.
        app->SetReportAccount("OLD", "old");
        boxes.Clear();
        c.arrange(*this);
        int shown = 0;
        const int logins = world.Server().RequestCount("Login");
        online::SetTimeouts({2000, 3000, c.userCancels ? 60000 : 1500});
        {
            std::optional<CancelWhen> canceller;
            if (c.userCancels) {
                // Compared with the count from before the command, so logins of earlier cases do
                // not set the Cancel off.
                canceller.emplace([&] { return world.Server().RequestCount("Login") > logins; });
            }
            // The first showing is answered; a showing again (after a refusal)
            // is cancelled.
            Driver user([&](TShellForm& form) {
                // A cast to a reference throws if the form is of another type, so this command may
                // hand nothing but the account form to the driver.
                auto& account = dynamic_cast<TReportAccountForm&>(form);
                if (++shown > 1) {
                    account.CancelButton->click();
                    return;
                }
                account.NumberEdit->setText(onlinetest::kAccount);
                account.PasswordEdit->setText(QString::fromLatin1(c.password));
                account.OKButton->click();
            });
            app->CmReportAccount();
            // Still inside the block, so a form that comes up only when events are handled meets
            // this driver and is counted in `shown`.
            docviewtest::ProcessEvents();
        }
        // Only a refusal says that what was typed is wrong. A server that is down, a silent one
        // and a Cancel leave the form at one showing.
        EXPECT_EQ(shown, std::string(c.name) == "refused" ? 2 : 1) << "a refusal offers the form again";
        const TReportAccount kept = app->ReportAccountCopy();
        EXPECT_EQ(kept.Number, c.kept ? onlinetest::kAccount : "OLD");
        EXPECT_EQ(kept.Password, c.kept ? onlinetest::kPassword : "old");
        if (c.caption) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].caption, c.caption);
        } else {
            EXPECT_EQ(boxes.Count(), 0u);
        }
        for (const auto& box : boxes.Boxes()) {
            // Checks what was typed in this case, including the wrong password, against the text
            // of every box.
            EXPECT_EQ(box.text.find(c.password), std::string::npos) << "the password is never shown";
        }
    }
}

// A request kept as pending whose upload never reached the server is sent
// again from the report list under its own id, with what went up the first
// time; the server bills it once however often it comes, and its report
// then arrives as any other (the kept upload goes with it).
TEST_F(OnlineReportRoadTest, AKeptRequestIsSentAgainUnderItsOwnIdAndBilledOnce) {
    const std::string id = KeepUnansweredRequest();
    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(world.Server().Billed().empty()) << "the server never took it";
    // Two files belong to this one request; they are what makes sending it again possible.
    EXPECT_EQ(KeptFiles(), 2);
    // The whole first request as the server read it, kept for comparing its bytes with the later
    // uploads.
    const QByteArray lost = world.Server().LastRequest("UploadFile");
    const int attempts = world.Server().RequestCount("UploadFile");

    // A pending request whose upload is not kept here (sent from another
    // computer) cannot be sent again, and the user is told why.
    const std::string elsewhere = "0B0B0B0B-0000-4000-8000-00000000000B";
    {
        std::lock_guard<std::mutex> lock(app->DatabaseLock);
        // Stored directly, so there is a row but no kept upload, as for a request sent elsewhere.
        // The lock is released before the list opens, since the program may need it there.
        ASSERT_TRUE(app->StoreReportRequest(trace, elsewhere, "LEE, ANN", true, "120.00"));
    }
    boxes.Clear();
    WithListAt(elsewhere, [](TReportStatusForm& list) { list.ResendButton->click(); });
    EXPECT_TRUE(HasBox("Send Error",
                       "This request cannot be sent again: what was sent with it is not kept on this computer. Its "
                       "report arrives as usual if the report server has the request."))
        << ::testing::PrintToString(Captions());
    EXPECT_EQ(world.Server().RequestCount("UploadFile"), attempts) << "nothing is sent";
    // Taken out again so that the counts of rows and waiting requests below concern only the kept
    // request.
    Run("delete from REPORT_REQUEST where REQUESTID = ?", [&](IBPP::Statement& st) { st->Set(1, elsewhere); });

    boxes.Clear();
    // Sent twice on purpose: the first success does not answer the request, so it stays pending,
    // its button stays enabled, and a second sending must not be billed.
    for (int round = 0; round < 2; ++round) {
        WithListAt(id, [](TReportStatusForm& list) {
            ASSERT_TRUE(list.ResendButton->isEnabled());
            EXPECT_FALSE(list.ReportButton->isEnabled());
            list.ResendButton->click();
            EXPECT_EQ(list.RequestQuery().RecordCount(), 1) << "no new request";
        });
    }
    int submitted = 0;
    for (const auto& box : boxes.Boxes()) {
        // Counted here because HasBox would be content with a single box; each of the two rounds
        // has to report success.
        submitted += box.caption == "Success" && box.text == "The report request has been submitted.";
    }
    EXPECT_EQ(submitted, 2) << ::testing::PrintToString(Captions());
    const auto uploads = world.Server().Uploads();
    // Two, not three: the first attempt was never answered and so is not among the uploads the
    // server took.
    ASSERT_EQ(uploads.size(), 2u);
    for (const auto& upload : uploads) {
        EXPECT_EQ(upload.FileID, id);
        EXPECT_EQ(upload.Filename, document->GetDocPath());
        EXPECT_EQ(upload.ReportCost, "120.00");
        EXPECT_EQ(upload.Compressed, 1);
        EXPECT_NE(upload.FileDescription.find("\r\nDifficulty opening wide or yawning reported.\n"),
                  std::string::npos);
        // The request carries the file as base64, so the received bytes are encoded again and
        // looked for in the first request. A file packed anew or made from changed data would not
        // be found there.
        EXPECT_TRUE(lost.contains(upload.File.toBase64())) << "the bytes of the first attempt";
    }
    EXPECT_EQ(world.Server().Billed(), std::vector<std::string>{id}) << "billed once";
    // Sending again leaves the request waiting under the same id; only a report ends the wait.
    EXPECT_EQ(Outstanding(), std::vector<std::string>{id});
    EXPECT_EQ(Count("select count(*) from REPORT_REQUEST"), 1);

    ASSERT_NE(app->ReportThread, nullptr);
    const int number = world.Server().AddReport(onlinetest::kAccount, id, onlinetest::SmallPdf(), "Findings", true);
    app->ReportThread->Wake();
    ASSERT_TRUE(onlinetest::WaitFor([&] { return Unread() == 1 && !world.Server().Acknowledged().empty(); }));
    EXPECT_EQ(world.Server().Acknowledged(), std::vector<int>{number});
    EXPECT_TRUE(Outstanding().empty());
    EXPECT_EQ(Count("select count(*) from REPORT"), 1);
    EXPECT_EQ(KeptFiles(), 0) << "an answered request is not kept for sending again";
}

// A pending request can be deleted from the report list: the question says
// that its report is then never fetched, No keeps it, and Yes removes its
// row and its kept upload only; the trace's received report, its other
// requests and their kept uploads stay.
TEST_F(OnlineReportRoadTest, DeletingAPendingRequestRemovesItAlone) {
    const std::string answered = "0A0A0A0A-0000-4000-8000-00000000000A";
    {
        std::lock_guard<std::mutex> lock(app->DatabaseLock);
        // The request goes in first, because the report is then stored by that request's id. Both
        // calls are made under one hold of the lock, so the poll thread sees neither half alone.
        ASSERT_TRUE(app->StoreReportRequest(trace, answered, "LEE, ANN", true, "120.00"));
        const fs::path pdf = world.Folder() / "answer.pdf";
        std::ofstream(pdf, std::ios::binary) << onlinetest::SmallPdf().toStdString();
        ASSERT_TRUE(app->StoreReport(pdf.string(), "Findings", answered));
    }
    // The answered request is not outstanding, so this call meets no question about a pending one.
    // The second call does, and KeepUnansweredRequest answers it with Yes.
    const std::string first = KeepUnansweredRequest();
    const std::string second = KeepUnansweredRequest();
    ASSERT_NE(first, second);
    // Two files for each of the two unanswered requests; the answered one was stored directly and
    // keeps none.
    EXPECT_EQ(KeptFiles(), 4);

    // No comes first, as it must leave the row for Yes to find.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        std::string asked;
        WithListAt(first, [&](TReportStatusForm& list) {
            ASSERT_TRUE(list.DeleteButton->isEnabled());
            // Stands in for the question put to the user: it records the wording and gives this
            // round's answer. It is set before the click in each round.
            list.RequestQuery().ConfirmDelete = [&](const std::string& prompt) {
                asked = prompt;
                return yes;
            };
            list.DeleteButton->click();
        });
        EXPECT_EQ(asked, TReportStatusForm::DeletePendingPrompt);
        // Three rows exist: the answered request and the two pending ones. No leaves 3, Yes leaves
        // 2, and the single report stays either way.
        EXPECT_EQ(Count("select count(*) from REPORT_REQUEST"), yes ? 2 : 3);
        EXPECT_EQ(Count("select count(*) from REPORT"), 1);
        EXPECT_EQ(calyra::reports::KeptUpload(first).has_value(), !yes);
        EXPECT_TRUE(calyra::reports::KeptUpload(second).has_value());
    }
    EXPECT_EQ(Outstanding(), std::vector<std::string>{second});

    // An answered request asks as before, and its report stays.
    std::string asked;
    WithListAt(answered, [&](TReportStatusForm& list) {
        EXPECT_FALSE(list.ResendButton->isEnabled());
        list.RequestQuery().ConfirmDelete = [&](const std::string& prompt) {
            asked = prompt;
            return true;
        };
        list.DeleteButton->click();
    });
    // The wording differs from that for a pending request, because here the report has already
    // arrived and is kept.
    EXPECT_EQ(asked, "Delete this report request? (this will not delete the report itself)");
    EXPECT_EQ(Count("select count(*) from REPORT_REQUEST"), 1);
    EXPECT_EQ(Count("select count(*) from REPORT"), 1);
    EXPECT_TRUE(calyra::reports::KeptUpload(second).has_value());
}

// Asking again for a trace that has a request still waiting for its report
// says so first: No ends the command before anything is asked of the
// server, Yes makes a new request under a new id, billed on its own.
TEST_F(OnlineReportRoadTest, AskingAgainForATraceWithAPendingRequestSaysSoFirst) {
    const std::string kept = KeepUnansweredRequest();
    // The wording for exactly one waiting request, compared in full; the plural form is checked at
    // the end of the test.
    const std::string question =
        "This trace already has 1 report request whose report has not arrived yet. A new request is a new report, "
        "billed again.\n\nA request that may not have reached the report server can be sent again from the report "
        "list (View Reports) under its own ID, without being billed again.\n\nRequest a new report anyway?";
    const int priced = world.Server().RequestCount("QueryPrices");
    boxes.Clear();
    questionnaires = 0;
    // A single answer and no driver for forms: the command has to stop at this question, before
    // the questionnaire.
    boxes.QueueAnswer(IDNO);
    app->CmRequestReport();
    EXPECT_TRUE(HasBox("Request a Report", question)) << ::testing::PrintToString(Captions());
    EXPECT_EQ(world.Server().RequestCount("QueryPrices"), priced) << "nothing is asked of the server";
    EXPECT_EQ(Outstanding(), std::vector<std::string>{kept});

    boxes.Clear();
    // Queued before UserWhoAnswers adds its No answers, since the question about the pending
    // request comes first.
    boxes.QueueAnswer(IDYES);
    {
        Driver answers = UserWhoAnswers();
        app->CmRequestReport();
    }
    EXPECT_TRUE(HasBox("Request a Report", question));
    EXPECT_TRUE(HasBox("Success", "The report request has been submitted.")) << ::testing::PrintToString(Captions());
    const auto ids = Outstanding();
    ASSERT_EQ(ids.size(), 2u);
    // The older request is still first and unchanged; the new one is added after it under another
    // id.
    EXPECT_EQ(ids[0], kept);
    // Only the new request is billed, as the kept one was never taken by the server.
    EXPECT_EQ(world.Server().Billed(), std::vector<std::string>{ids[1]});

    // With two waiting, the question counts them.
    boxes.Clear();
    boxes.QueueAnswer(IDNO);
    app->CmRequestReport();
    ASSERT_FALSE(boxes.Boxes().empty());
    // Only the start is compared: rfind from position 0 gives 0 when the text begins with the
    // sentence. The number 2 and the plural are what this checks.
    EXPECT_EQ(boxes.Boxes()[0].text.rfind("This trace already has 2 report requests whose reports have not arrived "
                                          "yet.",
                                          0),
              0u)
        << boxes.Boxes()[0].text;
}

} // namespace
