/*
 * Sends an anonymised copy of the current trace to the upload service and edits the account this
 * needs. SendTraceDirect checks the account, sees that the document has a path, logs the
 * departure, writes the temporary copy, asks for the addressee and then has RunTraceUpload call
 * UploadTraceFile on a worker thread. The log number replaces the patient's name in the copy, so
 * the entry must exist before the file is written. After logging, each outcome other than Sent
 * deletes the entry again, and the temporary file, once made, is removed on every way out.
 */
#include "app/patients/DirectUpload.h"

#include "app/patients/DirectMailForm.h"
#include "app/patients/EmailSetupForm.h"
#include "app/reports/OnlineCrc.h"
#include "app/reports/OnlineProgress.h"
#include "app/reports/UsageServer.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ClyDocManager.h"
#include "data/RawDataFile.h"
#include "database/FileCompression.h"
#include "docview/DataDocument.h"
#include "platform/owl/Frame.h"
#include "platform/win/MessageBox.h"
#include "platform/win/TempFile.h"


#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace calyra {
namespace {

const char* const kSendErrorCaption = "Send Error";
const char* const kNotSetUpText =
    "Sending traces directly is not set up. Enter the account of Halvorstead's upload service "
    "under Setup/E-Mail Address... first.";

} // namespace

TUploadFile PrepareUploadFile(RawDataFile& recording, int number) {
    const std::string folder = win::UserTempFolder();
    if (folder.empty()) {
        return {};
    }
    // mkstemp replaces the six X's in place and creates the file at once. The name is appended
    // directly, so the folder has to end with a separator.
    std::string path = folder + "upload-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        return {};
    }
    ::close(fd);
    bool written = false;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        written = out && recording.SaveAnonymised(out, number);
        // Buffered data may reach the disk only at this flush, so a full disk can show here
        // although SaveAnonymised reported success.
        out.flush();
        written = written && out.good();
    }
    // The end of the block has closed the stream, so the file is complete before it is compressed
    // or removed by its path.
    if (!written) {
        RemoveUploadFile(path);
        return {};
    }
    TUploadFile file;
    file.Path = path;
    file.Compressed = file_compress(path.c_str(), "wb6 ");
    // The compressed file replaced the private one: it stays the user's alone.
    ::chmod(path.c_str(), 0600);
    return file;
}

void RemoveUploadFile(const std::string& path) {
    if (path.empty()) {
        return;
    }
    ::unlink(path.c_str());
    ::unlink((path + ".gz").c_str());
}

TUploadResult UploadTraceFile(const TTraceUpload& upload, std::string& detail, const std::atomic<bool>* cancel) {
    detail.clear();
    if (!upload.Account.IsSetUp()) {
        detail = kNotSetUpText;
        return TUploadResult::NotSetUp;
    }
    usageserver::TFileUploadStruct record;
    std::int64_t size = 0;
    // The checksum covers the file as it travels, so it has to be taken after compression, when
    // the bytes at upload.Path are final.
    if (!online::FileCrc32(upload.Path, record.CRC, size)) {
        detail = "The trace file could not be read.";
        return TUploadResult::Failed;
    }
    online::CallError error;
    std::unique_ptr<usageserver::IUsageServer> server = usageserver::GetIUsageServer({}, &error);
    if (!server) {
        detail = error.text;
        // A service that is not configured counts as NotSetUp, so SendTraceDirect shows the reason
        // by itself, without the line about an error while sending.
        return error.outcome == online::CallOutcome::NotConfigured ? TUploadResult::NotSetUp
                                                                  : TUploadResult::Failed;
    }
    record.Name = upload.Account.Name;
    record.Password = upload.Account.Password;
    record.Username = upload.UserName;
    record.Filename = upload.FileName;
    record.FilePath = upload.Path;
    record.Compressed = upload.Compressed ? 1 : 0;
    record.Text = upload.Text;
    record.Attn = upload.Attn;
    // Starts as an error, so a call that returns true without setting a status does not count as
    // Sent.
    usageserver::iStatus status = usageserver::iError;
    if (!server->UploadFile(record, status, error, cancel)) {
        detail = error.text;
        return error.outcome == online::CallOutcome::Cancelled ? TUploadResult::Cancelled : TUploadResult::Failed;
    }
    if (status != usageserver::iOK) {
        detail = std::string("The service answered ") + usageserver::StatusName(status) + ".";
        return TUploadResult::Failed;
    }
    return TUploadResult::Sent;
}

