// The online report commands of the application: the report request
// (command 228), the report account (229), the report list (230) with the
// notice of new reports (231), and the poll thread's start and stop.
//
// Every conversation with the report server runs on a worker thread while
// a progress form with Cancel shows; the window keeps working meanwhile.

#include "app/reports/KeptRequests.h"
#include "app/reports/OnlineProgress.h"
#include "app/reports/Questionnaire.h"
#include "app/reports/ReportForms.h"
#include "app/reports/ReportRequest.h"
#include "app/reports/ReportServer.h"
#include "app/reports/ReportThread.h"
#include "app/patients/DatabaseLogin.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ClyDocManager.h"
#include "app/shell/NotifyForm.h"
#include "platform/winmm/PlaySound.h"
#include "data/RawDataFile.h"
#include "database/FirebirdDatabase.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/ibpp/ibpp.h"
#include "platform/owl/DocView.h"
#include "platform/owl/Exception.h"
#include "platform/owl/Frame.h"
#include "platform/owl/StatusBar.h"
#include "platform/win/MessageBox.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

using calyra::reports::TReportAccount;

namespace {

// PostReportMessage posts this to the main window, where CmReportNotice then picks up the stored
// text.
constexpr UINT kCmReportNotice = 231;
constexpr UINT kCmOpenZoom = 23550;

const char* const kServerUnavailable =
    "The report server is unavailable. Check your internet connection or try again later.";

// Said whenever a send ends as Unconfirmed, the first time or on a resend. The text below is added
// only when a copy of the upload is kept, because without one the list has nothing to send again.
const char* const kMayHaveArrived =
    "Unable to send report request.\n\nThe request may nevertheless have reached the report server. It is kept as "
    "pending in the report list, and its report arrives as usual if the server has it.";
// What the user can do with a kept request whose report does not come.
const char* const kResendOrDelete =
    "\n\nIf its report does not arrive, the report list (View Reports) can send it again under its own ID, which "
    "the server bills only once, or delete it.";

// The question before another report is asked for a trace that has
// requests still waiting for their reports.
std::string PendingRequestQuestion(int pending) {
    // Each form ends in its own verb to fit the " not arrived yet" that follows: 1 gives "whose
    // report has", 3 gives "3 report requests whose reports have".
    const std::string requests = pending == 1 ? std::string("1 report request whose report has")
                                              : std::to_string(pending) + " report requests whose reports have";
    return "This trace already has " + requests +
           " not arrived yet. A new request is a new report, billed again.\n\nA request that may not have "
           "reached the report server can be sent again from the report list (View Reports) under its own ID, "
           "without being billed again.\n\nRequest a new report anyway?";
}

void Warn(HWND owner, const char* text, const char* caption) {
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBox(owner, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

// The user's own Cancel ended a conversation: said as such, not as a
// failure of the server.
void TellCancelled(HWND owner, const char* text, const char* caption) {
    MessageBox(owner, text, caption, MB_OK | MB_ICONINFORMATION);
}

// The report account a request is sent with: the account dialog first when
// none is set; false when there is still none.
bool AccountToSendWith(CALYRAApp& app, TReportAccount& account) {
    // The account dialog stores an account only after the server has accepted it, so the copy is
    // taken again afterwards. A dialog that was cancelled or refused leaves the account
    // incomplete, and the result is false.
    account = app.ReportAccountCopy();
    if (account.Number.empty() || account.Password.empty()) {
        app.CmReportAccount();
        account = app.ReportAccountCopy();
    }
    return !account.Number.empty() && !account.Password.empty();
}

// What the user is told of a request that did not go out.
void TellNotSent(HWND owner, calyra::reports::TSendResult sent) {
    // Callers deal with Sent and Unconfirmed themselves before coming here. The default would
    // report either of them as a plain failure, although the server may have the request.
    switch (sent) {
    case calyra::reports::TSendResult::LoginFailed:
        Warn(owner, "Unable to connect to report server.", "Send Error");
        break;
    case calyra::reports::TSendResult::Cancelled:
        TellCancelled(owner, "The report request was cancelled before it reached the report server.",
                      "Report Request");
        break;
    default:
        Warn(owner, "Unable to send report request.", "Send Error");
        break;
    }
}

// Stores the request's row, pending, and counts it; false when the row
// could not be written.
bool KeepReportRequest(CALYRAApp& app, int traceNumber, RawDataFile& recording, const std::string& requestId,
                       const std::string& price) {
    // A recording without a patient name gives a null pointer, which std::string must not be built
    // from.
    const std::string patient = recording.PatientName() ? recording.PatientName() : "";
    {
        // The poll thread reaches the same database through TAppReportHost, under this same lock.
        std::lock_guard<std::mutex> lock(app.DatabaseLock);
        if (!app.StoreReportRequest(traceNumber, requestId, patient, true, price)) {
            return false;
        }
    }
    // A row that could not be stored has already returned, so it is not counted.
    ++app.OutstandingReportRequests;
    return true;
}

// The poll thread's view of the application.
class TAppReportHost : public calyra::reports::TReportThreadHost {
public:
    // Only a reference is held, so the application must outlive the host, and the host must
    // outlive the thread that calls it; StopReportThread deletes them in that order.
    explicit TAppReportHost(CALYRAApp& app) : App(app) {}

    TReportAccount ReportAccountCopy() override { return App.ReportAccountCopy(); }
    void OutstandingReportIDs(std::vector<std::string>& ids) override {
        std::lock_guard<std::mutex> lock(App.DatabaseLock);
        App.GetOutstandingReportIDs(ids);
    }
    bool StoreReceivedReport(const std::string& path, const std::string& description,
                             const std::string& requestId) override {
        bool stored = false;
        {
            // The lock covers the database work only and is released before the kept files are
            // touched.
            std::lock_guard<std::mutex> lock(App.DatabaseLock);
            stored = App.StoreReport(path, description, requestId);
        }
        // A report that could not be stored leaves the kept upload in place, so its request can
        // still be sent again.
        if (stored) {
            calyra::reports::ForgetUpload(requestId); // answered: nothing to send again
        }
        return stored;
    }
    int UnreadReportCount() override {
        std::lock_guard<std::mutex> lock(App.DatabaseLock);
        return App.GetUnreadReportCount();
    }
    // Only stores the text and posts a command, so the notice form itself is made by the main
    // window's command handler and not by the caller.
    void ReportNotice(const std::string& text, int command) override { App.PostReportMessage(text, command); }
    void ShowUnreadReportCount(int count) override { App.ShowUnreadReportCount(count); }

private:
    CALYRAApp& App;
};

} // namespace

// ---- the account -------------------------------------------------------------------

TReportAccount CALYRAApp::ReportAccountCopy() {
    // Number and password are copied under one lock, so a reader such as the poll thread cannot
    // get a new number with an old password.
    std::lock_guard<std::mutex> lock(ReportAccountLock);
    return TReportAccount{ReportAccount, ReportPassword};
}

void CALYRAApp::SetReportAccount(const std::string& number, const std::string& password) {
    // Both halves change under the lock that ReportAccountCopy takes, so they are seen to change
    // together.
    std::lock_guard<std::mutex> lock(ReportAccountLock);
    ReportAccount = number;
    ReportPassword = password;
}

// Asks for an account, tries it with a login at the server and stores it only when the answer is
// iOK. Every other way out leaves the stored account as it was, which AccountToSendWith relies on
// when it reads the account again.
void CALYRAApp::CmReportAccount() {
    const TReportAccount current = ReportAccountCopy();
    calyra::reports::TReportAccountForm form(FormOwner(), AccountSetupPage);
    form.AccountNumber = current.Number;
    form.Password = current.Password;
    if (form.ShowModal() != mrOk) {
        return;
    }
    const std::string number = form.AccountNumber;
    const std::string password = form.Password;
    // Written on the worker thread and read here only after RunWithProgress has joined that
    // thread, so it needs no lock.
    bool cancelled = false;
    const reportserver::TSessionStruct session = calyra::reports::RunWithProgress(
        FormOwner(), "Checking the report account...", [&](const std::atomic<bool>& cancel) {
            reportserver::TSessionStruct answer = ReportLogin(number, password);
            // Read after the login has returned, so a Cancel pressed during the call counts even
            // if an answer still came.
            cancelled = cancel;
            return answer;
        });
    if (cancelled) {
        TellCancelled(FormOwner(), "The check of the report account was cancelled; the account was not changed.",
                      "Report Account");
        return;
    }
    // The login served only as a check, so its session is closed again whatever the status says.
    // The result of the logout does not affect the outcome.
    if (!session.SessionID.empty()) {
        calyra::reports::RunWithProgress(FormOwner(), "Checking the report account...",
                                         [&](const std::atomic<bool>&) { return ReportLogout(session.SessionID); });
    }
    if (session.Status == reportserver::iOK) {
        SetReportAccount(number, password);
        return;
    }
    if (session.Status == reportserver::iUnknown) {
        Warn(FormOwner(), "Please re-enter your Account Number and Password.", "Account Error");
        if (OWL::TFrameWindow* frame = GetMainWindow()) {
            // The dialog is asked for again by a posted command instead of a direct call, so this
            // handler returns first and repeated refusals do not nest. The new dialog starts from
            // the stored account, not from the refused entries.
            frame->PostMessage(WM_COMMAND, 229, 0);
        }
        return;
    }
    // The account could not be checked: it is not kept, and the user is told.
    Warn(FormOwner(), kServerUnavailable, "Connection Error");
}

// ---- the request -------------------------------------------------------------------

void CALYRAApp::CmRequestReportEnable(OWL::TCommandEnabler& enabler) {
    TDataDocument* doc = CurrentTraceDocument(GetClyDocManager());
    // The request's row is stored under the trace number, so a document whose number is 0 cannot
    // ask for a report.
    enabler.Enable(doc && doc->GetTraceNumber() != 0);
}

// Leads the user through a new request: the question about pending ones, the account, the server's
// prices, the questionnaire, and then SendReportRequest. Each step can end the command, and
// nothing is uploaded before the confirmation inside SendReportRequest.
void CALYRAApp::CmRequestReport() {
    TDataDocument* doc = CurrentTraceDocument(GetClyDocManager());
    RawDataFile* recording = doc ? doc->GetData() : nullptr;
    if (!recording) {
        return;
    }
    const int traceNumber = static_cast<int>(doc->GetTraceNumber());
    // With no pending requests the question is skipped. Any answer but Yes ends the command before
    // the server is contacted.
    if (const int pending = PendingReportRequests(doc);
        pending > 0 && MessageBox(FormOwner(), PendingRequestQuestion(pending).c_str(), "Request a Report",
                                  MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    TReportAccount account;
    if (!AccountToSendWith(*this, account)) {
        return;
    }

    // The lambda may use the local account by reference because RunWithProgress returns only when
    // the work has ended.
    const calyra::reports::TPriceQuery prices = calyra::reports::RunWithProgress(
        FormOwner(), "Contacting the report server...",
        [&](const std::atomic<bool>& cancel) {
            return calyra::reports::QueryPrices(account.Number, account.Password, cancel);
        });
    // Without the server's prices nothing is asked, confirmed or sent.
    switch (prices.result) {
    case calyra::reports::TPriceQuery::Ok:
        break;
    // The command ends after the account dialog even if a new account was accepted; the user
    // starts the request again.
    case calyra::reports::TPriceQuery::Refused:
        Warn(FormOwner(), "Please re-enter your Account Number and Password.", "Login Error");
        CmReportAccount();
        return;
    case calyra::reports::TPriceQuery::Cancelled:
        TellCancelled(FormOwner(), "The report request was cancelled; nothing was sent.", "Report Request");
        return;
    case calyra::reports::TPriceQuery::Unavailable:
        Warn(FormOwner(), kServerUnavailable, "Connection Error");
        return;
    }

    {
        calyra::reports::TQuestionnaire questionnaire(FormOwner());
        // Leaving the questionnaire without OK sends nothing, but still goes on to the poll thread
        // below.
        if (questionnaire.ShowModal() == mrOk) {
            SendReportRequest(*doc, *recording, traceNumber, account, prices.ClinicianPrice, prices.ErrorPrice,
                              questionnaire.Narrative());
        }
    }
    // The first request of a database finds no thread running, since there was nothing to wait
    // for; its new row gives the thread a reason to start. If one is already running, the call
    // does nothing.
    StartReportThread();
}

// Builds the upload, has the price confirmed, sends it and records what became of it. The row is
// written only after the send, so a request that surely did not go out leaves nothing pending.
void CALYRAApp::SendReportRequest(TDataDocument& doc, RawDataFile& recording, int traceNumber,
                                  const TReportAccount& account, const std::string& price,
                                  const std::string& errorPrice, const std::string& narrative) {
    // Done before the upload is filled in, because the document's path is read again below as the
    // trace name.
    if (!doc.GetDocPath()) {
        AssignTraceId(&doc);
    }
    // The upload carries only this file's path, so the object stays in scope until the request has
    // been sent and, where needed, copied by KeepUpload.
    calyra::reports::TUploadFile file(recording);
    if (file.Path().empty()) {
        Warn(FormOwner(), "Unable to send report request.", "Send Error");
        return;
    }
    calyra::reports::TRequestFacts facts = calyra::reports::FactsOf(recording);
    facts.DoctorName = DoctorName() ? DoctorName() : "";
    // Sex and birth date come from the selected patient, not from the recording.
    facts.Gender = CurrentPatient.Sex;
    facts.BirthYear = CurrentPatient.BirthDate.wYear;
    facts.BirthMonth = CurrentPatient.BirthDate.wMonth;
    facts.BirthDay = CurrentPatient.BirthDate.wDay;

    calyra::reports::TRequestUpload upload;
    upload.FilePath = file.Path();
    upload.TraceName = doc.GetDocPath() ? doc.GetDocPath() : "";
    upload.Description = calyra::reports::RequestDescription(facts, narrative);
    // Made once for the whole request: the upload, the database row and the kept copy share this
    // ID. It ties an arriving report to its row and lets a resend count as the same request.
    upload.RequestId = calyra::reports::NewRequestId();
    upload.Compressed = file.Compressed();
    upload.Cost = price;

    calyra::reports::TConfirmationForm confirmation(FormOwner());
    confirmation.Text = calyra::reports::CertifyingText(price, errorPrice);
    // Up to here nothing has been sent and no row written, so declining simply drops the request.
    if (confirmation.ShowModal() != mrOk) {
        return;
    }
    const calyra::reports::TSendResult sent = calyra::reports::RunWithProgress(
        FormOwner(), "Sending the report request...", [&](const std::atomic<bool>& cancel) {
            return calyra::reports::SendRequest(account.Number, account.Password, upload, cancel);
        });
    switch (sent) {
    case calyra::reports::TSendResult::Sent:
        if (KeepReportRequest(*this, traceNumber, recording, upload.RequestId, price)) {
            MessageBox(FormOwner(), "The report request has been submitted.", "Success", MB_OK | MB_ICONINFORMATION);
        } else {
            // The server has the request but its report could not be matched
            // to the trace: the user must know it was not recorded.
            Warn(FormOwner(), "The report request was sent but could not be recorded in the database.",
                 "Send Error");
        }
        break;
    case calyra::reports::TSendResult::Unconfirmed:
        // The server may have the request and bill its report: it is kept
        // as pending, so the poll thread fetches a report that comes.
        if (KeepReportRequest(*this, traceNumber, recording, upload.RequestId, price)) {
            // The copy is made after the row, so every upload kept here belongs to a pending
            // request in the list. If the copy fails the request stays pending, and the message
            // leaves out the offer to send it again.
            const bool kept = calyra::reports::KeepUpload(upload);
            Warn(FormOwner(), (std::string(kMayHaveArrived) + (kept ? kResendOrDelete : "")).c_str(), "Send Error");
        } else {
            Warn(FormOwner(),
                 "Unable to send report request.\n\nThe request may nevertheless have reached the report server, "
                 "but it could not be recorded in the database.",
                 "Send Error");
        }
        break;
    default: // not sent
        TellNotSent(FormOwner(), sent);
        break;
    }
}

// ---- the poll thread and the received reports ------------------------------------------

void CALYRAApp::StartReportThread() {
    // May be called at any time: without a database or an account number, or with a thread already
    // there, it does nothing.
    if (!Database || ReportThread || ReportAccountCopy().Number.empty()) {
        return;
    }
    int unread = 0;
    {
        std::lock_guard<std::mutex> lock(DatabaseLock);
        // The database's own count replaces the running one that KeepReportRequest adds to.
        OutstandingReportRequests = GetOutstandingReportCount();
        unread = GetUnreadReportCount();
    }
    // Unread reports are reason enough: 0 outstanding and 2 unread still start the thread, while 0
    // and 0 do not.
    if (OutstandingReportRequests < 1 && unread < 1) {
        return;
    }
    // The host comes first because the thread is given a reference to it.
    ReportThreadHost = new TAppReportHost(*this);
    ReportThread = new calyra::reports::TReportThread(*ReportThreadHost, ReportPollMilliseconds);
}

// The thread is stopped and deleted before its host, which it may call until then. Both pointers
// are cleared, so a second call does nothing and StartReportThread can make a new pair.
void CALYRAApp::StopReportThread() {
    if (ReportThread) {
        ReportThread->Stop();
        delete ReportThread;
        ReportThread = nullptr;
    }
    delete ReportThreadHost;
    ReportThreadHost = nullptr;
}

// Leaves the text and command in a single slot and posts the notice command to the main window. A
// newer message replaces one not yet shown. The result is false when there is no main window or
// the command could not be posted.
bool CALYRAApp::PostReportMessage(const std::string& text, int command) {
    {
        std::lock_guard<std::mutex> lock(ReportAccountLock);
        ReportNoticeText = text;
        ReportNoticeNumber = command;
    }
    OWL::TFrameWindow* frame = GetMainWindow();
    return frame && frame->PostMessage(WM_COMMAND, kCmReportNotice, 0);
}

void CALYRAApp::ShowUnreadReportCount(int count) {
    // Zero or less clears the status text instead of showing a count.
    if (count <= 0) {
        ShowStatusText("");
        return;
    }
    const std::string text = "Unread reports: " + std::to_string(count);
    ShowStatusText(text.c_str());
}

void CALYRAApp::CmViewReportsEnable(OWL::TCommandEnabler& enabler) { enabler.Enable(Database != nullptr); }

void CALYRAApp::CmViewReports() {
    // Covers the list, the fetching of the report and its opening, so a database or window error
    // in any of them ends as a warning.
    try {
        int reportNumber = 0;
        int traceNumber = 0;
        {
            // The block destroys the form before the report opens; the user's choice is copied out
            // of it first.
            calyra::reports::TReportStatusForm form(FormOwner(), FormLogin());
            // Runs while the list is still open, so a resend's progress form and messages appear
            // during the list's modal run.
            form.Resend = [this](const std::string& requestId) { ResendReportRequest(requestId); };
            form.ShowModal();
            reportNumber = form.ReportNumber;
            traceNumber = form.TraceNumber;
        }
        // The number stays 0 when the list was closed without choosing a report.
        if (reportNumber <= 0 || !Database) {
            return;
        }
        const std::string path = GetReport(reportNumber);
        if (traceNumber <= 0 || path.empty()) {
            return;
        }
        int unread = 0;
        {
            std::lock_guard<std::mutex> lock(DatabaseLock);
            // Counted anew after the report was fetched, so the status text follows the database
            // and not an earlier figure.
            unread = GetUnreadReportCount();
        }
        ShowUnreadReportCount(unread);
        OpenReportBesideTrace(path, traceNumber);
    } catch (const IBPP::Exception& e) {
        Warn(FormOwner(), e.ErrorMessage(), "Error");
    } catch (const OWL::TXOwl& e) {
        Warn(FormOwner(), e.what(), "Error");
    }
}

// Sends a kept upload once more under its first ID. The row written when the request was first
// kept still stands, so no new row is stored and the outstanding count is left alone.
void CALYRAApp::ResendReportRequest(const std::string& requestId) {
    const std::optional<calyra::reports::TRequestUpload> upload = calyra::reports::KeptUpload(requestId);
    if (!upload) {
        Warn(FormOwner(),
             "This request cannot be sent again: what was sent with it is not kept on this computer. Its report "
             "arrives as usual if the report server has the request.",
             "Send Error");
        return;
    }
    // The kept facts hold no account, so the one set now is used, and asked for if there is none.
    TReportAccount account;
    if (!AccountToSendWith(*this, account)) {
        return;
    }
    const calyra::reports::TSendResult sent = calyra::reports::RunWithProgress(
        FormOwner(), "Sending the report request again...", [&](const std::atomic<bool>& cancel) {
            return calyra::reports::SendRequest(account.Number, account.Password, *upload, cancel);
        });
    switch (sent) {
    // The kept copy is not removed yet: TAppReportHost does that once the report itself has been
    // stored.
    case calyra::reports::TSendResult::Sent:
        MessageBox(FormOwner(), "The report request has been submitted.", "Success", MB_OK | MB_ICONINFORMATION);
        break;
    case calyra::reports::TSendResult::Unconfirmed:
        // Unlike after a first send, the offer to resend is always added, because the copy just
        // used is still kept.
        Warn(FormOwner(), (std::string(kMayHaveArrived) + kResendOrDelete).c_str(), "Send Error");
        break;
    default: // not sent
        TellNotSent(FormOwner(), sent);
        break;
    }
    // Also reached after a failed or cancelled send, since the request is pending either way.
    StartReportThread();
}

// Opens the trace as a document of its own, selects its patient and then opens the report with
// that document. Without a recording, a template or a data document it returns quietly and opens
// nothing.
void CALYRAApp::OpenReportBesideTrace(const std::string& path, int traceNumber) {
    TClyDocManager* manager = GetClyDocManager();
    // A recording exists only if both the manager and the database do, so the test of the template
    // below covers all three for the rest of the method.
    std::unique_ptr<RawDataFile> recording(
        manager && Database ? Database->OpenTrace(std::to_string(traceNumber).c_str()) : nullptr);
    OWL::TDocTemplate* tpl = recording ? manager->FindTraceTemplate(*recording, TClyDocManager::kViewFromRecording)
                                       : nullptr;
    if (!tpl) {
        return;
    }
    auto* data = dynamic_cast<TDataDocument*>(tpl->ConstructDoc(nullptr));
    if (!data) {
        return;
    }
    // Until here an early return frees the recording. Releasing it keeps the unique_ptr from
    // deleting an object the document goes on using; the plain pointer serves for the title below.
    RawDataFile* attached = recording.release();
    data->AttachData(attached);
    data->SetDatabaseTrace(Database, static_cast<unsigned int>(traceNumber));
    // Cleared after the recording is attached, so a trace that was merely opened does not count as
    // changed.
    data->SetDirty(false);
    data->SetTemplate(tpl);
    manager->PostEvent(OWL::dnCreate, *data);
    OWL::TView* view = manager->CreateView(*data, tpl);
    data->SetTitle(attached->Description());

    const int patnum = Database->GetPatnumFromTrace(traceNumber);
    if (std::unique_ptr<PatientRecord> patient(Database->FindPatientByNumber(std::to_string(patnum).c_str()));
        patient) {
        // SendReportRequest takes sex and birth date from CurrentPatient, so the selection has to
        // follow the trace now open. If no patient is found, the earlier selection stays.
        CurrentPatient = *patient;
        OnPatientSelected(true);
    }
    if (OWL::TWindow* window = view ? view->GetWindow() : nullptr) {
        // Sent, not posted, so the window has handled the command before the report opens.
        window->SendMessage(WM_COMMAND, kCmOpenZoom, 0);
    }
    OpenPDFReport(path, data);
}

// Shows the message that PostReportMessage left behind. The text and command are copied out under
// the lock, which is released before the form appears, so a thread leaving the next message does
// not wait for it.
void CALYRAApp::CmReportNotice() {
    std::string text;
    int command = 0;
    {
        std::lock_guard<std::mutex> lock(ReportAccountLock);
        text = ReportNoticeText;
        command = ReportNoticeNumber;
    }
    // The notice frees itself when it closes; a click posts its command
    // to the main window.
    const HWND main = FormOwner();
    (new TNotifyForm(main, text, command, main))->Show();
    winmm::PlayWaveResource(GetHandle(), kNoticeSoundId);
}