TUploadResult RunTraceUpload(HWND owner, const TTraceUpload& upload, std::string& detail) {
    TUploadResult result = TUploadResult::Failed;
    // The job writes result and detail through references to this call's variables, so
    // RunOffGuiThread must not return before the job has ended. Failed stays the result if the job
    // never runs.
    reports::RunOffGuiThread(owner, "Send Direct", "Sending the trace to Halvorstead...",
                             [&](const std::atomic<bool>& cancel) { result = UploadTraceFile(upload, detail, &cancel); });
    return result;
}

} // namespace calyra

void CALYRAApp::SendTraceDirectEnable(OWL::TCommandEnabler& enabler) {
    TDataDocument* data = CurrentTraceDocument(GetClyDocManager());
    enabler.Enable(data && data->GetData() && Database);
}

void CALYRAApp::SendTraceDirect() {
    using namespace calyra;
    TDataDocument* doc = CurrentTraceDocument(GetClyDocManager());
    RawDataFile* recording = doc ? doc->GetData() : nullptr;
    if (!recording) {
        return;
    }
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    TTraceUpload upload;
    upload.Account = ReadUsageAccount();
    if (!upload.Account.IsSetUp()) {
        ::MessageBeep(MB_ICONEXCLAMATION);
        ::MessageBox(owner, kNotSetUpText, kSendErrorCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A trace without a path gets one through AssignTraceId. If it still has none, the command
    // ends here, before anything is logged or written.
    if (!doc->GetDocPath()) {
        AssignTraceId(doc);
    }
    if (!doc->GetDocPath()) {
        return;
    }
    const std::string docPath = doc->GetDocPath();
    // The service gets the bare name: "/data/T1.TRC" becomes "T1.TRC". Without a slash rfind gives
    // npos, and npos + 1 wraps to 0, which keeps the whole text.
    upload.FileName = docPath.substr(docPath.rfind('/') + 1);
    // A trace leaves only once its departure is in the log.
    const int number = LogSentTrace(recording->PatientName(), recording->Description());
    if (number == 0) {
        return;
    }
    const TUploadFile file = PrepareUploadFile(*recording, number);
    if (file.Path.empty()) {
        DeleteSentTraceLogEntry(number);
        return;
    }
    // The copy already exists while the form shows, so cancelling has to undo both the log entry
    // and the file.
    TDirectMailForm form(owner);
    if (form.ShowModal() != mrOk) {
        DeleteSentTraceLogEntry(number);
        RemoveUploadFile(file.Path);
        return;
    }
    upload.Path = file.Path;
    upload.Compressed = file.Compressed;
    upload.UserName = GetDoctorName();
    upload.Attn = form.Attn;
    upload.Text = DirectMailText(form.EMail, form.Comments);
    std::string detail;
    const TUploadResult result = RunTraceUpload(owner, upload, detail);
    // The upload is over by now, so the file can go before the result is looked at, the same way
    // for each outcome.
    RemoveUploadFile(file.Path);
    switch (result) {
    case TUploadResult::Sent:
        ::MessageBox(owner, "Your trace has been sent to Halvorstead.", "Success", MB_OK);
        return;
    case TUploadResult::NotSetUp:
        DeleteSentTraceLogEntry(number);
        ::MessageBeep(MB_ICONEXCLAMATION);
        ::MessageBox(owner, detail.c_str(), kSendErrorCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    case TUploadResult::Cancelled:
        DeleteSentTraceLogEntry(number);
        return;
    case TUploadResult::Failed: {
        DeleteSentTraceLogEntry(number);
        std::string text = "An error occurred while sending the trace.";
        if (!detail.empty()) {
            text += "\n\n" + detail;
        }
        ::MessageBeep(MB_ICONEXCLAMATION);
        ::MessageBox(owner, text.c_str(), "Failure", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    }
}

void CALYRAApp::SetupMailAddress() {
    using namespace calyra;
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    TEmailSetupForm form(owner, EMailName, EMailAddress, ReadUsageAccount());
    if (form.ShowModal() != mrOk) {
        return;
    }
    // An empty result keeps the present name or address, so the form can replace them but not
    // clear them.
    if (!form.ResultName.empty()) {
        EMailName = form.ResultName;
    }
    if (!form.ResultAddress.empty()) {
        EMailAddress = form.ResultAddress;
    }
    if (form.AccountChanged && !WriteUsageAccount(form.ResultAccount)) {
        ::MessageBeep(MB_ICONEXCLAMATION);
        ::MessageBox(owner, "The account of the upload service could not be stored.", "Account Error",
                     MB_OK | MB_ICONEXCLAMATION);
    }
}
